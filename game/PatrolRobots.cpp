// Patrol robots walking their splines: walkers turning round at the ends,
// homing walkers turning toward the hero, guards waiting for the hero and
// flyers following the hero's height for a while; any of them may shoot.
#include "PatrolRobots.h"

#include "ChaseRobot.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "ObSpline.h"
#include "SnSoundManager.h"
#include "SoundEvents.h"

#include <cmath>

namespace {

// Moves patrol robots along their splines and lets them hit or shoot at the hero. Each step works
// on one robot's record: shooting and the attack pause come first, then the contact hit, then the
// move along the spline, then the placing that turns the spline position into a world position.
// The flying and waking code comes last and measures from that new position, so its height change
// shows in the next frame. The alert sound is shared by all robots through g_Robots.
constexpr SnSoundID SND_ALERT = 0x81A00040;
constexpr SnSoundID SND_HERO_HURT = 0x81A00003;
constexpr uint32_t PATROL_RUN = 7, FIRST_TYPE_RUN = 1;
constexpr uint32_t PATROL_ATTACK = 4;
constexpr uint32_t FIRST_TYPE_HIT = 11, OTHER_HIT = 5;
// A half turn takes about 3.14159 / 0.004 = 785 ms, which fits into the 1000 ms between two homing
// checks.
constexpr float TURN_RATE = 0.004f;  // radians per ms
constexpr float HALF_TURN = 3.14159f;
constexpr float FLY_RATE = 0.005f;   // height per ms
constexpr int32_t FOLLOW_TIME = 20000;
constexpr int32_t HOMING_PERIOD = 1000;
constexpr int32_t ATTACK_PAUSE = 2000;

// The states name the direction after the turn; record->forward keeps the old one until Place
// completes the half turn.
enum TurnState : int32_t { NOT_TURNING = -1, TO_BACKWARD = 0, TO_FORWARD = 1 };
// A flyer goes from RESTING to FOLLOWING to RETURNING and back to RESTING. FlyAndWake makes the
// first two changes, Move the last.
enum FlyState : int32_t { RESTING = 0, FOLLOWING = 1, RETURNING = 2 };

// The hero's squared distance from the robot; false without either.
bool HeroDistance(ObPosition* robot, float* d2, MpVector3D* hero = nullptr) {
  MpVector3D at = {}, there = {};
  if (!robot || !RobotHeroPosition(&there)) return false;
  robot->GetPosition(&at, OB_SPACE_WORLD);
  *d2 = MpVector3DDistanceSquared(&at, &there);
  if (hero) *hero = there;
  return true;
}

// The first robot that is active, stunnable, out of its attack pause and within 600 squared (about
// 24.5 units) starts the sound; it stops only when no robot qualifies. Any robot's step may do
// either, so alertPlaying prevents a second start.
void AlertSound() {
  for (uint32_t i = 0; i < g_RobotList.count && i < ROBOT_CAPACITY; ++i) {
    const ChaseRobotRecord& robot = g_Robots.records[i];
    if (!robot.active || !robot.stunnable || robot.attackCooldown != 0) continue;
    ObPosition* object = ObGetPositionObject(robot.objectId);
    float d2 = 0;
    if (!HeroDistance(object, &d2) || d2 >= 600.0f) continue;
    if (!g_Robots.alertPlaying) {
      g_Robots.alertChannel = GamePlaySound(SND_ALERT, object);
      g_Robots.alertPlaying = 1;
    }
    return;
  }
  if (g_Robots.alertPlaying) {
    SnSoundManager::StopChannel(g_Robots.alertChannel);
    g_Robots.alertPlaying = 0;
  }
}

// A frame longer than 2400 ms leaves no draw that could fire.
void Shoot(ObAnim* robot, ChaseRobotRecord* record, int32_t dt) {
  if (record->shot.flying || record->attackCooldown != 0) return;
  MpVector3D at = {}, hero = {};
  float d2 = 0;
  if (!HeroDistance(robot, &d2, &hero) || d2 >= 800.0f) return;
  robot->GetPosition(&at, OB_SPACE_WORLD);
  if (std::fabs(hero.y - at.y) > 3.0f) return;
  // A forward robot shoots only at a hero with a smaller x, a backward one only at a larger x.
  if (record->forward ? !(hero.x < at.x) : !(hero.x > at.x)) return;
  // The range of the draw shrinks as the frame grows, which with an even draw keeps the shots per
  // second about level: 16 ms gives 2400 / 16 = 150, 40 ms gives 60. From 172 ms on the range is
  // 13 or less, so no shot comes.
  int32_t chances = dt > 0 ? 2400 / dt : 0;
  if (chances > 13 && RandomInt(chances) == 13) ShotFire(record->objectId, &record->shot);
}

bool AnimEnded(ObAnim* robot, int32_t* anim) {
  float offset = 0;
  return robot->GetAnimID(anim) == 0 && robot->GetAnimOffset(&offset) == 0 && offset >= 1.0f;
}

// First moves the robot on from a one-shot animation that has run out, then tests for a hit. The
// 2000 ms pause set by a hit blocks the next one until PatrolRobotStep has counted it down.
void Contact(ObAnim* robot, ChaseRobotRecord* record) {
  const RobotAnimSlots& slots = RobotSlotsOf(record->objectType);
  int32_t anim = -1;
  if (AnimEnded(robot, &anim)) {
    bool attack = anim == int32_t(slots.closeAttack) || anim == int32_t(slots.closeAttackDucking) ||
                  anim == int32_t(slots.highAttack) || anim == int32_t(slots.highAttackDucking) ||
                  anim == int32_t(PATROL_ATTACK);
    if (record->objectType == ROBOT_FIRST_TYPE) {
      if (anim == int32_t(slots.wake) || attack || anim == int32_t(ROBOT_AFTER_HIT_ANIM))
        robot->ChangeAnim(int32_t(FIRST_TYPE_RUN), 0, 200, ANIM_LOOPED, 1.0f);
      else if (anim == int32_t(FIRST_TYPE_HIT))
        robot->ChangeAnim(int32_t(ROBOT_AFTER_HIT_ANIM), 0, 200, ANIM_ONCE, 1.0f);
    } else {
      if (anim == int32_t(slots.wake) || attack)
        robot->ChangeAnim(int32_t(PATROL_RUN), 0, 200, ANIM_LOOPED, 1.0f);
      else if (anim == int32_t(OTHER_HIT))
        robot->ChangeAnim(int32_t(ROBOT_AFTER_HIT_ANIM), 0, 200, ANIM_ONCE, 1.0f);
    }
  }
  MpVector3D at = {}, hero = {};
  robot->GetPosition(&at, OB_SPACE_WORLD);
  if (!RobotNearHeroBody(&at) || !RobotHeroPosition(&hero) || std::fabs(at.y - hero.y) >= 5.0f) return;
  if (robot->GetAnimID(&anim) == 0 && anim == int32_t(PATROL_ATTACK)) return;
  if (record->attackCooldown != 0) return;
  robot->ChangeAnim(int32_t(PATROL_ATTACK), 0, 100, ANIM_ONCE, 1.0f);
  if (g_HeroState.health != 0) g_HeroState.health -= 10;
  record->attackCooldown = ATTACK_PAUSE;
  HeroSetAnim(23);
  GamePlaySound(SND_HERO_HURT, robot);
}

void StartTurn(ChaseRobotRecord* record, int32_t state) {
  record->turnState = state;
  record->turnAngle = 0;
}

// Once per period, compares the hero's distance to the points one step behind and ahead, and
// starts a turn if the robot faces the farther one; a tie counts as ahead. With dt 20, factor 1
// and maxSpeed 0.01 the step is 0.2, so at pos 5 the points are 4.8 and 5.2.
void HomingCheck(ChaseRobotRecord* record, int32_t dt, float factor) {
  record->homingCheckTime -= dt;
  if (record->homingCheckTime > 0) return;
  record->homingCheckTime = HOMING_PERIOD;
  ObSpline* spline = GetSplineObject(record->splineId);
  MpVector3D hero = {}, behind = {}, ahead = {};
  if (!spline || !RobotHeroPosition(&hero)) return;
  float step = float(dt) * factor * record->maxSpeed;
  spline->GetPositionAt(record->pos - step, &behind);
  spline->GetPositionAt(record->pos + step, &ahead);
  behind.y += record->heightOffset;
  ahead.y += record->heightOffset;
  bool aheadNearer = MpVector3DDistanceSquared(&hero, &ahead) <= MpVector3DDistanceSquared(&hero, &behind);
  if (aheadNearer && !record->forward)
    record->turnState = TO_FORWARD;
  else if (!aheadNearer && record->forward)
    record->turnState = TO_BACKWARD;
  record->turnAngle = 0;
}

// A free robot keeps moving during a turn and is merely held at the ends. The others stand still
// while turning and start a turn at an end, but only if they face it, so one that has just turned
// there does not turn again.
void SplineMove(ChaseRobotRecord* record, bool free, int32_t dt, float factor) {
  if (!free && record->turnState != NOT_TURNING) return;
  float step = float(dt) * record->speed * factor;
  record->pos += record->forward ? step : -step;
  if (record->pos >= record->maxPos) {
    record->pos = record->maxPos;
    if (!free && record->forward) StartTurn(record, TO_BACKWARD);
  } else if (record->pos <= record->minPos) {
    record->pos = record->minPos;
    if (!free && !record->forward) StartTurn(record, TO_FORWARD);
  }
}

void Move(ChaseRobotRecord* record, int32_t dt) {
  if (!record->active || record->attackCooldown != 0) return;
  float factor = SplineSpeedFactor(record->splineId);
  RobotSpeedToward(record, record->accel);
  if (record->homing) HomingCheck(record, dt, factor);
  // A flyer past its following time keeps homing until it is off both ends and within 1 unit of
  // its rest height; then the height snaps to that value and normal patrol resumes.
  if (record->flying && record->homing && record->flyState != FOLLOWING) {
    SplineMove(record, true, dt, factor);
    if (record->pos > record->minPos && record->pos < record->maxPos &&
        std::fabs(record->heightOffset - record->restHeight) <= 1.0f) {
      record->flyState = RESTING;
      record->heightOffset = record->restHeight;
      record->homing = 0;
    }
    return;
  }
  SplineMove(record, record->homing != 0, dt, factor);
}

// The orientation is built anew from the spline's direction before the turn is added, so turnAngle
// is the total since the turn began. At 20 ms a frame it grows by 0.08 and passes the half turn in
// the 40th frame; only then does forward flip.
void Place(ObAnim* robot, ChaseRobotRecord* record, int32_t dt) {
  MpVector3D point = {}, at = {}, up = {};
  if (!RobotSplinePlace(record, record->forward != 0, &point, &at)) return;
  robot->GetOrientationUp(&up);
  if (MpVector3DLengthSquared(&at) > 0) robot->SetOrientation(&at, &up);
  if (record->turnState == TO_BACKWARD || record->turnState == TO_FORWARD) {
    bool toBackward = record->turnState == TO_BACKWARD;
    record->turnAngle += (toBackward ? TURN_RATE : -TURN_RATE) * float(dt);
    robot->RotateAroundY(record->turnAngle);
    if (toBackward ? record->turnAngle >= HALF_TURN : record->turnAngle <= -HALF_TURN) {
      record->turnState = NOT_TURNING;
      record->forward = toBackward ? 0 : 1;
    }
  }
  point.y += record->heightOffset;
  robot->SetPosition(&point, OB_SPACE_WORLD);
}

// Moves value toward target by at most step.
float Toward(float value, float target, float step) {
  return value < target ? std::fmin(value + step, target) : std::fmax(value - step, target);
}

void FlyAndWake(ObAnim* robot, ChaseRobotRecord* record, int32_t dt) {
  float d2 = 0;
  MpVector3D hero = {}, at = {};
  bool heroThere = HeroDistance(robot, &d2, &hero);
  robot->GetPosition(&at, OB_SPACE_WORLD);
  if (record->flying) {
    float step = FLY_RATE * float(dt);
    // The target is the present offset plus the height still missing: with the hero 2 units higher
    // and a 20 ms frame, the offset grows by 0.1.
    if (record->flyState == FOLLOWING && heroThere)
      record->heightOffset = Toward(record->heightOffset, record->heightOffset + (hero.y - at.y), step);
    else if (record->flyState == RETURNING)
      record->heightOffset = Toward(record->heightOffset, record->restHeight, step);
  }
  if (!heroThere) return;
  if (record->guard && !record->active && d2 < 400.0f) record->active = 1;
  if (record->flying && record->flyState == RESTING && d2 < 600.0f) {
    record->flyState = FOLLOWING;
    // Saved before following changes the offset, because the return has to find this height again.
    record->restHeight = record->heightOffset;
    record->flyTime = FOLLOW_TIME;
    record->homing = 1;
  }
  if (record->flyState == FOLLOWING) {
    record->flyTime -= dt;
    if (record->flyTime <= 0) record->flyState = RETURNING;
  }
}

}  // namespace

