// The level objects over scripted frames: hazards switching and sounding
// near the hero, a zapper hurting once an on period, timed platforms from a
// random phase, a triggered elevator, one-way gates, doors with and without
// the mission's door table, and the break effect's fade.
#include "GameMath.h"
#include "MissionObjectsSupport.h"

namespace {

class LevelObjectSteps : public MissionObjectsTest {
protected:
  // A platform object with a record from the list, as the mission set-up
  // enters its special platforms.
  static PlatformRecord* Special(uint32_t type, uint32_t id, const MpVector3D& at = {0, 0, 0}) {
    ObAnim* platform = Make<ObAnim>(type, id, at);
    PlatformListAdd(id, PLATFORM_PLAIN);
    return PlatformRecordNext(platform);
  }
  static void Step(int (*step)(ObBase*, uint32_t), uint32_t id) {
    EXPECT_EQ(InLevel([=] { return step(RsResourceManager::GetObject(id), 0); }), OB_STEP_NEXT_NOW);
  }
};

// A hazard switches once more than 2000 ms have gathered since the last
// switch; it sounds only with the hero within the squared distance 250.
TEST_F(LevelObjectSteps, HazardsSwitchEveryTwoSecondsAndSoundOnlyNearTheHero) {
  SqTraceCapture trace;
  PlatformRecord* hazard = Special(0x2040015B, 0x40, {100, 0, 0});
  hazard->hazard = 1;
  ObDraw* hero = MakeHero({110, 0, 0});  // 100 apart squared: near
  std::vector<uint32_t> switches;
  uint8_t was = hazard->hazardOn;
  for (uint32_t frame = 1; frame <= 24; ++frame) {
    if (frame == 12) hero->SetPositionXYZ(120, 0, 0, OB_SPACE_WORLD);  // 400: too far
    Frame(250);
    Step(PlatformStep, 0x40);
    if (hazard->hazardOn != was) switches.push_back(frame), was = hazard->hazardOn;
  }
  EXPECT_EQ(switches, (std::vector<uint32_t>{9, 18}));  // 2250 ms each
  EXPECT_EQ(Sounded(0x81A00030), 1);                   // on, near
  EXPECT_EQ(Sounded(0x81A0002F), 0);                   // off, far
  EXPECT_EQ(hazard->hazardPhase, 6 * 250);
}

// However long the hero stands on it, one on period takes 10 once.
TEST_F(LevelObjectSteps, AZapperHurtsOnceAnOnPeriod) {
  PlatformRecord* zapper = Special(0x204000CF, 0x41);
  zapper->hold = 1;
  zapper->zapperOffTime = 300;
  zapper->zapperOnTime = 1000;
  zapper->zapperTimer = 300;
  MakeHero({0, 0, 0});
  StandOn(0x41);
  g_HeroState.health = 50;
  g_HeroState.moveState = HERO_STAND;
  std::vector<int32_t> health;
  for (uint32_t frame = 0; frame < 28; ++frame) {
    Frame(100);
    Step(ZapperStep, 0x41);
    if (frame % 4 == 3) health.push_back(g_HeroState.health);
  }
  // On at 300 ms for 1000, off for 300, on again at 1600 ms.
  EXPECT_EQ(health, (std::vector<int32_t>{40, 40, 40, 40, 30, 30, 30}));

  zapper->hold = 0;  // not a zapper's record: nothing
  Frame(2000);
  Step(ZapperStep, 0x41);
  EXPECT_EQ(g_HeroState.health, 30);
}

// Without a table row a timed platform starts at a random phase below 2000
// and then alternates 2000 retracted, 4000 extended; a row's record keeps
// its own times; a platform sounds only near the hero, once a guard time.
TEST_F(LevelObjectSteps, TimedPlatformsStartAtARandomPhaseAndAlternate) {
  SqTraceCapture trace;
  GameSetRandomSource([] { return 16384; });  // half of 2000
  TimedPlatformRecord& row = g_LevelObjects.timedPlatforms[7];
  row = {1, 0x51, 1, 0, 1, 300, 300, 300};
  ObAnim* free = Make<ObAnim>(0x2040017D, 0x50, {5, 0, 0});
  ObAnim* tabled = Make<ObAnim>(0x2040017D, 0x51, {5, 0, 0});
  TimedPlatformInit(free, 0);
  TimedPlatformInit(tabled, 0);
  auto* record = reinterpret_cast<TimedPlatformRecord*>(uintptr_t(free->GetUserData()));
  ASSERT_EQ(record, &g_LevelObjects.timedPlatforms[0]);
  EXPECT_EQ(record->timer, 1000);
  EXPECT_EQ(tabled->GetUserData(), uint32_t(uintptr_t(&row)));
  EXPECT_EQ(row.retracted, 0);
  EXPECT_EQ(g_LevelObjects.timedPlatformCount, 2u);
  EXPECT_TRUE(free->GetNoCull());

  ObDraw* hero = MakeHero({0, 0, 0});
  std::vector<uint32_t> flips;
  uint8_t was = record->retracted;
  for (uint32_t frame = 1; frame <= 90; ++frame) {
    if (frame == 75) hero->SetPositionXYZ(30, 0, 0, OB_SPACE_WORLD);  // 900 apart squared: too far
    Frame(100);
    Step(TimedPlatformStep, 0x50);
    if (record->retracted != was) flips.push_back(frame), was = record->retracted;
  }
  EXPECT_EQ(flips, (std::vector<uint32_t>{10, 30, 70, 90}));
  EXPECT_EQ(Sounded(0x81A00038), 2);  // retracted at 10 and 70
  EXPECT_EQ(Sounded(0x81A00037), 1);  // extended at 30, not at 90
}

// The sound guard is shared: a second platform switching in the same frame
// as the first stays silent.
TEST_F(LevelObjectSteps, TimedPlatformsShareOneSoundGuard) {
  SqTraceCapture trace;
  MakeHero({0, 0, 0});
  for (uint32_t id : {0x52u, 0x53u}) {
    ObAnim* platform = Make<ObAnim>(0x2040017D, id, {5, 0, 0});
    TimedPlatformInit(platform, 0);
    reinterpret_cast<TimedPlatformRecord*>(uintptr_t(platform->GetUserData()))->timer = 100;
  }
  Frame(100), Step(TimedPlatformStep, 0x52), Step(TimedPlatformStep, 0x53);  // the second finds 150 ms of guard
  EXPECT_EQ(Sounded(0x81A00038), 1);
  EXPECT_EQ(g_LevelObjects.timedPlatforms[1].retracted, 1);
}

// Standing on it sends a triggered elevator up to its top, where it stops;
// stepping off sends it back down.
TEST_F(LevelObjectSteps, ATriggeredElevatorRisesUnderTheHeroAndSinksWhenLeft) {
  PlatformRecord* lift = Special(0x20400169, 0x42, {30, 2, 4});
  lift->elevator = lift->triggered = 1;
  lift->elevatorMin = 2;
  lift->elevatorMax = 12;
  lift->elevatorY = 2;
  lift->elevatorSpeed = 0.01f;
  lift->home[0] = 30;
  lift->home[2] = 4;
  MakeHero({30, 2, 4});
  auto height = [] {
    MpVector3D at = {};
    Drawn(0x42)->GetPosition(&at, OB_SPACE_WORLD);
    return at.y;
  };
  Frame(100);
  Step(PlatformStep, 0x42);  // nobody on it at the bottom: it stays
  EXPECT_EQ(lift->moving, 0);
  StandOn(0x42);
  Step(PlatformStep, 0x42);  // starts upward
  EXPECT_EQ(lift->moving, 1);
  for (int i = 0; i < 5; ++i) Frame(100), Step(PlatformStep, 0x42);
  EXPECT_FLOAT_EQ(height(), 7);
  EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 5);  // carried
  for (int i = 0; i < 10; ++i) Frame(100), Step(PlatformStep, 0x42);
  EXPECT_FLOAT_EQ(height(), 12);
  EXPECT_EQ(lift->moving, 0);  // stopped at the top under the hero

