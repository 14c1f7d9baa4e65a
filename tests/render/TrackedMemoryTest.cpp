// The 3D library's allocator: plain blocks, tracked blocks between guard
// words, overrun detection and the leak report.
#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "SqTraceCapture.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>

namespace {

// Runs each test with tracking on and a freshly initialised block list. Tracking is set before
// initialisation, and TearDown empties the list before clearing the setting, which the untracked
// test further down depends on.
class TrackedMemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    PR_GetSettings()->memoryTracking = 1;
    PR_InitializeMemory();
  }
  void TearDown() override {
    PR_ReportMemoryLeaks();
    PR_GetSettings()->memoryTracking = 0;
  }
  SqTraceCapture trace;
};

TEST_F(TrackedMemoryTest, BlocksAreZeroedAndEightByteAligned) {
  void* blocks[6];
  // Sizes such as 1, 3 and 13 are not multiples of 8, so alignment cannot come from the sizes
  // themselves.
  const uint32_t sizes[6] = {1, 3, 8, 13, 64, 1000};
  for (int i = 0; i < 6; ++i) {
    blocks[i] = PR_malloc(sizes[i], "TrackedMemoryTest.cpp", 100 + i);
    ASSERT_NE(blocks[i], nullptr);
    EXPECT_EQ(uintptr_t(blocks[i]) % 8, 0u) << "size " << sizes[i];
    const uint8_t* bytes = static_cast<uint8_t*>(blocks[i]);
    for (uint32_t b = 0; b < sizes[i]; ++b) ASSERT_EQ(bytes[b], 0) << "size " << sizes[i];
    memset(blocks[i], 0x5A, sizes[i]);  // the whole user area is writable
  }
  EXPECT_EQ(PR_GetMemoryUsage().blocks, 6);
  // Each tracked block counts 8 bytes beyond its requested size, so the total is 1089 + 48 = 1137.
  EXPECT_EQ(PR_GetMemoryUsage().bytes, 1 + 3 + 8 + 13 + 64 + 1000 + 6 * 8);
  EXPECT_EQ(PR_CheckAllMemory(), 0);
  for (void* block : blocks) PR_free(block, "TrackedMemoryTest.cpp", 200);
  EXPECT_EQ(PR_GetMemoryUsage().blocks, 0);
  EXPECT_EQ(PR_GetMemoryUsage().bytes, 0);
  // The peak keeps its highest value after everything is freed, unlike the current byte count.
  EXPECT_EQ(PR_GetMemoryUsage().peak, 1 + 3 + 8 + 13 + 64 + 1000 + 6 * 8);
  EXPECT_EQ(SqTraceCapture::Count("Overrun"), 0);
}

TEST_F(TrackedMemoryTest, WritingOneBytePastTheEndIsReportedWhenFreed) {
  uint8_t* block = static_cast<uint8_t*>(PR_malloc(10, "Owner.cpp", 42));
  ASSERT_NE(block, nullptr);
  // Index 10 is the first byte after the requested size. The trailing guard starts right there,
  // with no unchecked padding up to the next multiple of 8.
  block[10] = 1;
  EXPECT_EQ(PR_CheckAllMemory(), 1);
  // Earlier trace lines are dropped so that the counts below cover only what PR_free reports.
  SqTraceCapture::Lines().clear();
  PR_free(block, "TrackedMemoryTest.cpp", 1);
  ASSERT_EQ(SqTraceCapture::Count("Memory Overrun (> Size)"), 1);
  EXPECT_EQ(SqTraceCapture::Count("Owner is Owner.cpp (L42)"), 1);
  // A damaged block is still taken off the list, so it is not reported again as a leak.
  EXPECT_EQ(PR_GetMemoryUsage().blocks, 0);
}

TEST_F(TrackedMemoryTest, WritingBeforeTheStartIsReportedAsUnderrun) {
  uint8_t* block = static_cast<uint8_t*>(PR_malloc(4, "Owner.cpp", 7));
  ASSERT_NE(block, nullptr);
  // This changes the last byte of the guard in front of the block; the trailing guard stays
  // intact, so only the "< 0" message may appear.
  block[-1] = 0;
  SqTraceCapture::Lines().clear();
  PR_free(block, "TrackedMemoryTest.cpp", 1);
  EXPECT_EQ(SqTraceCapture::Count("Memory Overrun (< 0)"), 1);
  EXPECT_EQ(SqTraceCapture::Count("Memory Overrun (> Size)"), 0);
}

TEST_F(TrackedMemoryTest, LeakReportListsEachLiveBlockOnceAndResets) {
  void* kept = PR_malloc(16, "Leaky.cpp", 1);
  void* freed = PR_malloc(32, "Tidy.cpp", 2);
  void* also = PR_malloc(5, "Leaky.cpp", 3);
  ASSERT_TRUE(kept && freed && also);
  PR_free(freed, "Tidy.cpp", 9);
  SqTraceCapture::Lines().clear();

  EXPECT_EQ(PR_ReportMemoryLeaks(), 2);
  // 37 is 16 + 5 for the two live blocks plus 8 extra bytes for each.
  EXPECT_EQ(SqTraceCapture::Count("2 memory leak(s) detected using 37 bytes"), 1);
  EXPECT_EQ(SqTraceCapture::Count("Memory leak At:"), 2);
  EXPECT_EQ(SqTraceCapture::Count("Size:16 Owner:Leaky.cpp (L1)"), 1);
  EXPECT_EQ(SqTraceCapture::Count("Size:5 Owner:Leaky.cpp (L3)"), 1);
  EXPECT_EQ(SqTraceCapture::Count("Tidy.cpp"), 0);
  PR_MemoryUsage usage = PR_GetMemoryUsage();
  EXPECT_EQ(usage.initialised, 0);
  EXPECT_EQ(usage.blocks, 0);
  EXPECT_EQ(usage.bytes, 0);

  // The report freed them: a late free is ignored, a second report is empty.
  PR_free(kept, "Leaky.cpp", 4);
  EXPECT_EQ(PR_ReportMemoryLeaks(), 0);
  // Until the next start-up nothing is tracked.
  EXPECT_EQ(PR_malloc(8, "Late.cpp", 1), nullptr);
}

TEST_F(TrackedMemoryTest, AnAddressNotInTheListIsLeftAlone) {
  int local = 0;
  // A stack address was never listed, so the call must only trace a message and not pass the
  // pointer on to the heap.
  PR_free(&local, "Stray.cpp", 12);
  EXPECT_EQ(SqTraceCapture::Count("Stray.cpp (L12) Unable to find free address in mem list"), 1);
}

// Uses no fixture, so memory is never initialised for it and tracking must already be off.
TEST(PlainMemoryTest, WithoutTrackingZeroBytesGiveSixteenZeroedBytes) {
  ASSERT_EQ(PR_GetSettings()->memoryTracking, 0);
  uint8_t* block = static_cast<uint8_t*>(PR_malloc(0, "Plain.cpp", 1));
  ASSERT_NE(block, nullptr);
  // _msize needs the exact start of a heap block, so this also shows that a plain block has no
  // guard word in front of it.
  EXPECT_EQ(_msize(block), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0);
  PR_free(block, "Plain.cpp", 2);
}

}  // namespace
