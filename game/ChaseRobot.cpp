// The chase robot that follows the hero through chase missions.
#include "ChaseRobot.h"

#include "ObBase.h"

RobotList g_RobotList;

void RobotListReset() {
  g_RobotList.count = 0;
  g_RobotList.firstType = {1, 6, 0, 8, 5, 10, 4, 11};
  g_RobotList.otherTypes = {7, 7, 0, 4, 4, 4, 4, 5};
}

// Stands in until the chase robot is built.
void ChaseRobotInit(ObBase*, uint32_t) {}

// Stands in until the chase robot is built.
int ChaseRobotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
