// UtData stores on disk: a directory of user records saved, unloaded and
// read back whole; files that cannot be read or name a place outside their
// folder, which are refused and left alone; saves that fail and keep both the
// old file and the changed child; the lookup order and one child per file;
// removal; binding; and the three iterators. Everything lies in a folder of
// the test's own below the temporary folder.
#include "UtData.h"

#include "FlFile.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "RsDictRes.h"
#include "SqHeapCheck.h"
#include "SqTestFiles.h"
#include "UtEndian.h"
#include "UtTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Trace lines land in a fixed buffer, so that capturing allocates nothing.
char s_lines[16][200];
int s_lineCount;

void CaptureLine(const char* line) {
  if (s_lineCount < 16) snprintf(s_lines[s_lineCount++], sizeof s_lines[0], "%s", line);
}

std::vector<std::string> TakeTrace() {
  std::vector<std::string> lines;
  for (int i = 0; i < s_lineCount; ++i)
    if (!strstr(s_lines[i], "sizeof ==")) lines.push_back(s_lines[i]);
  s_lineCount = 0;
  return lines;
}

UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }
uint32_t Key(const char* name) { return R0HashString(name); }
const uint32_t kName = Key("__name"), kParent = Key("__parent"), kTable = Key("__table");

std::string TextOf(const UtString& s) { return SqTextOf(s); }

// The record's bytes as a dictionary file holds them, without the "__parent"
// links, which are addresses in memory.
void DropLinks(UtDict& record) {
  record.erase(kParent);
  for (auto& [key, value] : record)
    if (value.GetType() == UT_TYPE_UTDICT) DropLinks(value.GetUtDict());
}

std::string BytesOf(UtDict record) {
  DropLinks(record);
  uint32_t size = 0;
  void* block = RsDictResCreate(&record, UtEndian::GetConverter(2, 0), &size);
  std::string bytes(static_cast<const char*>(block), size);
  RsResourceFreeData(block);
  return bytes;
}

// A static container as the store writes one: rows, schema, name and a field.
UtDict StoredRecord(const UtString& name, unsigned long stars) {
  UtData maker;
  maker.SetValue(nullptr, Key("Stars"), UtVariant(stars), -1);
  UtDict record = *maker.GetRecord();
  record[kName].Reset();
  record[kName].SetUtString(name);
  return record;
}

// Under Wine, runs a program of the host system in folder: the way to plant
// a directory link there, which Wine itself does not make.
bool RunOnHost(const std::string& folder, std::string command) {
  if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) return false;
  std::string program = "Z:" + command.substr(0, command.find(' '));
  std::replace(program.begin(), program.end(), '/', '\\');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process))
    return false;
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A host program may still run when Wine reports it ended: its work shows.
template <typename Done>
bool WaitUntil(Done done) {
  for (int i = 0; i < 200 && !done(); ++i) Sleep(10);
  return done();
}

class DataStoreTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    root = SqTestFolder("sqstore");
    SqRemoveTree(root);
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    leaf = Str(root.substr(root.rfind('\\') + 1));
    ASSERT_EQ(FlSetCurrentPath(R0_LOC_APPLICATION_ID, nullptr), 0);
    s_lineCount = 0;
    R0DebugSetSink(CaptureLine);
  }
  void TearDown() override {
    R0DebugSetSink(nullptr);
    SqRemoveTree(root);
  }

  std::string file(const std::string& relative) const { return root + "\\" + relative; }
  void makeDirectory(const std::string& relative) const {
    ASSERT_TRUE(CreateDirectoryA(file(relative).c_str(), nullptr)) << relative;
  }
  // Writes a dictionary file the way the store does, relative to the test folder.
  void writeRecord(const std::string& relative, const UtDict& record) const {
    UtString path = Str(TextOf(leaf) + "\\" + relative);
    ASSERT_EQ(FlSaveDictFile(R0_LOC_TEMP_ID, &path, &record), 0) << relative;
  }
  // The user store's shape: Users\BFU0001\User.utd.
  void writeUser(unsigned long stars) const {
    makeDirectory("Users");
    makeDirectory("Users\\BFU0001");
    writeRecord("Users\\BFU0001\\User.utd", StoredRecord(Str("User.utd"), stars));
  }
  // Stars of BFU0001:User as a new store reads them from disk, 0 when it cannot.
  unsigned long starsOnDisk() {
    UtData reader(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, true);
    UtDict* user = reader.FindContainer(nullptr, Str("BFU0001:User"));
    UtVariant v;
    return user ? reader.GetValue(user, Key("Stars"), v, -1).GetU32Value() : 0;
  }

  std::string root;
  UtString leaf;  // the test folder, relative to the temporary folder
  UtVariant v;
};

