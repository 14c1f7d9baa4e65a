// The vehicle-ride levels: their set-up, the orbiting camera, the shot,
// the reticle, the enemies and the driven vehicles. The camera orbits the
// centre and stops at each station, where an enemy rises with four answer
// panels; the vehicle drives its spline and stops there too.
#include "VehicleRide.h"

#include "AnswerOrbs.h"
#include "CameraModule.h"
#include "ClCollisionManager.h"
#include "ContentFetch.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "LevelMusic.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "MissionHud.h"
#include "MissionSetup.h"
#include "MpMatrix43.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObEmitter.h"
#include "ObSpline.h"
#include "ObjectText.h"
#include "QuestionSet.h"
#include "R0Debug.h"
#include "R0GrText.h"
#include "R0InputDevice.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "UtString.h"
#include "ZorbitTALLY.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Runs a ride as a chain of stations, tied together by the current question's index and the shared
// g_VehicleRide. VehicleInitLevel builds the objects from g_VehicleLevel and g_VehicleStations,
// which have to be filled first, and VehicleResetRide starts or restarts the round. After that the
// steps of camera, vehicle, enemy, reticle and shots work on the same state each frame. A wrong
// panel or a time-out starts the enemy's arm, whose bone callback fires the enemy's shot; when the
// question is over, NextQuestion sends camera and vehicle to their next stops, each at its own
// pace.
VehicleStation g_VehicleStations[VEHICLE_STATIONS];
VehicleRideLevel g_VehicleLevel;
VehicleRideState g_VehicleRide;
bool DeveloperPause = false;

// Indexed by VehicleSound, so the order has to follow that enum. PlayOneOf also relies on the
// variants of a sound standing next to each other.
const uint32_t VEHICLE_SOUND_IDS[VEHICLE_SOUNDS] = {
    0x21A00045, 0x21A00037, 0x21A0003F, 0x21A0003E, 0x21A0003D, 0x21A00040, 0x21A00041,
    0x21A00042, 0x21A00044, 0x21A00043, 0x81A00009, 0x21A00039, 0x21A0003A, 0x21A0003B,
};

namespace {

constexpr uint32_t ENEMY_TYPE = 0x204001B3, PANEL_TYPE = 0x204001B4, MARKER_TYPE = 0x204001B5;
constexpr uint32_t BEAM_TYPE = 0x204001B6, RETICLE_TYPE = 0x2030009A, TURRET_TYPE = 0x204000AA;
constexpr uint32_t EFFECT_TYPE = 0x204000DE, SHOT_TYPE = 0x2040019D;
constexpr uint32_t PLAYER_TRAIL_TYPE = 0x80900006, ENEMY_TRAIL_TYPE = 0x80900008;
constexpr uint32_t SND_END = 0x81A00034, SND_INTRO = 0x21A00002;
constexpr uint32_t NO_CHANNEL = 0xFFFF;

// Radians per millisecond: the 0.628318 between two stations takes about 4189 ms.
constexpr float ORBIT_RATE = 0.00015f, ORBIT_DISTANCE = 15.0f;
const MpVector3D ORBIT_CENTRE = {0, 7.2f, 0};
constexpr float DRIVE_RATE = 0.000004f;
// Units per millisecond and units: a marker needs 12 / 0.005 = 2400 ms to come up or go down.
constexpr float MARKER_RATE = 0.005f, MARKER_DROP = 12.0f;
// Spline fractions per millisecond. A full question of 9999 ms sweeps just under 0.08, the size of
// the limit, and the way back is three times as fast, at most about 3333 ms.
constexpr float HOVER_RATE = 0.000008f, RETURN_RATE = 0.000024f, HOVER_LIMIT = -0.08f;
// All in milliseconds. ARM_TIME belongs with the factor -0.001 in VehicleAimEnemyArm: together
// they make one swing cover the whole angle.
constexpr int32_t QUESTION_TIME = 9999, WARNING_TIME = 2500, ARM_TIME = 1000, RESTART_TIME = 1200;
constexpr int32_t WRONG_COST = 20;
// The enemy's speed is divided by the slowing in flight, so its shot really covers 0.08 / 1.6 =
// 0.05 units per millisecond, half the player's speed.
constexpr float PLAYER_SHOT_SPEED = 0.1f, ENEMY_SHOT_SPEED = 0.08f, ENEMY_SHOT_SLOWING = 1.6f;
// SHOT_RANGE is compared with a squared distance, so a shot ends about 69.3 units from its start.
// SHOT_PROBE is a plain length.
constexpr float SHOT_RANGE = 4800.0f, SHOT_PROBE = 10.0f;
constexpr float PI = 3.14159f;
constexpr uint16_t LOOPED = 0xFFFF;

// The bones the level's models carry its parts on.
constexpr int32_t VEHICLE_EFFECT_BONE = 1, ENEMY_ARM_BONE = 3, ENEMY_BEAM_BONE = 9, ENEMY_GUN_BONE = 13;
constexpr int32_t TURRET_GUN_BONE = 32;
const int32_t PANEL_BONES[VEHICLE_PANELS] = {15, 19, 17, 21};

// The stations' rows, the same in every ride level; the ids come from the
// level's procedure.
struct StationRow {
  // The angle is how far the camera has orbited, in radians, when it stops at the station; the
  // fraction is where on its spline the vehicle stops.
  float angle, fraction;
  // A hovering station sweeps the enemy along its spline during the question, the others keep it
  // still. Turn spins the vehicle half round once it has stopped.
  bool hover, turn;
};
const StationRow STATION_ROWS[VEHICLE_STATIONS] = {
    {0.0f, 0.0075f, true, true},     {0.628318f, 0.08f, false, false}, {1.256636f, 0.193f, true, true},
    {1.884954f, 0.32f, false, true}, {2.513272f, 0.397f, true, false}, {3.14159f, 0.473f, true, true},
    {3.769908f, 0.55f, true, false}, {4.398226f, 0.67f, true, true},   {5.026544f, 0.79f, false, false},
    {5.654862f, 0.86f, true, true},
};

VehicleBone s_bone;
bool s_boneMade = false;

VehicleRideState& Ride() { return g_VehicleRide; }
int32_t& Question() { return g_QuestionSet.CurrentQuestion; }
// The question index moves one past the last station at the end of the ride, so it has to pass
// this test before it may index the stations.
bool IsStation(int32_t q) { return q >= 0 && q < int32_t(VEHICLE_STATIONS); }

// An id of 0 stands for an object that was not made. This lookup and AnimOf answer null for it,
// and the helpers below then do nothing, so a missing object costs its effect but does not stop
// the ride.
ObPosition* PositionOf(uint32_t id) { return id ? ObGetPositionObject(id) : nullptr; }
ObAnim* AnimOf(uint32_t id) { return id ? dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)) : nullptr; }

