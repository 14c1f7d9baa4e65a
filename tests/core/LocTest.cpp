// Locations on the real system folders: the location ids, the resource path
// and dynamic paths from the program's INI file, resolving, directory
// operations, path names and directory search. Everything the tests create
// lies in a folder of their own below the temporary folder.
#include "R0Debug.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0String.h"
#include "SqTestFiles.h"
#include "UtStrFixed.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <set>
#include <string>

namespace {

// Runs the location functions on real folders and compares the text they give back with paths put
// together from Win32 calls and the test helpers. Each fixture test starts with an empty folder of
// its own and freshly set up locations. A test that needs other settings writes them with
// configure and then calls reinit, since the INI file is read at set-up. resolve and fullPath turn
// a refused call into a marker text, so success and failure can stand in one table of expected
// strings. TearDown removes the INI file before setting up once more, which keeps one test's
// settings from reaching the next.
std::string shellFolder(int csidl) {
  char folder[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl, nullptr, 0, folder);
  return folder;
}

// A missing path and an empty one are different inputs: without a path the function receives a
// null record, with "" a record holding no text. The marker cannot be mistaken for a result,
// because Windows allows no angle brackets in file names.
std::string resolve(uint32_t id, const char* path = nullptr) {
  UtString out;
  SqText relative(path ? path : "");
  if (!R0LocResolvePath(out.GetRecord(), path ? relative.get() : nullptr, id)) return "<unknown>";
  return SqTextOf(out);
}

// With mustExist false the call is asked where a file would lie, so a result does not prove that
// the file is there.
std::string fullPath(uint32_t id, const char* path, bool mustExist) {
  UtString out;
  if (!R0LocGetFullPath(id, SqText(path).get(), mustExist, out.GetRecord())) return "<none>";
  return SqTextOf(out);
}

class LocTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(R0InitMultiByte()); }

  // Leftovers of a run that never reached TearDown are removed first, as CreateDirectoryA fails on
  // a folder that exists. rootName is the last component of root: C:\T\x gives x.
  void SetUp() override {
    root = SqTestFolder("sqloc");
    SqRemoveTree(root);
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    rootName = root.substr(root.rfind('\\') + 1);
    ASSERT_TRUE(R0LocationsStaticInit());
  }

  // The INI file has to go before the locations are set up, or the old keys would be read again.
  // DeleteFileA may fail here without harm, because many tests write no INI file.
  void TearDown() override {
    DeleteFileA(SqProgramIni().c_str());
    R0LocationsStaticInit();
    SqRemoveTree(root);
  }

  // Sets keys of section R0Loc in the program's INI file and sets the
  // locations up again from it.
  void configure(const char* key, const std::string& value) {
    // Changes the file only; the locations in use stay as they are until reinit. Several keys can
    // therefore be written before one set-up.
    ASSERT_TRUE(WritePrivateProfileStringA("R0Loc", key, value.c_str(), SqProgramIni().c_str()));
  }
  void reinit() { ASSERT_TRUE(R0LocationsStaticInit()); }

  // root is the absolute path, for direct Win32 checks; rootName names the same folder relative to
  // the temporary folder, for calls that take R0_LOC_TEMP_ID.
  std::string root, rootName;
};

