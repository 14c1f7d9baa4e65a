// The Starwheel space-cycle course: its set-up, the ride camera, the
// carrier, the cycle, the shot, the crosshair and its tuning keys.
#pragma once
#include <cstdint>

#include "MpVector3D.h"
#include "ObDraw.h"
#include "Shots.h"

class ObBase;

// What the course's level procedure writes before the set-up.
struct StarwheelCourse {
  uint32_t labelSlot, crosshairType, orbType, shotType, cycleType, carrierType, beamType;
  uint32_t popAnim, secondOrbAnim, approachAnim;
  uint32_t questionLayoutTable, rideTable, targetLayoutTable, groupLayoutTable;
  uint32_t trackSplineId;
};
extern StarwheelCourse g_StarwheelCourse;

constexpr uint32_t STARWHEEL_MAX_QUESTIONS = 40;
constexpr uint32_t STARWHEEL_LAYOUT_ROWS = 10;

// The ride's game-wide state; the set-up fills it anew on every load.
struct StarwheelState {
  float ridePos = 0, startPos = 0, endPos = 1, cameraStop = 1;
  float rideSpeed = 0.000024f;  // fraction per ms before the speed factor
  float lookAhead = 0.009f;
  float cycleDistance = 12.25f, cycleDrop = 6.08f;
  float steerX = 0.2f, steerY = 2.0f;     // offset in camera space
  float steerDirX = 0, steerDirY = 0;     // unit, or zero
  float steerSpeed = 0.005f;              // units per ms
  bool edge = false;                      // the last steering step tried to leave the sides
  MpVector3D cyclePos = {0, 0, 0};
  float endScale = 0.44f;
  int32_t hitCooldown = 0;
  uint32_t hitEmitterId = 0;
  int32_t riseCounter = 0;
  bool finished = false;
  bool carrierMode = false;
  int32_t carrierPose = 9;
  uint32_t cycleId = 0, carrierId = 0, crosshairId = 0;
  float questionPos[STARWHEEL_MAX_QUESTIONS] = {};
  uint32_t questionPosCount = 0;
};
extern StarwheelState g_Starwheel;
extern ShotRecord g_StarwheelShot;

// Back to the start state (the carrier mode is the developer's and stays
// unless asked).
void StarwheelStateReset(bool keepCarrierMode = true);

// Adds the cycle's world position to a bone's translation; made and kept
// by the set-up, given to no bone.
class OrbBone : public ObBoneModule {
public:
  int Adjust(ObDraw* object, int bone, MpMatrix43* matrix) override;
};
extern OrbBone* g_OrbBone;

void StarwheelInit();
int  StarwheelRideStep(ObBase* object, uint32_t argument);
int  StarwheelShotStep(ObBase* object, uint32_t argument);
void CarrierInit(ObBase* object, uint32_t argument);
int  CarrierStep(ObBase* object, uint32_t argument);
void CycleInit(ObBase* object, uint32_t argument);
int  CycleStep(ObBase* object, uint32_t argument);
int  CrosshairStep(ObBase* object, uint32_t argument);
int  StarwheelTuningKeys(ObBase* object, uint32_t argument);

// The cycle's animation: 0 straight, 1 left, 2 right, 3 up, 4 down, 5 the
// hit, 6 destroyed; locked while it is destroyed or the hit plays.
void CycleSetLean(int32_t state);
// The damage rule: only a health above 0 drops; one that was at 0 or
// below, or that the drop brings there, destroys the cycle.
void CycleDamage(int32_t amount);
void StarwheelRestart();
void SetTrackSpeedFactor(ObBase* spline);
void LoadRideTable();
void LoadQuestionLayout();
// The track's speed factor, 1 without one.
float StarwheelSpeedFactor();
// The camera's forward axis and the axis below it (the at axis of the
// camera turned a quarter turn about its own X), both unit.
void StarwheelCameraAxes(MpVector3D* at, MpVector3D* below);
// The camera-mode 2 developer display: the course shows nothing.
void StarwheelDeveloperDisplay();
