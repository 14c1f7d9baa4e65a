// The chase robot that follows the hero through chase missions.
#include "ChaseRobot.h"

#include "ObBase.h"

// Stands in until the chase robot is built.
void ChaseRobotInit(ObBase*, uint32_t) {}

// Stands in until the chase robot is built.
int ChaseRobotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