TEST_F(LocTest, EveryLocationIdNamesItsFolder) {
  const struct {
    uint32_t id;
    std::string folder;
  } cases[] = {
      {R0_LOC_CURRENT_ID, SqProgramFolder()},
      {R0_LOC_APPLICATION_ID, SqProgramFolder()},
      {R0_LOC_COMMON_APPDATA_ID, shellFolder(CSIDL_COMMON_APPDATA)},
      {R0_LOC_LOCAL_APPDATA_ID, shellFolder(CSIDL_LOCAL_APPDATA)},
      {R0_LOC_TEMP_ID, SqTempFolder()},
      {R0_LOC_RESOURCE_ID, SqProgramFolder()},  // no ResourcePath: the program's folder
      {R0_LOC_DYNAMIC_ID, "<unknown>"},       // DynamicPath0 unset
      {R0_LOC_DYNAMIC_ID + 4, "<unknown>"},
      {0x40000006, "<unknown>"},
      {0x12345678, "<unknown>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(resolve(c.id), c.folder);
  }
  // Slashes come out as backslashes, and a leading backslash does not double the separator: both
  // spellings end in \a\b.txt.
  EXPECT_EQ(resolve(R0_LOC_TEMP_ID, "a/b.txt"), SqTempFolder() + "\\a\\b.txt");
  EXPECT_EQ(resolve(R0_LOC_TEMP_ID, "\\a\\b.txt"), SqTempFolder() + "\\a\\b.txt");
  // An id that names no location makes the directory functions fail too, rather than fall back on
  // some other folder.
  EXPECT_FALSE(R0LocDirectoryExists(0x40000006, nullptr));
  EXPECT_FALSE(R0LocCreateDirectory(0x12345678, SqText("x").get()));
}

TEST_F(LocTest, ResourcePathResolvesToTheFirstFolderThatHasTheFile) {
  // Parents stand before their children in this list, since CreateDirectoryA makes one level at a
  // time.
  for (const char* folder : {"\\first", "\\second", "\\second\\Movies", "\\first\\Both", "\\second\\Both"})
    ASSERT_TRUE(CreateDirectoryA((root + folder).c_str(), nullptr));
  SqWriteFile(root + "\\second\\Movies\\a.wmv", "movie");
  SqWriteFile(root + "\\first\\Both\\x.txt", "1");
  SqWriteFile(root + "\\second\\Both\\x.txt", "2");
  // Semicolons separate the folders, and their order is the search order.
  configure("ResourcePath", root + "\\first;" + root + "\\second");
  reinit();

  // Only second has Movies\a.wmv, so the search must go past first. Both\x.txt exists in the two
  // folders, and there the earlier one wins.
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "Movies/a.wmv", true), root + "\\second\\Movies\\a.wmv");
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "Both/x.txt", true), root + "\\first\\Both\\x.txt");
  // new.wmv exists nowhere. The answer still lies in second, because of the two listed folders
  // only that one has a Movies directory to hold it.
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "Movies/new.wmv", false), root + "\\second\\Movies\\new.wmv");
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "Movies", true), "<none>");  // a directory is no file
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "missing.txt", true), "<none>");
  // The program's folder comes last.
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "test_core.exe", true), SqProgramFolder() + "\\test_core.exe");
  EXPECT_TRUE(R0LocDirectoryExists(R0_LOC_RESOURCE_ID, SqText("Movies").get()));
}

TEST_F(LocTest, ResourcePathElementsBecomeFullPathsAgainstTheCurrentDirectory) {
  ASSERT_TRUE(CreateDirectoryA((root + "\\work").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root + "\\work\\data").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root + "\\shared").c_str(), nullptr));
  SqWriteFile(root + "\\shared\\s.txt", "");
  SqWriteFile(root + "\\work\\data\\d.txt", "");
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  // Relative elements are completed during set-up, so the process directory must be work before
  // reinit runs: data becomes work\data, and ..\shared becomes the shared folder beside work.
  ASSERT_TRUE(SetCurrentDirectoryA((root + "\\work").c_str()));
  configure("ResourcePath", "data;..\\shared");
  reinit();
  // Going back before the checks shows that full paths were stored; an element kept relative would
  // now lead elsewhere. It also frees work for removal, as Windows does not delete a process's
  // current directory.
  SetCurrentDirectoryA(saved);

  // Without a path to look for, the resource location resolves to the first element of the list.
  EXPECT_EQ(resolve(R0_LOC_RESOURCE_ID), root + "\\work\\data");
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "s.txt", true), root + "\\shared\\s.txt");
  EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "test_core.exe", true), SqProgramFolder() + "\\test_core.exe");
}

// The program's folder is appended to the list unless an element is that folder's own subfolder.
// With the program in C:\bin, C:\bin\data counts as listed, but C:\binData does not, although its
// text begins the same way.
TEST_F(LocTest, ProgramFolderCountsAsListedOnlyByWholePathComponents) {
  // Whether the program's folder is in the list shows in whether the
  // program file is found there.
  std::string program = SqProgramFolder(), upper = program;
  CharUpperBuffA(&upper[0], DWORD(upper.size()));
  const struct {
    std::string resourcePath;
    bool programAppended;
  } cases[] = {
      {program + "\\data", false},
      {upper + "\\Data", false},  // without regard to case
      {program + "/data", false},
      {program + "Data", true},   // another folder that merely begins with the same text
      {program + "2;" + root, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resourcePath);
    configure("ResourcePath", c.resourcePath);
    reinit();
    // No folder listed in the table holds test_core.exe itself, so finding it means that the
    // program's folder was appended.
    EXPECT_EQ(fullPath(R0_LOC_RESOURCE_ID, "test_core.exe", true) != "<none>", c.programAppended);
  }
}