TEST_F(DataStoreTest, UserRecordsSurviveSaveUnloadAndReopen) {
  std::string saved;
  {
    UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), true, false);
    ASSERT_TRUE(store.IsDynamicContainer(nullptr));
    EXPECT_TRUE(SqIsDirectory(file("Users")));
    UtDict* bfu = store.CreateContainer(nullptr, Str("BFU0001"), true);
    ASSERT_NE(bfu, nullptr);
    EXPECT_TRUE(SqIsDirectory(file("Users\\BFU0001"))) << "a dynamic child has its directory at once";

    UtDict* user = store.CreateContainer(bfu, Str("User.utd"), false);
    ASSERT_NE(user, nullptr);
    store.SetValue(user, Key("Name"), UtVariant(Str("Ann")), -1);
    store.SetValue(user, Key("Stars"), UtVariant(7ul), -1);
    for (long row = 0; row < 3; ++row) {
      store.SetValue(user, Key("Score"), UtVariant(row * 10 - 5), row);
      store.SetArrayElementValue(user, Key("Days"), UtVariant((unsigned long)(row + 1)), row, 1);
    }
    UtDict* quiz = store.CreateContainer(user, Str("Quiz"), false);
    ASSERT_NE(quiz, nullptr);
    store.SetValue(quiz, Key("Level"), UtVariant(4ul), -1);
    EXPECT_FALSE(SqExists(file("Users\\BFU0001\\User.utd"))) << "a static child waits for a save";

    saved = BytesOf(*user);
    ASSERT_EQ(store.Save(), 0);
    EXPECT_TRUE(SqExists(file("Users\\BFU0001\\User.utd")));
    EXPECT_FALSE(SqExists(file("Users\\BFU0001\\User"))) << "no extension is added or dropped";
    ASSERT_EQ(store.UnloadContainer(nullptr, Str("BFU0001"), true), 0);
    EXPECT_FALSE(store.HasKeyByName(nullptr, Str("BFU0001")));
  }

  UtData reopened(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
  UtDict* user = reopened.FindContainer(nullptr, Str("BFU0001:User"));
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(BytesOf(*user), saved);
  UtString path;
  EXPECT_EQ(TextOf(reopened.GetPath(user, path)), "/BFU0001/User.utd") << "the name stored in the file";
  UtDict& quiz = user->at(Key("Quiz")).GetUtDict();
  EXPECT_EQ(quiz.at(kParent).GetVoidPtr(), user) << "links inside the file are rebuilt";
  EXPECT_EQ(TextOf(reopened.GetPath(&quiz, path)), "/BFU0001/User.utd/Quiz");

  // Loading and unloading a store leaves nothing behind on the heap.
  uint32_t left = SqBlocksLeftBy([&] {
    UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
    store.FindContainer(nullptr, Str("BFU0001:User"));
    store.UnloadContainer(nullptr, Str("BFU0001"), true);
  });
  EXPECT_EQ(left, 0u);
}

