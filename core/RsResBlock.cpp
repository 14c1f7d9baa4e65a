// Allocation and release of the blocks the writers create.
#include "RsResBlock.h"

#include "R0Memory.h"
#include "RsResInternal.h"

#include <cstring>

uint8_t* RsResBeginBlock(const UtEndian* converter, uint32_t bodySize, uint32_t* outSize) {
  if (outSize) *outSize = 0;
  if (!converter) return nullptr;
  uint8_t order;
  switch (converter->GetTargetOrder()) {
    case UT_ENDIAN_BIG: order = RS_RES_ORDER_BIG; break;
    case UT_ENDIAN_LITTLE: order = RS_RES_ORDER_LITTLE; break;
    default: return nullptr;
  }
  // The sum with the 12-byte header must fit 32 bits: a body of 4294967284 bytes would wrap to a
  // size of 0, and the header write below would run past the allocation.
  if (bodySize > UINT32_MAX - sizeof(RsResHeader)) return nullptr;
  uint32_t size = bodySize + sizeof(RsResHeader);
  uint8_t* block = static_cast<uint8_t*>(R0MemoryAlloc(size));
  if (!block) return nullptr;
  memset(block, 0, sizeof(RsResHeader));
  block[offsetof(RsResHeader, order)] = order;
  if (outSize) *outSize = size;
  return block;
}

// Call this after the body is filled, when the count is known; it goes in native and is then
// turned to the target order.
void RsResEndBlock(uint8_t* block, const UtEndian* converter, uint32_t count) {
  RsResPutWord(block, count);
  RsResConvertWord(converter, block);
}

void RsResourceFreeData(void* block) {
  if (block) R0MemoryFree(block);
}
