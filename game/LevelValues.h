// The game-wide values that each mission level's procedure sets before its
// set-up, kept until the next level sets them again, and the mission's
// tables that the procedure loads.
#pragma once
#include <cstdint>

class UtTable;

struct LevelValues {
  uint32_t StartSplineType = 0;
  uint32_t MainSplineType = 0;
  uint32_t HeroMainSplineType = 0;
  uint32_t LevelGroupId = 0;
  int32_t MissionKind = 0;
  uint32_t WorldObjectId = 0;
  float FloorHeight = 0;
  uint32_t BreakEffectType = 0;
  uint32_t LevelSoundTableId = 0;   // sounds played at objects when the mission starts
  uint32_t SoundEventTableId = 0;   // the level's sound-event table; reset with the sound table
};

extern LevelValues g_LevelValues;

// One slot per kind; a slot the level does not fill stays null (no rows).
// The tables live in the level's heap and go with it.
struct MissionTables {
  UtTable* gate;
  UtTable* orb;
  UtTable* mover;
  UtTable* hazard;
  UtTable* door;
  UtTable* robot;
  UtTable* zapper;
  UtTable* timedPlatform;
};

extern MissionTables g_MissionTables;

constexpr uint32_t MISSION_TABLE_BASE = 0x1C00000;

// Back to the start state.
void LevelValuesReset();
// Every slot empty.
void MissionTablesClear();
