// The engine heaps: separation, reset, reuse, growth, the guard, and R0Buffer.
#include "R0Memory.h"
#include "R0MemoryHeap.h"
#include "R0SystemError.h"
#include "SqHeapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

class MemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    R0MemoryResetHeap(1);
    R0MemoryResetHeap(2);
  }
  void TearDown() override {
    R0MemorySetHeapID(0);
    R0MemoryResetHeap(1);
    R0MemoryResetHeap(2);
  }
};

struct Block {
  uint8_t* p;
  uint32_t size;
  uint8_t fill;
};

bool intact(const Block& b) {
  for (uint32_t i = 0; i < b.size; ++i)
    if (b.p[i] != b.fill) return false;
  return true;
}

TEST_F(MemoryTest, ResetOfOneLevelHeapLeavesTheOthersAlone) {
  std::vector<Block> level1, level2;
  level1.reserve(2000);
  level2.reserve(2000);
  const R0HeapStats global = SqHeapStats(0);
  for (uint32_t i = 0; i < 2000; ++i) {
    uint32_t size = 8 + (i * 37) % 3000;
    Block a{static_cast<uint8_t*>(R0MemoryAllocFromHeap(size, 1)), size, uint8_t(i)};
    Block b{static_cast<uint8_t*>(R0MemoryAllocFromHeap(size, 2)), size, uint8_t(~i)};
    ASSERT_TRUE(a.p && b.p);
    memset(a.p, a.fill, size);
    memset(b.p, b.fill, size);
    level1.push_back(a);
    level2.push_back(b);
  }
  EXPECT_EQ(R0MemoryFindHeap(level1[7].p), 1);
  EXPECT_EQ(R0MemoryFindHeap(level2[7].p), 2);
  EXPECT_GT(SqHeapStats(1).segmentCount, 1u);

  R0MemoryResetHeap(1);

  R0HeapStats after1 = SqHeapStats(1);
  EXPECT_EQ(after1.segmentCount, 0u);
  EXPECT_EQ(after1.blocksInUse, 0u);
  EXPECT_EQ(after1.systemBytes, 0u);
  EXPECT_EQ(R0MemoryFindHeap(level1[7].p), -1);
  for (const Block& b : level2) ASSERT_TRUE(intact(b));
  EXPECT_EQ(SqHeapStats(2).blocksInUse, 2000u);
  EXPECT_EQ(SqHeapStats(0).segmentCount, global.segmentCount);

  void* again = R0MemoryAllocFromHeap(100, 1);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(R0MemoryFindHeap(again), 1);
  EXPECT_EQ(SqHeapStats(1).segmentCount, 1u);
}

TEST_F(MemoryTest, FreedBlocksAreReused) {
  // Per size class: fast bins (last in, first out), small bins, large bins.
  for (uint32_t size : {1u, 64u, 200u, 500u, 4000u, 70000u}) {
    void* keep = R0MemoryAllocFromHeap(size, 1);
    void* p = R0MemoryAllocFromHeap(size, 1);
    void* fence = R0MemoryAllocFromHeap(16, 1);  // keeps p away from the top chunk
    R0MemoryFreeToHeap(p, 1);
    EXPECT_EQ(R0MemoryAllocFromHeap(size, 1), p) << size;
    R0MemoryFreeToHeap(keep, 1);
    R0MemoryFreeToHeap(fence, 1);
  }
}

TEST_F(MemoryTest, SizeLimitsAndGrowth) {
  uint32_t before = SqHeapStats(1).bytesInUse;
  void* one = R0MemoryAllocFromHeap(1, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 8, 0u);
  EXPECT_EQ(SqHeapStats(1).bytesInUse - before, 16u);  // a 16-byte chunk, 12 usable bytes
  EXPECT_EQ(R0HeapUsableSize(one), 12u);

  EXPECT_EQ(R0MemoryAllocFromHeap(0xFFFFFFE0u, 1), nullptr);
  EXPECT_EQ(R0MemoryAllocFromHeap(0xFFFFFFFFu, 1), nullptr);
  EXPECT_EQ(R0MemoryReallocInHeap(one, 0xFFFFFFF0u, 1), nullptr);  // and the old block stays
  EXPECT_EQ(SqHeapStats(1).blocksInUse, 1u);

  // Larger than a minimum segment: a segment of its own size, page-rounded.
  uint32_t segmentsBefore = SqHeapStats(1).segmentCount;
  void* big = R0MemoryAllocFromHeap(200000, 1);
  ASSERT_NE(big, nullptr);
  R0HeapStats s = SqHeapStats(1);
  EXPECT_EQ(s.segmentCount, segmentsBefore + 1);
  EXPECT_EQ(s.systemBytes, 65536u + 200704u);  // (200008 + fences and top room) in whole pages
  memset(big, 0xAB, 200000);

  // A small request after it fits the rest of the big segment's top chunk.
  EXPECT_NE(R0MemoryAllocFromHeap(100, 1), nullptr);
  EXPECT_EQ(SqHeapStats(1).segmentCount, segmentsBefore + 1);
}

