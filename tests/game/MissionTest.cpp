// Missions set themselves up on the real engine: the chase and create
// procedures' values, tables and slow-machine removals (called with each
// level's id while level 5 is active, whose archive holds the tables), the
// robot table's records, the chase verdicts and the create deal, sum and
// timers over orbs made from standard drawn objects, the HUD's texts and
// meter colours, and the Starwheel variant keys. Plays are read from the
// sound manager's trace of the sound it was asked for.
#include "AnswerOrbs.h"
#include "ChaseRobot.h"
#include "ContentFetch.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelProcedures.h"
#include "MissionHud.h"
#include "MissionPlatforms.h"
#include "MissionSetup.h"
#include "ObCreate.h"
#include "ObDraw.h"
#include "QuestionSet.h"
#include "R0InputDevice.h"
#include "R0System.h"

#include "MissionLevelSupport.h"
#include "GameTestSupport.h"

#include <algorithm>
#include <cstring>

namespace {

// Ids given to MakeOrb's objects come from creating this type, so the tests need no level art of
// their own.
constexpr uint32_t SPHERE = 0x40700003;  // the engine's standard drawn object
// The scripted time that Clock hands to the event manager. It is file-wide and not reset between
// tests, so ClockStart lines it up again before a test counts milliseconds.
uint32_t s_now = 1000;
uint32_t Clock() { return s_now; }
int s_draw = 0;
// Stands in for the random source, so a test picks the outcome of a coin or a random phase by
// setting s_draw first.
int Draw() { return s_draw; }
// Not a vector: the level heap is current when the keys change.
int s_held[2] = {};
// Has the shape of GetAsyncKeyState: the high bit of 0x8001 says the key is down now and the low
// bit that it was pressed since the last call. Key 0 is refused first, because an empty slot in
// s_held is 0 and would otherwise match it.
SHORT WINAPI HeldKeys(int key) { return key && (key == s_held[0] || key == s_held[1]) ? SHORT(0x8001) : 0; }

// Makes the ANSI kind explicit, so that plain literals can fill the wide-capable string fields of
// the globals.
UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }
std::string Ansi(UtString text) { return text.GetCString(); }

// The shared fixture. A test calls StartLevel first, then RunProcedure or direct engine calls, and
// reads the results from the global records and the trace. Since those records are global, they
// are reset both before and after each test.
class MissionTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    MissionRecordsReset();
    // Clock is installed for the whole test, but time moves only when a test changes s_now and
    // updates the clock, as ClockStart and Frame do.
    EvEventManager::SetTimeSource(Clock);
  }
  void TearDown() override {
    // The sink goes first, so nothing logged during the rest of the teardown lands in g_sqTrace.
    R0DebugSetSink(nullptr);
    // StartLevel made the level's heap current. The global heap has to be current again before the
    // base class takes the level down, or later allocations would still be aimed at the level's
    // heap.
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    EvEventManager::SetTimeSource(nullptr);
    MissionRecordsReset();
    GameLevelTest::TearDown();
  }
  // Level 5 active with these of its tables (by the low bits of their ids).
  void StartLevel(const std::map<uint32_t, ArcData>& tables = {}) {
    // The archives are written before Start, since the level has to find its tables in them when
    // they are loaded.
    WriteArchives({}, tables);
    Start(5);
    // From here on, allocations go to the level's heap, as they would in play. Containers that
    // grow after this point use it too if they allocate through the engine, which is why s_held is
    // a plain array.
    R0MemorySetHeapID(RsLevelGetActiveHeap());
    R0DebugSetSink(SqTraceSink);
    // Cleared after the level has started, so the counts and orders checked later begin with the
    // test's own actions.
    g_sqTrace.clear();
  }
  // The level number goes in through the info record rather than the active level, so one started
  // level can serve the procedures of many. SubMode is set before the call because the procedure
  // chooses its values and tables by it.
  static void RunProcedure(uint16_t level, int32_t subMode) {
    g_GameGlobals.SubMode = subMode;
    RsLevelInitInfo info = {level, 0, 0};
    MissionLevelProc(&info);
  }
  // Every sound asked for since the last call, in order.
  static std::vector<uint32_t> Plays() {
    std::vector<uint32_t> plays;
    // "Last sound = " is 13 characters long, so substr(13) leaves the id alone, which is read as
    // hexadecimal.
    for (const std::string& line : SqTraceLines({"Last sound = "}))
      plays.push_back(uint32_t(std::stoul(line.substr(13), nullptr, 16)));
    // This drops the whole trace, not just the sound lines. A test that also wants other trace
    // lines must read them before it calls Plays.
    g_sqTrace.clear();
    return plays;
  }
  // The scripted clock takes over from wherever the engine's stands.
  static void ClockStart() {
    // One millisecond past the engine's present time, so the switch to the scripted clock never
    // looks like time running backwards.
    s_now = EvEventManager::GetMilliseconds() + 1;
    EvEventManager::UpdateClock(0);
  }
  static void Frame(uint32_t ms) {
    // Time is moved first and the clock updated second, so the step that follows sees exactly ms
    // milliseconds gone by.
    s_now += ms;
    EvEventManager::UpdateClock(0);
  }
  // A standard drawn object made an answer orb.
  static OrbRecord* MakeOrb() {
    ObBase* object = ObCreateObject(SPHERE);
    // EXPECT is used with a plain return because gtest's ASSERT macros work only in functions that
    // return void. Callers therefore have to check for nullptr themselves.
    EXPECT_NE(object, nullptr);
    if (!object) return nullptr;
    uint32_t id = uint32_t(object->GetID());
    // OrbInit must succeed before OrbRecordOf can find a record under this id.
    EXPECT_EQ(OrbInit(id), 0);
    return OrbRecordOf(id);
  }
};

// ---- level procedures ----

