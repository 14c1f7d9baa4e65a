// UtTable and its columns: column tags and growth, deep copies of every
// column class, typed cell access and its result codes, row growth and
// removal, array cells, and the keyed copy between tables.
#include "UtTable.h"

#include "R0Debug.h"
#include "SqHeapCheck.h"
#include "TableTestSupport.h"
#include "UtTableArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using U32Column = UtTable::TypedArray<unsigned long>;
using S32Column = UtTable::TypedArray<long>;
using F32Column = UtTable::TypedArray<float>;

// Plain element types have the even tags 2 to 16, and a column of arrays has the tag of its
// element type plus one: long is 4, long array 5.
TEST(TableColumn, TagsOfTheSixteenClasses) {
  const struct {
    uint32_t staticType;
    uint32_t expected;
  } cases[] = {
      {UtTable::TypedArray<unsigned long>::GetStaticType(), 2},
      {UtTable::TypedArray<long>::GetStaticType(), 4},
      {UtTable::TypedArray<float>::GetStaticType(), 6},
      {UtTable::TypedArray<UtString>::GetStaticType(), 8},
      {UtTable::TypedArray<UtVector3D>::GetStaticType(), 10},
      {UtTable::TypedArray<UtDict>::GetStaticType(), 12},
      {UtTable::TypedArray<UtTable>::GetStaticType(), 14},
      {UtTable::TypedArray<UtData>::GetStaticType(), 16},
      {UtTable::TypedArray<U32Column>::GetStaticType(), 3},
      {UtTable::TypedArray<S32Column>::GetStaticType(), 5},
      {UtTable::TypedArray<F32Column>::GetStaticType(), 7},
      {UtTable::TypedArray<UtTable::TypedArray<UtString>>::GetStaticType(), 9},
      {UtTable::TypedArray<UtTable::TypedArray<UtVector3D>>::GetStaticType(), 11},
      {UtTable::TypedArray<UtTable::TypedArray<UtDict>>::GetStaticType(), 13},
      {UtTable::TypedArray<UtTable::TypedArray<UtTable>>::GetStaticType(), 15},
      {UtTable::TypedArray<UtTable::TypedArray<UtData>>::GetStaticType(), 17},
  };
  // Goes from class to tag and back: the factory must build, for each tag, an object that reports
  // that same tag.
  for (const auto& c : cases) {
    EXPECT_EQ(c.staticType, c.expected);
    // The factory hands over a new object that the caller must delete, hence the owning pointer.
    std::unique_ptr<UtTable::Array> made(UtTableArrayCreate(c.expected));
    ASSERT_NE(made, nullptr) << c.expected;
    EXPECT_EQ(made->GetType(), c.expected);
  }
  // The values just outside 2 to 17 on both sides give null, not some default class.
  for (uint32_t tag : {0u, 1u, 18u, 19u}) EXPECT_EQ(UtTableArrayCreate(tag), nullptr) << tag;
  EXPECT_TRUE(U32Column().IsSameType(U32Column()));
  EXPECT_FALSE(U32Column().IsSameType(S32Column()));
}

// Copies the cells into a vector, so one comparison covers both the size and the values.
static std::vector<long> Elements(const S32Column& c) {
  std::vector<long> out;
  for (uint32_t i = 0; i < c.GetSize(); ++i) out.push_back(c[i]);
  return out;
}

// The default is applied at the moment of growth. Setting or clearing it later does not touch
// elements that already exist.
TEST(TableColumn, GrowthUsesTheDefaultValue) {
  S32Column c;
  c.Resize(3);
  EXPECT_EQ(Elements(c), (std::vector<long>{0, 0, 0}));
  // Shrinks to one element before the default is set: after growing back, element 0 keeps its 0
  // and the two new ones take 7.
  c.Resize(1);
  c.SetDefault(7);
  c.Resize(3);
  EXPECT_EQ(Elements(c), (std::vector<long>{0, 7, 7}));
  c.Clear();  // keeps the default
  c.Resize(2);
  EXPECT_EQ(Elements(c), (std::vector<long>{7, 7}));
  // The two existing sevens stay; only the element added afterwards falls back to 0.
  c.ClearDefault();
  c.Resize(3);
  EXPECT_EQ(Elements(c), (std::vector<long>{7, 7, 0}));
}