void PatrolRobotInit(ObBase* object, uint32_t) {
  ObAnim* robot = dynamic_cast<ObAnim*>(object);
  if (!robot) return;
  robot->SetPartOwnMaterial(1, 4);
  robot->SetVisibility(true);
  robot->SetObjectCollision(true);
  robot->SetAlwaysTestCollision(true);
  uint32_t run = object->GetType() == ROBOT_FIRST_TYPE ? FIRST_TYPE_RUN : PATROL_RUN;
  robot->ChangeAnim(int32_t(run), 0, 200, ANIM_LOOPED, 1.0f);
}

int PatrolRobotStep(ObBase* object, uint32_t) {
  ObAnim* robot = dynamic_cast<ObAnim*>(object);
  ChaseRobotRecord* record = RobotRecordOfObject(object);
  if (!robot || !record) return OB_STEP_NEXT_NOW;
  int32_t dt = FrameMilliseconds();
  AlertSound();
  if (record->shooter && record->attackCooldown == 0) Shoot(robot, record, dt);
  if (record->attackCooldown > 0) {
    // Counted down before Contact, so a pause set there is not shortened by the frame already
    // past.
    record->attackCooldown = CountDownToZero(record->attackCooldown, dt);
    if (record->attackCooldown == 0) robot->ChangeAnim(int32_t(PATROL_RUN), 0, 200, ANIM_LOOPED, 1.0f);
  }
  record->stunTime = CountDownToZero(record->stunTime, dt);
  Contact(robot, record);
  Move(record, dt);
  Place(robot, record, dt);
  FlyAndWake(robot, record, dt);
  return OB_STEP_NEXT_NOW;
}
