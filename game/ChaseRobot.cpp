// The chase robot that follows the hero through chase missions.
#include "ChaseRobot.h"

#include "ObBase.h"

#include <cstring>

RobotRecords g_Robots;

void RobotRecordsClear() { std::memset(&g_Robots, 0, sizeof g_Robots); }

ChaseRobotRecord* RobotRecordOf(uint32_t objectId) {
  for (uint32_t i = 0; i < g_RobotList.count && i < ROBOT_CAPACITY; ++i)
    if (g_Robots.records[i].objectId == objectId) return &g_Robots.records[i];
  return nullptr;
}

ChaseRobotRecord* ActiveChaserRecord() {
  if (g_Robots.activeChaser >= g_Robots.chaseCount) return nullptr;
  return RobotRecordOf(g_Robots.chaseIds[g_Robots.activeChaser]);
}

void RobotSetActive(uint32_t objectId, int flag, int32_t value) {
  ChaseRobotRecord* record = RobotRecordOf(objectId);
  if (record && flag == 0) record->active = value;
}

void RobotAdjustMaxSpeed(uint32_t objectId, float change) {
  if (ChaseRobotRecord* record = RobotRecordOf(objectId)) record->maxSpeed += change;
}

RobotList g_RobotList;

void RobotListReset() {
  g_RobotList.count = 0;
  g_RobotList.firstType = {1, 6, 0, 8, 5, 10, 4, 11};
  g_RobotList.otherTypes = {7, 7, 0, 4, 4, 4, 4, 5};
}

// Stands in until the chase robot is built.
void RobotsRestart() {}

// Stands in until the chase robot is built.
void ChaseRobotInit(ObBase*, uint32_t) {}

// Stands in until the chase robot is built.
int ChaseRobotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