TEST_F(MemoryTest, ReallocAndZeroedAllocationKeepContents) {
  uint8_t* p = static_cast<uint8_t*>(R0MemoryAllocFromHeap(40, 1));
  for (int i = 0; i < 40; ++i) p[i] = uint8_t(i);
  void* blocker = R0MemoryAllocFromHeap(40, 1);
  p = static_cast<uint8_t*>(R0MemoryReallocInHeap(p, 5000, 1));  // must move
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(p[i], i);
  p = static_cast<uint8_t*>(R0MemoryReallocInHeap(p, 10, 1));  // shrinks in place
  for (int i = 0; i < 10; ++i) ASSERT_EQ(p[i], i);
  R0MemoryFreeToHeap(blocker, 1);

  uint8_t* dirty = static_cast<uint8_t*>(R0MemoryAllocFromHeap(300, 1));
  memset(dirty, 0xFF, 300);
  R0MemoryFreeToHeap(dirty, 1);
  uint8_t* clean = static_cast<uint8_t*>(R0MemoryAllocZeroedFromHeap(300, 1));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(clean[i], 0);
}

// The chunk layout the allocator keeps: a size word whose bit 0 says the
// chunk in front is in use and bit 2 that this one sits on a fast bin; free
// chunks repeat their size in the next chunk's first word.
constexpr uint32_t kPrevInUse = 1, kOnFastBin = 4;
uint32_t chunkSize(const R0Chunk* c) { return c->size & ~7u; }
const R0Chunk* nextChunk(const R0Chunk* c) {
  return reinterpret_cast<const R0Chunk*>(reinterpret_cast<const char*>(c) + chunkSize(c));
}
const R0Chunk* chunkOfBlock(const void* p) {
  return reinterpret_cast<const R0Chunk*>(static_cast<const char*>(p) - 8);
}
bool hasFastChunks(const R0HeapState& s) {
  for (const R0Chunk* c : s.fastBins)
    if (c) return true;
  return false;
}

// Walks the bins and every segment of a heap chunk by chunk and answers the
// first broken invariant, or "" when all hold: bins hold what the walk finds
// free, no two free chunks touch, boundary tags and in-use bits agree, each
// segment ends in its two fences, and the accounting matches.
std::string heapFault(int heap) {
  const R0Heap* h = R0HeapGet(heap);
  const R0HeapState& s = h->state;
  std::set<const R0Chunk*> fast, binned;
  for (int b = 0; b < R0_HEAP_FAST_BINS; ++b)
    for (const R0Chunk* c = s.fastBins[b]; c; c = c->fd) {
      if (chunkSize(c) != uint32_t(16 + 8 * b) || !(c->size & kOnFastBin)) return "fast bin holds a wrong chunk";
      if (!fast.insert(c).second) return "fast bin loops";
    }
  uint32_t largestBelow = 0;
  for (int b = 0; s.maxFast && b < R0_HEAP_BINS; ++b) {
    const R0Chunk* head = &s.bins[b];
    uint32_t smallest = UINT32_MAX, largest = 0;
    for (const R0Chunk* c = head->fd; c != head; c = c->fd) {
      if (c->fd->bk != c || c->bk->fd != c) return "bin links broken";
      if (!binned.insert(c).second) return "bin loops";
      uint32_t size = chunkSize(c);
      if (b < 64 && size != uint32_t(8 * b)) return "small bin holds a wrong size";
      if (b >= 64 && size < 512) return "large bin holds a small chunk";
      smallest = std::min(smallest, size);
      largest = std::max(largest, size);
    }
    if (head->fd == head) continue;
    if (!(s.binMap[b >> 5] & (1u << (b & 31)))) return "bin map misses a bin";
    if (b >= 64 && smallest <= largestBelow) return "large bins out of order";
    largestBelow = std::max(largestBelow, largest);
  }

  uint32_t used = 0, usedBytes = 0, fastSeen = 0, binnedSeen = 0, tops = 0;
  for (uint32_t i = 0; i < h->segments.count; ++i) {
    const R0Chunk* c = reinterpret_cast<const R0Chunk*>(uintptr_t(h->segments.base[i]));
    bool prevFree = false;
    uint32_t prevSize = 0;
    for (;;) {
      if (R0MemoryFindHeap(c) != heap) return "walk left the segment";
      if (!(c->size & kPrevInUse) != prevFree) return "in-use bit disagrees with the chunk in front";
      if (prevFree && c->prevSize != prevSize) return "boundary tag disagrees";
      uint32_t size = chunkSize(c);
      if (size == 8) break;  // the first fence
      if (size < 16) return "chunk too small";
      bool onFast = fast.count(c), free = binned.count(c);
      if (bool(c->size & kOnFastBin) != onFast) return "fast flag disagrees with the fast bins";
      if (free && prevFree) return "two free chunks touch";
      if (c == s.top) {
        if (prevFree) return "free chunk before the top";
        ++tops;
      } else if (onFast) {
        ++fastSeen;
      } else if (free) {
        ++binnedSeen;
      } else {
        ++used;
        usedBytes += size;
      }
      prevFree = free;
      prevSize = size;
      c = nextChunk(c);
    }
    const R0Chunk* fence2 = nextChunk(c);
    if (chunkSize(fence2) != 8 || !(fence2->size & kPrevInUse)) return "segment lacks its second fence";
  }
  if (fastSeen != fast.size() || binnedSeen != binned.size()) return "a binned chunk lies outside the segments";
  if (tops != (s.top ? 1u : 0u)) return "top chunk not found";
  if (used != s.blocksInUse || usedBytes != s.bytesInUse) return "accounting disagrees with the chunks";
  return "";
}

