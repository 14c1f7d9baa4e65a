// The kit's memory: malloc with a small header that remembers each block's
// size, so that the kit can say what it holds now and at most.
#include "SkInternal.h"

#include <cstdlib>
#include <cstring>

static int s_current = 0;
static int s_peak = 0;

// The header keeps 8 bytes so that blocks stay aligned for any sample type.
union SkBlockHeader {
  uint32_t size;
  double align;
};

void* SkAlloc(uint32_t size) {
  if (size > UINT32_MAX - sizeof(SkBlockHeader)) return nullptr;
  auto* header = static_cast<SkBlockHeader*>(std::malloc(sizeof(SkBlockHeader) + size));
  if (!header) return nullptr;
  header->size = size;
  s_current += int(size);
  if (s_current > s_peak) s_peak = s_current;
  return header + 1;
}

void* SkAllocZeroed(uint32_t size) {
  void* block = SkAlloc(size);
  if (block) std::memset(block, 0, size);
  return block;
}

void SkFree(void* block) {
  if (!block) return;
  SkBlockHeader* header = static_cast<SkBlockHeader*>(block) - 1;
  s_current -= int(header->size);
  std::free(header);
}

SkResult SkMemoryGetStats(int* current, int* peak) {
  if (current) *current = s_current;
  if (peak) *peak = s_peak;
  return SK_OK;
}
