// The vehicle rides on the real engine, over a ride level built in test
// code with the learning library's own content: the procedure's values by
// level and track, a ride played to its end with the mouse (completing
// once), a time-out's two swings and shots, a wrong hit and the failure
// that only an enemy shot at no health brings, with the restart's round
// calls, the turret's animation by the mouse, and the developer keys.
#include "GameStart.h"
#include "LevelProcedures.h"
#include "SqTraceCapture.h"

#include "VehicleRideFixture.h"

#include <array>
#include <cmath>
#include <set>

namespace {

using namespace ridetest;

constexpr uint32_t SND_ENEMY_FIRES = 0x21A0003F, SND_TIME_OUT = 0x21A00043, SND_WARNING = 0x21A00045;
constexpr uint32_t SND_WRONG = 0x21A00044, SND_CRASH = 0x21A00037;

// Where to put the mouse for the turret's shot to fly through an object:
// the point on the line from the turret through the object that lies 60
// deep in the view, on the screen.
std::pair<int, int> AimAt(uint32_t id) {
  SqScopedHeapId level(RsLevelGetActiveHeap());
  ObCamera* camera = g_GameGlobals.MainCamera;
  MpVector3D eye = {}, at = {}, target = {}, from = {};
  camera->GetPosition(&eye, OB_SPACE_WORLD);
  camera->GetOrientationAt(&at);
  MpVector3DNormalize(&at, &at);
  ObGetPositionObject(id)->GetPosition(&target, OB_SPACE_WORLD);
  ObGetPositionObject(g_VehicleRide.turretId)->GetPosition(&from, OB_SPACE_WORLD);
  MpVector3D toTarget = {}, toFrom = {};
  MpVector3DSubtract(&target, &from, &toTarget);
  MpVector3DSubtract(&from, &eye, &toFrom);
  float k = (60 - MpVector3DDot(&toFrom, &at)) / MpVector3DDot(&toTarget, &at);
  MpVector3D beyond = {from.x + k * toTarget.x, from.y + k * toTarget.y, from.z + k * toTarget.z};
  int x = 0, y = 0;
  float depth = 0;
  camera->WorldToScreen(&beyond, &x, &y, &depth);
  return {x, y};
}

class VehicleRide : public VehicleRideTest {
protected:
  // Fires at the panel and lets the shot fly until it lands.
  static void Shoot(uint32_t panel) {
    auto [x, y] = AimAt(panel);
    Click(x, y);
    FramesUntil(40, [] { return !g_VehicleRide.playerShot.flying; });
  }
  static bool Ready() { return Asking() && g_VehicleRide.rideStopped; }
};

TEST_F(VehicleRide, TheProcedureWritesTheRideOfTheLevelAndTheTrack) {
  StartRide();
  struct Case {
    uint16_t level;
    int32_t track;
    uint32_t vehicleSpline, enemySpline, goal, vehicle;
    int32_t face;
    uint32_t firstMarker, lastMarker, firstLight, lastLight;
    int32_t ride, stopped, end;
  };
  const Case cases[] = {
      {2, 0, 0x1600026, 0x1600027, 0x1000024, 0x20400171, 0x22000009, 0xF0000D, 0xF00004, 0x1000021, 0x1000018, 3, 2, 2},
      {2, 3, 0x1600026, 0x1600027, 0x1000024, 0x204001AC, 0x22000006, 0xF0000D, 0xF00004, 0x1000021, 0x1000018, 6, 5, 4},
      {3, 7, 0x1600025, 0x1600026, 0x1000024, 0x204001AB, 0x22000005, 0xF0000C, 0xF00003, 0x1000023, 0x100001A, 6, 5, 4},
      {3, 6, 0x1600025, 0x1600026, 0x1000024, 0x2040016F, 0x22000008, 0xF0000C, 0xF00003, 0x1000023, 0x100001A, 3, 2, 2},
      {4, 7, 0x1600028, 0x1600029, 0x1000027, 0x204001AD, 0x22000007, 0xF00012, 0xF00009, 0x1000026, 0x100001D, 6, 5, 4},
      {4, 2, 0x1600028, 0x1600029, 0x1000027, 0x20400173, 0x2200000A, 0xF00012, 0xF00009, 0x1000026, 0x100001D, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << "/" << c.track);
    g_GameGlobals.TrackIndex = c.track;
    RsLevelInitInfo info = {c.level, 0, 0};
    {
      SqScopedHeapId level(RsLevelGetActiveHeap());
      SnSoundManager::ReleaseAll();  // as a level change does
      VehicleLevelProc(&info);
    }
    const VehicleRideLevel& ride = g_VehicleLevel;
    EXPECT_EQ(ride.vehicleSplineId, c.vehicleSpline);
    EXPECT_EQ(ride.enemySplineId, c.enemySpline);
    EXPECT_EQ(ride.goalId, c.goal);
    EXPECT_EQ(ride.vehicleType, c.vehicle);
    EXPECT_EQ(ride.hudFaceItem, c.face);
    EXPECT_EQ(g_VehicleStations[0].markerId, c.firstMarker);
    EXPECT_EQ(g_VehicleStations[9].markerId, c.lastMarker);
    EXPECT_EQ(g_VehicleStations[0].lightId, c.firstLight);
    EXPECT_EQ(g_VehicleStations[9].lightId, c.lastLight);
    EXPECT_EQ(ride.rideAnim, c.ride);
    EXPECT_EQ(ride.stoppedAnim, c.stopped);
    EXPECT_EQ(ride.endAnim, c.end);
    EXPECT_EQ(ride.hitAnim, 1);
    EXPECT_EQ(ride.crashAnim, 0);
    EXPECT_EQ(g_HeroState.health, 100);
    EXPECT_EQ(g_LevelValues.MissionKind, 7);
    EXPECT_EQ(g_GameGlobals.CameraMode, 3);
  }
  // The stations' rows are the same in every level.
  EXPECT_FLOAT_EQ(g_VehicleStations[3].orbitAngle, 1.884954f);
  EXPECT_FLOAT_EQ(g_VehicleStations[3].stopFraction, 0.32f);
  EXPECT_FALSE(g_VehicleStations[3].hover);
  EXPECT_TRUE(g_VehicleStations[3].turn);
  EXPECT_FLOAT_EQ(g_VehicleStations[9].stopFraction, 0.86f);
}

// Track 7: ride 6, stopped 5, end 4. Every station's two right panels shot
// down with the mouse; after the tenth the vehicle drives on to 0.999,
// where the mission completes once.
TEST_F(VehicleRide, ARidePlayedWithTheMouseCompletesOnceAtTheEndOfItsSpline) {
  g_GameGlobals.LevelSequenceTable[7] = new UtTable;
  UtTable* track = g_GameGlobals.LevelSequenceTable[7];
  track->AddColumn<UtString>(1);
  track->AddColumn<UtString>(2);
  for (uint32_t row = 0; row < 6; ++row) track->SetStringCell(row, 0, UtString("Progress", R0_STRING_ANSI));
  StartRide(7, 2);
  ASSERT_EQ(g_QuestionSet.QuestionCount, VEHICLE_STATIONS);
  EXPECT_EQ(AnimOf(g_VehicleRide.vehicleId), 6);
  EXPECT_EQ(g_VehicleRide.nextOrbitStop, g_VehicleStations[1].orbitAngle);

  for (int32_t q = 0; q < int32_t(VEHICLE_STATIONS); ++q) {
    SCOPED_TRACE(q);
    ASSERT_TRUE(FramesUntil(400, Ready, 100));
    EXPECT_EQ(g_QuestionSet.CurrentQuestion, q);
    EXPECT_TRUE(g_VehicleRide.vehicleStopped);
    EXPECT_FLOAT_EQ(g_VehicleRide.vehicleFraction, g_VehicleStations[q].stopFraction);
    EXPECT_EQ(AnimOf(g_VehicleRide.vehicleId), 5);
    // The camera waits at the station's angle, 15 out from the centre.
    EXPECT_GE(g_VehicleRide.orbitTravelled, g_VehicleStations[q].orbitAngle);
    MpVector3D eye = {};
    g_GameGlobals.MainCamera->GetPosition(&eye, OB_SPACE_WORLD);
    EXPECT_NEAR(std::hypot(eye.x - CENTRE.x, eye.y - CENTRE.y, eye.z - CENTRE.z), 15, 1e-3);
    // Two wrong answers and the two right ones of the question.
    std::vector<uint32_t> right = Panels(ORB_CORRECT), wrong = Panels(ORB_WRONG);
    ASSERT_EQ(right.size(), 2u);
    ASSERT_EQ(wrong.size(), 2u);
    std::multiset<std::string> labels, answers;
    for (uint32_t i = 0; i < 2; ++i) {
      labels.insert(OrbRecordOf(right[i])->label.GetCString());
      answers.insert(g_QuestionSet.CorrectAnswers[QUESTION_MAX_CORRECT * q + i].GetCString());
    }
    EXPECT_EQ(labels, answers);
    if (q == 0) {
      EXPECT_TRUE(Screen::SaveFrame("vehicle-ride.png"));
      auto rgb = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; };
      EXPECT_GT(Screen::Count([&](uint32_t p) {
                  auto [r, g, b] = rgb(p);
                  return b > 90 && r > 50 && g < r / 2;
                }),
                1000) << "the purple enemy";
      EXPECT_GT(Screen::Count([&](uint32_t p) {
                  auto [r, g, b] = rgb(p);
                  return r > 100 && std::abs(r - g) < 16 && b >= g && b < g + 40;
                }),
                4000) << "its four pale panels";
    }
    for (uint32_t panel : right) Shoot(panel);
    EXPECT_EQ(g_QuestionSet.CorrectPicks, 2u);
    EXPECT_EQ(g_HeroState.health, 100);
    ASSERT_TRUE(FramesUntil(5, [q] { return g_QuestionSet.CurrentQuestion == q + 1; }));
    if (q < 9) {
      EXPECT_EQ(AnimOf(g_VehicleRide.vehicleId), 6);
    }
  }
  EXPECT_EQ(g_VehicleRide.stopFraction, VEHICLE_LAST_STOP);
  EXPECT_EQ(AnimOf(g_VehicleRide.vehicleId), 4);
  EXPECT_EQ(g_VehicleRide.nextOrbitStop, VEHICLE_LAST_ORBIT_STOP);
  EXPECT_TRUE(g_QuestionSet.RoundOpen);
  ASSERT_TRUE(FramesUntil(400, [] { return g_VehicleRide.vehicleStopped; }, 100));
  EXPECT_FLOAT_EQ(g_VehicleRide.vehicleFraction, VEHICLE_LAST_STOP);
  Frames(40, 100);
  EXPECT_FALSE(g_QuestionSet.RoundOpen);
  EXPECT_EQ(g_GameGlobals.RowIndex, 3) << "the game moved on one row, once";
}

