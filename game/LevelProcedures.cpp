// The level procedures: what each level sets before handing over to the
// set-up of its kind. The chase and create worlds share one procedure
// driven by the tables below.
#include "LevelProcedures.h"

#include "Blockhunt.h"
#include "BossBattle.h"
#include "EvEventManager.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameObjects.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "MissionPlatforms.h"
#include "MissionSetup.h"
#include "ObCreate.h"
#include "ObDraw.h"
#include "ObGroup.h"
#include "ObSpline.h"
#include "OrbGallery.h"
#include "R0InputDevice.h"
#include "RsResourceManager.h"
#include "Starwheel.h"
#include "UtTable.h"
#include "VehicleRide.h"

#include <algorithm>
#include <initializer_list>
#include <new>

namespace {

// Writes one level's ids, tables and values into game-wide structures, then calls the set-up for
// that kind of level. For the chase and create worlds, a constant table built by a small chained
// builder holds a row per level; the procedure copies the row into g_LevelValues, resets the
// mission objects, loads the current sub-mode's tables into g_MissionValues and only then runs
// MissionSetup. The other procedures fill their own global structure in the same way before their
// own init call. Spline speeds are cleared ahead of that work, so none carry over from the
// previous level.
enum TableKind : uint8_t { GATE, ORB, MOVER, HAZARD, DOOR, ROBOT };
struct TableLoad {
  TableKind kind;
  uint8_t number;  // the table's resource id is MISSION_TABLE_BASE + number
};
// Both ends are included, so a single object is a range with equal ends, which is what One builds.
struct IdRange {
  uint32_t first, last;
};
// The builder appends by count into arrays of these sizes, so raise them before a row outgrows
// them. The fullest rows hold five tables in one sub-mode (level 5, sub-mode 0) and nine ranges
// (level 7).
constexpr uint32_t MAX_LOADS = 5, MAX_RANGES = 12, SUB_MODES = 3;

struct MissionLevel {
  uint16_t id;
  int32_t kind;  // 0 chase, 3 create
  uint32_t startSpline, mainSpline, heroMainSpline;
  uint32_t groupBase;  // + SubMode
  // Kept apart from the height because 0 is a real floor: level 11 asks for Floor(0), while level
  // 8 names none and the procedure then does not write FloorHeight.
  bool hasFloor;
  float floor;
  uint32_t breakEffect;
  TableLoad loads[SUB_MODES][MAX_LOADS];
  // A count of 0 is valid: level 19 names no tables for sub-mode 2, and the loading loop then does
  // nothing.
  uint8_t loadCount[SUB_MODES];
  IdRange slow[MAX_RANGES];
  uint8_t slowCount;
};

constexpr int32_t CHASE = 0, CREATE = 3;
constexpr uint32_t MISSION_TABLE_BASE = 0x1C00000;
constexpr uint32_t WORLD_OBJECT = 0x1300000;
constexpr uint32_t LEVEL11_SOUND_TABLE = 0x1C00001;

// Filled by a builder so that the table below reads like the level data.
struct LevelBuilder {
  // The braces zero the whole record. Tables and Slow use the counts as their next free index, and
  // a row without Floor relies on hasFloor being false.
  MissionLevel level{};
  LevelBuilder(uint16_t id, int32_t kind, uint32_t start, uint32_t main, uint32_t heroMain, uint32_t group) {
    level.id = id;
    level.kind = kind;
    level.startSpline = start;
    level.mainSpline = main;
    level.heroMainSpline = heroMain;
    level.groupBase = group;
    level.breakEffect = 0;
  }
  LevelBuilder& Floor(float floor) {
    level.hasFloor = true;
    level.floor = floor;
    return *this;
  }
  LevelBuilder& Break(uint32_t type) {
    level.breakEffect = type;
    return *this;
  }
  // Appends in the order given, which is also the loading order. A second call for the same
  // sub-mode adds to the first one's entries; subMode must be 0 to 2.
  LevelBuilder& Tables(uint32_t subMode, std::initializer_list<TableLoad> loads) {
    for (const TableLoad& load : loads) level.loads[subMode][level.loadCount[subMode]++] = load;
    return *this;
  }
  LevelBuilder& Slow(std::initializer_list<IdRange> ranges) {
    for (const IdRange& range : ranges) level.slow[level.slowCount++] = range;
    return *this;
  }
};

constexpr TableLoad G(uint8_t n) { return {GATE, n}; }
constexpr TableLoad O(uint8_t n) { return {ORB, n}; }
constexpr TableLoad M(uint8_t n) { return {MOVER, n}; }
constexpr TableLoad H(uint8_t n) { return {HAZARD, n}; }
constexpr TableLoad D(uint8_t n) { return {DOOR, n}; }
constexpr TableLoad R(uint8_t n) { return {ROBOT, n}; }
constexpr IdRange One(uint32_t id) { return {id, id}; }

constexpr uint32_t EARTH_BREAK = 0x204001B1, JUNGLE_BREAK = 0x204001B2;
constexpr uint32_t S1 = 0xA00001, S2 = 0xA00002, S3 = 0xA00003, S4 = 0xA00004, S5 = 0xA00005;

// Each chain ends in .level, which copies the finished record out of the temporary builder. Rows
// are found by id, so their order is free. Chase rows pass 0 for the start and main splines and
// name a break effect; create rows name all three splines and no effect. Level 10 has no row
// because the registry gives it to the boss procedure.
const MissionLevel LEVELS[] = {
    LevelBuilder(5, CHASE, 0, 0, S5, 0xB00025).Floor(-100).Break(EARTH_BREAK)
        .Tables(0, {G(0x05), R(0x0D), M(0x09), H(0x11), D(0x01)})
        .Tables(1, {G(0x06), R(0x0E), M(0x0A), D(0x02)})
        .Tables(2, {G(0x07), R(0x0F), M(0x0B), D(0x03)})
        .Slow({{0xF00005, 0xF0000C}, One(0xF00001)}).level,
    LevelBuilder(6, CHASE, 0, 0, S4, 0xB00013).Floor(-100).Break(EARTH_BREAK)
        .Tables(0, {D(0x01), G(0x05), R(0x09), D(0x01)})
        .Tables(1, {G(0x06), R(0x0A), D(0x02)})
        .Tables(2, {G(0x07), R(0x0B)})
        .Slow({{0x1000001, 0x1000012}, {0x1000024, 0x1000039}, {0x1000013, 0x1000023}}).level,
    LevelBuilder(7, CREATE, S1, S2, S3, 0xB00019).Floor(-28)
        .Tables(0, {M(0x05), O(0x01), R(0x09)})
        .Tables(1, {O(0x02), M(0x06), R(0x0A)})
        .Tables(2, {M(0x07), O(0x03), R(0x0B)})
        .Slow({One(0xF00001), One(0xF00008), One(0xF00012), One(0x1000014), {0xF0000C, 0xF0000E},
               {0xF00003, 0xF00006}, {0xF00009, 0xF0000B}, One(0xF00002), One(0x1000013)})
        .level,
    LevelBuilder(8, CREATE, S3, S1, S2, 0xB00014)
        .Tables(0, {M(0x05), O(0x01), R(0x09)})
        .Tables(1, {O(0x02), M(0x06), R(0x0A)})
        .Tables(2, {M(0x07), O(0x03), R(0x0B)})
        .Slow({{0xF00001, 0xF00009}, {0xF0000C, 0xF00010}, One(0xF0000A), One(0xF0000B), {0x1000011, 0x1000015}})
        .level,
    LevelBuilder(9, CREATE, S1, S2, S3, 0xB00014).Floor(-88)
        .Tables(0, {M(0x05), O(0x01), R(0x09), H(0x0D)})
        .Tables(1, {O(0x02), M(0x06), R(0x0A), H(0x0E)})
        .Tables(2, {M(0x07), O(0x03), R(0x0B), H(0x0F)})
        .Slow({One(0xF00001)}).level,
    LevelBuilder(11, CHASE, 0, 0, S3, 0xB0000D).Floor(0).Break(EARTH_BREAK)
        .Tables(0, {G(0x06), R(0x0D), H(0x11)})
        .Tables(1, {G(0x07), M(0x0A), R(0x0E), H(0x12), D(0x03)})
        .Tables(2, {G(0x08), M(0x0B), R(0x0F), D(0x04)})
        .Slow({One(0xF00002)}).level,
    LevelBuilder(12, CHASE, 0, 0, S4, 0xB0001B).Floor(-25).Break(EARTH_BREAK)
        .Tables(0, {G(0x06), R(0x0D), H(0x11)})
        .Tables(1, {G(0x07), R(0x0E), H(0x12), M(0x0A), D(0x03)})
        .Tables(2, {G(0x08), R(0x0F), D(0x04)})
        .Slow({{0xF00003, 0xF00008}}).level,
    LevelBuilder(13, CHASE, 0, 0, S4, 0xB00037).Floor(-100).Break(EARTH_BREAK)
        .Tables(0, {G(0x04), R(0x0C), M(0x08), H(0x10), D(0x01)})
        .Tables(1, {G(0x05), R(0x0D), M(0x09), H(0x11)})
        .Tables(2, {G(0x06), R(0x0E), M(0x0A), D(0x02)})
        .Slow({One(0xF00007), One(0xF00008), One(0x1000013), One(0x1000014), One(0x1000011),
               {0x100000A, 0x1000010}}).level,
    LevelBuilder(14, CREATE, S1, S2, S3, 0xB00004)
        .Tables(0, {M(0x05), O(0x01)}).Tables(1, {M(0x06), O(0x02)}).Tables(2, {M(0x07), O(0x03)})
        .Slow({One(0x1000004), One(0x1000005), One(0xF00001)}).level,
    LevelBuilder(15, CREATE, S1, S2, S3, 0xB00008)
        .Tables(0, {M(0x05), O(0x01)}).Tables(1, {O(0x02), R(0x09), M(0x06)}).Tables(2, {M(0x07), O(0x03)})
        .Slow({One(0xF00001), {0x1000002, 0x1000005}}).level,
    LevelBuilder(16, CREATE, S1, S2, S3, 0xB0000B).Floor(-80)
        .Tables(0, {M(0x05), O(0x01), R(0x09)})
        .Tables(1, {O(0x02), M(0x06), R(0x0A)})
        .Tables(2, {M(0x07), O(0x03), R(0x0B)})
        .Slow({{0x1000012, 0x1000016}, One(0xF00011), One(0x100001A), One(0x100001B)}).level,
    LevelBuilder(17, CHASE, 0, 0, S4, 0xB0001C).Floor(-50).Break(JUNGLE_BREAK)
        .Tables(0, {G(0x05), R(0x0C), H(0x10), D(0x01)})
        .Tables(1, {G(0x06), R(0x0D), H(0x11), M(0x09), D(0x02)})
        .Tables(2, {G(0x07), R(0x0E), H(0x12), D(0x03)})
        .Slow({{0x1000016, 0x100002A}, One(0xF00014), One(0xF00015)}).level,
    LevelBuilder(18, CHASE, 0, 0, S4, 0xB0000C).Floor(-50).Break(JUNGLE_BREAK)
        .Tables(0, {G(0x03), R(0x0B), M(0x07)})
        .Tables(1, {G(0x04), M(0x08), R(0x0C)})
        .Tables(2, {G(0x05), M(0x09), R(0x0D)})
        .Slow({{0xF0001D, 0xF00025}, {0x1000031, 0x1000034}, {0x1000036, 0x1000038}, {0x100003A, 0x1000043},
               One(0xF0001B)}).level,
    LevelBuilder(19, CHASE, 0, 0, S4, 0xB00009).Floor(-80).Break(JUNGLE_BREAK)
        .Tables(0, {G(0x04), R(0x0A), M(0x07), D(0x01)})
        .Tables(1, {G(0x05), M(0x08), R(0x0B), D(0x02)})
        .Slow({{0x1000001, 0x1000007}}).level,
    LevelBuilder(20, CREATE, S1, S2, S3, 0xB0000C)
        .Tables(0, {M(0x05), O(0x01), R(0x09)})
        .Tables(1, {O(0x02), M(0x06), R(0x0A)})
        .Tables(2, {M(0x07), O(0x03), R(0x0B)})
        .Slow({One(0xF00009), {0x100000A, 0x100000E}}).level,
    LevelBuilder(21, CREATE, S1, S2, S3, 0xB00011)
        .Tables(0, {D(0x01), M(0x09), O(0x05), R(0x0D)})
        .Tables(1, {D(0x02), O(0x06), M(0x0A), R(0x0E)})
        .Tables(2, {D(0x03), M(0x0B), O(0x07), R(0x0F)})
        .Slow({{0xF00002, 0xF0000C}}).level,
    LevelBuilder(22, CREATE, S1, S2, S3, 0xB0000C).Floor(-50)
        .Tables(0, {M(0x05), O(0x01)})
        .Tables(1, {O(0x02), M(0x06), R(0x09)})
        .Tables(2, {M(0x07), O(0x03), R(0x0A)})
        .Slow({{0x1000005, 0x100000A}, One(0x1000010), One(0x100000F)}).level,
};

// Returns a pointer into the constant table, or null for an id without a row, which the caller
// takes as nothing to do.
const MissionLevel* FindMissionLevel(uint16_t id) {
  for (const MissionLevel& level : LEVELS)
    if (level.id == id) return &level;
  return nullptr;
}

// ROBOT is handled by the default, so a new kind needs its own case here or its tables would land
// in the robot slot.
MissionTableKind SlotOf(TableKind kind) {
  switch (kind) {
  case GATE: return MISSION_GATE_TABLE;
  case ORB: return MISSION_ORB_TABLE;
  case MOVER: return MISSION_MOVER_TABLE;
  case HAZARD: return MISSION_HAZARD_TABLE;
  case DOOR: return MISSION_DOOR_TABLE;
  default: return MISSION_ROBOT_TABLE;
  }
}

// A table loaded again replaces the slot's earlier one: level 6 names its
// door table twice and the mission sees the one table. A table the level
// lacks leaves its slot without one, which the readers take as no rows (and
// the gate set-up as a single gate).
void LoadMissionTable(const TableLoad& load) {
  UtTable* table = new UtTable;
  if (!table) return;
  // A negative result means the load failed: the new table is deleted and the slot keeps what it
  // held. As an example of the id, G(0x05) loads resource 0x1C00005.
  if (RsResourceManager::LoadTable(MISSION_TABLE_BASE + load.number, table) < 0) {
    delete table;
    return;
  }
  // The slot receives the pointer only after a successful load, and the table has to outlive this
  // function because the slot goes on pointing at it.
  g_MissionValues.Tables[SlotOf(load.kind)] = table;
}

void RemoveSlowObjects(const MissionLevel& level) {
  // Level 5's first range removes the eight ids 0xF00005 to 0xF0000C, and its second just
  // 0xF00001. The inner loop includes last, so last must stay below the largest uint32_t or the
  // loop could not end.
  for (uint32_t i = 0; i < level.slowCount; ++i)
    for (uint32_t id = level.slow[i].first; id <= level.slow[i].last; ++id) RemoveObject(id);
}

// Level 22's two riders wrap round their splines, the second starting at 0.7.
constexpr uint32_t RIDER_TYPE = 0x20300057;
// Member numbers inside level 22's group, one row per sub-mode. The column decides the start: the
// first spline's rider begins at 0.0, the second's at 0.7.
const uint32_t RIDER_MEMBERS[SUB_MODES][2] = {{131, 132}, {144, 145}, {156, 157}};

void PlaceSplineRiders() {
  int32_t subMode = g_GameGlobals.SubMode;
  // The sub-mode indexes RIDER_MEMBERS below, so a value outside 0 to 2 places no riders.
  if (subMode < 0 || subMode >= int32_t(SUB_MODES)) return;
  const float starts[2] = {0.0f, 0.7f};
  for (uint32_t i = 0; i < 2; ++i) {
    ObSpline* spline = GetSplineObject(GroupMemberID(MissionLevelGroup(), RIDER_MEMBERS[subMode][i]));
    ObPosition* rider = ObGetPositionObject(CreateAndActivate(RIDER_TYPE));
    // A missing spline or rider skips only its own pair; the loop still tries the other.
    if (!spline || !rider) continue;
    spline->AddFollower(rider, starts[i]);
    rider->SetSplineLoop(true);
  }
}

}  // namespace

