// The hero's shots: their flight and what they hit.
#include "Shots.h"

#include "ObBase.h"

// Stands in until the shots are built.
int ShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