// Both right panels left at the time-out: 40 health, the first right panel
// swung at at once, the second after the first swing returns, and an enemy
// shot at the end of each swing.
TEST_F(VehicleRide, ATimeOutWithTwoRightPanelsLeftCostsFortyWithTwoSwingsAndTwoShots) {
  StartRide();
  ASSERT_TRUE(FramesUntil(400, Asking, 100));
  std::vector<uint32_t> right = Panels(ORB_CORRECT);
  ASSERT_EQ(right.size(), 2u);
  Plays();
  uint32_t swings = 0;
  int32_t arm = g_VehicleRide.armState;
  MpMatrix43 turned = {};
  for (int i = 0; i < 300 && (g_QuestionSet.CurrentQuestion == 0 || g_VehicleRide.armState != ArmIdle); ++i) {
    Frame(50);
    if (g_VehicleRide.armState == ArmSwinging && arm != ArmSwinging) {
      ++swings;
      EXPECT_EQ(AnimOf(right[swings - 1]), 3) << swings;
    }
    if (g_VehicleRide.armState == ArmSwinging && g_VehicleRide.armElapsed > 0) turned = ArmMatrix();
    arm = g_VehicleRide.armState;
  }
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  EXPECT_EQ(g_HeroState.health, 60);
  EXPECT_EQ(swings, 2u);
  EXPECT_NE(turned.up.y, 1.0f) << "the arm's bone turned about x while it swung";
  EXPECT_FLOAT_EQ(turned.right.x, 1.0f);
  std::vector<uint32_t> plays = Plays();
  EXPECT_EQ(Count(plays, SND_ENEMY_FIRES), 2u) << "a shot at the end of each swing";
  EXPECT_EQ(Count(plays, SND_TIME_OUT), 1u);
  EXPECT_EQ(Count(plays, SND_WARNING), 1u);
  EXPECT_EQ(g_VehicleRide.restartCountdown, 0) << "health was left: no failure";
  EXPECT_TRUE(FramesUntil(100, [] { return g_VehicleRide.enemyState == EnemySinking; }));
}

