// The hero on chase levels built in code: a straight spline along x over a
// floor, boxes for walls, ramps, blocks, hazards, doors and gates, scripted
// keys and a fixed frame time. The hero records the animations it is asked
// to play; sounds and traces are read from the trace.
#include "AnswerOrbs.h"
#include "BFUser.h"
#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "GameTallyFixture.h"
#include "HeroCamera.h"
#include "HeroCollision.h"
#include "MissionObjectsSupport.h"
#include "ObCamera.h"
#include "QuestionSet.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "RKRoundLog.h"
#include "SqTraceCapture.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Drives the hero's step functions frame by frame over boxes on one spline and checks the shared
// state they leave behind. A test writes g_HeroState and the level lists directly, holds keys
// through a fake key source, then calls Run, which moves the clock, samples the keys and runs the
// steps in a fixed order. Results come back from g_HeroState, from the animations the hero
// recorded and from the trace. The second fixture adds player stores and a level track, and takes
// a whole mission through three deaths to its exit. That state is global, so what one case leaves
// behind has to be reset before the next.
constexpr uint32_t WORLD_ID = 0x510, BOX_ID = 0x520, CAMERA_ID = 0x530;
// Negative because it is added to the health: three hits on 100 leave 70.
constexpr int32_t HIT = -10;

// A hero that keeps every animation it is asked to change to.
class RecordingHero : public ObAnim {
public:
  using ObAnim::ObAnim;
  // The log keeps the first 256 requests and drops later ones, while current still follows the
  // newest. A long run that counts animations should call Forget first.
  int ChangeAnim(int32_t index, float, float, uint16_t, float scale) override {
    if (count < 256) {
      anims[count] = index;
      scales[count++] = scale;
    }
    current = index;
    return 0;
  }
  int GetAnimID(int32_t* out) override {
    *out = current;
    return 0;
  }
  // Reports a state of 1 once any animation has been asked for, and 0 while current is still -1.
  uint8_t GetAnimState() override { return current >= 0 ? 1 : 0; }
  int GetAnimOffset(float* out) override {
    *out = 0;
    return 0;
  }
  int Played(int32_t anim) const { return int(std::count(anims, anims + count, anim)); }
  // Empties the log but leaves current alone, so a test that needs a hero with no animation also
  // sets current to -1.
  void Forget() { count = 0; }
  int32_t anims[256] = {};
  float scales[256] = {};
  int count = 0;
  int32_t current = -1;
};

// The keys held down; a key counts as pressed in the first frame it is held.
int s_keys[4] = {};
// Answers like the Windows key state call: the high bit means down, the low bit pressed. Zero
// slots are empty, and skipping them keeps key code 0 from matching.
SHORT WINAPI Keys(int key) {
  for (int held : s_keys)
    if (held && held == key) return SHORT(0x8001);
  return 0;
}
// Replaces the whole set rather than adding to it, so an empty list releases everything. The list
// may name at most four keys, the size of s_keys.
void Hold(std::initializer_list<int> keys) {
  memset(s_keys, 0, sizeof s_keys);
  int i = 0;
  for (int key : keys) s_keys[i++] = key;
}