void Change(uint32_t id, int32_t anim, float blend, uint16_t loops = 0, float scale = 1.0f) {
  if (ObAnim* object = AnimOf(id)) object->ChangeAnim(anim, 0, blend, loops, scale);
}
void TexAnim(uint32_t id, int32_t anim, uint16_t loops, float scale) {
  if (ObAnim* object = AnimOf(id)) object->StartTUVAnim(anim, 0, loops, scale);
}
void TexFrameAnim(uint32_t id, int32_t anim, float scale) {
  if (ObAnim* object = AnimOf(id)) object->StartTUVFrameAnim(anim, 0, 0, scale);
}
// With ended set, the animation must be the current one and have reached offset 1; without it,
// being current is enough, so a finished animation still counts until another replaces it.
bool Playing(uint32_t id, int32_t anim, bool ended) {
  ObAnim* object = AnimOf(id);
  int32_t current = -1;
  if (!object || object->GetAnimID(&current) != 0 || current != anim) return false;
  if (!ended) return true;
  float offset = 0;
  return object->GetAnimOffset(&offset) == 0 && offset >= 1.0f;
}

void Show(uint32_t id, bool on) {
  if (ObDraw* object = GetDrawObject(id)) object->SetVisibility(on);
}
void Collide(uint32_t id, bool on) {
  if (ObPosition* object = PositionOf(id)) object->SetObjectCollision(on);
}

MpVector3D WorldPosition(uint32_t id) {
  MpVector3D at = {0, 0, 0};
  if (ObPosition* object = PositionOf(id)) object->GetPosition(&at, OB_SPACE_WORLD);
  return at;
}
// A bone in world space; the object's own position where the bone is missing.
MpVector3D BonePosition(uint32_t id, int32_t bone) {
  MpVector3D at = WorldPosition(id);
  if (ObDraw* object = GetDrawObject(id)) object->GetBoneWorldPosition(bone, &at);
  return at;
}
void Place(uint32_t id, const MpVector3D& at) {
  if (ObPosition* object = PositionOf(id)) object->SetPosition(&at, OB_SPACE_WORLD);
}

void PlaySound(VehicleSound sound) {
  // A sound that could not be attached holds NO_CHANNEL and stays silent.
  uint16_t channel = Ride().channels[sound];
  if (channel != NO_CHANNEL) SnSoundManager::PlayChannel(channel);
}
// Picks among the given sound and the two that follow it in the enum, so it must be given the
// first of three.
void PlayOneOf(VehicleSound first) { PlaySound(VehicleSound(first + uint32_t(RandomInt(3)))); }

void Trail(const ShotRecord& shot, bool on) {
  // Slow machines never get a trail switched on, but switching off still goes through.
  if (on && SlowMachine) return;
  if (ObEmitter* trail = GetEmitterObject(shot.trailId)) trail->SetEmitterOnOff(on);
}

void Hurt() {
  // From 100, five costs of 20 bring the health to 0, and at 0 nothing more is taken. The crash
  // itself waits until the enemy's shot arrives, in VehicleStruck.
  if (g_HeroState.health > 0) g_HeroState.health -= WRONG_COST;
}

MpVector3D SplineAt(uint32_t splineId, float t) {
  MpVector3D at = {0, 0, 0};
  if (ObSpline* spline = GetSplineObject(splineId)) spline->GetPositionAt(t, &at);
  return at;
}

ObCamera* Camera() { return g_GameGlobals.MainCamera; }

MpVector3D UnderMouse(int x, int y, float depth) {
  MpVector3D at = {0, 0, 0};
  if (ObCamera* camera = Camera()) camera->ScreenToWorld(float(x), float(y), depth, &at);
  return at;
}

// The enemy's shot waits at the enemy with its trail on until the arm fires it.
void ReadyEnemyShot() {
  Place(Ride().enemyShot.shotId, WorldPosition(Ride().enemyId));
  Trail(Ride().enemyShot, true);
}

void StartSwing() {
  // The state and the timer have to be set together: the bone callback ends a swing when the timer
  // runs out, and Sink holds the enemy up for as long as the timer is not 0.
  Ride().armState = ArmSwinging;
  Ride().armTimer = ARM_TIME;
  VehicleAimEnemyArm();
}

void LightOn(int32_t q) {
  if (IsStation(q)) Change(g_VehicleStations[q].lightId, 1, 100);
}

}  // namespace

// ---- records ----

void VehicleRideReset() {
  // Clearing the state leaves the channels at 0, which could be a real channel, so they are set to
  // NO_CHANNEL separately.
  g_VehicleRide = VehicleRideState();
  std::fill(std::begin(g_VehicleRide.channels), std::end(g_VehicleRide.channels), uint16_t(NO_CHANNEL));
  g_VehicleRide.musicChannel = NO_CHANNEL;
  s_boneMade = false;
  DeveloperPauseReset();
}

void DeveloperPauseReset() { DeveloperPause = false; }

// The ids run downwards from the first: row 3 gets firstMarkerId - 3. The markers' places are not
// known yet; LowerMarkers reads them once the level's objects exist.
void VehicleStationsSet(uint32_t firstMarkerId, uint32_t firstLightId) {
  for (uint32_t row = 0; row < VEHICLE_STATIONS; ++row) {
    VehicleStation& station = g_VehicleStations[row];
    station = VehicleStation();
    station.markerId = firstMarkerId - row;
    station.lightId = firstLightId - row;
    station.orbitAngle = STATION_ROWS[row].angle;
    station.stopFraction = STATION_ROWS[row].fraction;
    station.hover = STATION_ROWS[row].hover;
    station.turn = STATION_ROWS[row].turn;
  }
}

ObEmitter* GetEmitterObject(uint32_t objectId) {
  return objectId ? dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(objectId)) : nullptr;
}

VehicleBone* VehicleBoneModule() { return s_boneMade ? &s_bone : nullptr; }

// Picks the turret's firing animation by the third of the screen aimed at: x = 199 gives 4, 200 to
// 599 give 3, and 600 gives 5.
int32_t VehicleTurretAnim(int mouseX) { return mouseX < 200 ? 4 : mouseX < 600 ? 3 : 5; }

// ---- level init ----