// A wrong hit costs 20 and swings the arm; shots that reach the vehicle
// while health is left only shake it; the one that reaches it at 0 fails
// the attempt, which restarts 1200 ms later from station 0 with health
// 100 and a new round.
TEST_F(VehicleRide, AWrongHitCostsTwentyAndOnlyAnEnemyShotAtNoHealthFailsTheAttempt) {
  StartRide();
  {
    // The vehicle is struck 5 above its middle, where the enemy aims.
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ClCollisionShape* shape = ObGetPositionObject(g_VehicleRide.vehicleId)->GetCollisionShape();
    const MpVector3D aimed = {0, 5 / 0.75f, 0};
    ClCollisionShapeSetSphere(shape, &aimed, 2, -1);
  }
  ASSERT_TRUE(FramesUntil(400, Ready, 100));
  Plays();
  struct Case {
    int32_t healthBefore, healthAfter, vehicleAnim;
    bool fails;
  };
  const Case cases[] = {{100, 80, 1, false}, {20, 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.healthBefore);
    g_HeroState.health = c.healthBefore;
    std::vector<uint32_t> wrong = Panels(ORB_WRONG);
    ASSERT_FALSE(wrong.empty());
    Shoot(wrong[0]);
    EXPECT_EQ(g_HeroState.health, c.healthAfter);
    EXPECT_EQ(AnimOf(wrong[0]), 2);
    EXPECT_EQ(OrbRecordOf(wrong[0])->state, ORB_HIDDEN);
    EXPECT_EQ(Count(Plays(), SND_WRONG), 1u);
    ASSERT_TRUE(FramesUntil(60, [] { return g_VehicleRide.enemyShot.flying; }));
    ASSERT_TRUE(FramesUntil(60, [] { return !g_VehicleRide.enemyShot.flying; }));
    EXPECT_EQ(AnimOf(g_VehicleRide.vehicleId), c.vehicleAnim);
    EXPECT_EQ(g_VehicleRide.restartCountdown != 0, c.fails);
    EXPECT_EQ(Count(Plays(), SND_CRASH), c.fails ? 1u : 0u);
  }
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  ASSERT_TRUE(FramesUntil(30, [] { return g_VehicleRide.restartCountdown == 0; }));
  EXPECT_EQ(g_HeroState.health, 100);
  EXPECT_EQ(g_VehicleRide.enemyState, EnemyRising);
  EXPECT_EQ(Panels(ORB_CORRECT).size() + Panels(ORB_WRONG).size(), 4u);
  EXPECT_TRUE(g_QuestionSet.RoundOpen);
  ASSERT_NE(g_QuestionSet.Connection, nullptr);
  EXPECT_TRUE(g_QuestionSet.Connection->IsInRound());
  // The failed round was logged as it ended: a completion now finds an
  // empty round and logs nothing completed.
  CompleteMissionRound();
  Uninit_Engine(nullptr, nullptr);
  SavedRounds rounds = ReadSavedRounds();
  EXPECT_EQ(rounds.count, 1u);
  EXPECT_FALSE(rounds.firstCompleted);
}