class HeroTest : public MissionObjectsTest {
protected:
  void SetUp() override {
    MissionObjectsTest::SetUp();
    g_LevelValues.MissionKind = 0;
    // Far below the floor box, whose top is at 0.
    g_LevelValues.FloorHeight = -100;
    MakeSpline(SQ_HERO_SPLINE_TYPE, SQ_SPLINE_ID);
    m_hero = Make<RecordingHero>(HERO_TYPE, SQ_HERO_ID);
    g_LevelValues.WorldObjectId = WORLD_ID;
    // The top face is at y = 0, which is why a hero standing on the floor has a heightOnSpline of
    // 0 in these tests.
    Box(WORLD_ID, {-50, -5, -20}, {2000, 0, 20});
    HeroState& hero = g_HeroState;
    hero.heroId = SQ_HERO_ID;
    // All four ids name the same spline, so the hero has no other one to change to.
    hero.heroMainSplineId = hero.mainSplineId = hero.currentSplineId = hero.startSplineId = SQ_SPLINE_ID;
    hero.moveState = HERO_STAND;
    hero.onGround = 1;
    hero.runSpeed = hero.jumpRunSpeed = hero.currentSpeed = 9.69e-6f;
    hero.cameraDistance = 33;
    hero.health = hero.startHealth = 100;
    hero.healthHit = HIT;
    MissionPositions& mission = g_MissionPositions;
    // The run-in hands over to standing at 0.033 of the spline. The exit begins at 0.966 and ends
    // at 0.998, so the tests around x = 200 to 310 stay clear of both.
    mission.runInEnd = 0.033f;
    mission.exitPos = mission.exitViewPos = 0.966f;
    mission.exitEndPos = 0.998f;
    mission.exitDoorId = NO_EXIT_DOOR;
    Hold({});
    // This flag and the key source outlive the test, so TearDown takes both back.
    g_R0SystemState.flags |= R0_SYSTEM_ACTIVE;
    R0KeyboardInit(0);
    R0KeyboardSetKeySource(Keys);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: keys released, source removed, keyboard shut down, flag cleared,
    // and the base fixture last.
    Hold({});
    R0KeyboardSetKeySource(nullptr);
    R0KeyboardShutDown();
    g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_ACTIVE);
    g_GateQuestionOpen = false;
    MissionObjectsTest::TearDown();
  }

  // A drawn object at the middle of the box, whose shape is the box.
  static ObAnim* Box(uint32_t id, const MpVector3D& lo, const MpVector3D& hi, uint32_t type = 0x20300001) {
    // The shape is given relative to the object, so the corners are shifted by the middle. The
    // floor from y -5 to 0 gets its object at -2.5 and a shape from -2.5 to 2.5.
    const MpVector3D middle = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    ObAnim* object = Make<ObAnim>(type, id, middle);
    InLevel([&] {
      ClCollisionShape* shape = ClCollisionShapeCreate();
      const MpVector3D from = {lo.x - middle.x, lo.y - middle.y, lo.z - middle.z};
      const MpVector3D to = {hi.x - middle.x, hi.y - middle.y, hi.z - middle.z};
      ClCollisionShapeSetBox(shape, &from, &to, -1, false);
      return object->SetCollisionShape(shape);
    });
    return object;
  }
  // A box in the platform list, with a record when asked for one.
  static PlatformRecord* Platform(uint32_t id, const MpVector3D& lo, const MpVector3D& hi, bool record = true) {
    ObAnim* object = Box(id, lo, hi);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(PlatformListAdd(id, PLATFORM_PLAIN));
    // Without a record the caller gets null, so ask for one whenever a flag such as ramp,
    // breakable or hazard has to be set.
    return record ? PlatformRecordNext(object) : nullptr;
  }
  // The test spline eases in and out: the place along it where x is reached.
  static float TimeAt(float x) {
    // Bisection, which relies on x growing all along the spline. Forty halvings shrink the
    // interval to about 1e-12; low is returned, so the place found is at or just before x. An x
    // beyond the end gives a value close to 1.
    float low = 0, high = 1;
    for (int i = 0; i < 40; ++i) {
      float middle = (low + high) / 2;
      (OnSpline(middle).x < x ? low : high) = middle;
    }
    return low;
  }
  static void Place(float x, float height = 0) {
    // Sets place and heights but not onGround, fallTime or moveState, which a test sets itself
    // when they matter. The last ground height moves along too, so a later landing measures its
    // drop from here.
    g_HeroState.splinePos = TimeAt(x);
    g_HeroState.heightOnSpline = g_HeroState.lastGroundHeight = height;
  }
  // Worked out from splinePos, not from the hero object's own position.
  static float HeroX() { return OnSpline(g_HeroState.splinePos).x; }

  // Frames of the hero's steps, then the platforms' (which count their
  // cooldowns down), each ms after the last.
  static void Run(uint32_t ms, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frame(ms);
      // Sampled once a frame and before the input step, so a key newly held counts as pressed for
      // exactly that frame's steps.
      R0KeyboardUpdate(0);
      InLevel([] {
        // The object is looked up and handed to the steps even when heroId is cleared, so in the
        // test without a hero it is the state, not a missing object, that stops them.
        ObBase* hero = RsResourceManager::GetObject(SQ_HERO_ID);
        HeroInputStep(hero, 0);
        HeroMoveStep(hero, 0);
        HeroDeathCheckStep(hero, 0);
        HeroRestartStep(hero, 0);
        for (uint32_t p = 0; p < g_LevelObjects.platformCount; ++p)
          PlatformStep(RsResourceManager::GetObject(g_LevelObjects.platforms[p].objectId), 0);
        return 0;
      });
    }
  }
  RecordingHero* m_hero = nullptr;
};