TEST_F(MissionTest, LevelValuesComeFromTheLevelsRowAndSubMode) {
  StartLevel();
  struct Case {
    uint16_t level;
    int32_t subMode;
    int32_t kind;
    uint32_t start, main, heroMain, group;
    float floor;
    uint32_t breakEffect, soundTable;
  };
  const Case cases[] = {
      {5, 2, 0, 0, 0, 0xA00005, 0xB00027, -100, 0x204001B1, 0},
      {8, 1, 3, 0xA00003, 0xA00001, 0xA00002, 0xB00015, 0, 0, 0},  // the rotated create level
      {11, 1, 0, 0, 0, 0xA00003, 0xB0000E, 0, 0x204001B1, 0x1C00001},
      {14, 0, 3, 0xA00001, 0xA00002, 0xA00003, 0xB00004, 0, 0, 0},  // no floor value: the reset's 0
      {17, 0, 0, 0, 0, 0xA00004, 0xB0001C, -50, 0x204001B2, 0},
      {22, 2, 3, 0xA00001, 0xA00002, 0xA00003, 0xB0000E, -50, 0, 0},
  };
  // The cases run one after another on the same globals, so a value that a level fails to set
  // would show up as the previous level's.
  for (const Case& c : cases) {
    LevelValuesReset();
    // Set after LevelValuesReset on purpose: level 14 expects 0 although its row has no floor
    // value, which holds only if the procedure does a reset of its own before it fills in the row.
    g_LevelValues.FloorHeight = 7;  // the last level's
    RunProcedure(c.level, c.subMode);
    EXPECT_EQ(g_LevelValues.MissionKind, c.kind) << c.level;
    EXPECT_EQ(g_LevelValues.StartSplineType, c.start) << c.level;
    EXPECT_EQ(g_LevelValues.MainSplineType, c.main) << c.level;
    EXPECT_EQ(g_LevelValues.HeroMainSplineType, c.heroMain) << c.level;
    EXPECT_EQ(g_LevelValues.LevelGroupId, c.group) << c.level;
    EXPECT_EQ(g_LevelValues.FloorHeight, c.floor) << c.level;
    EXPECT_EQ(g_LevelValues.BreakEffectType, c.breakEffect) << c.level;
    EXPECT_EQ(g_LevelValues.LevelSoundTableId, c.soundTable) << c.level;
    EXPECT_EQ(g_LevelValues.WorldObjectId, 0x1300000u) << c.level;
    // The camera follows the mission kind, not the level: kind 0 expects 33 and 6.75, while the
    // kind 3 rows expect 40.49 and 10.
    EXPECT_FLOAT_EQ(g_MissionValues.CameraDistance, c.kind == 0 ? 33.0f : 40.49f) << c.level;
    EXPECT_FLOAT_EQ(g_MissionValues.CameraHeightOffset, c.kind == 0 ? 6.75f : 10.0f) << c.level;
  }
  // The set-up's own trace, exactly.
  EXPECT_EQ(SqTraceLines({"Init_"}).back(), "Init_~~LevelName~~... Executed.");  // the sink drops the line end
}

// Unknown ids only trace, so the traces list what a slow machine removes.
TEST_F(MissionTest, ASlowMachineRemovesTheLevelsListInOrder) {
  StartLevel();
  // A global switch, so it is turned off again below, where the same procedure must then remove
  // nothing.
  SlowMachine = true;
  struct Case {
    uint16_t level;
    size_t count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {6, 57, "1000001", "1000023"}, {9, 1, "f00001", "f00001"}, {7, 16, "f00001", "1000013"},
      {18, 27, "f0001d", "f0001b"},  {5, 9, "f00005", "f00001"},
  };
  for (const Case& c : cases) {
    // The count is per level, so the lines of the previous case have to go first.
    g_sqTrace.clear();
    RunProcedure(c.level, 0);
    std::vector<std::string> removed = SqTraceLines({"unknown object id:"});
    // ASSERT rather than EXPECT, since front and back on an empty list would be undefined.
    ASSERT_EQ(removed.size(), c.count) << c.level;
    EXPECT_EQ(removed.front(), std::string("unknown object id:") + c.first) << c.level;
    EXPECT_EQ(removed.back(), std::string("unknown object id:") + c.last) << c.level;
  }
  // Level 6 removed 57 objects above. With the switch off the same call must not touch the list at
  // all.
  SlowMachine = false;
  g_sqTrace.clear();
  RunProcedure(6, 0);
  EXPECT_TRUE(SqTraceLines({"unknown object id:"}).empty());
}

// A robot table: column 0 the type, 1 the behaviour, 2 to 11 signed cells.
struct RobotRow {
  const char* behaviour;
  // cells[i] belongs to column i + 2: cells[0] is column 2 and cells[9], the hand-over question,
  // is column 11.
  int32_t cells[10];  // columns 2 to 11
};
ArcData RobotTable(const std::vector<RobotRow>& rows) {
  std::vector<ArcColumn> columns = {{1, ArcValue::U32, {}, {}}, {2, ArcValue::STRING, {}, {}}};
  // Column ids are one higher than the column's index, so column 11 has id 12. Column 2 is the one
  // unsigned column among these ten, and the cell loop below has to make the same choice or the
  // value would not match its column's type.
  for (uint32_t c = 2; c <= 11; ++c) columns.push_back({1 + c, c == 2 ? ArcValue::U32 : ArcValue::S32, {}, {}});
  for (const RobotRow& row : rows) {
    columns[0].cells.push_back(ArcValue::U(SPHERE));
    columns[1].cells.push_back(ArcValue::Text(row.behaviour));
    for (uint32_t c = 2; c <= 11; ++c)
      columns[c].cells.push_back(c == 2 ? ArcValue::U(uint32_t(row.cells[0])) : ArcValue::S(row.cells[c - 2]));
  }
  return ArcTableBlock(columns, true);
}
// All cells are zero, so these tables differ in nothing but their row count, which is what the
// tests recognise them by.
ArcData PathRobots(uint32_t n) { return RobotTable(std::vector<RobotRow>(n, RobotRow{"Path", {}})); }

// The two robot tables have 2 and 3 rows, so the robot count tells which of them was loaded, or 0
// if none was.
TEST_F(MissionTest, TablesAreLoadedBySubModeAndAMissingVariantLoadsNone) {
  // Door, has a switch, switch, by a forward shot, by a backward shot.
  ArcData doors = ArcTableBlock({{1, ArcValue::U32, {ArcValue::U(1), ArcValue::U(2)}, {}},
                                 {2, ArcValue::S32, {ArcValue::S(0), ArcValue::S(1)}, {}},
                                 {3, ArcValue::U32, {ArcValue::U(0), ArcValue::U(9)}, {}},
                                 {4, ArcValue::S32, {ArcValue::S(1), ArcValue::S(0)}, {}},
                                 {5, ArcValue::S32, {ArcValue::S(0), ArcValue::S(1)}, {}}},
                                true);
  // With these sizes, level 15 in sub-mode 1 and level 6 must read table 0x09, and level 19 in
  // sub-mode 0 must read table 0x0A.
  StartLevel({{0x01, doors}, {0x09, PathRobots(2)}, {0x0A, PathRobots(3)}});
  struct Case {
    uint16_t level;
    int32_t subMode;
    uint32_t robots, doors;
  };
  const Case cases[] = {
      {15, 0, 0, 0}, {15, 1, 2, 0}, {15, 2, 0, 0},  // robots only in sub-mode 1
      {19, 0, 3, 2}, {19, 2, 0, 0},                 // level 19 has no third variant
      {6, 0, 2, 2},                                 // the door table twice: the mission sees it once
  };
  for (const Case& c : cases) {
    // Nothing is reset between the cases, so each run has to clear what the last one loaded: level
    // 15 in sub-mode 2 expects 0 robots straight after sub-mode 1 gave 2.
    RunProcedure(c.level, c.subMode);
    EXPECT_EQ(g_RobotList.count, c.robots) << c.level << "/" << c.subMode;
    EXPECT_EQ(g_LevelObjects.doorCount, c.doors) << c.level << "/" << c.subMode;
  }
  // The door rows as the reader keeps them (no level group: names are ids).
  const DoorRecord& second = g_LevelObjects.doors[1];
  EXPECT_EQ(second.doorId, 2u);
  EXPECT_EQ(second.opensBySwitch, 1);
  EXPECT_EQ(second.switchId, 9u);
  // The table has no column for this, so the 1 is filled in by the reader and not taken from the
  // row.
  EXPECT_EQ(second.switchResetAnim, 1u);
  EXPECT_EQ(second.opensByForwardShot, 0);
  EXPECT_EQ(second.opensByBackwardShot, 1);
  EXPECT_EQ(g_LevelObjects.doors[0].opensBySwitch, 0);
  EXPECT_EQ(g_LevelObjects.doors[0].opensByForwardShot, 1);
}