// Random allocations, resizes and frees against a record of what each block
// must hold: any overlap or lost block shows as changed bytes, and a walk of
// the heap checks the chunk invariants along the way. The workload must
// reach the paths where corruption hides: growing into a free neighbour,
// consolidating fast chunks and growing across segments.
TEST_F(MemoryTest, RandomWorkloadKeepsEveryBlockIntact) {
  std::mt19937 rng(12345);
  std::vector<Block> live;
  live.reserve(16000);
  const R0HeapState& state = R0HeapGet(1)->state;
  uint32_t grownIntoNeighbour = 0, consolidations = 0;
  for (int step = 0; step < 60000; ++step) {
    if (step % 1000 == 999) {
      ASSERT_EQ(heapFault(1), "") << "step " << step;
    }
    bool hadFast = hasFastChunks(state);
    uint32_t choice = rng() % 10;
    if (live.empty() || choice < 5) {
      uint32_t size = (rng() % 4 == 0) ? 1 + rng() % 20000 : 1 + rng() % 300;
      Block b{static_cast<uint8_t*>(R0MemoryAllocFromHeap(size, 1)), size, uint8_t(rng())};
      ASSERT_NE(b.p, nullptr);
      memset(b.p, b.fill, size);
      live.push_back(b);
    } else if (choice < 7) {
      Block& b = live[rng() % live.size()];
      ASSERT_TRUE(intact(b));
      uint32_t size = 1 + rng() % 6000;
      // A free neighbour that holds the growth must be used in place.
      const R0Chunk* c = chunkOfBlock(b.p);
      const R0Chunk* n = nextChunk(c);
      uint32_t need = std::max((size + 4 + 7) & ~7u, 16u);
      bool neighbourFits = n != state.top && !(n->size & kOnFastBin) && !(nextChunk(n)->size & kPrevInUse) &&
                           need > chunkSize(c) && chunkSize(c) + chunkSize(n) >= need;
      uint8_t* p = static_cast<uint8_t*>(R0MemoryReallocInHeap(b.p, size, 1));
      ASSERT_NE(p, nullptr);
      if (neighbourFits) {
        ASSERT_EQ(p, b.p) << "step " << step;
        ++grownIntoNeighbour;
      }
      for (uint32_t i = 0; i < std::min(size, b.size); ++i) ASSERT_EQ(p[i], b.fill);
      b = {p, size, uint8_t(rng())};
      memset(p, b.fill, size);
    } else {
      size_t i = rng() % live.size();
      ASSERT_TRUE(intact(live[i]));
      R0MemoryFreeToHeap(live[i].p, 1);
      live[i] = live.back();
      live.pop_back();
    }
    if (hadFast && !hasFastChunks(state)) ++consolidations;
  }
  for (const Block& b : live) ASSERT_TRUE(intact(b));
  EXPECT_EQ(heapFault(1), "");
  EXPECT_EQ(SqHeapStats(1).blocksInUse, live.size());
  EXPECT_GT(grownIntoNeighbour, 100u);
  EXPECT_GT(consolidations, 100u);
  EXPECT_GT(SqHeapStats(1).segmentCount, 10u);
  for (const Block& b : live) R0MemoryFreeToHeap(b.p, 1);
  EXPECT_EQ(heapFault(1), "");
  EXPECT_EQ(SqHeapStats(1).blocksInUse, 0u);
  EXPECT_EQ(SqHeapStats(1).bytesInUse, 0u);
}

