// UtData records: the default root, fields of a static container (own
// fields and row fields, arrays, addresses), the refusals of dynamic
// containers, row copies, appended and copied records, and the "__parent"
// links of copied trees.
#include "UtData.h"

#include "R0Debug.h"
#include "R0Hash.h"
#include "SqHeapCheck.h"
#include "TableTestSupport.h"
#include "UtTable.h"
#include "UtTableArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Trace lines land in a fixed buffer, so that capturing allocates nothing.
static char s_lines[16][160];
// Number of lines held in s_lines. It outlives a single test, so SetUp resets it, as does
// TakeTrace.
static int s_lineCount;

// Once 16 lines are held, later ones are dropped until the count is reset. A line longer than 159
// characters is cut, because snprintf keeps room for the terminator, so an expected text has to be
// shorter than that to compare equal.
static void CaptureLine(const char* line) {
  if (s_lineCount < 16) snprintf(s_lines[s_lineCount++], sizeof s_lines[0], "%s", line);
}

// The trace lines, leaving out the size notes of stores and dictionaries
// built in variants.
static std::vector<std::string> TakeTrace() {
  std::vector<std::string> lines;
  for (int i = 0; i < s_lineCount; ++i)
    if (!strstr(s_lines[i], "sizeof ==")) lines.push_back(s_lines[i]);
  // Taking the lines also empties the buffer, so a call returns what was traced since the previous
  // one. Tests therefore call it once just to discard the lines of their preparation.
  s_lineCount = 0;
  return lines;
}

// Fields are addressed by the hash of their name. The ByName calls take the name itself and must
// reach the same field.
static uint32_t Key(const char* name) { return R0HashString(name); }
// The ids stand in ascending order, which is also the order in which a new root lists them. The
// first two are checked against their hashed names in the first test below.
static const uint32_t kSchema = 0x35F547AC, kTable = 0x85228459, kName = 0x893EE281, kParent = 0xB0F566B1;

// Returns the address stored in the parent link, or the made-up address 1 if the link is absent or
// is not a pointer. A null result therefore means that the link exists and is null, so a record
// that lost its link cannot pass for a root.
static void* ParentOf(const UtDict& record) {
  return record.GetType(kParent) == UT_TYPE_VOIDPTR ? record.at(kParent).GetVoidPtr() : (void*)1;
}

// Each test gets its own store, and v serves as a scratch variant for reads. Since v keeps its
// last value between reads, a test that depends on the variant's earlier type uses a separate one.
class DataTest : public ::testing::Test {
protected:
  // The members are constructed before SetUp runs, so whatever their construction traces is not in
  // the buffer when the test starts.
  void SetUp() override {
    s_lineCount = 0;
    R0DebugSetSink(CaptureLine);
  }
  // The sink is taken away before the members are destroyed, so their destruction does not write
  // to the buffer.
  void TearDown() override { R0DebugSetSink(nullptr); }
  UtData store;
  UtVariant v;
};

TEST_F(DataTest, NewStoreRootHoldsTheFourReservedKeys) {
  EXPECT_EQ(Key("__schema"), kSchema);
  EXPECT_EQ(Key("__table"), kTable);
  std::vector<uint32_t> keys;
  // Comparing whole vectors checks the order of iteration as well as the set of keys: a fifth key
  // or another order would fail.
  for (const auto& entry : *store.GetRecord()) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<uint32_t>{kSchema, kTable, kName, kParent}));
  const UtDict& root = *store.GetRecord();
  EXPECT_TRUE(root.at(kSchema).GetUtDict().empty());
  EXPECT_EQ(root.at(kTable).GetUtTable().GetColumnCount(), 0u);
  EXPECT_EQ(ParentOf(root), nullptr);
  // A null record pointer stands for the root, here and in the other calls that take a record.
  UtString name;
  EXPECT_TRUE(SqIs(store.GetName(nullptr, name), "Root"));
  EXPECT_EQ(store.GetRowCount(nullptr), 0u);
  EXPECT_FALSE(store.IsDynamicContainer(nullptr));
}

