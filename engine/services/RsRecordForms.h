// Fixed records of three table forms: sound descriptions ("SnFm"), sound
// settings ("SsFm") and physics settings ("PhFm"), each with the fix-up
// that brings one entry of length bytes to native order in place. Each
// fix-up gives 0, or -3 for a null entry or converter or an entry shorter
// than its record (nothing converted then).
#pragma once
#include "R0SoundDesc.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

// A sound description follows directly.
struct RsSnFmEntry {
  uint32_t parameterSetId;  // names the "SsFm" entry the sound plays with
  uint16_t defaultChannel;
  uint16_t priority;   // converted as signed, read as unsigned
  uint16_t unread;
  uint8_t reserved[2];  // not converted
  R0SoundDesc* desc;    // set to the description behind this record
  uint8_t reserved2[4];  // not converted
};
static_assert(sizeof(RsSnFmEntry) == 20);
static_assert(offsetof(RsSnFmEntry, priority) == 6 && offsetof(RsSnFmEntry, desc) == 12);

struct RsSsFmEntry {
  uint16_t first;
  uint16_t level;  // 0-255
  uint16_t third;
  uint16_t fourth;  // converted, not read
  float values[2];
  uint32_t words[3];  // the sound layer's, passed on unconverted
};
static_assert(sizeof(RsSsFmEntry) == 28);
static_assert(offsetof(RsSsFmEntry, values) == 8 && offsetof(RsSsFmEntry, words) == 16);

struct RsPhFmEntry {
  uint32_t flags;
  float values[26];
};
static_assert(sizeof(RsPhFmEntry) == 108);

// Also relocates the description; -3 when its offsets do not fit.
int RsSnFmSwap(void* entry, const UtEndian* converter, uint32_t length);
int RsSsFmSwap(void* entry, const UtEndian* converter, uint32_t length);
int RsPhFmSwap(void* entry, const UtEndian* converter, uint32_t length);
