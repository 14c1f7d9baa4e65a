// The Starwheel space-cycle course: its set-up, the ride camera, the
// carrier, the cycle, the shot, the crosshair and its tuning keys.
#include "Starwheel.h"

#include "AnswerOrbs.h"
#include "CameraModule.h"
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
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObEmitter.h"
#include "ObSpline.h"
#include "ObjectText.h"
#include "QuestionSet.h"
#include "R0InputDevice.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "SoundEvents.h"
#include "StarwheelOrbs.h"
#include "StarwheelScenery.h"
#include "UtTable.h"
#include "ZorbitTALLY.h"

#include <cmath>
#include <cstdlib>
#include <new>

// Sets up and runs a ride along a spline, with the camera on the track and the cycle and the
// carrier placed relative to the camera. StarwheelInit reads the course record, which must be
// filled by then, and loads tables, questions and objects into g_Starwheel, the state that the
// step functions share. Each frame StarwheelRideStep advances ridePos, moves the camera and deals
// questions, CrosshairStep turns the mouse into a steering direction, and CycleStep turns that
// direction into an offset. Damage goes through CycleDamage to the destroyed animation, and when
// that has ended CycleStep calls StarwheelRestart.
StarwheelCourse g_StarwheelCourse;
StarwheelState g_Starwheel;
ShotRecord g_StarwheelShot;
OrbBone* g_OrbBone = nullptr;

namespace {

constexpr int32_t MISSION_KIND_COURSE = 5;
constexpr uint32_t HIT_EMITTER_TYPE = 0x80900007, SHOT_TRAIL_TYPE = 0x80900006;
constexpr SnSoundID SND_COLLISION = 0x01A0000B, SND_DESTROYED = 0x01A00001, SND_INTRO = 0x21A00010;
constexpr float QUARTER_TURN = -1.570795f, CARRIER_TILT = 0.34f;
// Bounds of the cycle's steering offset, in camera space and added to its hanging point.
constexpr float STEER_LIMIT_X = 4.5f, STEER_LOW_Y = -0.1f, STEER_HIGH_Y = 3.0f;
// Compared with a squared distance in pixels: a cursor 3 and 2 pixels off gives 13 and does not
// steer, one 3 and 3 pixels off gives 18 and does.
constexpr float STEER_THRESHOLD = 14.0f;
constexpr int32_t CURSOR_TOP = 300, CURSOR_BOTTOM = 600;
constexpr int32_t HIT_COOLDOWN = 500, COLLISION_DAMAGE = 5;
constexpr float CYCLE_SCALE = 0.44f, CYCLE_SCALE_GONE = 0.000001f;

// The cycle's animations.
enum : int32_t { ANIM_DESTROYED = 0, ANIM_DOWN = 1, ANIM_HIT = 2, ANIM_LEFT = 3, ANIM_STRAIGHT = 4, ANIM_RIGHT = 5,
                 ANIM_UP = 6 };
// Indexed by the lean states 0 to 4: straight, left, right, up, down. States 5 and 6, hit and
// destroyed, are handled apart in CycleSetLean.
constexpr int32_t LEAN_ANIMS[5] = {ANIM_STRAIGHT, ANIM_LEFT, ANIM_RIGHT, ANIM_UP, ANIM_DOWN};
constexpr int32_t CARRIER_IDLE_ANIM = 4, CARRIER_NEXT_ANIM = 9, CARRIER_POSES = 10;

ObAnim* AnimOf(uint32_t id) { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)); }
ObSpline* Track() { return GetSplineObject(g_StarwheelCourse.trackSplineId); }

// Starts at -1, which matches no animation constant, so an id that is not filled in compares
// unequal to all of them.
int32_t CurrentAnim(ObAnim* object) {
  int32_t id = -1;
  object->GetAnimID(&id);
  return id;
}
// An offset of 1 is the end of the animation. A failed read counts as not ended, so nothing that
// waits for the end goes off early.
bool AnimEnded(ObAnim* object) {
  float offset = 0;
  return object->GetAnimOffset(&offset) == 0 && offset >= 1.0f;
}