// Writing row 3 of an empty table makes rows 0 to 3, so the count becomes 4. The skipped rows read
// as zero with the type of the new column, and the result 0 means success, not a row index.
TEST_F(DataTest, RowWritePastTheEndAddsOneColumnAndTheRows) {
  EXPECT_EQ(store.SetValue(nullptr, Key("n"), UtVariant(5ul), 3), 0);
  const UtTable& table = store.GetRecord()->at(kTable).GetUtTable();
  EXPECT_EQ(table.GetColumnCount(), 1u);
  EXPECT_EQ(table.GetColumnKey(0), 0u);
  EXPECT_EQ(store.GetRowCount(nullptr), 4u);
  for (long row = 0; row < 3; ++row) {
    store.GetValue(nullptr, Key("n"), v, row);
    EXPECT_EQ(v.GetType(), UT_TYPE_ULONG);
    EXPECT_EQ(v.GetU32(), 0u) << row;
  }
  EXPECT_EQ(store.GetValue(nullptr, Key("n"), v, 3).GetU32(), 5u);
  // The variant still held 5 from the read before, so the missing type shows that a failed read
  // does not hand back the old value.
  EXPECT_EQ(store.GetValue(nullptr, Key("n"), v, 4).GetType(), UT_TYPE_NONE) << "row out of range";
}

// A static container with own fields, row fields of the six kinds and two
// array fields.
class DataStaticContainer : public DataTest {
protected:
  // Row -1 writes a field of the record itself, while rows from 0 up write table columns. The
  // writes to rows 0, 1 and 2 grow the table to three rows, a count that the tests below rely on,
  // and cells that were not written keep the default of their column.
  void SetUp() override {
    DataTest::SetUp();
    store.SetValue(nullptr, Key("title"), UtVariant(SqStr("Quiz")), -1);
    // The literal's suffix picks the kind of the field: 3l gives UT_TYPE_SLONG, 7ul gives
    // UT_TYPE_ULONG and 0.25f gives UT_TYPE_FLOAT.
    store.SetValue(nullptr, Key("level"), UtVariant(3l), -1);
    store.SetValue(nullptr, Key("count"), UtVariant(7ul), 0);
    store.SetValue(nullptr, Key("delta"), UtVariant(-4l), 1);
    store.SetValue(nullptr, Key("ratio"), UtVariant(0.25f), 2);
    store.SetValue(nullptr, Key("label"), UtVariant(SqStr("first")), 0);
    store.SetValue(nullptr, Key("pos"), UtVariant(UtVector3D{1, 2, 3}), 1);
    store.SetValue(nullptr, Key("inner"), UtVariant(SqSample<UtData>::Make(6)), 2);
    // The last two arguments are the row and the element index. Row 1 of "hits" ends up as 7, 9,
    // and its other rows stay empty arrays.
    store.SetArrayElementValue(nullptr, Key("hits"), UtVariant(7ul), 1, 0);
    store.SetArrayElementValue(nullptr, Key("hits"), UtVariant(9ul), 1, 1);
    // Element 2 is written first, so the array grows to three elements and the first two are empty
    // strings.
    store.SetArrayElementValueByName(nullptr, SqStr("names"), UtVariant(SqStr("c")), 0, 2);
    // Drops the lines traced by the preparation, so that tests can compare the trace exactly.
    TakeTrace();
  }
};

