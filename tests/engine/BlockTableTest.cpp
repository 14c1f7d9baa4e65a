// Table blocks: the column layout byte for byte, column defaults, round trips
// of every column class and array size in both byte orders, and what the
// reader does with empty tables and columns of unknown type.
#include "BlockTestSupport.h"

#include <gtest/gtest.h>

using namespace blocktest;

namespace {

// Two rows: an unsigned long column (key 0x0A0B0C0D, default 9) holding 1
// and 2, and a string column (key 0x11) holding "abcde" and "".
const Bytes kTwoColumns = {
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // header: 2 columns, big-endian
    0x00, 0x00, 0x00, 0x01,  // flags: a default precedes the elements
    0x00, 0x00, 0x00, 0x02,  // unsigned long
    0x00, 0x00, 0x00, 0x1C,  // block size 28
    0x00, 0x00, 0x00, 0x02,  // two elements
    0x00, 0x00, 0x00, 0x09,  // default
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,
    0x0A, 0x0B, 0x0C, 0x0D,  // key
    0x00, 0x00, 0x00, 0x00,  // flags
    0x00, 0x00, 0x00, 0x08,  // UtString
    0x00, 0x00, 0x00, 0x30,  // block size 48
    0x00, 0x00, 0x00, 0x02,  // two elements
    0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00,  // value size 20, length 5, ANSI
    'a', 'b', 'c', 'd', 'e', 0x00, 0x00, 0x00,                               // text and pad
    0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // value size 12, empty
    0x00, 0x00, 0x00, 0x11,  // key
};

UtTable TwoColumns() {
  UtTable table;
  table.AppendColumn(new UtTable::TypedArray<unsigned long>(std::vector<unsigned long>{1, 2}, 9ul), 0x0A0B0C0D);
  table.AppendColumn(new UtTable::TypedArray<UtString>(std::vector<UtString>{Ansi("abcde"), Ansi("")}), 0x11);
  table.SetRowCount(2);
  return table;
}

int Swap(Bytes& bytes, const UtEndian* converter) {
  return RsTableResSwap(bytes.data(), converter, uint32_t(bytes.size()));
}
int Read(const Bytes& bytes, UtTable* table) { return RsTableResRead(bytes.data(), table, uint32_t(bytes.size())); }

template <typename T> const UtTable::TypedArray<T>& Column(const UtTable& table, uint32_t index) {
  return *static_cast<const UtTable::TypedArray<T>*>(table.GetColumn(index));
}

}  // namespace

TEST(BlockTable, ColumnsAreWrittenByteForByte) {
  EXPECT_EQ(TableBlock(TwoColumns(), ToBig()), kTwoColumns);
}

TEST(BlockTable, HandWrittenBlockReadsBackWithKeysDefaultAndRows) {
  Guarded block(kTwoColumns);
  ASSERT_EQ(RsTableResSwap(block.data(), FromBig(), block.size()), 0);
  UtTable table;
  ASSERT_EQ(RsTableResRead(block.data(), &table, block.size()), 0);
  ASSERT_EQ(table.GetColumnCount(), 2u);
  EXPECT_EQ(table.GetRowCount(), 2u);
  EXPECT_EQ(table.GetColumnKey(0), 0x0A0B0C0Du);
  EXPECT_EQ(table.GetColumnKey(1), 0x11u);
  const auto& numbers = Column<unsigned long>(table, 0);
  ASSERT_NE(numbers.GetDefault(), nullptr);
  EXPECT_EQ(*numbers.GetDefault(), 9u);
  EXPECT_EQ(numbers[0], 1u);
  EXPECT_EQ(numbers[1], 2u);
  const auto& strings = Column<UtString>(table, 1);
  EXPECT_EQ(strings.GetDefault(), nullptr);
  EXPECT_EQ(Text(strings[0]), "abcde");
  EXPECT_EQ(Text(strings[1]), "");
}