// Null info or an id without a row returns before anything is written. Otherwise the order
// matters: values first, then the reset, the tables, the slow machine's removals and finally the
// common set-up.
void MissionLevelProc(RsLevelInitInfo* info) {
  const MissionLevel* level = info ? FindMissionLevel(info->levelId) : nullptr;
  if (!level) return;
  int32_t subMode = g_GameGlobals.SubMode;
  g_LevelValues.StartSplineType = level->startSpline;
  g_LevelValues.MainSplineType = level->mainSpline;
  g_LevelValues.HeroMainSplineType = level->heroMainSpline;
  // Each sub-mode has its own group, numbered upwards from the base: level 5 in sub-mode 2 uses
  // 0xB00025 + 2 = 0xB00027.
  g_LevelValues.LevelGroupId = level->groupBase + uint32_t(subMode);
  g_LevelValues.MissionKind = level->kind;
  SplineSpeedsClear();
  // Has to come before the set-up, because the reset empties the object lists that the level's
  // objects fill again as they first update.
  MissionObjectsReset();
  g_LevelValues.WorldObjectId = WORLD_OBJECT;
  if (level->hasFloor) g_LevelValues.FloorHeight = level->floor;
  // Create levels do not write the effect type, as their rows carry none.
  if (level->kind == CHASE) g_LevelValues.BreakEffectType = level->breakEffect;
  if (level->id == 11) g_LevelValues.LevelSoundTableId = LEVEL11_SOUND_TABLE;
  // The sub-mode indexes loads and loadCount, so outside 0 to 2 no table is loaded and the set-up
  // runs without them.
  if (subMode >= 0 && subMode < int32_t(SUB_MODES))
    for (uint32_t i = 0; i < level->loadCount[subMode]; ++i) LoadMissionTable(level->loads[subMode][i]);
  if (SlowMachine) RemoveSlowObjects(*level);
  MissionSetup();
  // Comes after the set-up because the riders' splines are looked up among the members of the
  // mission's level group.
  if (level->id == 22) PlaceSplineRiders();
}