// In the table of cases the type of an array field is the type of its elements plus one, for
// example UT_TYPE_ULONG + 1 for "hits".
TEST_F(DataStaticContainer, FieldsReadBackWithTheirTypes) {
  EXPECT_EQ(store.GetRowCount(nullptr), 3u);
  const struct {
    const char* name;
    long row;
    uint32_t type;
  } cases[] = {
      {"title", -1, UT_TYPE_STRING}, {"level", -1, UT_TYPE_SLONG}, {"count", 0, UT_TYPE_ULONG},
      {"delta", 1, UT_TYPE_SLONG},   {"ratio", 2, UT_TYPE_FLOAT},  {"label", 0, UT_TYPE_STRING},
      {"pos", 1, UT_TYPE_VECTOR3D},  {"inner", 2, UT_TYPE_UTDATA}, {"hits", 0, UT_TYPE_ULONG + 1},
      {"names", 0, UT_TYPE_STRING + 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store.GetValueType(nullptr, Key(c.name)), c.type) << c.name;
    EXPECT_EQ(store.GetValueTypeByName(nullptr, SqStr(c.name)), c.type) << c.name;
    EXPECT_TRUE(store.HasKey(nullptr, Key(c.name))) << c.name;
    // Element types are even and array types odd. Arrays are skipped because GetValue refuses them
    // with a trace line, which would break the empty trace expected at the end.
    if (c.type % 2 == 0) {
      EXPECT_EQ(store.GetValue(nullptr, Key(c.name), v, c.row).GetType(), c.type) << c.name;
    }
  }
  EXPECT_FALSE(store.HasKeyByName(nullptr, SqStr("absent")));
  EXPECT_TRUE(SqIs(store.GetValue(nullptr, Key("title"), v, -1).GetUtString(), "Quiz"));
  EXPECT_EQ(store.GetValue(nullptr, Key("count"), v, 0).GetU32(), 7u);
  // Row 1 of "count" was not written; it exists because other columns reached rows 1 and 2.
  EXPECT_EQ(store.GetValue(nullptr, Key("count"), v, 1).GetU32(), 0u);
  EXPECT_EQ(store.GetValue(nullptr, Key("delta"), v, 1).GetS32(), -4);
  EXPECT_EQ(store.GetValue(nullptr, Key("ratio"), v, 2).GetF32(), 0.25f);
  EXPECT_TRUE(SqIs(store.GetValueByName(nullptr, SqStr("label"), v, 0).GetUtString(), "first"));
  EXPECT_EQ(store.GetValue(nullptr, Key("pos"), v, 1).GetMpVector3D().z, 3);
  EXPECT_TRUE(SqSample<UtData>::Matches(store.GetValue(nullptr, Key("inner"), v, 2).GetUtData(), 6));
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(DataStaticContainer, ArrayFields) {
  EXPECT_EQ(store.GetArraySize(nullptr, Key("hits"), 1), 2u);
  EXPECT_EQ(store.GetArraySize(nullptr, Key("hits"), 0), 0u);
  // Row 9 is past the three rows and row -1 is the record itself. Both give size 0 without a trace
  // line, just like an existing row whose array is empty.
  EXPECT_EQ(store.GetArraySize(nullptr, Key("hits"), 9), 0u);
  EXPECT_EQ(store.GetArraySizeByName(nullptr, SqStr("names"), 0), 3u);
  EXPECT_EQ(store.GetArraySize(nullptr, Key("hits"), -1), 0u);

  // The getter takes the variant before the key, unlike the setter, which takes the key first.
  store.GetArrayElementValue(nullptr, v, Key("hits"), 1, 1);
  EXPECT_EQ(v.GetType(), UT_TYPE_ULONG);
  EXPECT_EQ(v.GetU32(), 9u);
  UtVariant empty;
  // Row 1 has elements 0 and 1, so index 2 is past the end. The result is a zero of the element
  // type, whereas GetValue on a row out of range gives UT_TYPE_NONE.
  store.GetArrayElementValue(nullptr, empty, Key("hits"), 1, 2);
  EXPECT_EQ(empty.GetType(), UT_TYPE_ULONG);
  EXPECT_EQ(empty.GetU32(), 0u);
  UtVariant text;
  store.GetArrayElementValueByName(nullptr, text, SqStr("names"), 0, 2);
  EXPECT_TRUE(SqIs(text.GetUtString(), "c"));
  store.GetArrayElementValue(nullptr, text, Key("names"), 0, 0);
  EXPECT_TRUE(SqIs(text.GetUtString(), ""));
  EXPECT_TRUE(TakeTrace().empty());

  UtVariant floating(1.5f);  // another type keeps its value; the variant traces
  store.GetArrayElementValue(nullptr, floating, Key("hits"), 1, 1);
  EXPECT_EQ(floating.GetF32(), 1.5f);
  // The expected text includes its newline, since lines are compared whole. Taking the trace here
  // also leaves the buffer empty for the next comparison.
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"UtVariant GetU32(): type is not UT_TYPE_ULONG, returning 0\n"});

  EXPECT_EQ(store.GetValue(nullptr, Key("hits"), v, 1).GetType(), UT_TYPE_NONE);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"UtData::GetValue() - invalid type"});
  // Asking a plain column for an array size gives 0 with a trace line, while a row out of range
  // gives 0 silently.
  EXPECT_EQ(store.GetArraySize(nullptr, Key("count"), 0), 0u);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"Field type is not a supported array type."});
}