// The rows cover the known behaviours, one unknown name and a second "Chase", so that both the
// record contents and the order of the chase list can be checked.
TEST_F(MissionTest, TheRobotTableFillsTheRecordsAndTheChaseList) {
  // Spline, shooter, speed, maxSpeed, accel, -, wrongAdjust, correctAdjust, column 10, hand-over.
  StartLevel({{0x0D, RobotTable({
                         {"Chase", {0, 0, 100, 200, 300, 0, 400, 500, 7, 3}},
                         {"Path", {0, 1, 50, 200, 300, 0, 400, 500, 0, 0}},
                         {"Fly", {}},
                         {"Dance", {}},
                         {"Chase", {0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
                     })}});
  RunProcedure(5, 0);
  // All five rows take a record, the unknown "Dance" included, so a record's index is its row in
  // the table.
  ASSERT_EQ(g_RobotList.count, 5u);

  const ChaseRobotRecord& chase = g_Robots.records[0];
  // The row says 200 for maxSpeed and 100 for speed, yet a "Chase" robot gets one fixed value for
  // both. Only baseSpeed keeps the table's figure: 100 x 1e-7 = 1e-5.
  EXPECT_FLOAT_EQ(chase.maxSpeed, 6.97e-6f);
  EXPECT_FLOAT_EQ(chase.speed, 6.97e-6f);
  EXPECT_FLOAT_EQ(chase.baseSpeed, 1e-5f);  // the table's, kept for the restarts
  EXPECT_FLOAT_EQ(chase.accel, 8.5e-9f);
  // The sign matters: a wrong adjust is added to the chaser's top speed, so a negative one slows
  // it, and the positive correct adjust speeds it up. The row's 400 and 500 are not used here.
  EXPECT_FLOAT_EQ(chase.wrongAdjust, -1.7e-6f);
  EXPECT_FLOAT_EQ(chase.correctAdjust, 1.7e-7f);
  EXPECT_EQ(chase.turnState, -1);
  EXPECT_EQ(chase.stunnable, 0);
  // A chaser starts asleep. PutAnswersOnGate wakes it with the first gate's answers.
  EXPECT_EQ(chase.active, 0);
  EXPECT_EQ(chase.column10, 7);
  EXPECT_EQ(chase.handOverQuestion, 3);
  EXPECT_FLOAT_EQ(chase.pos, 0.01f);
  EXPECT_FLOAT_EQ(chase.maxPos, 0.98f);

  const ChaseRobotRecord& path = g_Robots.records[1];
  // A "Path" robot takes the table's numbers. Speeds and adjusts are scaled by 1e-7, so 50 gives
  // 5e-6 and 400 gives 4e-5, but the acceleration by 1e-8, so 300 gives 3e-6.
  EXPECT_FLOAT_EQ(path.speed, 5e-6f);
  EXPECT_FLOAT_EQ(path.maxSpeed, 2e-5f);
  EXPECT_FLOAT_EQ(path.accel, 3e-6f);
  EXPECT_FLOAT_EQ(path.wrongAdjust, 4e-5f);
  EXPECT_FLOAT_EQ(path.correctAdjust, 5e-5f);
  EXPECT_EQ(path.shooter, 1);
  EXPECT_EQ(path.active, 1);
  EXPECT_EQ(path.stunnable, 1);
  EXPECT_NE(path.shot.shotId, 0xFFFFFFFFu);

  const ChaseRobotRecord& fly = g_Robots.records[2];
  // Three flags of 0 or 1, so a sum of 3 means that all of them are set.
  EXPECT_EQ(fly.guard + fly.homing + fly.flying, 3);
  const ChaseRobotRecord& unknown = g_Robots.records[3];
  EXPECT_EQ(unknown.stunnable + unknown.active + unknown.guard, 0);  // the fields as they were

  // The robots that shots cannot stun, in table order, each object holding
  // its record: the "Chase" ones, and the unknown one, whose cleared record
  // is not stunnable either.
  ASSERT_EQ(g_Robots.chaseCount, 3u);
  EXPECT_EQ(g_Robots.chaseIds[0], chase.objectId);
  EXPECT_EQ(g_Robots.chaseIds[1], unknown.objectId);
  EXPECT_EQ(g_Robots.chaseIds[2], g_Robots.records[4].objectId);
  ObBase* robot = RsResourceManager::GetObject(chase.objectId);
  ASSERT_NE(robot, nullptr);
  // The object's user data is the record's address as 32 bits. The records must therefore stay
  // where they are while the objects live.
  EXPECT_EQ(robot->GetUserData(), uint32_t(uintptr_t(&chase)));
}

TEST_F(MissionTest, AtMostSixtyFourRobotsAreRead) {
  // Two rows beyond the limit, so the test sees both that the reading stops and that the trace
  // names the full row count.
  StartLevel({{0x0D, PathRobots(66)}});
  RunProcedure(5, 0);
  EXPECT_EQ(g_RobotList.count, 64u);
  EXPECT_EQ(SqTraceLines({"robot table: "}), std::vector<std::string>{"robot table: 66 rows, the first 64 kept"});
}

// Without a key, sub-modes 1 to 3 give variants 0 to 2, and 0 and 4 fall back to variant 0. A held
// digit n gives variant n - 1 whatever the sub-mode.
TEST_F(MissionTest, TheStarwheelVariantFollowsTheSubModeUnlessADigitIsHeld) {
  StartLevel();
  // A global flag, set for the keyboard's use in this test and cleared at the end so that later
  // tests do not inherit it.
  g_R0SystemState.flags |= R0_SYSTEM_ACTIVE;
  R0KeyboardInit(0);
  R0KeyboardSetKeySource(HeldKeys);
  struct Case {
    int32_t subMode;
    int held[2];
    uint32_t variant;
  };
  const Case cases[] = {
      {0, {}, 0}, {1, {}, 0}, {2, {}, 1}, {3, {}, 2}, {4, {}, 0},
      {1, {'3'}, 2}, {3, {'1'}, 0}, {0, {'1', '3'}, 2}, {0, {'2', '1'}, 1},  // the last digit in order wins
  };
  for (const Case& c : cases) {
    s_held[0] = c.held[0];
    s_held[1] = c.held[1];
    // The keyboard is polled after s_held changes and before the variant is asked for, so the
    // answer belongs to this case's keys and not to the last one's.
    R0KeyboardUpdate(0);
    EXPECT_EQ(StarwheelVariant(c.subMode), c.variant) << c.subMode << " " << char(c.held[0]);
  }
  // The keys are released and the key source is taken out before the keyboard shuts down, so no
  // later test reads HeldKeys by accident.
  s_held[0] = s_held[1] = 0;
  R0KeyboardSetKeySource(nullptr);
  R0KeyboardShutDown();
  g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_ACTIVE);
}

// ---- chase picks ----

class ChasePicks : public MissionTest {
protected:
  void SetUp() override {
    MissionTest::SetUp();
    StartLevel();
    g_LevelValues.MissionKind = 0;
    // Question q uses gate q + 1, so gates 1 to 4 serve questions 0 to 3. Gate 0 gets no orbs, and
    // neither does gate 5, which Pick would look at once the question stands at 4.
    for (uint32_t gate = 1; gate <= 4; ++gate)
      for (uint32_t side = 0; side < 2; ++side) {
        OrbRecord* orb = MakeOrb();
        ASSERT_NE(orb, nullptr);
        (side ? g_LevelObjects.gates[gate].secondOrbId : g_LevelObjects.gates[gate].firstOrbId) = orb->objectId;
      }
    ObBase* robot = ObCreateObject(SPHERE);
    ASSERT_NE(robot, nullptr);
    g_RobotList.count = 1;
    // The chase list needs its own count and id besides the robot list's, because the adjustments
    // are made to the robots named in chaseIds.
    g_Robots.chaseCount = 1;
    ChaseRobotRecord& chaser = g_Robots.records[0];
    chaser.objectId = g_Robots.chaseIds[0] = uint32_t(robot->GetID());
    // Round numbers that a float holds exactly: two wrong picks in a row take 10 to 9, two right
    // ones take it to 10.5.
    chaser.maxSpeed = 10;
    chaser.wrongAdjust = -1;
    chaser.correctAdjust = 0.5f;
    g_QuestionSet.QuestionCount = 3;
    g_HeroState.healthWrong = -10;
    // Thrown away, so sounds asked for during the set-up do not count as the test's.
    Plays();
  }
  // Question q's orb on side 0 holds the answer, the other the other one.
  static OrbRecord* Pick(bool right) {
    // The gate is looked up from the current question on each call, so repeated picks walk along
    // the gates as the verdicts move the question on.
    const GateEntry& gate = g_LevelObjects.gates[g_QuestionSet.CurrentQuestion + 1];
    OrbRecord* picked = OrbRecordOf(gate.firstOrbId);
    OrbRecord* other = OrbRecordOf(gate.secondOrbId);
    if (!picked || !other) return picked;
    // Both answers are written anew each time. That lets one pair of orbs be picked again after an
    // earlier verdict has used it up.
    picked->answer = right ? ORB_CORRECT : ORB_WRONG;
    other->answer = right ? ORB_WRONG : ORB_CORRECT;
    PickVerdict(picked);
    return picked;
  }
};

// Traced for "WWWW" from health 25: 25, 15, 5, -5, and the fourth pick finds no health left and
// takes none. The same four picks make two streaks of two, so the top speed goes 10, 9, 8 and the
// streak ends at 0.
TEST_F(ChasePicks, StreaksOfTwoAdjustTheChaserOnceAndWrongPicksCostHealthWhileThereIsSome) {
  struct Case {
    const char* picks;
    int32_t health, healthAfter;
    float maxSpeed;
    int32_t right, wrong;
  };
  const Case cases[] = {
      {"WW", 50, 30, 9, 0, 0},   {"WRW", 50, 30, 10, 0, 1}, {"RR", 50, 50, 10.5f, 0, 0},
      {"RWR", 50, 40, 10, 1, 0}, {"W", 0, 0, 10, 0, 1},     {"WWWW", 25, -5, 8, 0, 0},
  };
  for (const Case& c : cases) {
    // Clears the streaks left by the previous case. The chaser's top speed lives in its robot
    // record, so it is put back separately on the next line.
    OrbGameReset();
    g_Robots.records[0].maxSpeed = 10;
    g_QuestionSet.CurrentQuestion = 0;
    g_QuestionSet.QuestionCount = 10;
    g_HeroState.health = c.health;
    std::vector<uint32_t> expected;
    for (const char* p = c.picks; *p; ++p) {
      g_QuestionSet.CurrentQuestion = 0;  // one gate serves every pick here
      Pick(*p == 'R');
      // One sound per pick, by its verdict alone: a streak that adjusts the chaser adds no sound,
      // and a wrong pick without health still plays its own.
      expected.push_back(*p == 'R' ? 0x81A00013 : 0x81A00015);
    }
    EXPECT_EQ(g_HeroState.health, c.healthAfter) << c.picks;
    EXPECT_FLOAT_EQ(g_Robots.records[0].maxSpeed, c.maxSpeed) << c.picks;
    // The counters hold unfinished streaks. In "RWR" the wrong pick breaks the first streak, so
    // the last right one counts as 1 and the speed stays 10.
    EXPECT_EQ(g_OrbGame.rightStreak, c.right) << c.picks;
    EXPECT_EQ(g_OrbGame.wrongStreak, c.wrong) << c.picks;
    EXPECT_EQ(Plays(), expected) << c.picks;
  }
}

TEST_F(ChasePicks, APickTimesTheOtherOrbAndTheQuestionStopsPastTheCount) {
  g_HeroState.health = 100;
  OrbRecord* picked = Pick(false);
  ASSERT_NE(picked, nullptr);
  OrbRecord* other = OrbRecordOf(g_LevelObjects.gates[1].secondOrbId);
  // Just the orb that was not picked gets the delay, so the player can still see it for two
  // seconds after the choice.
  EXPECT_EQ(other->vanishTimer, 2000);
  EXPECT_EQ(picked->vanishTimer, 0);
  EXPECT_EQ(g_OrbGame.wrongFeedbackTimer, 2000);
  for (int i = 0; i < 5; ++i) Pick(true);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 4);  // count + 1
  // No answer: no verdict.
  picked->answer = ORB_NO_ANSWER;
  g_QuestionSet.CurrentQuestion = 0;
  PickVerdict(picked);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
}

