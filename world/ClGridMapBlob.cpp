// A grid map as a flat relocatable block (blob type 12, also the whole of a
// grid-map file): writing, the checked relocation in place, saving and
// loading.
#include "ClGridMap.h"

#include "ClAabbTree.h"
#include "R0Debug.h"
#include "R0Memory.h"
#include "RsBlob.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Turns a grid map into one contiguous block and back. ClGridMapWrite lays out a blob header, the
// grid header and the sections, storing each pointer as an offset from the grid header, with 0 for
// none. ClGridMapPrepare checks those offsets against the bytes held, and ClGridMapRelocate then
// turns them into pointers in place, which may happen only once per block. ClGridMapLoad reads a
// file into a single allocation, prepares it and marks the grid as owning that allocation.
static constexpr uint32_t kHead = sizeof(RsBlobHeader);

// Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8.
static uint32_t Pad4(uint64_t n) { return uint32_t((n + 3) & ~uint64_t(3)); }

static uint64_t Cells(const ClGridMap& map) { return uint64_t(map.nx) * uint64_t(map.nz); }

// The embedded tree's whole blob, written back flat when it was prepared.
static uint32_t TreeSize(const ClGridMap& map) { return map.tree ? RsResourceCopyOut(map.tree, nullptr, 0) : 0; }

// The sections' sizes in block order: tree, heights, vertex-corner table,
// words, flags.
static void Sections(const ClGridMap& map, uint32_t sizes[5]) {
  sizes[0] = Pad4(TreeSize(map));
  sizes[1] = uint32_t(map.heights ? map.cornerCount : 0) * 4;
  sizes[2] = map.vertexCorners ? Pad4(uint64_t(map.vertexCornerCount) * 2) : 0;
  sizes[3] = map.words ? uint32_t(Cells(map) * 8) : 0;
  // Flags need no padding because they are the last section.
  sizes[4] = map.flags ? uint32_t(Cells(map)) : 0;
}

uint32_t ClGridMapGetFlatSize(const ClGridMap* map) {
  uint32_t sizes[5];
  Sections(*map, sizes);
  uint64_t total = kHead + sizeof(ClGridMap);
  for (uint32_t s : sizes) total += s;
  // A total beyond 32 bits becomes 0, which ClGridMapWrite and ClGridMapSave treat as failure.
  return total > UINT32_MAX ? 0 : uint32_t(total);
}

// Carries an offset in a pointer-typed field; it must not be followed until ClGridMapRelocate has
// added the header's address.
template <class T>
static T* Offset(uint32_t at) {
  return reinterpret_cast<T*>(uintptr_t(at));
}

uint32_t ClGridMapWrite(const void* source, void* buffer, uint32_t bufferSize) {
  const ClGridMap* map = static_cast<const ClGridMap*>(source);
  uint32_t total = ClGridMapGetFlatSize(map);
  // A null buffer only asks for the size.
  if (!buffer) return total;
  if (total == 0 || bufferSize < total) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint8_t* header = out + kHead;
  uint32_t sizes[5];
  Sections(*map, sizes);
  // Works on a copy, so the live map keeps its pointers.
  ClGridMap flat = *map;
  // Offsets count from the grid header, not the block's start, so the first section lies at 92.
  uint32_t at = sizeof(ClGridMap);
  flat.tree = nullptr;
  if (map->tree) {
    memset(header + at, 0, sizes[0]);
    RsResourceCopyOut(map->tree, header + at, sizes[0]);
    flat.tree = Offset<void>(at);
    at += sizes[0];
  }
  // Copies the real bytes into a zeroed, padded space and returns its offset: 5 vertex corners
  // take 10 bytes in a section of 12, and the last 2 stay 0. A null source yields offset 0 and
  // takes no room.
  auto section = [&](const void* data, uint32_t bytes, uint32_t size) {
    if (!data) return uint32_t(0);
    memset(header + at, 0, size);
    memcpy(header + at, data, bytes);
    uint32_t offset = at;
    at += size;
    return offset;
  };
  flat.heights = Offset<float>(section(map->heights, sizes[1], sizes[1]));
  flat.vertexCorners = Offset<uint16_t>(section(map->vertexCorners, uint32_t(map->vertexCornerCount) * 2, sizes[2]));
  flat.words = Offset<uint32_t>(section(map->words, sizes[3], sizes[3]));
  flat.flags = Offset<uint8_t>(section(map->flags, sizes[4], sizes[4]));
  flat.owner = nullptr;  // a run-time link means nothing in a stored block
  flat.packed = nullptr, flat.packedBits = 0, flat.ownsArrays = CL_GRID_RELOCATED;
  memset(flat.padding, 0, sizeof flat.padding);
  // The header goes in last, since its offsets are known only once the sections are placed.
  memcpy(header, &flat, sizeof flat);
  // The stored size leaves out the blob header, as the reading side expects.
  RsBlobHeader head = {RS_BLOB_GRID_MAP, 0, 0, 0, total - kHead};
  memcpy(out, &head, kHead);
  return total;
}

