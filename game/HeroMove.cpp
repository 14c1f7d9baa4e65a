// The hero's move step: the run, the jump, bounce and fall along its
// spline, the checks against the level, the gates' questions, the exit
// and the run-in, and the side view that follows it.
#include "Hero.h"

#include "AnswerOrbs.h"
#include "ChaseRobot.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "HeroCamera.h"
#include "HeroCollision.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "MissionPlatforms.h"
#include "MissionSetup.h"
#include "ObAnim.h"
#include "ObSpline.h"
#include "QuestionSet.h"
#include "RsResourceManager.h"
#include "SoundEvents.h"
#include "ZorbitTALLY.h"

namespace {

constexpr uint32_t NO_HERO = 0xFFFFFFFF;
constexpr float JUMP_MAX_RISE = 13.7f, JUMP_RATE_DIVISOR = 300.0f, FALL_RAMP_MS = 300.0f;
constexpr uint32_t JUMP_MIN_ELAPSED = 20;
constexpr float SPLINE_LAST = 0.9999f, FACING_STEP = 0.003f, EXIT_LOOK_BEYOND = 0.003f, FALL_ANIM_DROP = 1.0f;
constexpr int32_t IDLE_LIMIT = 10000;
constexpr SnSoundID SND_START_ROW_1 = 0x21A00004, SND_START_ROW_3 = 0x21A00000;

ObAnim* HeroObject() { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(g_HeroState.heroId)); }

SnSoundID ExitDoorSound(uint32_t type) {
  switch (type) {
  case 0x204000C5: case 0x204000CE: return 0x81A0001E;
  case 0x204000EB: case 0x204000F3: return 0x81A00026;
  case 0x2040013E: case 0x20400145: return 0x81A0002C;
  default: return 0;
  }
}

// The exit door opens; with sound in chase missions.
void OpenExitDoor(bool sound) {
  ObAnim* door = dynamic_cast<ObAnim*>(RsResourceManager::GetObject(g_MissionPositions.exitDoorId));
  if (!door) return;
  door->ChangeAnim(int32_t(g_MissionPositions.exitDoorOpenAnim), 0, 0, ANIM_ONCE, 2.0f);
  if (!sound) return;
  if (SnSoundID id = ExitDoorSound(door->GetType())) GamePlaySound(id, door);
}

void ShowGoalMarker(bool show) {
  if (ObDraw* marker = GetDrawObject(g_OrbGame.thoughtOrbId)) marker->SetVisibility(show);
}

// Gates count from 1, so an index equal to gateCount is still valid. A triggerPos of 0 means the
// gate has no trigger, and passed keeps a gate from firing twice.
bool TriggerDue(uint32_t gate, float at) {
  if (gate >= GATE_TABLE_SIZE || gate > g_LevelObjects.gateCount) return false;
  const GateEntry& entry = g_LevelObjects.gates[gate];
  return entry.triggerPos != 0 && entry.triggerPos < at && !entry.passed;
}

// The gates' triggers: the next question goes up at its gate; reaching the
// gate after it with the question still open counts it as wrong.
void QuestionTriggers(float at) {
  HeroState& hero = g_HeroState;
  QuestionSet& set = g_QuestionSet;
  int32_t i = set.CurrentQuestion;
  if (i < 0) return;
  // Question i belongs to gate i + 1. With CurrentQuestion 2 and triggers at 0.3 and 0.45 on gates
  // 3 and 4, passing 0.3 puts its answers up; passing 0.45 with CurrentQuestion still 2 counts a
  // miss and goes on to question 3.
  if (TriggerDue(uint32_t(i) + 1, at)) {
    g_LevelObjects.gates[i + 1].passed = 1;
    g_GateQuestionOpen = true;
    PutAnswersOnGate(i);
  }
  if (i + 1 >= int32_t(set.QuestionCount) || !TriggerDue(uint32_t(i) + 2, at)) return;
  if (hero.health > 0 && !ConsoleIsOpen()) hero.health += hero.healthWrong;
  g_OrbGame.rightStreak = 0;
  // Two misses in a row adjust the active chaser's top speed by its own wrongAdjust; resetting the
  // streak makes the next change need two more.
  if (++g_OrbGame.wrongStreak == 2) {
    if (ChaseRobotRecord* chaser = ActiveChaserRecord()) RobotAdjustMaxSpeed(chaser->objectId, chaser->wrongAdjust);
    g_OrbGame.wrongStreak = 0;
  }
  // This is the next question's own gate; marking it here keeps the first test from putting the
  // same answers up again next frame.
  g_LevelObjects.gates[i + 2].passed = 1;
  set.CurrentQuestion = i + 1;
  g_GateQuestionOpen = true;
  PutAnswersOnGate(i + 1);
}