// A file that cannot be read, or whose record is no container or names a
// place outside its folder or another entry, is refused: no empty child stands in for it and
// no save puts anything in front of it or over it.
TEST_F(DataStoreTest, UnusableFilesAreRefusedAndLeftOnDisk) {
  UtDict noTable = StoredRecord(Str("User.utd"), 1);
  noTable.erase(kTable);
  UtDict noName = StoredRecord(Str("User.utd"), 1);
  noName.erase(kName);
  UtDict numberName = StoredRecord(Str("User.utd"), 1);
  numberName[kName].Reset();
  numberName[kName].SetU32(5);
  const std::string valid = BytesOf(StoredRecord(Str("User.utd"), 1));

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty file", ""},
      {"not a block", "this is no store"},
      {"cut short", valid.substr(0, valid.size() - 6)},
      {"no rows", BytesOf(noTable)},
      {"no name", BytesOf(noName)},
      {"name of another type", BytesOf(numberName)},
  };
  for (const char* name : {"", ".", "..", "..\\BFU0002\\User.utd", "../User.utd", "sub/User.utd", "sub\\User.utd",
                           "C:User.utd", "C:\\User.utd", "User:utd", "Us\ter.utd", "User.utd\x1f", "Curriculum.utd",
                           "Users", "User"})
    cases.push_back({name, BytesOf(StoredRecord(Str(name), 1))});

  makeDirectory("Users");
  makeDirectory("Users\\BFU0001");
  for (const Case& c : cases) {
    SqWriteFile(file("Users\\BFU0001\\User.utd"), c.bytes);
    {
      UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
      UtDict* bfu = store.FindContainer(nullptr, Str("BFU0001"));
      ASSERT_NE(bfu, nullptr);
      TakeTrace();
      EXPECT_EQ(store.FindContainer(bfu, Str("User")), nullptr) << c.what;
      std::vector<std::string> trace = TakeTrace();
      ASSERT_EQ(trace.size(), 1u) << c.what;
      EXPECT_NE(trace[0].find("BFU0001/User.utd at location 40000004 is not a valid UtData"), std::string::npos)
          << trace[0];
      EXPECT_EQ(store.CreateContainer(bfu, Str("User"), false), nullptr) << c.what;
      EXPECT_EQ(store.CreateContainer(bfu, Str("User.utd"), false), nullptr) << c.what;
      EXPECT_EQ(store.LoadContainer(bfu, Str("User.utd")), nullptr) << c.what;
      EXPECT_EQ(store.Save(), 0) << c.what;
      EXPECT_EQ(store.UnloadContainer(nullptr, Str("BFU0001"), true), 0) << c.what;
    }
    EXPECT_EQ(SqReadFile(file("Users\\BFU0001\\User.utd")), c.bytes) << c.what;
    EXPECT_FALSE(SqExists(file("Users\\BFU0001\\User"))) << c.what;
    EXPECT_FALSE(SqExists(file("Users\\BFU0002"))) << c.what;
    EXPECT_FALSE(SqExists(file("Users\\User.utd"))) << c.what;
  }

  // The same file sound loads; the root of a store is refused as a whole.
  SqWriteFile(file("Users\\BFU0001\\User.utd"), valid);
  EXPECT_EQ(starsOnDisk(), 1u);
  // A file of the name without ".utd" that names User.utd: its save would
  // go over User.utd and leave the file it came from as it was.
  writeRecord("Users\\BFU0001\\User", StoredRecord(Str("User.utd"), 5));
  {
    UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
    EXPECT_EQ(store.FindContainer(nullptr, Str("BFU0001:User")), nullptr);
    EXPECT_EQ(store.Save(), 0);
  }
  EXPECT_EQ(SqReadFile(file("Users\\BFU0001\\User.utd")), valid);
  DeleteFileA(file("Users\\BFU0001\\User").c_str());
  SqWriteFile(file("Root.utd"), "this is no store");
  UtData store;
  store.SetValue(nullptr, Key("Stars"), UtVariant(3ul), -1);
  TakeTrace();
  EXPECT_EQ(store.Load(R0_LOC_TEMP_ID, &leaf, Str("Root.utd"), false), 1);
  EXPECT_EQ(TakeTrace(),
            std::vector<std::string>{"File " + TextOf(leaf) + "/Root.utd at location 40000004 is not a valid UtData"});
  EXPECT_EQ(store.GetValue(nullptr, Key("Stars"), v, -1).GetU32Value(), 3u) << "the root stays as it was";
  EXPECT_EQ(SqReadFile(file("Root.utd")), "this is no store");
}