// The board's objects (markers counting down from slot 0) and the
// resources of its pieces, the given flags of the row's start state, then
// the puzzle's set-up.
void BlockhuntLevelProc(RsLevelInitInfo*) {
  SplineSpeedsClear();
  BlockhuntBoard& board = g_BlockhuntBoard;
  // Slot 0 gets the highest id and later slots lower ones: 0x100002C, 0x100002B and so on. The
  // equation, operator and operator tray markers below follow the same rule from their own
  // starting ids.
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_CUBES; ++s) board.numberTrayMarkerIds[s] = 0x100002C - s;
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_SLOTS; ++s) board.numberEquationMarkerIds[s] = 0xF0000C - s;
  for (uint32_t r = 0; r < BLOCKHUNT_ROWS; ++r) board.operatorEquationMarkerIds[r] = 0xF00011 - r;
  for (uint32_t s = 0; s < BLOCKHUNT_OPERATOR_TRAY; ++s) board.operatorTrayMarkerIds[s] = 0xF00019 - s;
  board.checkButtonId = 0x100001E;
  board.successId = 0x100001D;
  board.meterId = 0x100002E;
  board.firstGateId = 0x100002F;
  board.secondGateId = 0x100001C;
  board.lampId = 0x100001B;
  board.numberCubeResource = 0x40000E;
  board.numberLockResource = 0x300001;
  board.operatorLockResource = 0x300005;
  // The ids are not in ascending order, so the position in this array is what ties each resource
  // to its operator. Keep the order when changing an id.
  const uint32_t operators[4] = {0x300009, 0x300007, 0x300008, 0x300006};  // + - x /
  std::copy(operators, operators + 4, board.operatorCubeResources);
  board.openHandResource = 0x300003;
  board.closedHandResource = 0x300002;
  BlockhuntCopyStartState(StartState);
  BlockhuntInitLevel();
}

