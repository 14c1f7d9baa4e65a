// The game-wide values that each mission level's procedure sets before its
// set-up, kept until the next level sets them again.
#pragma once
#include <cstdint>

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

// Back to the start state.
void LevelValuesReset();