void TrackPoint(float t, MpVector3D* out) {
  *out = {0, 0, 0};
  if (ObSpline* track = Track()) track->GetPositionAt(t, out);
}

// The course's look: no shadows, its background, the grid hidden.
void GraphicsLook() {
  const float background[4] = {0.25f, 0.3f, 0.2f, 1};
  GrGraphicsManagerSetShadows(0);
  GrGraphicsManagerSetBackgroundColor(background);
  GrGraphicsManagerSetGridSize(100, 1, 100);
  GrGraphicsManagerShowGrid(0);
}

void MainCamera() {
  ObCamera* camera = ObCreateCameraType40500002();
  if (camera) {
    EvEventManager::ActivateObject(camera);
    camera->SetCameraModule(&g_CameraModule);
  }
  // A null camera is stored too, so each step that uses MainCamera has to test it first.
  g_GameGlobals.MainCamera = camera;
}

// Every question gets three orbs: one or two correct, the rest distracters.
void ShareOutOrbs() {
  // The per-question arrays hold QUESTION_SLOTS entries, so a larger question count is cut here.
  uint32_t count = g_QuestionSet.QuestionCount < QUESTION_SLOTS ? g_QuestionSet.QuestionCount : QUESTION_SLOTS;
  for (uint32_t q = 0; q < count; ++q) {
    // The draw gives 1 or 2, so with three orbs at least one is correct and at least one is a
    // distracter.
    uint32_t correct = uint32_t(RandomInt(2) + 1);
    g_QuestionSet.CorrectCount[q] = correct;
    g_QuestionSet.DistracterCount[q] = STARWHEEL_ORBS - correct;
  }
}

void Hud() {
  g_LevelValues.MissionKind = MISSION_KIND_COURSE;
  HudReset();
  UiInterface* hud = RsResourceManager::CreateInterface(HUD_INTERFACE, 0);
  if (hud) GrGraphicsManagerAddInterface(0, hud);
  g_GameGlobals.HudInterface = hud;
  ConsoleInit();
  ShowExitButton();
  LabelFontsClear();
  MissionMusicChannel = SnSoundManager::PlaySoundDefault(LevelMusicChoice(0), nullptr);
  std::srand(EvEventManager::GetMilliseconds());
}

// Only ids are kept, not pointers; later code looks the objects up again and copes with a null.
// Orb k and beam k share an index.
void MakeObjects() {
  const StarwheelCourse& course = g_StarwheelCourse;
  g_Starwheel.carrierId = CreateAndActivate(course.carrierType);
  for (uint32_t k = 0; k < STARWHEEL_ORBS; ++k) {
    g_StarwheelOrbs.orbIds[k] = CreateAndActivate(course.orbType);
    g_StarwheelOrbs.beamIds[k] = CreateAndActivate(course.beamType);
  }
  g_Starwheel.cycleId = CreateAndActivate(course.cycleType);
  g_Starwheel.crosshairId = CreateAndActivate(course.crosshairType);
  if (ObDraw* crosshair = GetDrawObject(g_Starwheel.crosshairId)) crosshair->SetVisibility(true);
  // The listener sits on the cycle, so positioned sounds are heard from there and not from the
  // camera.
  SnSoundManager::SetListenerObject(ObGetPositionObject(g_Starwheel.cycleId));
}

void BuildScenery() {
  CreateObstacleGroups();
  CreateTargets();
  CreateDebris();
  CreateTargetMarkers();
  CreateExplosionEmitters();
  CullSceneryNow();
  CullSceneryNow();
}

uint32_t MakeHitEmitter() {
  ObBase* made = RsResourceManager::CreateObject(HIT_EMITTER_TYPE);
  ObEmitter* emitter = dynamic_cast<ObEmitter*>(made);
  if (!emitter) {
    // An object of that type that is not an emitter is deleted at once, because no id of it is
    // kept. The 0 returned then stands for no emitter.
    if (made) made->Delete();
    return 0;
  }
  EvEventManager::ActivateObject(emitter);
  return uint32_t(emitter->GetID());
}