namespace {

// The rides' ids by level; tracks 3 and 7 ride their own vehicle and face.
struct RideIds {
  uint16_t level;
  uint32_t vehicleSpline, enemySpline, goal, specialVehicle, vehicle;
  int32_t specialFace, face;
  uint32_t firstMarker, firstLight;
};
// Each row lists the special vehicle before the ordinary one, and the special face before the
// ordinary face. Swapping a pair would compile and show the wrong one.
const RideIds RIDES[] = {
    {2, 0x1600026, 0x1600027, 0x1000024, 0x204001AC, 0x20400171, 0x22000006, 0x22000009, 0xF0000D, 0x1000021},
    {3, 0x1600025, 0x1600026, 0x1000024, 0x204001AB, 0x2040016F, 0x22000005, 0x22000008, 0xF0000C, 0x1000023},
    {4, 0x1600028, 0x1600029, 0x1000027, 0x204001AD, 0x20400173, 0x22000007, 0x2200000A, 0xF00012, 0x1000026},
};

// The track chooses between the two vehicles of one level. On level 2, track 3 gives vehicle
// 0x204001AC with face 0x22000006, while track 1 gives 0x20400171 with 0x22000009.
void RideValuesSet(const RideIds& ids, int32_t track) {
  bool special = track == 3 || track == 7;
  VehicleRideLevel& level = g_VehicleLevel;
  level.vehicleSplineId = ids.vehicleSpline;
  level.enemySplineId = ids.enemySpline;
  level.goalId = ids.goal;
  level.vehicleType = special ? ids.specialVehicle : ids.vehicle;
  level.hudFaceItem = special ? ids.specialFace : ids.face;
  // Animation numbers go with the vehicle, so they must switch together with vehicleType. The
  // ordinary vehicle uses 2 for both stopped and end; hit and crash are the same for both
  // vehicles.
  level.rideAnim = special ? 6 : 3;
  level.stoppedAnim = special ? 5 : 2;
  level.endAnim = special ? 4 : 2;
  level.hitAnim = 1;
  level.crashAnim = 0;
  VehicleStationsSet(ids.firstMarker, ids.firstLight);
}

}  // namespace

