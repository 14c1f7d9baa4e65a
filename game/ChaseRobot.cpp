// The chase robot that follows the hero through chase missions: the robot
// list every robot joins, the chaser's step with its ducking, attacks and
// knock-backs, the speed changes of the answer streaks and the restart.
#include "ChaseRobot.h"

#include "GameGlobals.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "ObSpline.h"
#include "SoundEvents.h"

#include <cmath>
#include <cstring>

// Drives the robots that chase the hero along a spline, where a robot's place is the fraction pos
// in its record. On each step a chaser ducks under or breaks nearby platforms, returns finished
// animations to the run, may start an attack, may hurt the hero, advances pos and is then placed
// on the spline. Attack only starts an animation; the damage and the knock-back come from Contact,
// and both wait for the same cooldown. The records are shared through g_Robots, but the number in
// use is g_RobotList.count, so the two have to be filled and reset together.
RobotRecords g_Robots;

void RobotRecordsClear() { g_Robots = RobotRecords(); }

ChaseRobotRecord* RobotRecordOf(uint32_t objectId) {
  for (uint32_t i = 0; i < g_RobotList.count && i < ROBOT_CAPACITY; ++i)
    if (g_Robots.records[i].objectId == objectId) return &g_Robots.records[i];
  return nullptr;
}

// User data is accepted as a record only when it points into the records array. Null or a pointer
// to something else gives null, so the step can be run on an object that has no record.
ChaseRobotRecord* RobotRecordOfObject(ObBase* object) {
  if (!object) return nullptr;
  auto* record = reinterpret_cast<ChaseRobotRecord*>(uintptr_t(object->GetUserData()));
  const ChaseRobotRecord* first = g_Robots.records;
  return record >= first && record < first + ROBOT_CAPACITY ? record : nullptr;
}

ChaseRobotRecord* ActiveChaserRecord() {
  // This test also covers an empty chase list, where index 0 is already out of range.
  if (g_Robots.activeChaser >= g_Robots.chaseCount) return nullptr;
  return RobotRecordOf(g_Robots.chaseIds[g_Robots.activeChaser]);
}

void RobotSetActive(uint32_t objectId, int flag, int32_t value) {
  ChaseRobotRecord* record = RobotRecordOf(objectId);
  if (record && flag == 0) record->active = value;
}

void RobotAdjustMaxSpeed(uint32_t objectId, float change) {
  // Only the limit changes here, and it is not clamped. The robot's speed follows gradually
  // through RobotSpeedToward.
  if (ChaseRobotRecord* record = RobotRecordOf(objectId)) record->maxSpeed += change;
}

RobotList g_RobotList;

void RobotListReset() {
  g_RobotList.count = 0;
  g_RobotList.firstType = {1, 6, 0, 8, 5, 10, 4, 11};
  // The other types use animation 7 for both run and duck run, and animation 4 for all four
  // attacks, so ducking and height change nothing in what they play.
  g_RobotList.otherTypes = {7, 7, 0, 4, 4, 4, 4, 5};
}

const RobotAnimSlots& RobotSlotsOf(uint32_t objectType) {
  return objectType == ROBOT_FIRST_TYPE ? g_RobotList.firstType : g_RobotList.otherTypes;
}

