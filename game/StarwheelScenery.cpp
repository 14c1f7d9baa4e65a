// The Starwheel course's scenery targets.
#include "StarwheelScenery.h"

#include "ObBase.h"

// Stands in until the Starwheel scenery is built.
void TargetInit(ObBase*, uint32_t) {}

// Stands in until the Starwheel scenery is built.
int TargetStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
