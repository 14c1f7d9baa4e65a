// The chase robot that follows the hero through chase missions, and the
// robot list that every robot of a mission joins.
#pragma once
#include <cstdint>

#include "Shots.h"

class ObAnim;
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
  int32_t column10;          // read from the table for chase robots
  int32_t handOverQuestion;  // the question at which the next chaser takes over
};

// The robots' records in table order and the chase list (the robots shots
// cannot stun) with its active chaser; the count is g_RobotList's.
struct RobotRecords {
  ChaseRobotRecord records[ROBOT_CAPACITY];
  uint32_t chaseIds[ROBOT_CAPACITY];
  uint32_t chaseCount;
  uint32_t activeChaser;  // index into chaseIds
  uint8_t alertPlaying;   // the patrols' one alert sound, on alertChannel
  uint16_t alertChannel;
};

extern RobotRecords g_Robots;

// Every record cleared: each mission starts like the first.
void RobotRecordsClear();
// The record of the robot object, or null.
ChaseRobotRecord* RobotRecordOf(uint32_t objectId);
// The active chaser's record, or null without chasers.
ChaseRobotRecord* ActiveChaserRecord();
// Sets the robot's active field; only a flag of 0 has an effect.
void RobotSetActive(uint32_t objectId, int flag, int32_t value);
void RobotAdjustMaxSpeed(uint32_t objectId, float change);

// Every robot back to its start at an attempt restart; attemptCount has
// already been counted up.
void RobotsRestart();

constexpr uint32_t ROBOT_FIRST_TYPE = 0x2040018C;
constexpr uint32_t ROBOT_AFTER_HIT_ANIM = 2;
// The animation slots of the robot type.
const RobotAnimSlots& RobotSlotsOf(uint32_t objectType);
// The record an object's user data names, or null.
ChaseRobotRecord* RobotRecordOfObject(ObBase* object);
// The woken chaser starts its wake animation.
void RobotPlayWake(uint32_t objectId);

// The hero's world position; false without a hero.
bool RobotHeroPosition(MpVector3D* out);
// The point's squared distances to the hero's spline point: horizontal
// below 70 and 180, and to that point raised by heightOnSpline below 50.
bool RobotNearHero(const MpVector3D* point);
bool RobotNearHeroWide(const MpVector3D* point);
bool RobotNearHeroBody(const MpVector3D* point);
// Moves speed toward maxSpeed by at most rate.
void RobotSpeedToward(ChaseRobotRecord* record, float rate);
// The robot's spline point at pos, and the horizontal direction to the
// point 0.003 on in that direction (the look point kept just below the
// spline's end); false without a spline.
bool RobotSplinePlace(const ChaseRobotRecord* record, bool forward, MpVector3D* point, MpVector3D* at);

void RobotPlatformCheck(ObAnim* robot, ChaseRobotRecord* record);
void ChaseRobotInit(ObBase* object, uint32_t argument);
int  ChaseRobotStep(ObBase* object, uint32_t argument);
