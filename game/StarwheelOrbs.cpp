// The Starwheel course's answer orbs and laser.
#include "StarwheelOrbs.h"

#include "ObBase.h"

// Stands in until the Starwheel orbs are built.
void StarwheelOrbInit(ObBase*, uint32_t) {}

// Stands in until the Starwheel orbs are built.
int OrbStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