ObEmitter* HitEmitter() { return dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(g_Starwheel.hitEmitterId)); }

// Takes null for either object, so callers can pass the result of HitEmitter unchecked.
void PlaceAt(ObPosition* object, ObPosition* at) {
  if (!object || !at) return;
  MpVector3D where = {};
  at->GetPosition(&where, OB_SPACE_WORLD);
  object->SetPosition(&where, OB_SPACE_WORLD);
}

// The point in front of the camera where the cycle hangs, in camera space.
MpVector3D CyclePointInCameraSpace(ObCamera* camera) {
  MpVector3D at, below, point = {};
  StarwheelCameraAxes(&at, &below);
  camera->GetPosition(&point, OB_SPACE_WORLD);
  MpVector3D ahead, down;
  MpVector3DScale(&at, g_Starwheel.cycleDistance, &ahead);
  MpVector3DScale(&below, g_Starwheel.cycleDrop, &down);
  MpVector3DAdd(&point, &ahead, &point);
  MpVector3DAdd(&point, &down, &point);
  // Into camera space, so that the steering offsets added next mean sideways and up as the player
  // sees them, whichever way the track turns. CycleStep converts the point back to world space.
  camera->WorldToObjectPoint(&point);
  point.x += g_Starwheel.steerX;
  point.y += g_Starwheel.steerY;
  return point;
}

void Steer(int32_t dt) {
  StarwheelState& s = g_Starwheel;
  // At 16 ms and a speed of 0.005 a step is 0.08 units, shared between the axes by the unit
  // direction.
  float step = float(dt) * s.steerSpeed;
  float x = s.steerX + s.steerDirX * step, y = s.steerY + s.steerDirY * step;
  s.edge = false;
  // A step that would reach the limit is refused, not clamped: from 4.45 a step of 0.08 gives
  // 4.53, so steerX stays 4.45 and edge is set. CrosshairSteer answers edge by dropping the
  // direction, and the next Steer clears it.
  if (std::fabs(x) < STEER_LIMIT_X) s.steerX = x;
  else s.edge = true;
  bool inBand = (y > STEER_LOW_Y && y < 0) || (y > 0 && y < STEER_HIGH_Y);
  if (inBand) s.steerY = y;
  else if (s.steerY > y) s.steerY -= step;
}

void Collide(ObAnim* cycle) {
  StarwheelState& s = g_Starwheel;
  ObPosition* last = cycle->GetLastCollision();
  // The course's own shot does not hurt the cycle. The cooldown makes a lasting contact cost
  // damage once per 500 ms instead of every frame.
  if (!last || uint32_t(last->GetID()) == g_StarwheelShot.shotId || s.hitCooldown != 0) return;
  CycleDamage(COLLISION_DAMAGE);
  GamePlaySound(SND_COLLISION, nullptr);
  s.hitCooldown = HIT_COOLDOWN;
  if (ObEmitter* emitter = HitEmitter()) {
    PlaceAt(emitter, cycle);
    // A slow machine goes without the particles, while damage, sound and cooldown stay the same.
    if (!SlowMachine) emitter->SetEmitterOnOff(true);
  }
}

void HitCooldown(ObAnim* cycle, int32_t dt) {
  StarwheelState& s = g_Starwheel;
  if (s.hitCooldown == 0) return;
  ObEmitter* emitter = HitEmitter();
  // The emitter is moved along for as long as the cooldown runs, so the hit effect stays with the
  // moving cycle.
  PlaceAt(emitter, cycle);
  s.hitCooldown -= dt;
  if (s.hitCooldown <= 0) {
    // Collide tests for exactly 0, so an overshoot has to be cut: 10 ms left and a 16 ms frame
    // would leave -6.
    s.hitCooldown = 0;
    if (emitter) emitter->SetEmitterOnOff(false);
  }
}

