// Id-map blocks: building, finishing into either byte order, the fix-up and
// the search by halving.
#include "BlockTestSupport.h"
#include "RsIdRes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace blocktest;

namespace {

// Pairs go in as the caller lists them, because RsIdResFinish does the sorting. It also writes the
// order byte, so it has to run after the last RsIdResSetEntry.
Bytes IdBlock(const std::vector<RsIdResEntry>& pairs, const UtEndian* converter) {
  uint32_t size = 0;
  void* block = RsIdResCreate(uint32_t(pairs.size()), &size);
  for (uint32_t i = 0; i < pairs.size(); ++i) RsIdResSetEntry(block, i, pairs[i].key, pairs[i].value);
  RsIdResFinish(block, converter);
  return Take(block, size);
}

}  // namespace

TEST(BlockId, CreateGivesTheCountAndSetEntryStaysBelowIt) {
  uint32_t size = 0;
  void* block = RsIdResCreate(3, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 12u + 3 * 8);
  const RsResHeader* header = static_cast<const RsResHeader*>(block);
  EXPECT_EQ(header->count, 3u);
  EXPECT_EQ(header->flags, 0u);
  EXPECT_EQ(header->order, 0);
  EXPECT_EQ(RsIdResSetEntry(block, 2, 1, 1), 0);
  // Indexes run from 0 to count - 1: with a count of 3, index 2 is accepted and index 3 gives -6.
  EXPECT_EQ(RsIdResSetEntry(block, 3, 1, 1), -6);
  RsResourceFreeData(block);
}

TEST(BlockId, FinishSortsUnsignedAndWritesTheTargetOrder) {
  // Two keys have the top bit set. A signed comparison would put 0x80000000 and 0xFFFFFFFF ahead
  // of 1 and 5, which the expected bytes rule out.
  const std::vector<RsIdResEntry> pairs = {{0x80000000u, 10}, {5, 20}, {0xFFFFFFFFu, 30}, {1, 40}};
  const Bytes big = IdBlock(pairs, ToBig());
  const Bytes expected = {
      0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0,
      0x00, 0x00, 0x00, 0x01, 0, 0, 0, 40,
      0x00, 0x00, 0x00, 0x05, 0, 0, 0, 20,
      0x80, 0x00, 0x00, 0x00, 0, 0, 0, 10,
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 30,
  };
  EXPECT_EQ(big, expected);
  Bytes little = expected;
  // Offset 8 holds the order byte and three zero bytes, not a number. Reversing it would move the
  // mark to byte 11, so it is skipped here and set to 2 by hand.
  for (size_t at = 0; at < little.size(); at += 4)
    if (at != 8) std::reverse(&little[at], &little[at + 4]);
  little[8] = 2;
  EXPECT_EQ(IdBlock(pairs, ToLittle()), little);

  void* block = RsIdResCreate(1, nullptr);
  EXPECT_EQ(RsIdResFinish(block, FromBig()), -3);
  RsResourceFreeData(block);
}

TEST(BlockId, SwappedBlockFindsEveryKeyAndMissesTheRest) {
  const std::vector<RsIdResEntry> pairs = {{0x80000000u, 10}, {5, 20}, {0xFFFFFFFFu, 30}, {1, 40}, {7, 50}};
  for (const UtEndian* order : {ToBig(), ToLittle()}) {
    Bytes block = IdBlock(pairs, order);
    const uint32_t length = uint32_t(block.size());
    // One of the two orders is the host's own, yet even that block finds nothing until the swap
    // has marked it as converted.
    EXPECT_EQ(RsIdResFind(block.data(), 5, length), RS_ID_RES_NOT_FOUND);  // not converted yet
    ASSERT_EQ(RsIdResSwap(block.data(), nullptr, length), 0);
    const Bytes once = block;
    ASSERT_EQ(RsIdResSwap(block.data(), nullptr, length), 0);
    EXPECT_EQ(block, once);
    for (const RsIdResEntry& pair : pairs) EXPECT_EQ(RsIdResFind(block.data(), pair.key, length), pair.value);
    // These keys fall below the smallest stored key and into each gap between neighbours, for
    // example 6 between 5 and 7, so the halving ends at different places.
    for (uint32_t missing : {0u, 2u, 6u, 0x7FFFFFFFu, 0xFFFFFFFEu})
      EXPECT_EQ(RsIdResFind(block.data(), missing, length), RS_ID_RES_NOT_FOUND);
  }
}

TEST(BlockId, EmptyMapFindsNothing) {
  Bytes block = IdBlock({}, ToBig());
  ASSERT_EQ(block.size(), 12u);
  ASSERT_EQ(RsIdResSwap(block.data(), FromBig(), 12), 0);
  EXPECT_EQ(RsIdResFind(block.data(), 0, 12), RS_ID_RES_NOT_FOUND);
}

TEST(BlockId, SwapRefusesTheWrongConverterAndAShortBlock) {
  const Bytes written = IdBlock({{1, 2}, {3, 4}}, ToBig());
  struct Case {
    const char* name;
    const UtEndian* converter;
    uint32_t length;
  };
  // The whole block takes 12 + 2 * 8 = 28 bytes. The first case has the full length and fails on
  // its converter alone; the others have an acceptable converter and fail on length.
  const Case cases[] = {
      {"little-to-native on a big block", FromLittle(), 28},
      {"a pair cut short", nullptr, 27},
      {"one pair missing", FromBig(), 20},
      {"the header cut short", nullptr, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded block(Bytes(written.begin(), written.begin() + c.length));
    EXPECT_EQ(RsIdResSwap(block.data(), c.converter, c.length), -3);
    EXPECT_EQ(block.bytes(), Bytes(written.begin(), written.begin() + c.length));
  }
  Bytes block = written;
  ASSERT_EQ(RsIdResSwap(block.data(), nullptr, 28), 0);
  EXPECT_EQ(RsIdResFind(block.data(), 3, 20), RS_ID_RES_NOT_FOUND);  // shorter than its count says
}
