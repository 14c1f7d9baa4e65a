// The Starwheel course on the real engine: the ride along tracks of any
// length, the cycle's steering, collisions, destruction and restart, the
// mission's end, the answer orbs and the laser, and the scenery's tables.
#include "StarwheelSupport.h"

#include <algorithm>

namespace {

constexpr uint32_t SND_COLLISION = 0x01A0000B, SND_DESTROYED = 0x01A00001, SND_LASER = 0x01A00000;
constexpr uint32_t SND_CORRECT = 0x01A00006, SND_BEAM = 0x01A00007;
constexpr int32_t ANIM_DESTROYED = 0, ANIM_STRAIGHT = 4;

int Count(const std::vector<uint32_t>& plays, uint32_t sound) { return int(std::count(plays.begin(), plays.end(), sound)); }

class StarwheelRide : public StarwheelTest {
protected:
  static ObAnim* Target(uint32_t i) { return Anim(g_Scenery.targetIds[i]); }
  static void Put(ObPosition* object, const MpVector3D& at) {
    InLevel([&] {
      object->SetPosition(&at, OB_SPACE_WORLD);
      SetObjectShown(object, true);
      return object->SetObjectCollision(true);
    });
  }
  // The world points of the laser through a pixel at two depths.
  static MpVector3D Along(int x, int y, float depth) {
    MpVector3D at = {};
    InLevel([&] { return g_GameGlobals.MainCamera->ScreenToWorld(float(x), float(y), depth, &at); });
    return at;
  }
  // A course whose orbs come into view ahead: its first question is dealt
  // a few frames in, three orbs in lanes across the top of the screen.
  static SqCourse OrbCourse() {
    SqCourse course;
    course.trackLength = 6000;
    course.rideStart = 0.1f;
    course.questions = {{1, 0.1005f, 0}};
    course.targets = {{12, 0.5f, 0.6f}};
    return course;
  }
  void DealTwoCorrectAndADistracter() {
    ASSERT_NO_FATAL_FAILURE(StartCourse(OrbCourse()));
    Question(0, {"6", "6"}, {"7"});
    Run(20, 15);  // dealt, grown, still ahead
    ASSERT_EQ(g_QuestionSet.CurrentQuestion, 0);
    ASSERT_NE(OrbOfKind(ORB_CORRECT, 1), nullptr);
    ASSERT_NE(OrbOfKind(ORB_WRONG), nullptr);
    Plays();
  }
  static void Shoot(const OrbRecord* orb) {
    auto [x, y] = OnScreen(Anim(orb->objectId));
    Click(x, y);
  }
};

// The speed factor 1933 / length keeps the world speed: after the same
// time both cameras have come equally far, so a track twice as long takes
// twice the time, whatever its length.
TEST_F(StarwheelRide, TracksOfDifferentLengthsAreRiddenAtOneWorldSpeed) {
  for (float length : {1933.0f, 3866.0f, 1000.0f}) {
    SCOPED_TRACE(length);
    SqCourse course;
    course.trackLength = length;
    course.questions = {};
    ASSERT_NO_FATAL_FAILURE(StartCourse(course));
    EXPECT_FLOAT_EQ(InLevel(StarwheelSpeedFactor), 1933.0f / length);
    EXPECT_NEAR(g_Starwheel.cameraStop, 1.0f - 0.046f * 1933.0f / length, 1e-6);
    Run(50, 20);
    EXPECT_NEAR(g_Starwheel.ridePos * length, 0.000024f * 1933.0f * 1000.0f, 0.01f);
    MpVector3D onTrack = {};
    InLevel([&] { return GetSplineObject(g_StarwheelCourse.trackSplineId)->GetPositionAt(g_Starwheel.ridePos, &onTrack); });
    EXPECT_NEAR(Where(g_GameGlobals.MainCamera).z, onTrack.z, 0.01f);
    TearDown();
    SetUp();
  }
}

TEST_F(StarwheelRide, AtNoHealthACollisionDestroysTheCycleAndTheAttemptRestarts) {
  SqCourse course;
  course.targets = {{1, 0.5f, 0.6f}};
  course.rideStart = 0.2f;
  ASSERT_NO_FATAL_FAILURE(StartCourse(course));
  EXPECT_FLOAT_EQ(g_Starwheel.steerY, 2.0f);
  Run(20);
  ObAnim* cycle = Cycle();
  ObAnim* rock = Target(0);
  const MpVector3D rockHome = g_Scenery.targetPositions[0];
  EXPECT_GT(rockHome.z, 0.5f * 1933 - 9);  // recorded where it was laid out
  Plays();

  g_HeroState.health = 10;
  Put(rock, Where(cycle));
  Run(20, 2);  // the pass finds it, the next step pays
  EXPECT_EQ(g_HeroState.health, 5);
  Run(20, 30);  // the cooldown passes
  Put(rock, Where(cycle));
  Run(20, 2);
  EXPECT_EQ(g_HeroState.health, 0);
  EXPECT_EQ(AnimId(cycle), ANIM_DESTROYED);
  std::vector<uint32_t> plays = Plays();
  EXPECT_EQ(Count(plays, SND_COLLISION), 2);
  EXPECT_EQ(Count(plays, SND_DESTROYED), 1);

  Run(20, 30);  // well into the destruction, the lean is locked
  float into = AnimOffset(cycle);
  Put(rock, Where(cycle));
  Run(20, 2);
  EXPECT_EQ(g_HeroState.health, 0);
  EXPECT_EQ(AnimId(cycle), ANIM_DESTROYED);
  EXPECT_GT(AnimOffset(cycle), into);
  EXPECT_EQ(Count(Plays(), SND_DESTROYED), 0);

  g_Starwheel.steerY = 1.0f;
  for (int i = 0; i < 60 && g_HeroState.health == 0; ++i) Run(20);
  EXPECT_EQ(g_HeroState.health, 100);
  EXPECT_FLOAT_EQ(g_Starwheel.steerY, 3.0f);
  EXPECT_FLOAT_EQ(g_Starwheel.ridePos, 0.2f);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, -1);
  EXPECT_EQ(AnimId(cycle), ANIM_STRAIGHT);
  MpVector3D home = Where(rock);
  EXPECT_FLOAT_EQ(home.z, rockHome.z);  // back on the track
}