// A save that cannot replace a file fails, the old file stays readable, and
// an unload that cannot write keeps the changed child; a retry then works.
TEST_F(DataStoreTest, FailedSavesKeepTheOldFileAndTheChangedChild) {
  writeUser(1);
  const std::string target = file("Users\\BFU0001\\User.utd");
  enum Block { READ_ONLY, LOCKED };
  for (Block block : {READ_ONLY, LOCKED}) {
    SCOPED_TRACE(block == READ_ONLY ? "read-only file" : "locked file");
    const std::string before = SqReadFile(target);
    UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
    UtDict* user = store.FindContainer(nullptr, Str("BFU0001:User"));
    ASSERT_NE(user, nullptr);
    unsigned long stars = store.GetValue(user, Key("Stars"), v, -1).GetU32Value();
    *store.GetU32Ref(user, Key("Stars"), -1) = stars + 1;

    HANDLE holder = INVALID_HANDLE_VALUE;
    if (block == READ_ONLY) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    else holder = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(store.Save(), FL_OPEN_FAILED);
    EXPECT_EQ(store.UnloadContainer(nullptr, Str("BFU0001"), true), FL_OPEN_FAILED);
    EXPECT_EQ(store.FindContainer(nullptr, Str("BFU0001:User")), user) << "the child stays loaded";
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(SqReadFile(target), before);
    EXPECT_FALSE(SqExists(target + ".new"));
    EXPECT_EQ(starsOnDisk(), stars);

    EXPECT_EQ(store.UnloadContainer(nullptr, Str("BFU0001"), true), 0);
    EXPECT_EQ(starsOnDisk(), stars + 1);
  }

  // A file where a child's directory must go: nothing is written over it.
  UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
  UtDict* logs = store.CreateContainer(nullptr, Str("Logs"), true);
  ASSERT_NE(logs, nullptr);
  ASSERT_NE(store.CreateContainer(logs, Str("Day1"), false), nullptr);
  SqRemoveTree(file("Users\\Logs"));
  SqWriteFile(file("Users\\Logs"), "kept");
  EXPECT_EQ(store.Save(), FL_CREATE_DIRECTORY_FAILED);
  EXPECT_EQ(store.UnloadContainer(nullptr, Str("Logs"), true), FL_CREATE_DIRECTORY_FAILED);
  EXPECT_EQ(SqReadFile(file("Users\\Logs")), "kept");
  EXPECT_EQ(store.FindContainer(nullptr, Str("Logs")), logs);
  EXPECT_EQ(starsOnDisk(), 3u) << "the children saved before are whole";
}

// A read-only store loads but writes or deletes nothing, and no write it was
// asked for answers success.
TEST_F(DataStoreTest, ReadOnlyStoreRefusesEveryWrite) {
  writeUser(1);
  UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, true);
  UtDict* user = store.FindContainer(nullptr, Str("BFU0001:User"));
  ASSERT_NE(user, nullptr);
  store.SetValue(user, Key("Stars"), UtVariant(2ul), -1);
  EXPECT_EQ(store.Save(), FL_WRITE_FAILED);
  EXPECT_EQ(store.UnloadContainer(nullptr, Str("BFU0001"), true), FL_WRITE_FAILED);
  EXPECT_EQ(store.FindContainer(nullptr, Str("BFU0001:User")), user) << "the changed child stays loaded";
  UtDict* bfu = store.FindContainer(nullptr, Str("BFU0001"));
  ASSERT_EQ(store.RemoveSubRecord(bfu, Str("User")), FL_WRITE_FAILED);
  ASSERT_EQ(store.RemoveSubRecord(nullptr, Str("BFU0001")), FL_WRITE_FAILED);
  EXPECT_EQ(store.FindContainer(nullptr, Str("BFU0001:User")), user) << "nothing removed";
  EXPECT_TRUE(SqExists(file("Users\\BFU0001\\User.utd")));
  EXPECT_EQ(store.CreateContainer(nullptr, Str("BFU0002"), true), nullptr);
  EXPECT_FALSE(store.HasKeyByName(nullptr, Str("BFU0002")));
  EXPECT_FALSE(SqExists(file("Users\\BFU0002")));
  EXPECT_EQ(store.UnloadContainer(nullptr, Str("BFU0001"), false), 0) << "dropping the changes is asked for";
  EXPECT_FALSE(store.HasKeyByName(nullptr, Str("BFU0001")));
  EXPECT_EQ(starsOnDisk(), 1u);

  UtData single(R0_LOC_TEMP_ID, &leaf, Str("Users\\BFU0001\\User.utd"), false, true);
  EXPECT_EQ(single.SaveAs(R0_LOC_TEMP_ID, &leaf, Str("Copy.utd")), FL_WRITE_FAILED);
  EXPECT_FALSE(SqExists(file("Copy.utd")));
  TakeTrace();
  UtData missing(R0_LOC_TEMP_ID, &leaf, Str("New"), true, true);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"UtData constructor failed because UtData is read-only\n"});
  EXPECT_FALSE(SqExists(file("New")));
}