// The lean that the steering vector's dominant axis asks for; on an axis
// the lean stays.
int32_t LeanOf(float x, float y, int32_t current) {
  // Positive y is up here. A vector of (-30, -10) leans left, (-10, -30) leans down; on a tie the
  // vertical lean wins in all four quadrants.
  if (x < 0 && y < 0) return x < y ? 1 : 4;
  if (x > 0 && y > 0) return x > y ? 2 : 3;
  if (x > 0 && y < 0) return x > std::fabs(y) ? 2 : 4;
  if (x < 0 && y > 0) return std::fabs(y) < std::fabs(x) ? 1 : 3;
  return current;
}

// Remembers the last lean, since LeanOf returns it unchanged for a vector that lies exactly on an
// axis.
int32_t s_lean = 0;

void CrosshairSteer(ObCamera* camera) {
  StarwheelState& s = g_Starwheel;
  int32_t cursorX = R0MouseGetX(), cursorY = R0MouseGetY();
  // For steering, a cursor above or below this band counts as being on its border. The laser in
  // CrosshairStep uses the unclamped position.
  if (cursorY < CURSOR_TOP) cursorY = CURSOR_TOP;
  if (cursorY > CURSOR_BOTTOM) cursorY = CURSOR_BOTTOM;
  int cycleX = 0, cycleY = 0;
  float depth = 0;
  // Uses the position CycleStep stored last, so the cycle steers towards the cursor from where it
  // appears on the screen.
  camera->WorldToScreen(&s.cyclePos, &cycleX, &cycleY, &depth);
  // Screen y grows downwards, so the y difference is taken the other way round to make up
  // positive.
  float vx = float(cursorX - cycleX), vy = float(cycleY - cursorY);
  if (vx * vx + vy * vy < STEER_THRESHOLD || s.edge) {
    s.steerDirX = s.steerDirY = 0;
    s_lean = 0;
    CycleSetLean(0);
    return;
  }
  s_lean = LeanOf(vx, vy, s_lean);
  CycleSetLean(s_lean);
  // Cannot be zero, because the threshold above has already returned for short vectors. Dividing
  // by it makes the steering speed independent of how far away the cursor is.
  float length = std::sqrt(vx * vx + vy * vy);
  s.steerDirX = vx / length;
  s.steerDirY = vy / length;
}

bool Held(uint32_t key) { return R0KeyboardKeyDown(key) != 0; }

void ToggleCarrier() {
  StarwheelState& s = g_Starwheel;
  // The mode flips even when there is no carrier object, as StarwheelInit also reads it to decide
  // whether to build the scenery.
  s.carrierMode = !s.carrierMode;
  ObAnim* carrier = AnimOf(s.carrierId);
  if (!carrier) return;
  carrier->SetVisibility(s.carrierMode);
  if (!s.carrierMode) return;
  carrier->ChangeAnim(s.carrierPose, 0.0f, 0, ANIM_LOOPED, 1.0f);
  // Advanced after use, so each showing gets the next pose, and 9 wraps to 0.
  s.carrierPose = (s.carrierPose + 1) % CARRIER_POSES;
}

}  // namespace

// The whole state goes back to its defaults; with keepCarrierMode the developer's carrier mode and
// pose survive.
void StarwheelStateReset(bool keepCarrierMode) {
  bool carrier = g_Starwheel.carrierMode;
  int32_t pose = g_Starwheel.carrierPose;
  g_Starwheel = StarwheelState();
  if (keepCarrierMode) {
    g_Starwheel.carrierMode = carrier;
    g_Starwheel.carrierPose = pose;
  }
  g_StarwheelShot = ShotRecord();
  g_OrbBone = nullptr;  // it went with its level's heap
  s_lean = 0;
}

// Shifts the matrix by the cycle's last stored world position, so what it places moves along with
// the cycle; the rotation is left alone.
int OrbBone::Adjust(ObDraw*, int, MpMatrix43* matrix) {
  MpVector3DAdd(&matrix->translation, &g_Starwheel.cyclePos, &matrix->translation);
  return 2;
}

float StarwheelSpeedFactor() { return SplineSpeedFactor(g_StarwheelCourse.trackSplineId); }