// Level 5 holds no hero: the mission runs on without one, and says so.
TEST_F(HeroTest, WithoutItsObjectsTheHeroIsLeftOutAndItsStepsDoNothing) {
  SqTraceCapture trace;
  EXPECT_EQ(InLevel(HeroAttachEffect), nullptr);
  EXPECT_EQ(g_HeroState.heroId, 0xFFFFFFFFu);
  EXPECT_EQ(SqTraceCapture::Count("Hero -- The hero or its death effect cannot be made: the mission has no hero."), 1);
  // No health and a held run key give the death check and the input step something to act on; only
  // then does an unchanged state prove that they did nothing.
  g_HeroState.health = 0;
  Hold({VK_RIGHT});
  const float before = g_HeroState.splinePos;
  Run(20, 3);
  EXPECT_EQ(g_HeroState.moveState, HERO_STAND) << "no death without a hero";
  EXPECT_EQ(g_HeroState.splinePos, before);
  EXPECT_EQ(m_hero->count, 0);
}

// ---- jumping and falling ----

TEST_F(HeroTest, AJumpRisesForHalfItsTimeAndAtMostItsCapThenLands) {
  SqTraceCapture trace;
  Place(200);
  // One frame with the key is enough to start the jump; the rest of it runs with no key held.
  Hold({VK_UP});
  Run(10);
  Hold({});
  EXPECT_EQ(g_HeroState.moveState, HERO_JUMP);
  EXPECT_EQ(m_hero->Played(12), 1);
  EXPECT_EQ(Sounded(0x81A00004), 1);
  float top = 0;
  uint32_t topAt = 0;
  // The limit of 1500 ms ends the loop if the hero never lands. The strict comparison keeps the
  // first frame that reached the top, so topAt marks the end of the rise, about 500 ms in.
  for (uint32_t ms = 10; ms < 1500 && g_HeroState.moveState == HERO_JUMP; ms += 10) {
    Run(10);
    if (g_HeroState.heightOnSpline > top) {
      top = g_HeroState.heightOnSpline;
      topAt = ms;
    }
  }
  EXPECT_GE(topAt, 480u);
  EXPECT_LE(topAt, 510u);
  EXPECT_GT(top, 10.0f);
  EXPECT_LE(top, 13.7f);
  EXPECT_EQ(g_HeroState.moveState, HERO_STAND) << "landed";
  EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 0);

  // A stronger jump stops at 13.7 above where it began.
  Place(200, 0);
  g_HeroState.jumpHeightFactor = 0.1f;
  Hold({VK_UP});
  Run(10);
  Hold({});
  // With the frame that began it the jump is 490 ms old, still inside its rise, so the height read
  // is the cap and not a point of the fall.
  Run(10, 48);
  EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 13.7f);
}

TEST_F(HeroTest, TheFallRateGrowsForThreeHundredMillisecondsThenStays) {
  // High enough that 40 frames of at most 0.3 each, 12 in all, can't reach the floor and cut the
  // measurement short.
  Place(200, 50);
  g_HeroState.onGround = 0;
  float before = g_HeroState.heightOnSpline;
  std::vector<float> drops;
  for (int i = 0; i < 40; ++i) {
    Run(10);
    drops.push_back(before - g_HeroState.heightOnSpline);
    before = g_HeroState.heightOnSpline;
  }
  // Growth lasts up to and including drops[30]: a frame falls at the rate of the fall time it
  // began with, so the 31st frame is the first to use the full 300 ms. From there each frame of 10
  // ms drops 0.3.
  for (int i = 1; i < 31; ++i) EXPECT_GT(drops[i], drops[i - 1]) << i;
  for (int i = 31; i < 40; ++i) EXPECT_NEAR(drops[i], drops[30], 1e-4f) << i;
  EXPECT_NEAR(drops[30], 10 * 0.03f, 1e-4f);
  EXPECT_EQ(g_HeroState.fallTime, 300);
}

TEST_F(HeroTest, OnlyADropOfMoreThanTwoLandsHard) {
  // One drop on either side of the limit of 2.
  for (float drop : {2.5f, 1.5f}) {
    SCOPED_TRACE(drop);
    Place(200, drop);
    g_HeroState.onGround = 1;
    g_HeroState.fallTime = 0;
    // The first pass leaves animation 14 in the log, which would spoil the count of the second.
    m_hero->Forget();
    m_hero->current = -1;
    Run(10, 100);
    EXPECT_EQ(g_HeroState.onGround, 1);
    EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 0);
    EXPECT_EQ(m_hero->Played(14), drop > 2 ? 1 : 0);
    EXPECT_FLOAT_EQ(g_HeroState.lastGroundHeight, 0);
  }
}