// An archive's tables come as a run of large blocks: they share a few
// segments that grow with the heap, and each stays a block of its own.
TEST_F(MemoryTest, ARunOfLargeBlocksSharesGrowingSegments) {
  const uint32_t size = 1300000;
  std::vector<Block> run;
  for (int i = 0; i < 24; ++i) {
    Block b{static_cast<uint8_t*>(R0MemoryAllocFromHeap(size, 1)), size, uint8_t(i + 1)};
    ASSERT_NE(b.p, nullptr);
    memset(b.p, b.fill, size);
    run.push_back(b);
  }
  R0HeapStats s = SqHeapStats(1);
  EXPECT_LE(s.segmentCount, 8u);
  EXPECT_LE(s.systemBytes, 2 * 24 * size);  // ahead by at most what the heap held
  R0MemoryFreeToHeap(run[5].p, 1);          // one freed alone leaves its neighbours
  run.erase(run.begin() + 5);
  for (const Block& b : run) ASSERT_TRUE(intact(b));
  EXPECT_EQ(heapFault(1), "");
}

TEST_F(MemoryTest, ABlockFreedUnderAnotherHeapIdGoesBackToItsOwnHeap) {
  void* p;
  {
    SqScopedHeapId id(1);
    p = R0MemoryAlloc(100);
  }
  void* q = R0MemoryAllocFromHeap(100, 2);
  {
    SqScopedHeapId id(2);
    R0MemoryFree(p);
  }
  EXPECT_EQ(SqHeapStats(1).blocksInUse, 0u);
  EXPECT_EQ(SqHeapStats(2).blocksInUse, 1u);
  R0MemoryFreeToHeap(q, 2);
}

TEST_F(MemoryTest, GlobalNewUsesTheCallingThreadsHeap) {
  int* a;
  {
    SqScopedHeapId id(1);
    a = new int(5);
  }
  EXPECT_EQ(R0MemoryFindHeap(a), 1);
  int* b = new int(6);
  EXPECT_EQ(R0MemoryFindHeap(b), 0);
  delete b;
  {
    SqScopedHeapId id(1);
    delete a;
  }
  EXPECT_EQ(SqHeapStats(1).blocksInUse, 0u);
  delete static_cast<int*>(nullptr);
  volatile size_t huge = 0xFFFFFFF0u;
  EXPECT_EQ(new (std::nothrow) char[huge], nullptr);
}

TEST_F(MemoryTest, HeapIdsAboveTwoAreIgnored) {
  R0MemorySetHeapID(1);
  R0MemorySetHeapID(3);
  EXPECT_EQ(R0MemoryGetHeapID(), 1);
  R0MemorySetHeapID(0);
  EXPECT_EQ(R0MemoryAllocFromHeap(8, 3), nullptr);
  R0MemoryResetHeap(7);  // no effect, and no crash
}

int stderrBox(int, const char* text, const char*) {
  fprintf(stderr, "box: %s\n", text);
  fflush(stderr);
  return 1;
}

TEST(MemoryDeathTest, ReenteredHeapEndsTheProgramWithTheMemoryError) {
  EXPECT_EXIT(
      {
        R0SystemSetMessageBoxHook(stderrBox);
        R0HeapGet(2)->segments.reentry = 1;  // an operation of heap 2 is in progress
        R0MemoryAllocFromHeap(16, 2);
      },
      ::testing::ExitedWithCode(1), "box: Memory manager error\\.");
}