void SetTrackSpeedFactor(ObBase* spline) { SplineSpeedInit(spline, 0); }

void LoadRideTable() {
  StarwheelState& s = g_Starwheel;
  UtTable table;
  RsResourceManager::LoadTable(g_StarwheelCourse.rideTable, &table);
  table.GetF32Cell(0, 0, s.startPos);
  table.GetF32Cell(0, 1, s.endPos);
  ObSpline* track = Track();
  bool hasFactor = track && track->GetUserData() != 0;
  // The camera leaves the track a little before the ride ends. With an end of 1.0 and no factor it
  // stops at 0.988; with a factor of 0.5 it stops at 0.977.
  s.cameraStop = hasFactor ? s.endPos - StarwheelSpeedFactor() * 0.046f : s.endPos - 0.012f;
}

void LoadQuestionLayout() {
  StarwheelState& s = g_Starwheel;
  UtTable table;
  RsResourceManager::LoadTable(g_StarwheelCourse.questionLayoutTable, &table);
  s.questionPosCount = 0;
  uint32_t rows = table.GetRowCount() < STARWHEEL_LAYOUT_ROWS ? table.GetRowCount() : STARWHEEL_LAYOUT_ROWS;
  for (uint32_t r = 0; r < rows; ++r) {
    long count = 0;
    float start = 0, step = 0;
    if (table.GetS32Cell(r, 0, count) != 0 || count <= 0) continue;
    table.GetF32Cell(r, 1, start);
    table.GetF32Cell(r, 2, step);
    // Stops when the array is full, even in the middle of a row.
    for (long k = 0; k < count && s.questionPosCount < STARWHEEL_MAX_QUESTIONS; ++k)
      s.questionPos[s.questionPosCount++] = start + step * float(k);
  }
}

// Gives unit vectors for the view direction and for straight down as the camera sees it. Without a
// camera the fixed world axes set first are the result.
void StarwheelCameraAxes(MpVector3D* at, MpVector3D* below) {
  *at = {0, 0, 1};
  *below = {0, -1, 0};
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!camera) return;
  MpVector3D forward = {}, turned = {};
  camera->GetOrientationAt(&forward);
  // The camera itself is turned to read the second axis, so the opposite turn below must follow,
  // or each call would leave the view tilted.
  camera->RotateAroundX(QUARTER_TURN);
  camera->GetOrientationAt(&turned);
  camera->RotateAroundX(-QUARTER_TURN);
  MpVector3DNormalize(&forward, at);
  MpVector3DNormalize(&turned, below);
}

void StarwheelInit() {
  StarwheelState& s = g_Starwheel;
  bool carrierMode = s.carrierMode;
  int32_t pose = s.carrierPose;
  // Wipes the last run's state, so the carrier settings are saved before it and put back after it.
  StarwheelStateReset(false);
  s.carrierMode = carrierMode;
  s.carrierPose = pose;
  StarwheelOrbsReset();
  SceneryReset();
  // 1. The look, the flow and the camera.
  g_GameGlobals.CameraMode = 2;
  CreateFlowObject();
  GraphicsLook();
  MainCamera();
  // 2, 3. The questions, three orbs each.
  LoadQuestionLayout();
  // Needs questionPosCount, so the layout is loaded first; ShareOutOrbs in turn needs the question
  // count and comes after.
  FetchMissionContent(0, CONTENT_COURSE, int(s.questionPosCount));
  ShareOutOrbs();
  // 4. The HUD, console, exit, fonts and music.
  Hud();
  // 5, 6. The objects and the steering.
  MakeObjects();
  s.steerSpeed = 0.005f;
  s.steerX = 0.2f;
  s.steerY = 2.0f;
  s.cycleDistance = 12.25f;
  s.finished = false;
  if (ObBase* track = Track()) SetTrackSpeedFactor(track);
  // 7. The shot, which never flies here: the laser acts at once.
  ShotRecordSetup(&g_StarwheelShot, g_StarwheelCourse.shotType, SHOT_TRAIL_TYPE);
  // 8, 9. The tables and the start of the ride.
  g_Orbs.count = 0;
  LoadRideTable();
  ReadSceneryLayouts();
  s.ridePos = s.startPos;
  g_Scenery.markerCount = 0;
  s.endScale = CYCLE_SCALE;
  g_Scenery.targetCount = 0;
  g_QuestionSet.OrbsReady = false;
  // With -1 the ride step takes 0 as the next question, so the first one is dealt like any other.
  g_QuestionSet.CurrentQuestion = -1;
  g_HeroState.health = 100;
  // 10. The scenery, unless the developer's carrier stands in.
  if (!s.carrierMode) BuildScenery();
  // 11.
  g_OrbBone = new OrbBone;
  s.hitEmitterId = MakeHitEmitter();
  // 12.
  if (g_GameGlobals.MissionName.CompareCString("StarwheelA", R0_STRING_ANSI, 0) == 0) GamePlaySound(SND_INTRO, nullptr);
}