// A child is looked for as a directory, then a file of its name, then one
// with ".utd"; whatever spelling reached it, it is one child.
TEST_F(DataStoreTest, LookupOrderAndOneChildPerFile) {
  const struct {
    const char* what;
    bool directory, plain, extended;
    unsigned long expected;  // 0: the directory
  } cases[] = {
      {"directory first", true, false, true, 0},
      {"then the file of the name", false, true, true, 1},
      {"then the name with .utd", false, false, true, 2},
  };
  for (const auto& c : cases) {
    SqRemoveTree(file("Users"));
    makeDirectory("Users");
    if (c.directory) makeDirectory("Users\\X");
    if (c.plain) writeRecord("Users\\X", StoredRecord(Str("X"), 1));
    if (c.extended) writeRecord("Users\\X.utd", StoredRecord(Str("X.utd"), 2));
    UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
    UtDict* x = store.FindContainer(nullptr, Str("X"));
    ASSERT_NE(x, nullptr) << c.what;
    if (!c.expected) EXPECT_TRUE(store.IsDynamicContainer(x)) << c.what;
    else EXPECT_EQ(store.GetValue(x, Key("Stars"), v, -1).GetU32Value(), c.expected) << c.what;
  }

  // Only X.utd is left: every spelling and every way in finds the child
  // loaded first, which a save writes back to X.utd alone.
  UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
  UtDict* x = store.FindContainer(nullptr, Str("x"));
  ASSERT_NE(x, nullptr);
  for (const char* name : {"X", "x.UTD", "X.utd"}) {
    EXPECT_EQ(store.FindContainer(nullptr, Str(name)), x) << name;
    EXPECT_EQ(store.CreateContainer(nullptr, Str(name), false), x) << name;
    EXPECT_EQ(store.LoadContainer(store.GetRecord(), Str(name)), nullptr) << name << " is loaded already";
  }
  EXPECT_EQ(store.GetRecord()->size(), 3u) << "__name, __parent and one child";
  store.SetValue(x, Key("Stars"), UtVariant(9ul), -1);
  EXPECT_EQ(store.UnloadContainer(nullptr, Str("X.UTD"), true), 0);
  EXPECT_EQ(store.GetRecord()->size(), 2u);
  EXPECT_FALSE(SqExists(file("Users\\x")));
  UtData reader(R0_LOC_TEMP_ID, &leaf, Str("Users\\X.utd"), false, true);
  EXPECT_EQ(reader.GetValue(nullptr, Key("Stars"), v, -1).GetU32Value(), 9u);

  // A directory is one child by its name in any case, but not with ".utd":
  // that names a file.
  UtDict* logs = store.CreateContainer(nullptr, Str("Logs"), true);
  EXPECT_EQ(store.FindContainer(nullptr, Str("LOGS")), logs);
  EXPECT_EQ(store.FindContainer(nullptr, Str("Logs.utd")), nullptr);
}

TEST_F(DataStoreTest, ContainerPaths) {
  makeDirectory("Users");
  makeDirectory("Users\\A");
  makeDirectory("Users\\A\\B");
  UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
  UtDict* b = store.FindContainer(nullptr, Str("A:B"));
  ASSERT_NE(b, nullptr);
  UtDict* a = store.GetRecord()->find(Key("A")) != store.GetRecord()->end()
                  ? &store.GetRecord()->at(Key("A")).GetUtDict()
                  : nullptr;
  ASSERT_NE(a, nullptr) << "A was loaded on the way";
  EXPECT_EQ(b->at(kParent).GetVoidPtr(), a);
  EXPECT_EQ(store.FindContainer(nullptr, Str("A:")), a);
  EXPECT_EQ(store.FindContainer(a, Str("B")), b);
  UtString path = Str("A:B");
  EXPECT_EQ(store.GetRecord(&path), b);
  EXPECT_EQ(store.FindContainer(nullptr, Str("")), nullptr);
  EXPECT_EQ(store.FindContainerByPath(Str("")), store.GetRecord());
  EXPECT_EQ(store.FindContainer(nullptr, Str("A:C")), nullptr);
  EXPECT_EQ(store.FindContainer(nullptr, Str("C:B")), nullptr);

  // A static record finds only what it holds; a dynamic child cannot go in it.
  UtDict* s = store.CreateContainer(b, Str("S"), false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(store.CreateContainer(s, Str("T"), true), nullptr);
  store.SetValue(s, Key("Field"), UtVariant(1ul), -1);
  EXPECT_EQ(store.CreateContainer(s, Str("Field"), false), nullptr);
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"Can't nest a dynamic container within a non-dynamic container!",
                                                    "New container key name Field already used for something else"}));
  EXPECT_EQ(store.FindContainer(nullptr, Str("A:B:S")), s);
  EXPECT_EQ(store.FindContainer(nullptr, Str("A:B:S:Field")), nullptr);
}