TEST(MemoryDeathTest, DoubleFreeAndForeignPointersStopInsteadOfCorrupting) {
  EXPECT_EXIT(
      {
        R0SystemSetMessageBoxHook(stderrBox);
        void* p = R0MemoryAllocFromHeap(300, 2);
        R0MemoryFreeToHeap(p, 2);
        R0MemoryFreeToHeap(p, 2);
      },
      ::testing::ExitedWithCode(1), "box: Memory manager error\\.");
  EXPECT_EXIT(
      {
        R0SystemSetMessageBoxHook(stderrBox);
        void* p = R0MemoryAllocFromHeap(24, 2);
        R0MemoryFreeToHeap(p, 2);
        R0MemoryFreeToHeap(p, 2);
      },
      ::testing::ExitedWithCode(1), "box: Memory manager error\\.");
  EXPECT_EXIT(
      {
        R0SystemSetMessageBoxHook(stderrBox);
        static char notFromAHeap[32];
        R0MemoryFree(notFromAHeap + 8);
      },
      ::testing::ExitedWithCode(1), "box: Memory manager error\\.");
}

TEST_F(MemoryTest, BufferGrowsInSteps) {
  struct Case {
    uint32_t from, to, capacity;
  };
  const Case cases[] = {{0, 0, 256}, {0, 255, 256}, {0, 256, 512}, {256, 255, 512}, {0, 1000, 1024}};
  for (const Case& c : cases) {
    R0Buffer* b = R0BufferCreate(c.from);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(R0BufferSetLength(b, c.to), c.to);
    EXPECT_EQ(b->capacity, c.capacity) << c.from << " -> " << c.to;
    R0BufferDelete(b);
  }
}

// A length within 256 of 2^32 has no capacity step above it; one just below
// that asks the heap for nearly 4 GB. Either is refused and the buffer keeps
// its length, capacity and bytes, so no later fill or copy runs past them.
TEST_F(MemoryTest, BufferRefusesALengthItCannotHold) {
  R0Buffer* b = R0BufferCreate(10);
  ASSERT_NE(b, nullptr);
  R0BufferFill(b, 0x5A);
  uint8_t* data = R0BufferGetData(b);
  for (uint32_t length : {0xFFFFFEFFu, 0xFFFFFF00u, 0xFFFFFF80u, 0xFFFFFFFFu}) {
    EXPECT_EQ(R0BufferSetLength(b, length), 10u) << std::hex << length;
    EXPECT_EQ(R0BufferGetLength(b), 10u) << std::hex << length;
    EXPECT_EQ(b->capacity, 256u) << std::hex << length;
    EXPECT_EQ(R0BufferGetData(b), data) << std::hex << length;
  }
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(data[i], 0x5A) << i;

  // Created with such a length: an empty buffer, as when the heap is short.
  R0Buffer* huge = R0BufferCreate(0xFFFFFFF0u);
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(R0BufferGetLength(huge), 0u);
  EXPECT_EQ(huge->capacity, 0u);
  R0BufferDelete(huge);
  R0BufferDelete(b);
}

TEST_F(MemoryTest, BufferStaysInItsHeapAndHonoursLocks) {
  R0Buffer* b;
  {
    SqScopedHeapId id(1);
    b = R0BufferCreate(4);
  }
  R0BufferFill(b, 0x5A);
  R0BufferSetLength(b, 2000);  // grows in heap 1, not the caller's heap 0
  EXPECT_EQ(R0MemoryFindHeap(R0BufferGetData(b)), 1);

  R0Buffer* source = R0BufferCreate(0);
  R0BufferAssign(source, "abcdefghij", 10);
  R0BufferSetLength(b, 3);
  R0BufferLock(b);
  R0BufferLock(b);
  EXPECT_EQ(R0BufferSetLength(b, 50), 3u);
  EXPECT_EQ(R0BufferCopy(b, source), 3u);
  EXPECT_EQ(memcmp(R0BufferGetData(b), "abc", 3), 0);
  R0BufferUnlock(b);
  R0BufferUnlock(b);
  R0BufferUnlock(b);  // never below zero
  EXPECT_EQ(b->lockCount, 0u);
  EXPECT_EQ(R0BufferCopy(b, source), 10u);

  R0Buffer* copy = R0BufferDuplicate(b);
  EXPECT_EQ(R0BufferGetLength(copy), 10u);
  EXPECT_EQ(memcmp(R0BufferGetData(copy), "abcdefghij", 10), 0);
  EXPECT_EQ(R0BufferDuplicate(nullptr), nullptr);
  EXPECT_EQ(R0BufferGetLength(nullptr), 0u);

  R0BufferDelete(copy);
  R0BufferDelete(source);
  R0BufferDelete(b);
  EXPECT_EQ(SqHeapStats(1).blocksInUse, 0u);
}

}  // namespace
