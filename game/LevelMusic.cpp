// The choice of a level's music from the music table.
#include "LevelMusic.h"

#include "GameMath.h"
#include "RsResourceManager.h"
#include "UtTable.h"

// Column 2 one draw in five, column 3 four in five.
static uint32_t Pick(unsigned long first, unsigned long second) { return RandomInt(5) == 0 ? first : second; }

uint32_t LevelMusicChoice(int32_t key) {
  uint16_t levelId = RsResourceManager::GetLevelID();
  UtTable table;
  RsResourceManager::LoadTable(MUSIC_TABLE, &table);
  uint32_t music = DEFAULT_MUSIC;
  for (uint32_t row = 0; row < table.GetRowCount(); ++row) {
    unsigned long level = 0, first = 0, second = 0;
    long rowKey = 0;
    if (table.GetU32Cell(row, 0, level) < 0 || level != levelId) continue;
    if (key != 0 && (table.GetS32Cell(row, 1, rowKey) < 0 || rowKey != key)) continue;
    table.GetU32Cell(row, 2, first);
    table.GetU32Cell(row, 3, second);
    music = second == 0 ? uint32_t(first) : Pick(first, second);
  }
  return music;
}