void IdleFidget(uint32_t dt) {
  HeroState& hero = g_HeroState;
  hero.idleTime += int32_t(dt);
  if (hero.idleTime <= IDLE_LIMIT) return;
  hero.idleTime = 0;
  HeroSetAnim(RandomInt(100) < 50 ? 17 : 18);
}

void Conveyor(uint32_t dt, float factor) {
  HeroState& hero = g_HeroState;
  if (!hero.onGround || hero.groundId == g_LevelValues.WorldObjectId) return;
  const PlatformRecord* record = PlatformRecordOf(RsResourceManager::GetObject(hero.groundId));
  if (!record || record->family != 0 || !record->conveyor) return;
  // Half the current speed: a running hero moves at 1.5 times its step with the belt and 0.5 times
  // against it, and a standing one is still carried.
  float step = float(dt) * hero.currentSpeed * 0.5f * factor;
  hero.newSplinePos += record->conveyorForward ? step : -step;
}

void BounceAndFall(uint32_t dt) {
  HeroState& hero = g_HeroState;
  if (hero.bounceTime > 0) {
    // The push fades with the time left, full strength at 500 and half at 250.
    hero.newHeight += float(dt) * hero.bounceStrength * (float(hero.bounceTime) / 500.0f);
    hero.bounceTime -= int32_t(dt);
    if (hero.headBlocked || hero.bounceTime <= 0) hero.bounceTime = 0;
    hero.fallTime = 0;
    return;
  }
  if (hero.moveState == HERO_JUMP || hero.onGround) {
    hero.fallTime = 0;
    return;
  }
  float floor = g_LevelValues.FloorHeight;
  if (floor < hero.newHeight) {
    // The fall speeds up over its first 300 ms, then stays steady: with the default factor 0.03
    // and dt 20 it drops 0.3 at fallTime 150 and 0.6 at 300. A fall's first frame drops nothing,
    // as fallTime starts at 0.
    hero.newHeight -= float(dt) * (float(hero.fallTime) / FALL_RAMP_MS) * hero.jumpHeightFactor;
    if (hero.fallTime < int32_t(FALL_RAMP_MS)) hero.fallTime += int32_t(dt);
  }
  if (hero.newHeight < floor) hero.newHeight = floor;
}

