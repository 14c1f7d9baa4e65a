// The mission records' reset, and chase levels built from archives in test
// code as the procedures find them: level groups of the hero's spline
// (straight, 1933 long along x), ten gates of two orb markers with their
// companions, the gate and its trigger, and an exit companion of a chosen
// type; the gate table of level 5's first variant; and, in the global
// archive, the object types the set-up makes (the four answer orbs, exit
// companions, doors), plain or drawn as boxes.
#pragma once
#include "AnswerOrbs.h"
#include "ArcSceneLevel.h"
#include "ChaseRobot.h"
#include "ContentFetch.h"
#include "GameGlobals.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MissionHud.h"
#include "MissionPlatforms.h"
#include "QuestionSet.h"
#include "MpSpline.h"
#include "ObBase.h"
#include "RsObjectData.h"

#include "GameTestSupport.h"

#include <map>
#include <optional>
#include <vector>

// The mission's game-wide records back to their start, before and after
// each mission test.
inline void MissionRecordsReset() {
  OrbPoolReset();
  OrbGameReset();
  QuestionSetReset();
  HeroStateReset();
  RobotRecordsClear();
  RobotListReset();
  g_MissionValues = MissionValues();
  LevelObjectsClear();
  g_MissionPositions = MissionPositions();
  ContentFetchReset();
  HudReset();
  g_GateQuestionOpen = false;
}

namespace chaselevel {

constexpr uint32_t PREPARED = 0x10000, GLOBAL_RESIDENT = 0x80000000;
constexpr uint32_t MARKER = 0x00E00040, COMPANION = 0x00E00041, GATE = 0x00E00042, TRIGGER = 0x00E00043;
constexpr uint32_t GATES = 10;
constexpr float LENGTH = 1933;
constexpr uint32_t GATE_TABLE = 0x05;  // level 5's first variant

// Gate g's objects in its group: 0 the first orb's marker, 1 its companion,
// 2 the second orb's marker, 3 its companion, 4 the gate, 5 the trigger.
inline uint32_t Member(uint32_t gate, uint32_t k) { return 1 + 6 * (gate - 1) + k; }
inline float GateX(uint32_t gate) { return 160.0f * float(gate); }
// Where each of a gate's objects stands: the orbs either side of the
// spline and above it, their companions 60 back.
inline std::array<float, 3> MemberAt(uint32_t gate, uint32_t k) {
  const float x = GateX(gate), side = k < 2 ? -4.0f : 4.0f;
  switch (k) {
  case 0: case 2: return {x, 3, side};
  case 1: case 3: return {x - 60, 3, side};
  case 4: return {x, 0, 0};
  default: return {x - 20, 0, 0};
  }
}

struct Group {
  uint32_t id;           // e.g. 0xB00025: level 5, sub-mode 0
  uint32_t splineType;   // the level's hero-main-spline type
  uint32_t companion;    // the exit's companion type, 0 for none
};

inline std::vector<uint8_t> StraightSpline() {
  const MpVector3D line[2] = {{0, 0, 0}, {LENGTH, 0, 0}};
  MpSpline* curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, LENGTH);
  std::vector<uint8_t> blob(MpSplineGetSerializedSize(curve));
  MpSplineSerialize(curve, blob.data(), uint32_t(blob.size()));
  MpSplineFree(curve);
  return blob;
}

// The gate table: gate number, then the six members' indexes.
inline ArcData GateTable() {
  std::vector<std::vector<uint32_t>> rows;
  for (uint32_t g = 1; g <= GATES; ++g) {
    std::vector<uint32_t> row = {g};
    for (uint32_t k = 0; k < 6; ++k) row.push_back(Member(g, k));
    rows.push_back(row);
  }
  return SqU32Table(rows, 7);
}

inline ArcInstance At(uint32_t resource, uint16_t objectClass, const std::array<float, 3>& position) {
  return {resource, 0, RS_INSTANCE_HAS_DATA, 0, 0, objectClass, 4, position};
}