// The steering vector runs from the cycle to the cursor (y up); below a
// squared length of 14 the cycle holds straight.
TEST_F(StarwheelRide, SteeringFollowsTheCursorButNotUnderTheThreshold) {
  struct Case {
    int dx, dy;
    int32_t anim;
    int moveX;  // on the screen: -1, 0, 1
  };
  const Case cases[] = {
      {2, 2, ANIM_STRAIGHT, 0},  // 8: straight
      {3, 3, 1, 1},              // 18: right and down, neither dominant: down
      {-20, -10, 3, -1},         // left and up, left dominant: left
      {20, -30, 6, 1},           // right and up, up dominant: up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    SqCourse course;
    course.questions = {};
    ASSERT_NO_FATAL_FAILURE(StartCourse(course));
    Run(20);
    g_Starwheel.rideSpeed = 0;  // the cycle holds its place on the screen
    Run(20);
    g_Starwheel.steerDirX = g_Starwheel.steerDirY = 0;  // from the first frames' cursor
    auto [x, y] = OnScreen(Cycle());
    ASSERT_GT(y, 300 + 30);
    ASSERT_LT(y, 600 - 30);
    MouseAt(x + c.dx, y + c.dy);
    Run(20);
    EXPECT_EQ(AnimId(Cycle()), c.anim);
    Run(20, 2);
    int moved = OnScreen(Cycle()).first - x;  // towards the cursor on the screen
    EXPECT_EQ((moved > 0) - (moved < 0), c.moveX) << moved;
    TearDown();
    SetUp();
  }
}