// The returned pointers lead into the store itself: a write through one is seen by the next
// GetValue. This holds for row fields and, with row -1, for own fields.
TEST_F(DataStaticContainer, FieldAddresses) {
  unsigned long* count = store.GetU32Ref(nullptr, Key("count"), 0);
  ASSERT_NE(count, nullptr);
  *count = 11;
  EXPECT_EQ(store.GetValue(nullptr, Key("count"), v, 0).GetU32(), 11u);
  long* level = store.GetS32Ref(nullptr, Key("level"), -1);
  ASSERT_NE(level, nullptr);
  *level = 8;
  EXPECT_EQ(store.GetValue(nullptr, Key("level"), v, -1).GetS32(), 8);
  // The unsigned getter accepts the signed field and returns the same address, so a caller has to
  // know the signedness itself.
  EXPECT_EQ((void*)store.GetU32Ref(nullptr, Key("level"), -1), (void*)level) << "any 4-byte number";
  EXPECT_TRUE(SqIs(*store.GetStringRef(nullptr, Key("title"), -1), "Quiz"));
  EXPECT_TRUE(SqIs(*store.GetStringRef(nullptr, Key("label"), 0), "first"));
  ASSERT_NE(store.GetDataRef(nullptr, Key("inner"), 2), nullptr);
  EXPECT_TRUE(SqSample<UtData>::Matches(*store.GetDataRef(nullptr, Key("inner"), 2), 6));

  // The table has three rows, so row 3 is the first one out of range. The addresses are fetched
  // while this array is built, and the loop only compares them.
  const struct {
    const char* what;
    void* address;
  } nulls[] = {
      {"absent own field", store.GetU32Ref(nullptr, Key("absent"), -1)},
      {"string as a number", store.GetU32Ref(nullptr, Key("title"), -1)},
      {"number as a string", store.GetStringRef(nullptr, Key("level"), -1)},
      {"string column as a number", store.GetF32Ref(nullptr, Key("label"), 0)},
      {"row out of range", store.GetU32Ref(nullptr, Key("count"), 3)},
      {"field not in the schema", store.GetDataRef(nullptr, Key("absent"), 0)},
  };
  for (const auto& c : nulls) EXPECT_EQ(c.address, nullptr) << c.what;

  EXPECT_TRUE(store.RemoveKeyByName(nullptr, SqStr("title")));
  // The second removal finds nothing and reports false, by key just as it would by name.
  EXPECT_FALSE(store.RemoveKey(nullptr, Key("title")));
  EXPECT_FALSE(store.HasKey(nullptr, Key("title")));
}

// The expected codes are 0 for success, -2 for a kind that cannot be stored in that place, -3 for
// a value that does not fit the existing column, and -6 for a row out of range.
TEST_F(DataStaticContainer, ResultCodes) {
  UtDict dict;
  const struct {
    const char* what;
    // The calls are stored as functions and run in the loop, one after another on the same store.
    // A case that changed the store would affect the cases after it and the checks below the loop.
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"dictionary as an own field", [&] { return store.SetValue(nullptr, Key("d"), UtVariant(dict), -1); }, -2},
      {"table as an own field", [&] { return store.SetValue(nullptr, Key("t"), UtVariant(UtTable()), -1); }, -2},
      {"pointer as a new row field", [&] { return store.SetValue(nullptr, Key("p"), UtVariant((void*)&dict), 0); },
       -2},
      {"long into an unsigned column", [&] { return store.SetValue(nullptr, Key("count"), UtVariant(1l), 1); }, -3},
      {"pointer into an existing column",
       [&] { return store.SetValue(nullptr, Key("count"), UtVariant((void*)&dict), 0); }, 0},
      {"array element at row -1",
       [&] { return store.SetArrayElementValue(nullptr, Key("hits"), UtVariant(1ul), -1, 0); }, -2},
      {"array element of a kind without arrays",
       [&] { return store.SetArrayElementValue(nullptr, Key("q"), UtVariant(UtData()), 0, 0); }, -2},
      {"float into an unsigned array",
       [&] { return store.SetArrayElementValue(nullptr, Key("hits"), UtVariant(1.0f), 1, 0); }, -3},
      {"array element into a plain column",
       [&] { return store.SetArrayElementValue(nullptr, Key("count"), UtVariant(1ul), 0, 0); }, -3},
      {"delete a row equal to the row count", [&] { return store.DeleteRow(nullptr, 3); }, -6},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  const UtDict& root = *store.GetRecord();
  // A refused write must not leave an empty field behind, neither in the record nor in the schema.
  EXPECT_FALSE(root.count(Key("d")) || root.count(Key("t")));
  EXPECT_FALSE(store.HasKey(nullptr, Key("p")) || store.HasKey(nullptr, Key("q")));
  // The pointer written to this cell returned 0, yet the cell still reads 7: for an existing
  // column, success does not mean that a pointer was stored.
  EXPECT_EQ(store.GetValue(nullptr, Key("count"), v, 0).GetU32(), 7u);
  EXPECT_EQ(store.GetValue(nullptr, Key("count"), v, 1).GetU32(), 0u);
  EXPECT_EQ(store.GetRowCount(nullptr), 3u);

  // Removing row 0 leaves two rows, and the -4 of "delta" moves from row 1 to row 0. AddRow then
  // returns the index of the row it made, which is 2, the count before the call.
  EXPECT_EQ(store.DeleteRow(nullptr, 0), 0);
  EXPECT_EQ(store.GetRowCount(nullptr), 2u);
  EXPECT_EQ(store.GetValue(nullptr, Key("delta"), v, 0).GetS32(), -4) << "later rows move down";
  EXPECT_EQ(store.AddRow(nullptr), 2);
}

