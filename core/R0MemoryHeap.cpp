// The boundary-tagged chunk allocator of one engine heap: exact fast and
// small bins, ranged large bins found through a bin map, a top chunk, and
// segments taken from the system that are released only all at once.
#include "R0MemoryHeap.h"

#include "R0Memory.h"

#include <cerrno>
#include <cstring>
#include <windows.h>

namespace {

constexpr uint32_t PREV_INUSE = 1;  // the chunk in front of this one is in use
constexpr uint32_t FAST_FREE = 4;   // this chunk sits on a fast bin
constexpr uint32_t SIZE_BITS = 7;
constexpr uint32_t MIN_CHUNK = 16;
constexpr uint32_t MAX_FAST = 72;
constexpr uint32_t SMALL_LIMIT = 512;
constexpr uint32_t NO_FAST_CHUNKS = 1;  // flag bits of maxFast
constexpr uint32_t NONCONTIGUOUS = 2;
constexpr uint32_t FENCE = 16;          // two fence chunks close every segment
constexpr uint32_t MIN_SEGMENT = 64 * 1024;
constexpr uint32_t LARGE_REQUEST = 1024 * 1024;   // see segmentBytes
constexpr uint32_t MAX_AHEAD = 16 * 1024 * 1024;
constexpr uint32_t PAGE = 4096;
constexpr uint32_t MAX_REQUEST = 0xFFFFFFE0u;

R0Heap s_heaps[3];

// Owner of each 64 KB region of the address space (heap + 1, 0 for none).
// System allocations start on 64 KB boundaries, so no region is shared.
uint8_t s_regionOwner[65536];

uint32_t csize(const R0Chunk* c) { return c->size & ~SIZE_BITS; }
R0Chunk* at(R0Chunk* c, int32_t offset) { return reinterpret_cast<R0Chunk*>(reinterpret_cast<char*>(c) + offset); }
void*    userOf(R0Chunk* c) { return reinterpret_cast<char*>(c) + 8; }
R0Chunk* chunkOf(const void* p) { return reinterpret_cast<R0Chunk*>(const_cast<char*>(static_cast<const char*>(p)) - 8); }
bool     inUse(R0Chunk* c) { return at(c, csize(c))->size & PREV_INUSE; }
bool     haveFast(const R0HeapState* s) { return !(s->maxFast & NO_FAST_CHUNKS); }

uint32_t chunkSizeFor(uint32_t request) {
  uint32_t n = (request + 4 + 7) & ~7u;
  return n < MIN_CHUNK ? MIN_CHUNK : n;
}

int binIndex(uint32_t size) {
  if (size < SMALL_LIMIT) return int(size >> 3);
  int lg = 31 - __builtin_clz(size);
  int index = 64 + (lg - 9) * 4 + int((size >> (lg - 2)) & 3);
  return index > R0_HEAP_BINS - 1 ? R0_HEAP_BINS - 1 : index;
}

void init(R0HeapState* s) {
  s->maxFast = MAX_FAST | NO_FAST_CHUNKS | NONCONTIGUOUS;
  for (R0Chunk& b : s->bins) b.fd = b.bk = &b;
  s->trimThreshold = s->mmapThreshold = 128 * 1024;
  s->pageSize = PAGE;
}

void binInsert(R0HeapState* s, R0Chunk* c) {
  int i = binIndex(csize(c));
  R0Chunk* head = &s->bins[i];
  c->fd = head->fd;
  c->bk = head;
  head->fd->bk = c;
  head->fd = c;
  s->binMap[i >> 5] |= 1u << (i & 31);
}

void unlink(R0Chunk* c) {
  c->fd->bk = c->bk;
  c->bk->fd = c->fd;
}

// Puts an in-use chunk back, merged with its free neighbours and the top.
void release(R0HeapState* s, R0Chunk* c) {
  uint32_t size = csize(c);
  R0Chunk* next = at(c, int32_t(size));
  if (!(c->size & PREV_INUSE)) {
    R0Chunk* prev = at(c, -int32_t(c->prevSize));
    unlink(prev);
    size += csize(prev);
    c = prev;
  }
  if (next == s->top) {
    c->size = (size + csize(next)) | PREV_INUSE;
    s->top = c;
    return;
  }
  if (!inUse(next)) {
    unlink(next);
    size += csize(next);
  } else {
    next->size &= ~PREV_INUSE;
  }
  c->size = size | PREV_INUSE;
  at(c, int32_t(size))->prevSize = size;
  binInsert(s, c);
}

void consolidate(R0HeapState* s) {
  for (R0Chunk*& head : s->fastBins) {
    for (R0Chunk* c = head; c;) {
      R0Chunk* next = c->fd;
      c->size &= ~FAST_FREE;
      release(s, c);
      c = next;
    }
    head = nullptr;
  }
  s->maxFast |= NO_FAST_CHUNKS;
}

// Frees a chunk without touching the accounting: small ones go unmerged
// onto their fast bin (last in, first out).
void freeChunk(R0HeapState* s, R0Chunk* c) {
  uint32_t size = csize(c);
  if (size <= MAX_FAST) {
    R0Chunk*& head = s->fastBins[(size >> 3) - 2];
    c->size |= FAST_FREE;
    c->fd = head;
    head = c;
    s->maxFast &= ~NO_FAST_CHUNKS;
    return;
  }
  release(s, c);
  if (size > 65535 && haveFast(s)) consolidate(s);
}

// Cuts an in-use chunk down to nb bytes and frees the tail when it can
// stand as a chunk of its own.
void trimTo(R0HeapState* s, R0Chunk* c, uint32_t nb) {
  uint32_t size = csize(c);
  if (size - nb < MIN_CHUNK) return;
  R0Chunk* tail = at(c, int32_t(nb));
  c->size = nb | (c->size & PREV_INUSE);
  tail->size = (size - nb) | PREV_INUSE;
  freeChunk(s, tail);
}

// Hands out a free chunk just taken off its bin.
void* take(R0HeapState* s, R0Chunk* c, uint32_t nb) {
  uint32_t size = csize(c);
  if (size - nb >= MIN_CHUNK) {
    R0Chunk* rest = at(c, int32_t(nb));
    c->size = nb | PREV_INUSE;
    rest->size = (size - nb) | PREV_INUSE;
    at(rest, int32_t(size - nb))->prevSize = size - nb;
    binInsert(s, rest);
    s->lastRemainder = rest;
  } else {
    at(c, int32_t(size))->size |= PREV_INUSE;
  }
  return userOf(c);
}

R0Chunk* searchBins(R0HeapState* s, uint32_t nb) {
  int i = binIndex(nb);
  R0Chunk* head = &s->bins[i];
  if (nb < SMALL_LIMIT) {
    if (head->fd != head) {
      R0Chunk* c = head->bk;
      unlink(c);
      return c;
    }
  } else {
    R0Chunk* best = nullptr;
    for (R0Chunk* c = head->fd; c != head; c = c->fd)
      if (csize(c) >= nb && (!best || csize(c) < csize(best))) best = c;
    if (best) {
      unlink(best);
      return best;
    }
  }
  // Every chunk of a higher bin is large enough.
  for (int j = i + 1; j < R0_HEAP_BINS;) {
    uint32_t bits = s->binMap[j >> 5] & (~0u << (j & 31));
    if (!bits) {
      j = ((j >> 5) + 1) << 5;
      continue;
    }
    j = ((j >> 5) << 5) + __builtin_ctz(bits);
    R0Chunk* bin = &s->bins[j];
    if (bin->fd == bin) {
      s->binMap[j >> 5] &= ~(1u << (j & 31));
      ++j;
      continue;
    }
    R0Chunk* c = bin->fd;
    unlink(c);
    return c;
  }
  return nullptr;
}

void* splitTop(R0HeapState* s, uint32_t nb) {
  R0Chunk* c = s->top;
  if (!c || csize(c) < nb + MIN_CHUNK) return nullptr;
  uint32_t rest = csize(c) - nb;
  s->top = at(c, int32_t(nb));
  s->top->size = rest | PREV_INUSE;
  c->size = nb | PREV_INUSE;
  return userOf(c);
}

int heapIndex(const R0Heap* h) { return int(h - s_heaps); }

// Large blocks come in runs (an archive's tables, one block each): a large
// request takes a segment as large as the heap holds already, up to 16 MB,
// so that a run shares a few big segments instead of taking one each. Every
// segment costs a system call, and fresh memory in small mappings is paged
// in far more slowly than in big ones. 0 when the request wraps.
uint32_t segmentBytes(const R0HeapState* s, uint32_t nb, bool ahead) {
  uint32_t bytes = (nb + MIN_CHUNK + FENCE + PAGE - 1) & ~(PAGE - 1);
  if (bytes < nb) return 0;
  if (bytes < MIN_SEGMENT) bytes = MIN_SEGMENT;
  uint32_t held = s->systemBytes < MAX_AHEAD ? s->systemBytes : MAX_AHEAD;
  if (ahead && nb >= LARGE_REQUEST && held > bytes) bytes = held & ~(PAGE - 1);
  return bytes;
}

bool grow(R0Heap* h, uint32_t nb) {
  R0HeapState* s = &h->state;
  R0HeapSegments* seg = &h->segments;
  if (seg->count >= R0_HEAP_MAX_SEGMENTS) return false;
  uint32_t bytes = segmentBytes(s, nb, true);
  if (bytes == 0) return false;  // wrapped
  char* base = static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!base && bytes != segmentBytes(s, nb, false)) {
    // No room for the run ahead: the request alone.
    bytes = segmentBytes(s, nb, false);
    base = static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  }
  if (!base) return false;