TEST(BlockTable, EveryColumnClassAndArraySizeRoundTripsInBothByteOrders) {
  const UtTable table = RichTable();
  for (const UtEndian* order : {ToBig(), ToLittle()}) {
    SCOPED_TRACE(order == ToBig() ? "big" : "little");
    const Bytes written = TableBlock(table, order);
    ASSERT_EQ(written[8], order == ToBig() ? 1 : 2);
    Bytes block = written;
    ASSERT_EQ(Swap(block, nullptr), 0);
    UtTable back;
    ASSERT_EQ(Read(block, &back), 0);
    EXPECT_EQ(TableBlock(back, order), written);

    ASSERT_EQ(back.GetColumnCount(), 16u);
    EXPECT_EQ(back.GetRowCount(), 3u);
    for (uint32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(back.GetColumnType(i), table.GetColumnType(i));
      EXPECT_EQ(back.GetColumnKey(i), 100 + i);
    }
    EXPECT_EQ(Text(Column<UtString>(back, 3)[1]), "abcde");
    EXPECT_EQ(Text(*Column<UtString>(back, 3).GetDefault()), "dflt");
    const uint32_t sizes[] = {0, 1, 3};
    for (uint32_t row = 0; row < 3; ++row) EXPECT_EQ(back.GetArraySize<UtString>(row, 11), sizes[row]);
    UtString element;
    ASSERT_EQ(back.GetArrayElement<UtString>(2, 11, 2, element), 0);
    EXPECT_EQ(Text(element), "four");
    // Stored empty, so still empty, whatever the column's default holds.
    EXPECT_EQ(Column<UtDict>(back, 5)[0].size(), 0u);
    EXPECT_EQ(back.GetArraySize<long>(1, 9), 0u);
    ASSERT_NE(Column<UtTable::TypedArray<long>>(back, 9)[0].GetDefault(), nullptr);
    EXPECT_EQ(*Column<UtTable::TypedArray<long>>(back, 9)[0].GetDefault(), -5);
    EXPECT_EQ(Column<UtTable::TypedArray<long>>(back, 9)[1].GetDefault(), nullptr);
  }
}

TEST(BlockTable, ColumnDefaultTakesOneMoreValueAndComesBackOwned) {
  UtTable table;
  table.AppendColumn(new UtTable::TypedArray<float>(std::vector<float>{1, 2, 3}, 0.5f), 1);
  table.SetRowCount(3);
  Bytes block = TableBlock(table, ToBig());
  ASSERT_EQ(block.size(), 12u + 16 + 4 * 4 + 4);
  EXPECT_EQ(block[15], 1);                // flags bit 0
  EXPECT_EQ(block[12 + 11], 16 + 4 * 4);  // block size
  EXPECT_EQ(block[12 + 15], 3);           // element count
  ASSERT_EQ(Swap(block, nullptr), 0);
  UtTable back;
  ASSERT_EQ(Read(block, &back), 0);
  const float* fallback = Column<float>(back, 0).GetDefault();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(*fallback, 0.5f);
  EXPECT_NE(fallback, Column<float>(table, 0).GetDefault());
  back.AddRow();
  EXPECT_EQ(Column<float>(back, 0)[3], 0.5f);
}

TEST(BlockTable, EmptyTableGivesCountZeroAndReadingItClearsTheTable) {
  Bytes block = TableBlock(UtTable(), ToBig());
  EXPECT_EQ(block, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  ASSERT_EQ(Swap(block, nullptr), 0);
  UtTable table = TwoColumns();
  ASSERT_EQ(Read(block, &table), 0);
  EXPECT_EQ(table.GetColumnCount(), 0u);
  EXPECT_EQ(table.GetRowCount(), 0u);
}

TEST(BlockTable, ReadReplacesTheColumnsATableHeld) {
  Bytes block = kTwoColumns;
  ASSERT_EQ(Swap(block, nullptr), 0);
  UtTable table = RichTable();
  ASSERT_EQ(Read(block, &table), 0);
  EXPECT_EQ(TableBlock(table, ToBig()), kTwoColumns);
}

// A column of tag 40 between two known ones: its block and key are skipped.
TEST(BlockTable, ColumnOfUnknownTypeIsSteppedOverWithItsKey) {
  Bytes block = {0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0,
                 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0xA1,
                 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 24, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0xA2,
                 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 20, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xA3};
  ASSERT_EQ(Swap(block, nullptr), 0);
  UtTable table;
  ASSERT_EQ(Read(block, &table), 0);
  ASSERT_EQ(table.GetColumnCount(), 2u);
  EXPECT_EQ(table.GetColumnKey(0), 0xA1u);
  EXPECT_EQ(table.GetColumnKey(1), 0xA3u);
  EXPECT_EQ(Column<long>(table, 1)[0], -1);
}

// Before conversion the counts and sizes are in the block's order, so the
// reader checks the flags as the dictionary reader does.
TEST(BlockTable, ReaderRefusesABlockNotConverted) {
  UtTable table = TwoColumns();
  EXPECT_EQ(Read(kTwoColumns, &table), -3010);
  EXPECT_EQ(table.GetColumnCount(), 2u);
}