TEST_F(HeroTest, ARisingJumpUnderAPlatformKeepsItsHeightAndEnds) {
  Platform(BOX_ID, {190, 6, -5}, {210, 8, 5});
  Place(200);
  Hold({VK_UP});
  Run(10);
  Hold({});
  float last = g_HeroState.heightOnSpline, top = 0;
  bool kept = false;
  for (int i = 0; i < 30 && !kept; ++i) {
    Run(10);
    // A frame counts when the head is blocked and the height did not change at all. The loop ends
    // after 300 ms, well before the rise would stop by itself, so the top of a free jump can't be
    // mistaken for it.
    kept = g_HeroState.headBlocked && g_HeroState.heightOnSpline == last;
    last = g_HeroState.heightOnSpline;
    top = std::max(top, last);
  }
  EXPECT_TRUE(kept) << "the frame that met the platform rose no further";
  // The head is taken as 4.5 above the hero's height and the platform's underside is at 6, with
  // half a unit allowed.
  EXPECT_LT(top + 4.5f, 6.5f);
  EXPECT_EQ(m_hero->Played(8), 1);
  EXPECT_EQ(g_HeroState.moveState, HERO_STAND) << "the jump ended under the ceiling";
  Run(10, 100);
  EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 0) << "and fell back";
}

// The main segment misses a thin platform the hero falls past in one
// frame; the backup segment between the two heights finds it.
TEST_F(HeroTest, TheBackupSegmentCatchesWhatTheMainOneMissesAndSaysSo) {
  struct Case {
    bool platform;
    float landed;
    const char* trace;
  };
  for (const Case& c : {Case{true, 7, "======>>>> Backup platform raycheck success!!\n"},
                        Case{false, 0, "======>>>> Backup world raycheck success!!\n"}}) {
    SCOPED_TRACE(c.trace);
    LevelObjectsClear();
    if (c.platform) Platform(BOX_ID + 1, {190, 6, -5}, {210, 7, 5});
    Place(200, 10);
    g_HeroState.onGround = 0;
    // Starts at the full fall rate, so one frame carries the hero from 10 to -50, below both the
    // platform at 6 to 7 and the floor's underside at -5.
    g_HeroState.fallTime = 300;
    g_HeroState.jumpHeightFactor = 3;  // 60 in a frame of 20 ms
    SqTraceCapture trace;
    Run(20);
    EXPECT_EQ(g_HeroState.onGround, 1);
    EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, c.landed);
    // Compares the whole trace, so in the platform case the world's message must be absent as
    // well.
    EXPECT_EQ(SqTraceCapture::Lines(), std::vector<std::string>{c.trace});
    Run(20);
    EXPECT_EQ(SqTraceCapture::Count("Backup"), 1) << "standing, the main segment finds it";
  }
}

// ---- walls, ramps, doors and gates ----

TEST_F(HeroTest, WallsStopTheRunWhileRampsOpenDoorsAndOpenGatesLetItThrough) {
  enum Kind { WALL, RAMP, DOOR_CLOSED, DOOR_OPEN, GATE_CLOSED, GATE_OPEN };
  struct Case {
    Kind kind;
    bool stops;
  };
  const Case cases[] = {{WALL, true},       {RAMP, false},       {DOOR_CLOSED, true},
                        {DOOR_OPEN, false}, {GATE_CLOSED, true}, {GATE_OPEN, false}};
  uint32_t id = BOX_ID;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LevelObjectsClear();
    // A new id for each case keeps its box apart from those made for earlier cases; the lists are
    // cleared above.
    ++id;
    // The ramp is 1 high and everything else 10, but it also carries the ramp flag, which needs a
    // platform record.
    const MpVector3D lo = {300, 0, -5}, hi = {302, c.kind == RAMP ? 1.0f : 10.0f, 5};
    LevelObjectLists& lists = g_LevelObjects;
    if (c.kind == WALL) Platform(id, lo, hi, false);
    if (c.kind == RAMP) Platform(id, lo, hi)->ramp = 1;
    if (c.kind == DOOR_CLOSED || c.kind == DOOR_OPEN) {
      Box(id, lo, hi);
      // The seventh value is the door's open flag, the one thing that differs between the two door
      // cases; in the gate below it is the fifth.
      lists.doors[0] = {id, 0, 1, 0, DOOR_NO_ANIM, DOOR_NO_ANIM, uint8_t(c.kind == DOOR_OPEN), 0, 0, 0};
      lists.doorCount = 1;
    }
    if (c.kind == GATE_CLOSED || c.kind == GATE_OPEN) {
      Box(id, lo, hi);
      lists.oneWayGates[0] = {id, 0, 0, 0, uint8_t(c.kind == GATE_OPEN)};
      lists.oneWayGateCount = 1;
    }
    // Ten units before the face, with two seconds to run. A stopped hero ends between 297 and 300,
    // a little short of the face, and one let through passes 310.
    Place(290);
    g_HeroState.facing = 1;
    g_HeroState.moveState = HERO_STAND;
    Hold({VK_RIGHT});
    Run(20, 100);
    Hold({});
    if (c.stops) {
      EXPECT_LT(HeroX(), 300.0f);
      EXPECT_GT(HeroX(), 297.0f);
      EXPECT_EQ(g_HeroState.wallBlocked, 1);
    } else {
      EXPECT_GT(HeroX(), 310.0f);
    }
  }
}

