// The form registry: the built-in rows, sorting and binary search by form
// type, the version word, and a manager's registries searched newest first.
#include "RsDictRes.h"
#include "RsFormRegistry.h"
#include "RsTableRes.h"
#include "RsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Undoes RsMakeFormType, highest byte first: 0x4474466D splits into 0x44, 0x74, 0x46, 0x6D and
// reads "DtFm". Each cast to char drops the bits above its byte.
std::string Spell(RsFormType type) {
  return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

TEST(FormRegistry, FormTypeIsTheBigEndianSpellingOfItsCode) {
  EXPECT_EQ(RsMakeFormType("DtFm"), 0x4474466Du);
}

TEST(FormRegistry, BuiltInRowsAreHandedOutSortedWithTheirVersionsAndKinds) {
  struct Expected {
    const char* type;
    uint32_t version;
    uint16_t kind;
  };
  // Versions hold the major number in bits 8 to 15 and the minor in the low byte, over a base of
  // 0x10000000, so 0x10000900 is 9.0. Since the first letter is the highest byte, ascending codes
  // are also in alphabetical order, as listed here.
  const Expected expected[] = {
      {"DaFm", 0x10000100, 0}, {"DtFm", 0x10000100, 0}, {"FtFm", 0x10000100, 0},
      {"GrFm", 0x10000200, 0}, {"IdFm", 0x10000000, 1}, {"IfFm", 0x10000200, 0},
      {"InFm", 0x10000100, 1}, {"LvFm", 0x10000200, 0}, {"MkFm", 0x10000100, 0},
      {"MlFm", 0x10000100, 0}, {"MtFm", 0x10000000, 1}, {"ObFm", 0x10000200, 0},
      {"PhFm", 0x10000100, 0}, {"PtFm", 0x10000900, 0}, {"ScFm", 0x10000100, 1},
      {"SnFm", 0x10000200, 0}, {"SsFm", 0x10000200, 0}, {"StFm", 0x10000000, 1},
      {"TbFm", 0x10000100, 0}, {"TrFm", 0x10000100, 0}, {"TxFm", 0x10000000, 1},
  };
  // Must stop the test on a mismatch, because the loop below reads exactly 21 rows from the table.
  ASSERT_EQ(RsFormRegistryGetCount(), 21u);
  const RsFormRegRow* rows = RsFormRegistryGetTable();
  for (uint32_t i = 0; i < 21; ++i) {
    SCOPED_TRACE(expected[i].type);
    EXPECT_EQ(Spell(rows[i].formType), expected[i].type);
    EXPECT_EQ(rows[i].GetVersion(), expected[i].version);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    // Block rows have a null fix-up, so code that walks the table has to check the pointer or the
    // kind before calling it.
    if (rows[i].kind == RS_FORM_KIND_BLOCK) {
      EXPECT_EQ(rows[i].fixup, nullptr);
    }
  }
}

TEST(FormRegistry, FindHitsEveryRowAndMissesBetweenAndBeyondThem) {
  RsFormRegRow* rows = RsFormRegistryGetTable();
  const uint32_t count = RsFormRegistryGetCount();
  for (uint32_t i = 0; i < count; ++i) {
    RsFormRegRow* row = nullptr;
    EXPECT_EQ(RsFormRegistryFind(rows, count, rows[i].formType, &row), 0);
    EXPECT_EQ(row, &rows[i]);
  }
  // Before the first, between two rows, after the last, and one off a hit.
  for (RsFormType missing : {RsMakeFormType("AaFm"), RsMakeFormType("GzFm"),
                             RsMakeFormType("ZzFm"), RsMakeFormType("DtFm") + 1}) {
    // Starts at a valid row so that the null check below proves that a miss clears the output. The
    // last missing code, DtFm + 1, is 0x4474466E and falls between DtFm and FtFm.
    RsFormRegRow* row = &rows[0];
    EXPECT_EQ(RsFormRegistryFind(rows, count, missing, &row), -5) << Spell(missing);
    EXPECT_EQ(row, nullptr);
  }
}

TEST(FormRegistry, EmptyOrNullRegistryFindsNothing) {
  RsFormRegRow* rows = RsFormRegistryGetTable();
  RsFormRegRow* row = rows;
  EXPECT_EQ(RsFormRegistryFind(rows, 0, rows[0].formType, &row), -5);
  EXPECT_EQ(row, nullptr);
  row = rows;
  // A null table is refused even with a nonzero count, so the search must test the pointer before
  // it reads the middle row.
  EXPECT_EQ(RsFormRegistryFind(nullptr, 21, rows[0].formType, &row), -5);
  EXPECT_EQ(row, nullptr);
}

TEST(FormRegistry, FormVersionOfBuiltInAndUnknownTypes) {
  EXPECT_EQ(RsGetFormVersion(RsMakeFormType("DaFm")), 0x10000100u);
  EXPECT_EQ(RsGetFormVersion(RsMakeFormType("PtFm")), 0x10000900u);
  // CIFm is not among the built-in rows. An unknown type gives 0, which no row's version can equal
  // because of the 0x10000000 base.
  EXPECT_EQ(RsGetFormVersion(RsMakeFormType("CIFm")), 0u);
}

TEST(FormRegistry, DictionaryAndDataStoreFormsShareOneFixup) {
  RsFormRegRow *dt, *da;
  // The ASSERTs end the test on a failed search, before the fix-ups are read through these
  // pointers.
  ASSERT_EQ(RsFormRegistryFind(RsFormRegistryGetTable(), 21, RsMakeFormType("DtFm"), &dt), 0);
  ASSERT_EQ(RsFormRegistryFind(RsFormRegistryGetTable(), 21, RsMakeFormType("DaFm"), &da), 0);
  EXPECT_EQ(dt->fixup, da->fixup);
  EXPECT_EQ(dt->fixup, &RsDictResSwap);
  RsFormRegRow* tb;
  ASSERT_EQ(RsFormRegistryFind(RsFormRegistryGetTable(), 21, RsMakeFormType("TbFm"), &tb), 0);
  EXPECT_EQ(tb->fixup, &RsTableResSwap);
}

TEST(FormRegistry, SortOrdersUnsignedAndLeavesShortInputAlone) {
  // Compared as signed numbers, 0x80000000 would be negative and come first. The major versions 3,
  // 1, 2 label the rows so that the test can see a row's other fields travel with its type.
  RsFormRegRow rows[] = {
      {0x80000000u, 3, 0, 0, nullptr},
      {RsMakeFormType("TbFm"), 1, 0, 0, nullptr},
      {0x00000001u, 2, 0, 0, nullptr},
  };
  EXPECT_EQ(RsFormRegistrySort(rows, 3), 0);
  EXPECT_EQ(rows[0].formType, 0x00000001u);
  EXPECT_EQ(rows[1].formType, RsMakeFormType("TbFm"));
  EXPECT_EQ(rows[2].formType, 0x80000000u);
  EXPECT_EQ(rows[2].majorVersion, 3);  // rows move whole

  RsFormRegRow two[] = {{9, 0, 0, 0, nullptr}, {1, 0, 0, 0, nullptr}};
  // The count, not the array's size, bounds the sort: with a count of 1 the 9 stays ahead of the
  // 1.
  EXPECT_EQ(RsFormRegistrySort(two, 1), 0);
  EXPECT_EQ(two[0].formType, 9u);
  EXPECT_EQ(RsFormRegistrySort(nullptr, 5), 0);
}

// The game's rows, with fix-ups of their own so that a test can tell which
// registry answered.
int LibraryDataFixup(void*, const UtEndian*, uint32_t) { return 0; }
int LibraryDataFixup2(void*, const UtEndian*, uint32_t) { return 0; }
int ArchiveListFixup(void*, const UtEndian*, uint32_t) { return 0; }

// Each test gets a fresh manager with no registries. The manager refers to the rows it is given,
// so extras is declared before it and therefore outlives it.
class FormRegistryManager : public ::testing::Test {
protected:
  void SetUp() override {
    // Takes the DaFm version apart to reuse it: 0x10000100 gives major 1 from bits 8 to 15 and
    // minor 0 from the low byte. The casts to uint8_t drop the base.
    const uint32_t data = RsGetFormVersion(RsMakeFormType("DaFm"));
    const uint8_t major = uint8_t(data >> 8), minor = uint8_t(data);
    // Declared unsorted; registration sorts them.
    extras = {
        {RsMakeFormType("PPFm"), 1, 0, RS_FORM_KIND_TABLE, ArchiveListFixup},
        {RsMakeFormType("CPFm"), major, minor, RS_FORM_KIND_TABLE, LibraryDataFixup2},
        {RsMakeFormType("CIFm"), major, minor, RS_FORM_KIND_TABLE, LibraryDataFixup},
    };
  }
  std::vector<RsFormRegRow> extras;
  RsManager manager;
};

TEST_F(FormRegistryManager, GameRowsAddToTheBuiltInOnes) {
  RsFormRegRow* row = nullptr;
  // A manager does not fall back on the built-in table by itself; those rows are found only once
  // they have been registered.
  EXPECT_EQ(manager.FindForm(RsMakeFormType("DtFm"), &row), -5);  // nothing registered yet
  ASSERT_EQ(manager.AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false), 0);
  // The last argument asks for a sort, done in place in the caller's array: PPFm, CPFm, CIFm
  // becomes CIFm, CPFm, PPFm. The binary search depends on this order. The built-in table is
  // handed out sorted and passes false.
  ASSERT_EQ(manager.AddFormRegistry(extras.data(), uint32_t(extras.size()), true), 0);

  EXPECT_EQ(Spell(extras[0].formType), "CIFm");
  ASSERT_EQ(manager.FindForm(RsMakeFormType("CIFm"), &row), 0);
  EXPECT_EQ(row->fixup, &LibraryDataFixup);
  EXPECT_EQ(row->GetVersion(), RsGetFormVersion(RsMakeFormType("DaFm")));
  ASSERT_EQ(manager.FindForm(RsMakeFormType("PPFm"), &row), 0);
  EXPECT_EQ(row->GetVersion(), 0x10000100u);
  // The game's rows have no TxFm, so the search goes on to the older, built-in registry.
  ASSERT_EQ(manager.FindForm(RsMakeFormType("TxFm"), &row), 0);
  EXPECT_EQ(row->kind, RS_FORM_KIND_BLOCK);
  EXPECT_EQ(manager.FindForm(RsMakeFormType("XxFm"), &row), -5);
  EXPECT_EQ(row, nullptr);
}

