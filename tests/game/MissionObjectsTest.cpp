// A mission level's objects: the reset's positions with and without the
// level's group and hero spline, the decoration's spline sections, the gate
// table, the lists' capacities and the spline speeds.
#include "LevelProcedures.h"
#include "MissionObjectsSupport.h"

namespace {

class MissionReset : public MissionObjectsTest {
protected:
  // A group of the hero's spline, a start marker at 0.1 and an exit marker
  // at 0.8 (both well above the spline), and an exit door.
  ObGroup* MarkedGroup() {
    ObGroup* group = Make<ObGroup>(0x00B00001, 0x600);
    ObSpline* spline = MakeSpline(SQ_HERO_SPLINE_TYPE, SQ_SPLINE_ID);
    AddMembers(group, {spline, Make<ObPosition>(0x80200001, 0x601, OnSpline(0.1f, 40)),
                       Make<ObPosition>(0x80200002, 0x602, OnSpline(0.8f, 40)),
                       Make<ObDraw>(0x204000C5, 0x603, OnSpline(0.9f))});
    return group;
  }
};

// Without a group the kind's positions stay, the exit position doubles as
// the exit view, and the missing spline is reported with the reset going on.
TEST_F(MissionReset, WithoutAGroupTheKindsPositionsStayAndTheMissingSplineIsReported) {
  struct Case {
    int32_t kind;
    float runInEnd, exitPos, exitEnd, startPos, minPos, speed, distance;
    int32_t moveState;
  };
  for (const Case& c : {Case{0, 0.033f, 0.966f, 0.998f, 0.033f, 0, 9.69e-6f, 33, HERO_ENTERING},
                        Case{3, 0.99f, 0, 0.99f, 0, 0.008f, 8.238723e-6f, 40.49f, HERO_STAND}}) {
    SCOPED_TRACE(c.kind);
    HeroStateReset();
    Boxes().clear();
    g_LevelValues.MissionKind = c.kind;
    g_LevelValues.HeroMainSplineType = SQ_HERO_SPLINE_TYPE;
    g_LevelValues.LevelGroupId = 0;
    g_LevelValues.FloorHeight = 4;
    g_LevelObjects.platformCount = 7;
    g_LevelObjects.timedPlatforms[3].objectId = 9;
    InLevel(MissionObjectsReset);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"1:Can't find zorbits main spline"});
    const MissionPositions& m = g_MissionPositions;
    EXPECT_FLOAT_EQ(m.runInEnd, c.runInEnd);
    EXPECT_FLOAT_EQ(m.exitPos, c.exitPos);
    EXPECT_FLOAT_EQ(m.exitViewPos, c.exitPos);
    EXPECT_FLOAT_EQ(m.exitEndPos, c.exitEnd);
    EXPECT_EQ(m.exitDoorId, NO_EXIT_DOOR);
    EXPECT_FLOAT_EQ(g_HeroState.startSplinePos, c.startPos);
    EXPECT_FLOAT_EQ(g_HeroState.minSplinePos, c.minPos);
    EXPECT_EQ(g_HeroState.moveState, c.moveState);
    EXPECT_FLOAT_EQ(g_HeroState.runSpeed, c.speed);
    EXPECT_FLOAT_EQ(g_HeroState.currentSpeed, c.speed);
    EXPECT_FLOAT_EQ(g_HeroState.cameraDistance, c.distance);
    EXPECT_EQ(g_LevelValues.FloorHeight, 0);
    EXPECT_EQ(g_LevelObjects.platformCount, 0u);
    EXPECT_EQ(g_LevelObjects.timedPlatforms[3].objectId, 0u);
    EXPECT_EQ(g_LevelObjects.timedPlatforms[3].family, 1u);
    EXPECT_EQ(g_RobotList.firstType.hit, 11u);
    EXPECT_EQ(g_RobotList.otherTypes.run, 7u);
  }
}