  uint32_t start = uint32_t(reinterpret_cast<uintptr_t>(base));
  seg->base[seg->count++] = start;
  seg->end = start + bytes;
  for (uint32_t r = start >> 16; r <= (seg->end - 1) >> 16; ++r) s_regionOwner[r] = uint8_t(heapIndex(h) + 1);
  s->systemBytes += bytes;
  if (s->systemBytes > s->maxSystemBytes) s->maxSystemBytes = s->systemBytes;

  // The old top, closed by its own fences, becomes an ordinary free chunk.
  if (R0Chunk* old = s->top) {
    s->top = nullptr;
    if (csize(old) >= MIN_CHUNK) release(s, old);
  }
  R0Chunk* fence1 = reinterpret_cast<R0Chunk*>(base + bytes - FENCE);
  R0Chunk* fence2 = reinterpret_cast<R0Chunk*>(base + bytes - FENCE / 2);
  fence1->size = 8 | PREV_INUSE;
  fence2->size = 8 | PREV_INUSE;
  s->top = reinterpret_cast<R0Chunk*>(base);
  s->top->size = (bytes - FENCE) | PREV_INUSE;
  return true;
}

void* allocChunk(R0Heap* h, uint32_t nb) {
  R0HeapState* s = &h->state;
  if (nb <= MAX_FAST) {
    R0Chunk*& head = s->fastBins[(nb >> 3) - 2];
    if (R0Chunk* c = head) {
      head = c->fd;
      c->size &= ~FAST_FREE;
      return userOf(c);
    }
  }
  if (nb >= SMALL_LIMIT && haveFast(s)) consolidate(s);
  for (;;) {
    if (R0Chunk* c = searchBins(s, nb)) return take(s, c, nb);
    if (void* p = splitTop(s, nb)) return p;
    if (!haveFast(s)) break;
    consolidate(s);
  }
  if (!grow(h, nb)) return nullptr;
  return splitTop(s, nb);
}

}  // namespace