TEST(TableColumn, EraseMovesLaterElementsDown) {
  S32Column c(std::vector<long>{10, 20, 30});
  // Index 3 equals the size, so nothing is erased.
  c.Erase(3);
  EXPECT_EQ(Elements(c), (std::vector<long>{10, 20, 30}));
  c.Erase(1);
  EXPECT_EQ(Elements(c), (std::vector<long>{10, 30}));
}

TEST(TableColumn, ArrayCellsGrowIntoOwnCopiesOfTheDefault) {
  UtTable::TypedArray<F32Column> cells;
  cells.SetDefault(F32Column(std::vector<float>{1.5f, 2.5f}));
  cells.Resize(2);
  // Writes into cell 0 after both cells were made from the default. If they shared storage, the 9
  // would show in cell 1 or in the default itself.
  cells[0][1] = 9;
  ASSERT_EQ(cells[1].GetSize(), 2u);
  EXPECT_EQ(cells[1][1], 2.5f);
  EXPECT_EQ((*cells.GetDefault())[1], 2.5f);
}

// The arguments are the source column, the source index and the target's own index. A call that
// does not fit is dropped without a result code, so the test looks at the contents.
TEST(TableColumn, CopyElementNeedsTheSameClassAndIndexesInRange) {
  S32Column target(std::vector<long>{1, 2});
  const F32Column floats(std::vector<float>{5});
  const S32Column longs(std::vector<long>{5});
  target.CopyElement(floats, 0, 0);
  target.CopyElement(longs, 1, 0);  // source index == source size
  target.CopyElement(longs, 0, 2);  // index == own size: never grows
  EXPECT_EQ(Elements(target), (std::vector<long>{1, 2}));
  // Source element 0 replaces target element 1, giving {1, 5}.
  target.CopyElement(longs, 0, 1);
  EXPECT_EQ(Elements(target), (std::vector<long>{1, 5}));
}

// Every column class: a clone, a copied table and an assigned table each
// hold the source's cells, default value and key, and changing them (deep
// inside, for nested dictionaries, tables and stores) leaves the source alone.
template <typename E> class TableColumnCopy : public ::testing::Test {};
using ColumnElements =
    ::testing::Types<unsigned long, long, float, UtString, UtVector3D, UtDict, UtTable, UtData, U32Column, S32Column,
                     F32Column, UtTable::TypedArray<UtString>, UtTable::TypedArray<UtVector3D>,
                     UtTable::TypedArray<UtDict>, UtTable::TypedArray<UtTable>, UtTable::TypedArray<UtData>>;
// Runs the test below once for each of the sixteen element types, eight plain and eight array.
TYPED_TEST_SUITE(TableColumnCopy, ColumnElements);

TYPED_TEST(TableColumnCopy, CopiesAreDeepAndIndependent) {
  using E = TypeParam;
  using Column = UtTable::TypedArray<E>;
  using Sample = SqSample<E>;
  // Collects failures inside the counted block; they are reported after it, so that reporting does
  // not disturb the block count.
  SqFailures f;
  uint32_t left = SqBlocksLeftBy([&f] {
    // Allocated with new because AppendColumn later takes ownership. There is no delete for it
    // here: the table's destructor releases it.
    Column* source = new Column();
    // Samples are told apart by number: 50 is the default, 1 and 2 are the cells, and Matches
    // checks a value against its number.
    source->SetDefault(Sample::Make(50));
    source->Resize(2);
    (*source)[0] = Sample::Make(1);
    (*source)[1] = Sample::Make(2);

    UtTable::Array* cloned = source->Clone();
    // The cast below relies on the clone having the source's exact class.
    f.Check(cloned && cloned->IsSameType(*source), "clone class");
    Column& clone = *static_cast<Column*>(cloned);
    f.Check(Sample::Matches(clone[0], 1) && Sample::Matches(clone[1], 2), "clone cells");
    // Changes cell 0 here, while the table copies further down change cell 1. Between them the
    // final checks on the source cover both cells.
    Sample::Mutate(clone[0]);
    f.Check(!Sample::Matches(clone[0], 1), "mutation shows in the clone");
    // The third cell is made by the clone itself, so it matches 50 only if the default was cloned
    // along with the cells.
    clone.Resize(3);
    f.Check(Sample::Matches(clone[2], 50), "clone grows with the copied default");
    delete cloned;

    UtTable table;
    // Two rows come first, so that the table's row count agrees with the two cells of the column
    // appended next.
    table.AddRow();
    table.AddRow();
    // The table owns the column from here on. The source pointer stays usable for the checks at
    // the end because the table lives to the end of the block.
    table.AppendColumn(source, 42);
    UtTable copied(table);
    UtTable assigned;
    // Gives the target a column of another class and key, so the assignment has something to
    // replace; the count of 1 below shows that it did not append.
    assigned.AddColumn<float>(1);
    assigned = table;
    for (UtTable* copy : {&copied, &assigned}) {
      f.Check(copy->GetRowCount() == 2 && copy->GetColumnCount() == 1 && copy->GetColumnKey(0) == 42,
              "copied shape and key");
      // Both copies hold a column of the source's class, so the cast is valid for each of them.
      Column& column = *static_cast<Column*>(copy->GetColumn(0));
      f.Check(Sample::Matches(column[1], 2) && Sample::Matches(*column.GetDefault(), 50), "copied cells");
      Sample::Mutate(column[1]);
    }
    f.Check(Sample::Matches((*source)[0], 1) && Sample::Matches((*source)[1], 2), "source cells unchanged");
    f.Check(Sample::Matches(*source->GetDefault(), 50), "source default unchanged");
  });
  EXPECT_TRUE(SqNoFailures(f));
  // Zero blocks left covers the source column, its clone and both table copies, with whatever
  // their cells hold inside.
  EXPECT_EQ(left, 0u);
}

