// Dictionary and table files: the exact bytes on disk, loads that replace or
// merge, refusals of damaged files, and saves that fail without losing the
// file they were to replace.
#include "FlFile.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqTestFiles.h"
#include "UtDict.h"
#include "UtTable.h"

#include <gtest/gtest.h>

namespace {

// "Level" = unsigned 3, "__name" = "Root", as a big-endian dictionary block.
const std::string kGolden(
    "\x00\x00\x00\x02"
    "\x00\x00\x00\x00"
    "\x01\x00\x00\x00"
    "\x5B\x2B\xE3\x17"
    "\x00\x00\x00\x02"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x04"
    "\x00\x00\x00\x03"
    "\x89\x3E\xE2\x81"
    "\x00\x00\x00\x08"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x08"
    "\x00\x00\x00\x04"
    "Root",
    56);

// UtDict iterates by ascending key id, so the two hash values, and not the order of insertion,
// settle which entry comes first in the expected block.
const uint32_t kLevel = R0HashString("Level");
const uint32_t kName = R0HashString("__name");

// Each test works in an empty folder directly below the temporary folder. The same file is named
// in two ways: at() gives the path relative to R0_LOC_TEMP_ID for the calls under test, and file()
// gives the native path for checks that go around them. Both must lead to the same place, or the
// checks would look at the wrong file.
class DictFileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    root = SqTestFolder("sqdict");
    // A run that was broken off may have left files behind, and a stale "a.utd.new" would upset
    // the checks for staged files, so the tree goes before the folder is made again.
    SqRemoveTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
    // Keeps only the last component, so "C:\Temp\sqdict" gives "sqdict". The folder must lie
    // directly below the temporary folder for at() to find it.
    name = root.substr(root.rfind('\\') + 1);
  }
  void TearDown() override { SqRemoveTree(root); }

  // Returned by value: the pointer from str() holds only until the end of the statement that calls
  // at(), which is long enough for an argument but not for a stored pointer.
  SqText at(const std::string& relative) const { return SqText(name + "\\" + relative); }
  std::string file(const std::string& relative) const { return root + "\\" + relative; }

  // Holds the same two entries as kGolden, so a save of it must give those bytes and a load of
  // them must give these values.
  static UtDict example() {
    UtDict d;
    d[kLevel].SetU32(3);
    d[kName].SetUtString(UtString("Root", R0_STRING_ANSI));
    return d;
  }

  std::string root, name;
};

TEST_F(DictFileTest, SavedFileHoldsTheBigEndianBlockAndLoadsBack) {
  const UtDict saved = example();
  ASSERT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, at("a.utd").str(), &saved), 0);
  // Compares every byte, so a change of byte order, entry order or header shows here even if
  // saving and loading still agree with each other.
  EXPECT_EQ(SqReadFile(file("a.utd")), kGolden);
  EXPECT_FALSE(SqExists(file("a.utd.new")));

  UtDict loaded;
  // Key 7 is not in the file. The replacing load must drop it, which leaves 2 entries, while the
  // merging load below keeps it, which makes 3.
  loaded[7].SetF32(1.5f);
  ASSERT_EQ(FlLoadDictFile(R0_LOC_TEMP_ID, at("a.utd").str(), &loaded, false), 0);
  EXPECT_EQ(loaded.size(), 2u);
  // Indexing inserts an empty value for a missing key, so the size has to be checked before these
  // lookups.
  EXPECT_EQ(loaded[kLevel].GetU32Value(), 3u);
  EXPECT_EQ(SqTextOf(loaded[kName].GetUtString()), "Root");

  UtDict merged;
  merged[7].SetF32(1.5f);
  ASSERT_EQ(FlLoadDictFile(R0_LOC_TEMP_ID, at("a.utd").str(), &merged, true), 0);
  EXPECT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged.GetType(7), UT_TYPE_FLOAT);
}

