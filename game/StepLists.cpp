// The game's step lists: what each bound world object runs every frame.
#include "StepLists.h"

#include "AnswerOrbs.h"
#include "Blockhunt.h"
#include "BossBattle.h"
#include "CameraModule.h"
#include "ChaseRobot.h"
#include "DeveloperConsole.h"
#include "FrontEnd.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MissionPlatforms.h"
#include "OrbGallery.h"
#include "PatrolRobots.h"
#include "Shots.h"
#include "StandardObjects.h"
#include "Starwheel.h"
#include "StarwheelOrbs.h"
#include "StarwheelScenery.h"
#include "VehicleRide.h"

// Each array fixes the order in which one kind of object runs its steps, and nullptr closes it.
// The vehicle steps return OB_STEP_NEXT_NOW on every path, so the entries after them get their
// turn in the same pass, down to NextFrameStep. A step put after NextFrameStep would therefore
// miss that pass. The array sizes are repeated in the header, seven here for six steps and the
// null, so adding or removing a step means changing both places or the declarations no longer
// agree. In this list the three input steps come before the two that apply the turn and the move.
const ObStepFunction FreeCameraStepList[] = {FreeCameraKeysStep,  MouseLookStep, JoypadLookStep, ApplyCameraTurnStep,
                                             ApplyCameraMoveStep, NextFrameStep, nullptr};
// VehicleDeveloperKeys stands before VehicleOrbitStep so that a pause or a skip typed in this
// frame already holds for this frame's orbit.
const ObStepFunction VehicleCameraStepList[] = {VehicleDeveloperKeys, VehicleOrbitStep, ApplyCameraTurnStep,
                                                ApplyCameraMoveStep,  NextFrameStep,    nullptr};
const ObStepFunction FrontEndCameraStepList[] = {
    FrontEndKeyStep, FrontEndPointerProbeStep, FrontEndCameraStep, InterfaceMouseStep, ConsoleStep, NextFrameStep,
    nullptr};
const ObStepFunction StarwheelCameraStepList[] = {StarwheelRideStep, NextFrameStep, nullptr};
const ObStepFunction BlockhuntCameraStepList[] = {BlockhuntStep, InterfaceMouseStep, NextFrameStep, nullptr};
const ObStepFunction BossCameraStepList[] = {BossDeveloperKeys, BossFlightStep, NextFrameStep, nullptr};
const ObStepFunction HeroStepList[] = {HeroInputStep,   HeroMoveStep,  HeroDeathCheckStep,
                                       HeroRestartStep, NextFrameStep, nullptr};
const ObStepFunction ShotStepList[] = {ShotStep, InterfaceMouseStep, ConsoleStep, NextFrameStep, nullptr};
const ObStepFunction ThoughtOrbStepList[] = {OrbTimersStep, NextFrameStep, nullptr};
const ObStepFunction ChaseOrbStepList[] = {OrbAnimStep, ChaseOrbPickStep, NextFrameStep, nullptr};
const ObStepFunction ValueOrbStepList[] = {OrbAnimStep, ValueOrbPickupStep, NextFrameStep, nullptr};
const ObStepFunction ResetOrbStepList[] = {ResetOrbStep, NextFrameStep, nullptr};
const ObStepFunction PlatformStepList[] = {PlatformStep, NextFrameStep, nullptr};
const ObStepFunction DoorStepList[] = {IdleStep, NextFrameStep, nullptr};
const ObStepFunction OneWayGateStepList[] = {OneWayGateStep, NextFrameStep, nullptr};
const ObStepFunction TimedPlatformStepList[] = {TimedPlatformStep, NextFrameStep, nullptr};
const ObStepFunction ZapperStepList[] = {ZapperStep, NextFrameStep, nullptr};
const ObStepFunction BreakEffectStepList[] = {BreakEffectFadeStep, NextFrameStep, nullptr};
const ObStepFunction SplineRiderStepList[] = {SplineRiderStep, NextFrameStep, nullptr};
const ObStepFunction ChaseRobotStepList[] = {ChaseRobotStep, NextFrameStep, nullptr};
const ObStepFunction PatrolRobotStepList[] = {PatrolRobotStep, NextFrameStep, nullptr};
const ObStepFunction VehicleEnemyStepList[] = {VehicleEnemyStep, NextFrameStep, nullptr};
// VehicleDriveStep also counts down the restart after a crash, so a vehicle without this list
// would neither drive nor start the round again.
const ObStepFunction VehicleDriveStepList[] = {VehicleDriveStep, NextFrameStep, nullptr};
// Both of the ride's shots can share this list: VehicleShotStep finds out from the object's user
// data which record it flies, and does nothing while that record is not flying.
const ObStepFunction VehicleShotStepList[] = {VehicleShotStep, InterfaceMouseStep, ConsoleStep, NextFrameStep, nullptr};
// The reticle's step is also the trigger: it reads the mouse button and launches the player's
// shot, which ShotStep's vehicle counterpart, VehicleShotStep, then moves.
const ObStepFunction VehicleReticleStepList[] = {VehicleReticleStep, NextFrameStep, nullptr};
const ObStepFunction BossTargetStepList[] = {BossTargetStep, NextFrameStep, nullptr};
const ObStepFunction BossShotStepList[] = {BossShotStep, InterfaceMouseStep, ConsoleStep, NextFrameStep, nullptr};
const ObStepFunction BossReticleStepList[] = {BossReticleStep, NextFrameStep, nullptr};
const ObStepFunction StarwheelShotStepList[] = {StarwheelShotStep, InterfaceMouseStep, ConsoleStep, NextFrameStep,
                                                nullptr};
const ObStepFunction CarrierStepList[] = {CarrierStep, InterfaceMouseStep, ConsoleStep, NextFrameStep, nullptr};
const ObStepFunction CycleStepList[] = {CycleStep, InterfaceMouseStep, ConsoleStep, NextFrameStep, nullptr};
const ObStepFunction StarwheelOrbStepList[] = {OrbStep, NextFrameStep, nullptr};
const ObStepFunction TargetStepList[] = {TargetStep, NextFrameStep, nullptr};
const ObStepFunction CrosshairStepList[] = {CrosshairStep, StarwheelTuningKeys, NextFrameStep, nullptr};
const ObStepFunction Mode1ShotStepList[] = {Mode1ShotStep, InterfaceMouseStep, ConsoleStep, NextFrameStep, nullptr};
const ObStepFunction Mode1OrbStepList[] = {Mode1OrbFlightStep, Mode1OrbStep, NextFrameStep, nullptr};
const ObStepFunction Mode1CursorStepList[] = {Mode1AimStep, NextFrameStep, nullptr};
