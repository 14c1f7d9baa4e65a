// Chase and patrol robots on a chase level built in code, over real frames:
// the chaser's pace by its distance from the hero, its hits and knock-back,
// ducking and breaking platforms, the answer streaks' speed changes and the
// restart's values; patrols turning, guards waking, flyers following and
// returning, and when a robot may shoot.
#include "AnswerOrbs.h"
#include "ObCreate.h"
#include "PatrolRobots.h"
#include "QuestionSet.h"

#include "RobotLevelSupport.h"

namespace {

constexpr uint32_t CHASER = 0x2040018C;
constexpr uint32_t PATROL = 0x2040018D;

class Robots : public RobotLevelTest {};

// Without accel the chaser runs at its speed: twice the step while 800 or
// more away (squared), once nearer, not at all within 30 horizontally
// unless knocked back.
TEST_F(Robots, AChaserRunsDoubleWhenFarAndStopsJustShortOfTheHero) {
  QueuedHero(0.5f);
  ChaseRobotRecord* chaser = Robot(CHASER, 0x600, "Chase", 0.2f);
  chaser->active = 1;
  chaser->accel = 0;
  ObAnim* robot = RobotObject(chaser);
  struct Case {
    float heroDx, heroHeight, speed;
    float steps;
  };
  const Case cases[] = {
      {40, 0, 6.97e-6f, 2},        // 1600 apart
      {28, 0, 6.97e-6f, 1},        // 784
      {28, 5, 6.97e-6f, 2},        // 809 with the height: far
      {20, 0, 6.97e-6f, 1},
      {5, 0, 6.97e-6f, 0},
      {5, 12, 6.97e-6f, 0},        // the height does not count
      {5, 0, -1e-5f, 1},           // knocked back: it still moves away
  };
  for (const Case& c : cases) {
    chaser->pos = 0.2f;
    chaser->speed = chaser->maxSpeed = c.speed;
    MpVector3D at = OnSpline(0.2f);
    InLevel([&] { return robot->SetPosition(&at, OB_SPACE_WORLD); });
    float heroPos = At(X(0.2f) + c.heroDx);
    PlaceHero(heroPos, c.heroHeight);
    Run(100);
    EXPECT_NEAR(chaser->pos - 0.2f, c.steps * 100 * c.speed, 1e-6f) << c.heroDx << " " << c.speed;
    // Placed on its spline point, looking along the spline.
    EXPECT_NEAR(Where(robot).x, X(chaser->pos), 0.01f);
  }
  // pos stays between 0.0001 and 0.999.
  PlaceHero(0.5f);
  chaser->pos = 0.9989f;
  chaser->speed = chaser->maxSpeed = 1e-5f;
  Run(100);
  EXPECT_FLOAT_EQ(chaser->pos, 0.999f);
  chaser->pos = 0.0002f;
  chaser->speed = chaser->maxSpeed = -1e-5f;
  Run(100);
  EXPECT_FLOAT_EQ(chaser->pos, 0.0001f);
}

TEST_F(Robots, AChaserAcceleratesTowardItsMaximumByAccelPerMillisecond) {
  QueuedHero(0.9f);
  ChaseRobotRecord* chaser = Robot(CHASER, 0x600, "Chase", 0.1f);
  chaser->active = 1;
  chaser->speed = -6e-6f;
  chaser->maxSpeed = 6.97e-6f;
  chaser->accel = 1e-8f;
  Run(100);
  EXPECT_FLOAT_EQ(chaser->speed, -5e-6f);
  chaser->speed = 6.9e-6f;
  Run(100);
  EXPECT_FLOAT_EQ(chaser->speed, 6.97e-6f);  // never past it
  chaser->active = 0;  // an inactive chaser stands
  float pos = chaser->pos;
  Run(100);
  EXPECT_EQ(chaser->pos, pos);
}

// The chaser attacks from offset 0.4 of its close attack; the hit comes
// once the animation has passed 0.45, then not again for 2000 ms. At pos
// 0.05 it is not knocked back; further on it is.
TEST_F(Robots, AChaserHitsOnceEveryTwoSecondsPastOffsetPointFourFive) {
  SqTraceCapture trace;
  QueuedHero(0.5f);
  for (float start : {0.05f, 0.3f}) {
    Retire();
    ChaseRobotRecord* chaser = Robot(CHASER, start < 0.1f ? 0x600 : 0x601, "Chase", start);
    ObAnim* robot = RobotObject(chaser);
    chaser->active = 1;
    chaser->accel = 0;
    PlaceHero(At(X(start) + 4));  // 16 apart: no advance
    g_HeroState.health = 100;
    g_HeroState.healthHit = -10;
    g_HeroSwitches.robotContact = false;
    InLevel([&] { return robot->ChangeAnim(1, 0, 0, ANIM_LOOPED, 1.0f); });  // running
    std::vector<uint32_t> hits;
    std::vector<float> offsetsAtHits;
    for (uint32_t t = 50; t <= 5000; t += 50) {
      int32_t before = g_HeroState.health;
      float offset = AnimOffset(robot);
      Run(50);
      if (g_HeroState.health != before) hits.push_back(t), offsetsAtHits.push_back(offset);
      if (start > 0.1f && !hits.empty()) break;
    }
    ASSERT_FALSE(hits.empty()) << start;
    EXPECT_TRUE(g_HeroSwitches.robotContact);
    if (start < 0.1f) {
      // The attack at 50 ms from 0.4, 0.45 after that frame: the hit at
      // 150 ms; the next attack once the 2000 ms have run, at 2150.
      EXPECT_EQ(hits, (std::vector<uint32_t>{150, 2250, 4350})) << start;
      for (float offset : offsetsAtHits) EXPECT_GT(offset, 0.45f);
      EXPECT_FLOAT_EQ(chaser->speed, chaser->maxSpeed);  // no knock-back at 0.05
      EXPECT_EQ(g_HeroState.health, 70);
      EXPECT_EQ(Sounded(0x81A0003E), 3);  // the attacks
      EXPECT_EQ(Sounded(0x81A00003), 3);  // the hero still lives
    } else {
      EXPECT_FLOAT_EQ(chaser->speed, -1.5f * chaser->maxSpeed);
    }
  }
}

// The high attack when the hero is more than 2.0 above, the ducking
// variants near a duck platform; other types choose by heightOnSpline and
// attack without a sound.
TEST_F(Robots, TheAttackFollowsTheHeightAndTheDucking) {
  SqTraceCapture trace;
  QueuedHero(0.3f);
  struct Case {
    uint32_t type;
    float heroHeight;
    bool duck;
    int32_t anim;
    float offset;
  };
  const Case cases[] = {
      {CHASER, 0, false, 8, 0.4f},  {CHASER, 3, false, 10, 0.4f}, {CHASER, 0, true, 5, 0.4f},
      {CHASER, 3, true, 4, 0.4f},   {PATROL, 3, false, 4, 0.4f},  {PATROL, 0, true, 4, 0.0f},
  };
  uint32_t id = 0x600;
  const float robotPos = At(X(0.3f) - 10);
  Make<ObDraw>(0x203000A5, 0x6FF, OnSpline(robotPos, 10));  // 100 above the robot
  for (const Case& c : cases) {
    Retire();
    g_LevelObjects.platformCount = 0;
    if (c.duck) PlatformListAdd(0x6FF, PLATFORM_DUCK);
    ChaseRobotRecord* robot = Robot(c.type, id++, "Chase", robotPos);
    robot->active = 1;
    robot->speed = robot->maxSpeed = 0;
    robot->attackCooldown = 0;
    ObAnim* object = RobotObject(robot);
    const RobotAnimSlots& slots = RobotSlotsOf(c.type);
    InLevel([&] { return object->ChangeAnim(int32_t(slots.run), 0, 0, ANIM_LOOPED, 1.0f); });
    PlaceHero(0.3f, c.heroHeight);
    MpVector3D hero = OnSpline(0.3f, c.heroHeight);
    InLevel([&] { return ObGetPositionObject(SQ_HERO_ID)->SetPosition(&hero, OB_SPACE_WORLD); });
    Run(10);
    EXPECT_EQ(robot->ducking, c.duck ? 1 : 0) << c.type << " " << c.heroHeight;
    EXPECT_EQ(AnimId(object), c.anim) << c.type << " " << c.heroHeight << " " << c.duck;
    EXPECT_NEAR(AnimOffset(object), c.offset, 0.02f) << c.type << " " << c.heroHeight << " " << c.duck;
  }
  EXPECT_EQ(Sounded(0x81A0003E), 4);
}

// A duck platform within 250 turns the run into the duck run and back; a
// robot-breakable one within 30 breaks with the effect, its sound and the
// fade. A type whose duck run is its run keeps running.
TEST_F(Robots, PlatformsMakeTheChaserDuckAndBreakUnderIt) {
  SqTraceCapture trace;
  QueuedHero(0.9f);
  ChaseRobotRecord* chaser = Robot(CHASER, 0x600, "Chase", 0.2f);
  ObAnim* robot = RobotObject(chaser);
  ObDraw* duck = Make<ObDraw>(0x203000A5, 0x610, OnSpline(0.2f, 15));  // 225 away
  ObDraw* breakable = Make<ObDraw>(0x203000A6, 0x611, OnSpline(0.2f, 5));  // 25 away
  ObAnim* effect = Animated(0x204001B1, 0x612);
  InLevel([&] {
    BreakEffectInit(effect, 0);
    breakable->SetVisibility(true);
    return robot->ChangeAnim(1, 0.5f, 0, ANIM_LOOPED, 1.0f);
  });
  PlatformListAdd(0x611, PLATFORM_ROBOT_BREAKABLE);
  PlatformListAdd(0x610, PLATFORM_DUCK);
  Run(10);
  EXPECT_EQ(chaser->ducking, 1);
  EXPECT_EQ(AnimId(robot), 6);
  EXPECT_EQ(g_LevelObjects.platforms[0].kind, uint32_t(PLATFORM_BROKEN));
  EXPECT_FALSE(breakable->GetVisibility());
  EXPECT_TRUE(effect->GetVisibility());
  EXPECT_EQ(AnimId(effect), 0);
  EXPECT_NEAR(Where(effect).y, 5, 1e-4f);
  EXPECT_EQ(g_LevelObjectValues.breakEffectTimer, 1700);
  EXPECT_EQ(Sounded(0x21A0003C), 1);
  Run(10);
  EXPECT_EQ(Sounded(0x21A0003C), 1);  // broken once

  InLevel([&] { return duck->SetPositionXYZ(0, 100, 0, OB_SPACE_WORLD); });
  Run(10);
  EXPECT_EQ(chaser->ducking, 0);
  EXPECT_EQ(AnimId(robot), 1);

  // Other types duck on their run: it plays on.
  Retire();
  ChaseRobotRecord* other = Robot(PATROL, 0x620, "Chase", 0.2f);
  ObAnim* patrol = RobotObject(other);
  MpVector3D there = Where(patrol);
  InLevel([&] {
    duck->SetPosition(&there, OB_SPACE_WORLD);
    return patrol->ChangeAnim(7, 0.5f, 0, ANIM_LOOPED, 1.0f);
  });
  Run(10);
  Run(10);
  EXPECT_EQ(other->ducking, 1);
  EXPECT_EQ(AnimId(patrol), 7);
  EXPECT_GT(AnimOffset(patrol), 0.5f);
}

// The streaks change the active chaser's maximum speed by the values the
// restart gives: two wrong answers by -1.7e-6, two right ones by 1.7e-7.
TEST_F(Robots, StreaksOfTwoChangeTheActiveChasersMaximumSpeed) {
  ChaseRobotRecord* chaser = Robot(CHASER, 0x600, "Chase", 0.1f);
  InLevel([] { return RobotsRestart(), 0; });
  OrbPoolReset();
  OrbGameReset();
  QuestionSetReset();
  uint32_t orbIds[2] = {};
  InLevel([&] {
    for (uint32_t& id : orbIds) {
      id = uint32_t(ObCreateObject(0x40700003)->GetID());
      OrbInit(id);
    }
    return 0;
  });
  g_LevelObjects.gates[1].firstOrbId = orbIds[0];
  g_LevelObjects.gates[1].secondOrbId = orbIds[1];
  g_QuestionSet.QuestionCount = 10;
  g_HeroState.health = 100;
  struct Case {
    const char* picks;
    float change;
  };
  const Case cases[] = {{"WW", -1.7e-6f}, {"RR", 1.7e-7f}, {"WRWR", 0}, {"WWRR", -1.7e-6f + 1.7e-7f}};
  for (const Case& c : cases) {
    OrbGameReset();
    chaser->maxSpeed = 6.97e-6f;
    for (const char* p = c.picks; *p; ++p) {
      g_QuestionSet.CurrentQuestion = 0;
      OrbRecord* picked = OrbRecordOf(orbIds[0]);
      OrbRecordOf(orbIds[1])->answer = *p == 'R' ? ORB_WRONG : ORB_CORRECT;
      picked->answer = *p == 'R' ? ORB_CORRECT : ORB_WRONG;
      InLevel([&] { return PickVerdict(picked), 0; });
    }
    EXPECT_NEAR(chaser->maxSpeed - 6.97e-6f, c.change, 1e-11f) << c.picks;
  }
  QuestionSetReset();
  OrbGameReset();
  OrbPoolReset();
}

// The first question wakes the first chaser: its wake animation, then
// the run it attacks from; its hand-over question wakes the next one.
TEST_F(Robots, TheFirstQuestionWakesTheChaserWhichThenRuns) {
  QueuedHero(0.9f);
  ChaseRobotRecord* first = Robot(CHASER, 0x600, "Chase", 0.1f);
  ChaseRobotRecord* second = Robot(CHASER, 0x601, "Chase", 0.1f);
  first->handOverQuestion = 1;
  g_LevelObjects.gates[1].firstOrbId = g_LevelObjects.gates[2].firstOrbId = 0x6F0;
  Make<ObDraw>(0x40700003, 0x6F0);
  InLevel([] { return PutAnswersOnGate(0), 0; });
  EXPECT_EQ(first->active, 1);
  EXPECT_EQ(AnimId(RobotObject(first)), 0);
  Run(100, 11);  // the wake's 1000 ms
  EXPECT_EQ(AnimId(RobotObject(first)), 1);
  EXPECT_GT(first->pos, 0.1f);
  InLevel([] { return PutAnswersOnGate(1), 0; });
  EXPECT_EQ(first->active, 0);
  EXPECT_EQ(second->active, 1);
  EXPECT_EQ(AnimId(RobotObject(second)), 0);
  EXPECT_EQ(ActiveChaserRecord(), second);
}

// The restart puts every robot back; from the fourth attempt of a chase
// the chasers run slower, and the first chaser is the active one again.
TEST_F(Robots, TheRestartGivesTheChaseValuesAndFromTheFourthAttemptTheSlowerSet) {
  struct Case {
    int32_t kind;
    uint32_t attempts;
    float maxSpeed, accel, wrong, right;
  };
  const Case cases[] = {
      {0, 1, 6.97e-6f, 8.5e-9f, -1.7e-6f, 1.7e-7f}, {0, 2, 6.97e-6f, 8.5e-9f, -1.7e-6f, 1.7e-7f},
      {0, 3, 4e-6f, 5e-9f, -1e-6f, 1e-6f},          {0, 7, 4e-6f, 5e-9f, -1e-6f, 1e-6f},
      {3, 3, 6.97e-6f, 8.5e-9f, -1.7e-6f, 1.7e-7f},
  };
  uint32_t id = 0x600;
  for (const Case& c : cases) {
    Retire();
    ChaseRobotRecord* first = Robot(CHASER, id++, "Chase", 0.05f);
    ChaseRobotRecord* second = Robot(CHASER, id++, "Chase", 0.05f);
    ChaseRobotRecord* guard = Robot(PATROL, id++, "Guard", 0.3f);
    ChaseRobotRecord* walker = Robot(PATROL, id++, "Path", 0.3f);
    ObAnim* secondObject = RobotObject(second);
    InLevel([&] { return secondObject->ChangeAnim(1, 0, 0, ANIM_LOOPED, 1.0f); });
    second->active = 1;
    second->pos = 0.4f;
    second->baseSpeed = 1e-5f;
    second->speed = 2e-6f;
    second->maxSpeed = 9e-6f;
    second->stunTime = 50;
    walker->active = 0;
    walker->forward = 0;
    walker->maxSpeed = 3e-6f;
    g_Robots.activeChaser = 1;
    g_LevelValues.MissionKind = c.kind;
    g_HeroState.attemptCount = c.attempts;
    InLevel([] { return RobotsRestart(), 0; });
    EXPECT_FLOAT_EQ(second->pos, 0.05f);
    EXPECT_EQ(second->active, 0);
    EXPECT_EQ(second->stunTime, 0);
    EXPECT_EQ(secondObject->GetAnimState(), OB_ANIM_STOPPED);
    EXPECT_FLOAT_EQ(second->maxSpeed, c.maxSpeed) << c.kind << " " << c.attempts;
    EXPECT_FLOAT_EQ(second->accel, c.accel) << c.kind << " " << c.attempts;
    EXPECT_FLOAT_EQ(second->wrongAdjust, c.wrong) << c.kind << " " << c.attempts;
    EXPECT_FLOAT_EQ(second->correctAdjust, c.right) << c.kind << " " << c.attempts;
    EXPECT_FLOAT_EQ(second->speed, 9e-6f);  // the maximum it had
    EXPECT_FLOAT_EQ(second->baseSpeed, c.maxSpeed == 4e-6f ? 9e-6f : 6.97e-6f);
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(ActiveChaserRecord(), first);
    EXPECT_EQ(guard->active, 0);
    EXPECT_EQ(walker->active, 1);
    EXPECT_EQ(walker->forward, 1);
    EXPECT_FLOAT_EQ(walker->speed, 3e-6f);
    EXPECT_FLOAT_EQ(walker->pos, 0.3f);
  }
}

// ---- patrols ----

// Turning at 0.004 rad per ms, the half turn takes 785 ms; then it walks
// back.
TEST_F(Robots, APatrolTurnsRoundAtItsEndInAbout785MsAndWalksBack) {
  QueuedHero(0.1f);
  ChaseRobotRecord* walker = Robot(PATROL, 0x600, "Path", 0.97999f);
  walker->turnState = -1;
  walker->speed = walker->maxSpeed = 1e-5f;
  ObAnim* robot = RobotObject(walker);
  Run(5);  // reaches 0.98
  ASSERT_EQ(walker->turnState, 0);
  EXPECT_FLOAT_EQ(walker->pos, 0.98f);
  uint32_t turning = 0;
  while (walker->turnState == 0 && turning < 2000) {
    Run(5);
    turning += 5;
    if (walker->turnState == 0) {
      EXPECT_FLOAT_EQ(walker->pos, 0.98f);  // no walking while turning
    }
  }
  EXPECT_GE(turning, 785u);
  EXPECT_LE(turning, 790u);
  EXPECT_EQ(walker->forward, 0);
  Run(100);
  EXPECT_LT(walker->pos, 0.98f);
  EXPECT_LT(InLevel([&] { return robot->GetOrientationAtVector(); }).x, -0.99f);  // looking back along -x
}

TEST_F(Robots, AGuardStandsUntilTheHeroComesWithinFourHundred) {
  SqTraceCapture trace;
  QueuedHero(At(X(0.3f) + 21));  // 441 away
  ChaseRobotRecord* guard = Robot(PATROL, 0x600, "Guard", 0.3f);
  guard->turnState = -1;
  guard->speed = guard->maxSpeed = 1e-5f;
  Run(100, 20);
  EXPECT_FLOAT_EQ(guard->pos, 0.3f);
  EXPECT_EQ(guard->active, 0);
  EXPECT_EQ(Sounded(0x81A00040), 0);
  PlaceHero(At(X(0.3f) + 19));  // 361
  Run(100);
  EXPECT_EQ(guard->active, 1);
  Run(100, 5);
  EXPECT_GT(guard->pos, 0.3f);
  EXPECT_EQ(Sounded(0x81A00040), 1);  // the alert, once while it is near
  EXPECT_EQ(g_Robots.alertPlaying, 1);
  PlaceHero(0.9f);
  Run(100);
  EXPECT_EQ(g_Robots.alertPlaying, 0);
}

// Near the hero a flyer follows its height for 20000 ms, then returns at
// 0.005 per ms to its rest height, lands and patrols again.
TEST_F(Robots, AFlyerFollowsForTwentySecondsThenReturnsToItsRestHeight) {
  QueuedHero(At(X(0.5f) + 10), 10);
  ChaseRobotRecord* flyer = Robot(PATROL, 0x600, "Fly", 0.5f);
  flyer->turnState = -1;
  flyer->speed = flyer->maxSpeed = 0;
  Run(100);
  EXPECT_EQ(flyer->active, 1);
  EXPECT_EQ(flyer->flyState, 1);
  EXPECT_EQ(flyer->flyTime, 19900);  // counting from the frame it began
  Run(100, 10);
  EXPECT_NEAR(flyer->heightOffset, 5, 1e-3f);  // 1000 ms at 0.005
  Run(100, 140);                               // 15100 ms
  EXPECT_NEAR(flyer->heightOffset, 10, 1e-3f);
  PlaceHero(0.9f, 10);  // away: it follows on
  Run(100, 48);         // 19900 ms
  EXPECT_EQ(flyer->flyState, 1);
  Run(100);
  EXPECT_EQ(flyer->flyState, 2);
  EXPECT_EQ(flyer->homing, 1);
  Run(100, 10);
  EXPECT_NEAR(flyer->heightOffset, 5, 1e-3f);
  Run(100, 10);  // within 1.0 of the rest height: landed
  EXPECT_EQ(flyer->flyState, 0);
  EXPECT_EQ(flyer->heightOffset, 0.0f);
  EXPECT_EQ(flyer->homing, 0);
  EXPECT_NEAR(Where(RobotObject(flyer)).y, 0, 1e-4f);
  flyer->speed = flyer->maxSpeed = 1e-5f;
  Run(100, 3);
  EXPECT_NE(flyer->pos, 0.5f);
}

// The draws that give 13 of 24 (100 ms frames) and of 20 (120 ms); a
// robot fires only with its shot idle and its cooldown at 0, never in a
// frame too long to draw 13, the 3000 ms one included.
int s_draw = 0;
TEST_F(Robots, APatrolShootsOnlyWithItsShotIdleNoCooldownAndAShortFrame) {
  QueuedHero(At(X(0.3f) - 10));  // behind it along x: ahead of a forward robot
  ChaseRobotRecord* shooter = Robot(PATROL, 0x600, "Path", 0.3f);
  shooter->shooter = 1;
  shooter->turnState = -1;
  shooter->speed = shooter->maxSpeed = 0;
  ShotObject(&shooter->shot, 0x601, false);
  GameSetRandomSource([] { return s_draw; });
  struct Case {
    uint32_t ms;
    int draw;
    bool flying;
    int32_t cooldown;
    bool fires;
  };
  const Case cases[] = {
      {100, 18000, false, 0, true},    {120, 22000, false, 0, true},     {100, 17000, false, 0, false},
      {100, 18000, true, 0, false},    {100, 18000, false, 400, false},  {200, 32767, false, 0, false},
      {2400, 32767, false, 0, false},  {3000, 32767, false, 0, false},
  };
  for (const Case& c : cases) {
    s_draw = c.draw;
    shooter->shot.flying = c.flying;
    shooter->shot.directionFlag = 7;  // firing sets the hero's facing
    shooter->attackCooldown = c.cooldown;
    Run(c.ms);
    EXPECT_EQ(shooter->shot.directionFlag != 7, c.fires) << c.ms << " " << c.flying << " " << c.cooldown;
    if (c.fires) {
      EXPECT_NEAR(shooter->shot.rangeOrigin.y, 5, 1e-4f);
    }
  }
  // Facing the other way, or with the hero too high, it holds fire.
  shooter->shot.flying = 0;
  shooter->attackCooldown = 0;
  s_draw = 18000;
  for (float height : {0.0f, 3.5f}) {
    PlaceHero(At(X(0.3f) + (height == 0 ? 10 : -10)), height);
    shooter->shot.directionFlag = 7;
    shooter->shot.flying = 0;
    Run(100);
    EXPECT_EQ(shooter->shot.directionFlag, 7u) << height;
  }
}

// At close range a patrol attacks once each 2000 ms, taking 10.
TEST_F(Robots, APatrolAttacksAtCloseRangeAndPausesTwoSeconds) {
  SqTraceCapture trace;
  QueuedHero(At(X(0.3f) + 3));
  ChaseRobotRecord* walker = Robot(PATROL, 0x600, "Path", 0.3f);
  walker->turnState = -1;
  walker->speed = walker->maxSpeed = 0;
  g_HeroState.health = 100;
  ObAnim* robot = RobotObject(walker);
  Run(100);
  EXPECT_EQ(g_HeroState.health, 90);
  EXPECT_EQ(AnimId(robot), 4);
  EXPECT_EQ(walker->attackCooldown, 2000);
  Run(100, 19);
  EXPECT_EQ(g_HeroState.health, 90);
  Run(100, 2);
  EXPECT_EQ(g_HeroState.health, 80);
  EXPECT_EQ(Sounded(0x81A00003), 2);
}

}  // namespace
