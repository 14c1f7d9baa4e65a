// The user store on disk: record names handed out in order, product values
// that a new database object reads back, records held by one database
// object (or process) at a time, markers left by an instance that died,
// reserved and unsafe names, rows that never half-reach the disk, saves
// that fail without harming what was saved before, the global user, and
// two processes adding users at once. Every store lies in a folder of the
// test's own below the temporary folder.
#include "BFUserDatabase.h"

#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqTestFiles.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }
const UtString kApp = Str("BFApp"), kGameSave = Str("GameSave");
const uint32_t kContentIndex = TallyAtom("contentIndex");

// Several tests need more than one database object on the same store, so the fixture owns them all
// and hands out plain pointers. Its members are destroyed after TearDown, so the objects outlive
// the folder's removal. A test must therefore call CloseUser itself to have a record given back at
// a known moment.
class UserStoreTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test, ahead of any store being opened. UserStoreChild does
  // not use this fixture and has to make the same two calls itself.
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    // The folder is cleared here as well as in TearDown, because a run that was cut short may have
    // left records behind, and expected names such as BFU0000 hold only in an empty store.
    root = SqTestFolder("squsers");
    // The database takes a location id and a folder name, not a path, so only the last part of
    // root is kept. root must lie directly below the temporary location, or file() and the store
    // would point at different places.
    company = root.substr(root.rfind('\\') + 1);
    SqRemoveTree(root);
  }
  void TearDown() override { SqRemoveTree(root); }

  // Each call makes another database object and none replaces an earlier one. The vector may move
  // its unique_ptrs as it grows, but the objects stay where they are, so pointers returned before
  // remain valid.
  BFUserDatabase* open(bool create = true) {
    databases.emplace_back(new BFUserDatabase(Str(company), Str("BFRecords"), R0_LOC_TEMP_ID, create));
    return databases.back().get();
  }
  std::string file(const std::string& relative) const { return root + "\\BFRecords\\" + relative; }

  // The rows of the user table as a new reader finds them on disk.
  std::vector<std::pair<std::string, std::string>> rowsOnDisk() {
    UtString directory = Str(company);
    // A new UtData for each call means the rows come from disk and not from the memory of a
    // database under test. A missing table gives an empty list, just as a table without rows does.
    UtData store(R0_LOC_TEMP_ID, &directory, Str("BFRecords"), false, true);
    std::vector<std::pair<std::string, std::string>> rows;
    UtDict* table = store.FindContainer(nullptr, Str("BFU.idx"));
    if (!table) return rows;
    for (uint32_t row = 0; row < store.GetRowCount(table); ++row) {
      UtVariant name, data;
      rows.emplace_back(SqTextOf(store.GetValue(table, ATOM_USER_NAME, name, long(row)).GetUtString()),
                        SqTextOf(store.GetValue(table, ATOM_DATA_NAME, data, long(row)).GetUtString()));
    }
    return rows;
  }

  static unsigned long gameSave(BFUser* user) {
    UtVariant v;
    // 0xDEAD (57005) stands for a failed read. The tests store only small numbers there, so a
    // failure cannot pass for a stored value.
    return user->GetProductData(kApp, kGameSave, kContentIndex, &v, -1) ? v.GetU32Value() : 0xDEADul;
  }

  std::string root, company;
  std::vector<std::unique_ptr<BFUserDatabase>> databases;
};

std::string DataNameOf(BFUser* user) {
  UtString name;
  user->GetDataName(&name);
  return SqTextOf(name);
}