// The wall is the same box that stops the hero in the test above, so getting past 310 here can
// only come from standing on the ramp.
TEST_F(HeroTest, StandingOnARampAWallAheadDoesNotStopTheHero) {
  PlatformRecord* ramp = Platform(BOX_ID, {280, -1, -5}, {330, 0.5f, 5});
  ramp->ramp = 1;
  Platform(BOX_ID + 1, {300, 0, -5}, {302, 10, 5}, false);
  Place(290, 0.5f);
  SqTraceCapture trace;
  Hold({VK_RIGHT});
  Run(20, 100);
  EXPECT_GT(HeroX(), 310.0f);
  EXPECT_GE(SqTraceCapture::Count("NOTE: On ramp, ignoring forward contact!!"), 1);
}

TEST_F(HeroTest, ABreakableBlockSoundsOnceASecondAndAHazardHurtsOnceInTwoPointTwoSeconds) {
  PlatformRecord* block = Platform(BOX_ID, {300, 0, -5}, {302, 10, 5});
  block->breakable = 1;
  Place(295);
  SqTraceCapture trace;
  Hold({VK_RIGHT});
  // 45 frames make 900 ms. The 30 that follow bring it to 1500 ms, past the second bump but short
  // of a third.
  Run(20, 45);
  EXPECT_EQ(Sounded(0x81A00001), 1) << "bumped for 900 ms";
  Run(20, 30);
  EXPECT_EQ(Sounded(0x81A00001), 2) << "the next second";
  Hold({});

  LevelObjectsClear();
  PlatformRecord* hazard = Platform(BOX_ID + 1, {190, -0.5f, -5}, {210, 0.1f, 5});
  hazard->hazard = hazard->hazardOn = 1;
  hazard->hazardPhase = -1000000;  // never switches off here
  Place(200);
  // 5000 ms: hits fall at 0, 2200 and 4400, and the next would come at 6600. Health ends at 100 -
  // 30 = 70.
  Run(20, 250);
  EXPECT_EQ(Sounded(0x81A00007), 3) << "at 0, 2200 and 4400 ms";
  EXPECT_EQ(g_HeroState.health, 100 + 3 * HIT);
  EXPECT_EQ(m_hero->Played(15), 3);
  EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 0) << "a hazard is never ground";
}

TEST_F(HeroTest, AClosedDoorHoldsTheHeroAndAnOpenOneDropsItThrough) {
  // Takes the floor away, leaving the door as the only thing that could hold the hero.
  g_LevelValues.WorldObjectId = 0;
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    LevelObjectsClear();
    uint32_t door = BOX_ID + (open ? 1 : 0);
    Box(door, {190, -1, -5}, {210, 0, 5});
    g_LevelObjects.doors[0] = {door, 0, 1, 0, DOOR_NO_ANIM, DOOR_NO_ANIM, uint8_t(open), 0, 0, 0};
    g_LevelObjects.doorCount = 1;
    Place(200);
    g_HeroState.onGround = 1;
    Run(20, 50);
    // The door is 1 thick, so a height below -5 shows a fall right through it and not a rest
    // inside its box.
    if (open) EXPECT_LT(g_HeroState.heightOnSpline, -5.0f);
    else EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 0);
    EXPECT_EQ(g_HeroState.onGround, open ? 0 : 1);
  }
}

// ---- input and animations ----