namespace {

constexpr SnSoundID SND_PLATFORM_BREAK = 0x21A0003C;
constexpr SnSoundID SND_CHASER_ATTACK = 0x81A0003E;
constexpr SnSoundID SND_HERO_HURT = 0x81A00003;
constexpr uint32_t DUCK_RUN_OF_FIRST_TYPE = 6;
constexpr int32_t HIT_PAUSE = 2000;
constexpr int32_t BREAK_FADE = 1700;

// The current spline's point at the hero's position.
bool HeroSplinePoint(MpVector3D* out) {
  ObSpline* spline = GetSplineObject(g_HeroState.currentSplineId);
  if (!spline) return false;
  // This is the point on the spline itself, without heightOnSpline, so a jump does not move it.
  spline->GetPositionAt(g_HeroState.splinePos, out);
  return true;
}

bool HeroHorizontallyWithin(const MpVector3D* point, float limit) {
  MpVector3D hero = {};
  if (!HeroSplinePoint(&hero)) return false;
  // Taking over the point's height leaves only the horizontal distance. The limit is a squared
  // distance: 70 means about 8.4 units and 180 about 13.4.
  hero.y = point->y;
  return MpVector3DDistanceSquared(&hero, point) < limit;
}

// The animation playing and its offset; false when there is none.
bool CurrentAnim(ObAnim* robot, int32_t* anim, float* offset) {
  *offset = 0;
  // Both calls report success as 0. The offset is read only when there is an animation id.
  return robot->GetAnimID(anim) == 0 && robot->GetAnimOffset(offset) == 0;
}

bool IsAttack(const RobotAnimSlots& slots, int32_t anim) {
  return anim == int32_t(slots.closeAttack) || anim == int32_t(slots.closeAttackDucking) ||
         anim == int32_t(slots.highAttack) || anim == int32_t(slots.highAttackDucking);
}

void BreakPlatform(uint32_t platformId) {
  ObDraw* platform = GetDrawObject(platformId);
  if (!platform) return;
  platform->SetVisibility(false);
  MpVector3D at = {};
  platform->GetPosition(&at, OB_SPACE_WORLD);
  // One effect object serves all platforms, so a second break moves it away from the first. The
  // caller marks the platform as broken; here it is only hidden.
  if (ObAnim* effect = dynamic_cast<ObAnim*>(GetDrawObject(g_LevelObjectValues.breakEffectId))) {
    effect->SetPosition(&at, OB_SPACE_WORLD);
    effect->SetVisibility(true);
    effect->ChangeAnim(0, 0, 0, ANIM_ONCE, 1.0f);
    SetObjectAlpha(effect, 100);
  }
  GamePlaySound(SND_PLATFORM_BREAK, platform);
  g_LevelObjectValues.breakEffectTimer = BREAK_FADE;
}

void Attack(ObAnim* robot, const ChaseRobotRecord* record, const MpVector3D& at, const MpVector3D& hero) {
  const RobotAnimSlots& slots = RobotSlotsOf(record->objectType);
  int32_t anim = -1;
  float offset = 0;
  // An attack starts only out of a run. Without this test, an attack under way would be started
  // again on every frame the hero is near.
  if (!CurrentAnim(robot, &anim, &offset) || (anim != int32_t(slots.run) && anim != int32_t(slots.duckRun))) return;
  bool high, ducking = record->ducking != 0;
  // The first type compares its own height with the hero's, in either direction: heights of 10 and
  // 7.5 differ by 2.5 and count as high. The others look only at how far the hero is above the
  // spline.
  if (record->objectType == ROBOT_FIRST_TYPE)
    high = std::fabs(at.y - hero.y) > 2.0f;
  else
    high = g_HeroState.heightOnSpline > 2.0f;
  uint32_t attack = high ? (ducking ? slots.highAttackDucking : slots.highAttack)
                         : (ducking ? slots.closeAttackDucking : slots.closeAttack);
  bool firstType = record->objectType == ROBOT_FIRST_TYPE;
  // Contact needs an offset above 0.45, so an attack started at 0.4 can hit almost at once, while
  // a ducking robot of the other types has to play from the beginning.
  float from = !firstType && ducking ? 0.0f : 0.4f;
  robot->ChangeAnim(int32_t(attack), from, 500, ANIM_ONCE, 1.0f);
  if (firstType) GamePlaySound(SND_CHASER_ATTACK, robot);
}

void Contact(ObAnim* robot, ChaseRobotRecord* record, const MpVector3D& at) {
  if (!RobotNearHero(&at)) return;
  // The switch is set on mere nearness, before the tests below, so it does not mean that the hero
  // was hurt.
  g_HeroSwitches.robotContact = true;  // the hero's next backward press only clears it
  int32_t anim = -1;
  float offset = 0;
  // The offset test applies to whichever animation is playing, not just to attacks.
  if (record->attackCooldown != 0 || !record->active || !CurrentAnim(robot, &anim, &offset) || offset <= 0.45f)
    return;
  record->attackCooldown = HIT_PAUSE;
  // The knock-back makes the speed negative, and Advance then brings it back up. With a maximum of
  // 6.97e-6 and an acceleration of 8.5e-9 per ms, the climb from -1.05e-5 takes about 2050 ms.
  // Near the spline's start there is no room to retreat, so the speed is left alone.
  if (record->pos > 0.05f) record->speed = -1.5f * record->maxSpeed;
  if (g_HeroState.health > 0) {
    // healthHit is added, so a loss has to be a negative value. The hurt sound plays only if the
    // hero survives the hit.
    g_HeroState.health += g_HeroState.healthHit;
    if (g_HeroState.health > 0) GamePlaySound(SND_HERO_HURT, robot);
  }
  HeroSetAnim(g_HeroState.facing ? 14 : 12);
}

void Advance(ChaseRobotRecord* record, const MpVector3D& at, int32_t dt) {
  if (!record->forward || !record->active) return;
  // The speed is updated before the distance test, so a robot held back by the hero still gains
  // speed.
  RobotSpeedToward(record, record->accel * float(dt));
  MpVector3D hero = {};
  bool heroThere = RobotHeroPosition(&hero);
  MpVector3D level = {at.x, hero.y, at.z};
  // The chaser stops within about 5.5 units horizontally of the hero, but a negative speed passes,
  // or a knock-back could not carry it away.
  if (heroThere && MpVector3DDistanceSquared(&level, &hero) < 30.0f && record->speed >= 0) return;
  float step = float(dt) * SplineSpeedFactor(record->splineId) * record->speed;
  record->pos += step;
  // With the hero about 28 units away or more, or absent, the step is added a second time so that
  // the robot catches up. For 16 ms at 6.97e-6 and a spline factor of 1, pos grows by about
  // 0.00022 instead of 0.00011.
  if (!heroThere || MpVector3DDistanceSquared(&at, &hero) >= 800.0f) record->pos += step;
  if (record->pos < 0.0001f) record->pos = 0.0001f;
  if (record->pos > 0.999f) record->pos = 0.999f;
}

}  // namespace