int StarwheelRideStep(ObBase* object, uint32_t) {
  StarwheelState& s = g_Starwheel;
  ObCamera* camera = dynamic_cast<ObCamera*>(object);
  int32_t dt = FrameMilliseconds();
  UpdateTargetMarkers();
  if (s.ridePos < s.endPos) {
    s.ridePos += float(dt) * s.rideSpeed * StarwheelSpeedFactor();
  } else if (!s.finished) {
    CompleteMissionRound();
    // The position stays past the end from here on, so this flag is what keeps the round from
    // being completed again every frame.
    s.finished = true;
    AdvanceToRow(false, 0);
  }
  // At most one question a frame, and none past the positions laid out.
  int64_t count = g_QuestionSet.QuestionCount < s.questionPosCount ? g_QuestionSet.QuestionCount : s.questionPosCount;
  int32_t next = g_QuestionSet.CurrentQuestion + 1;
  if (int64_t(g_QuestionSet.CurrentQuestion) < count - 1 && next >= 0 && s.ridePos > s.questionPos[next]) {
    g_QuestionSet.CurrentQuestion = next;
    DealQuestion();
  }
  if (camera) {
    MpVector3D point;
    TrackPoint(s.ridePos, &point);
    if (s.ridePos < s.cameraStop) {
      camera->SetPosition(&point, OB_SPACE_WORLD);
      // Close to the end of the spline the point ahead would lie beyond 1.0, so the camera keeps
      // its last orientation.
      if (s.ridePos < 1.0f - s.lookAhead) {
        MpVector3D ahead, at, up = {};
        TrackPoint(s.ridePos + s.lookAhead, &ahead);
        MpVector3DSubtract(&ahead, &point, &at);
        camera->GetOrientationUp(&up);
        camera->SetOrientation(&at, &up);
      }
    } else {
      MpVector3D where = {};
      camera->GetPosition(&where, OB_SPACE_WORLD);
      where.y += float(s.riseCounter) * 0.001f * float(dt);
      camera->SetPosition(&where, OB_SPACE_WORLD);
      // The counter grows by one a frame, so the climb speeds up: at 16 ms a frame, count 10 lifts
      // the camera by 0.16 and count 100 by 1.6.
      ++s.riseCounter;
    }
  }
  LaunchDebris();
  return OB_STEP_NEXT_NOW;
}

int StarwheelShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

void CarrierInit(ObBase* object, uint32_t) {
  ObDraw* carrier = dynamic_cast<ObDraw*>(object);
  if (!carrier) return;
  carrier->SetVisibility(g_Starwheel.carrierMode);
  carrier->SetScaleUniform(1.0f);
  carrier->SetObjectCollision(true);
}