void Exit() {
  HeroState& hero = g_HeroState;
  MissionPositions& mission = g_MissionPositions;
  int32_t kind = g_LevelValues.MissionKind;
  bool open = g_HeroSwitches.exitOpen;
  if (kind == 0 && hero.moveState != HERO_EXITING && hero.splinePos > mission.exitPos) {
    OpenExitDoor(true);
    hero.moveState = HERO_EXITING;
  }
  // Brings a hero on another spline back to the main one when it passes exitApproachPos in its
  // facing direction. splinePos changes together with the spline, as a position belongs to one
  // spline.
  if (hero.moveState == HERO_EXITING && open && hero.currentSplineId != hero.mainSplineId) {
    bool passed = hero.facing ? hero.splinePos > mission.exitApproachPos : hero.splinePos < mission.exitApproachPos;
    if (passed) {
      hero.currentSplineId = hero.mainSplineId;
      hero.splinePos = mission.exitPos;
      if (!hero.facing) {
        hero.facing = 1;
        HeroSetAnim(0);
      }
    }
  }
  // Stored once, at the first frame past exitPos; HeroCameraFollow anchors the exit view on it.
  if (hero.moveState == HERO_EXITING && kind == 0 && !hero.exitPosRecorded && hero.splinePos > mission.exitPos) {
    mission.recordedExitPos = hero.splinePos;
    hero.exitPosRecorded = 1;
  }
  if ((kind == 1 || kind == 3) && open) {
    // This block runs again on later frames, so the state test keeps the door from being opened
    // twice.
    if (hero.moveState != HERO_EXITING) OpenExitDoor(false);
    hero.moveState = HERO_EXITING;
    ShowGoalMarker(false);
    hero.moving = 1;
    if (hero.currentSplineId != hero.mainSplineId) {
      // Heads for exitApproachPos from either side: with it at 0.6, a hero at 0.8 gets facing 0
      // and runs back until the test above moves it to the main spline.
      bool ahead = mission.exitApproachPos > hero.splinePos;
      hero.facing = ahead ? 1 : 0;
      HeroSetAnim(ahead ? 0 : 1);
      mission.recordedExitPos = hero.splinePos;
    }
  }
}

void Completion() {
  HeroState& hero = g_HeroState;
  if (hero.moveState != HERO_EXITING || hero.exitReported) return;
  // Outside chase missions the hero must be back on the main spline first, or a position on
  // another spline would be compared with exitEndPos.
  if (g_LevelValues.MissionKind != 0 && hero.currentSplineId != hero.mainSplineId) return;
  if (!(hero.splinePos > g_MissionPositions.exitEndPos)) return;
  hero.exitReported = 1;
  CompleteMissionRound();
  AdvanceToRow(false, 0);
}

void FaceAlongSpline(ObAnim* object, const MpVector3D& point) {
  const HeroState& hero = g_HeroState;
  // Two points 0.003 apart on the spline give the direction; y is dropped below so the hero stays
  // upright on slopes.
  MpVector3D next = HeroSplinePoint(hero.currentSplineId, HeroSplineClamp(hero.splinePos + (hero.facing ? FACING_STEP : -FACING_STEP)), 0);
  MpVector3D here = HeroSplinePoint(hero.currentSplineId, hero.splinePos, 0);
  const MpVector3D at = {next.x - here.x, 0, next.z - here.z}, up = {0, 1, 0};
  object->SetOrientation(&at, &up);
  object->SetPosition(&point, OB_SPACE_WORLD);
  float scale = g_HeroTuning.heroScale;
  object->SetScaleXYZ(scale, scale, scale);
}

void RunIn(ObAnim* object) {
  HeroState& hero = g_HeroState;
  const MissionPositions& mission = g_MissionPositions;
  if (hero.moveState != HERO_ENTERING) {
    if (hero.splinePos < hero.minSplinePos) hero.splinePos = hero.minSplinePos;
    return;
  }
  if (hero.splinePos < mission.runInEnd) return;
  hero.splinePos = mission.runInEnd;
  MpVector3D end = HeroSplinePoint(hero.currentSplineId, mission.runInEnd, 0);
  // Finds where the run-in's end lies on the main spline; that becomes the start position, and the
  // hero changes over to it below.
  if (ObSpline* main = GetSplineObject(hero.heroMainSplineId)) main->FindNearest(&end, 0.0001f, &hero.startSplinePos);
  if (g_LevelValues.MissionKind != 0) {
    MpVector3D onMain = HeroSplinePoint(hero.heroMainSplineId, hero.startSplinePos, 0);
    // Keeps the hero's world height across the change: an end at y 12 over a main spline at y 9
    // gives height 3.
    hero.heightOnSpline = hero.newHeight = end.y - onMain.y;
    const MpVector3D placed = {onMain.x, onMain.y + hero.heightOnSpline, onMain.z};
    object->SetPosition(&placed, OB_SPACE_WORLD);
  }
  hero.splinePos = hero.startSplinePos;
  hero.currentSplineId = hero.heroMainSplineId;
  hero.moveState = HERO_STAND;
  HeroSetAnim(16);
  if (g_LevelValues.MissionKind != 0) ShowGoalMarker(true);
  if (hero.attemptCount == 0) {
    if (g_GameGlobals.RowIndex == 1) GamePlaySound(SND_START_ROW_1, nullptr);
    else if (g_GameGlobals.RowIndex == 3) GamePlaySound(SND_START_ROW_3, nullptr);
  }
}

}  // namespace