TEST_F(VehicleRide, TheTurretsAnimationFollowsTheMouseAndOneShotFliesAtATime) {
  const std::pair<int, int32_t> cases[] = {{0, 4}, {199, 4}, {200, 3}, {599, 3}, {600, 5}, {639, 5}};
  for (auto [x, anim] : cases) EXPECT_EQ(VehicleTurretAnim(x), anim) << x;
  StartRide();
  ASSERT_TRUE(FramesUntil(400, Ready, 100));
  Click(600, 100);
  EXPECT_EQ(AnimOf(g_VehicleRide.turretId), 5);
  EXPECT_TRUE(g_VehicleRide.playerShot.flying);
  Plays();
  Click(100, 100);  // still flying: ignored
  EXPECT_EQ(AnimOf(g_VehicleRide.turretId), 5);
  EXPECT_TRUE(Plays().empty());
  ASSERT_TRUE(FramesUntil(40, [] { return !g_VehicleRide.playerShot.flying; }));
  MpVector3D start = g_VehicleRide.playerShot.rangeOrigin, at = {};
  Drawn(g_VehicleRide.playerShot.shotId)->GetPosition(&at, OB_SPACE_WORLD);
  MpVector3D flown = {};
  MpVector3DSubtract(&at, &start, &flown);
  EXPECT_GE(MpVector3DLengthSquared(&flown), 4800.0f) << "a shot that hits nothing ends at its range";
  EXPECT_FALSE(Drawn(g_VehicleRide.playerShot.shotId)->GetVisibility());

  // The developer overlay of the ride: its aim value's line at y 20, whose
  // lower rows no other line reaches.
  auto yellow = [] {
    return Screen::Count([](uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 80; },
                         24, 30, 10, 200);
  };
  Frame();
  EXPECT_EQ(yellow(), 0);
  DeveloperMode = true;
  g_GameGlobals.InfoDisplay = true;
  Frame();
  EXPECT_GT(yellow(), 20);
  DeveloperMode = false;
  g_GameGlobals.InfoDisplay = false;
}

