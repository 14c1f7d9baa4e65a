// The resource archive's layout as it lies in a file: chunk headers, form
// heads and table heads, the pools a form names, and the reader's results.
// A "RIFF" chunk and everything in it is little-endian; every other chunk is
// big-endian. Codes (chunk ids, form types) are four characters in reading
// order in either byte order.
#pragma once
#include "RsFormRegistry.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

struct RsChunkHeader {
  uint8_t id[4];    // "CAT ", "FORM", "RIFF"; other chunks are skipped
  uint32_t size;    // bytes after this field up to the chunk's end, the type included
  uint8_t type[4];  // the form type of a "FORM" or "RIFF"
};
static_assert(sizeof(RsChunkHeader) == 12);
static_assert(offsetof(RsChunkHeader, size) == 4 && offsetof(RsChunkHeader, type) == 8);

// Directly behind the chunk header of a "FORM" or "RIFF"; the form data follows.
struct RsFormHead {
  uint8_t code[4];    // not compared with the chunk's type
  uint32_t reserved;  // the archive tool's
  uint32_t version;   // bits 28-31 generation, 8-15 major, 0-7 minor
  uint32_t flags;     // bits 0-3 the pool
  uint32_t dataSize;  // bytes of form data behind this head
};
static_assert(sizeof(RsFormHead) == 20);
static_assert(offsetof(RsFormHead, version) == 8 && offsetof(RsFormHead, flags) == 12 &&
              offsetof(RsFormHead, dataSize) == 16);

// Opens the data of a table form; count 32-bit entry offsets follow, each
// 0xFFFFFFFF for an empty slot.
struct RsTableHead {
  uint8_t code[4];
  uint32_t length;     // the archive tool's
  uint32_t firstId;    // the id of entry 0
  uint16_t reserved;   // the archive tool's
  uint16_t count;
};
static_assert(sizeof(RsTableHead) == 16);
static_assert(offsetof(RsTableHead, firstId) == 8 && offsetof(RsTableHead, count) == 14);

constexpr uint32_t RS_EMPTY_OFFSET = 0xFFFFFFFFu;
constexpr uint32_t RS_FORM_GENERATION = 0x10000000u;

// Where a form's block is allocated and filed (flags bits 0-3).
enum : uint32_t {
  RS_POOL_GLOBAL = 1,            // resident, global heap
  RS_POOL_GLOBAL_ON_DEMAND = 2,  // on demand, global heap
  RS_POOL_LEVEL_ON_DEMAND = 4,   // on demand, the loading level
  RS_POOL_LEVEL = 8,             // resident, the loading level
  RS_POOL_MASK = 0xF,
};

// An on-demand table reads its entries from the file when asked for them.
inline bool RsPoolIsOnDemand(uint32_t pool) { return (pool & 0x6) != 0; }
// Pools such as 3 or 6 would be read on demand by the on-demand test but
// filed as resident by the level pools; no archive uses them.
inline bool RsPoolIsConsistent(uint32_t pool) {
  return !RsPoolIsOnDemand(pool) || pool == RS_POOL_GLOBAL_ON_DEMAND || pool == RS_POOL_LEVEL_ON_DEMAND;
}

enum : int {
  RS_ARCHIVE_KEPT_OPEN = 3002,       // status: an on-demand table reads from the file
  RS_ARCHIVE_NOT_OPENED = -3001,     // cannot be opened, manager busy, or no room to keep it open
  RS_FORM_BAD_VERSION = -3003,
  RS_FORM_BAD = -3004,               // unknown form type or kind, or a form that does not hold together
  RS_RESOURCE_NOT_FOUND = -3008,
  RS_POOL_NOT_HANDLED = -3012,
};

// The code in memory: its big-endian spelling.
inline RsFormType RsCodeFromBytes(const uint8_t* code) {
  return uint32_t(code[0]) << 24 | uint32_t(code[1]) << 16 | uint32_t(code[2]) << 8 | code[3];
}

// The converter from a chunk's byte order to native: "RIFF" little, else big.
const UtEndian* RsChunkConverter(RsFormType chunkId);