int CarrierStep(ObBase* object, uint32_t) {
  ObAnim* carrier = dynamic_cast<ObAnim*>(object);
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!carrier || !camera) return OB_STEP_NEXT_NOW;
  MpVector3D at, below, point = {}, up = {};
  StarwheelCameraAxes(&at, &below);
  camera->GetPosition(&point, OB_SPACE_WORLD);
  MpVector3D ahead, down;
  MpVector3DScale(&at, 50.0f, &ahead);
  MpVector3DScale(&below, 5.0f, &down);
  MpVector3DAdd(&point, &ahead, &point);
  // Subtracting the downward vector lifts the carrier 5 units above the view axis, whereas the
  // cycle's point adds its drop.
  MpVector3DSubtract(&point, &down, &point);
  camera->GetOrientationUp(&up);
  carrier->SetOrientation(&at, &up);
  carrier->RotateAroundX(CARRIER_TILT);
  carrier->SetPosition(&point, OB_SPACE_WORLD);
  // Only this pose moves on to another by itself; the others loop until ToggleCarrier picks the
  // next.
  if (CurrentAnim(carrier) == CARRIER_IDLE_ANIM && AnimEnded(carrier))
    carrier->ChangeAnim(CARRIER_NEXT_ANIM, 0.0f, 100, ANIM_LOOPED, 1.0f);
  return OB_STEP_NEXT_NOW;
}

void CycleInit(ObBase* object, uint32_t) {
  ObDraw* cycle = dynamic_cast<ObDraw*>(object);
  if (!cycle) return;
  cycle->SetPartOwnMaterial(4, 4);
  cycle->SetVisibility(true);
  // Collide polls the cycle's last collision every frame, so it depends on collision being
  // switched on here.
  cycle->SetObjectCollision(true);
  cycle->SetWorldShapeCollision(true);
  cycle->SetAlwaysTestCollision(true);
}

int CycleStep(ObBase* object, uint32_t) {
  StarwheelState& s = g_Starwheel;
  ObAnim* cycle = dynamic_cast<ObAnim*>(object);
  ObCamera* camera = g_GameGlobals.MainCamera;
  int32_t dt = FrameMilliseconds();
  // The scenery is kept going before the null test, so culling, explosions and debris run even
  // without a cycle or camera.
  CullScenery();
  UpdateExplosionTimers();
  MoveDebris();
  if (!cycle || !camera) return OB_STEP_NEXT_NOW;
  // CycleSetLean refuses to replace the destroyed animation, so it plays out and the restart waits
  // for it. Changing the animation first keeps the restart from running again next frame.
  if (CurrentAnim(cycle) == ANIM_DESTROYED && AnimEnded(cycle)) {
    cycle->ChangeAnim(ANIM_STRAIGHT, 0.0f, 1000, ANIM_LOOPED, 1.0f);
    StarwheelRestart();
    return OB_STEP_NEXT_NOW;
  }
  MpVector3D point = CyclePointInCameraSpace(camera);
  if (s.ridePos < s.cameraStop) {
    Steer(dt);
    cycle->SetScaleUniform(CYCLE_SCALE);
  } else {
    // The cycle shrinks away once the camera has left the track: from 0.44 that takes 880 ms, or
    // 44 frames of 20 ms. It ends at a tiny scale rather than zero.
    if (s.endScale > 0) s.endScale -= float(dt) / 2000.0f;
    if (s.endScale <= 0) s.endScale = CYCLE_SCALE_GONE;
    cycle->SetScaleUniform(s.endScale);
  }
  camera->ObjectToWorldPoint(&point);
  MpVector3D at = {}, up = {};
  camera->GetOrientationAt(&at);
  camera->GetOrientationUp(&up);
  cycle->SetOrientation(&at, &up);
  cycle->SetPosition(&point, OB_SPACE_WORLD);
  // CrosshairSteer and OrbBone::Adjust read this, so it has to be the final world position.
  s.cyclePos = point;
  // Runs before Collide, so a new hit keeps its full 500 ms, and a contact that lasts can hit
  // again in the frame the cooldown ends.
  HitCooldown(cycle, dt);
  Collide(cycle);
  return OB_STEP_NEXT_NOW;
}