bool RobotHeroPosition(MpVector3D* out) {
  ObPosition* hero = ObGetPositionObject(g_HeroState.heroId);
  if (!hero) return false;
  hero->GetPosition(out, OB_SPACE_WORLD);
  return true;
}

bool RobotNearHero(const MpVector3D* point) { return HeroHorizontallyWithin(point, 70.0f); }
bool RobotNearHeroWide(const MpVector3D* point) { return HeroHorizontallyWithin(point, 180.0f); }

bool RobotNearHeroBody(const MpVector3D* point) {
  MpVector3D hero = {};
  if (!HeroSplinePoint(&hero)) return false;
  // Unlike the two tests above, this one counts height, so a jump can take the hero out of reach.
  hero.y += g_HeroState.heightOnSpline;
  return MpVector3DDistanceSquared(&hero, point) < 50.0f;
}

void RobotSpeedToward(ChaseRobotRecord* record, float rate) {
  // The bounds stop the speed from overshooting the limit. The upper branch also handles recovery
  // from a knock-back, the lower one a limit that has been reduced below the current speed.
  if (record->speed < record->maxSpeed)
    record->speed = std::fmin(record->speed + rate, record->maxSpeed);
  else if (record->speed > record->maxSpeed)
    record->speed = std::fmax(record->speed - rate, record->maxSpeed);
}

