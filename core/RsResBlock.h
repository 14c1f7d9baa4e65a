// The 12-byte header that opens every dictionary, table and id-map block,
// its flag and order values, and the release of blocks the creators make.
#pragma once
#include <cstddef>
#include <cstdint>

struct RsResHeader {
  uint32_t count;       // entries, columns or pairs
  uint32_t flags;       // written 0; the fix-ups set the bits below in memory
  uint8_t order;        // RS_RES_ORDER_*; the fix-ups read only its bit 0
  uint8_t reserved[3];  // written 0
};
static_assert(sizeof(RsResHeader) == 12);
static_assert(offsetof(RsResHeader, count) == 0 && offsetof(RsResHeader, flags) == 4 &&
              offsetof(RsResHeader, order) == 8 && offsetof(RsResHeader, reserved) == 9);

enum : uint32_t {
  RS_RES_HEADER_NATIVE = 0x1,  // the count is in native order
  RS_RES_BODY_NATIVE = 0x4,    // everything behind the header is in native order
};

enum : uint8_t { RS_RES_ORDER_BIG = 1, RS_RES_ORDER_LITTLE = 2 };

enum : int {
  RS_RES_BAD_CONVERSION = -3,   // fix-ups: converter of the wrong order, or a block that does not hold together
  RS_RES_NOT_PREPARED = -3010,  // readers: a block not in native order, or one that does not hold together
};

// Frees a block made by RsDictResCreate, RsTableResCreate or RsIdResCreate
// into the calling thread's heap; null is ignored.
void RsResourceFreeData(void* block);