// Developer keys: C pauses the orbit (no level init clears the pause), N
// skips a question, and past the tenth there is no question to skip.
TEST_F(VehicleRide, TheDeveloperKeysPauseTheOrbitAndSkipQuestionsUpToTheTenth) {
  StartRide();
  DeveloperMode = true;  // after the start, which reads it from the INI
  // The test's window is not the foreground one, so the frames see the
  // program inactive: a key goes to the camera's step directly.
  auto press = [](int key) {
    for (bool down : {true, false}) {
      KeysDown() = down ? std::set<int>{key} : std::set<int>{};
      g_R0SystemState.flags |= R0_SYSTEM_ACTIVE;
      R0DeviceUpdate(R0_DEVICE_KEYBOARD, 0);
      SqScopedHeapId level(RsLevelGetActiveHeap());
      EXPECT_EQ(VehicleDeveloperKeys(g_GameGlobals.MainCamera, 0), 1101);
    }
    Frame();
  };
  press('N');
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  EXPECT_FALSE(g_VehicleRide.rideStopped);
  EXPECT_EQ(g_VehicleRide.enemyState, EnemySinking) << "returned at once from no hover";
  float before = g_VehicleRide.orbitTravelled;
  Frame(100);
  EXPECT_NEAR(g_VehicleRide.orbitTravelled - before, 0.015f, 1e-5) << "0.00015 a millisecond";
  press('C');
  EXPECT_TRUE(DeveloperPause);
  float travelled = g_VehicleRide.orbitTravelled;
  Frames(5);
  EXPECT_EQ(g_VehicleRide.orbitTravelled, travelled);
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    RsLevelInitInfo info = {2, 0, 0};
    SnSoundManager::ReleaseAll();  // as a level change does
    VehicleLevelProc(&info);
  }
  EXPECT_TRUE(DeveloperPause);
  press('C');
  EXPECT_FALSE(DeveloperPause);

  for (int i = 0; i < 10; ++i) press('N');
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 10);
  EXPECT_EQ(AnimOf(g_VehicleRide.vehicleId), g_VehicleLevel.rideAnim);
  for (int i = 0; i < 2; ++i) press('N');
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 10) << "no station past the tenth";
  DeveloperMode = false;
  press('N');
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 10);
  DeveloperPauseReset();
  EXPECT_FALSE(DeveloperPause);
}

}  // namespace