TEST_F(HeroTest, APressAgainstTheFacingOnlyTurnsAndARobotsTouchSwallowsABackwardPress) {
  struct Case {
    uint32_t facing;
    bool robotContact;
    int key;
  };
  // The first two cases face away from the key, so the press is spent on turning. The third
  // already faces the right way, and its press is spent on clearing the robot contact.
  const Case cases[] = {
      {0, false, VK_NUMPAD6},
      {1, false, VK_NUMPAD4},
      {0, true, VK_LEFT},  // facing backward already, but held back by the robot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Place(200);
    g_HeroState.facing = c.facing;
    g_HeroState.moveState = HERO_STAND;
    g_HeroSwitches.robotContact = c.robotContact;
    Hold({c.key});
    Run(20);
    EXPECT_FLOAT_EQ(HeroX(), 200.0f) << "not moved in the first frame";
    EXPECT_EQ(g_HeroState.facing, c.key == VK_NUMPAD6 ? 1u : 0u);
    EXPECT_FALSE(g_HeroSwitches.robotContact);
    // The second frame changes from the number pad to the arrow of the same direction, which shows
    // that both keys steer alike. In the robot case the key simply stays down.
    int held = c.key == VK_NUMPAD6 ? VK_RIGHT : VK_LEFT;
    Hold({held});
    Run(20);
    EXPECT_NE(HeroX(), 200.0f) << "the next frame runs";
    EXPECT_EQ(g_HeroState.moveState, held == VK_RIGHT ? HERO_RUN_FORWARD : HERO_RUN_BACKWARD);
    Hold({});
    Run(20);
    EXPECT_EQ(g_HeroState.moveState, HERO_STAND);
  }
}

// The random source is a plain function, so the number it returns is kept in a static the test can
// change.
int s_draw = 0;
int Draw() { return s_draw; }

TEST_F(HeroTest, TenSecondsWithoutAKeyPlayOneOfTheTwoFidgets) {
  GameSetRandomSource(Draw);
  // The two ends of the range of the Windows rand, 0 and 32767, pick animations 9 and 10.
  for (const auto& [draw, anim] : {std::pair<int, int32_t>{0, 9}, {32767, 10}}) {
    s_draw = draw;
    Place(200);
    g_HeroState.idleTime = 0;
    m_hero->Forget();
    // 500 frames of 20 ms are exactly 10000 ms, and the one after them makes 10020. This pins the
    // limit as more than ten seconds, not at least.
    Run(20, 500);
    EXPECT_EQ(m_hero->Played(anim), 0) << "10 s are not yet more than 10 s";
    Run(20);
    EXPECT_EQ(m_hero->Played(anim), 1);
    EXPECT_EQ(g_HeroState.idleTime, 0);
  }
}

// ---- the camera ----

TEST_F(HeroTest, TheCameraStaysPutWhenFreeAndKeepsItsLookPastTheExitView) {
  // A spline that turns from x into z halfway.
  InLevel([] {
    ObSpline* bent = GetSplineObject(SQ_SPLINE_ID);
    const MpVector3D points[3] = {{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}};
    // Two legs of 1000 each, so places below about 0.5 lie on the x leg and 0.8 lies on the z leg.
    bent->curve = MpSplineCreate(3, points, nullptr, nullptr, MP_SPLINE_UNIFORM, 2000);
    return 0;
  });
  g_LevelValues.WorldObjectId = 0;
  ObCamera* camera = Make<ObCamera>(0x40500002, CAMERA_ID);
  g_GameGlobals.MainCamera = camera;
  auto look = [camera] { return InLevel([camera] { return camera->GetOrientationAtVector(); }); };
  auto where = [camera] {
    MpVector3D at = {};
    InLevel([&] { return camera->GetPosition(&at, OB_SPACE_WORLD); });
    return at;
  };

  g_HeroState.splinePos = 0.1f;
  Run(20);
  const MpVector3D early = look(), placed = where();
  EXPECT_NEAR(early.y, 0, 1e-5f);
  EXPECT_GT(std::fabs(early.z), 0.9f) << "from the side of a run along x";
  g_HeroState.freeCamera = 1;
  // Moves the hero on along the first leg; a camera that still followed it would change its x.
  g_HeroState.splinePos = 0.2f;
  Run(20);
  EXPECT_EQ(where().x, placed.x);
  EXPECT_EQ(where().z, placed.z);
  g_HeroState.freeCamera = 0;

  // Pulled forward to 0.3 so that the view freezes while the hero is still on the x leg, leaving
  // the whole turn to show whether the look holds.
  g_MissionPositions.exitViewPos = 0.3f;
  g_HeroState.splinePos = 0.31f;
  Run(20);
  ASSERT_EQ(g_HeroState.exitViewFrozen, 1);
  const MpVector3D frozen = look();
  g_HeroState.splinePos = 0.8f;  // well into the turn
  Run(20);
  const MpVector3D later = look();
  EXPECT_NEAR(later.x, frozen.x, 1e-5f);
  EXPECT_NEAR(later.z, frozen.z, 1e-5f);
  // Both are needed: with the exit view still at 0.3, a hero at 0.8 would be past it and the view
  // would freeze again.
  g_HeroState.exitViewFrozen = 0;
  g_MissionPositions.exitViewPos = 1;
  Run(20);
  EXPECT_GT(std::fabs(look().x - frozen.x), 0.5f) << "unfrozen the view turns with the spline";
}