// The flat answer arrays hold a fixed number of slots per question, so question 1's first
// distracter is at QUESTION_MAX_DISTRACTERS and its first correct answer at QUESTION_MAX_CORRECT.
TEST_F(ChasePicks, AnswersArriveOnTheGateByTheCoinAndTheFirstGateWakesTheChaser) {
  g_QuestionSet.Distracters[0] = Text("7");
  g_QuestionSet.CorrectAnswers[0] = Text("12");
  g_QuestionSet.Distracters[QUESTION_MAX_DISTRACTERS] = Text("5");
  g_QuestionSet.CorrectAnswers[QUESTION_MAX_CORRECT] = Text("6");
  // The chaser gives up when the answers of question 1 arrive, which is the second gate below.
  g_Robots.records[0].handOverQuestion = 1;
  GameSetRandomSource(Draw);
  s_draw = 0;  // heads: the first orb takes the distracter
  // A half-finished streak, set so that the check below can see the first gate's answers clear it.
  g_OrbGame.rightStreak = 1;
  PutAnswersOnGate(0);
  const GateEntry& gate = g_LevelObjects.gates[1];
  OrbRecord* first = OrbRecordOf(gate.firstOrbId);
  OrbRecord* second = OrbRecordOf(gate.secondOrbId);
  EXPECT_EQ(first->answer, ORB_WRONG);
  EXPECT_EQ(Ansi(first->label), "7");
  EXPECT_EQ(second->answer, ORB_CORRECT);
  EXPECT_EQ(Ansi(second->label), "12");
  EXPECT_EQ(first->state, ORB_GROWING);
  EXPECT_EQ(g_OrbGame.rightStreak, 0);
  EXPECT_EQ(g_Robots.records[0].active, 1);
  // The first id comes with the second gate's answers too, where it is alone. The other two are
  // asked for at the first gate, when the chaser wakes.
  EXPECT_EQ(Plays(), (std::vector<uint32_t>{0x81A00014, 0x81A0003C, 0x81A00039}));

  // The next gate: the old answers vanish, the coin lands the other way,
  // and the chaser's hand-over question passes with no chaser to follow.
  s_draw = 32767;
  PutAnswersOnGate(1);
  // These are still the first gate's orbs. Their label becomes two spaces rather than an empty
  // string.
  EXPECT_EQ(first->state, ORB_VANISHING);
  EXPECT_EQ(first->answer, ORB_NO_ANSWER);
  EXPECT_EQ(Ansi(first->label), "  ");
  const GateEntry& next = g_LevelObjects.gates[2];
  EXPECT_EQ(OrbRecordOf(next.firstOrbId)->answer, ORB_CORRECT);
  EXPECT_EQ(Ansi(OrbRecordOf(next.secondOrbId)->label), "5");
  EXPECT_EQ(g_Robots.records[0].active, 0);
  EXPECT_EQ(Plays(), (std::vector<uint32_t>{0x81A00014}));
}

