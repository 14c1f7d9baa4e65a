// Frame lists: a hand-written blob prepared in place, the same bytes from
// the writer, preparation once, and every prefix and single-byte corruption
// refused or kept inside the blob.
#include "FlatBlockSupport.h"
#include "R0TUVAnim.h"

#include <gtest/gtest.h>

namespace {

// Two entries: head {13, 0, 0, 0, 2 x 24 + 12}, count 2, owned 0, entries at
// 20; a stored texture handle means nothing and is replaced.
Block TwoEntries() {
  Block b(68);
  b.Word(0, 13), b.Word(4, 60);
  b.Word(8, 2), b.Word(12, 0), b.Word(16, 20);
  const uint32_t entries[2][6] = {{0xDEAD, 1, 2, 3, 4, 0x1234}, {0, 5, 6, 7, 8, 0}};
  for (uint32_t i = 0; i < 2; i++)
    for (uint32_t w = 0; w < 6; w++) b.Word(20 + 24 * i + 4 * w, entries[i][w]);
  return b;
}

bool ListInside(const Block& b) {
  const R0TUVAnim* list = reinterpret_cast<const R0TUVAnim*>(b.data() + 8);
  return list->owned == 0 && Inside(b, list->entries, list->count * 24u);
}

TEST(R0TUVAnimTest, ABlobIsPreparedInPlaceOnceAndWrittenBackToTheSameBytes) {
  Block b = TwoEntries();
  R0TUVAnim* list = R0TUVAnimGet(b.data(), b.size());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 2u);
  EXPECT_EQ(list->entries, reinterpret_cast<R0TUVAnimEntry*>(b.data() + 20));
  EXPECT_EQ(b.data()[2], 1);
  EXPECT_EQ(R0TUVAnimGetEntry(list, 0)->texture, 0u);  // no such texture loaded
  EXPECT_EQ(R0TUVAnimGetEntry(list, 0)->key, 0x1234u);
  EXPECT_EQ(R0TUVAnimGetEntry(list, 1)->values[3], 8u);
  EXPECT_EQ(R0TUVAnimGetEntry(list, 2), nullptr);
  EXPECT_EQ(R0TUVAnimGet(b.data(), b.size()), list);  // prepared already: as it is
  R0TUVAnimFree(list);  // lies in the blob: nothing is freed

  R0TUVAnim* made = R0TUVAnimCreate(2);
  ASSERT_NE(made, nullptr);
  for (uint32_t i = 0; i < 2; i++) *R0TUVAnimGetEntry(made, i) = list->entries[i];
  made->entries[0].texture = 77;
  ASSERT_EQ(R0TUVAnimSerialize(made, nullptr, 0), 68u);
  EXPECT_EQ(R0TUVAnimSerialize(made, Block(64).data(), 64), 0u);
  Block written(68);
  ASSERT_EQ(R0TUVAnimSerialize(made, written.data(), written.size()), 68u);
  Block expected = TwoEntries();
  expected.Word(20, 0);
  EXPECT_EQ(written.words, expected.words);
  R0TUVAnimFree(made);
}

TEST(R0TUVAnimTest, CorruptBlobsAreRefusedOrStayInsideTheBlob) {
  Corrupt(TwoEntries(), [](Block& b, uint32_t held) { return R0TUVAnimRelocate(b.data(), held); }, ListInside);
}

}  // namespace