// ---- a chase mission to its end ----

// Whether each round of lesson 2 of packet 2 was logged completed, in the
// order of the signed-in player's record.
std::vector<bool> SavedRounds() {
  std::vector<bool> completed;
  TALLY* tally = GameTALLY();
  BFUser* user = tally ? tally->GetCurrentUser() : nullptr;
  UtString lessons("Lessons:Zorbit", R0_STRING_ANSI), state("State:1:2", R0_STRING_ANSI);
  UtDict* packet = user ? user->GetContainer("Curriculum", &lessons, nullptr, &state) : nullptr;
  UtData* performance = packet ? user->GetStore()->GetDataRef(packet, ATOM_Performance, 1) : nullptr;
  // Any missing link, from the tally and the signed-in user to the packet and its performance row,
  // gives an empty list. That differs from a list holding one false, so a record never written
  // fails the test's comparison.
  if (!performance || !performance->GetRowCount(nullptr)) return completed;
  for (uint32_t i = 0; i < performance->GetArraySize(nullptr, ATOM_Results, 0); ++i) {
    UtVariant results;
    performance->GetArrayElementValue(nullptr, results, ATOM_Results, 0, i);
    completed.push_back((results.GetU32Value() & RK_RESULT_LESSON_COMPLETED) != 0);
  }
  return completed;
}

// The stores are made before the tally is reset in SetUp, and TearDown resets the tally while they
// still exist, then removes them.
class ChaseMissionTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    stores.Make();
    GameTallyReset();
  }
  void TearDown() override {
    GameTallyReset();
    stores.Remove();
    HeroTest::TearDown();
  }
  // Track 0: this mission, a progress screen, another mission.
  static UtTable* Track() {
    UtTable* table = new UtTable;
    for (uint32_t c = 0; c < 3; ++c) table->AddColumn<UtString>(200 + c);
    for (uint32_t c = 3; c < 6; ++c) table->AddColumn<long>(200 + c);
    const char* rows[3][3] = {{"Add facts", "IceChaseA", "IceChaseA"}, {"Progress", "", ""},
                              {"Add facts", "Warmup", "EarthChaseA"}};
    for (uint32_t r = 0; r < 3; ++r) {
      table->AddRow();
      for (uint32_t c = 0; c < 3; ++c) table->SetStringCell(r, c, GameStr(rows[r][c]));
      // The last column holds 2 and the two before it hold 1, the same in all three rows.
      for (uint32_t c = 3; c < 6; ++c) table->SetS32Cell(r, c, c == 5 ? 2 : 1);
    }
    return table;
  }
  // Frames with the run key held until the hero's state is the one asked
  // for, at most that many.
  static bool RunUntil(int32_t state, int frames) {
    // Looks at the state after a frame, not before it, so at least one frame runs. It does not
    // touch the keys; the caller must already hold the run key.
    for (int i = 0; i < frames; ++i) {
      Run(20);
      if (g_HeroState.moveState == state) return true;
    }
    return false;
  }
  static bool Die() {
    // On a repeated call the hero may still be entering from the last restart, the very state
    // waited for. The caller's check of attemptCount is what tells a new restart from the old one.
    g_HeroState.health = 0;
    return RunUntil(HERO_ENTERING, 100);
  }
  GameTallyStores stores;
};