// A container name is one entry of its parent's folder, whoever gives it: a
// caller's "..", separators or drive colons, and a name changed as a field
// afterwards, never make the store load, write or delete anything beside
// its own folder.
TEST_F(DataStoreTest, ContainerNamesThatAreNoSingleEntryAreRefused) {
  makeDirectory("Other");
  SqWriteFile(file("Other\\kept.utd"), "kept");
  UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), true, false);
  UtDict* bfu = store.CreateContainer(nullptr, Str("BFU0001"), true);
  ASSERT_NE(bfu, nullptr);
  UtDict* user = store.CreateContainer(bfu, Str("User.utd"), false);
  ASSERT_NE(user, nullptr);
  TakeTrace();
  EXPECT_EQ(store.CreateContainer(nullptr, Str(".."), true), nullptr);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"Container name .. is not one entry of a folder"});

  for (const char* name : {"", ".", "..", "..\\Other", "../Other", "..\\Other\\kept.utd", "sub/x", "sub\\x",
                           "C:x", "a:b", "x\x1f", "a..b"}) {
    for (UtDict* parent : {static_cast<UtDict*>(nullptr), bfu}) {
      UtDict* record = parent ? parent : store.GetRecord();
      EXPECT_EQ(store.CreateContainer(parent, Str(name), true), nullptr) << name;
      EXPECT_EQ(store.CreateContainer(parent, Str(name), false), nullptr) << name;
      EXPECT_EQ(store.FindContainer(parent, Str(name)), nullptr) << name;
      EXPECT_EQ(store.LoadContainer(record, Str(name)), nullptr) << name;
      EXPECT_EQ(store.UnloadContainer(parent, Str(name), true), -5) << name;
      EXPECT_EQ(store.RemoveSubRecord(parent, Str(name)), -5) << name;
    }
    EXPECT_EQ(store.CreateContainer(user, Str(name), false), nullptr) << "under a static parent: " << name;
    UtDict loose;
    EXPECT_FALSE(store.InitRecord(bfu, &loose, Str(name), false)) << name;
  }
  EXPECT_EQ(store.GetRecord()->size(), 3u) << "__name, __parent and BFU0001 alone";
  EXPECT_EQ(bfu->size(), 3u) << "__name, __parent and User.utd alone";

  // A name changed as a field is neither written to nor deleted.
  ASSERT_EQ(store.SetValue(user, kName, UtVariant(Str("..\\..\\Other\\kept.utd")), -1), 0);
  EXPECT_EQ(store.Save(), FL_OPEN_FAILED);
  EXPECT_EQ(store.RemoveSubRecord(bfu, Str("User.utd")), -5);
  EXPECT_EQ(store.FindContainer(nullptr, Str("BFU0001:User.utd")), user) << "the child stays";

  EXPECT_EQ(SqReadFile(file("Other\\kept.utd")), "kept");
  EXPECT_TRUE(SqIsDirectory(file("Users\\BFU0001")));
  EXPECT_FALSE(SqExists(file("Users\\BFU0001\\User.utd")));
}

