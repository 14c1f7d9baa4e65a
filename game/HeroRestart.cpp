// The hero's death check and the restart of a failed attempt: the hero
// shrinks away, and the level's doors, gates, blocks, robots, questions
// and learning round start over from the run-in.
#include "Hero.h"

#include "AnswerOrbs.h"
#include "ChaseRobot.h"
#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GameObjects.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "MissionPlatforms.h"
#include "MissionSetup.h"
#include "ObAnim.h"
#include "QuestionSet.h"
#include "RsResourceManager.h"
#include "SoundEvents.h"
#include "ZorbitTALLY.h"

namespace {

// Ends a failed attempt in two steps that share g_HeroState. The death check puts a hero without
// health into HERO_DYING; from then on the restart step shrinks the hero by the frame's time until
// the scale is down to 0.5, then calls Restart. Restart turns the spline sections on, resets
// doors, hero, robots, orbs, blocks and questions in a fixed order, and leaves sections 0 and 1
// shown. HeroBack sets HERO_ENTERING, which ends the shrinking.
constexpr uint32_t NO_HERO = 0xFFFFFFFF;
constexpr float SHRINK_PER_MS = 0.0008f, RESTART_SCALE = 0.5f, SLOWER_SPEED = 7.7e-6f;
constexpr uint32_t SLOWER_FROM_ATTEMPT = 3;
constexpr SnSoundID SND_DEATH = 0x81A00002, SND_SLOWER = 0x21A0000B;

// Null when the id yields no object or one that is not an ObAnim, so callers test the result
// before they animate it.
ObAnim* AnimOf(uint32_t id) { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)); }

void Show(uint32_t id, bool show) {
  if (ObDraw* object = GetDrawObject(id)) object->SetVisibility(show);
}

void DoorsAndGates() {
  DoorsReset();
  LevelObjectLists& lists = g_LevelObjects;
  for (uint32_t i = 0; i < lists.oneWayGateCount && i < ONE_WAY_GATE_CAPACITY; ++i) {
    OneWayGateRecord& gate = lists.oneWayGates[i];
    // The same state and animation that OneWayGateInit gives a new gate; change the two together.
    gate.open = 1;
    gate.inside = 0;
    if (ObAnim* object = AnimOf(gate.gateId)) object->ChangeAnim(2, 0, 0, ANIM_ONCE, 1.0f);
  }
}

void HeroBack() {
  HeroState& hero = g_HeroState;
  hero.moveState = HERO_ENTERING;
  HeroSetAnim(0);
  // A kind 3 mission goes back to the start spline; for other kinds the current spline is left as
  // it is here.
  if (g_LevelValues.MissionKind == 3) hero.currentSplineId = hero.startSplineId;
  hero.splinePos = 0;
  hero.currentScale = g_HeroTuning.heroScale;
  hero.facing = hero.startFacing;
  // Health has to end above 0, or HeroDeathCheckStep would start the next death as soon as it
  // runs.
  hero.health = hero.startHealth;
  hero.heightOnSpline = hero.startHeight;
  hero.onGround = 1;
  g_OrbGame.carriedOrbId = 0;
  if (g_LevelValues.MissionKind == 3) Show(g_OrbGame.thoughtOrbId, false);
}

void RobotsAndSpeed() {
  HeroState& hero = g_HeroState;
  g_Robots.activeChaser = 0;
  // Raised before the tests below: the restart that takes the count from 2 to 3 is the first to
  // slow the hero and the one that plays the sound. Later restarts in a kind 0 mission set the
  // speed again without the sound.
  ++hero.attemptCount;
  RobotsRestart();
  if (hero.attemptCount >= SLOWER_FROM_ATTEMPT && g_LevelValues.MissionKind == 0)
    hero.runSpeed = hero.jumpRunSpeed = hero.currentSpeed = SLOWER_SPEED;
  if (hero.attemptCount == SLOWER_FROM_ATTEMPT) GamePlaySound(SND_SLOWER, nullptr);
}

