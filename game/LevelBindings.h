// The binding tables of levels 1 to 25, each with its row count.
#pragma once
#include "RsResourceManager.h"

struct LevelBindingTable {
  ObjectBinding* rows;
  uint32_t count;
};

// The table of a level 1 to 25; none for another id.
LevelBindingTable LevelBindingsOf(uint16_t levelId);