TEST_F(StarwheelRide, TheEndIsReportedOnceWhileTheCameraRisesAndTheCycleDwindles) {
  SqCourse course;
  course.questions = {};
  course.rideStart = 0.95f;
  course.rideEnd = 0.96f;  // past the camera stop from the start
  ASSERT_NO_FATAL_FAILURE(StartCourse(course));
  UtTable*& track = g_GameGlobals.LevelSequenceTable[0];
  delete track;
  track = new UtTable;  // five rows that load nothing
  track->AddColumn<unsigned long>(1);
  track->SetRowCount(5);
  g_GameGlobals.RowIndex = 2;
  Run(50);
  float y = Where(g_GameGlobals.MainCamera).y;
  Run(50, 40);
  EXPECT_TRUE(g_Starwheel.finished);
  EXPECT_EQ(g_GameGlobals.RowIndex, 3);  // the flow moved on one row
  EXPECT_GT(Where(g_GameGlobals.MainCamera).y, y + 1);
  EXPECT_FLOAT_EQ(Cycle()->GetScaleVector().x, 0.000001f);
}

TEST_F(StarwheelRide, BothCorrectOrbsShotCostNothing) {
  ASSERT_NO_FATAL_FAILURE(DealTwoCorrectAndADistracter());
  Shoot(OrbOfKind(ORB_CORRECT));
  Shoot(OrbOfKind(ORB_CORRECT));
  EXPECT_EQ(g_QuestionSet.CorrectPicks, 2u);
  std::vector<uint32_t> plays = Plays();
  EXPECT_EQ(Count(plays, SND_CORRECT), 2);
  EXPECT_EQ(Count(plays, SND_LASER), 2);
  Run(20, 100);  // the distracter passes harmlessly
  EXPECT_EQ(g_HeroState.health, 100);
  EXPECT_EQ(OrbOfKind(ORB_WRONG), nullptr);
  EXPECT_EQ(Count(Plays(), SND_BEAM), 0);
}

TEST_F(StarwheelRide, ACorrectOrbLetThroughCostsTenAndLashesTheCycleForFourAndAHalfSeconds) {
  ASSERT_NO_FATAL_FAILURE(DealTwoCorrectAndADistracter());
  Shoot(OrbOfKind(ORB_CORRECT));
  OrbRecord* missed = OrbOfKind(ORB_CORRECT);
  ASSERT_NE(missed, nullptr);
  uint32_t slot = 0;
  while (g_StarwheelOrbs.orbIds[slot] != missed->objectId) ++slot;
  for (int i = 0; i < 100 && missed->answer == ORB_CORRECT; ++i) Run(20);
  EXPECT_EQ(g_HeroState.health, 90);
  EXPECT_EQ(Count(Plays(), SND_BEAM), 1);
  EXPECT_GT(g_StarwheelOrbs.beamTimers[slot], 4400);
  EXPECT_TRUE(Anim(g_StarwheelOrbs.beamIds[slot])->GetVisibility());
  Run(100, 46);
  EXPECT_EQ(g_StarwheelOrbs.beamTimers[slot], 0);
  EXPECT_FALSE(Anim(g_StarwheelOrbs.beamIds[slot])->GetVisibility());
  EXPECT_EQ(g_HeroState.health, 90);
}

TEST_F(StarwheelRide, AHitDistracterCostsTenOnce) {
  ASSERT_NO_FATAL_FAILURE(DealTwoCorrectAndADistracter());
  OrbRecord* wrong = OrbOfKind(ORB_WRONG);
  Shoot(wrong);
  EXPECT_EQ(g_HeroState.health, 90);
  Shoot(wrong);
  EXPECT_EQ(g_HeroState.health, 90);
  EXPECT_EQ(wrong->answer, ORB_NO_ANSWER);
}

