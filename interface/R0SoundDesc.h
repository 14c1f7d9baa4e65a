// R0SoundDesc: the description a sound resource carries, a flat
// little-endian block whose offsets count from its start until it is
// relocated once after loading. The event table and an embedded sound's
// data follow the 28-byte header.
#pragma once
#include <cstddef>
#include <cstdint>

struct R0SoundDesc {
  uint16_t kind;  // written by the tools; playback does not read it
  uint16_t padding;
  int32_t fileOffset;       // of the data inside the named file, -1 when embedded here
  uint32_t nameId;          // string id of the file name
  uint32_t eventTableSize;  // 0 for none
  void* eventTable;         // an offset until relocated
  uint32_t dataLength;
  void* data;               // embedded data: an offset until relocated
};
static_assert(sizeof(R0SoundDesc) == 28);
static_assert(offsetof(R0SoundDesc, eventTable) == 16 && offsetof(R0SoundDesc, data) == 24);

// Turns the offsets of a description of length bytes into addresses. False,
// with nothing changed, when the header or what an offset names lies
// outside the length or inside the header.
bool R0SoundDescRelocate(R0SoundDesc* desc, uint32_t length);