TEST_F(FormRegistryManager, LaterRegistryWinsOverBuiltInRowOfTheSameType) {
  RsFormRegRow own = {RsMakeFormType("DaFm"), 3, 4, RS_FORM_KIND_TABLE, LibraryDataFixup};
  manager.AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false);
  manager.AddFormRegistry(&own, 1, false);

  RsFormRegRow* row = nullptr;
  ASSERT_EQ(manager.FindForm(RsMakeFormType("DaFm"), &row), 0);
  // The result points at the caller's own row, not at a copy, so registered rows must stay alive
  // and in place as long as the manager may be searched.
  EXPECT_EQ(row, &own);
  // Major 3 and minor 4 over the base: 0x10000000 + 0x300 + 4.
  EXPECT_EQ(row->GetVersion(), 0x10000304u);

  // In a manager that registered the built-in rows last, they win.
  RsManager other;
  // The same two registries in the opposite order give the opposite winner, so precedence comes
  // from the order of registration alone.
  other.AddFormRegistry(&own, 1, false);
  other.AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false);
  ASSERT_EQ(other.FindForm(RsMakeFormType("DaFm"), &row), 0);
  EXPECT_EQ(row->GetVersion(), 0x10000100u);
}

TEST_F(FormRegistryManager, EmptyRegistriesAreNotAddedAndAFifthReplacesTheFourth) {
  RsFormRegRow first = {RsMakeFormType("AaFm"), 1, 0, 0, nullptr};
  manager.AddFormRegistry(&first, 1, false);
  RsFormRegRow own[4];
  // All four rows share one type; their addresses tell which one was found.
  for (int i = 0; i < 4; ++i) own[i] = {RsMakeFormType("ZzFm"), uint8_t(i), 0, 0, nullptr};
  EXPECT_EQ(manager.AddFormRegistry(nullptr, 3, true), 0);
  EXPECT_EQ(manager.AddFormRegistry(&own[0], 0, true), 0);
  // With AaFm already in, own[0] to own[2] bring the registries to four, and own[3] then takes the
  // place of own[2]. That call returns 0 too, so the result does not tell replacing from adding.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(manager.AddFormRegistry(&own[i], 1, false), 0);

  RsFormRegRow* row = nullptr;
  ASSERT_EQ(manager.FindForm(RsMakeFormType("ZzFm"), &row), 0);
  EXPECT_EQ(row, &own[3]);
  ASSERT_EQ(manager.FindForm(RsMakeFormType("AaFm"), &row), 0);  // the first stays
  EXPECT_EQ(row, &first);
}

}  // namespace