namespace {

void LookAndCamera() {
  g_GameGlobals.CameraMode = 3;
  CreateFlowObject();
  const float background[4] = {0.25f, 0.3f, 0.2f, 1.0f}, grid[4] = {0, 1, 0, 1};
  GrGraphicsManagerSetBackgroundColor(background);
  ObCamera* camera = ObCreateCameraType40500002();
  if (camera) {
    EvEventManager::ActivateObject(camera);
    camera->SetCameraModule(&g_CameraModule);
  }
  g_GameGlobals.MainCamera = camera;
  GrGraphicsManagerSetGridColor(grid);
  GrGraphicsManagerSetGridSize(100, 1, 100);
  GrGraphicsManagerShowGrid(0);
  R0DebugPrintf("Init_~~LevelName~~... Executed.\n");
}

void Questions() {
  FetchMissionContent(0, CONTENT_RIDE, int(VEHICLE_STATIONS));
  for (uint32_t q = 0; q < VEHICLE_STATIONS; ++q) {
    g_QuestionSet.CorrectCount[q] = 2;
    g_QuestionSet.DistracterCount[q] = 2;
  }
}

void Hud() {
  g_LevelValues.MissionKind = 7;
  HudReset();
  UiInterface* hud = RsResourceManager::CreateInterface(HUD_INTERFACE, 0);
  if (hud) GrGraphicsManagerAddInterface(0, hud);
  g_GameGlobals.HudInterface = hud;
}

void ConsoleMusicAndSeed() {
  ConsoleInit();
  ShowExitButton();
  LabelFontsClear();
  Ride().musicChannel = SnSoundManager::PlaySoundDefault(LevelMusicChoice(0), nullptr);
  std::srand(EvEventManager::GetMilliseconds());
}

void MakeRideObjects() {
  VehicleRideState& ride = Ride();
  ride.reticleId = CreateAndActivate(RETICLE_TYPE);
  ride.vehicleId = CreateAndActivate(g_VehicleLevel.vehicleType);
  if (ObDraw* vehicle = GetDrawObject(ride.vehicleId)) {
    vehicle->SetVisibility(true);
    vehicle->SetScaleUniform(0.75f);
    vehicle->SetObjectCollision(true);
    vehicle->SetPositionXYZ(0, 4, 0, OB_SPACE_WORLD);
  }
  Change(ride.vehicleId, g_VehicleLevel.rideAnim, 0, LOOPED);
  ObBase* effect = RsResourceManager::CreateObject(EFFECT_TYPE);
  ObDraw* drawnEffect = dynamic_cast<ObDraw*>(effect);
  // An object of the wrong kind is deleted at once, as no id would be kept to reach it by later.
  if (!drawnEffect && effect) effect->Delete();
  if (drawnEffect) {
    ride.effectId = uint32_t(drawnEffect->GetID());
    drawnEffect->SetVisibility(false);
    if (ObDraw* vehicle = GetDrawObject(ride.vehicleId)) vehicle->AttachChildToBone(drawnEffect, VEHICLE_EFFECT_BONE);
  }
  ride.enemyId = CreateAndActivate(ENEMY_TYPE);
  ride.turretId = CreateAndActivate(TURRET_TYPE);
  Change(ride.turretId, 11, 0, LOOPED);
  if (ObDraw* turret = GetDrawObject(ride.turretId)) {
    turret->SetPositionXYZ(0, 0, 0, OB_SPACE_WORLD);
    turret->SetVisibility(true);
    turret->RotateAroundY(3.44159f);
    SnSoundManager::SetListenerObject(turret);
  }
  ride.beamId = CreateAndActivate(BEAM_TYPE);
}

void DressEnemy() {
  VehicleRideState& ride = Ride();
  // Marked as made even if the enemy is missing, so VehicleBoneModule answers from here on.
  s_boneMade = true;
  ObDraw* enemy = GetDrawObject(ride.enemyId);
  if (!enemy) return;
  enemy->SetVisibility(true);
  if (ObBase* beam = RsResourceManager::GetObject(ride.beamId)) {
    const MpVector3D offset = {0, 0, 0.5f};
    enemy->AttachChildAtBone(beam, &offset, ENEMY_BEAM_BONE);
  }
  // From now on s_bone's Adjust is called for the arm's bone. It swings the arm, and it is also
  // what fires the enemy's shot.
  enemy->SetBoneCallback(ENEMY_ARM_BONE, &s_bone);
}

void MakePanels() {
  VehicleRideState& ride = Ride();
  // The orb records start again from none before OrbInit adds the panels, so panels of an earlier
  // level are not counted in.
  g_Orbs.count = 0;
  ride.restartCountdown = 0;
  ObDraw* enemy = GetDrawObject(ride.enemyId);
  for (uint32_t i = 0; i < VEHICLE_PANELS; ++i) {
    ride.panelIds[i] = CreateAndActivate(PANEL_TYPE);
    OrbInit(ride.panelIds[i]);
    ride.markerIds[i] = CreateAndActivate(MARKER_TYPE);
    if (ObDraw* marker = GetDrawObject(ride.markerIds[i])) {
      marker->SetVisibility(false);
      marker->SetFaceCamera(true);
      marker->SetScaleUniform(1.5f);
      marker->SetPriority(33);
    }
    Change(ride.markerIds[i], 0, 200, LOOPED);
    ObDraw* panel = GetDrawObject(ride.panelIds[i]);
    if (panel) panel->SetScaleUniform(1.5f);
    if (!enemy) continue;
    // The last two panels sit one unit back along their bones' z axis, the first two exactly on
    // theirs. The markers get no such offset.
    const MpVector3D behind = {0, 0, i >= 2 ? -1.0f : 0.0f};
    if (panel) enemy->AttachChildAtBone(panel, &behind, PANEL_BONES[i]);
    if (ObBase* marker = RsResourceManager::GetObject(ride.markerIds[i]))
      enemy->AttachChildToBone(marker, uint32_t(PANEL_BONES[i]));
  }
}

void MakeShots() {
  VehicleRideState& ride = Ride();
  ride.orbitTravelled = 0;
  ShotRecordSetup(&ride.playerShot, SHOT_TYPE, PLAYER_TRAIL_TYPE);
  ShotRecordSetup(&ride.enemyShot, SHOT_TYPE, ENEMY_TRAIL_TYPE);
  // Each trail becomes a child of its shot, so moving the shot in VehicleShotStep carries the
  // trail along.
  for (ShotRecord* shot : {&ride.playerShot, &ride.enemyShot}) {
    ObPosition* object = PositionOf(shot->shotId);
    ObBase* trail = RsResourceManager::GetObject(shot->trailId);
    const MpVector3D at = {0, 0, 0};
    if (object && trail) object->AddChildAt(trail, &at);
  }
}

void LowerMarkers() {
  for (VehicleStation& station : g_VehicleStations) {
    // The place given by the level is recorded before the marker is lowered. Rise and Sink move
    // between this height and 12 units below it, so reading it after the move would sink the
    // station twice.
    station.placed = WorldPosition(station.markerId);
    station.current = station.placed;
    station.current.y -= MARKER_DROP;
    Place(station.markerId, station.current);
  }
}

}  // namespace

void VehicleAttachSounds() {
  for (uint32_t i = 0; i < VEHICLE_SOUNDS; ++i) {
    SnChannelID channel = NO_CHANNEL;
    // The channel is used only when the result is not negative; a failure leaves this sound silent
    // and the others unaffected.
    int result = SnSoundManager::AttachSoundByID(VEHICLE_SOUND_IDS[i], &channel, 0xFFFFFFFE, 0xFFFF, false, nullptr);
    Ride().channels[i] = result < 0 ? uint16_t(NO_CHANNEL) : channel;
  }
}