int CrosshairStep(ObBase* object, uint32_t) {
  ObPosition* crosshair = ObIsPositioned(object) ? static_cast<ObPosition*>(object) : nullptr;
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!camera) return OB_STEP_NEXT_NOW;
  int32_t x = R0MouseGetX(), y = R0MouseGetY();
  if (crosshair) {
    MpVector3D point = {};
    camera->ScreenToWorld(float(x), float(y), 15.0f, &point);
    crosshair->SetPosition(&point, OB_SPACE_WORLD);
  }
  // Fires on the press, not while the button is held, and not while a shot is marked as flying.
  if ((R0MouseButtonsPressed() & 1) && !g_StarwheelShot.flying) FireLaser(&g_StarwheelShot, x, y);
  CrosshairSteer(camera);
  return OB_STEP_NEXT_NOW;
}

int StarwheelTuningKeys(ObBase*, uint32_t) {
  if (R0KeyboardGetState() != 2 || !DeveloperMode) return OB_STEP_NEXT_NOW;
  StarwheelState& s = g_Starwheel;
  struct Tuning {
    uint32_t up, down;
    // Points into the live state, so a change acts at once. A held key adds one step per frame, so
    // the rate follows the frame rate.
    float* value;
    float step;
  };
  const Tuning tunings[] = {{VK_INSERT, VK_DELETE, &s.steerSpeed, 0.000006f},
                            {'A', 'S', &s.rideSpeed, 0.00000001f},
                            {'F', 'N', &s.cycleDistance, 0.02f},
                            {'D', 'U', &s.cycleDrop, 0.02f}};
  for (const Tuning& t : tunings) {
    if (Held(t.up)) *t.value += t.step;
    if (Held(t.down)) *t.value -= t.step;
  }
  // Tests for the press, not the held key, so one stroke toggles once.
  if (R0KeyboardKeyPressed('B')) ToggleCarrier();
  return OB_STEP_NEXT_NOW;
}

void CycleSetLean(int32_t state) {
  ObAnim* cycle = AnimOf(g_Starwheel.cycleId);
  if (!cycle || state < 0 || state > 6) return;
  int32_t current = CurrentAnim(cycle);
  // The destroyed animation is not interrupted at all, and a hit is shown to its end before any
  // other state is taken.
  if (current == ANIM_DESTROYED || (current == ANIM_HIT && !AnimEnded(cycle))) return;
  if (state <= 4) {
    int32_t anim = LEAN_ANIMS[state];
    // CrosshairSteer calls this every frame, so an animation that is already running is left
    // alone; starting it anew would hold it at its beginning.
    if (current != anim) cycle->ChangeAnim(anim, 0.0f, 500, ANIM_LOOPED, 1.0f);
  } else if (state == 5) {
    cycle->ChangeAnim(ANIM_HIT, 0.0f, 100, ANIM_ONCE, 1.0f);
  } else {
    cycle->ChangeAnim(ANIM_DESTROYED, 0.0f, 100, ANIM_ONCE, 1.0f);
    GamePlaySound(SND_DESTROYED, nullptr);
  }
}

// From 100 health, twenty collisions of 5 destroy the cycle. At zero or below health no longer
// falls, and further calls only ask for the destroyed state again.
void CycleDamage(int32_t amount) {
  int32_t& health = g_HeroState.health;
  bool wasAlive = health > 0;
  if (wasAlive) health -= amount;
  if (!wasAlive || health <= 0) CycleSetLean(6);
}

// Rewinds the ride with the objects that already exist; unlike StarwheelInit it loads no tables
// and creates nothing itself. The next ride step puts the camera back on the track at startPos and
// deals from question 0 again.
void StarwheelRestart() {
  StarwheelState& s = g_Starwheel;
  RestartMissionRound();
  s.cyclePos = {0, 0, 0};
  for (int32_t& timer : g_StarwheelOrbs.beamTimers) timer = 0;
  s.steerSpeed = 0.005f;
  g_HeroState.health = 100;
  s.steerX = 0.2f;
  s.steerY = 3.0f;
  g_QuestionSet.OrbsReady = false;
  g_QuestionSet.CurrentQuestion = -1;
  s.ridePos = s.startPos;
  TargetsReset();
}

void StarwheelDeveloperDisplay() {}