MpVector3D HeroSplinePoint(uint32_t splineId, float at, float lift) {
  MpVector3D point = {};
  if (ObSpline* spline = GetSplineObject(splineId)) spline->GetPositionAt(at, &point);
  point.y += lift;
  return point;
}

float HeroSplineClamp(float at) { return at < 0 ? 0 : at > SPLINE_LAST ? SPLINE_LAST : at; }

void HeroJumpUpdate(uint32_t now, uint32_t dt) {
  HeroState& hero = g_HeroState;
  if (hero.moveState != HERO_JUMP) return;
  uint32_t elapsed = now - hero.jumpStartTime;
  // A jump's first frame may find no time elapsed, so at least 20 ms are counted.
  if (elapsed < JUMP_MIN_ELAPSED) elapsed = JUMP_MIN_ELAPSED;
  float half = float(hero.jumpDuration / 2), since = float(elapsed);
  if (since < half) {
    // The rise slows to nothing at half the duration: with jumpDuration 1000, dt 20 and factor
    // 0.03 it adds 0.6 at 200 ms and 0.2 at 400 ms.
    hero.newHeight += float(dt) * ((half - since) / JUMP_RATE_DIVISOR) * hero.jumpHeightFactor;
    if (hero.newHeight > hero.jumpBaseHeight + JUMP_MAX_RISE) hero.newHeight = hero.jumpBaseHeight + JUMP_MAX_RISE;
  } else if (hero.onGround) {
    // Landing counts from the jump's halfway time on, so the ground still under a starting jump
    // does not end it here.
    if (!hero.moving) {
      hero.moveState = HERO_STAND;
      HeroSetAnim(5);
    } else {
      hero.moveState = hero.facing ? HERO_RUN_FORWARD : HERO_RUN_BACKWARD;
      HeroSetAnim(hero.facing ? 0 : 1);
    }
    hero.currentSpeed = hero.runSpeed;
  } else {
    // This drop grows with time and has no upper limit, unlike the one in BounceAndFall.
    hero.newHeight -= float(dt) * ((since - half) / g_HeroTuning.fallDivisor) * hero.jumpHeightFactor;
  }
}

