// The robots of a mission: their shared record and list, the chase list
// with its active chaser, and the chase robot that follows the hero.
#pragma once
#include <cstdint>

#include "Shots.h"

class ObBase;

constexpr uint32_t ROBOT_CAPACITY = 64;

struct ChaseRobotRecord {
  uint32_t objectId;
  uint32_t objectType;
  uint32_t splineId;
  uint8_t guard, homing, flying, shooter;
  ShotRecord shot;
  uint8_t forward, startForward;
  int32_t turnState;
  float turnAngle, heightOffset, restHeight;
  float speed, maxSpeed, baseSpeed, wrongAdjust, correctAdjust, accel;
  float pos, maxPos, startPos, minPos;
  uint8_t ducking;
  int32_t active, stunnable, flyState, flyTime, attackCooldown, stunTime, homingCheckTime;
  int32_t column10;            // read from the table for chase robots
  int32_t handOverQuestion;    // the question at which the next chaser takes over
};

struct RobotList {
  ChaseRobotRecord records[ROBOT_CAPACITY];
  uint32_t count;
  uint32_t chaseIds[ROBOT_CAPACITY];  // the "Chase" robots' object ids, in table order
  uint32_t chaseCount;
  uint32_t activeChaser;              // index into chaseIds
};

extern RobotList g_Robots;

// Every record cleared: each mission starts like the first.
void RobotListClear();
// The record of the robot object, or null.
ChaseRobotRecord* RobotRecordOf(uint32_t objectId);
// The active chaser's record, or null without chasers.
ChaseRobotRecord* ActiveChaserRecord();

// Sets the robot's active field; only a flag of 0 has an effect.
void RobotSetActive(uint32_t objectId, int flag, int32_t value);
void RobotAdjustMaxSpeed(uint32_t objectId, float change);

void ChaseRobotInit(ObBase* object, uint32_t argument);
int  ChaseRobotStep(ObBase* object, uint32_t argument);
