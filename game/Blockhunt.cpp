// The Blockhunt cube puzzle: its board, set-up and step.
#include "Blockhunt.h"

#include "ObBase.h"

// Stands in until the cube puzzle is built.
void BlockhuntInitLevel() {}

// Stands in until the cube puzzle is built.
int BlockhuntStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