// The group's spline becomes every unset spline of the hero; the markers
// are projected at the spline's middle height; no exit-view marker: the
// exit position is the view's.
TEST_F(MissionReset, TheGroupsMarkersAreProjectedOntoTheHerosSpline) {
  for (int32_t kind : {0, 3}) {
    SCOPED_TRACE(kind);
    g_LevelValues.MissionKind = kind;
    g_LevelValues.HeroMainSplineType = SQ_HERO_SPLINE_TYPE;
    g_LevelValues.LevelGroupId = 0;
    Boxes().clear();
    InLevel(MissionObjectsReset);
    Boxes().clear();
    g_MissionPositions.exitViewPos = 0;  // as the reset has it before it reads a group
    ObGroup* group = MarkedGroup();
    InLevel([group] { MissionObjectsTakeGroup(group); });
    EXPECT_TRUE(Boxes().empty());
    const HeroState& hero = g_HeroState;
    EXPECT_EQ(hero.heroMainSplineId, SQ_SPLINE_ID);
    EXPECT_EQ(hero.startSplineId, SQ_SPLINE_ID);
    EXPECT_EQ(hero.currentSplineId, SQ_SPLINE_ID);
    EXPECT_EQ(hero.mainSplineId, SQ_SPLINE_ID);
    EXPECT_NEAR(hero.startSplinePos, 0.1f, 0.0002f);
    EXPECT_NEAR(hero.minSplinePos, 0.1f, 0.0002f);
    EXPECT_NEAR(g_MissionPositions.runInEnd, 0.1f, 0.0002f);
    EXPECT_NEAR(g_MissionPositions.exitPos, 0.8f, 0.0002f);
    EXPECT_FLOAT_EQ(g_MissionPositions.exitViewPos, g_MissionPositions.exitPos);
    EXPECT_EQ(g_MissionPositions.exitDoorId, 0x603u);
    EXPECT_EQ(g_MissionPositions.exitDoorOpenAnim, 8u);
    EXPECT_EQ(g_MissionPositions.exitDoorKind, 1u);
  }
}

// Decoration goes into tenths of the spline; a member at the very end lands
// in the last section (not past it); markers and the spline stay out;
// sections 2 to 9 are hidden in a chase; every member leaves the group.
TEST_F(MissionReset, DecorationIsSortedIntoTenSectionsAndTheEndIsInTheLast) {
  g_LevelValues.MissionKind = 0;
  g_LevelValues.HeroMainSplineType = SQ_HERO_SPLINE_TYPE;
  ObGroup* group = Make<ObGroup>(0x00B00001, 0x600);
  AddMembers(group, {MakeSpline(SQ_HERO_SPLINE_TYPE, SQ_SPLINE_ID), Make<ObPosition>(0x80200001, 0x601, OnSpline(0.05f))});
  const MpVector3D places[] = {OnSpline(0.005f, 5), OnSpline(0.07f, 5), OnSpline(0.15f, 5),
                               OnSpline(0.55f, 5),  OnSpline(1.0f, 5),  {2100, 5, 0}};
  for (uint32_t i = 0; i < 6; ++i) {
    ObDraw* drawn = Make<ObDraw>(0x2030000C, 0x700 + i, places[i]);
    drawn->SetVisibility(true);
    AddMembers(group, {drawn});
  }
  g_HeroState.heroMainSplineId = SQ_SPLINE_ID;
  g_MissionPositions.levelGroupId = 0x600;
  g_MissionPositions.groupLevel = LevelId();
  g_MissionValues.SectionWindow = 4;
  InLevel(SplineSectionsSort);

  const LevelObjectLists& lists = g_LevelObjects;
  const uint32_t counts[10] = {2, 1, 0, 0, 0, 1, 0, 0, 0, 2};
  for (uint32_t s = 0; s < 10; ++s) EXPECT_EQ(lists.sectionCounts[s], counts[s]) << s;
  EXPECT_EQ(lists.sections[9][0], 0x704u);
  EXPECT_EQ(lists.sections[9][1], 0x705u);
  EXPECT_EQ(g_MissionValues.SectionWindow, 0);
  for (uint32_t i = 0; i < group->GetMemberCount(); ++i) EXPECT_EQ(group->GetMemberAt(i), nullptr) << i;
  EXPECT_TRUE(Drawn(0x700)->GetVisibility());
  EXPECT_TRUE(Drawn(0x702)->GetVisibility());  // section 1
  EXPECT_FALSE(Drawn(0x703)->GetVisibility());
  EXPECT_FALSE(Drawn(0x704)->GetVisibility());

  InLevel([] { SplineSectionShow(9, true); });
  EXPECT_TRUE(Drawn(0x704)->GetVisibility());
  EXPECT_TRUE(Drawn(0x704)->IsActive());
  g_LevelValues.MissionKind = 3;  // only a chase shows and hides its sections
  InLevel([] { SplineSectionShow(9, false); });
  EXPECT_TRUE(Drawn(0x704)->GetVisibility());
}