  StandOn(0);
  g_HeroState.onGround = 0;
  Frame(100), Step(PlatformStep, 0x42);
  EXPECT_EQ(lift->elevatorDown, 1);
  for (int i = 0; i < 12; ++i) Frame(100), Step(PlatformStep, 0x42);
  EXPECT_FLOAT_EQ(height(), 2);
  EXPECT_EQ(lift->moving, 0);
}

// A gate passed closes once; one touched and left on the same side stays
// open.
TEST_F(LevelObjectSteps, AOneWayGateClosesOncePassedAndStaysOpenWhenLeftOnTheSameSide) {
  SqTraceCapture trace;
  MakeSpline(SQ_HERO_SPLINE_TYPE, SQ_SPLINE_ID);
  g_HeroState.heroMainSplineId = SQ_SPLINE_ID;
  ObDraw* hero = MakeHero(OnSpline(0.5f));
  ObAnim* passed = Make<ObAnim>(0x204000D0, 0x60, OnSpline(0.5f));
  ObAnim* left = Make<ObAnim>(0x204000D0, 0x61, OnSpline(0.5f));
  OneWayGateInit(passed, 0);
  OneWayGateInit(left, 0);
  auto* passedRecord = reinterpret_cast<OneWayGateRecord*>(uintptr_t(passed->GetUserData()));
  auto* leftRecord = reinterpret_cast<OneWayGateRecord*>(uintptr_t(left->GetUserData()));
  ASSERT_NE(passedRecord, nullptr);
  EXPECT_EQ(passedRecord->open, 1);

  g_HeroState.facing = 1;
  g_HeroState.splinePos = 0.499f;
  passed->lastCollision = left->lastCollision = hero;
  Step(OneWayGateStep, 0x60);
  Step(OneWayGateStep, 0x61);
  EXPECT_EQ(passedRecord->inside, 1);
  EXPECT_FLOAT_EQ(passedRecord->entryPos, 0.499f);
  passed->lastCollision = left->lastCollision = nullptr;
  Step(OneWayGateStep, 0x61);  // left where it came in
  g_HeroState.splinePos = 0.502f;
  Step(OneWayGateStep, 0x60);
  EXPECT_EQ(passedRecord->open, 0);
  EXPECT_EQ(passedRecord->inside, 0);
  EXPECT_EQ(leftRecord->open, 1);
  EXPECT_EQ(Sounded(0x81A00035), 1);
  Step(OneWayGateStep, 0x60);
  EXPECT_EQ(Sounded(0x81A00035), 1);
}

