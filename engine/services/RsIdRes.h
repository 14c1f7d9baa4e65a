// Id-map blocks ("IdFm" forms): the block header, then pairs of key id and
// value sorted by key id, so that a prepared block is searched by halving.
#pragma once
#include "RsResBlock.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

struct RsIdResEntry {
  uint32_t key;
  uint32_t value;
};
static_assert(sizeof(RsIdResEntry) == 8);
static_assert(offsetof(RsIdResEntry, key) == 0 && offsetof(RsIdResEntry, value) == 4);

constexpr uint32_t RS_ID_RES_NOT_FOUND = 0xFFFFFFFFu;

// A new block of 12 + 8 * count bytes in the calling thread's heap: count
// set (native), flags and order byte 0, pairs not yet set. Null (and *outSize
// 0) without memory.
void* RsIdResCreate(uint32_t count, uint32_t* outSize);
// 0, or -6 when index is not below the count.
int RsIdResSetEntry(void* block, uint32_t index, uint32_t keyId, uint32_t value);
// Sets the order byte from the converter's target order, sorts the pairs
// and converts them and the count: 0, or -3 for a target neither big- nor
// little-endian.
int RsIdResFinish(void* block, const UtEndian* converter);

// As RsDictResSwap, for id-map blocks of length bytes.
int RsIdResSwap(void* block, const UtEndian* converter, uint32_t length);
// The value stored with keyId in a native block of length bytes; 0xFFFFFFFF
// when it has none, or when the block is not converted or is shorter than
// its count says.
uint32_t RsIdResFind(const void* block, uint32_t keyId, uint32_t length);