R0Heap* R0HeapGet(int heap) { return &s_heaps[heap]; }

int R0HeapOwnerOf(const void* block) {
  uintptr_t a = reinterpret_cast<uintptr_t>(block);
  return int(s_regionOwner[(a >> 16) & 0xFFFF]) - 1;
}

uint32_t R0HeapUsableSize(const void* block) { return csize(chunkOf(block)) - 4; }

void* R0HeapAlloc(R0Heap* h, uint32_t size) {
  if (size >= MAX_REQUEST) {
    errno = ENOMEM;
    return nullptr;
  }
  R0HeapState* s = &h->state;
  if (!s->maxFast) init(s);
  void* p = allocChunk(h, chunkSizeFor(size));
  if (!p) {
    errno = ENOMEM;
    return nullptr;
  }
  s->blocksInUse++;
  s->bytesInUse += csize(chunkOf(p));
  if (s->bytesInUse > s->maxTotal) s->maxTotal = s->bytesInUse;
  return p;
}

static R0Chunk* checkedChunk(R0HeapState* s, void* block) {
  R0Chunk* c = chunkOf(block);
  if ((c->size & FAST_FREE) || c == s->top || !inUse(c)) R0MemoryFatal();  // freed twice
  return c;
}

void R0HeapFree(R0Heap* h, void* block) {
  if (!block) return;
  R0HeapState* s = &h->state;
  R0Chunk* c = checkedChunk(s, block);
  s->blocksInUse--;
  s->bytesInUse -= csize(c);
  freeChunk(s, c);
}

void* R0HeapRealloc(R0Heap* h, void* block, uint32_t size) {
  if (!block) return R0HeapAlloc(h, size);
  if (size >= MAX_REQUEST) {
    errno = ENOMEM;
    return nullptr;
  }
  R0HeapState* s = &h->state;
  R0Chunk* c = checkedChunk(s, block);
  uint32_t old = csize(c);
  uint32_t nb = chunkSizeFor(size);
  R0Chunk* next = at(c, int32_t(old));

  if (next == s->top && old + csize(next) >= nb + MIN_CHUNK) {
    uint32_t rest = old + csize(next) - nb;
    c->size = nb | (c->size & PREV_INUSE);
    s->top = at(c, int32_t(nb));
    s->top->size = rest | PREV_INUSE;
  } else if (old < nb && next != s->top && !inUse(next) && old + csize(next) >= nb) {
    unlink(next);
    uint32_t merged = old + csize(next);
    c->size = merged | (c->size & PREV_INUSE);
    at(c, int32_t(merged))->size |= PREV_INUSE;
    trimTo(s, c, nb);
  } else if (old >= nb) {
    trimTo(s, c, nb);
  } else {
    void* moved = R0HeapAlloc(h, size);
    if (!moved) return nullptr;
    memcpy(moved, block, old - 4);
    R0HeapFree(h, block);
    return moved;
  }
  s->bytesInUse += csize(c) - old;
  if (s->bytesInUse > s->maxTotal) s->maxTotal = s->bytesInUse;
  return block;
}

void R0HeapReset(R0Heap* h) {
  R0HeapSegments* seg = &h->segments;
  uint8_t owner = uint8_t(heapIndex(h) + 1);
  for (uint32_t i = 0; i < seg->count; ++i) {
    for (uint32_t r = seg->base[i] >> 16; r < 65536 && s_regionOwner[r] == owner; ++r) s_regionOwner[r] = 0;
    VirtualFree(reinterpret_cast<void*>(uintptr_t(seg->base[i])), 0, MEM_RELEASE);
  }
  int32_t reentry = seg->reentry;
  memset(h, 0, sizeof *h);
  seg->reentry = reentry;
}