// The laser stops at the orb it hits; missing the orbs, it goes through
// every target in line, and with all ten emitters busy a target explodes
// without one.
TEST_F(StarwheelRide, TheLaserStopsAtAnOrbAndOtherwiseDestroysEveryTargetInLine) {
  ASSERT_NO_FATAL_FAILURE(DealTwoCorrectAndADistracter());
  ASSERT_EQ(g_Scenery.targetCount, 12u);
  OrbRecord* orb = OrbOfKind(ORB_CORRECT);
  auto [x, y] = OnScreen(Anim(orb->objectId));
  const MpVector3D behind = Along(x, y, 60);
  Put(Target(0), behind);
  Click(x, y);
  EXPECT_EQ(orb->answer, ORB_NO_ANSWER);
  EXPECT_EQ(AnimId(Target(0)), 1);

  for (uint32_t i = 0; i < 12; ++i) Put(Target(i), Along(400, 450, 40.0f + 10.0f * float(i)));
  Run(10);
  Plays();
  Click(400, 450);
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(AnimId(Target(i)), 0) << i;
  int busy = 0;
  for (int32_t timer : g_Scenery.emitterTimers) busy += timer > 0;
  EXPECT_EQ(busy, 10);
  std::vector<uint32_t> plays = Plays();
  int targetSounds = 0;
  for (uint32_t sound = 0x01A00002; sound <= 0x01A00005; ++sound) targetSounds += Count(plays, sound);
  EXPECT_EQ(targetSounds, 12);
  Run(100, 5);
  for (int32_t timer : g_Scenery.emitterTimers) EXPECT_EQ(timer, 0);
  Run(100, 20);
  EXPECT_FALSE(Target(0)->GetVisibility());  // its explosion ended
}

// Counts come from the tables: ten rows at most, the question positions
// stop at forty, a count below 1 places nothing, flying members stop at
// 500, and a group's marker does not fly.
TEST_F(StarwheelRide, LayoutTablesPlaceWithinTheirLimits) {
  struct Case {
    std::vector<SqCourseRow> groups;
    uint32_t flyers;
  };
  const Case cases[] = {
      {{}, 0},
      {{{2, 0.2f, 0.4f}}, 4},
      {{{-3, 0.2f, 0.4f}, {0, 0.2f, 0.4f}}, 0},
      {{{600, 0.2f, 0.8f}}, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flyers);
    SqCourse course;
    course.rideStart = 0.1f;
    course.groups = c.groups;
    course.questions = std::vector<SqCourseRow>(12, {5, 0.2f, 0.01f});
    course.targets = std::vector<SqCourseRow>(12, {1, 0.3f, 0.4f});
    ASSERT_NO_FATAL_FAILURE(StartCourse(course));
    EXPECT_EQ(g_Starwheel.questionPosCount, 40u);
    EXPECT_FLOAT_EQ(g_Starwheel.questionPos[39], 0.2f + 0.04f);
    EXPECT_EQ(g_Scenery.targetCount, 10u);
    ASSERT_EQ(g_Scenery.flyerCount, c.flyers);
    Run(20);
    uint32_t launched = 0;
    for (uint32_t i = 0; i < g_Scenery.flyerCount; ++i) launched += g_Scenery.flyers[i].launched;
    if (c.flyers == 4) {
      EXPECT_EQ(launched, 2u);  // the first group launches at 0.2 - 0.14, the second at 0.3 - 0.14
      const DebrisRecord& flyer = g_Scenery.flyers[0];
      MpVector3D before = Where(InLevel([&] { return ObGetPositionObject(flyer.objectId); }));
      Run(20);
      MpVector3D after = Where(InLevel([&] { return ObGetPositionObject(flyer.objectId); }));
      MpVector3D moved;
      MpVector3DSubtract(&after, &before, &moved);
      EXPECT_NEAR(MpVector3DLength(&moved), 0.04f * 20, 1e-3);
      EXPECT_GT(MpVector3DDot(&moved, &flyer.direction), 0);
    } else if (c.flyers == 0) {
      EXPECT_EQ(launched, 0u);
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