// The dictionary starts with the same entries the files are cut from. Its values alone could not
// show a partial load, but the size can: a load that cleared it and then stopped halfway would
// leave fewer than 2 entries.
TEST_F(DictFileTest, MissingEmptyAndDamagedFilesAreRefused) {
  UtDict d = example();
  EXPECT_EQ(FlLoadDictFile(R0_LOC_TEMP_ID, at("missing.utd").str(), &d, false), FL_OPEN_FAILED);
  SqWriteFile(file("empty.utd"), "");
  EXPECT_EQ(FlLoadDictFile(R0_LOC_TEMP_ID, at("empty.utd").str(), &d, false), FL_READ_FAILED);
  // 40 of the 56 bytes: the 12 leading bytes, the whole 20-byte entry of "Level", and the first 8
  // bytes of the second entry. The loader thus meets a good entry before the damage, and only the
  // sign of its result is fixed here.
  SqWriteFile(file("short.utd"), kGolden.substr(0, 40));
  EXPECT_LT(FlLoadDictFile(R0_LOC_TEMP_ID, at("short.utd").str(), &d, false), 0);
  // Nothing of a refused file reaches the dictionary.
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d[kLevel].GetU32Value(), 3u);
  // A save creates the file but not the folder it is to lie in.
  EXPECT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, at("nodir\\a.utd").str(), &d), FL_OPEN_FAILED);
}

TEST_F(DictFileTest, AFailedSaveLeavesTheOldFileIntact) {
  UtDict changed = example();
  // The file on disk holds 3, so 4 tells the new contents from the old in each check below.
  changed[kLevel].SetU32(4);

  // A read-only target cannot be replaced.
  SqWriteFile(file("ro.utd"), kGolden);
  SetFileAttributesA(file("ro.utd").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, at("ro.utd").str(), &changed), FL_OPEN_FAILED);
  // Windows does not delete a file with the read-only attribute, so it is taken off again before
  // TearDown clears the folder.
  SetFileAttributesA(file("ro.utd").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(SqReadFile(file("ro.utd")), kGolden);
  EXPECT_FALSE(SqExists(file("ro.utd.new")));

  // Nor can one that another holder keeps open without sharing.
  SqWriteFile(file("locked.utd"), kGolden);
  // Share mode 0 makes every other open of the file fail until the handle is closed. That includes
  // the test's own reading, which is why the contents are compared only after CloseHandle.
  HANDLE holder = CreateFileA(file("locked.utd").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, at("locked.utd").str(), &changed), FL_OPEN_FAILED);
  EXPECT_FALSE(SqExists(file("locked.utd.new")));
  CloseHandle(holder);
  EXPECT_EQ(SqReadFile(file("locked.utd")), kGolden);

  UtDict loaded;
  ASSERT_EQ(FlLoadDictFile(R0_LOC_TEMP_ID, at("locked.utd").str(), &loaded, false), 0);
  EXPECT_EQ(loaded[kLevel].GetU32Value(), 3u);

  // A save that succeeds replaces the file.
  ASSERT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, at("locked.utd").str(), &changed), 0);
  // The dictionary still holds the 3 loaded before, so finding 4 shows that the replacing load
  // took the value from the new file.
  ASSERT_EQ(FlLoadDictFile(R0_LOC_TEMP_ID, at("locked.utd").str(), &loaded, false), 0);
  EXPECT_EQ(loaded[kLevel].GetU32Value(), 4u);
}