// Rows exist independently of columns: AddRow returns the new row's index even with no column
// present, and a column added later starts with a cell for every existing row.
TEST(TableShape, RowsWithoutColumnsAndColumnIndexes) {
  UtTable t;
  EXPECT_EQ(t.AddRow(), 0u);
  EXPECT_EQ(t.AddRow(), 1u);
  EXPECT_EQ(t.AddColumn<unsigned long>(11), 0);
  EXPECT_EQ(t.AddColumn<UtString>(12), 1);
  EXPECT_EQ(t.AddColumn<S32Column>(13), 2);
  EXPECT_EQ(t.GetRowCount(), 2u);
  EXPECT_EQ(t.GetColumn(1)->GetSize(), 2u);
  // Starts at 1, so the 0 read back must come from the cell.
  unsigned long u = 1;
  EXPECT_EQ(t.GetU32Cell(1, 0, u), 0);
  EXPECT_EQ(u, 0u);
  // The array cells of a new column start out empty.
  EXPECT_EQ(t.GetArraySize<long>(1, 2), 0u);
  // Tag 5 is the long array class. A missing column reads as 0, which no column class uses.
  EXPECT_EQ(t.GetColumnType(2), 5u);
  EXPECT_EQ(t.GetColumnType(3), 0u);
  EXPECT_EQ(t.Clear(), 0);
  EXPECT_EQ(t.GetRowCount(), 0u);
  // Index 0 again shows that Clear dropped the columns as well as the rows.
  EXPECT_EQ(t.AddColumn<float>(14), 0);
}

