// Id-map blocks: building, finishing in either byte order, converting to
// native order, and the search by halving.
#include "RsIdRes.h"

#include "R0Memory.h"
#include "UtEndian.h"

#include <algorithm>
#include <cstring>

// Builds sorted tables of keys and values for archives and searches them once loaded. A writer
// creates a block, sets its pairs while the count is still native, then finishes it, which sorts
// it and converts it to the target order. Finishing sets neither native flag, so the search
// refuses the block until RsIdResSwap has converted it.
static RsResHeader* HeaderOf(void* block) { return static_cast<RsResHeader*>(block); }
static RsIdResEntry* PairsOf(void* block) {
  return reinterpret_cast<RsIdResEntry*>(static_cast<uint8_t*>(block) + sizeof(RsResHeader));
}

void* RsIdResCreate(uint32_t count, uint32_t* outSize) {
  if (outSize) *outSize = 0;
  // Keeps the size from wrapping at 32 bits: with a 12-byte header and 8-byte pairs, 536870910
  // pairs is the most accepted.
  if (count > (UINT32_MAX - sizeof(RsResHeader)) / sizeof(RsIdResEntry)) return nullptr;
  uint32_t size = sizeof(RsResHeader) + count * sizeof(RsIdResEntry);
  void* block = R0MemoryAlloc(size);
  if (!block) return nullptr;
  memset(block, 0, sizeof(RsResHeader));
  HeaderOf(block)->count = count;
  if (outSize) *outSize = size;
  return block;
}

int RsIdResSetEntry(void* block, uint32_t index, uint32_t keyId, uint32_t value) {
  if (index >= HeaderOf(block)->count) return -6;
  PairsOf(block)[index] = {keyId, value};
  return 0;
}

int RsIdResFinish(void* block, const UtEndian* converter) {
  RsResHeader* header = HeaderOf(block);
  int target = converter ? converter->GetTargetOrder() : UT_ENDIAN_NATIVE;
  if (target == UT_ENDIAN_BIG) header->order = RS_RES_ORDER_BIG;
  else if (target == UT_ENDIAN_LITTLE) header->order = RS_RES_ORDER_LITTLE;
  else return -3;
  RsIdResEntry* pairs = PairsOf(block);
  // The sort compares native keys, so it comes before the conversion; the count is converted last
  // because both steps still loop over it.
  std::sort(pairs, pairs + header->count, [](const RsIdResEntry& a, const RsIdResEntry& b) { return a.key < b.key; });
  for (uint32_t i = 0; i < header->count; ++i) {
    converter->ConvertUInt32(&pairs[i].key);
    converter->ConvertUInt32(&pairs[i].value);
  }
  converter->ConvertUInt32(&header->count);
  return 0;
}

// The count is checked against length before anything is converted; a
// block shorter than its count says is refused unchanged.
int RsIdResSwap(void* block, const UtEndian* converter, uint32_t length) {
  if (!block || length < sizeof(RsResHeader)) return -3;
  RsResHeader* header = HeaderOf(block);
  int order = (header->order & 1) ? UT_ENDIAN_BIG : UT_ENDIAN_LITTLE;
  if (converter && converter->GetSourceOrder() != order) return -3;
  if (!converter) converter = UtEndian::GetConverter(order, UT_ENDIAN_NATIVE);

  uint32_t count = header->count;
  // Converted in a copy, so a refused block keeps its header; a count already native is taken as
  // it is.
  if (!(header->flags & RS_RES_HEADER_NATIVE)) converter->ConvertUInt32(&count);
  if (count > (length - sizeof(RsResHeader)) / sizeof(RsIdResEntry)) return -3;
  header->count = count;
  header->flags |= RS_RES_HEADER_NATIVE;
  // Pairs already native must not be converted again, since that would turn their bytes back.
  if (header->flags & RS_RES_BODY_NATIVE) return 0;
  RsIdResEntry* pairs = PairsOf(block);
  for (uint32_t i = 0; i < count; ++i) {
    converter->ConvertUInt32(&pairs[i].key);
    converter->ConvertUInt32(&pairs[i].value);
  }
  header->flags |= RS_RES_BODY_NATIVE;
  return 0;
}

uint32_t RsIdResFind(const void* block, uint32_t keyId, uint32_t length) {
  if (!block || length < sizeof(RsResHeader)) return RS_ID_RES_NOT_FOUND;
  const RsResHeader* header = static_cast<const RsResHeader*>(block);
  const uint32_t native = RS_RES_HEADER_NATIVE | RS_RES_BODY_NATIVE;
  if ((header->flags & native) != native) return RS_ID_RES_NOT_FOUND;
  if (header->count > (length - sizeof(RsResHeader)) / sizeof(RsIdResEntry)) return RS_ID_RES_NOT_FOUND;
  const RsIdResEntry* pairs = PairsOf(const_cast<void*>(block));
  const RsIdResEntry* end = pairs + header->count;
  const RsIdResEntry* at =
      std::lower_bound(pairs, end, keyId, [](const RsIdResEntry& pair, uint32_t key) { return pair.key < key; });
  // lower_bound stops at the first key not below keyId, which may be a larger one: with keys 2, 5
  // and 9, a search for 4 lands on 5 and finds nothing.
  return (at != end && at->key == keyId) ? at->value : RS_ID_RES_NOT_FOUND;
}