// ---- create levels ----

class CreateOrbs : public MissionTest {
protected:
  void SetUp() override {
    MissionTest::SetUp();
    StartLevel();
    g_LevelValues.MissionKind = 3;
    // As many orbs as values, so each value must be dealt exactly once for the labels to come out
    // right.
    for (int i = 0; i < 3; ++i) ASSERT_NE(MakeOrb(), nullptr);
    g_LevelObjects.orbCount = 3;
    g_QuestionSet.OrbValueCount = 3;
    const int32_t values[] = {3, -5, 0};
    std::copy(std::begin(values), std::end(values), g_QuestionSet.OrbValues);
    g_QuestionSet.QuestionCount = 2;
    g_QuestionSet.QuestionTexts[0] = Text("Make 8");
    g_QuestionSet.NumericAnswers[0] = 8;
    Plays();
  }
  // Sorted because a deal may put the values on the orbs in any order. In ASCII '+' comes before
  // '-', which is why "+ 3" leads the expected lists.
  static std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < g_Orbs.count; ++i) labels.push_back(Ansi(g_Orbs.records[i].label));
    std::sort(labels.begin(), labels.end());
    return labels;
  }
};

TEST_F(CreateOrbs, ADealLettersEveryValueAndTheSumNeverFallsBelowZero) {
  // A hidden orb, as one would be after it was taken. The deal has to bring it back, growing from
  // scale 0.
  g_Orbs.records[1].state = ORB_HIDDEN;
  DealOrbValues(false);
  // Zero is written with a minus, so the plus is kept for values above zero.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"+ 3", "- 0", "- 5"}));
  EXPECT_EQ(g_OrbGame.counterResetTimer, 1000);
  EXPECT_EQ(Ansi(g_OrbGame.exitLabel), "Make 8");
  EXPECT_EQ(g_Orbs.records[1].state, ORB_GROWING);
  EXPECT_EQ(g_Orbs.records[1].scale, 0.0f);

  struct Take {
    int32_t value, sumAfter;
  };
  // From 0: 3 gives 3, -5 would give -2 and is held at 0, 0 leaves 0, and 3 gives 3. The last step
  // shows that the lost 2 is not remembered as a debt.
  const Take takes[] = {{3, 3}, {-5, 0}, {0, 0}, {3, 3}};
  for (const Take& take : takes) {
    OrbRecord* orb = &g_Orbs.records[0];
    orb->value = take.value;
    // Taking the orb leaves it vanishing, so it is made active again before it can serve for the
    // next value.
    orb->state = ORB_ACTIVE;
    ValueOrbTaken(orb);
    EXPECT_EQ(g_OrbGame.sum, take.sumAfter) << take.value;
    EXPECT_EQ(orb->state, ORB_VANISHING);
  }
  EXPECT_EQ(Ansi(g_OrbGame.sumLabel), "3");
  EXPECT_EQ(Plays(), std::vector<uint32_t>(4, 0x81A00017));
}

TEST_F(CreateOrbs, TheReDealWarnsOnceAndDealsAgainAtZero) {
  ClockStart();
  // Set before the deal, so the countdown runs with this period from the start: 12 frames of 500
  // ms reach it exactly.
  g_OrbGame.redealPeriod = 6000;
  DealOrbValues(false);
  g_QuestionSet.OrbsReady = true;
  // Not zero, so the reset after the deal's 1000 ms can be seen. It is due at the second frame,
  // which has index 1.
  g_OrbGame.sum = 4;
  std::vector<uint32_t> plays;
  for (int frame = 0; frame < 12; ++frame) {  // 500 ms each: the sum resets at 1000, a re-deal at 6000
    Frame(500);
    OrbTimersStep(nullptr, 0);
    for (uint32_t play : Plays()) plays.push_back(play);
    if (frame == 1) {
      EXPECT_EQ(g_OrbGame.sum, 0);
    }
  }
  // The warning comes first and the re-deal's sound second, each once. Nothing was cleared after
  // DealOrbValues(false) above, so the list also shows that the first deal is silent.
  EXPECT_EQ(plays, (std::vector<uint32_t>{0x81A00019, 0x81A00018}));
  // The countdown is full and the warning flag down again, so the next round can warn anew.
  EXPECT_EQ(g_OrbGame.redealCountdown, 6000);
  EXPECT_FALSE(g_OrbGame.redealWarned);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"+ 3", "- 0", "- 5"}));
}