// Level 5's file: the groups, their members' records, the spline and the
// gate table, with any further tables by index.
inline ArcChunk LevelFile(const std::vector<Group>& groups, std::map<uint32_t, ArcData> tables = {}) {
  std::vector<std::optional<ArcData>> objects;
  std::vector<std::optional<ArcData>> lists;
  auto put = [&](uint32_t id, ArcData record) {
    uint32_t index = id & 0xFFFF;
    if (objects.size() <= index) objects.resize(index + 1);
    objects[index] = std::move(record);
  };
  for (uint32_t type : {MARKER, COMPANION, GATE}) put(type, ArcObjectRecord(OB_DRAW, type));
  put(TRIGGER, ArcObjectRecord(OB_POSITION, TRIGGER));
  for (const Group& group : groups) {
    const ArcHandle spline = {"TrFm", PREPARED};
    put(group.splineType, ArcObjectRecord(OB_SPLINE, group.splineType, {spline, spline}));
    const ArcHandle list = {"GrFm", uint32_t(lists.size())};
    put(group.id, ArcObjectRecord(OB_GROUP, group.id, {list, list}));
    std::vector<ArcInstance> members = {At(group.splineType, OB_SPLINE, {0, 0, 0})};
    const uint32_t types[6] = {MARKER, COMPANION, MARKER, COMPANION, GATE, TRIGGER};
    for (uint32_t g = 1; g <= GATES; ++g)
      for (uint32_t k = 0; k < 6; ++k)
        members.push_back(At(types[k], types[k] == TRIGGER ? OB_POSITION : OB_DRAW, MemberAt(g, k)));
    if (group.companion) members.push_back(At(group.companion, OB_DRAW, {LENGTH - 40, 0, 6}));
    lists.push_back(ArcGroupList(members));
  }
  tables.emplace(GATE_TABLE, GateTable());
  return ArcMakeCat({Table("ObFm", true, RS_POOL_LEVEL, 0, std::move(objects)),
                     Table("GrFm", true, RS_POOL_LEVEL, 0, std::move(lists)),
                     Table("TrFm", true, RS_POOL_LEVEL, 0, {ArcData().Raw(StraightSpline())}),
                     SqTables(RS_POOL_LEVEL, tables)});
}

// The class fields of a drawn object shown in the first two channels with
// its materials' own blend, and of an animated one playing nothing.
inline ArcData DrawnFields(uint16_t objectClass) {
  ArcData fields;
  fields.U32(0).U32(1).U32(0x3);
  if (objectClass == OB_ANIM)
    for (int channel = 0; channel < 2; ++channel) fields.U32(0xFFFFFFFF).F32(0).U16(0).U16(0).F32(1);
  return fields;
}

// An object record of a drawn class whose own creation data shows it.
inline ArcData DrawnRecord(uint16_t objectClass, uint32_t typeKey, const std::vector<ArcHandle>& handles) {
  ArcData data;
  data.U16(objectClass).U16(0).U16(uint16_t(handles.size())).U16(0).U32(typeKey).U32(0);
  data.Append(ArcObjectData(objectClass, 4, {}, {-1, -1, -1}, 0x1, DrawnFields(objectClass)));
  for (const ArcHandle& handle : handles) data.Text(handle.type).U32(handle.id).U32(0);
  return data;
}

// Object types the game makes by id, in the global archive's on-demand
// records (their low bits index the table): animated, drawn with the box
// of the global archive's first draw object when drawn is set.
inline ArcChunk GlobalTypes(const std::vector<uint32_t>& animated, const std::vector<uint32_t>& plain, bool drawn) {
  std::vector<std::optional<ArcData>> records;
  auto put = [&](uint32_t id, uint16_t objectClass) {
    uint32_t index = id & 0xFFFF;
    if (records.size() <= index) records.resize(index + 1);
    const ArcHandle box = {"TrFm", GLOBAL_RESIDENT | PREPARED};
    records[index] = drawn ? DrawnRecord(objectClass, id, {box, box}) : ArcObjectRecord(objectClass, id);
  };
  for (uint32_t id : animated) put(id, OB_ANIM);
  for (uint32_t id : plain) put(id, OB_DRAW);
  return Table("ObFm", true, RS_POOL_GLOBAL_ON_DEMAND, 0, std::move(records));
}

// The global archive (kept open: its on-demand tables read from it), then
// the level activated; the heap id is left global.
inline void StartLevel(uint16_t levelId) {
  ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), RS_ARCHIVE_KEPT_OPEN);
  ASSERT_EQ(RsResourceManager::LoadLevel(levelId, nullptr), 0);
  ASSERT_GE(RsResourceManager::ReinitializeManagers(levelId), 0);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
}

constexpr uint32_t ORB_TYPES[4] = {0x20400177, 0x20400178, 0x20400179, 0x2040017A};

}  // namespace chaselevel