// The first row of each gate number gives its entry; a gate without a row
// stays empty; the trigger is projected, then taken out of the queue.
TEST_F(MissionReset, TheGateTableFillsEachGateFromItsFirstRow) {
  InLevel(GateTableSetup);
  EXPECT_EQ(g_LevelObjects.gateCount, 1u);  // no table

  MakeSpline(SQ_HERO_SPLINE_TYPE, SQ_SPLINE_ID);
  g_HeroState.heroMainSplineId = SQ_SPLINE_ID;
  ObDraw* trigger = Make<ObDraw>(0x80200004, 0x816, OnSpline(0.5f, 7));
  InLevel([trigger] { return EvEventManager::ActivateObject(trigger); });
  UtTable table = CellTable({{2, 0x821, 0x822, 0x823, 0x824, 0x825, 0x826},
                              {1, 0x811, 0x812, 0x813, 0x814, 0x815, 0x816},
                              {1, 0x911, 0x912, 0x913, 0x914, 0x915, 0x916}},
                             7);
  g_MissionValues.Tables[MISSION_GATE_TABLE] = &table;
  g_MissionValues.TablesLevel = LevelId();
  InLevel(GateTableSetup);
  g_MissionValues.Tables[MISSION_GATE_TABLE] = nullptr;

  const LevelObjectLists& lists = g_LevelObjects;
  EXPECT_EQ(lists.gateCount, 3u);
  const GateEntry& first = lists.gates[1];
  EXPECT_EQ(first.firstOrbId, 0x811u);
  EXPECT_EQ(first.firstCompanionId, 0x812u);
  EXPECT_EQ(first.secondOrbId, 0x813u);
  EXPECT_EQ(first.secondCompanionId, 0x814u);
  EXPECT_EQ(first.gateId, 0x815u);
  EXPECT_EQ(first.triggerId, 0x816u);
  EXPECT_NEAR(first.triggerPos, 0.5f, 0.0002f);
  EXPECT_FALSE(trigger->IsActive());
  EXPECT_EQ(lists.gates[2].gateId, 0x825u);
  EXPECT_EQ(lists.gates[3].gateId, 0u);
}

// The tables hold only for the level that set them.
TEST_F(MissionReset, AnotherLevelsTablesAreNotRead) {
  UtTable table = CellTable({{1, 1, 2, 3, 4, 5, 6}}, 7);
  g_MissionValues.Tables[MISSION_GATE_TABLE] = &table;
  g_MissionValues.TablesLevel = 2;
  EXPECT_EQ(MissionTable(MISSION_GATE_TABLE), nullptr);
  g_MissionValues.Tables[MISSION_GATE_TABLE] = nullptr;
}