// A save stages the new file under a name no other file has: neighbours that
// carry "<file>.new" and the names after it are neither opened nor changed,
// by a save that works or one that fails, and nothing staged stays behind.
TEST_F(DictFileTest, StagingNeverTouchesAFileOfTheStagedName) {
  // Three taken names in a row, the last one a directory: staging has to pass over both kinds.
  SqWriteFile(file("a.utd.new"), "first neighbour");
  SqWriteFile(file("a.utd.new1"), "second neighbour");
  ASSERT_TRUE(CreateDirectoryA(file("a.utd.new2").c_str(), nullptr));
  const UtDict saved = example();
  // Run after the save that works and again after the one that fails. The check for "a.utd.new3",
  // the next name in the row, catches a staged file that was left behind.
  auto neighboursIntact = [&] {
    EXPECT_EQ(SqReadFile(file("a.utd.new")), "first neighbour");
    EXPECT_EQ(SqReadFile(file("a.utd.new1")), "second neighbour");
    EXPECT_TRUE(SqIsDirectory(file("a.utd.new2")));
    EXPECT_FALSE(SqExists(file("a.utd.new3")));
  };
  ASSERT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, at("a.utd").str(), &saved), 0);
  EXPECT_EQ(SqReadFile(file("a.utd")), kGolden);
  neighboursIntact();

  UtDict changed = example();
  changed[kLevel].SetU32(4);
  // Holding the target without sharing makes the second save fail, so the clean-up of its staged
  // file is tested too.
  HANDLE holder = CreateFileA(file("a.utd").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, at("a.utd").str(), &changed), FL_OPEN_FAILED);
  CloseHandle(holder);
  EXPECT_EQ(SqReadFile(file("a.utd")), kGolden);
  neighboursIntact();

  UtTable table;
  // A table with one column and no rows is enough here, since only the neighbouring file names
  // matter.
  ASSERT_GE(table.AddColumn<unsigned long>(1), 0);
  SqWriteFile(file("t.utt.new"), "table neighbour");
  ASSERT_EQ(FlSaveTableFile(R0_LOC_TEMP_ID, at("t.utt").str(), &table), 0);
  EXPECT_EQ(SqReadFile(file("t.utt.new")), "table neighbour");
  EXPECT_FALSE(SqExists(file("t.utt.new1")));
}

// AddColumn takes a column id (11, 22), but cells are addressed by row and by column position, so
// 0 is the number column and 1 the string column.
TEST_F(DictFileTest, TableFilesRoundTrip) {
  UtTable table;
  ASSERT_GE(table.AddColumn<unsigned long>(11), 0);
  ASSERT_GE(table.AddColumn<UtString>(22), 0);
  for (uint32_t row = 0; row < 3; ++row) {
    ASSERT_EQ(table.SetU32Cell(row, 0, 100 + row), 0);
    ASSERT_EQ(table.SetStringCell(row, 1, UtString(std::to_string(row).c_str(), R0_STRING_ANSI)), 0);
  }
  ASSERT_EQ(FlSaveTableFile(R0_LOC_TEMP_ID, at("t.utt").str(), &table), 0);
  // The length 12 is needed because the literal begins with a zero byte: without it the string
  // would be empty. These are the same 12 bytes that kGolden begins with.
  EXPECT_EQ(SqReadFile(file("t.utt")).substr(0, 12), std::string("\x00\x00\x00\x02\x00\x00\x00\x00\x01\x00\x00\x00", 12));

  UtTable loaded;
  ASSERT_EQ(FlLoadTableFile(R0_LOC_TEMP_ID, at("t.utt").str(), &loaded), 0);
  ASSERT_EQ(loaded.GetRowCount(), 3u);
  ASSERT_EQ(loaded.GetColumnCount(), 2u);
  unsigned long number = 0;
  UtString text;
  // Row 2 was stored as 100 + 2 = 102, and row 1 holds the text "1". Reading different rows and
  // columns would show cells that were swapped on the way.
  EXPECT_EQ(loaded.GetU32Cell(2, 0, number), 0);
  EXPECT_EQ(number, 102u);
  EXPECT_EQ(loaded.GetStringCell(1, 1, text), 0);
  EXPECT_EQ(SqTextOf(text), "1");
  EXPECT_EQ(FlLoadTableFile(R0_LOC_TEMP_ID, at("missing.utt").str(), &loaded), FL_OPEN_FAILED);
}

}  // namespace