// What a removal did on disk is its result; a child that could not go from
// disk stays loaded. The removal never follows a directory link.
TEST_F(DataStoreTest, RemovalReportsWhatHappenedOnDisk) {
  writeUser(1);
  makeDirectory("Users\\BFU0001\\Logs");
  SqWriteFile(file("Users\\BFU0001\\Logs\\Day1"), "x");
  UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
  UtDict* bfu = store.FindContainer(nullptr, Str("BFU0001"));
  ASSERT_NE(store.FindContainer(bfu, Str("User")), nullptr);

  const std::string userFile = file("Users\\BFU0001\\User.utd");
  HANDLE holder = CreateFileA(userFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_LT(store.RemoveSubRecord(bfu, Str("User")), 0);
  CloseHandle(holder);
  EXPECT_TRUE(store.HasKeyByName(bfu, Str("User")));
  EXPECT_EQ(store.RemoveSubRecord(bfu, Str("User")), 0) << "the file it was read from goes";
  EXPECT_FALSE(SqExists(userFile));
  EXPECT_FALSE(store.HasKeyByName(bfu, Str("User")));
  EXPECT_EQ(store.RemoveSubRecord(bfu, Str("User")), -5);

  // A static child never saved has nothing on disk; under a static parent
  // nothing on disk changes.
  UtDict* fresh = store.CreateContainer(bfu, Str("Fresh"), false);
  ASSERT_NE(store.CreateContainer(fresh, Str("Inner"), false), nullptr);
  EXPECT_EQ(store.RemoveSubRecord(fresh, Str("Inner")), 0);
  EXPECT_EQ(store.RemoveSubRecord(bfu, Str("Fresh")), 0);

  // A directory link inside a dynamic child is never entered. Wine cannot
  // remove a host link with RemoveDirectory, so there the removal fails,
  // says so, and keeps the child until the link is gone.
  makeDirectory("Outside");
  SqWriteFile(file("Outside\\Precious.utd"), "keep");
  const std::string logs = file("Users\\BFU0001\\Logs");
  ASSERT_NE(store.FindContainer(bfu, Str("Logs")), nullptr);
  bool linked = RunOnHost(logs, "/bin/ln -s ../../../Outside Link") &&
                WaitUntil([&] { return SqExists(logs + "\\Link\\Precious.utd"); });
  if (linked) {
    EXPECT_EQ(store.RemoveSubRecord(bfu, Str("Logs")), FL_REMOVE_DIRECTORY_FAILED);
    EXPECT_TRUE(store.HasKeyByName(bfu, Str("Logs")));
    EXPECT_FALSE(SqExists(logs + "\\Day1"));
    RunOnHost(logs, "/bin/rm Link");
    WaitUntil([&] { return !SqExists(logs + "\\Link"); });
  }
  EXPECT_EQ(store.RemoveSubRecord(bfu, Str("Logs")), 0);
  EXPECT_FALSE(SqExists(logs));
  EXPECT_FALSE(store.HasKeyByName(bfu, Str("Logs")));
  EXPECT_EQ(SqReadFile(file("Outside\\Precious.utd")), "keep");
  if (!linked) GTEST_SKIP() << "no directory link could be made here";
}

TEST_F(DataStoreTest, BindingLoadingAndSavingWholeStores) {
  UtData unbound;
  EXPECT_EQ(unbound.Save(), -5);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"File information not set up for UtData; unable to write."});

  // A store bound to nothing becomes an empty directory when saved.
  UtData later(R0_LOC_TEMP_ID, &leaf, Str("Later"), false, false);
  EXPECT_TRUE(later.IsDynamicContainer(nullptr));
  EXPECT_FALSE(SqExists(file("Later")));
  EXPECT_EQ(later.Save(), 0);
  EXPECT_TRUE(SqIsDirectory(file("Later")));

  // A static root is one file, written without an extension.
  UtData single(R0_LOC_TEMP_ID, &leaf, Str("Single"), false, false);
  single.Reset();
  EXPECT_TRUE(SqIsDirectory(file("Single"))) << "a dynamic root is made again where it is missing";
  UtData settings;
  settings.SetValue(nullptr, Key("Volume"), UtVariant(5ul), -1);
  EXPECT_EQ(settings.SaveAs(R0_LOC_TEMP_ID, &leaf, Str("Settings")), 0);
  UtData loaded(R0_LOC_TEMP_ID, &leaf, Str("Settings"), false, false);
  EXPECT_FALSE(loaded.IsDynamicContainer(nullptr));
  EXPECT_EQ(loaded.GetValue(nullptr, Key("Volume"), v, -1).GetU32Value(), 5u);
  loaded.SetValue(nullptr, Key("Volume"), UtVariant(6ul), -1);
  EXPECT_EQ(loaded.Save(), 0);
  EXPECT_EQ(BytesOf(*UtData(R0_LOC_TEMP_ID, &leaf, Str("Settings"), false, true).GetRecord()),
            BytesOf(*loaded.GetRecord()));
  EXPECT_EQ(later.SaveAs(R0_LOC_TEMP_ID, &leaf, Str("Other")), -2);
  EXPECT_FALSE(SqExists(file("Other")));
  loaded.Reset();
  EXPECT_EQ(BytesOf(*loaded.GetRecord()), BytesOf(*UtData().GetRecord()));

  // Two loads without a directory go one folder down.
  UtData walker;
  EXPECT_EQ(walker.Load(R0_LOC_TEMP_ID, nullptr, leaf, false), 0);
  EXPECT_EQ(walker.Load(R0_LOC_TEMP_ID, nullptr, Str("Later"), false), 0);
  UtString name;
  EXPECT_EQ(TextOf(walker.GetName(nullptr, name)), TextOf(leaf) + "/Later");
  EXPECT_EQ(walker.Load(R0_LOC_TEMP_ID, nullptr, Str("Nothing"), false), -5);
}