// The order matters. The camera must exist before the ride is reset, and the enemy and beam before
// they are joined. The panels need the enemy's bones, and VehicleResetRide needs the panels and
// the places recorded by LowerMarkers.
void VehicleInitLevel() {
  VehicleRideState& ride = Ride();
  ride = VehicleRideState();
  std::fill(std::begin(ride.channels), std::end(ride.channels), uint16_t(NO_CHANNEL));
  LookAndCamera();
  Questions();
  Hud();
  VehicleAttachSounds();
  ConsoleMusicAndSeed();
  MakeRideObjects();
  DressEnemy();
  MakePanels();
  MakeShots();
  LowerMarkers();
  VehicleResetRide();
  HudFaceSwitch(g_VehicleLevel.hudFaceItem);
  if (FlowItemName.CompareCString("EWBWorldA", R0_STRING_ANSI, 0) == 0 ||
      FlowItemName.CompareCString("EWBIceA", R0_STRING_ANSI, 0) == 0)
    SnSoundManager::PlaySoundDefault(SND_INTRO, nullptr);
}

// ---- the ride's start ----

void VehicleResetRide() {
  VehicleRideState& ride = Ride();
  // Comes first because VehicleSetUpPanels, further down, takes its answers from the current
  // question.
  Question() = 0;
  if (ride.orbitTravelled != 0) {
    // The orbit turned camera and turret by minus this angle in all, so turning both by plus the
    // same angle restores their first heading. The total may be cleared only afterwards.
    for (uint32_t id : {g_GameGlobals.MainCamera ? uint32_t(g_GameGlobals.MainCamera->GetID()) : 0u, ride.turretId})
      if (ObPosition* object = PositionOf(id)) object->RotateAroundY(ride.orbitTravelled);
  }
  ride.orbitTravelled = 0;
  // Station 0 lies at angle 0, where the camera already stands, so the first stop to travel to is
  // station 1.
  ride.nextOrbitStop = g_VehicleStations[1].orbitAngle;
  ride.vehicleFraction = 0;
  ride.stopFraction = g_VehicleStations[0].stopFraction;
  ride.turn = g_VehicleStations[0].turn;
  // The camera starts at rest at station 0 while the vehicle starts out driving to its first stop,
  // a little way along the spline.
  ride.rideStopped = true;
  ride.vehicleStopped = false;
  ride.warned = false;
  // The time is only loaded here; it starts to run once the enemy has risen and hovers or waits.
  ride.questionTimer = QUESTION_TIME;
  ride.enemyState = EnemyRising;
  g_QuestionSet.OrbsReady = false;
  VehicleSetUpPanels();
  g_HeroState.health = 100;
  for (VehicleStation& station : g_VehicleStations) {
    station.current = station.placed;
    station.current.y -= MARKER_DROP;
    Place(station.markerId, station.current);
  }
  Show(ride.vehicleId, true);
  Collide(ride.vehicleId, true);
  Change(ride.vehicleId, g_VehicleLevel.rideAnim, 100, LOOPED);
  Change(g_VehicleStations[0].lightId, 1, 100, 0);
  PlaySound(VS_ENEMY_RISES);
  Show(ride.effectId, false);
}

// Clears all four panels, then deals two wrong and two right answers to them in random order. A
// question outside the slots leaves the panels blank and without an answer, and such panels ignore
// hits.
void VehicleSetUpPanels() {
  VehicleRideState& ride = Ride();
  const UtStrFixed<256> blank("  ", R0_STRING_ANSI);
  for (uint32_t i = 0; i < VEHICLE_PANELS; ++i) {
    if (OrbRecord* panel = OrbRecordOf(ride.panelIds[i])) {
      panel->state = ORB_ACTIVE;
      // This looks at the answer left from the last question, so it has to come before the answer
      // is cleared two lines down.
      if (panel->answer != ORB_NO_ANSWER) OrbLabelSet(panel, blank, false);
      else panel->label = blank;
      panel->answer = ORB_NO_ANSWER;
    }
    Show(ride.panelIds[i], true);
    Collide(ride.panelIds[i], true);
    Change(ride.panelIds[i], 1, 100);
    Show(ride.markerIds[i], false);
    Collide(ride.markerIds[i], false);
  }
  g_QuestionSet.CorrectPicks = 0;
  uint32_t order[VEHICLE_PANELS];
  std::copy(std::begin(ride.panelIds), std::end(ride.panelIds), order);
  // Only the copy is shuffled. The ride's own list keeps its order, because a panel's index there
  // also names its marker and its bone.
  for (int swap = 0; swap < 100; ++swap) std::swap(order[RandomInt(4)], order[RandomInt(4)]);
  int32_t q = Question();
  if (q < 0 || q >= int32_t(QUESTION_SLOTS)) return;
  for (uint32_t i = 0; i < VEHICLE_PANELS; ++i) {
    OrbRecord* panel = OrbRecordOf(order[i]);
    if (!panel) continue;
    // The first two shuffled panels get the wrong answers 0 and 1, the last two the right answers
    // 0 and 1. For question 3, i = 2 reads QUESTION_MAX_CORRECT * 3 + 0.
    bool right = i >= 2;
    panel->answer = right ? ORB_CORRECT : ORB_WRONG;
    const QuestionText& text = right ? g_QuestionSet.CorrectAnswers[QUESTION_MAX_CORRECT * q + (i - 2)]
                                     : g_QuestionSet.Distracters[QUESTION_MAX_DISTRACTERS * q + i];
    OrbLabelSet(panel, text, false);
  }
}

// ---- the camera ----

int VehicleOrbitStep(ObBase* object, uint32_t) {
  // Only the level's main camera orbits: the ride's angles are kept once.
  ObPosition* camera = g_GameGlobals.MainCamera;
  if (!camera || object != camera || DeveloperPause) return OB_STEP_NEXT_NOW;
  VehicleRideState& ride = Ride();
  if (!ride.rideStopped) {
    float turn = float(FrameMilliseconds()) * ORBIT_RATE;
    camera->RotateAroundY(-turn);
    if (ObPosition* turret = PositionOf(ride.turretId)) turret->RotateAroundY(-turn);
    ride.orbitTravelled += turn;
    // NextQuestion has already raised the question while the camera travels, so on arrival at
    // station 1 the question is 1 and the next stop becomes station 2's angle. After the last
    // station, the final stop takes its place.
    if (ride.orbitTravelled >= ride.nextOrbitStop) {
      ride.rideStopped = true;
      int32_t next = Question() + 1;
      ride.nextOrbitStop = IsStation(next) ? g_VehicleStations[next].orbitAngle : VEHICLE_LAST_ORBIT_STOP;
    }
  }
  MpVector3D forward = {0, 0, 1}, at = {};
  camera->GetOrientationAt(&forward);
  MpVector3DNormalize(&forward, &forward);
  // The position follows from the facing, after the turn: 15 units behind the centre along the
  // view. Facing (0, 0, 1) puts the camera at (0, 7.2, -15). So the centre stays in the middle of
  // the view and no error adds up over the frames.
  MpVector3DScale(&forward, -ORBIT_DISTANCE, &at);
  MpVector3DAdd(&ORBIT_CENTRE, &at, &at);
  camera->SetPosition(&at, OB_SPACE_WORLD);
  return OB_STEP_NEXT_NOW;
}

