// The chase robot that follows the hero through chase missions, and the
// robot list that every robot of a mission joins.
#pragma once
#include <cstdint>

class ObBase;

constexpr uint32_t ROBOT_CAPACITY = 64;

// The animations a robot plays, one set for robots of type 0x2040018C and
// one for the others.
struct RobotAnimSlots {
  uint32_t run, duckRun, wake, closeAttack, closeAttackDucking, highAttack, highAttackDucking, hit;
};

struct RobotList {
  uint32_t count = 0;
  RobotAnimSlots firstType = {};
  RobotAnimSlots otherTypes = {};
};

extern RobotList g_RobotList;
// The count emptied and the animation slots set as every mission starts.
void RobotListReset();

void ChaseRobotInit(ObBase* object, uint32_t argument);
int  ChaseRobotStep(ObBase* object, uint32_t argument);
