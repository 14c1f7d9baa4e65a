// The vehicle-ride levels: their set-up, the orbiting camera, the shot,
// the reticle, the enemies and the driven vehicles.
#pragma once
#include <cstdint>

#include "MpVector3D.h"
#include "ObDraw.h"
#include "Shots.h"

class ObBase;
class ObEmitter;
struct OrbRecord;

constexpr uint32_t VEHICLE_STATIONS = 10;
constexpr uint32_t VEHICLE_PANELS = 4;
constexpr uint32_t VEHICLE_SOUNDS = 14;
constexpr float VEHICLE_LAST_ORBIT_STOP = 6.28318f;
constexpr float VEHICLE_LAST_STOP = 0.999f;

// One stop of the ride: the marker the enemy rises on, its light, where
// the camera and the vehicle stop, and how the enemy and vehicle behave.
struct VehicleStation {
  uint32_t markerId;
  uint32_t lightId;
  float orbitAngle;
  float stopFraction;
  bool hover;
  MpVector3D current;  // the marker's position now, 12 below the placed one while lowered
  MpVector3D placed;
  bool turn;
};

// What a ride level's procedure writes before the level init runs.
struct VehicleRideLevel {
  uint32_t vehicleSplineId;
  uint32_t enemySplineId;
  uint32_t goalId;
  uint32_t vehicleType;
  int32_t hudFaceItem;
  int32_t rideAnim, stoppedAnim, endAnim, hitAnim, crashAnim;
};

enum VehicleEnemyState : int32_t {
  EnemyRising = 0, EnemyHovering = 1, EnemyWaiting = 2, EnemyReturning = 3, EnemySinking = 4,
};
enum VehicleArmState : int32_t { ArmIdle = 0, ArmSwinging = 1, ArmReturning = 2 };

// The attached sounds, in the order of their channels.
enum VehicleSound : uint32_t {
  VS_WARNING, VS_CRASH, VS_ENEMY_FIRES, VS_ENEMY_RISES, VS_ENEMY_RETURNED, VS_RIGHT_1, VS_RIGHT_2, VS_RIGHT_3,
  VS_WRONG, VS_TIME_OUT, VS_PLAYER_FIRES, VS_HIT_1, VS_HIT_2, VS_HIT_3,
};
extern const uint32_t VEHICLE_SOUND_IDS[VEHICLE_SOUNDS];

// The one ride of the run; each level init fills it anew. The question
// index is the question set's current question.
struct VehicleRideState {
  uint32_t vehicleId, enemyId, turretId, reticleId, beamId, effectId;
  uint32_t panelIds[VEHICLE_PANELS];
  uint32_t markerIds[VEHICLE_PANELS];
  float orbitTravelled, nextOrbitStop;
  bool rideStopped;
  float vehicleFraction, stopFraction;
  bool vehicleStopped, turn;
  int32_t enemyState;
  float enemyBase, hoverOffset;
  int32_t hoverDirection;  // -1 out (falling), 1 back
  int32_t questionTimer;
  bool warned;
  int32_t armState;
  int32_t armElapsed, armTimer;
  float swingAngle, swingRate;
  bool secondSwing;
  uint32_t secondSwingPanel;
  int32_t restartCountdown;
  uint16_t musicChannel;
  uint16_t channels[VEHICLE_SOUNDS];
  ShotRecord playerShot, enemyShot;
};

// Turns the enemy's arm while it swings; one is made per level init.
class VehicleBone : public ObBoneModule {
public:
  int Adjust(ObDraw* object, int bone, MpMatrix43* matrix) override;
};

extern VehicleStation g_VehicleStations[VEHICLE_STATIONS];
extern VehicleRideLevel g_VehicleLevel;
extern VehicleRideState g_VehicleRide;
// The developer pause of the ride's orbit and the boss's flight: no level
// init clears it.
extern bool DeveloperPause;

// Back to the start state, the developer pause too.
void VehicleRideReset();
void DeveloperPauseReset();

// The ten stations with the markers and lights counting down from the
// first ones given.
void VehicleStationsSet(uint32_t firstMarkerId, uint32_t firstLightId);

void VehicleInitLevel();
void VehicleAttachSounds();
void VehicleResetRide();
void VehicleSetUpPanels();
void VehicleQuestionStep();
void VehiclePanelHit(OrbRecord* panel);
void VehicleFirePlayerShot(ShotRecord* shot, int mouseX, int mouseY);
void VehicleFireEnemyShot(ShotRecord* shot);
void VehicleAimEnemyArm();
void VehicleDrawAimValue();
// The turret's animation for a shot fired at that mouse x.
int32_t VehicleTurretAnim(int mouseX);
// The world object of the id as an emitter, or null.
ObEmitter* GetEmitterObject(uint32_t objectId);
// The bone module the level init made, or null.
VehicleBone* VehicleBoneModule();

int  VehicleDeveloperKeys(ObBase* object, uint32_t argument);
int  VehicleOrbitStep(ObBase* object, uint32_t argument);
int  VehicleShotStep(ObBase* object, uint32_t argument);
int  VehicleReticleStep(ObBase* object, uint32_t argument);
int  VehicleEnemyStep(ObBase* object, uint32_t argument);
int  VehicleDriveStep(ObBase* object, uint32_t argument);