// Row -1 is the record itself; a row below it is out of range for every
// setter. Taken as unsigned it would be a row billions down, and adding rows
// up to it would run the heap dry.
TEST_F(DataStaticContainer, RowsBelowMinusOneAreOutOfRange) {
  UtData destination;
  // The values cover the nearest row below -1, one further down and the lowest a long can hold,
  // where negating or subtracting would overflow.
  for (long row : {-2l, -1000l, LONG_MIN}) {
    const struct {
      const char* what;
      std::function<int()> call;
    } cases[] = {
        {"SetValue, existing column", [&] { return store.SetValue(nullptr, Key("count"), UtVariant(1ul), row); }},
        {"SetValue, new column", [&] { return store.SetValue(nullptr, Key("fresh"), UtVariant(1ul), row); }},
        {"SetValueByName", [&] { return store.SetValueByName(nullptr, SqStr("label"), UtVariant(SqStr("x")), row); }},
        {"SetArrayElementValue",
         [&] { return store.SetArrayElementValue(nullptr, Key("hits"), UtVariant(1ul), row, 0); }},
        {"SetArrayElementValue, new column",
         [&] { return store.SetArrayElementValue(nullptr, Key("freshArray"), UtVariant(1ul), row, 0); }},
        {"SetArrayElementValueByName",
         [&] { return store.SetArrayElementValueByName(nullptr, SqStr("names"), UtVariant(SqStr("y")), row, 0); }},
        {"CopyRecord into the row", [&] { return store.CopyRecord(nullptr, 0, destination, nullptr, row); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), -6) << c.what << " at row " << row;
  }
  EXPECT_EQ(store.CopyRecord(nullptr, 0, destination, nullptr, -1), -6) << "a row copy has no record row";
  EXPECT_EQ(store.GetRowCount(nullptr), 3u);
  // The row has to be checked before a column is made. Otherwise a refused write would still leave
  // "fresh" or "freshArray" in the schema.
  EXPECT_FALSE(store.HasKey(nullptr, Key("fresh")) || store.HasKey(nullptr, Key("freshArray")));
  // The same order holds for CopyRecord: a refused copy adds neither rows nor columns to the
  // destination.
  EXPECT_EQ(destination.GetRowCount(nullptr), 0u);
  EXPECT_EQ(destination.GetRecord()->at(kTable).GetUtTable().GetColumnCount(), 0u);
}

// A record without "__table" has no fields and no rows, whatever it was
// meant for.
TEST_F(DataTest, DynamicRecordsRefuseFieldAndRowOperations) {
  // The field is written while the store is still static, so that the refusals below concern a
  // field that really exists.
  store.SetValue(nullptr, Key("own"), UtVariant(1ul), -1);
  // Removing the table is all it takes to turn the root into a dynamic container.
  ASSERT_TRUE(store.RemoveKey(nullptr, kTable));
  ASSERT_TRUE(store.IsDynamicContainer(nullptr));
  UtData other;
  TakeTrace();
  const struct {
    const char* what;
    std::function<int()> call;
    int expected;
    // A null trace means that the refusal must be silent; the comparison in the loop then expects
    // an empty list.
    const char* trace;
  } cases[] = {
      {"SetValue", [&] { return store.SetValue(nullptr, Key("x"), UtVariant(1ul), -1); }, -3,
       "Cannot SetValue() for a dynamic container"},
      {"GetValue", [&] { return int(store.GetValue(nullptr, Key("own"), v, -1).GetType()); }, 0,
       "Cannot UtData::GetValue() for a dynamic container"},
      {"SetArrayElementValue", [&] { return store.SetArrayElementValue(nullptr, Key("x"), UtVariant(1ul), 0, 0); },
       -3, "Cannot SetArrayElementValue() for a dynamic container"},
      {"GetArrayElementValue", [&] { return int(store.GetArrayElementValue(nullptr, v, Key("x"), 0, 0).GetType()); },
       0, "Cannot GetArrayElementValue() for a dynamic container"},
      {"GetValueType", [&] { return int(store.GetValueType(nullptr, Key("own"))); }, 0, nullptr},
      {"GetArraySize", [&] { return int(store.GetArraySize(nullptr, Key("x"), 0)); }, 0, nullptr},
      {"GetRowCount", [&] { return int(store.GetRowCount(nullptr)); }, 0, nullptr},
      {"AddRow", [&] { return int(store.AddRow(nullptr)); }, -1, nullptr},
      {"DeleteRow", [&] { return store.DeleteRow(nullptr, 0); }, -5, nullptr},
      {"CopyRecord from", [&] { return store.CopyRecord(nullptr, 0, other, nullptr, 0); }, -5, nullptr},
      {"CopyRecord into", [&] { return other.CopyRecord(nullptr, 0, store, nullptr, 0); }, -5, nullptr},
      {"GetU32Ref", [&] { return store.GetU32Ref(nullptr, Key("own"), -1) ? 1 : 0; }, 0, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.expected) << c.what;
    std::vector<std::string> expected;
    if (c.trace) expected.push_back(c.trace);
    EXPECT_EQ(TakeTrace(), expected) << c.what;
  }
  // The value is read straight from the dictionary, because GetValue refuses a dynamic container.
  EXPECT_EQ(store.GetRecord()->at(Key("own")).GetU32(), 1u) << "the record itself is left as it was";
}

// Source rows hold every kind a row copy carries.
class DataCopyRecord : public DataTest {
protected:
  // Values differ by row so that a mix-up shows. Row 1 holds 2, -2, 1.5, "t1", a vector with x =
  // 1, sample 1, and an array of 0 and 11, where element 0 is only the filler below element 1.
  void SetUp() override {
    DataTest::SetUp();
    for (long row = 0; row < 2; ++row) {
      store.SetValue(nullptr, Key("u"), UtVariant((unsigned long)(row + 1)), row);
      store.SetValue(nullptr, Key("s"), UtVariant(-row - 1), row);
      store.SetValue(nullptr, Key("f"), UtVariant(row + 0.5f), row);
      store.SetValue(nullptr, Key("text"), UtVariant(SqNumbered("t", int(row))), row);
      store.SetValue(nullptr, Key("vec"), UtVariant(UtVector3D{float(row), 0, 0}), row);
      store.SetValue(nullptr, Key("sub"), UtVariant(SqSample<UtData>::Make(int(row))), row);
      store.SetArrayElementValue(nullptr, Key("ua"), UtVariant((unsigned long)(row + 10)), row, 1);
    }
    TakeTrace();
  }
  // Starts without columns, so a row copy has to create the ones it needs.
  UtData destination;
};

TEST_F(DataCopyRecord, CopiesEveryCarriedKindIntoTheDestinationRow) {
  // Gives the destination one column and one row beforehand. The copies must reuse this column and
  // overwrite the 99, which is why seven columns are expected and not eight.
  destination.SetValue(nullptr, Key("u"), UtVariant(99ul), 0);
  // Copying into row 2 grows the destination from one row to three. Row 1 is not a target of
  // either copy and must read as zero.
  EXPECT_EQ(store.CopyRecord(nullptr, 1, destination, nullptr, 2), 0);
  EXPECT_EQ(store.CopyRecord(nullptr, 0, destination, nullptr, 0), 0);
  EXPECT_EQ(destination.GetRowCount(nullptr), 3u);
  EXPECT_EQ(destination.GetRecord()->at(kTable).GetUtTable().GetColumnCount(), 7u) << "one column a field";
  EXPECT_EQ(destination.GetValue(nullptr, Key("u"), v, 2).GetU32(), 2u);
  EXPECT_EQ(destination.GetValue(nullptr, Key("u"), v, 0).GetU32(), 1u);
  EXPECT_EQ(destination.GetValue(nullptr, Key("u"), v, 1).GetU32(), 0u);
  EXPECT_EQ(destination.GetValue(nullptr, Key("s"), v, 2).GetS32(), -2);
  EXPECT_EQ(destination.GetValue(nullptr, Key("f"), v, 2).GetF32(), 1.5f);
  EXPECT_TRUE(SqIs(destination.GetValue(nullptr, Key("text"), v, 2).GetUtString(), "t1"));
  EXPECT_EQ(destination.GetValue(nullptr, Key("vec"), v, 2).GetMpVector3D().x, 1);
  EXPECT_TRUE(SqSample<UtData>::Matches(destination.GetValue(nullptr, Key("sub"), v, 2).GetUtData(), 1));
  EXPECT_EQ(destination.GetArraySize(nullptr, Key("ua"), 2), 2u);
  UtVariant element;
  destination.GetArrayElementValue(nullptr, element, Key("ua"), 2, 1);
  EXPECT_EQ(element.GetU32(), 11u);

  // Changing the nested store in the destination must not show in source row 1, which would happen
  // if the two shared their contents.
  SqSample<UtData>::Mutate(*destination.GetDataRef(nullptr, Key("sub"), 2));
  EXPECT_TRUE(SqSample<UtData>::Matches(*store.GetDataRef(nullptr, Key("sub"), 1), 1)) << "a copied store is deep";
  EXPECT_EQ(store.CopyRecord(nullptr, 2, destination, nullptr, 0), -5) << "source row out of range";
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(DataCopyRecord, StopsAtTheFirstUnsupportedField) {
  // The long array takes the larger of two key ids, so that the unsigned
  // field comes first in key order.
  uint32_t a = Key("alpha"), b = Key("beta");
  // Fields are copied in the order of their key ids, and the ids are hashes, so the names do not
  // tell which comes first.
  uint32_t plain = a < b ? a : b, longs = a < b ? b : a;
  UtData source;
  source.SetValue(nullptr, plain, UtVariant(5ul), 0);
  source.SetArrayElementValue(nullptr, longs, UtVariant(1l), 0, 0);
  TakeTrace();
  // The copy is not undone on failure: the 5 copied before the unsupported field stays in the
  // destination, and the unsupported field gets no column there. Callers that see -2 may hold a
  // partly filled row.
  EXPECT_EQ(source.CopyRecord(nullptr, 0, destination, nullptr, 0), -2);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"UtData::CopyRecord() - unsupported field type\n"});
  EXPECT_EQ(destination.GetValue(nullptr, plain, v, 0).GetU32(), 5u);
  EXPECT_FALSE(destination.HasKey(nullptr, longs));
}

