// The game-wide values that each mission level's procedure sets.
#include "LevelValues.h"

LevelValues g_LevelValues;
MissionTables g_MissionTables;

void LevelValuesReset() {
  g_LevelValues = LevelValues();
  MissionTablesClear();
}

void MissionTablesClear() { g_MissionTables = MissionTables(); }
