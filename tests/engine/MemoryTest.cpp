// The engine heaps: separation, reset, reuse, growth, the guard, and R0Buffer.
#include "R0Memory.h"
#include "R0MemoryHeap.h"
#include "R0SystemError.h"
#include "SqHeapCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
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

// Random allocations, resizes and frees against a record of what each block
// must hold: any overlap or lost block shows as changed bytes.
TEST_F(MemoryTest, RandomWorkloadKeepsEveryBlockIntact) {
  std::mt19937 rng(12345);
  std::vector<Block> live;
  live.reserve(4000);
  for (int step = 0; step < 60000; ++step) {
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
      uint8_t* p = static_cast<uint8_t*>(R0MemoryReallocInHeap(b.p, size, 1));
      ASSERT_NE(p, nullptr);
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
  }
  for (const Block& b : live) ASSERT_TRUE(intact(b));
  EXPECT_EQ(SqHeapStats(1).blocksInUse, live.size());
  for (const Block& b : live) R0MemoryFreeToHeap(b.p, 1);
  EXPECT_EQ(SqHeapStats(1).blocksInUse, 0u);
  EXPECT_EQ(SqHeapStats(1).bytesInUse, 0u);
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
