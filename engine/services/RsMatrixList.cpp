// Matrix lists: the "MlFm" fix-up in both directions and the list
// operations. The records are always found behind the header, never
// through the stored address.
#include "RsMatrixList.h"

#include "R0Memory.h"
#include "RsResInternal.h"

// Converts matrix lists between archive and native order, and creates, fills and searches them in
// memory. Both kinds share one layout, a 16-byte header with its 52-byte records directly behind,
// so RecordsOf serves the list operations alike. A list from the archive must go through
// RsMlFmSwap first, since the other functions trust its count.
static RsMatrixListEntry* RecordsOf(RsMatrixList* list) { return reinterpret_cast<RsMatrixListEntry*>(list + 1); }

// The length must be at least 16, which RsMlFmSwap checks first, or the subtraction wraps. 120
// bytes hold (120 - 16) / 52 = 2 records.
static uint32_t MaxRecords(uint32_t length) {
  return (length - uint32_t(sizeof(RsMatrixList))) / uint32_t(sizeof(RsMatrixListEntry));
}

static void ConvertHeader(const UtEndian* converter, uint8_t* header) {
  // Covers offsets 0, 4 and 8; the address at 12 is set or cleared by the caller.
  for (uint32_t at = 0; at < 12; at += 4) RsResConvertWord(converter, header + at);
}

static void ConvertRecords(const UtEndian* converter, uint8_t* records, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* record = records + i * sizeof(RsMatrixListEntry);
    RsResConvertWord(converter, record);
    RsResConvertFloats(converter, record + 4, 12);
  }
}

int RsMlFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < sizeof(RsMatrixList)) return -3;
  RsMatrixList* list = static_cast<RsMatrixList*>(entry);
  uint8_t* bytes = static_cast<uint8_t*>(entry);
  bool writing = converter->GetSourceOrder() == UT_ENDIAN_NATIVE;
  // Read into a copy, so a count that does not fit is refused with the entry untouched. When
  // writing, it is already native.
  uint32_t count = list->count;
  if (!writing) converter->ConvertUInt32(&count);
  if (count > MaxRecords(length)) return -3;
  if (writing) {
    ConvertRecords(converter, bytes + sizeof(RsMatrixList), count);
    // Keeps a run-time address out of the written data.
    list->entries = nullptr;
    ConvertHeader(converter, bytes);
    return 0;
  }
  ConvertHeader(converter, bytes);
  if (count) {
    list->entries = RecordsOf(list);
    ConvertRecords(converter, bytes + sizeof(RsMatrixList), count);
  }
  return 0;
}

RsMatrixList* RsMatrixListCreate(uint32_t count, uint32_t* size) {
  // Summed in 64 bits: 82595525 records need 4294967316 bytes, which 32 bits would wrap to 20.
  uint64_t bytes = sizeof(RsMatrixList) + uint64_t(count) * sizeof(RsMatrixListEntry);
  if (size) *size = bytes > UINT32_MAX ? 0 : uint32_t(bytes);
  if (bytes > UINT32_MAX) return nullptr;
  RsMatrixList* list = static_cast<RsMatrixList*>(R0MemoryAllocZeroed(uint32_t(bytes)));
  if (!list) return nullptr;
  list->count = count;
  list->entries = RecordsOf(list);
  return list;
}

void RsMatrixListFree(RsMatrixList* list) {
  if (list) R0MemoryFree(list);
}

int RsMatrixListSetName(RsMatrixList* list, uint32_t nameKey) {
  if (!list) return -3;
  list->nameKey = nameKey;
  return 0;
}

uint32_t RsMatrixListGetName(const RsMatrixList* list) { return list ? list->nameKey : 0; }
uint32_t RsMatrixListGetCount(const RsMatrixList* list) { return list ? list->count : 0; }

int RsMatrixListSetEntry(RsMatrixList* list, uint32_t index, uint32_t id, const MpMatrix43* matrix) {
  if (!list || !matrix) return -3;
  if (index >= list->count) return -6;
  RecordsOf(list)[index] = RsMatrixListEntry{id, *matrix};
  return 0;
}

RsMatrixListEntry* RsMatrixListGetEntry(RsMatrixList* list, uint32_t index) {
  return list && index < list->count ? &RecordsOf(list)[index] : nullptr;
}

RsMatrixListEntry* RsMatrixListFind(RsMatrixList* list, uint32_t id) {
  // A null list has count 0, so the loop never reaches RecordsOf.
  for (uint32_t i = 0; i < RsMatrixListGetCount(list); ++i)
    if (RecordsOf(list)[i].id == id) return &RecordsOf(list)[i];
  return nullptr;
}