bool RobotSplinePlace(const ChaseRobotRecord* record, bool forward, MpVector3D* point, MpVector3D* at) {
  ObSpline* spline = GetSplineObject(record->splineId);
  if (!spline) return false;
  float look = forward ? record->pos + 0.003f : record->pos - 0.003f;
  // At the highest pos a chaser reaches, 0.999, the usual look point would be 1.002, past the end;
  // it becomes 0.99905 instead, which still gives a direction.
  if (look >= 1.0f) look = record->pos + 0.00005f;
  if (look < 0.0f) look = 0.0f;
  MpVector3D ahead = {};
  spline->GetPositionAt(record->pos, point);
  spline->GetPositionAt(look, &ahead);
  MpVector3DSubtract(&ahead, point, at);
  // Dropping the height keeps the robot level on slopes. The direction is not normalised and can
  // be zero, so callers have to test its length before turning the robot.
  at->y = 0;
  return true;
}

void RobotPlayWake(uint32_t objectId) {
  ObAnim* robot = dynamic_cast<ObAnim*>(GetDrawObject(objectId));
  ChaseRobotRecord* record = RobotRecordOf(objectId);
  // The wake animation plays once; ChaseRobotStep changes to the run when it has finished. The
  // active field is not touched here.
  if (robot && record) robot->ChangeAnim(int32_t(RobotSlotsOf(record->objectType).wake), 0, 200, ANIM_ONCE, 1.0f);
}

void RobotPlatformCheck(ObAnim* robot, ChaseRobotRecord* record) {
  // Ducking is decided afresh on each call, so it ends by itself once no duck platform is near.
  record->ducking = 0;
  MpVector3D at = {};
  robot->GetPosition(&at, OB_SPACE_WORLD);
  for (uint32_t i = 0; i < g_LevelObjects.platformCount && i < PLATFORM_CAPACITY; ++i) {
    PlatformEntry& platform = g_LevelObjects.platforms[i];
    if (platform.kind == PLATFORM_DUCK && IsNear(&at, platform.objectId, 250.0f)) {
      record->ducking = 1;
      // Leaving the loop here means that breakable platforms later in the table are not tested
      // while the robot ducks.
      break;
    }
    if (platform.kind == PLATFORM_ROBOT_BREAKABLE && IsNear(&at, platform.objectId, 30.0f)) {
      BreakPlatform(platform.objectId);
      // The changed kind keeps the platform from matching again, so the effect and sound start
      // once.
      platform.kind = PLATFORM_BROKEN;
    }
  }
  const RobotAnimSlots& slots = RobotSlotsOf(record->objectType);
  int32_t anim = -1;
  float offset = 0;
  if (!CurrentAnim(robot, &anim, &offset)) return;
  // Where the duck run is the run itself, starting it again every frame
  // would hold the robot at the run's first frame.
  if (record->ducking && anim == int32_t(slots.run) && slots.duckRun != slots.run)
    robot->ChangeAnim(int32_t(slots.duckRun), 0, 200, ANIM_ONCE, 1.0f);
  else if (!record->ducking && anim == int32_t(DUCK_RUN_OF_FIRST_TYPE))
    robot->ChangeAnim(int32_t(slots.run), 0, 200, ANIM_ONCE, 1.0f);
}