// Relocation ------------------------------------------------------------------

static bool Fits(uintptr_t offset, uint64_t bytes, uint32_t alignment, uint32_t held) {
  return offset % alignment == 0 && offset >= sizeof(ClGridMap) && offset + bytes <= held;
}

// Checks the unprepared header's counts and sections against the bytes held.
static bool BlockHolds(const uint8_t* header, uint32_t held) {
  if (held < sizeof(ClGridMap)) return false;
  ClGridMap m;
  // Checks a copy; its pointer fields still hold offsets here.
  memcpy(&m, header, sizeof m);
  if (m.nx < 1 || m.nz < 1 || !(m.size > 0.0f) || !std::isfinite(m.inverseSize)) return false;
  uint64_t corners = uint64_t(m.nx + 1) * uint64_t(m.nz + 1), cells = Cells(m);
  // A negative cornerCount turns into a huge unsigned value and fails as well.
  if (uint64_t(m.cornerCount) != corners) return false;
  if (!m.heights || !Fits(uintptr_t(m.heights), corners * 4, 4, held)) return false;
  if (m.words && !Fits(uintptr_t(m.words), cells * 8, 4, held)) return false;
  if (m.flags && !Fits(uintptr_t(m.flags), cells, 1, held)) return false;
  if (m.vertexCorners) {
    if (m.vertexCornerCount < 0 || !Fits(uintptr_t(m.vertexCorners), uint64_t(m.vertexCornerCount) * 2, 2, held)) {
      return false;
    }
    const uint8_t* table = header + uintptr_t(m.vertexCorners);
    for (int32_t i = 0; i < m.vertexCornerCount; i++) {
      uint16_t corner;
      memcpy(&corner, table + 2 * i, 2);
      // Entries are corner indices, so one past the last corner would lead outside the heights.
      if (corner >= corners) return false;
    }
  }
  if (!m.tree) return true;
  uintptr_t tree = uintptr_t(m.tree);
  // Ensures the tree's blob header can be read and keeps the subtraction below from wrapping.
  if (!Fits(tree, kHead + sizeof(ClAabbTree), 4, held)) return false;
  RsBlobHeader head;
  memcpy(&head, header + tree, kHead);
  return head.type == RS_BLOB_AABB_TREE && !head.prepared && head.size <= held - tree - kHead;
}

// Expects offsets: a second run would add the base to finished pointers. Absent sections stay
// null.
int ClGridMapRelocate(ClGridMap* m) {
  uint8_t* base = reinterpret_cast<uint8_t*>(m);
  auto at = [base](auto* offset) { return offset ? reinterpret_cast<decltype(offset)>(base + uintptr_t(offset)) : nullptr; };
  m->flags = at(m->flags);
  m->words = at(m->words);
  m->vertexCorners = at(m->vertexCorners);
  m->heights = at(m->heights);
  m->tree = at(m->tree);
  if (!m->vertexCorners) m->vertexCornerCount = 0;
  if (m->tree) ClAabbTreeGet(m->tree);
  // Cleared before ClGridMapSetPackedBits, which would otherwise free whatever the stored field
  // held.
  m->packed = nullptr;
  m->packedBits = 0;
  m->ownsArrays = CL_GRID_RELOCATED;
  // Gives every grid a zeroed field of one bit per cell. If that allocation fails, reads return 0
  // and writes -1.
  ClGridMapSetPackedBits(m, 1);
  return 0;
}