TEST_F(LocTest, DynamicPathsAreKnownOnlyWhenSet) {
  configure("DynamicPath2", root);
  reinit();
  EXPECT_EQ(resolve(R0_LOC_DYNAMIC_ID + 2, "f.txt"), root + "\\f.txt");
  // Setting one number must leave its neighbours unset, and creating a directory below an unset
  // one has to fail.
  for (uint32_t n : {0u, 1u, 3u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(resolve(R0_LOC_DYNAMIC_ID + n), "<unknown>");
    EXPECT_FALSE(R0LocCreateDirectory(R0_LOC_DYNAMIC_ID + n, SqText("x").get()));
  }
  // An empty value is stored as a key without text, which counts as unset; a null value would
  // delete the key instead.
  configure("DynamicPath2", "");
  reinit();
  EXPECT_EQ(resolve(R0_LOC_DYNAMIC_ID + 2), "<unknown>");
}

// The sink receives nothing but the line, so the text goes to a global. Lines are appended, which
// makes a second warning show up in the comparison.
std::string g_trace;
void captureTrace(const char* line) { g_trace += line; }

TEST_F(LocTest, NativePathIsTakenWholeAndPartialOnesResolveAgainstTheCurrentFolder) {
  SqWriteFile(root + "\\native.txt", "n");
  R0DebugSetSink(captureTrace);
  g_trace.clear();
  // A full path must leave the trace empty. The partial one below still succeeds, at the price of
  // exactly one warning.
  EXPECT_EQ(fullPath(R0_LOC_NATIVEPATH_ID, (root + "\\native.txt").c_str(), true), root + "\\native.txt");
  EXPECT_EQ(g_trace, "");
  EXPECT_EQ(fullPath(R0_LOC_NATIVEPATH_ID, "test_core.exe", true), SqProgramFolder() + "\\test_core.exe");
  // Taken out before the test ends, so that later output does not reach g_trace. The checks above
  // are EXPECT, not ASSERT, so this line is reached even when one fails.
  R0DebugSetSink(nullptr);
  EXPECT_EQ(g_trace, "WARNING: Location R0_LOC_NATIVEPATH_ID used with a partial path!!\n");
}

TEST_F(LocTest, SetCurrentPathMovesOnlyTheCurrentLocation) {
  ASSERT_TRUE(CreateDirectoryA((root + "\\Save").c_str(), nullptr));
  std::string save = rootName + "\\Save";
  ASSERT_TRUE(R0LocSetCurrentPath(R0_LOC_TEMP_ID, SqText(save).get()));
  EXPECT_EQ(resolve(R0_LOC_CURRENT_ID), root + "\\Save");
  EXPECT_EQ(resolve(R0_LOC_APPLICATION_ID), SqProgramFolder());
  // A missing folder is refused, and the location keeps the folder set before it.
  EXPECT_FALSE(R0LocSetCurrentPath(R0_LOC_TEMP_ID, SqText(rootName + "\\Missing").get()));
  EXPECT_EQ(resolve(R0_LOC_CURRENT_ID), root + "\\Save");
  // A null path stands for the location's own folder, which brings the current location back to
  // its starting value.
  ASSERT_TRUE(R0LocSetCurrentPath(R0_LOC_APPLICATION_ID, nullptr));
  EXPECT_EQ(resolve(R0_LOC_CURRENT_ID), SqProgramFolder());
}

TEST_F(LocTest, DirectoriesAreCreatedRemovedAndMoved) {
  std::string tree = rootName + "/a/b/c";
  // One call makes a, a\b and a\b\c, and repeating it succeeds.
  EXPECT_TRUE(R0LocCreateDirectory(R0_LOC_TEMP_ID, SqText(tree).get()));
  EXPECT_TRUE(SqIsDirectory(root + "\\a\\b\\c"));
  EXPECT_TRUE(R0LocCreateDirectory(R0_LOC_TEMP_ID, SqText(tree).get()));  // already there
  EXPECT_TRUE(R0LocDirectoryExists(R0_LOC_TEMP_ID, SqText(tree).get()));

  // Removal takes one empty directory and is not recursive: b is refused while it holds c, and c
  // itself can be removed only once.
  EXPECT_FALSE(R0LocRemoveDirectory(R0_LOC_TEMP_ID, SqText(rootName + "/a/b").get()));  // not empty
  EXPECT_TRUE(R0LocRemoveDirectory(R0_LOC_TEMP_ID, SqText(tree).get()));
  EXPECT_FALSE(SqIsDirectory(root + "\\a\\b\\c"));
  EXPECT_FALSE(R0LocRemoveDirectory(R0_LOC_TEMP_ID, SqText(tree).get()));

  // The file lies two levels down, so finding it under z shows that the move took the whole tree
  // along.
  SqWriteFile(root + "\\a\\b\\f.txt", "x");
  EXPECT_TRUE(R0LocMoveDirectory(R0_LOC_TEMP_ID, SqText(rootName + "\\a").get(), SqText(rootName + "\\z").get()));
  EXPECT_TRUE(GetFileAttributesA((root + "\\z\\b\\f.txt").c_str()) != INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(SqIsDirectory(root + "\\a"));
  // Nothing is left at a after the first move, so a second one from there fails.
  EXPECT_FALSE(R0LocMoveDirectory(R0_LOC_TEMP_ID, SqText(rootName + "\\a").get(), SqText(rootName + "\\y").get()));
  EXPECT_TRUE(R0LocMoveDirectoryTo(R0_LOC_TEMP_ID, SqText(rootName + "\\z\\b").get(), R0_LOC_NATIVEPATH_ID,
                                   SqText(root + "\\moved").get()));
  EXPECT_TRUE(SqIsDirectory(root + "\\moved"));
}

TEST_F(LocTest, ChangeAndRestoreTheProcessDirectory) {
  char start[MAX_PATH], now[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, start);
  reinit();  // records the start-up directory
  ASSERT_TRUE(R0LocChangeDirectory(R0_LOC_TEMP_ID, SqText(rootName).get()));
  GetCurrentDirectoryA(MAX_PATH, now);
  EXPECT_EQ(std::string(now), root);
  EXPECT_FALSE(R0LocChangeDirectory(R0_LOC_TEMP_ID, SqText(rootName + "\\missing").get()));
  // Returns to the directory recorded by reinit, not to the one before the last change. The
  // process must leave root in any case, or TearDown could not remove it.
  ASSERT_TRUE(R0LocRestoreDirectory());
  GetCurrentDirectoryA(MAX_PATH, now);
  EXPECT_EQ(std::string(now), std::string(start));
}

TEST_F(LocTest, PathNames) {
  UtString out;
  ASSERT_TRUE(R0LocGetApplicationFileName(true, out.GetRecord()));
  EXPECT_EQ(SqTextOf(out), "test_core");
  ASSERT_TRUE(R0LocGetApplicationFileName(false, out.GetRecord()));
  EXPECT_EQ(SqTextOf(out), "test_core.exe");

  // A path with a slash is cut after its last slash even if a backslash follows, so
  // c:\dir/y\z.tar.gz gives y\z.tar.gz; without a slash the last backslash counts. The extension
  // starts at the last dot of the whole path, folder names included: a\b.c\d gives .c\d.
  const struct {
    const char* path;
    bool nameOk;
    const char* name;
    bool extensionOk;
    const char* extension;
  } cases[] = {
      {"a\\b.c\\d", true, "d", true, ".c\\d"},
      {"a\\b", true, "b", false, ""},
      {"dir/x.txt", true, "x.txt", true, ".txt"},
      {"c:\\dir/y\\z.tar.gz", true, "y\\z.tar.gz", true, ".gz"},
      {"plain", true, "plain", false, ""},
      {"dir\\", false, "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Both outputs begin as "old", so the empty results in the table show that a failed call
    // clears its output.
    UtStrFixed<256> name("old", 0), extension("old", 0);
    EXPECT_EQ(R0LocGetFileName(SqText(c.path).get(), name.GetRecord()), c.nameOk);
    EXPECT_EQ(SqTextOf(name), c.name);
    EXPECT_EQ(R0LocGetFileExtension(SqText(c.path).get(), extension.GetRecord()), c.extensionOk);
    EXPECT_EQ(SqTextOf(extension), c.extension);
  }
}

// Lists files as name:size and directories as name/, so five bytes in one.txt give one.txt:5.
// First and next return true when there is no further entry, hence the loop runs while done is
// false. A set is used because the order of entries is up to the file system.
std::set<std::string> findAll(R0LocFind* find) {
  std::set<std::string> names;
  UtString name;
  for (bool done = R0LocFindFirst(find); !done; done = R0LocFindNext(find)) {
    R0LocFindGetName(find, name.GetRecord());
    std::string text = SqTextOf(name);
    if (R0LocFindIsDirectory(find)) text += "/";
    else text += ":" + std::to_string(R0LocFindGetSize(find));
    EXPECT_NE(R0LocFindIsFile(find), R0LocFindIsDirectory(find));
    names.insert(text);
  }
  return names;
}

TEST_F(LocTest, DirectorySearchSkipsDotEntries) {
  ASSERT_TRUE(CreateDirectoryA((root + "\\dir").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root + "\\dir\\sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root + "\\empty").c_str(), nullptr));
  SqWriteFile(root + "\\dir\\one.txt", "12345");
  SqWriteFile(root + "\\dir\\two.dat", "");
  // A null pattern matches everything and an empty one nothing. The row for the empty folder would
  // show . and .. if they were let through.
  const struct {
    const char* directory;
    const char* pattern;  // null: every entry
    std::set<std::string> entries;
  } cases[] = {
      {"dir", nullptr, {"one.txt:5", "two.dat:0", "sub/"}},
      {"dir", "*.txt", {"one.txt:5"}},
      {"dir", "", {}},
      {"empty", nullptr, {}},
      {"missing", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " " + (c.pattern ? c.pattern : "(none)"));
    SqText pattern(c.pattern ? c.pattern : "");
    R0LocFind* find = R0LocFindBegin(R0_LOC_TEMP_ID, SqText(rootName + "\\" + c.directory).get(),
                                     c.pattern ? pattern.get() : nullptr);
    // A missing folder still gives a search object, which then finds nothing; null is kept for an
    // unknown location, as the last check shows.
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(findAll(find), c.entries);
    EXPECT_EQ(findAll(find), c.entries);  // a search starts again from the first entry
    R0LocFindEnd(find);
  }
  EXPECT_EQ(R0LocFindBegin(0x40000006, nullptr, nullptr), nullptr);
}

TEST_F(LocTest, PathsInUtf16GoToTheWideCalls) {
  ASSERT_TRUE(R0LocCreateDirectory(R0_LOC_TEMP_ID, SqText(rootName + "\\ascii").get()));
  // Widening character by character is right only for ASCII, which the name of the test folder has
  // to be.
  std::wstring wide(rootName.begin(), rootName.end());
  wide += L"\\\x0416\x0438\x043B";  // a name the ANSI code page cannot hold
  R0String view;
  R0StringViewWideString(&view, wide.c_str());
  ASSERT_TRUE(R0LocCreateDirectory(R0_LOC_TEMP_ID, &view));
  EXPECT_TRUE(R0LocDirectoryExists(R0_LOC_TEMP_ID, &view));
  UtString out;
  // mustExist is false because the path names a directory, which does not count as a file. The
  // result has to be in UTF-16, like the path given.
  ASSERT_TRUE(R0LocGetFullPath(R0_LOC_TEMP_ID, &view, false, out.GetRecord()));
  EXPECT_EQ(out.GetRecord()->encoding, uint32_t(R0_STRING_UTF16));

  // A folder whose name the ANSI code page cannot hold stays whole when an
  // ANSI path is joined to it.
  ASSERT_TRUE(R0LocSetCurrentPath(R0_LOC_TEMP_ID, &view));
  std::wstring file = std::wstring(root.begin(), root.end()) + L"\\\x0416\x0438\x043B\\f.txt";
  // The share mode is 0, so the handle must be closed before the file can be deleted further down.
  HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  EXPECT_TRUE(R0LocGetFullPath(R0_LOC_CURRENT_ID, SqText("f.txt").get(), true, out.GetRecord()));
  // length counts bytes, and half of it is the number of UTF-16 units.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(out.GetRecord()->data), out.GetRecord()->length / 2),
            file);
  EXPECT_TRUE(DeleteFileW(file.c_str()));
  // The current location is moved away before its folder is removed. The file had to go first too,
  // since only an empty directory can be removed.
  ASSERT_TRUE(R0LocSetCurrentPath(R0_LOC_APPLICATION_ID, nullptr));

  EXPECT_TRUE(R0LocRemoveDirectory(R0_LOC_TEMP_ID, &view));
  EXPECT_FALSE(R0LocDirectoryExists(R0_LOC_TEMP_ID, &view));

  R0String utf8;
  R0StringViewText(&utf8, "x", R0_STRING_UTF8);
  utf8.length = 1;  // a record holding UTF-8 has no character positions
  EXPECT_FALSE(R0LocDirectoryExists(R0_LOC_TEMP_ID, &utf8));
}

}  // namespace