TEST_F(DataTest, AppendUtDataAddsACopyUnderANewNameOnly) {
  UtData other = SqSample<UtData>::Make(4);
  // The result points to the dictionary held inside the root, not to a separate copy, so it can be
  // passed on as the record of later calls.
  UtDict* child = store.AppendUtData(nullptr, SqStr("quiz"), other);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child, &store.GetRecord()->at(Key("quiz")).GetUtDict());
  UtString name;
  EXPECT_TRUE(SqIs(store.GetName(child, name), "Root")) << "the other root's own name";
  EXPECT_EQ(ParentOf(*child), nullptr);
  EXPECT_EQ(store.GetValue(child, Key("n"), v, 0).GetU32(), 4u);

  UtData changed = SqSample<UtData>::Make(5);
  // The name is already taken, so the call returns null and the first copy keeps its 4; an append
  // does not replace.
  EXPECT_EQ(store.AppendUtData(nullptr, SqStr("quiz"), changed), nullptr);
  EXPECT_EQ(store.GetValue(child, Key("n"), v, 0).GetU32(), 4u);

  UtData dynamic;
  dynamic.RemoveKey(nullptr, kTable);
  TakeTrace();
  EXPECT_EQ(store.AppendUtData(nullptr, SqStr("other"), dynamic), nullptr);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"Cannot append a dynamic UtData to another"});
  EXPECT_FALSE(store.HasKey(nullptr, Key("other")));
}