int VehicleDeveloperKeys(ObBase* object, uint32_t) {
  if (!DeveloperMode || R0KeyboardGetState() != 2 || object != g_GameGlobals.MainCamera) return OB_STEP_NEXT_NOW;
  // The pause holds only the orbit; the vehicle, the enemy and the shots do not look at it.
  if (R0KeyboardKeyPressed('C')) DeveloperPause = !DeveloperPause;
  // Past the last station there is no row to move on to.
  if (!R0KeyboardKeyPressed('N') || Question() >= int32_t(VEHICLE_STATIONS)) return OB_STEP_NEXT_NOW;
  VehicleRideState& ride = Ride();
  ++Question();
  ride.rideStopped = false;
  Change(ride.vehicleId, g_VehicleLevel.rideAnim, 100, LOOPED);
  ride.vehicleStopped = false;
  ride.enemyState = EnemyReturning;
  LightOn(Question());
  TexAnim(ride.enemyId, 9, LOOPED, 1.5f);
  return OB_STEP_NEXT_NOW;
}

// ---- the vehicle ----

namespace {

// A count of 0 means that no restart is pending, so the count is set to exactly 0 before the round
// starts again; a negative rest would trigger it a second time.
void RestartCountdown(int32_t dt) {
  VehicleRideState& ride = Ride();
  if (ride.restartCountdown == 0) return;
  ride.restartCountdown -= dt;
  if (ride.restartCountdown > 0) return;
  ride.restartCountdown = 0;
  RestartMissionRound();
  VehicleResetRide();
}

// Ends the drive at the exact stop, whatever the last frame overshot, and faces the vehicle as the
// turret faces, which has turned along with the camera. Stations that turn add half a circle to
// that.
void StopVehicle(ObPosition* vehicle) {
  VehicleRideState& ride = Ride();
  ride.vehicleFraction = ride.stopFraction;
  ride.vehicleStopped = true;
  Change(ride.vehicleId, g_VehicleLevel.stoppedAnim, 100, LOOPED);
  if (ObPosition* turret = PositionOf(ride.turretId)) {
    MpVector3D at = {}, up = {};
    turret->GetOrientationAt(&at);
    turret->GetOrientationUp(&up);
    vehicle->SetOrientation(&at, &up);
  }
  if (ride.turn) vehicle->RotateAroundY(-PI);
  // Only the final stop completes the round and moves the flow on. Every station's fraction has to
  // lie below VEHICLE_LAST_STOP, or the ride would end there.
  if (ride.vehicleFraction < VEHICLE_LAST_STOP) return;
  CompleteMissionRound();
  AdvanceToRow(false, 0);
}

}  // namespace

int VehicleDriveStep(ObBase* object, uint32_t) {
  VehicleRideState& ride = Ride();
  ObPosition* vehicle = ObIsPositioned(object) ? static_cast<ObPosition*>(object) : nullptr;
  // Only the ride's own vehicle drives: another one would run the ride twice.
  if (!vehicle || uint32_t(object->GetID()) != ride.vehicleId) return OB_STEP_NEXT_NOW;
  int32_t dt = FrameMilliseconds();
  RestartCountdown(dt);
  const VehicleRideLevel& level = g_VehicleLevel;
  // The end animation has played out: the vehicle takes up its ride animation for the last stretch
  // and the goal gets its own animation.
  if (Playing(ride.vehicleId, level.endAnim, true)) {
    Change(ride.vehicleId, level.rideAnim, 200, LOOPED);
    Change(level.goalId, 1, 100);
  }
  bool hit = Playing(ride.vehicleId, level.hitAnim, false);
  if (hit && Playing(ride.vehicleId, level.hitAnim, true)) {
    Show(ride.effectId, false);
    Change(ride.vehicleId, ride.vehicleStopped ? level.stoppedAnim : level.rideAnim, 200, LOOPED);
    // The replaced animation no longer counts, so the vehicle may drive on in this same frame.
    hit = false;
  }
  // The vehicle stands still while it is stopped, while a hit plays and while the end animation
  // plays. The fraction is then left alone and the position is set again to the same point.
  if (!ride.vehicleStopped && !hit && !Playing(ride.vehicleId, level.endAnim, false)) {
    ride.vehicleFraction += float(dt) * DRIVE_RATE * SplineSpeedFactor(level.vehicleSplineId);
    if (ride.vehicleFraction >= ride.stopFraction) StopVehicle(vehicle);
  }
  MpVector3D here = SplineAt(level.vehicleSplineId, ride.vehicleFraction);
  vehicle->SetPosition(&here, OB_SPACE_WORLD);
  if (!ride.vehicleStopped) {
    // The heading comes from a point slightly further along the spline. Where the two points
    // coincide, normalising fails and the old orientation is kept.
    MpVector3D ahead = SplineAt(level.vehicleSplineId, ride.vehicleFraction + 0.01f), forward = {}, up = {};
    MpVector3DSubtract(&ahead, &here, &forward);
    vehicle->GetOrientationUp(&up);
    if (MpVector3DNormalize(&forward, &forward) == 0) vehicle->SetOrientation(&forward, &up);
  }
  return OB_STEP_NEXT_NOW;
}

// ---- the enemy ----

