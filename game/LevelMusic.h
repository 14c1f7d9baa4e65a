// The choice of a level's music from the music table.
#pragma once
#include <cstdint>

constexpr uint32_t MUSIC_TABLE = 0x81C00023;
constexpr uint32_t DEFAULT_MUSIC = 0x21A0002D;

// The music of the current level for the key (0: any key): the last row of
// the table that matches wins; a row with two sounds plays its first one
// time in five and its second four times in five. Only columns 2 and 3 hold
// candidates: further columns are not read. The table is loaded anew for
// every call and freed after it.
uint32_t LevelMusicChoice(int32_t key);
