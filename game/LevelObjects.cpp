// The level objects' init callbacks and steps: drawn objects, platforms,
// doors, gates, conveyors, zappers, break effects and spline riders.
#include "LevelObjects.h"

#include "AnswerOrbs.h"
#include "EvEventManager.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelValues.h"
#include "MissionPlatforms.h"
#include "ObGroup.h"
#include "RsResourceManager.h"
#include "UtTable.h"

#include <cstring>

// Stands in until the level objects are built.
void DrawInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void DuckPlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void RobotBreakablePlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void BreakableBlockInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void JumpPadInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void RampInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void ConveyorBackInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void ConveyorForwardInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void DoorInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int IdleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void OneWayGateInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void TimedPlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int TimedPlatformStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

void ZapperInit(ObBase* object, uint32_t) { ZapperSetup(object); }

// Stands in until the level objects are built.
int ZapperStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void BreakEffectInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int BreakEffectFadeStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void AnimInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int SplineRiderStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void PositionCheckInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void PlainPlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void SplineSpeedInit(ObBase*, uint32_t) {}

MissionLayout g_MissionLayout;
MissionRecords g_MissionRecords;

// Stands in until the level objects are built: the layout emptied, the
// group made and its splines and exit found.
void MissionObjectsReset() {
  std::memset(&g_MissionLayout, 0, sizeof g_MissionLayout);
  std::memset(&g_MissionRecords, 0, sizeof g_MissionRecords);
  g_MissionLayout.exitDoorId = 0xFFFF;
  g_MissionLayout.labelSlot = 1;
  g_MissionLayout.thoughtOrbType = 0x204001AA;
  g_MissionLayout.gateCount = 1;
  g_HeroState.heroMainSplineId = g_HeroState.mainSplineId = g_HeroState.startSplineId = 0;
  g_HeroState.runSpeed = g_LevelValues.MissionKind == 0 ? 9.69e-6f : 8.238723e-6f;
  g_LevelValues.FloorHeight = 0;
  g_LevelValues.LevelSoundTableId = 0;
  if (!g_LevelValues.LevelGroupId) return;
  ObBase* made = RsResourceManager::CreateObject(g_LevelValues.LevelGroupId);
  ObGroup* group = dynamic_cast<ObGroup*>(made);
  if (!group) {
    if (made) made->Delete();
    return;
  }
  EvEventManager::ActivateObject(group);
  g_MissionLayout.levelGroup = group;
  for (uint32_t i = 0; i < group->GetMemberCount(); ++i) {
    ObBase* member = group->GetMemberAt(i);
    if (!member) continue;
    uint32_t type = uint32_t(member->GetType()), id = uint32_t(member->GetID());
    if (type == g_LevelValues.HeroMainSplineType) {
      g_HeroState.heroMainSplineId = id;
      if (!g_HeroState.startSplineId) g_HeroState.startSplineId = id;
      if (!g_HeroState.mainSplineId) g_HeroState.mainSplineId = id;
    } else if (type == g_LevelValues.StartSplineType) {
      g_HeroState.startSplineId = id;
    } else if (type == g_LevelValues.MainSplineType) {
      g_HeroState.mainSplineId = id;
    } else if (type == 0x204000F0 || type == 0x204000CB || type == 0x20400143 || type == 0x204000CC) {
      g_MissionLayout.exitCompanionId = id;
    } else if (type == 0x204000EB || type == 0x204000C5 || type == 0x2040013E) {
      g_MissionLayout.exitDoorId = id;
      g_MissionLayout.exitDoorOpenAnim = type == 0x204000EB ? 4 : 8;
    } else if (type == 0x204000F3 || type == 0x20400145 || type == 0x204000CE) {
      g_MissionLayout.exitDoorId = id;
      g_MissionLayout.exitDoorOpenAnim = 1;
    }
  }
}

// Stands in until the level objects are built: rows of gate numbers give
// the gates' orbs, companions, gate and trigger.
void GateTableSetup() {
  UtTable* table = g_MissionTables.gate;
  if (!table || !table->GetRowCount()) return;
  uint32_t count = table->GetRowCount();
  g_MissionLayout.gateCount = count < GATE_CAPACITY ? count : GATE_CAPACITY - 1;
  for (uint32_t row = 0; row < table->GetRowCount(); ++row) {
    long gate = 0;
    if (table->GetS32Cell(row, 0, gate) < 0 || gate < 1 || gate >= long(GATE_CAPACITY)) continue;
    GateEntry& entry = g_MissionLayout.gates[gate];
    if (entry.gateId || entry.orbId[0]) continue;  // the first row of a number wins
    unsigned long cell[7] = {};
    for (uint32_t c = 1; c <= 6; ++c) table->GetU32Cell(row, c, cell[c]);
    ObGroup* group = g_MissionLayout.levelGroup;
    entry.orbId[0] = GroupMemberID(group, uint32_t(cell[1]));
    entry.companionId[0] = GroupMemberID(group, uint32_t(cell[2]));
    entry.orbId[1] = GroupMemberID(group, uint32_t(cell[3]));
    entry.companionId[1] = GroupMemberID(group, uint32_t(cell[4]));
    entry.gateId = GroupMemberID(group, uint32_t(cell[5]));
    entry.triggerId = GroupMemberID(group, uint32_t(cell[6]));
    entry.triggerPos = SplineTimeNear(entry.triggerId, g_HeroState.heroMainSplineId);
    RemoveObject(entry.triggerId);
  }
}

// Stands in until the level objects are built: the orb table's orbs fill
// the gates' orb slots in flat order, each made an answer orb.
void OrbListSetup() {
  UtTable* table = g_MissionTables.orb;
  g_MissionLayout.orbCount = 0;
  if (!table) return;
  for (uint32_t row = 0; row < table->GetRowCount() && row < 2 * (GATE_CAPACITY - 1); ++row) {
    unsigned long name = 0;
    table->GetU32Cell(row, 0, name);
    uint32_t id = GroupMemberID(g_MissionLayout.levelGroup, uint32_t(name));
    g_MissionLayout.gates[1 + row / 2].orbId[row % 2] = id;
    ++g_MissionLayout.orbCount;
    OrbInit(id);
  }
}

// Stands in until the level objects are built.
void SplineSectionsSort() {}

// Stands in until the level objects are built.
void SplineSectionShow(uint32_t, bool) {}

// Stands in until the level objects are built.
void OrbTextCommit(uint32_t) {}

// Stands in until the level objects are built.
void DoorsReset() {}
