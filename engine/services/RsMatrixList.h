// Matrix lists: a name key and a count of id-and-matrix records, read from
// "MlFm" table entries or made at run time in the same layout.
#pragma once
#include "MpMatrix43.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

struct RsMatrixListEntry {
  uint32_t id;
  MpMatrix43 matrix;
};
static_assert(sizeof(RsMatrixListEntry) == 52);

struct RsMatrixList {
  uint32_t reserved;  // 0
  uint32_t nameKey;   // key id of the list's name
  uint32_t count;
  RsMatrixListEntry* entries;  // the records behind this header, set at run time
};
static_assert(sizeof(RsMatrixList) == 16);
static_assert(offsetof(RsMatrixList, count) == 8 && offsetof(RsMatrixList, entries) == 12);

// The "MlFm" fix-up for an entry of length bytes. From the archive's order:
// the header, then (with a non-zero count) the records, and offset 12 set to
// the first record. From native order (writing): the records first, offset
// 12 cleared, the header last. -3 for a null entry or converter, or a count
// the length does not hold (nothing converted then); else 0.
int RsMlFmSwap(void* entry, const UtEndian* converter, uint32_t length);

// A zeroed list of count records in the calling thread's heap; *size gets
// 16 + 52 x count whether or not there was memory (0 when that does not
// fit 32 bits). Null on failure.
RsMatrixList* RsMatrixListCreate(uint32_t count, uint32_t* size);
void RsMatrixListFree(RsMatrixList* list);  // null is ignored

int      RsMatrixListSetName(RsMatrixList* list, uint32_t nameKey);  // -3 for null
uint32_t RsMatrixListGetName(const RsMatrixList* list);              // 0 for null
uint32_t RsMatrixListGetCount(const RsMatrixList* list);             // 0 for null
// -3 for a null list or matrix, -6 for an index not below the count; else 0.
int RsMatrixListSetEntry(RsMatrixList* list, uint32_t index, uint32_t id, const MpMatrix43* matrix);
RsMatrixListEntry* RsMatrixListGetEntry(RsMatrixList* list, uint32_t index);  // null when out of range
RsMatrixListEntry* RsMatrixListFind(RsMatrixList* list, uint32_t id);         // the first with id, or null
