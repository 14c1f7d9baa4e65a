// Moving mission objects: spline movers, elevators, hazards and one-way
// gates, and the platform step that carries them.
#include "MissionPlatforms.h"

#include "GameMath.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "UtTable.h"

#include <cstring>

namespace {

constexpr float MOVER_SPEED = 0.000038f, ELEVATOR_SPEED = 0.008f;
constexpr int32_t ZAPPER_OFF = 5000, ZAPPER_ON = 2000, HAZARD_PHASE = 1000, HAZARD_PHASE_RANGE = 2000;

// The first row of the table whose column 0 is the object, or -1.
int32_t RowOf(const UtTable* table, uint32_t objectId) {
  for (uint32_t row = 0; table && row < table->GetRowCount(); ++row) {
    unsigned long id = 0;
    if (table->GetU32Cell(row, 0, id) >= 0 && id == objectId) return int32_t(row);
  }
  return -1;
}

// The object shown, entered into the platform list as plain, and given the
// next platform record; null when a list is full.
PlatformRecord* Register(ObDraw* object, bool pickable) {
  MissionRecords& records = g_MissionRecords;
  if (records.platformCount >= MISSION_LIST_CAPACITY || records.platformRecordCount >= MISSION_LIST_CAPACITY)
    return nullptr;
  object->SetVisibility(true);
  object->SetObjectCollision(pickable);
  uint32_t id = uint32_t(object->GetID());
  records.platforms[records.platformCount++] = {id, 0};
  PlatformRecord* record = &records.platformRecords[records.platformRecordCount++];
  std::memset(record, 0, sizeof *record);
  record->active = 1;
  record->objectId = id;
  object->SetUserData(uint32_t(uintptr_t(record)));
  return record;
}

// A speed of -1 keeps the default.
float RowSpeed(const UtTable* table, int32_t row, float fallback) {
  float speed = -1;
  if (row >= 0) table->GetF32Cell(uint32_t(row), 3, speed);
  return speed == -1.0f ? fallback : speed;
}

// The two markers of the row, smaller first, by what measures them.
template <typename Measure>
void Limits(const UtTable* table, int32_t row, float* low, float* high, Measure measure) {
  unsigned long a = 0, b = 0;
  table->GetU32Cell(uint32_t(row), 1, a);
  table->GetU32Cell(uint32_t(row), 2, b);
  float first = measure(uint32_t(a)), second = measure(uint32_t(b));
  *low = first < second ? first : second;
  *high = first < second ? second : first;
}

float Height(uint32_t id) {
  MpVector3D at = {};
  if (ObPosition* object = ObGetPositionObject(id)) object->GetPosition(&at, OB_SPACE_WORLD);
  return at.y;
}

void ElevatorSetup(ObBase* base, bool triggered) {
  ObDraw* object = dynamic_cast<ObDraw*>(base);
  PlatformRecord* record = object ? Register(object, true) : nullptr;
  if (!record) return;
  const UtTable* table = g_MissionTables.mover;
  int32_t row = RowOf(table, record->objectId);
  MpVector3D home = {};
  object->GetPosition(&home, OB_SPACE_WORLD);
  record->home[0] = home.x;
  record->home[1] = home.y;
  record->home[2] = home.z;
  record->elevator = 1;
  record->elevatorDown = 0;
  record->triggered = triggered;
  record->moving = !triggered;
  record->elevatorSpeed = RowSpeed(table, row, ELEVATOR_SPEED);
  if (row < 0) {
    record->elevator = 0;
    return;
  }
  Limits(table, row, &record->elevatorMin, &record->elevatorMax, Height);
  record->elevatorY = record->elevatorMin;
  object->SetPositionXYZ(home.x, record->elevatorY, home.z, OB_SPACE_WORLD);
}

}  // namespace

void SplineMoverInit(ObBase* base, uint32_t) {
  ObDraw* object = dynamic_cast<ObDraw*>(base);
  PlatformRecord* record = object ? Register(object, true) : nullptr;
  if (!record) return;
  uint32_t spline = g_HeroState.heroMainSplineId;
  const UtTable* table = g_MissionTables.mover;
  int32_t row = RowOf(table, record->objectId);
  record->moving = 1;
  record->splineMover = 1;
  record->moverForward = 1;
  record->moverPos = SplineTimeNearLevel(record->objectId, spline);
  record->moverSpeed = RowSpeed(table, row, MOVER_SPEED);
  if (row < 0) {
    record->splineMover = 0;
    return;
  }
  Limits(table, row, &record->moverMin, &record->moverMax,
         [spline](uint32_t marker) { return SplineTimeNearLevel(marker, spline); });
}

void ElevatorInit(ObBase* object, uint32_t) { ElevatorSetup(object, false); }

void TriggeredElevatorInit(ObBase* object, uint32_t) { ElevatorSetup(object, true); }

void HazardInit(ObBase* base, uint32_t) {
  ObDraw* object = dynamic_cast<ObDraw*>(base);
  PlatformRecord* record = object ? Register(object, true) : nullptr;
  if (!record) return;
  const UtTable* table = g_MissionTables.hazard;
  int32_t row = RowOf(table, record->objectId);
  long phase = HAZARD_PHASE;
  if (row >= 0) table->GetS32Cell(uint32_t(row), 1, phase);
  record->hazard = 1;
  record->hazardPhase = phase == -1 ? RandomInt(HAZARD_PHASE_RANGE) : int32_t(phase);
  record->hazardOn = 0;
  record->hazardCooldown = 0;
  object->SetOwnMaterials(4);
  object->SetNoCull(true);
}

void ZapperSetup(ObBase* base) {
  ObAnim* object = dynamic_cast<ObAnim*>(base);
  PlatformRecord* record = object ? Register(object, false) : nullptr;
  if (!record) return;
  object->StartTUVAnim(0, 0, 0xFFFF, 1.0f);
  const UtTable* table = g_MissionTables.zapper;
  int32_t row = RowOf(table, record->objectId);
  long off = ZAPPER_OFF, on = ZAPPER_ON;
  if (row >= 0) {
    table->GetS32Cell(uint32_t(row), 1, off);
    table->GetS32Cell(uint32_t(row), 2, on);
  }
  record->hold = 1;
  record->zapperOffTime = int32_t(off);
  record->zapperOnTime = int32_t(on);
  record->zapperTimer = int32_t(off);
  record->zapperState = 0;
}

// Stands in until the mission platforms are built.
int PlatformStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the mission platforms are built.
int OneWayGateStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