// The reach is tested on both sides of its limit: 15.8 units still hand in, and 15.9 do not.
TEST_F(CreateOrbs, AHandInNearTheDoorJudgesTheSum) {
  ObPosition* hero = ObGetPositionObject(uint32_t(ObCreateObject(SPHERE)->GetID()));
  ObPosition* door = ObGetPositionObject(uint32_t(ObCreateObject(SPHERE)->GetID()));
  ASSERT_TRUE(hero && door);
  g_HeroState.heroId = uint32_t(hero->GetID());
  g_MissionPositions.exitDoorId = uint32_t(door->GetID());
  g_HeroState.health = 50;
  g_HeroState.healthWrong = -20;
  door->SetPositionXYZ(23, 0, 0, OB_SPACE_WORLD);  // the hand-in point is 3 units along minus x: 20
  hero->SetPositionXYZ(20 - 15.8f, 0, 0, OB_SPACE_WORLD);  // 249.64 away, squared

  g_OrbGame.sum = 5;
  HandInSum();
  // 5 is not 8, so the wrong answer costs 20 of the 50 health, and the question stays for another
  // try.
  EXPECT_EQ(g_HeroState.health, 30);
  EXPECT_EQ(g_OrbGame.wrongFeedbackTimer, 2000);
  EXPECT_EQ(Plays(), (std::vector<uint32_t>{0x81A0001A}));

  g_OrbGame.sum = 8;
  HandInSum();
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  EXPECT_FALSE(g_OrbGame.allAnswered);
  std::vector<uint32_t> plays = Plays();
  ASSERT_FALSE(plays.empty());
  // Just the first sound is pinned, since moving on to the next question may ask for more.
  EXPECT_EQ(plays.front(), 0x81A0001Cu);

  // Out of reach nothing happens; the last right hand-in completes.
  hero->SetPositionXYZ(20 - 15.9f, 0, 0, OB_SPACE_WORLD);
  // The sum is still 8 from the last hand-in, so it would be right for this question as well. Only
  // the distance keeps the next call from counting.
  g_QuestionSet.NumericAnswers[1] = 8;
  // 15.9 squared is 252.81, against 249.64 for the accepted 15.8, so the limit on the squared
  // distance lies between the two.
  HandInSum();
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  hero->SetPositionXYZ(20, 0, 0, OB_SPACE_WORLD);
  HandInSum();
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 2);
  EXPECT_TRUE(g_OrbGame.allAnswered);
}

// ---- the carry and multiple-pick kinds ----

// Six orbs, a hero at the exit door's hand-in point, two questions: "12"
// right against "7", "8" and "9", then "6" against "5", "4" and "3"
// (question 1 asks for two right picks).
class AnswerKinds : public MissionTest {
protected:
  void SetUp() override {
    MissionTest::SetUp();
    StartLevel();
    for (int i = 0; i < 6; ++i) ASSERT_NE(MakeOrb(), nullptr);
    ObPosition* hero = ObGetPositionObject(uint32_t(ObCreateObject(SPHERE)->GetID()));
    m_door = ObGetPositionObject(uint32_t(ObCreateObject(SPHERE)->GetID()));
    ASSERT_TRUE(hero && m_door);
    g_HeroState.heroId = uint32_t(hero->GetID());
    g_MissionPositions.exitDoorId = uint32_t(m_door->GetID());
    // The hand-in point lies 3 units along minus x from the door, and the door was not moved after
    // it was created.
    hero->SetPositionXYZ(-3, 0, 0, OB_SPACE_WORLD);
    g_HeroState.health = 50;
    g_HeroState.healthWrong = -10;
    QuestionSet& set = g_QuestionSet;
    set.QuestionCount = 2;
    const char* answers[2][4] = {{"12", "7", "8", "9"}, {"6", "5", "4", "3"}};
    for (uint32_t q = 0; q < 2; ++q) {
      set.CorrectAnswers[q * QUESTION_MAX_CORRECT] = Text(answers[q][0]);
      // A second correct answer is stored for both questions, but question 0 has a CorrectCount of
      // 1. "60" must therefore stay off the orbs there, which shows that the count is used and not
      // the filled slots.
      set.CorrectAnswers[q * QUESTION_MAX_CORRECT + 1] = Text("60");
      for (uint32_t d = 0; d < 3; ++d) set.Distracters[q * QUESTION_MAX_DISTRACTERS + d] = Text(answers[q][1 + d]);
      set.DistracterCount[q] = 3;
      set.CorrectCount[q] = q + 1;
    }
    GameSetRandomSource(Draw);
    // A constant draw makes the placing repeatable. The tests still find orbs by label, so they do
    // not depend on where an answer lands.
    s_draw = 0;
    Plays();
  }
  // The labels of the orbs that hold each kind of answer, sorted.
  static std::vector<std::string> Holding(int32_t answer) {
    // Orbs without an answer are left out by the kind asked for, so six orbs may give fewer than
    // six labels in total.
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < g_Orbs.count; ++i)
      if (g_Orbs.records[i].answer == answer) labels.push_back(Ansi(g_Orbs.records[i].label));
    std::sort(labels.begin(), labels.end());
    return labels;
  }
  // Gives nullptr when no orb with an answer has this label. The pointer is good for one question
  // at most, since the next one may put the label on another orb.
  static OrbRecord* Holder(const char* label) {
    for (uint32_t i = 0; i < g_Orbs.count; ++i)
      if (g_Orbs.records[i].answer != ORB_NO_ANSWER && Ansi(g_Orbs.records[i].label) == label) return &g_Orbs.records[i];
    return nullptr;
  }
  ObPosition* m_door = nullptr;
};

TEST_F(AnswerKinds, ACarriedOrbIsJudgedAtTheDoorAndTheNextQuestionFollowsUntilTheLast) {
  // The kind is set before the set-up call, which chooses by it how the orbs are filled.
  g_LevelValues.MissionKind = 1;
  QuestionSetupForKind();
  // Four of the six orbs hold answers, one of them right.
  EXPECT_EQ(Holding(ORB_CORRECT), std::vector<std::string>{"12"});
  EXPECT_EQ(Holding(ORB_WRONG), (std::vector<std::string>{"7", "8", "9"}));
  EXPECT_EQ(Ansi(g_OrbGame.sumLabel), "?");
  for (uint32_t i = 0; i < g_Orbs.count; ++i) {
    if (g_Orbs.records[i].answer != ORB_NO_ANSWER) {
      EXPECT_EQ(g_Orbs.records[i].state, ORB_GROWING);
    }
  }

  // One orb at a time: the second touch leaves the other one be.
  OrbRecord* wrong = Holder("8");
  OrbRecord* right = Holder("12");
  ASSERT_TRUE(wrong && right);
  CarryOrbTaken(wrong);
  CarryOrbTaken(right);
  // The first touch wins. The second orb keeps its answer and can be taken later, as it is after
  // the wrong hand-in.
  EXPECT_EQ(g_OrbGame.carriedOrbId, wrong->objectId);
  EXPECT_EQ(Ansi(g_OrbGame.sumLabel), "8");
  EXPECT_EQ(wrong->state, ORB_VANISHING);
  EXPECT_EQ(right->answer, ORB_CORRECT);

  // Out of reach nothing is handed in; at the door the wrong one costs.
  ObPosition* hero = ObGetPositionObject(g_HeroState.heroId);
  // 16 units from the hand-in point, 256 squared, which is just out of reach.
  hero->SetPositionXYZ(-3 - 16, 0, 0, OB_SPACE_WORLD);
  CarryOrbHandIn();
  EXPECT_EQ(g_OrbGame.carriedOrbId, wrong->objectId);
  hero->SetPositionXYZ(-3, 0, 0, OB_SPACE_WORLD);
  CarryOrbHandIn();
  EXPECT_EQ(g_HeroState.health, 40);
  // Handing in empties the hands even when the answer is wrong. Otherwise the next call would
  // charge the same orb again.
  EXPECT_EQ(g_OrbGame.carriedOrbId, 0u);
  EXPECT_EQ(Ansi(g_OrbGame.sumLabel), "?");
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  // One sound for all the steps since the set-up, so taking an orb and trying to hand it in from
  // afar are both silent.
  EXPECT_EQ(Plays(), std::vector<uint32_t>{0x81A0001A});
  CarryOrbHandIn();  // nothing carried
  EXPECT_EQ(g_HeroState.health, 40);

  // The right one: the next question's answers arrive.
  CarryOrbTaken(right);
  CarryOrbHandIn();
  // The right orb still held its answer after the wrong hand-in, so a mistake does not deal the
  // question again.
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  EXPECT_EQ(Holding(ORB_CORRECT), std::vector<std::string>{"6"});
  EXPECT_EQ(Holding(ORB_WRONG), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(Plays(), std::vector<uint32_t>{0x81A0001C});

  // Question 1 wants two right hand-ins; the second ends the mission.
  for (int step = 0; step < 2; ++step) {
    // Looked up again in each round, because the first right hand-in does not end the question and
    // "6" has to be on an orb once more.
    OrbRecord* next = Holder("6");
    ASSERT_NE(next, nullptr) << step;
    CarryOrbTaken(next);
    CarryOrbHandIn();
  }
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 2);
  EXPECT_TRUE(g_OrbGame.allAnswered);
}