// The orbs lose their answers; the level's objects come back whole.
void LevelObjectsBack() {
  for (uint32_t i = 0; i < g_Orbs.count && i < ORB_CAPACITY; ++i) {
    OrbRecord& orb = g_Orbs.records[i];
    // The answer must be read before it is cleared on the next line, or no orb would ever be sent
    // to vanish.
    if (orb.answer != ORB_NO_ANSWER && orb.state != ORB_HIDDEN) orb.state = ORB_VANISHING;
    orb.answer = ORB_NO_ANSWER;
    orb.vanishTimer = 0;
  }
  g_GateQuestionOpen = false;
  if (ObAnim* door = AnimOf(g_MissionPositions.exitDoorId)) door->ChangeAnim(0, 0, 0, ANIM_LOOPED, 1.0f);
  if (g_LevelValues.MissionKind == 0)
    for (uint32_t i = 0; i < g_Robots.chaseCount && i < ROBOT_CAPACITY; ++i) RobotSetActive(g_Robots.chaseIds[i], 0, 0);
  LevelObjectLists& lists = g_LevelObjects;
  for (uint32_t i = 0; i < lists.platformCount && i < PLATFORM_CAPACITY; ++i) {
    PlatformEntry& entry = lists.platforms[i];
    // The entry does not remember an earlier kind, so whatever was marked broken comes back as
    // robot-breakable.
    if (entry.kind != PLATFORM_BROKEN) continue;
    if (ObDraw* platform = GetDrawObject(entry.objectId)) {
      platform->SetVisibility(true);
      platform->SetObjectCollision(true);
    }
    entry.kind = PLATFORM_ROBOT_BREAKABLE;
  }
  for (uint32_t i = 0; i < lists.platformRecordCount && i < PLATFORM_CAPACITY; ++i) {
    PlatformRecord& record = lists.platformRecords[i];
    if (record.family != 0 || !record.breakable) continue;
    record.broken = 0;
    if (ObAnim* block = AnimOf(record.objectId))
      block->ChangeAnim(int32_t(g_LevelObjectValues.blockWholeAnim), 0, 0, ANIM_LOOPED, 1.0f);
  }
  // Gates are numbered from 1 and the count is inclusive: a count of 3 resets entries 1, 2 and 3
  // and leaves entry 0 alone.
  for (uint32_t gate = 1; gate <= lists.gateCount && gate < GATE_TABLE_SIZE; ++gate) {
    GateEntry& entry = lists.gates[gate];
    entry.passed = 0;
    if (!entry.triggerId) continue;
    if (ObAnim* trigger = AnimOf(entry.triggerId))
      trigger->ChangeAnim(int32_t(g_LevelObjectValues.gateResetAnim), 0, 0, ANIM_ONCE, 1.0f);
  }
}

void RoundAndQuestions() {
  RestartMissionRound();
  g_QuestionSet.CurrentQuestion = 0;
  int32_t kind = g_LevelValues.MissionKind;
  if (kind >= 1 && kind <= 3) QuestionSetupForKind();
}

void Restart() {
  HeroState& hero = g_HeroState;
  hero.exitPosRecorded = 0;
  Show(hero.deathEffectId, false);
  SplineSectionsShowAll(true);
  g_MissionValues.SectionWindow = 0;
  hero.idleTime = 0;
  DoorsAndGates();
  HeroBack();
  RobotsAndSpeed();
  LevelObjectsBack();
  RoundAndQuestions();
  // Hiding all sections has to come before the two calls that show 0 and 1, or it would hide them
  // again.
  SplineSectionsShowAll(false);
  SplineSectionShow(0, true);
  SplineSectionShow(1, true);
  g_MissionValues.SectionWindow = 0;
}

}  // namespace

int HeroDeathCheckStep(ObBase*, uint32_t) {
  HeroState& hero = g_HeroState;
  // The HERO_DYING test lets a death start once. Without it the scale would be put back to full on
  // each call and the shrinking could never finish.
  if (hero.heroId == NO_HERO || g_HeroTuning.invulnerable || hero.health > 0 || hero.moveState == HERO_DYING)
    return OB_STEP_NEXT_NOW;
  hero.currentScale = g_HeroTuning.heroScale;
  hero.moveState = HERO_DYING;
  hero.moving = 0;
  HeroSetAnim(7);
  GamePlaySound(SND_DEATH, nullptr);
  return OB_STEP_NEXT_NOW;
}

int HeroRestartStep(ObBase*, uint32_t) {
  HeroState& hero = g_HeroState;
  if (hero.heroId == NO_HERO || hero.moveState != HERO_DYING) return OB_STEP_NEXT_NOW;
  ObAnim* object = AnimOf(hero.heroId);
  const uint32_t dt = EvEventManager::GetMilliseconds() - EvEventManager::GetPreviousMilliseconds();
  // At scale 1.0 and 16 ms a frame this takes off 0.0128 a step, so 0.5 is passed on the 40th
  // step, after about 0.6 seconds. The scale is counted down even if the hero's object is not
  // found, so the restart still comes.
  hero.currentScale -= SHRINK_PER_MS * float(dt);
  if (object) object->SetScaleXYZ(hero.currentScale, hero.currentScale, hero.currentScale);
  if (hero.currentScale <= RESTART_SCALE) Restart();
  return OB_STEP_NEXT_NOW;
}
