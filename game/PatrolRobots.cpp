// Patrol robots walking their splines.
#include "PatrolRobots.h"

#include "ObBase.h"

// Stands in until the patrol robots are built.
void PatrolRobotInit(ObBase*, uint32_t) {}

// Stands in until the patrol robots are built.
int PatrolRobotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
