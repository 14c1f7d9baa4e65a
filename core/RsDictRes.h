// Dictionary blocks: the flat, relocatable form of a UtDict (and of a
// store's root record) in dictionary files, "DtFm"/"DaFm" resources and
// message payloads. Writers size and fill a block in either byte order;
// RsDictResSwap brings a block to native order once, in place; the reader
// merges a native block into a dictionary.
//
// Blocks come from outside, so the fix-up and the reader take the number of
// bytes the caller holds and check every count and size against it before
// they convert or read anything.
#pragma once
#include "RsResBlock.h"

#include <cstddef>
#include <cstdint>

class UtDict;
class UtEndian;

// One entry; value size bytes of value follow it.
struct RsDictResEntry {
  uint32_t key;
  uint32_t type;       // UtVariant tag
  uint32_t encoding;   // strings: the text's encoding id; else 0
  uint32_t valueSize;  // bytes behind this head
};
static_assert(sizeof(RsDictResEntry) == 16);
static_assert(offsetof(RsDictResEntry, key) == 0 && offsetof(RsDictResEntry, type) == 4 &&
              offsetof(RsDictResEntry, encoding) == 8 && offsetof(RsDictResEntry, valueSize) == 12);

// Bytes of the dictionary's entries, header not included.
uint32_t RsDictResSize(const UtDict* dict);
// Writes the entries at destination in the converter's target order; the
// result is the bytes written, *outCount the entries written.
uint32_t RsDictResFill(const UtDict* dict, const UtEndian* converter, void* destination, uint32_t* outCount);
// A new block in the calling thread's heap, or null: a converter whose target
// is not big- or little-endian, or no memory (*outSize 0). *outSize, when
// asked for, receives the block's total length.
void* RsDictResCreate(const UtDict* dict, const UtEndian* converter, uint32_t* outSize);

// 0, or -3 when converter (from the block's order to native; null picks one
// from the order byte) is of another source order, or when the block does not
// hold together within length bytes; nothing changes then. A block is
// converted once, however often this runs.
int RsDictResSwap(void* block, const UtEndian* converter, uint32_t length);

// Merges a native block of length bytes into dict: 0, or -3010 when the block
// is not converted or does not hold together; dict is untouched then.
int RsDictResRead(const void* block, UtDict* dict, uint32_t length);