TEST_F(AnswerKinds, MultiplePicksAdvanceOnceEveryCorrectAnswerIsPicked) {
  g_LevelValues.MissionKind = 2;
  // Question 1 has a CorrectCount of 2, so the set-up must place both of its answers and one right
  // pick must not be enough.
  g_QuestionSet.CurrentQuestion = 1;
  QuestionSetupForKind();
  // The three distracters and both correct answers, on five of six orbs.
  EXPECT_EQ(Holding(ORB_CORRECT), (std::vector<std::string>{"6", "60"}));
  EXPECT_EQ(Holding(ORB_WRONG), (std::vector<std::string>{"3", "4", "5"}));

  g_HeroState.health = 5;
  MultiOrbPick(Holder("4"));
  // The cost is taken whole, so 5 goes to -5 and is not stopped at zero. After that there is no
  // health left to charge.
  EXPECT_EQ(g_HeroState.health, -5);
  MultiOrbPick(Holder("5"));
  EXPECT_EQ(g_HeroState.health, -5);  // none left: the delta waits
  EXPECT_EQ(g_OrbGame.wrongFeedbackTimer, 2000);
  OrbRecord* first = Holder("60");
  MultiOrbPick(first);
  EXPECT_EQ(first->state, ORB_VANISHING);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  EXPECT_EQ(g_QuestionSet.CorrectPicks, 1u);
  // Picking a used orb again must not count as the second right answer, or the question would end
  // with "6" still unpicked.
  MultiOrbPick(first);  // picked already
  EXPECT_EQ(g_QuestionSet.CorrectPicks, 1u);
  MultiOrbPick(Holder("6"));
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 2);
  EXPECT_TRUE(g_OrbGame.allAnswered);
  // Four sounds for five picks: the repeated one is ignored altogether, while the wrong pick
  // without health is still heard.
  EXPECT_EQ(Plays(), (std::vector<uint32_t>{0x81A00015, 0x81A00015, 0x81A00013, 0x81A00013}));

  // From the first question: one right pick moves on to the second's orbs.
  OrbGameReset();
  g_QuestionSet.CurrentQuestion = 0;
  MultiOrbSetup();
  EXPECT_EQ(Holding(ORB_WRONG), (std::vector<std::string>{"7", "8", "9"}));
  MultiOrbPick(Holder("12"));
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  EXPECT_EQ(Holding(ORB_CORRECT), (std::vector<std::string>{"6", "60"}));
  // This was true at the end of the first half, so the check also shows that the flag did not
  // survive the restart.
  EXPECT_FALSE(g_OrbGame.allAnswered);
}

// ---- platforms from the mover and hazard tables ----

TEST_F(MissionTest, MoversElevatorsAndHazardsTakeTheirRowsOrTheDefaults) {
  StartLevel();
  // All objects share x = 4 and z = 6 and differ in height alone, so the test can see that an
  // elevator's set-up moves it in y and nothing else.
  auto make = [](float y) {
    ObPosition* object = ObGetPositionObject(uint32_t(ObCreateObject(SPHERE)->GetID()));
    object->SetPositionXYZ(4, y, 6, OB_SPACE_WORLD);
    return object;
  };
  ObPosition *elevator = make(5), *fast = make(5), *plain = make(5), *high = make(8), *low = make(2);
  ObPosition *hazard = make(0), *randomHazard = make(0), *plainHazard = make(0);
  auto id = [](ObPosition* object) { return (unsigned long)object->GetID(); };
  UtTable* movers = new UtTable;
  movers->AddColumn<unsigned long>(1);
  movers->AddColumn<unsigned long>(2);
  movers->AddColumn<unsigned long>(3);
  movers->AddColumn<float>(4);
  // The second row names its markers the other way round, low before high, to check that the
  // limits are sorted.
  const unsigned long rows[2][3] = {{id(elevator), id(high), id(low)}, {id(fast), id(low), id(high)}};
  // -1 asks for the default speed and 0.5 is used as it is.
  const float speeds[2] = {-1, 0.5f};
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t c = 0; c < 3; ++c) movers->SetU32Cell(r, c, rows[r][c]);
    movers->SetF32Cell(r, 3, speeds[r]);
  }
  g_MissionValues.Tables[MISSION_MOVER_TABLE] = movers;
  // Ties the hand-made tables to the active level, as they did not come through a level procedure.
  g_MissionValues.TablesLevel = RsResourceManager::GetLevelID();
  UtTable* hazards = new UtTable;
  hazards->AddColumn<unsigned long>(1);
  hazards->AddColumn<long>(2);
  hazards->SetU32Cell(0, 0, id(hazard));
  hazards->SetS32Cell(0, 1, 300);
  hazards->SetU32Cell(1, 0, id(randomHazard));
  hazards->SetS32Cell(1, 1, -1);
  g_MissionValues.Tables[MISSION_HAZARD_TABLE] = hazards;
  GameSetRandomSource(Draw);
  s_draw = 16384;  // half of 2000

  // Each call adds one record, even for an object that has one already, so the call order fixes
  // the indexes below: elevator has records 0 and 3, and plain has 2 and 4.
  ElevatorInit(elevator, 0);
  ElevatorInit(fast, 0);
  TriggeredElevatorInit(plain, 0);
  SplineMoverInit(elevator, 0);  // a row, but no hero spline: its limits are 0
  SplineMoverInit(plain, 0);
  HazardInit(hazard, 0);
  HazardInit(randomHazard, 0);
  HazardInit(plainHazard, 0);
  ASSERT_EQ(g_LevelObjects.platformRecordCount, 8u);
  ASSERT_EQ(g_LevelObjects.platformCount, 8u);
  // This pointer is used again after one more HazardInit, for r[8], so the records must not move
  // when one is added.
  const PlatformRecord* r = g_LevelObjects.platformRecords;

  // Limits smaller first whatever the markers' order; -1 keeps the default.
  EXPECT_EQ(r[0].elevator, 1);
  EXPECT_FLOAT_EQ(r[0].elevatorSpeed, 0.008f);
  EXPECT_EQ(r[0].elevatorMin, 2.0f);
  EXPECT_EQ(r[0].elevatorMax, 8.0f);
  // An elevator starts at its lower limit: the object was made at y = 5 and is put at 2, with its
  // x left alone.
  EXPECT_EQ(r[0].elevatorY, 2.0f);
  MpVector3D at = {};
  elevator->GetPosition(&at, OB_SPACE_WORLD);
  EXPECT_EQ(at.y, 2.0f);
  EXPECT_EQ(at.x, 4.0f);
  EXPECT_EQ(r[0].moving, 1);
  EXPECT_FLOAT_EQ(r[1].elevatorSpeed, 0.5f);
  EXPECT_EQ(r[1].elevatorMin, 2.0f);
  // Without a row: a platform, not an elevator; triggered ones wait.
  EXPECT_EQ(r[2].elevator, 0);
  // Waiting for its trigger is kept apart from being switched off: the record is active but not
  // moving.
  EXPECT_EQ(r[2].triggered, 1);
  EXPECT_EQ(r[2].moving, 0);
  EXPECT_EQ(r[2].active, 1);
  EXPECT_EQ(r[3].splineMover, 1);
  // The -1 in the elevator's row gives the spline mover's own default here, the same speed that
  // r[4] gets with no row at all.
  EXPECT_FLOAT_EQ(r[3].moverSpeed, 0.000038f);
  EXPECT_EQ(r[4].splineMover, 0);
  EXPECT_FLOAT_EQ(r[4].moverSpeed, 0.000038f);
  EXPECT_EQ(g_LevelObjects.platforms[4].objectId, id(plain));
  EXPECT_EQ(g_LevelObjects.platforms[4].kind, 0u);

  EXPECT_EQ(r[5].hazardPhase, 300);
  EXPECT_EQ(r[6].hazardPhase, 1000);  // -1: random below 2000, here the draw's 1000
  EXPECT_EQ(r[7].hazardPhase, 1000);
  EXPECT_EQ(r[7].hazard, 1);
  EXPECT_EQ(r[7].hazardOn, 0);
  // Of an object's records, the user data points to the one made for it, which is how the object
  // leads back to its state.
  EXPECT_EQ(plainHazard->GetUserData(), uint32_t(uintptr_t(&r[7])));
  s_draw = 32767;
  HazardInit(randomHazard, 0);
  // The phase is draw x 2000 / 32768, cut to a whole number: 16384 gives 1000 and the highest
  // draw, 32767, gives 1999, so 2000 itself is never reached.
  EXPECT_EQ(r[8].hazardPhase, 1999);
}