TEST_F(DataTest, CopyContainerMakesTheDestinationRootACopyOfTheRecord) {
  UtDict* child = store.AppendUtData(nullptr, SqStr("quiz"), SqSample<UtData>::Make(4));
  // Appending keeps the name "Root" and a null link, so this call is what gives the record its own
  // name and its parent. With false as the last argument its fields survive, as the 4 read from
  // the copy shows.
  store.InitRecord(store.GetRecord(), child, SqStr("quiz"), false);
  UtData destination;
  // A leftover field that must be gone after the copy, since the destination root is replaced and
  // not merged.
  destination.SetValue(nullptr, Key("old"), UtVariant(1ul), -1);
  store.CopyContainer(child, destination);
  UtString name;
  EXPECT_TRUE(SqIs(destination.GetName(nullptr, name), "quiz"));
  EXPECT_FALSE(destination.HasKey(nullptr, Key("old")));
  EXPECT_EQ(destination.GetValue(nullptr, Key("n"), v, 0).GetU32(), 4u);
  EXPECT_EQ(ParentOf(*destination.GetRecord()), nullptr) << "a root links to no parent";

  UtData dynamic;
  dynamic.RemoveKey(nullptr, kTable);
  TakeTrace();
  // The refusal must come before the destination is cleared, so the copy made earlier is still
  // there under its name.
  dynamic.CopyContainer(nullptr, destination);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"Cannot copy a dynamic container"});
  EXPECT_TRUE(SqIs(destination.GetName(nullptr, name), "quiz"));
}