void RobotsRestart() {
  for (uint32_t i = 0; i < g_RobotList.count && i < ROBOT_CAPACITY; ++i) {
    ChaseRobotRecord& robot = g_Robots.records[i];
    robot.pos = robot.startPos;
    robot.forward = robot.startForward;
    // The speed takes the maximum as the last attempt left it. This has to happen before the
    // second loop gives the chasers new limits, toward which their speed then moves.
    robot.speed = robot.baseSpeed = robot.maxSpeed;
    robot.stunTime = 0;
    if (robot.stunnable) {
      // A guard keeps its active value through the restart; other robots that can be stunned are
      // set going again.
      if (!robot.guard) robot.active = 1;
    } else {
      robot.active = 0;
      if (ObAnim* object = dynamic_cast<ObAnim*>(GetDrawObject(robot.objectId))) object->StopAnim();
    }
  }
  // From an attemptCount of 3 on, missions of kind 0 become easier: the chasers' limit drops from
  // 6.97e-6 to 4e-6, a little over half, and their acceleration from 8.5e-9 to 5e-9.
  bool slower = g_LevelValues.MissionKind == 0 && g_HeroState.attemptCount >= 3;
  for (uint32_t i = 0; i < g_Robots.chaseCount && i < ROBOT_CAPACITY; ++i) {
    ChaseRobotRecord* chaser = RobotRecordOf(g_Robots.chaseIds[i]);
    if (!chaser) continue;
    if (slower) {
      chaser->maxSpeed = 4e-6f;
      chaser->accel = 5e-9f;
      chaser->wrongAdjust = -1e-6f;
      chaser->correctAdjust = 1e-6f;
    } else {
      chaser->maxSpeed = chaser->baseSpeed = 6.97e-6f;
      chaser->accel = 8.5e-9f;
      chaser->wrongAdjust = -1.7e-6f;
      chaser->correctAdjust = 1.7e-7f;
    }
    if (g_LevelValues.MissionKind == 0) chaser->active = 0;
  }
  // The first question wakes the first chaser again: the hand-over and
  // the streaks' speed changes must follow that one.
  g_Robots.activeChaser = 0;
}

void ChaseRobotInit(ObBase* object, uint32_t) {
  ObDraw* robot = dynamic_cast<ObDraw*>(object);
  if (!robot) return;
  robot->SetVisibility(true);
  robot->SetObjectCollision(true);
  robot->SetPartOwnMaterial(1, 4);
}

int ChaseRobotStep(ObBase* object, uint32_t) {
  ObAnim* robot = dynamic_cast<ObAnim*>(object);
  ChaseRobotRecord* record = RobotRecordOfObject(object);
  if (!robot || !record) return OB_STEP_NEXT_NOW;
  int32_t dt = FrameMilliseconds();
  RobotPlatformCheck(robot, record);

  const RobotAnimSlots& slots = RobotSlotsOf(record->objectType);
  int32_t anim = -1;
  float offset = 0;
  // An offset of 1 marks the end of a one-time animation. The wake, hit and attack animations all
  // lead back to the looped run, from which the next attack can start.
  if (CurrentAnim(robot, &anim, &offset) && offset >= 1.0f &&
      (anim == int32_t(slots.wake) || anim == int32_t(slots.hit) || IsAttack(slots, anim)))
    robot->ChangeAnim(int32_t(slots.run), 0, 200, ANIM_LOOPED, 1.0f);
  record->attackCooldown = CountDownToZero(record->attackCooldown, dt);

  MpVector3D at = {}, hero = {};
  // The position is read once, before the move, so attack, contact and advance all judge distances
  // from the place where the robot was last drawn.
  robot->GetPosition(&at, OB_SPACE_WORLD);
  if (RobotNearHeroWide(&at) && record->active && record->attackCooldown == 0 && RobotHeroPosition(&hero))
    Attack(robot, record, at, hero);
  Contact(robot, record, at);
  Advance(record, at, dt);

  MpVector3D point = {}, ahead = {};
  if (!RobotSplinePlace(record, true, &point, &ahead)) return OB_STEP_NEXT_NOW;
  MpVector3D up = {};
  robot->GetOrientationUp(&up);
  // A zero direction would give no valid facing, so the robot keeps its old one.
  if (MpVector3DLengthSquared(&ahead) > 0) robot->SetOrientation(&ahead, &up);
  robot->SetPosition(&point, OB_SPACE_WORLD);
  return OB_STEP_NEXT_NOW;
}