TEST_F(ChaseMissionTest, ARunDiesRestartsItsRoundsAndReachesTheExitOnce) {
  StartLink();
  MissionRow("IceChaseA");
  g_GameGlobals.LevelSequenceTable[0] = Track();
  FetchMissionContent(0, CONTENT_CHASE, 3);
  ASSERT_TRUE(g_QuestionSet.RoundOpen);
  ASSERT_EQ(g_QuestionSet.QuestionCount, 3u);
  LevelObjectLists& lists = g_LevelObjects;
  lists.gateCount = 3;
  // The loop fills entries 1 to 3, with triggers at 0.2, 0.4 and 0.6 of the spline; entry 0 is
  // left as it was.
  for (uint32_t gate = 1; gate <= 3; ++gate) lists.gates[gate].triggerPos = 0.2f * float(gate);
  lists.splineSpeeds[0] = 20;  // the mission in a few hundred frames
  lists.splineSpeedCount = 1;
  // The spline carries the address of its speed entry as a 32-bit number, which keeps a pointer
  // whole only where addresses fit in 32 bits.
  InLevel([] { return GetSplineObject(SQ_SPLINE_ID)->SetUserData(uint32_t(uintptr_t(g_LevelObjects.splineSpeeds))); });
  // Stands at 0.97, just past the exit position of 0.966. Being a recording object, it merely
  // notes the opening animation it is asked for.
  Make<RecordingHero>(0x204000C5, 0x540, OnSpline(0.97f));
  g_MissionPositions.exitDoorId = 0x540;
  g_MissionPositions.exitDoorOpenAnim = 8;
  g_HeroState.moveState = HERO_ENTERING;
  g_HeroState.splinePos = 0;
  // Added for a gate passed with its question unanswered, and small enough that the run to the
  // exit can't kill the hero.
  g_HeroState.healthWrong = -1;
  SqTraceCapture trace;
  Hold({VK_RIGHT});

  // The run-in, then the first gate's question goes up.
  ASSERT_TRUE(RunUntil(HERO_STAND, 50));
  EXPECT_NEAR(g_HeroState.splinePos, 0.033f, 1e-3f);
  Run(20);  // the held key runs on
  for (int i = 0; i < 100 && !lists.gates[1].passed; ++i) Run(20);
  ASSERT_TRUE(lists.gates[1].passed);
  EXPECT_TRUE(g_GateQuestionOpen);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  // A pick closes the question: the gate's other orb, still there for two
  // seconds, cannot be picked for it too.
  OrbRecord picked;
  picked.answer = ORB_CORRECT;
  PickVerdict(&picked);
  EXPECT_FALSE(g_GateQuestionOpen);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);

  // Three failures: each ends the round not completed, saves the users and
  // begins a new round; the third makes the hero slower.
  for (uint32_t failure = 1; failure <= 3; ++failure) {
    SCOPED_TRACE(failure);
    ASSERT_TRUE(Die());
    EXPECT_EQ(g_HeroState.attemptCount, failure);
    EXPECT_EQ(g_HeroState.health, 100);
    EXPECT_FLOAT_EQ(g_HeroState.splinePos, 0);
    EXPECT_FALSE(lists.gates[1].passed);
    EXPECT_FALSE(g_GateQuestionOpen);
    EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
    // Fatal, because the next check goes through the pointer.
    ASSERT_NE(g_QuestionSet.Connection, nullptr);
    EXPECT_TRUE(g_QuestionSet.Connection->IsInRound()) << "a new round began";
    EXPECT_EQ(SavedRounds(), std::vector<bool>{false}) << "the first round ended not completed";
    // The first two failures keep the full speed; the third lowers it to 7.7e-6 and plays the one
    // sound counted below.
    EXPECT_FLOAT_EQ(g_HeroState.runSpeed, failure < 3 ? 9.69e-6f : 7.7e-6f);
    EXPECT_EQ(Sounded(0x21A0000B), failure < 3 ? 0 : 1);
  }
  EXPECT_EQ(Sounded(0x81A00002), 3);
  EXPECT_FLOAT_EQ(g_HeroState.currentSpeed, 7.7e-6f);

  // The fourth attempt runs past the gates without a pick to the exit.
  ASSERT_TRUE(RunUntil(HERO_EXITING, 600));
  EXPECT_EQ(Sounded(0x81A0001E), 1) << "the exit door opens";
  for (int i = 0; i < 100 && !g_HeroState.exitReported; ++i) Run(20);
  ASSERT_EQ(g_HeroState.exitReported, 1);
  // The first gate opens question 0. The second is reached with it still open, which costs 1
  // health and moves on to question 1; the third does the same and moves on to question 2. So
  // three gates cost two points, 100 - 2 = 98.
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 2) << "two gates passed with their questions open";
  EXPECT_EQ(g_HeroState.health, 98);
  EXPECT_EQ(g_GameGlobals.RowIndex, 1);
  EXPECT_EQ(FrontEndScreen, FRONT_END_MISSION_MAP);
  EXPECT_FALSE(g_QuestionSet.RoundOpen) << "the round ended";
  EXPECT_EQ(g_QuestionSet.Connection, nullptr) << "and the flow closed the mission";
  // Another second past the exit, in which a report made again would move the row index beyond 1.
  Run(20, 50);
  EXPECT_EQ(g_GameGlobals.RowIndex, 1) << "the flow advanced once";
  EXPECT_EQ(SavedRounds(), std::vector<bool>{false}) << "the player's record logs the mission once";
  EXPECT_LE(g_HeroState.splinePos, 0.9999f);
}

}  // namespace