namespace {

// The enemy follows its spline by the change of its hover offset.
void MoveEnemyAlongSpline(float oldOffset, float newOffset) {
  VehicleRideState& ride = Ride();
  MpVector3D from = SplineAt(g_VehicleLevel.enemySplineId, ride.enemyBase + oldOffset);
  MpVector3D to = SplineAt(g_VehicleLevel.enemySplineId, ride.enemyBase + newOffset);
  if (ObPosition* enemy = PositionOf(ride.enemyId)) enemy->MoveXYZ(to.x - from.x, to.y - from.y, to.z - from.z, OB_SPACE_WORLD);
}

void PlaceOnMarker(const VehicleStation& station) {
  Place(station.markerId, station.current);
  Place(Ride().enemyId, station.current);
}

// Lifts the marker and the enemy with it, and at the recorded height hands over to hovering or
// waiting, which lets the question's time run. A long frame cannot overshoot, as the height is set
// to the exact value.
void Rise(int32_t dt) {
  VehicleRideState& ride = Ride();
  int32_t q = Question();
  if (!IsStation(q)) return;
  VehicleStation& station = g_VehicleStations[q];
  station.current.y += float(dt) * MARKER_RATE;
  if (station.current.y >= station.placed.y) {
    station.current.y = station.placed.y;
    TexFrameAnim(ride.beamId, 0, 0.4f);
    if (station.hover) {
      ride.enemyState = EnemyHovering;
      // The hover offset counts from here, so base and offset are set together as the hover
      // begins.
      ride.enemyBase = SplineTimeNear(ride.enemyId, g_VehicleLevel.enemySplineId);
      ride.hoverOffset = 0;
      ride.hoverDirection = -1;
      TexAnim(ride.enemyId, 8, LOOPED, 0.5f);
    } else {
      ride.enemyState = EnemyWaiting;
      TexAnim(ride.enemyId, 10, 0, 1.0f);
    }
  }
  PlaceOnMarker(station);
}

void Hover(int32_t dt) {
  VehicleRideState& ride = Ride();
  float old = ride.hoverOffset;
  if (ride.hoverDirection < 0) {
    ride.hoverOffset -= float(dt) * HOVER_RATE;
    if (ride.hoverOffset < HOVER_LIMIT) {
      ride.hoverDirection = 1;
      TexAnim(ride.enemyId, 9, LOOPED, 0.5f);
    }
  } else {
    // The way back towards the marker; at offset 0 the direction turns again, so the sweep stays
    // on one side of the base.
    ride.hoverOffset += float(dt) * HOVER_RATE;
    if (ride.hoverOffset > 0) {
      ride.hoverDirection = -1;
      TexAnim(ride.enemyId, 8, LOOPED, 0.5f);
    }
  }
  MoveEnemyAlongSpline(old, ride.hoverOffset);
}

void Return(int32_t dt) {
  VehicleRideState& ride = Ride();
  float old = ride.hoverOffset;
  ride.hoverOffset += float(dt) * RETURN_RATE;
  // The offset only grows here, so passing 0 means the enemy is back where its hover began. At a
  // station without hover it starts at 0, and the first frame that takes any time goes straight on
  // to sinking.
  if (ride.hoverOffset > 0) {
    PlaySound(VS_ENEMY_RETURNED);
    ride.enemyState = EnemySinking;
    TexAnim(ride.enemyId, 10, 0, 1.0f);
    ride.hoverOffset = 0;
  }
  MoveEnemyAlongSpline(old, ride.hoverOffset);
}

void Sink(int32_t dt) {
  VehicleRideState& ride = Ride();
  // The question has already moved on, so the enemy sinks at the station before it: with question
  // 4 current, station 3 goes down.
  int32_t previous = Question() - 1;
  if (!IsStation(previous)) return;
  VehicleStation& station = g_VehicleStations[previous];
  // The enemy stays up until the arm has finished, including a second swing still owed. Otherwise
  // it would sink with its shot not yet fired.
  if (!ride.secondSwing && ride.armTimer == 0) {
    station.current.y -= float(dt) * MARKER_RATE;
    float lowest = station.placed.y - MARKER_DROP;
    if (station.current.y <= lowest) {
      station.current.y = lowest;
      // Only a further station brings new panels and another rise. After the last one the enemy
      // stays down, as the lowest height is set again each frame.
      if (Question() < int32_t(VEHICLE_STATIONS)) {
        ride.enemyState = EnemyRising;
        PlaySound(VS_ENEMY_RISES);
        Change(station.lightId, 0, 100);
        VehicleSetUpPanels();
        Change(ride.enemyId, 6, 100);
        TexFrameAnim(ride.beamId, 0, 0.01f);
      }
    }
  }
  PlaceOnMarker(station);
}

void FaceTurret() {
  VehicleRideState& ride = Ride();
  ObPosition* enemy = PositionOf(ride.enemyId);
  ObPosition* turret = PositionOf(ride.turretId);
  if (!enemy || !turret) return;
  MpVector3D from = WorldPosition(ride.enemyId), to = WorldPosition(ride.turretId), forward = {}, up = {};
  MpVector3DSubtract(&to, &from, &forward);
  turret->GetOrientationUp(&up);
  if (MpVector3DNormalize(&forward, &forward) == 0) enemy->SetOrientation(&forward, &up);
}

// The question is over: on to the next station, or to the end.
void NextQuestion() {
  VehicleRideState& ride = Ride();
  int32_t q = ++Question();
  ride.warned = false;
  ride.questionTimer = QUESTION_TIME;
  ride.rideStopped = false;
  if (IsStation(q)) {
    Change(ride.vehicleId, g_VehicleLevel.rideAnim, 100, LOOPED);
    ride.stopFraction = g_VehicleStations[q].stopFraction;
    ride.turn = g_VehicleStations[q].turn;
    LightOn(q);
  } else {
    Change(ride.vehicleId, g_VehicleLevel.endAnim, 100);
    if (ride.musicChannel != NO_CHANNEL) SnSoundManager::StopChannel(ride.musicChannel);
    SnSoundManager::PlaySoundDefault(SND_END, nullptr);
    // Past the last station the vehicle heads for the final stop, where StopVehicle completes the
    // round.
    ride.stopFraction = VEHICLE_LAST_STOP;
  }
  ride.vehicleStopped = false;
  ride.enemyState = EnemyReturning;
  TexAnim(ride.enemyId, 9, LOOPED, 1.5f);
}

// A right panel that was hit has lost its answer and its active state, so this becomes false with
// the second right hit.
bool RightPanelLeft() {
  for (uint32_t id : Ride().panelIds) {
    const OrbRecord* panel = OrbRecordOf(id);
    if (panel && panel->state == ORB_ACTIVE && panel->answer == ORB_CORRECT) return true;
  }
  return false;
}

void TimeOut() {
  VehicleRideState& ride = Ride();
  PlaySound(VS_TIME_OUT);
  uint32_t missed = 0;
  for (uint32_t id : ride.panelIds) {
    const OrbRecord* panel = OrbRecordOf(id);
    if (!panel || panel->state != ORB_ACTIVE || panel->answer != ORB_CORRECT) continue;
    // The first missed panel reacts at once. The second is only remembered, and the bone callback
    // animates it when its own swing begins.
    if (missed == 0) Change(id, 3, 200);
    else ride.secondSwingPanel = id;
    // Each missed panel costs 20, so missing both takes 40 health for one question.
    Hurt();
    ++missed;
  }
  // Two missed panels mean two shots: the swing started below and another that Adjust starts after
  // it.
  if (missed == 2) ride.secondSwing = true;
  Change(ride.enemyId, 2, 100, 0, 0.25f);
  ReadyEnemyShot();
  StartSwing();
}

}  // namespace

