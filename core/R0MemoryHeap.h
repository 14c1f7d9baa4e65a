// The chunk allocator behind one engine heap. Internal to the memory code;
// callers use R0Memory.h, which adds the heap ids and the re-entry guard.
#pragma once
#include <cstdint>

struct R0Chunk {
  uint32_t prevSize;  // size of the previous chunk, valid while it is free
  uint32_t size;      // chunk size | flag bits
  R0Chunk* fd;        // free chunks only
  R0Chunk* bk;
};

constexpr int R0_HEAP_FAST_BINS = 10;
constexpr int R0_HEAP_BINS = 128;
constexpr int R0_HEAP_MAX_SEGMENTS = 7000;

struct R0HeapState {
  uint32_t maxFast;  // fast-chunk size limit with the flag bits below
  R0Chunk* fastBins[R0_HEAP_FAST_BINS];
  R0Chunk* top;
  R0Chunk* lastRemainder;
  R0Chunk  bins[R0_HEAP_BINS];  // list heads: only fd and bk are used
  uint32_t binMap[4];
  uint32_t trimThreshold;
  uint32_t mmapThreshold;
  uint32_t topPad;
  uint32_t mmapMax;
  uint32_t pageSize;
  uint32_t systemBytes;
  uint32_t maxSystemBytes;
  uint32_t maxTotal;
  uint32_t blocksInUse;
  uint32_t bytesInUse;
};

struct R0HeapSegments {
  int32_t  reentry;  // operations in progress; above 1 means the heap was re-entered
  uint32_t count;
  uint32_t end;      // end address of the newest segment
  uint32_t base[R0_HEAP_MAX_SEGMENTS];
};

struct R0Heap {
  R0HeapState state;
  R0HeapSegments segments;
};

R0Heap* R0HeapGet(int heap);  // 0..2
void*   R0HeapAlloc(R0Heap* h, uint32_t size);
void    R0HeapFree(R0Heap* h, void* block);
void*   R0HeapRealloc(R0Heap* h, void* block, uint32_t size);
uint32_t R0HeapUsableSize(const void* block);
void    R0HeapReset(R0Heap* h);
int     R0HeapOwnerOf(const void* block);  // 0..2, or -1
