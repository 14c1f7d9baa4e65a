// The level registry the engine receives: one row per level with its
// procedure and binding table, and the learning library's content forms on
// level 0's row. Row 0 is fixed data; a start-up initialiser writes the
// others and the content forms' version before the engine starts, which
// sorts the rows and tables in place.
#include "R0Engine.h"

#include "CMContentResource.h"
#include "GameBindings.h"
#include "GameFlow.h"
#include "GameStart.h"
#include "LevelBindings.h"
#include "LevelProcedures.h"

RsLevelRecord LevelRegistry[26] = {
    {0, GlobalLevelProc, GlobalBindings, GLOBAL_BINDING_COUNT, nullptr, 0, nullptr, 0},
};
const uint32_t LevelRegistryCount = 26;

namespace {

RsLevelProc ProcedureOf(uint16_t levelId) {
  switch (levelId) {
  case 1: return BlockhuntLevelProc;
  case 2:
  case 3:
  case 4: return VehicleLevelProc;
  case 10: return BossLevelProc;
  case 23: return FrontEndLevelProc;
  case 24: return StarwheelLevelProc;
  case 25: return Mode1LevelProc;
  default: return MissionLevelProc;  // the chase and create worlds
  }
}

struct RegistryInit {
  RegistryInit() {
    for (uint16_t id = 1; id < LevelRegistryCount; ++id) {
      LevelBindingTable table = LevelBindingsOf(id);
      LevelRegistry[id] = {id, ProcedureOf(id), table.rows, table.count, nullptr, 0, nullptr, 0};
    }
    CMSetFormVersions();
    LevelRegistry[0].extraForms = CMGetFormRows(&LevelRegistry[0].extraFormCount);
  }
} s_registryInit;

}  // namespace
