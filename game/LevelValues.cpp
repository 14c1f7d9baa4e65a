// The game-wide values that each mission level's procedure sets.
#include "LevelValues.h"

LevelValues g_LevelValues;

void LevelValuesReset() { g_LevelValues = LevelValues(); }