// newHeight and newSplinePos hold the move proposed for this frame. The jump, belt, run and fall
// change them, the checks correct them through P, Q and V, and then they become heightOnSpline and
// splinePos; until then the old pair stays as it was, because the checks compare the two.
int HeroMoveStep(ObBase*, uint32_t) {
  HeroState& hero = g_HeroState;
  ObAnim* object = hero.heroId == NO_HERO ? nullptr : HeroObject();
  if (!object) return OB_STEP_NEXT_NOW;
  const uint32_t now = EvEventManager::GetMilliseconds();
  const uint32_t dt = now - EvEventManager::GetPreviousMilliseconds();
  const int32_t kind = g_LevelValues.MissionKind;

  IdleFidget(dt);
  object->SetScaleXYZ(hero.currentScale, hero.currentScale, hero.currentScale);
  hero.newHeight = hero.heightOnSpline;
  hero.newSplinePos = hero.splinePos;
  const float factor = SplineSpeedFactor(hero.currentSplineId);
  HeroJumpUpdate(now, dt);
  Conveyor(dt, factor);
  bool leaving = hero.moveState == HERO_ENTERING || hero.moveState == HERO_EXITING;
  // wallBlocked comes from an earlier frame. Entering and exiting ignore both it and moving, so
  // the hero runs through on its own.
  if ((hero.moving && !hero.wallBlocked) || leaving)
    hero.newSplinePos += (hero.facing ? 1.0f : -1.0f) * float(dt) * factor * hero.currentSpeed;
  // Taken before BounceAndFall can end the bounce, so its last frame also skips the ground check,
  // which could pull the hero back down.
  bool bouncing = hero.bounceTime > 0;
  BounceAndFall(dt);

  const MpVector3D p = HeroSplinePoint(hero.currentSplineId, hero.splinePos, hero.heightOnSpline);
  const MpVector3D q = HeroSplinePoint(hero.currentSplineId, hero.newSplinePos, hero.heightOnSpline);
  const MpVector3D v = HeroSplinePoint(hero.currentSplineId, hero.splinePos, hero.newHeight);
  // A grounded hero that is exiting skips the checks, so doors and walls don't stop it, and
  // onGround stays set.
  bool exitingOnGround = hero.moveState == HERO_EXITING && hero.onGround;
  if (hero.moveState != HERO_ENTERING && !exitingOnGround) {
    // Ground goes first, because the other three checks read the onGround it writes.
    if (!bouncing) HeroGroundCheck(&p, &q, &v, &hero.onGround);
    HeroCeilingCheck(&p, &q, &v, &hero.headBlocked);
    HeroWallCheck(&p, &q, &v, &hero.wallBlocked);
    HeroHazardCheck(&p, &q, &v);
  }
  if (!exitingOnGround && !hero.onGround && hero.moveState != HERO_JUMP &&
      (hero.heightOnSpline - hero.lastGroundHeight > FALL_ANIM_DROP ||
       hero.lastGroundHeight - hero.heightOnSpline > FALL_ANIM_DROP))
    HeroSetAnim(22);
  // Uses the position after the wall check, so a move that was cancelled does not trigger a gate.
  if (kind == 0) QuestionTriggers(hero.newSplinePos);

  hero.splinePos = hero.newSplinePos;
  hero.heightOnSpline = hero.newHeight;
  const MpVector3D point = HeroSplinePoint(hero.currentSplineId, hero.splinePos, hero.heightOnSpline);
  // A jump that meets a ceiling ends here; with the state no longer HERO_JUMP, BounceAndFall
  // brings the hero down from the next frame.
  if (hero.moveState == HERO_JUMP && hero.headBlocked) {
    hero.moveState = HERO_STAND;
    hero.currentSpeed = hero.runSpeed;
    hero.bounceTime = 0;
  }
  if (hero.splinePos > SPLINE_LAST) hero.splinePos = SPLINE_LAST;
  // Captured once on passing exitViewPos and held while the flag is set, so the exit view stops
  // turning with the spline.
  if (!hero.exitViewFrozen && hero.splinePos > g_MissionPositions.exitViewPos) {
    MpVector3D look = HeroSplinePoint(hero.currentSplineId, hero.splinePos + EXIT_LOOK_BEYOND + g_HeroTuning.lookAhead, 0);
    hero.exitViewDirection[0] = look.x - point.x;
    hero.exitViewDirection[1] = look.y - point.y;
    hero.exitViewDirection[2] = look.z - point.z;
    hero.exitViewFrozen = 1;
  }
  // Exit sets the state Completion tests and the recordedExitPos the camera uses, so it comes
  // first. RunIn follows FaceAlongSpline, since it may place the object again.
  Exit();
  Completion();
  FaceAlongSpline(object, point);
  HeroCameraFollow(&point);
  RunIn(object);
  SplineSectionWindowUpdate(hero.splinePos);
  HeroAnimEndCheck();
  return OB_STEP_NEXT_NOW;
}