void VehicleLevelProc(RsLevelInitInfo* info) {
  SplineSpeedsClear();
  for (const RideIds& ids : RIDES) {
    // Each level id stands in one row, so the set-up runs at most once. With null info or another
    // id, only the spline speeds have been cleared.
    if (!info || info->levelId != ids.level) continue;
    RideValuesSet(ids, g_GameGlobals.TrackIndex);
    VehicleInitLevel();
  }
}

void BossLevelProc(RsLevelInitInfo*) {
  SplineSpeedsClear();
  BossLevelValuesSet();
  BossInitLevel();
}

namespace {

struct StarwheelVariantIds {
  uint32_t group, questionLayout, ride, targetLayout, groupLayout;
};
// The index is the variant returned by StarwheelVariant, 0 to 2; the group and the four tables of
// a row belong together.
const StarwheelVariantIds STARWHEEL_VARIANTS[3] = {
    {0xB0000B, 0x1C00009, 0x1C0000D, 0x1C00005, 0x1C00001},
    {0xB0001C, 0x1C0000A, 0x1C0000E, 0x1C00006, 0x1C00002},
    {0xB0001D, 0x1C0000B, 0x1C0000F, 0x1C00007, 0x1C00003},
};
// The position is the variant the key selects, so key 1 stands for variant 0.
const uint32_t DIGIT_KEYS[3] = {'1', '2', '3'};

void StarwheelCourseValuesSet() {
  StarwheelCourse& course = g_StarwheelCourse;
  course.labelSlot = 2;
  course.crosshairType = 0x2030009A;
  course.orbType = 0x204001A4;
  course.shotType = 0x2040019D;
  course.cycleType = 0x2040019F;
  course.carrierType = 0x2040019E;
  course.beamType = 0x80400005;
  course.popAnim = 0;
  course.secondOrbAnim = 0;
  course.approachAnim = 1;
}

// Accepts the four types 0xA00007 to 0xA0000A, both ends included.
bool IsTrackSplineType(uint32_t type) { return type >= 0xA00007 && type <= 0xA0000A; }

}  // namespace

