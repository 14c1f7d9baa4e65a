// The game's step lists: what each bound world object runs every frame.
// Every list ends with NextFrameStep, so each starts over at the next frame.
#pragma once
#include "ObBase.h"

extern const ObStepFunction FreeCameraStepList[7];  // level 0's camera (every mission world's), levels 1, 10, 25
extern const ObStepFunction VehicleCameraStepList[6];  // the main camera of the vehicle rides
extern const ObStepFunction FrontEndCameraStepList[7];  // the main camera of the front end
extern const ObStepFunction StarwheelCameraStepList[3];  // the main camera of the Starwheel course
extern const ObStepFunction BlockhuntCameraStepList[4];  // the cube puzzle's camera
extern const ObStepFunction BossCameraStepList[4];  // the boss level's second camera
extern const ObStepFunction HeroStepList[6];  // the hero
extern const ObStepFunction ShotStepList[5];  // the hero's shot
extern const ObStepFunction ThoughtOrbStepList[3];  // the thought orb
extern const ObStepFunction ChaseOrbStepList[4];  // the orbs a chase picks
extern const ObStepFunction ValueOrbStepList[4];  // the orbs a create mission picks up
extern const ObStepFunction ResetOrbStepList[3];  // the reset orb
extern const ObStepFunction PlatformStepList[3];  // platforms that move or break
extern const ObStepFunction DoorStepList[3];  // doors
extern const ObStepFunction OneWayGateStepList[3];  // one-way gates
extern const ObStepFunction TimedPlatformStepList[3];  // timed platforms
extern const ObStepFunction ZapperStepList[3];  // zappers
extern const ObStepFunction BreakEffectStepList[3];  // break effects
extern const ObStepFunction SplineRiderStepList[3];  // spline riders
extern const ObStepFunction ChaseRobotStepList[3];  // the chase robot
extern const ObStepFunction PatrolRobotStepList[3];  // patrol robots
extern const ObStepFunction VehicleEnemyStepList[3];  // the vehicle rides' enemy
extern const ObStepFunction VehicleDriveStepList[3];  // the driven vehicles
extern const ObStepFunction VehicleShotStepList[5];  // the vehicle's shot
extern const ObStepFunction VehicleReticleStepList[3];  // the vehicle's reticle
extern const ObStepFunction BossTargetStepList[3];  // the boss's target
extern const ObStepFunction BossShotStepList[5];  // the cannon's shot
extern const ObStepFunction BossReticleStepList[3];  // the boss level's reticle
extern const ObStepFunction StarwheelShotStepList[5];  // the Starwheel shot
extern const ObStepFunction CarrierStepList[5];  // the carrier
extern const ObStepFunction CycleStepList[5];  // the space cycle
extern const ObStepFunction StarwheelOrbStepList[3];  // the Starwheel answer orb
extern const ObStepFunction TargetStepList[3];  // scenery targets
extern const ObStepFunction CrosshairStepList[4];  // the crosshair
extern const ObStepFunction Mode1ShotStepList[5];  // the gallery's shot
extern const ObStepFunction Mode1OrbStepList[4];  // the gallery's orbs
extern const ObStepFunction Mode1CursorStepList[3];  // the gallery's aiming cursor