// Without the mission's door table a door fills the next record; with it
// the record entered in advance is found anywhere among the 512.
TEST_F(LevelObjectSteps, DoorsFillTheNextRecordOrFindTheTablesOwn) {
  ObDraw* plain = Make<ObDraw>(0x204000C0, 0x70);
  InLevel([plain] { DoorInit(plain, 0); });
  const DoorRecord& first = g_LevelObjects.doors[0];
  EXPECT_EQ(plain->GetUserData(), uint32_t(uintptr_t(&first)));
  EXPECT_EQ(first.doorId, 0x70u);
  EXPECT_EQ(first.resetAnim, 1u);
  EXPECT_EQ(first.opensByBackwardShot + first.opensByForwardShot + first.opensBySwitch, 2);
  EXPECT_EQ(g_LevelObjects.doorCount, 1u);

  UtTable table = CellTable({{0x71}}, 1);
  g_MissionValues.Tables[MISSION_DOOR_TABLE] = &table;
  g_MissionValues.TablesLevel = LevelId();
  DoorRecord& entered = g_LevelObjects.doors[300];  // past the count
  entered.doorId = 0x71;
  entered.open = 1;
  ObDraw* listed = Make<ObDraw>(0x204000C0, 0x71);
  ObDraw* unlisted = Make<ObDraw>(0x204000C0, 0x72);
  InLevel([=] {
    DoorInit(listed, 0);
    DoorInit(unlisted, 0);
  });
  g_MissionValues.Tables[MISSION_DOOR_TABLE] = nullptr;
  EXPECT_EQ(listed->GetUserData(), uint32_t(uintptr_t(&entered)));
  EXPECT_EQ(entered.open, 0);
  EXPECT_EQ(unlisted->GetUserData(), 0u);
  EXPECT_EQ(g_LevelObjects.doorCount, 1u);
  EXPECT_TRUE(listed->GetVisibility());
}

// The break effect stays until its timer runs out, then is hidden; the
// last initialised wins.
TEST_F(LevelObjectSteps, TheBreakEffectFadesAsItsTimerRunsOut) {
  ObDraw* first = Make<ObDraw>(0x204001B1, 0x80);
  ObDraw* second = Make<ObDraw>(0x204001B2, 0x81);
  first->SetVisibility(true);
  BreakEffectInit(first, 0);
  second->SetVisibility(true);
  BreakEffectInit(second, 0);
  EXPECT_EQ(g_LevelObjectValues.breakEffectId, 0x81u);
  EXPECT_FALSE(second->GetVisibility());
  second->SetVisibility(true);
  g_LevelObjectValues.breakEffectTimer = 1700;
  Frame(1000), Step(BreakEffectFadeStep, 0x81);
  EXPECT_EQ(g_LevelObjectValues.breakEffectTimer, 700);
  EXPECT_TRUE(second->GetVisibility());
  Frame(1000), Step(BreakEffectFadeStep, 0x81);
  EXPECT_EQ(g_LevelObjectValues.breakEffectTimer, 0);
  EXPECT_FALSE(second->GetVisibility());
}

// A conveyor enters a record of its direction; only a create mission
// scrolls a texture, and the list stays the same in a chase.
TEST_F(LevelObjectSteps, ConveyorsTakeTheirDirectionAndScrollOnlyInACreateMission) {
  for (int32_t kind : {0, 3}) {
    SCOPED_TRACE(kind);
    LevelObjectsClear();
    g_LevelValues.MissionKind = kind;
    ObAnim* back = Make<ObAnim>(0x204000C3, 0x90 + kind);
    ObAnim* forward = Make<ObAnim>(0x204000C4, 0xA0 + kind);
    ConveyorBackInit(back, 0);
    ConveyorForwardInit(forward, 0);
    EXPECT_EQ(g_LevelObjects.platformRecords[0].conveyorForward, 0);
    EXPECT_EQ(g_LevelObjects.platformRecords[1].conveyorForward, 1);
    EXPECT_EQ(g_LevelObjectValues.conveyorScrollBack, kind == 3);
    EXPECT_EQ(g_LevelObjectValues.conveyorScrollForward, kind == 3);
    EXPECT_EQ(back->GetNoCull(), kind == 3);
  }
}

}  // namespace