// Sub-modes 1 to 3 become variants 0 to 2 and anything else becomes 0; a held key then overrides
// that. Sub-mode 1 with key 3 held gives 2. The result is within 0 to 2 in every case, so the
// caller indexes its table without a check.
uint32_t StarwheelVariant(int32_t subMode) {
  uint32_t variant = subMode >= 1 && subMode <= 3 ? uint32_t(subMode - 1) : 0;
  for (uint32_t i = 0; i < 3; ++i)
    if (R0KeyboardKeyDown(DIGIT_KEYS[i])) variant = i;
  return variant;
}

void StarwheelLevelProc(RsLevelInitInfo*) {
  SplineSpeedsClear();
  StarwheelCourseValuesSet();
  const StarwheelVariantIds& ids = STARWHEEL_VARIANTS[StarwheelVariant(g_GameGlobals.SubMode)];
  ObBase* made = RsResourceManager::CreateObject(ids.group);
  ObGroup* group = dynamic_cast<ObGroup*>(made);
  // An object that was made but is not a group is of no use here and is deleted. The level then
  // carries on with group id 0 and skips the member search.
  if (!group && made) made->Delete();
  g_StarwheelCourse.questionLayoutTable = ids.questionLayout;
  g_StarwheelCourse.rideTable = ids.ride;
  g_StarwheelCourse.targetLayoutTable = ids.targetLayout;
  g_StarwheelCourse.groupLayoutTable = ids.groupLayout;
  g_MissionPositions.levelGroupId = group ? uint32_t(group->GetID()) : 0;
  g_MissionPositions.groupLevel = RsResourceManager::GetLevelID();
  if (group) {
    EvEventManager::ActivateObject(group);
    // The loop does not stop at a match, so the last track spline in the group wins. Without a
    // match trackSplineId is not written.
    for (uint32_t i = 0; i < group->GetMemberCount(); ++i) {
      ObBase* member = group->GetMemberAt(i);
      if (member && IsTrackSplineType(uint32_t(member->GetType())))
        g_StarwheelCourse.trackSplineId = uint32_t(member->GetID());
    }
  }
  // A slow machine loses the eight objects 0xF00001 to 0xF00008. The world object is only hidden,
  // so it still exists for code that looks it up.
  if (SlowMachine) {
    for (uint32_t id = 0xF00001; id <= 0xF00008; ++id) RemoveObject(id);
    if (ObDraw* world = dynamic_cast<ObDraw*>(RsResourceManager::GetWorldObject())) world->SetVisibility(false);
  }
  StarwheelInit();
}

void Mode1LevelProc(RsLevelInitInfo*) {
  SplineSpeedsClear();
  // The reset goes first so that the values written below are the ones the init finds.
  GalleryReset();
  GalleryValues& v = g_Gallery;
  v.labelSlot = 1;
  v.idleAnim = 1;
  v.wrongAnim = 2;
  v.correctAnim = 0;
  v.shotType = 0x10400003;
  v.cursorType = 0x10400005;
  v.musicSound = 0x21A00033;
  // These ids run upwards, 0x100000B for orb 0 and 0x100000C for orb 1, unlike the block puzzle's
  // markers.
  for (uint32_t i = 0; i < GALLERY_ORBS; ++i) v.orbIds[i] = 0x100000B + i;
  // 0x1600011 and 0x1600017 each appear twice, so a spline id does not identify one slot; use the
  // index for that.
  const uint32_t splines[GALLERY_SPLINES] = {0x1600011, 0x1600012, 0x1600013, 0x1600015,
                                             0x1600017, 0x1600011, 0x1600017, 0x1600018};
  for (uint32_t i = 0; i < GALLERY_SPLINES; ++i) v.splineIds[i] = splines[i];
  Mode1LevelInit();
}