void VehicleQuestionStep() {
  VehicleRideState& ride = Ride();
  // The time stands still while the enemy rises, returns or sinks, so travelling between stations
  // costs the player nothing.
  if (ride.enemyState != EnemyHovering && ride.enemyState != EnemyWaiting) return;
  ride.questionTimer -= FrameMilliseconds();
  if (!ride.warned && ride.questionTimer < WARNING_TIME) {
    ride.warned = true;
    SnSoundManager::PlaySoundDefault(VEHICLE_SOUND_IDS[VS_WARNING], nullptr);
    Change(ride.enemyId, 7, 100);
  }
  // Tested before the time, so a last right hit in the frame in which the time runs out still
  // counts as solved.
  if (!RightPanelLeft()) {
    Change(ride.enemyId, 1, 100);
  } else if (ride.questionTimer > 0) {
    return;
  } else {
    TimeOut();
  }
  NextQuestion();
}

// Carries the enemy through a circle of states: rising, hovering or waiting, returning, sinking,
// and rising again at the next station. The question is judged first, so a question that ends now
// already starts the return in this frame.
int VehicleEnemyStep(ObBase* object, uint32_t) {
  VehicleRideState& ride = Ride();
  if (!object || uint32_t(object->GetID()) != ride.enemyId) return OB_STEP_NEXT_NOW;
  VehicleQuestionStep();
  int32_t dt = FrameMilliseconds();
  switch (ride.enemyState) {
  case EnemyRising: Rise(dt); break;
  case EnemyHovering: Hover(dt); break;
  case EnemyReturning: Return(dt); break;
  case EnemySinking: Sink(dt); break;
  default: break;
  }
  // Last, because the direction has to be taken from where this frame's movement left the enemy.
  FaceTurret();
  return OB_STEP_NEXT_NOW;
}

// ---- panels, aim and arm ----

void VehiclePanelHit(OrbRecord* panel) {
  // A panel that was already hit has no answer any more, so a second hit on it changes nothing and
  // costs nothing.
  if (!panel || (panel->answer != ORB_CORRECT && panel->answer != ORB_WRONG)) return;
  VehicleRideState& ride = Ride();
  uint32_t index = 0;
  while (index < VEHICLE_PANELS && ride.panelIds[index] != panel->objectId) ++index;
  if (panel->answer == ORB_WRONG) {
    Hurt();
    Change(panel->objectId, 2, 200);
    Collide(panel->objectId, false);
    Change(ride.enemyId, 2, 200);
    ride.armState = ArmSwinging;
    ride.armTimer = ARM_TIME;
    ReadyEnemyShot();
    VehicleAimEnemyArm();
    PlaySound(VS_WRONG);
  } else {
    PlayOneOf(VS_RIGHT_1);
    ++g_QuestionSet.CorrectPicks;
    Change(panel->objectId, 0, 200);
    Collide(panel->objectId, false);
    // The enemy's reaction depends on the panel: 0 and 2 play animation 4, 1 and 3 play animation
    // 5.
    Change(ride.enemyId, index == 0 || index == 2 ? 4 : 5, 200);
    if (index < VEHICLE_PANELS) Show(ride.markerIds[index], true);
  }
  // Clearing both fields takes the panel out of RightPanelLeft and TimeOut, so it cannot be
  // counted as missed later.
  panel->answer = ORB_NO_ANSWER;
  panel->state = ORB_HIDDEN;
}

void VehicleAimEnemyArm() {
  VehicleRideState& ride = Ride();
  MpVector3D from = WorldPosition(ride.vehicleId), to = WorldPosition(ride.enemyId), toEnemy = {}, forward = {0, 0, 1};
  MpVector3DSubtract(&to, &from, &toEnemy);
  MpVector3DNormalize(&toEnemy, &toEnemy);
  if (ObPosition* enemy = PositionOf(ride.enemyId)) enemy->GetOrientationAt(&forward);
  MpVector3DNormalize(&forward, &forward);
  // Rounding can push the product of two unit vectors slightly past 1, for which acos has no
  // result.
  float dot = std::clamp(MpVector3DDot(&toEnemy, &forward), -1.0f, 1.0f);
  ride.swingAngle = std::acos(dot);
  ride.swingRate = ride.swingAngle * -0.001f;
}

// Called with the arm bone's matrix, it adds the swing and keeps the arm's clock. ArmSwinging
// turns the arm out and ends with the shot, ArmReturning brings it back, and ArmIdle leaves the
// matrix as the animation made it.
int VehicleBone::Adjust(ObDraw*, int, MpMatrix43* matrix) {
  VehicleRideState& ride = Ride();
  if (Playing(ride.enemyId, 2, true)) Change(ride.enemyId, 6, 500);
  if (ride.armState == ArmIdle) return 1;
  MpMatrix43 turn, turned;
  MpMatrix43RotationX(float(ride.armElapsed) * ride.swingRate, &turn);
  MpMatrix43Multiply(&turn, matrix, &turned);
  *matrix = turned;
  int32_t dt = FrameMilliseconds();
  if (ride.armState == ArmSwinging) {
    ride.armElapsed += dt;
    // The swing ends at its full angle or when its time is up, whichever comes first. With an
    // angle of 0 the rate is 0 too, this test never holds, and the timer alone ends the swing.
    if (float(ride.armElapsed) * ride.swingRate < -ride.swingAngle) ride.armTimer = 0;
  } else {
    ride.armElapsed -= dt;
    // On the way back the elapsed time counts down; below 0 the product with the negative rate
    // turns positive, and the arm is home.
    if (float(ride.armElapsed) * ride.swingRate > 0) ride.armTimer = 0;
  }
  ride.armTimer -= dt;
  if (ride.armTimer > 0) return 1;
  ride.armTimer = 0;
  if (ride.armState == ArmSwinging) {
    ride.armTimer = ARM_TIME;
    ride.armState = ArmReturning;
    VehicleFireEnemyShot(&ride.enemyShot);
    return 1;
  }
  ride.armElapsed = 0;
  ride.armState = ArmIdle;
  // The second swing of a time-out. The flag is cleared as the swing starts, which also sets the
  // timer again, so Sink sees one or the other and keeps waiting.
  if (ride.secondSwing) {
    Change(ride.enemyId, 2, 100, 0, 0.25f);
    StartSwing();
    ride.secondSwing = false;
    Change(ride.secondSwingPanel, 3, 200);
  }
  return 1;
}

// ---- firing and flight ----