// ---- HUD and sections ----

TEST(MissionHud, TheObjectiveFollowsTheKindAndTheQuestion) {
  struct Case {
    // The mission kind, the current question and the number of questions. The text changes when q
    // reaches n; kind 6 also counts down once q is above 0, so 3 of 25 leaves 22.
    int32_t kind, q, n;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 10, "Choose the correct answer."}, {0, 10, 10, "Find the exit door."},
      {3, 1, 2, "Build the answer."},           {3, 2, 2, "Find the exit door."},
      {6, 0, 25, "Find the equivalents."},      {6, 3, 25, "Gates remaining: 22"},
      {6, 25, 25, "Mission Complete!"},         {7, 4, 5, "Find the equivalents."},
      {7, 5, 5, "Mission Complete!"},           {5, 2, 2, " "},
      {2, 0, 1, ""},
  };
  for (const Case& c : cases) {
    // A new string for each case, so no text can be left over from the one before.
    UtStrFixed<256> text;
    HudObjective(c.kind, c.q, c.n, &text);
    EXPECT_EQ(Ansi(text), c.text) << c.kind << " " << c.q;
  }
  ObjectiveText = Text("Ride the wheel");
  UtStrFixed<256> text;
  // Kind 5 shows ObjectiveText, and a single space when there is none, as in the table above.
  HudObjective(5, 0, 2, &text);
  EXPECT_EQ(Ansi(text), "Ride the wheel");
  // ObjectiveText is global and this test has no fixture to clean up after it.
  ContentFetchReset();
}

// There are 20 segments, each worth 5 health, so health 20 means 16 lost. A segment is black when
// its index is below the lost count. For the others red is 0.1 x lost up to 1, and green is 1
// until 8 are lost, then 1 - 0.1 x (lost - 8): 10 lost give 0.8 and 16 give 0.2.
TEST(MissionHud, SegmentsAreLostBlackGreenOrFadingAndAllBlinkBeyondFourteen) {
  struct Case {
    int32_t segment, lost, blink;
    float r, g;
  };
  const Case cases[] = {
      {0, 0, 900, 0, 1},      {19, 0, 100, 0, 1},   // health 100: all green, no blink
      {3, 4, 900, 0, 0},      {4, 4, 900, 0.4f, 1},  // lost ones black
      {12, 10, 900, 1, 0.8f}, {19, 14, 100, 1, 0.4f}, {19, 16, 900, 1, 0.2f},  // fading to red
      {17, 16, 499, 0, 0},    {17, 16, 500, 1, 0.2f},  // health 20 blinks black below 500
      {19, 20, 900, 0, 0},    {5, 18, 900, 0, 0},    // all lost; nothing past 1 - 0.1 x (18 - 8)
  };
  for (const Case& c : cases) {
    // -1 is no colour value, so a channel that the function leaves unwritten fails the checks.
    float rgba[4] = {-1, -1, -1, -1};
    HealthSegmentColor(c.segment, c.lost, c.blink, rgba);
    EXPECT_FLOAT_EQ(rgba[0], c.r) << c.segment << " " << c.lost << " " << c.blink;
    EXPECT_FLOAT_EQ(rgba[1], c.g) << c.segment << " " << c.lost << " " << c.blink;
    EXPECT_EQ(rgba[2], 0.0f);
    EXPECT_EQ(rgba[3], 1.0f);
  }
}

TEST_F(MissionTest, TheSectionWindowMovesWithTheHero) {
  StartLevel();
  g_LevelValues.MissionKind = 0;
  struct Case {
    float pos;
    uint32_t window;
  };
  const Case cases[] = {{0.5f, 4}, {0.1f, 4}, {0.15f, 1}, {0.25f, 2}, {0.7f, 6}, {0.8f, 7}, {0.9f, 8}, {0.95f, 9},
                        {0.999f, 9}};
  // SectionWindow is not reset between the positions, so the order is part of the test: 0.1
  // expects the same 4 that 0.5 gave just before it.
  for (const Case& c : cases) {
    SplineSectionWindowUpdate(c.pos);
    EXPECT_EQ(g_MissionValues.SectionWindow, int32_t(c.window)) << c.pos;
  }
  g_LevelValues.MissionKind = 3;
  SplineSectionWindowUpdate(0.5f);
  // The same position gave window 4 for kind 0, so for kind 3 the window does not follow the
  // hero's place in this way.
  EXPECT_EQ(g_MissionValues.SectionWindow, 9);
}

}  // namespace