TEST_F(UserStoreTest, NamesDifferingInCaseGetRecordsInOrder) {
  BFUserDatabase* db = open();
  ASSERT_TRUE(db->HasStore());
  // Starting at 1 lets the later check for 0 prove that OpenUser wrote the status. The same start
  // value would hide nothing if the call left it alone.
  int status = 1;
  BFUser* ann = db->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(status, 0);
  BFUser* lower = db->OpenUser(Str("ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(DataNameOf(ann), "BFU0000");
  EXPECT_EQ(DataNameOf(lower), "BFU0001");
  EXPECT_EQ(rowsOnDisk(), (std::vector<std::pair<std::string, std::string>>{{"Ann", "BFU0000"}, {"ann", "BFU0001"}}));
  for (const char* part : {"BFU0000\\User", "BFU0000\\Curriculum", "BFU0000\\Products", "BFU0000\\Log"})
    EXPECT_TRUE(SqExists(file(part))) << part;

  // The same database object answers a second open with the same BFUser, although this one asks
  // for shared mode. Holders are counted: the first CloseUser leaves the Log marker in place, the
  // second removes it.
  EXPECT_EQ(db->OpenUser(Str("Ann"), &status, false, BF_OPEN_SHARED, false), ann) << "one record, two holders";
  db->CloseUser(ann);
  EXPECT_TRUE(SqExists(file("BFU0000\\Log"))) << "still held once";
  db->CloseUser(ann);
  db->CloseUser(lower);
  EXPECT_FALSE(SqExists(file("BFU0000\\Log")));
  EXPECT_EQ(db->OpenUser(Str("Bo"), &status, false, BF_OPEN_EXCLUSIVE, false), nullptr);
  EXPECT_EQ(status, BF_NO_SUCH_USER);

  BFUserIterator users(db->GetStore());
  std::vector<std::string> names;
  // First must come before IsDone and Next. The rows come in the order they were added, with both
  // spellings of the name kept apart.
  for (users.First(); !users.IsDone(); users.Next()) {
    UtString name;
    users.GetUserName(&name);
    names.push_back(SqTextOf(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "ann"}));
}

TEST_F(UserStoreTest, ProductValuesReachANewDatabaseObject) {
  int status;
  {
    // The braces end only the local pointers; this database object lives on in the fixture. No
    // Save is called either, so the values must be on disk by the time CloseUser returns for the
    // second object to find them.
    BFUserDatabase* db = open();
    BFUser* ann = db->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(ann->SetProductData(kApp, kGameSave, kContentIndex, UtVariant(3ul), -1));
    EXPECT_TRUE(ann->SetProductData(kApp, kGameSave, TallyAtom("levelIndex"), UtVariant(7ul), -1));
    EXPECT_TRUE(ann->SetProductData(kApp, Str("Scores:Week1"), TallyAtom("Stars"), UtVariant(4ul), 2));
    // Writing row 2 of an empty record makes the count 3, for rows 0, 1 and 2: the count is the
    // highest row plus one, not the number of values set.
    EXPECT_EQ(ann->GetNumProductDataRecords(kApp, Str("Scores:Week1")), 3u);
    db->CloseUser(ann);
  }
  BFUserDatabase* db = open(false);
  BFUser* ann = db->OpenUser(Str("Ann"), &status, false, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(gameSave(ann), 3ul);
  UtVariant v;
  EXPECT_TRUE(ann->GetProductData(kApp, Str("Scores:Week1"), TallyAtom("Stars"), &v, 2));
  EXPECT_EQ(v.GetU32(), 4ul);

  // Asking for "Scores" finds the record below it and gives its full name, "Scores:Week1", while
  // GameSave stays out. The iterator goes back to the user that made it, before that user is
  // closed.
  BFProductIterator* records = ann->CreateProductIterator(kApp, Str("Scores"));
  ASSERT_NE(records, nullptr);
  std::vector<std::string> names;
  for (records->First(); !records->IsDone(); records->Next()) {
    UtString name;
    records->GetName(&name);
    names.push_back(SqTextOf(name));
  }
  ann->DeleteProductIterator(records);
  EXPECT_EQ(names, std::vector<std::string>{"Scores:Week1"});

  EXPECT_TRUE(ann->RemoveProductRecord(kApp, Str("Scores:Week1")));
  // On a record open for writing, asking for the count creates the record again. That is why the
  // removal of GameSave below is checked on the file itself, without asking the user first.
  EXPECT_EQ(ann->GetNumProductDataRecords(kApp, Str("Scores:Week1")), 0u) << "made anew, empty";
  EXPECT_TRUE(ann->RemoveProductRecord(kApp, kGameSave));
  EXPECT_FALSE(SqExists(file("BFU0000\\Products\\BFApp\\GameSave")));
  db->CloseUser(ann);
}

TEST_F(UserStoreTest, ARecordIsHeldByOneDatabaseObjectAtATime) {
  int status;
  BFUserDatabase* first = open();
  BFUser* held = first->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->SetProductData(kApp, kGameSave, kContentIndex, UtVariant(5ul), -1));
  // The holder stays open, so the value has to be saved explicitly before a second database object
  // can read the 5 from disk.
  ASSERT_EQ(held->Save(), 0);

  BFUserDatabase* second = open();
  EXPECT_EQ(second->OpenUser(Str("Ann"), &status, false, BF_OPEN_EXCLUSIVE, false), nullptr);
  EXPECT_EQ(status, BF_USER_IN_USE);

  // Kept on error, the record is used read-only: it neither writes nor
  // gives back the holder's marker.
  BFUser* reader = second->OpenUser(Str("Ann"), &status, false, BF_OPEN_EXCLUSIVE, true);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(status, 0);
  // Exclusive mode was asked for, yet the user reports shared. Callers that keep the record on
  // error must look at the open mode, since status is 0 in both cases.
  EXPECT_EQ(reader->GetOpenMode(), BF_OPEN_SHARED);
  EXPECT_EQ(gameSave(reader), 5ul);
  EXPECT_FALSE(reader->SetProductData(kApp, kGameSave, kContentIndex, UtVariant(9ul), -1));
  EXPECT_FALSE(reader->SetProductData(kApp, Str("Other"), kContentIndex, UtVariant(9ul), -1));
  // Still 5, so the refused 9 did not reach the reader's memory either.
  EXPECT_EQ(gameSave(reader), 5ul);
  UtVariant v;
  EXPECT_FALSE(reader->GetProductData(Str("OtherApp"), kGameSave, kContentIndex, &v, -1));
  EXPECT_FALSE(SqExists(file("BFU0000\\Products\\OtherApp"))) << "a read-only record makes nothing";
  second->CloseUser(reader);
  EXPECT_TRUE(SqExists(file("BFU0000\\Log")));
  EXPECT_FALSE(second->DeleteUser(Str("Ann"), false)) << "held elsewhere";

  first->CloseUser(held);
  // The reader was closed first, so this is a new open that can take the marker, not another hold
  // on the shared user.
  BFUser* now = second->OpenUser(Str("Ann"), &status, false, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(now->GetOpenMode(), BF_OPEN_EXCLUSIVE);
  second->CloseUser(now);
}

TEST_F(UserStoreTest, MarkersLeftByADeadInstanceAreTakenOver) {
  int status;
  BFUserDatabase* db = open();
  // Opening and closing once makes the record's folder, which must exist before a leftover Log can
  // be put into it.
  db->CloseUser(db->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false));
  // What an instance that died leaves: markers nobody has open.
  SqWriteFile(file("BFU0000\\Log"), "");
  SqWriteFile(file("AddingUser"), "");
  BFUser* ann = db->OpenUser(Str("Ann"), &status, false, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(status, 0);
  db->CloseUser(ann);
  EXPECT_FALSE(SqExists(file("BFU0000\\Log")));
  // AddUser writes only the row in the table. The record's folder is made by OpenUser with create
  // set, which is why the next open without it fails with -5.
  EXPECT_EQ(db->AddUser(Str("Bo")), 0);
  EXPECT_FALSE(SqExists(file("AddingUser")));
  EXPECT_EQ(db->OpenUser(Str("Bo"), &status, false, BF_OPEN_EXCLUSIVE, false), nullptr);
  EXPECT_EQ(status, -5) << "a row whose record was never made";
  BFUser* bo = db->OpenUser(Str("Bo"), &status, true, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(bo, nullptr) << "asked to create the user, the record is made";
  db->CloseUser(bo);

  // A marker that a live instance holds open is not taken.
  HANDLE live = CreateFileA(file("AddingUser").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  // Share mode 0 keeps every other open out until CloseHandle. CREATE_NEW also fails if the file
  // exists, so this confirms that the AddUser above removed its marker.
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  EXPECT_EQ(db->AddUser(Str("Cy")), BF_ADD_IN_PROGRESS);
  EXPECT_FALSE(db->DeleteUser(Str("Bo"), false));
  CloseHandle(live);
  // Ann and Bo: Cy was not added and Bo was not deleted while the marker was held.
  EXPECT_EQ(rowsOnDisk().size(), 2u);
  // CloseHandle leaves the file in place, so this deletion also has to take over a marker that
  // nobody has open.
  EXPECT_TRUE(db->DeleteUser(Str("Bo"), false));
}

TEST_F(UserStoreTest, ReservedAndUnsafeNamesAreRefused) {
  int status;
  BFUserDatabase* db = open();
  // Besides separators and "..", the list holds names Windows treats specially: device names,
  // which stay reserved with an extension as in "lpt1.txt", and a trailing dot, which Windows
  // drops, so that "dot." and "dot" would meet in one folder.
  for (const char* name : {"gLoBaLUsEr", "", "..", "a/b", "a\\b", "x:y", "CON", "lpt1.txt", "dot.", "tab\t"}) {
    EXPECT_LT(db->AddUser(Str(name)), 0) << name;
    EXPECT_EQ(db->OpenUser(Str(name), &status, true, BF_OPEN_EXCLUSIVE, false), nullptr) << name;
  }
  EXPECT_TRUE(rowsOnDisk().empty());

  // The global record is open at this point, so the lookup by name below would have something to
  // return if the name were let through.
  BFUser* global = db->OpenGlobalUser(&status, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(db->OpenUser(Str("gLoBaLUsEr"), &status, false, BF_OPEN_EXCLUSIVE, false), nullptr)
      << "no player reaches the global record by its name";

  BFUser* ann = db->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(ann, nullptr);
  UtVariant one(1ul);
  EXPECT_FALSE(ann->SetProductData(Str(".."), kGameSave, kContentIndex, one, -1));
  // "Scores:Week1" is accepted in another test, so the colon is not what is refused here; the ".."
  // between the colons is.
  EXPECT_FALSE(ann->SetProductData(kApp, Str("A:..:B"), kContentIndex, one, -1));
  EXPECT_FALSE(ann->SetProductData(kApp, Str("A/B"), kContentIndex, one, -1));
  // Row 1048576 lies beyond the accepted range and -2 below it, while -1 is the value for no
  // particular row. Row 5 of the same record is accepted further down, which shows that the row
  // number caused these two refusals.
  EXPECT_FALSE(ann->SetProductData(kApp, kGameSave, kContentIndex, one, 1 << 20));
  EXPECT_FALSE(ann->SetProductData(kApp, kGameSave, kContentIndex, one, -2));
  EXPECT_FALSE(ann->SetAttribute(Str("..\\..\\x"), kContentIndex, one, -1));
  EXPECT_TRUE(ann->SetProductData(kApp, kGameSave, kContentIndex, one, 5));
  db->CloseUser(ann);
  db->CloseUser(global);

  BFUserDatabase outside(Str(".."), Str("BFRecords"), R0_LOC_TEMP_ID, true);
  EXPECT_FALSE(outside.HasStore());
  BFUserDatabase nested(Str(company), Str("a/b"), R0_LOC_TEMP_ID, true);
  EXPECT_FALSE(nested.HasStore());
}

TEST_F(UserStoreTest, RowsOfOtherRecordsAreNeverOpened) {
  // A table whose rows name the global record, the table itself, and one
  // record twice: none of them is opened, and nothing is removed.
  open();
  {
    UtString directory = Str(company);
    // The table is written directly, past the checks of BFUserDatabase, since AddUser would not
    // produce such rows. The block ends this UtData before a new database object reads the saved
    // table.
    UtData store(R0_LOC_TEMP_ID, &directory, Str("BFRecords"), false, false);
    UtDict* table = store.FindContainer(nullptr, Str("BFU.idx"));
    ASSERT_NE(table, nullptr);
    const char* rows[][2] = {{"G", "BFUGlobalUser"}, {"T", "BFU.idx"}, {"Up", ".."}, {"A", "BFU0007"}, {"B", "BFU0007"}};
    for (long row = 0; row < 5; ++row) {
      store.SetValue(table, ATOM_USER_NAME, UtVariant(Str(rows[row][0])), row);
      store.SetValue(table, ATOM_DATA_NAME, UtVariant(Str(rows[row][1])), row);
    }
    ASSERT_EQ(store.Save(table), 0);
  }
  BFUserDatabase* db = open();
  int status;
  for (const char* name : {"G", "T", "Up", "A", "B"}) {
    // "A" is refused as well as "B": with BFU0007 in two rows, neither counts as its owner, not
    // even the first. DeleteUser follows the same rule, so all five rows are still there at the
    // end.
    EXPECT_EQ(db->OpenUser(Str(name), &status, false, BF_OPEN_EXCLUSIVE, false), nullptr) << name;
    EXPECT_EQ(status, BF_NO_USER_TABLE) << name;
    EXPECT_FALSE(db->DeleteUser(Str(name), true)) << name;
  }
  EXPECT_EQ(rowsOnDisk().size(), 5u);
}

TEST_F(UserStoreTest, AHalfWrittenRowIsRolledBack) {
  open();
  {
    // A table whose DATA_NAME column holds numbers: the name of a new row
    // cannot be written there.
    UtString directory = Str(company);
    UtData store(R0_LOC_TEMP_ID, &directory, Str("BFRecords"), false, false);
    UtDict* table = store.FindContainer(nullptr, Str("BFU.idx"));
    ASSERT_NE(table, nullptr);
    store.SetValue(table, ATOM_USER_NAME, UtVariant(Str("Old")), 0);
    // The number 5 fixes the column's type, so writing a text name for Bea fails after her row has
    // been started. The checks then look for her both in the database object and on disk.
    store.SetValue(table, ATOM_DATA_NAME, UtVariant(5ul), 0);
    ASSERT_EQ(store.Save(table), 0);
  }
  BFUserDatabase* db = open();
  EXPECT_LT(db->AddUser(Str("Bea")), 0);
  EXPECT_FALSE(db->UserExists(Str("Bea")));
  EXPECT_TRUE(db->UserExists(Str("Old")));
  ASSERT_EQ(rowsOnDisk().size(), 1u);
  EXPECT_EQ(rowsOnDisk()[0].first, "Old");
}

TEST_F(UserStoreTest, AFailedSaveLeavesThePreviousRecordsReadable) {
  int status;
  BFUserDatabase* db = open();
  BFUser* ann = db->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
  BFUser* global = db->OpenGlobalUser(&status, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(ann, nullptr);
  ASSERT_NE(global, nullptr);
  ASSERT_TRUE(ann->SetProductData(kApp, kGameSave, kContentIndex, UtVariant(1ul), -1));
  EXPECT_EQ(BFUserDatabase::SaveUsers(ann, global), 0);

  ASSERT_TRUE(ann->SetProductData(kApp, kGameSave, kContentIndex, UtVariant(2ul), -1));
  // Marks the global user as changed so that SaveUsers has work to do for it. Otherwise a clean
  // flag afterwards would prove nothing.
  global->SetDirty();
  // A handle with share mode 0 on the record's file makes its replacement fail, while the file
  // keeps the value 1 from the save before.
  HANDLE blocker = CreateFileA(file("BFU0000\\Products\\BFApp\\GameSave").c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  EXPECT_LT(BFUserDatabase::SaveUsers(ann, global), 0) << "the current user's failure, not the global user's 0";
  EXPECT_FALSE(global->IsDirty()) << "the global user was still saved";
  CloseHandle(blocker);

  BFUserDatabase* other = open();
  // Shared mode gets in although ann is held exclusively by the other object. It reads the disk,
  // hence 1, while ann still has 2 in memory.
  BFUser* reader = other->OpenUser(Str("Ann"), &status, false, BF_OPEN_SHARED, false);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(gameSave(reader), 1ul);
  other->CloseUser(reader);
  EXPECT_TRUE(ann->IsDirty()) << "the change waits for the next save";
  EXPECT_EQ(ann->Save(), 0);
  db->CloseUser(ann);
  db->CloseUser(global);
}

TEST_F(UserStoreTest, TheGlobalUserKeepsWhatItHas) {
  int status;
  BFUserDatabase* db = open();
  BFUser* global = db->OpenGlobalUser(&status, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(global->SetAttribute(Str("Settings"), kContentIndex, UtVariant(6ul), -1));
  db->CloseUser(global);
  // The Products folder is removed between two opens. The next open must make it again and leave
  // the Settings attribute, which is stored outside it, at 6.
  SqRemoveTree(file("BFUGlobalUser\\Products"));

  BFUserDatabase* again = open();
  global = again->OpenGlobalUser(&status, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(status, 0);
  UtVariant v;
  EXPECT_TRUE(global->GetAttribute(Str("Settings"), kContentIndex, &v, -1));
  EXPECT_EQ(v.GetU32(), 6ul);
  EXPECT_TRUE(SqIsDirectory(file("BFUGlobalUser\\Products")));
  again->CloseUser(global);
}

TEST_F(UserStoreTest, DeletionKeepsOpenRecordsAndNumbersMoveOn) {
  int status;
  BFUserDatabase* db = open();
  BFUser* ann = db->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
  ASSERT_NE(ann, nullptr);
  EXPECT_FALSE(db->DeleteUser(Str("Ann"), false)) << "open in this program";
  EXPECT_TRUE(db->UserExists(Str("Ann")));
  db->CloseUser(ann);
  EXPECT_TRUE(db->DeleteUser(Str("Ann"), false));
  EXPECT_FALSE(db->UserExists(Str("Ann")));
  EXPECT_FALSE(SqExists(file("BFU0000")));
  EXPECT_FALSE(db->DeleteUser(Str("Ann"), false));

  EXPECT_EQ(db->AddUser(Str("Bo")), 0);
  // Ann had number 0, so Bo gets BFU0001 from the same object even though BFU0000 is free again.
  // The new object counts from 0 and finds BFU0000 free, so Cy gets it.
  EXPECT_EQ(open()->AddUser(Str("Cy")), 0);
  EXPECT_EQ(rowsOnDisk(), (std::vector<std::pair<std::string, std::string>>{{"Bo", "BFU0001"}, {"Cy", "BFU0000"}}))
      << "this program moves on; a new one starts at 0 and skips the names in use";

  // An iterator without a store must be done at once, not fail.
  BFUserIterator none(nullptr);
  none.First();
  EXPECT_TRUE(none.IsDone());
}

// Adds users from two processes at once: this program runs itself a second
// time with the child's test selected.
const char kChildVariable[] = "SQ_USER_STORE_CHILD";
const int kUsersEach = 6;

// Runs in both processes with different prefixes. There is no retry, so an open that loses out to
// the other process fails the test. An ASSERT here ends only this function, not its caller.
void AddUsers(const std::string& company, const char* prefix) {
  BFUserDatabase db(Str(company), Str("BFRecords"), R0_LOC_TEMP_ID, true);
  ASSERT_TRUE(db.HasStore());
  for (int i = 0; i < kUsersEach; ++i) {
    int status = 1;
    std::string name = prefix + std::to_string(i);
    BFUser* user = db.OpenUser(Str(name), &status, true, BF_OPEN_EXCLUSIVE, false);
    ASSERT_NE(user, nullptr) << name << " " << status;
    db.CloseUser(user);
  }
}

TEST(UserStoreChild, AddsUsers) {
  char company[MAX_PATH];
  // Without the variable this is an ordinary run of all tests, and there is no store to work on. A
  // plain TEST is used so that no fixture clears the folder the parent is using.
  if (!GetEnvironmentVariableA(kChildVariable, company, sizeof company)) GTEST_SKIP() << "run by TwoProcessesAddAtOnce";
  ASSERT_TRUE(R0InitMultiByte());
  ASSERT_TRUE(R0LocationsStaticInit());
  AddUsers(company, "Child");
}

TEST_F(UserStoreTest, TwoProcessesAddAtOnce) {
  // The store is created before the child starts, so both processes work on an existing one.
  open();
  SetEnvironmentVariableA(kChildVariable, company.c_str());
  std::string command = "\"" + SqProgramPath() + "\" --gtest_filter=UserStoreChild.AddsUsers --gtest_brief=1";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child;
  // The child inherits a copy of the environment as it is now, which is why the variable is set
  // just before and can be cleared right after.
  BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableA(kChildVariable, nullptr);
  ASSERT_TRUE(started);
  // The child is not waited for until this is done, so the two runs can overlap.
  AddUsers(company, "Parent");
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 120000), WAIT_OBJECT_0);
  // Starts as a failure, so a failed GetExitCodeProcess cannot look like success.
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(code, 0u);

  auto rows = rowsOnDisk();
  std::set<std::string> names, dataNames;
  for (auto& [name, data] : rows) {
    names.insert(name);
    dataNames.insert(data);
  }
  // Six users from each process make 12 rows. An update lost between the processes would leave
  // fewer.
  EXPECT_EQ(rows.size(), size_t(2 * kUsersEach));
  EXPECT_EQ(names.size(), rows.size()) << "no row twice";
  EXPECT_EQ(dataNames.size(), rows.size()) << "no record shared";
  // A child that skipped its test would also exit with 0, so its names are looked up here.
  for (int i = 0; i < kUsersEach; ++i) {
    EXPECT_TRUE(names.count("Parent" + std::to_string(i)));
    EXPECT_TRUE(names.count("Child" + std::to_string(i)));
  }
}

}  // namespace