// A tree of linked containers: root -> "a" -> "b", each made as a container
// of its parent. Every copy of it must link within itself.
class DataLinks : public DataTest {
protected:
  // Parent links are addresses, so each record is appended first and linked afterwards, at the
  // place where it stays. "a" is in the store before "b" is appended to it, because appending
  // copies what it is given.
  void SetUp() override {
    DataTest::SetUp();
    UtDict* a = store.AppendUtData(nullptr, SqStr("a"), UtData());
    store.InitRecord(store.GetRecord(), a, SqStr("a"), false);
    UtDict* b = store.AppendUtData(a, SqStr("b"), UtData());
    store.InitRecord(a, b, SqStr("b"), false);
  }
  // Whether "a" below top links to top and "b" links to "a".
  static bool LinkedWithin(UtDict& top) {
    // The type is checked before the dictionary is opened, so a copy that lost a level gives
    // false.
    if (top.GetType(Key("a")) != UT_TYPE_UTDICT) return false;
    UtDict& a = top[Key("a")].GetUtDict();
    if (a.GetType(Key("b")) != UT_TYPE_UTDICT) return false;
    // Comparing addresses is what finds a bad copy: links that still led to the source tree would
    // have the right shape but the wrong address.
    return ParentOf(a) == &top && ParentOf(a[Key("b")].GetUtDict()) == &a;
  }
};

TEST_F(DataLinks, EveryCopyLinksIntoItself) {
  ASSERT_TRUE(LinkedWithin(*store.GetRecord()));
  SqFailures f;
  // The objects live inside the lambda and are destroyed when it ends, so blocks that remain are
  // leaks. Check results are gathered in f and asserted after the measurement.
  uint32_t left = SqBlocksLeftBy([&] {
    UtData copied(store);
    f.Check(LinkedWithin(*copied.GetRecord()), "copy construction");
    UtData assigned;
    assigned = store;
    f.Check(LinkedWithin(*assigned.GetRecord()), "assignment");
    UtVariant held(store);
    f.Check(LinkedWithin(*held.GetUtData().GetRecord()), "store in a variant");
    UtVariant copiedVariant(held);
    f.Check(LinkedWithin(*copiedVariant.GetUtData().GetRecord()), "variant copy");

    UtTable table;
    table.SetDataCell(3, uint32_t(table.AddColumn<UtData>(0)), store);  // grows the column's storage
    // The table is copied before either is checked, so the first check also shows that copying
    // left the source cell's links intact.
    UtTable tableCopy(table);
    f.Check(LinkedWithin(*table.GetDataCellRef(3, 0)->GetRecord()), "store in a table cell");
    f.Check(LinkedWithin(*tableCopy.GetDataCellRef(3, 0)->GetRecord()), "store in a copied table");

    UtData host;
    UtDict* appended = host.AppendUtData(nullptr, SqStr("tree"), store);
    f.Check(appended && LinkedWithin(*appended), "appended store");

    UtData container;
    // Here "a" becomes a root. Its own link must turn null instead of leading to the old top, and
    // "b" must link to the new root.
    store.CopyContainer(&(*store.GetRecord())[Key("a")].GetUtDict(), container);
    UtDict& root = *container.GetRecord();
    f.Check(ParentOf(root) == nullptr && ParentOf(root[Key("b")].GetUtDict()) == &root, "copied container");

    UtVariant read;
    // Row -1 reads the own field "a" as a value. The variant holds a detached copy, so its top
    // link is null while the link below it still leads to that copy.
    store.GetValue(nullptr, Key("a"), read, -1);
    UtDict& a = read.GetUtDict();
    f.Check(ParentOf(a) == nullptr && ParentOf(a[Key("b")].GetUtDict()) == &a, "record read as a value");
  });
  EXPECT_TRUE(SqNoFailures(f));
  EXPECT_EQ(left, 0u);
  EXPECT_TRUE(LinkedWithin(*store.GetRecord())) << "the source keeps its own links";
}

TEST_F(DataTest, RecordOperationsLeaveNothingBehind) {
  // The strings are long so that they need heap buffers, as a lost short one might go unnoticed.
  // The steps cover growing rows and arrays, replacing a value held by a variant, and deleting a
  // row that exists.
  uint32_t left = SqBlocksLeftBy([] {
    UtData data = SqSample<UtData>::Make(1);
    data.SetValue(nullptr, Key("text"), UtVariant(SqStr("a text long enough for a buffer of its own")), 4);
    data.SetArrayElementValue(nullptr, Key("list"), UtVariant(SqStr("an element long enough to own a buffer")), 2, 3);
    UtVariant v;
    data.GetValue(nullptr, Key("text"), v, 4);
    data.GetArrayElementValue(nullptr, v, Key("list"), 2, 3);
    UtData other;
    data.CopyRecord(nullptr, 2, other, nullptr, 5);
    data.DeleteRow(nullptr, 0);
    other.AppendUtData(nullptr, SqStr("copy"), data);
    // Replaces the whole root of other, so the "copy" appended just before has to be released with
    // everything below it.
    data.CopyContainer(nullptr, other);
    data = other;
  });
  EXPECT_EQ(left, 0u);
}