// No list takes more than it holds: what does not fit is left out, traced.
TEST_F(MissionReset, FullListsLeaveTheirOverflowOutAndTraceIt) {
  SqTraceCapture trace;
  for (uint32_t i = 0; i <= PLATFORM_CAPACITY; ++i) {
    ObDraw* block = Make<ObDraw>(0x204000AD, 0x1000 + i);
    BreakableBlockInit(block, 0);
    TimedPlatformInit(block, 0);
    InLevel([block] { DoorInit(block, 0); });
  }
  ObAnim* gate = nullptr;
  for (uint32_t i = 0; i <= ONE_WAY_GATE_CAPACITY; ++i) OneWayGateInit(gate = Make<ObAnim>(0x204000D0, 0x2000 + i), 0);
  const LevelObjectLists& lists = g_LevelObjects;
  EXPECT_EQ(lists.platformCount, PLATFORM_CAPACITY);
  EXPECT_EQ(lists.platformRecordCount, PLATFORM_CAPACITY);
  EXPECT_EQ(lists.doorCount, DOOR_CAPACITY);
  EXPECT_EQ(lists.timedPlacementCount, TIMED_PLATFORM_CAPACITY);
  EXPECT_EQ(lists.timedPlatformCount, TIMED_PLATFORM_CAPACITY);
  EXPECT_EQ(lists.oneWayGateCount, ONE_WAY_GATE_CAPACITY);
  EXPECT_EQ(Drawn(0x1000 + PLATFORM_CAPACITY)->GetUserData(), 0u);
  EXPECT_EQ(gate->GetUserData(), 0u);
  EXPECT_EQ(SqTraceCapture::Count("list is full"), 5);

  // A gate table of more than 119 gates fills 1 to 119.
  std::vector<std::vector<unsigned long>> rows;
  for (unsigned long g = 1; g <= 130; ++g) rows.push_back({g, g, g, g, g, g, 0});
  UtTable table = CellTable(rows, 7);
  g_MissionValues.Tables[MISSION_GATE_TABLE] = &table;
  g_MissionValues.TablesLevel = LevelId();
  InLevel(GateTableSetup);
  g_MissionValues.Tables[MISSION_GATE_TABLE] = nullptr;
  EXPECT_EQ(lists.gateCount, GATE_TABLE_SIZE - 1);
  EXPECT_EQ(lists.gates[119].gateId, 119u);
}

// A spline 1933 long runs at 1.0; a full list gives no slot (factor 1.0,
// traced) until a level's procedure empties it.
TEST_F(MissionReset, SplineSpeedsComeFromTheLengthAndAFullListGivesNoSlot) {
  SqTraceCapture trace;
  ObSpline* standard = MakeSpline(0x00A00001, 0x900);
  SplineSpeedInit(standard, 0);
  EXPECT_FLOAT_EQ(InLevel([] { return SplineSpeedFactor(0x900); }), 1.0f);
  ObSpline* half = MakeSpline(0x00A00002, 0x901, 966.5f);
  SplineSpeedInit(half, 0);
  EXPECT_FLOAT_EQ(InLevel([] { return SplineSpeedFactor(0x901); }), 2.0f);
  for (uint32_t i = 2; i < SPLINE_SPEED_CAPACITY; ++i) SplineSpeedInit(half, 0);
  ObSpline* late = MakeSpline(0x00A00003, 0x902, 100);
  SplineSpeedInit(late, 0);
  EXPECT_EQ(late->GetUserData(), 0u);
  EXPECT_FLOAT_EQ(InLevel([] { return SplineSpeedFactor(0x902); }), 1.0f);
  EXPECT_EQ(SqTraceCapture::Count("spline-speed list is full"), 1);

  VehicleLevelProc(nullptr);  // a level's procedure starts: the list is empty again
  SplineSpeedInit(late, 0);
  EXPECT_FLOAT_EQ(InLevel([] { return SplineSpeedFactor(0x902); }), 19.33f);
  EXPECT_EQ(g_LevelObjects.splineSpeedCount, 1u);
}

}  // namespace