// ---- Iterators ----

std::vector<std::string> NamesOf(UtData& store, UtDict* record) {
  std::vector<std::string> names;
  UtData::UtContainerIterator* it = store.CreateIterator(record);
  if (!it) return names;
  for (it->First(); !it->IsDone(); it->Next()) {
    UtString name;
    names.push_back(TextOf(it->GetName(name)));
  }
  store.ReleaseIterator(it);
  return names;
}

TEST_F(DataStoreTest, StaticAndKeyIteratorsAscendByKeyId) {
  UtData store;
  const char* children[] = {"Quiz", "Alpha", "Zed", "Lesson"};
  for (const char* child : children) ASSERT_NE(store.CreateContainer(nullptr, Str(child), false), nullptr);
  store.SetValue(nullptr, Key("Count"), UtVariant(1ul), -1);
  store.SetValue(nullptr, Key("Title"), UtVariant(Str("t")), -1);
  store.GetRecord()->operator[](Key("Plain")).GetUtDict()[1].SetU32(1);  // a dictionary field, no container

  std::vector<std::string> expected(std::begin(children), std::end(children));
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return R0HashString(a.c_str()) < R0HashString(b.c_str());
  });
  EXPECT_EQ(NamesOf(store, nullptr), expected);

  UtData::UtContainerIterator* it = store.CreateIterator(nullptr);
  ASSERT_NE(it, nullptr);
  EXPECT_TRUE(it->IsDone()) << "nothing until First";
  it->First();
  EXPECT_EQ(it->GetContainer(), &store.GetRecord()->at(Key(expected[0].c_str())).GetUtDict());
  for (; !it->IsDone(); it->Next()) {}
  UtString kept = Str("kept");
  EXPECT_EQ(TextOf(it->GetName(kept)), "kept");
  EXPECT_EQ(it->GetContainer(), nullptr);
  store.ReleaseIterator(it);
  store.ReleaseIterator(nullptr);

  std::vector<uint32_t> keys, fields = {Key("Count"), Key("Title")};
  std::sort(fields.begin(), fields.end());
  UtData::UtKeyIterator* k = store.CreateKeyIterator(nullptr);
  ASSERT_NE(k, nullptr);
  for (k->First(); !k->IsDone(); k->Next()) keys.push_back(k->GetKey());
  EXPECT_EQ(keys, fields) << "neither children, tables, plain dictionaries, nor __name and __parent";
  TakeTrace();
  EXPECT_EQ(k->GetKey(), 0u);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"UtData::UtKeyIterator::GetKey() on invalid item!\n"});
  store.ReleaseKeyIterator(k);
}

TEST_F(DataStoreTest, DynamicIteratorListsEveryEntryWithoutUtd) {
  writeUser(4);
  makeDirectory("Users\\Logs");
  SqWriteFile(file("Users\\BFU.idx"), "index");
  SqWriteFile(file("Users\\x.UTD.old"), "old");
  UtData store(R0_LOC_TEMP_ID, &leaf, Str("Users"), false, false);
  std::vector<std::string> names = NamesOf(store, nullptr);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BFU.idx", "BFU0001", "Logs", "x"}));

  UtDict* bfu = store.FindContainer(nullptr, Str("BFU0001"));
  UtDict* user = store.LoadContainer(bfu, Str("User.utd"));
  ASSERT_NE(user, nullptr);
  UtData::UtContainerIterator* it = store.CreateIterator(bfu);
  ASSERT_NE(it, nullptr);
  it->First();
  ASSERT_FALSE(it->IsDone());
  UtString name;
  EXPECT_EQ(TextOf(it->GetName(name)), "User");
  EXPECT_EQ(it->GetContainer(), user) << "the child loaded as User.utd, not a second copy";
  EXPECT_EQ(bfu->size(), 3u);
  store.ReleaseIterator(it);

  // Entries that hold no container give none; a missing directory lists nothing.
  it = store.CreateIterator(nullptr);
  for (it->First(); !it->IsDone(); it->Next()) {
    UtDict* child = it->GetContainer();
    std::string entry = TextOf(it->GetName(name));
    EXPECT_EQ(child != nullptr, entry == "BFU0001" || entry == "Logs") << entry;
  }
  store.ReleaseIterator(it);
  SqRemoveTree(file("Users\\Logs"));
  EXPECT_TRUE(NamesOf(store, store.FindContainer(nullptr, Str("Logs"))).empty());
}

}  // namespace