// The result codes of typed access on a table of two rows and the columns
// unsigned long, long and long array.
TEST(TableCells, ResultCodes) {
  // The columns go in before the rows, the reverse of the test above; both orders must give cells
  // in every column.
  UtTable t;
  t.AddColumn<unsigned long>(0);
  t.AddColumn<long>(0);
  t.AddColumn<S32Column>(0);
  t.AddRow();
  t.AddRow();
  unsigned long u = 0;
  long s = 0;
  float x = 0;
  // -3 means a missing column or one of another class, -6 an index past the rows or past the
  // cell's array. The column is checked first: row 9 of column 3 gives -3, not -6. The calls run
  // while this list is built, so the loop only compares stored results.
  const struct {
    const char* what;
    int result;
    int expected;
  } cases[] = {
      {"u32 read of a u32 column", t.GetU32Cell(1, 0, u), 0},
      {"u32 read of a long column", t.GetU32Cell(0, 1, u), -3},
      {"s32 read of a u32 column", t.GetS32Cell(0, 0, s), -3},
      {"row equal to the row count", t.GetU32Cell(2, 0, u), -6},
      {"column equal to the column count", t.GetU32Cell(0, 3, u), -3},
      {"missing column, missing row", t.GetU32Cell(9, 3, u), -3},
      {"float write to a long column", t.SetF32Cell(5, 1, 1.0f), -3},
      {"write to a missing column", t.SetU32Cell(5, 3, 1), -3},
      {"array element of a plain column", t.GetArrayElement<long>(0, 1, 0, s), -3},
      {"array element of another array type", t.GetArrayElement<float>(0, 2, 0, x), -3},
      {"array element past the array", t.GetArrayElement<long>(0, 2, 0, s), -6},
      {"array element past the rows", t.GetArrayElement<long>(2, 2, 0, s), -6},
      {"array write to a plain column", t.SetArrayElement<long>(0, 1, 0, 1), -3},
      {"remove row equal to the row count", t.RemoveRow(2), -6},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // The writes aimed at row 5 failed on their column before any row was added.
  EXPECT_EQ(t.GetRowCount(), 2u) << "failed writes add no rows";
  // A cell address is refused for the same reasons as a read, but as null and without saying which
  // reason applied.
  EXPECT_EQ(t.GetU32CellRef(0, 1), nullptr);
  EXPECT_EQ(t.GetU32CellRef(2, 0), nullptr);
  EXPECT_NE(t.GetU32CellRef(1, 0), nullptr);
  // The size is 0 for a plain column and for a missing one, so 0 alone does not prove that an
  // empty array is there.
  EXPECT_EQ(t.GetArraySize<long>(0, 1), 0u);
  EXPECT_EQ(t.GetArraySize<long>(0, 7), 0u);

  UtTable empty;
  // With no columns, even row 0 cannot be written, and the attempt must not leave a row behind.
  EXPECT_EQ(empty.SetS32Cell(0, 0, 1), -3);
  EXPECT_EQ(empty.GetS32Cell(0, 0, s), -3);
  EXPECT_EQ(empty.GetRowCount(), 0u);
}

TEST(TableCells, WritesPastTheEndAddRowsWithDefaults) {
  UtTable t;
  uint32_t longs = uint32_t(t.AddColumn<long>(0));
  uint32_t texts = uint32_t(t.AddColumn<UtString>(0));
  t.AddRow();
  t.AddRow();
  // Set after rows 0 and 1 exist, so only rows added later get the text.
  static_cast<UtTable::TypedArray<UtString>*>(t.GetColumn(texts))->SetDefault(SqStr("none"));
  // Writing row 5 of a two-row table adds rows 2 to 5 in both columns; 2 to 4 hold defaults and 5
  // receives the value.
  EXPECT_EQ(t.SetS32Cell(5, longs, 42), 0);
  ASSERT_EQ(t.GetRowCount(), 6u);
  for (uint32_t row = 2; row < 5; ++row) {
    // Starts at -1 so that a cell that was never read cannot pass for the expected 0.
    long s = -1;
    UtString text;
    EXPECT_EQ(t.GetS32Cell(row, longs, s), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t.GetStringCell(row, texts, text), 0);
    EXPECT_TRUE(SqIs(text, "none")) << row;
  }
  long s = 0;
  t.GetS32Cell(5, longs, s);
  EXPECT_EQ(s, 42);
  EXPECT_TRUE(SqIs(*t.GetStringCellRef(1, texts), "")) << "rows made before the default stay empty";
}

// A write past the end may be handed one of the table's own cells: the
// rows it adds move every column's storage before the value is stored.
TEST(TableCells, WritingAnOwnCellPastTheEndStoresItsValue) {
  UtTable t;
  uint32_t numbers = uint32_t(t.AddColumn<unsigned long>(0));
  uint32_t texts = uint32_t(t.AddColumn<UtString>(0));
  uint32_t arrays = uint32_t(t.AddColumn<S32Column>(0));
  // The table has no rows yet; this write creates row 0, and the next two fill its other cells.
  t.SetU32Cell(0, numbers, 1234567);
  t.SetStringCell(0, texts, SqStr("first row, long enough to need a buffer"));
  t.SetArrayElement<long>(0, arrays, 0, -77);
  // Refers to the column object, not to its storage, so it stays valid while rows are added.
  // cells[0][0] is looked up afresh for each call below.
  auto& cells = *static_cast<UtTable::TypedArray<S32Column>*>(t.GetColumn(arrays));

  // Grows the table from 1 row to 41 while the value comes from row 0 of the same column; the
  // string write then takes it to 81.
  EXPECT_EQ(t.SetU32Cell(40, numbers, *t.GetU32CellRef(0, numbers)), 0);
  EXPECT_EQ(t.SetStringCell(80, texts, *t.GetStringCellRef(0, texts)), 0);
  // Here the cell's own array grows, from 1 element to 41, and the value being stored is element 0
  // of that array.
  EXPECT_EQ(t.SetArrayElement<long>(0, arrays, 40, cells[0][0]), 0);
  // Growing to 121 rows moves the array cells themselves, including the one that holds the source
  // element.
  EXPECT_EQ(t.SetArrayElement<long>(120, arrays, 0, cells[0][0]), 0);

  EXPECT_EQ(*t.GetU32CellRef(40, numbers), 1234567u);
  EXPECT_TRUE(SqIs(*t.GetStringCellRef(80, texts), "first row, long enough to need a buffer"));
  long s = 0;
  EXPECT_EQ(t.GetArrayElement<long>(0, arrays, 40, s), 0);
  EXPECT_EQ(s, -77);
  EXPECT_EQ(t.GetArrayElement<long>(120, arrays, 0, s), 0);
  EXPECT_EQ(s, -77);
}

// Each kind has its own setter and getter. The columns are added in the order in which the calls
// below number them.
TEST(TableCells, EveryCellKindRoundTrips) {
  UtTable t;
  t.AddColumn<unsigned long>(0);
  t.AddColumn<long>(0);
  t.AddColumn<float>(0);
  t.AddColumn<UtString>(0);
  t.AddColumn<UtVector3D>(0);
  t.AddColumn<UtData>(0);
  // Above 2147483647, the largest 32-bit signed value, so a cell handled as signed would show.
  EXPECT_EQ(t.SetU32Cell(0, 0, 4000000000ul), 0);
  EXPECT_EQ(t.SetS32Cell(0, 1, -5), 0);
  EXPECT_EQ(t.SetF32Cell(0, 2, 2.25f), 0);
  EXPECT_EQ(t.SetStringCell(0, 3, SqStr("cell")), 0);
  EXPECT_EQ(t.SetVectorCell(0, 4, UtVector3D{1, 2, 3}), 0);
  EXPECT_EQ(t.SetDataCell(0, 5, SqSample<UtData>::Make(3)), 0);
  unsigned long u = 0;
  long s = 0;
  float x = 0;
  UtString text;
  UtVector3D v{};
  UtData data;
  EXPECT_EQ(t.GetU32Cell(0, 0, u), 0);
  EXPECT_EQ(t.GetS32Cell(0, 1, s), 0);
  EXPECT_EQ(t.GetF32Cell(0, 2, x), 0);
  EXPECT_EQ(t.GetStringCell(0, 3, text), 0);
  EXPECT_EQ(t.GetVectorCell(0, 4, v), 0);
  EXPECT_EQ(t.GetDataCell(0, 5, data), 0);
  EXPECT_EQ(u, 4000000000ul);
  EXPECT_EQ(s, -5);
  EXPECT_EQ(x, 2.25f);
  EXPECT_TRUE(SqIs(text, "cell"));
  EXPECT_TRUE(v.x == 1 && v.y == 2 && v.z == 3);
  EXPECT_TRUE(SqSample<UtData>::Matches(data, 3));
  *t.GetF32CellRef(0, 2) = 8;  // the address is the cell itself
  // Reads through the getter to see the 8 written through the cell's address.
  t.GetF32Cell(0, 2, x);
  EXPECT_EQ(x, 8);
  SqSample<UtData>::Mutate(data);  // a read hands out a copy
  EXPECT_TRUE(SqSample<UtData>::Matches(*t.GetDataCellRef(0, 5), 3));
}

TEST(TableRows, RemoveRowMovesLaterRowsDown) {
  UtTable t;
  t.AddColumn<long>(0);
  t.AddColumn<UtString>(0);
  // Each pass adds a row through its first write, then fills the second column: row i holds i * 10
  // and the text with number i.
  for (long i = 0; i < 3; ++i) {
    t.SetS32Cell(uint32_t(i), 0, i * 10);
    t.SetStringCell(uint32_t(i), 1, SqNumbered("row ", int(i)));
  }
  // Removes the last row, which has nothing to move, then the first. The old row 1 ends at index 0
  // in both columns, with 10 and its own text.
  EXPECT_EQ(t.RemoveRow(2), 0);
  EXPECT_EQ(t.RemoveRow(0), 0);
  ASSERT_EQ(t.GetRowCount(), 1u);
  EXPECT_EQ(*t.GetS32CellRef(0, 0), 10);
  EXPECT_TRUE(SqIs(*t.GetStringCellRef(0, 1), "row 1"));
  // The column must shrink with the table, or its cells would no longer match the row count.
  EXPECT_EQ(t.GetColumn(1)->GetSize(), 1u);
}

TEST(TableArrays, ElementWritesGrowTheCellArray) {
  UtTable t;
  uint32_t plain = uint32_t(t.AddColumn<S32Column>(0));
  uint32_t withDefault = uint32_t(t.AddColumn<S32Column>(0));
  // One call grows two things: the table to rows 0 and 1, then the array in row 1 to four
  // elements, {0, 0, 0, 9}.
  EXPECT_EQ(t.SetArrayElement<long>(1, plain, 3, 9), 0);
  EXPECT_EQ(t.GetRowCount(), 2u);
  auto& cells = *static_cast<UtTable::TypedArray<S32Column>*>(t.GetColumn(plain));
  EXPECT_EQ(Elements(cells[1]), (std::vector<long>{0, 0, 0, 9}));
  // Element 1 already exists, so the write replaces it and the array keeps its size of 4.
  EXPECT_EQ(t.SetArrayElement<long>(1, plain, 1, 5), 0);
  EXPECT_EQ(Elements(cells[1]), (std::vector<long>{0, 5, 0, 9}));

  auto& other = *static_cast<UtTable::TypedArray<S32Column>*>(t.GetColumn(withDefault));
  // This default belongs to the array in row 0, not to the column. Writing element 2 there fills 0
  // and 1 with 7, while the array in row 1 has no such default.
  other[0].SetDefault(7);
  EXPECT_EQ(t.SetArrayElement<long>(0, withDefault, 2, 1), 0);
  EXPECT_EQ(Elements(other[0]), (std::vector<long>{7, 7, 1}));
  EXPECT_EQ(t.SetArrayElement<long>(1, withDefault, 0, 4), 0);
  EXPECT_EQ(Elements(other[1]), (std::vector<long>{4}));

  long s = 0;
  // Row 0 was added only to reach row 1, so its array is empty.
  EXPECT_EQ(t.GetArraySize<long>(0, plain), 0u);
  EXPECT_EQ(t.GetArraySize<long>(1, plain), 4u);
  EXPECT_EQ(t.GetArrayElement<long>(1, plain, 3, s), 0);
  EXPECT_EQ(s, 9);
  // Index 4 equals the array's size; a read there reports -6 and does not grow the array the way a
  // write would.
  EXPECT_EQ(t.GetArrayElement<long>(1, plain, 4, s), -6);
}

TEST(TableArrays, NewRowsOfAnArrayColumnCopyItsDefaultArray) {
  UtTable t;
  uint32_t column = uint32_t(t.AddColumn<UtTable::TypedArray<UtString>>(0));
  auto& cells = *static_cast<UtTable::TypedArray<UtTable::TypedArray<UtString>>*>(t.GetColumn(column));
  UtTable::TypedArray<UtString> defaults;
  defaults.Append(SqStr("a"));
  cells.SetDefault(defaults);
  // Adds rows 0 to 2, each starting as a copy of the default array holding a. Then row 2 alone
  // grows to a, b, and row 0 still has one element.
  EXPECT_EQ(t.SetArrayElement<UtString>(2, column, 1, SqStr("b")), 0);
  UtString text;
  EXPECT_EQ(t.GetArraySize<UtString>(0, column), 1u);
  EXPECT_EQ(t.GetArrayElement<UtString>(2, column, 0, text), 0);
  EXPECT_TRUE(SqIs(text, "a"));
  EXPECT_EQ(t.GetArrayElement<UtString>(2, column, 1, text), 0);
  EXPECT_TRUE(SqIs(text, "b"));
  EXPECT_EQ(cells.GetDefault()->GetSize(), 1u) << "the default array is never written";
}

// Two tables with their schemas: key 100 maps to the source's long column.
class TableKeyedCopy : public ::testing::Test {
protected:
  // A schema maps a key to a column index. Column 0 is of another class, so a copy that ignored
  // the index would not deliver the long values -1 and -2.
  void SetUp() override {
    source.AddColumn<unsigned long>(0);
    source.AddColumn<long>(0);
    source.SetS32Cell(0, 1, -1);
    source.SetS32Cell(1, 1, -2);
    sourceSchema[100].SetU32(1);
  }
  // Fixes the cell type to long and the direction from source to destination, leaving the key and
  // the two rows to the tests.
  int Copy(uint32_t key, uint32_t sourceRow, uint32_t destinationRow) {
    return UtTable::CopyKeyedCell<long>(key, sourceSchema, source, sourceRow, destinationSchema, destination,
                                        destinationRow);
  }
  UtTable source, destination;
  UtDict sourceSchema, destinationSchema;
};

TEST_F(TableKeyedCopy, AddsOneColumnForANewKeyAndReusesIt) {
  // The destination has no columns, rows or schema entry yet. This copy adds the column, records
  // its index 0 under key 100 and grows the table to row 2.
  EXPECT_EQ(Copy(100, 1, 2), 0);
  EXPECT_EQ(Copy(100, 0, 0), 0);
  ASSERT_EQ(destination.GetColumnCount(), 1u);
  // The new column's own key is 0, not 100: the link from key to column is kept in the
  // destination's schema.
  EXPECT_EQ(destination.GetColumnKey(0), 0u);
  EXPECT_EQ(destinationSchema.at(100).GetU32(), 0u);
  EXPECT_EQ(destination.GetRowCount(), 3u);
  long s = 0;
  destination.GetS32Cell(2, 0, s);
  // Row 1 of the source landed in row 2; the second copy put source row 0 into row 0 of the same
  // column.
  EXPECT_EQ(s, -2);
  destination.GetS32Cell(0, 0, s);
  EXPECT_EQ(s, -1);
}

TEST_F(TableKeyedCopy, RefusesWhatItCannotCopy) {
  // A float column already present makes it possible to tell a refused copy, which adds no column,
  // from one that worked.
  destination.AddColumn<float>(0);
  destinationSchema[300].SetU32(0);  // a float column under the key
  sourceSchema[300].SetU32(1);
  sourceSchema[200].SetU32(7);       // past the source's columns
  destinationSchema[400].SetU32(7);  // past the destination's columns
  sourceSchema[400].SetU32(1);
  const struct {
    const char* what;
    uint32_t key, sourceRow;
    int expected;
  } cases[] = {
      {"source row equal to the row count", 100, 2, -5},
      {"key missing from the source schema", 101, 0, -5},
      {"source index past the source columns", 200, 0, -5},
      {"destination index past the destination columns", 400, 0, -5},
  };
  // Each copy aims at row 4 of a table without rows, so a copy that grew the table before checking
  // would leave five rows behind.
  for (const auto& c : cases) EXPECT_EQ(Copy(c.key, c.sourceRow, 4), c.expected) << c.what;
  EXPECT_EQ(destination.GetRowCount(), 0u) << "a refused copy adds no rows";
  EXPECT_EQ(destination.GetColumnCount(), 1u);

  // Unlike the refusals above, a class mismatch reports 0 and still adds rows 0 and 1; the float
  // cell keeps its starting value.
  EXPECT_EQ(Copy(300, 0, 1), 0) << "columns of two classes: rows are added, nothing is copied";
  // Starts at 5, so the 0 compared below must have been read from the cell.
  float x = 5;
  EXPECT_EQ(destination.GetF32Cell(1, 0, x), 0);
  EXPECT_EQ(x, 0);
}

// Result codes are not looked at here; what counts is that no heap block is left after growth,
// removal, copying and clearing.
TEST(TableLeaks, ShapeChangesAndFailedAccessFreeEverything) {
  uint32_t left = SqBlocksLeftBy([] {
    UtTable t = SqSample<UtTable>::Make(1);
    t.AddColumn<UtTable::TypedArray<UtString>>(0);
    t.SetArrayElement<UtString>(4, 3, 2, SqStr("grown far enough to need a buffer of its own"));
    t.RemoveRow(0);
    t.SetS32Cell(9, 0, 1);
    UtTable copy;
    copy = t;
    // Assigning a table to itself must neither leak the cells it holds nor release them twice.
    copy = copy;
    // The source is cleared while the copy still holds its own cells; both tables are destroyed at
    // the end of the block, before the count is taken.
    t.Clear();
  });
  EXPECT_EQ(left, 0u);
}