namespace {

// Shared by both shots. The record is filled, and the object placed and made to collide, before
// flying is set, since VehicleShotStep moves the shot as soon as that flag is on.
void Launch(ShotRecord* shot, const MpVector3D& start, const MpVector3D& target, float speed, float scale) {
  MpVector3D direction = {};
  MpVector3DSubtract(&target, &start, &direction);
  MpVector3DNormalize(&direction, &direction);
  shot->direction = direction;
  // The range is measured from here, not added up per frame.
  shot->rangeOrigin = start;
  shot->speed = speed;
  if (ObDraw* object = GetDrawObject(shot->shotId)) {
    object->SetPosition(&start, OB_SPACE_WORLD);
    object->SetScaleXYZ(scale, scale, scale);
    object->SetVisibility(true);
    object->SetObjectCollision(true);
    object->SetWorldShapeCollision(true);
    object->SetAlwaysTestCollision(true);
  }
  shot->flying = 1;
}

// Undoes what Launch switched on and puts out the trail. With flying cleared, the reticle may fire
// the player's shot again.
void Land(ShotRecord* shot) {
  shot->flying = 0;
  if (ObDraw* object = GetDrawObject(shot->shotId)) {
    object->SetVisibility(false);
    object->SetObjectCollision(false);
    object->SetWorldShapeCollision(false);
    object->SetAlwaysTestCollision(false);
  }
  Trail(*shot, false);
}

bool SegmentHits(const MpVector3D& from, const MpVector3D& to, uint32_t id) {
  ObPosition* object = PositionOf(id);
  return object && ClCollisionManager::GetRayContactInfo(&from, &to, object, nullptr, 0) == 6002;
}

// The enemy's shot reached the vehicle: a crash without health, else a hit.
void VehicleStruck() {
  VehicleRideState& ride = Ride();
  // The health was already taken when the panel was hit or the time ran out; the arriving shot
  // only shows the result. At 0 it starts the 1200 ms that VehicleDriveStep counts down to the
  // restart.
  if (g_HeroState.health <= 0) {
    ride.restartCountdown = RESTART_TIME;
    Change(ride.vehicleId, g_VehicleLevel.crashAnim, 200);
    PlaySound(VS_CRASH);
  } else {
    Change(ride.vehicleId, g_VehicleLevel.hitAnim, 200);
    PlayOneOf(VS_HIT_1);
  }
}

}  // namespace

void VehicleFirePlayerShot(ShotRecord* shot, int mouseX, int mouseY) {
  if (!shot) return;
  MpVector3D start = BonePosition(Ride().turretId, TURRET_GUN_BONE);
  // The shot flies from the gun's bone towards the point 60 units deep under the mouse, whereas
  // the reticle is drawn 15 units deep on the same line of sight.
  Launch(shot, start, UnderMouse(mouseX, mouseY, 60), PLAYER_SHOT_SPEED, 2);
  shot->fromHero = 1;
  Trail(*shot, true);
  PlaySound(VS_PLAYER_FIRES);
}

void VehicleFireEnemyShot(ShotRecord* shot) {
  if (!shot) return;
  VehicleRideState& ride = Ride();
  MpVector3D start = BonePosition(ride.enemyId, ENEMY_GUN_BONE), target = WorldPosition(ride.vehicleId);
  // Aims 5 units above the vehicle's position.
  target.y += 5;
  shot->fromHero = 0;
  PlaySound(VS_ENEMY_FIRES);
  Launch(shot, start, target, ENEMY_SHOT_SPEED, 4);
  Show(ride.effectId, true);
  if (ObAnim* effect = AnimOf(ride.effectId)) effect->ChangeAnim(0, 0.2f, 0, 0, 1.0f);
}

int VehicleReticleStep(ObBase* object, uint32_t) {
  ObDraw* reticle = dynamic_cast<ObDraw*>(object);
  if (!reticle) return OB_STEP_NEXT_NOW;
  VehicleRideState& ride = Ride();
  int x = R0MouseGetX(), y = R0MouseGetY();
  MpVector3D at = UnderMouse(x, y, 15);
  reticle->SetPosition(&at, OB_SPACE_WORLD);
  reticle->SetVisibility(true);
  bool aiming = ride.enemyState == EnemyRising || ride.enemyState == EnemyHovering || ride.enemyState == EnemyWaiting;
  // One shot at a time, and only while the enemy is rising or its question is open; from the
  // return until the next rise a click does nothing.
  if (!(R0MouseButtonsPressed() & 1) || ride.playerShot.flying || !aiming) return OB_STEP_NEXT_NOW;
  VehicleFirePlayerShot(&ride.playerShot, x, y);
  Change(ride.turretId, VehicleTurretAnim(x), 100);
  return OB_STEP_NEXT_NOW;
}

int VehicleShotStep(ObBase* object, uint32_t) {
  ObPosition* shotObject = ObIsPositioned(object) ? static_cast<ObPosition*>(object) : nullptr;
  ShotRecord* shot = shotObject ? reinterpret_cast<ShotRecord*>(uintptr_t(object->GetUserData())) : nullptr;
  VehicleRideState& ride = Ride();
  // The user data is taken for a record only if it equals the address of one of the ride's two
  // shots, so for another object no field is read through it.
  if (shot != &ride.playerShot && shot != &ride.enemyShot) return OB_STEP_NEXT_NOW;
  if (!shot->flying) return OB_STEP_NEXT_NOW;
  float step = float(FrameMilliseconds()) * shot->speed;
  if (!shot->fromHero) step /= ENEMY_SHOT_SLOWING;
  MpVector3D here = {}, moved = {}, next = {}, probe = {}, reach = {};
  shotObject->GetPosition(&here, OB_SPACE_WORLD);
  MpVector3DScale(&shot->direction, step, &moved);
  MpVector3DAdd(&here, &moved, &next);
  MpVector3D fromOrigin = {};
  MpVector3DSubtract(&next, &shot->rangeOrigin, &fromOrigin);
  float range = MpVector3DLengthSquared(&fromOrigin);
  MpVector3DScale(&shot->direction, SHOT_PROBE, &reach);
  // The test looks 10 units ahead of the present place, further than a usual step: at 16 ms the
  // player's shot moves 1.6 units and the enemy's 0.8.
  MpVector3DAdd(&here, &reach, &probe);
  if (!shot->fromHero) {
    if (SegmentHits(here, probe, ride.vehicleId)) {
      VehicleStruck();
      // Raising the range to its limit makes the shot land at the end of this step, on the same
      // path as one that flew too far.
      range = SHOT_RANGE;
    }
  } else if (!shotObject->GetLastCollision()) {
    // The loop goes on after a hit, so one shot can strike two panels that both lie within its
    // reach.
    for (uint32_t id : ride.panelIds) {
      if (!SegmentHits(here, probe, id)) continue;
      VehiclePanelHit(OrbRecordOf(id));
      range = SHOT_RANGE;
    }
  }
  shotObject->SetPosition(&next, OB_SPACE_WORLD);
  if (range >= SHOT_RANGE) Land(shot);
  return OB_STEP_NEXT_NOW;
}

// Draws the angle of the latest swing, in radians, as VehicleAimEnemyArm worked it out.
void VehicleDrawAimValue() {
  UtString line("AimVal: ", R0_STRING_ANSI);
  line.AppendFloat(Ride().swingAngle);
  R0GrDrawText(line.GetRecord(), 10, 20);
}