int ClGridMapPrepare(void* blob, uint32_t length) {
  if (!blob || length < kHead) return RS_BLOB_BAD;
  RsBlobHeader* head = static_cast<RsBlobHeader*>(blob);
  // The offsets are pointers by now, so neither the checks nor the relocation may run again.
  if (head->prepared) return 1;
  uint8_t* header = static_cast<uint8_t*>(blob) + kHead;
  // Trusts neither figure alone: the smaller of the bytes supplied and the size the blob states is
  // the limit.
  uint32_t held = length - kHead < head->size ? length - kHead : head->size;
  // The header is used in place, so its address must be aligned to 4.
  bool holds = uintptr_t(header) % 4 == 0 && BlockHolds(header, held);
  if (holds) {
    // The embedded tree is checked (and prepared) last: a refusal there
    // leaves every byte as it was.
    uintptr_t tree;
    // Still an offset at this point, because relocation has not run.
    memcpy(&tree, header + offsetof(ClGridMap, tree), 4);
    holds = !tree || ClAabbTreePrepare(header + tree, held - uint32_t(tree)) == 0;
  }
  if (!holds) {
    R0DebugPrintf("ERROR - grid map blob does not hold together\n");
    return RS_BLOB_BAD;
  }
  head->prepared = 1;
  ClGridMapRelocate(reinterpret_cast<ClGridMap*>(header));
  return 0;
}

ClGridMap* ClGridMapGet(void* blob) {
  const RsBlobHeader* head = static_cast<const RsBlobHeader*>(blob);
  // Keeps the sum on the next line from wrapping to a small length.
  if (head->size > UINT32_MAX - kHead) return nullptr;
  // Only negative results refuse, so a blob prepared earlier (1) gives its map again. The length
  // comes from the blob itself, so the caller must hold that many bytes.
  if (ClGridMapPrepare(blob, head->size + kHead) < 0) return nullptr;
  return reinterpret_cast<ClGridMap*>(static_cast<uint8_t*>(blob) + kHead);
}

// Files -----------------------------------------------------------------------

int ClGridMapSave(const ClGridMap* map, const char* path) {
  uint32_t size = ClGridMapGetFlatSize(map);
  void* block = size ? R0MemoryAlloc(size) : nullptr;
  if (!block) return RS_BLOB_NOT_WRITTEN;
  ClGridMapWrite(map, block, size);
  int result = RS_BLOB_NOT_OPENED;
  if (FILE* file = fopen(path, "wb")) {
    bool written = fwrite(block, size, 1, file) == 1;
    // fclose stands first so that it runs even after a failed write, and its own failure counts
    // because buffered bytes may only reach the file then.
    result = fclose(file) == 0 && written ? 0 : RS_BLOB_NOT_WRITTEN;
  }
  R0MemoryFree(block);
  return result;
}

ClGridMap* ClGridMapLoad(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return nullptr;
  RsBlobHeader head = {};
  void* blob = nullptr;
  long fileSize = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
  // The stated size must match the file exactly, and a block marked prepared is refused, since its
  // fields would be taken for pointers.
  bool fits = fileSize >= long(kHead) && fseek(file, 0, SEEK_SET) == 0 && fread(&head, kHead, 1, file) == 1 &&
              head.type == RS_BLOB_GRID_MAP && !head.prepared && head.size == uint32_t(fileSize) - kHead;
  if (fits) {
    blob = R0MemoryAlloc(head.size + kHead);
    if (blob) {
      memcpy(blob, &head, kHead);
      // A short read drops the block, so the null test below reports it.
      if (head.size && fread(static_cast<uint8_t*>(blob) + kHead, head.size, 1, file) != 1) R0MemoryFree(blob), blob = nullptr;
    }
  }
  fclose(file);
  if (!blob || ClGridMapPrepare(blob, head.size + kHead) != 0) {
    R0DebugPrintf("ERROR - %s is not a grid map file\n", path);
    R0MemoryFree(blob);
    return nullptr;
  }
  ClGridMap* map = reinterpret_cast<ClGridMap*>(static_cast<uint8_t*>(blob) + kHead);
  // Set after preparing, because relocation resets ownsArrays; ClGridMapFree then releases the
  // whole block.
  map->ownsArrays = CL_GRID_LOADED;
  return map;
}
