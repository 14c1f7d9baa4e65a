// Content-item lists in a content store on disk, one group container per
// hundred list ids; parameter rows that name lists and items; and the
// references of request items, where generated texts are never looked up.
// The content store lies in a folder of the test's own below the temporary
// folder; no content archive is loaded, so no stored item resolves.
#include "CMContentItem.h"
#include "CMContentRecord.h"
#include "CMRecordField.h"
#include "ContentManager.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqTestFiles.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

class ContentListTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    root = SqTestFolder("sqcontent");
    // An interrupted run can leave the folder behind, and CreateDirectoryA fails on a folder that
    // exists, so it is cleared first.
    SqRemoveTree(root);
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    // Stores are opened by a location id and a folder name below it, not by a full path. This
    // takes what follows the last backslash of root.
    leaf = Str(root.substr(root.rfind('\\') + 1));
  }
  // The stores and managers are locals of the test bodies, so they are destroyed before the folder
  // is removed.
  void TearDown() override { SqRemoveTree(root); }

  // Lists 257 ("Fruit": 11, 12, 13) and 299 (empty) in group 200, list 99
  // ("Pets": 5) in group 0.
  void writeStore() {
    UtData store(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), true, false);
    UtDict* content = store.CreateContainer(nullptr, Str("Content"), true);
    UtDict* lists = store.CreateContainer(content, Str("Lists"), true);
    // The group is the list id rounded down to a hundred: 257 and 299 both go to 200, and 99 goes
    // to 0. The two lists of group 200 share a table, so they need different rows.
    addList(store, lists, "200", 257, "Fruit", {11, 12, 13}, 0);
    addList(store, lists, "200", 299, "Nothing", {}, 1);
    addList(store, lists, "0", 99, "Pets", {5}, 0);
    // The managers in the tests open the store from disk, so nothing written above reaches them
    // without this save.
    ASSERT_EQ(store.Save(), 0);
  }
  void addList(UtData& store, UtDict* lists, const char* group, unsigned long id, const char* name,
               std::vector<unsigned long> items, long row) {
    // Group 200 is asked for twice, and the second call must get the existing container and table
    // back. Otherwise list 299 would not stand beside 257 in the same table.
    UtDict* container = store.CreateContainer(lists, Str(group), true);
    UtDict* table = store.CreateContainer(container, Str("tsCIList"), false);
    ASSERT_NE(table, nullptr);
    UtData listItems;
    for (size_t i = 0; i < items.size(); ++i) CMSetU32Field(&listItems, nullptr, ATOM_ContentItemID, items[i], long(i));
    CMSetU32Field(&store, table, ATOM_CIListID, id, row);
    CMSetStringField(&store, table, ATOM_ListName, Str(name), row);
    // The items form a table of their own inside one cell of the list's row. For a list without
    // items the cell is still written, with an empty table.
    CMSetDataField(&store, table, ATOM_tsListItems, listItems, row);
  }

  std::string root;
  UtString leaf;
};

// The result of the lookup is ignored, so a missing list and an empty one both give an empty
// vector. Tests that care about the difference call CMGetContentListItems themselves.
std::vector<unsigned long> ItemsOf(uint32_t listId) {
  UtDict items;
  CMGetContentListItems(listId, &items);
  std::vector<unsigned long> ids;
  for (auto& [index, id] : items) ids.push_back(id.GetU32());
  return ids;
}

TEST_F(ContentListTest, ListsAreFoundInTheirGroupOfAHundred) {
  writeStore();
  ContentManager manager;
  // The CM functions below take no manager argument; they work on the store opened here, so this
  // has to come first.
  ASSERT_EQ(manager.Initialize(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), false), 0);

  // Starting at -1 shows that the 0 checked below was written by the call.
  long row = -1;
  UtDict* table = CMFindContentList(257, &row);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(row, 0);
  UtString path;
  EXPECT_EQ(SqTextOf(manager.GetContentStore()->GetPath(table, path)), "/Content/Lists/200/tsCIList");
  EXPECT_EQ(ItemsOf(257), (std::vector<unsigned long>{11, 12, 13}));
  EXPECT_EQ(ItemsOf(99), (std::vector<unsigned long>{5}));
  UtDict none;
  EXPECT_FALSE(CMGetContentListItems(299, &none)) << "a list without items";
  // 250 rounds down to group 200, which exists but has no such row, while 1000 leads to a group
  // that is not there. Both end in false, like the empty list.
  EXPECT_FALSE(CMGetContentListItems(250, &none)) << "no such list in its group";
  EXPECT_FALSE(CMGetContentListItems(1000, &none)) << "no such group";

  UtString name("kept", R0_STRING_ANSI);
  CMGetContentListName(99, &name);
  EXPECT_EQ(SqTextOf(name), "Pets");
  CMGetContentListName(1000, &name);
  EXPECT_EQ(SqTextOf(name), "Pets") << "unchanged for a missing list";
}

TEST_F(ContentListTest, AStoreWithoutListsAndNamesThatAreNoFileNames) {
  { UtData store(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), true, false); }
  ContentManager manager;
  EXPECT_EQ(manager.Initialize(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), false), -5);
  // The first call failed with -5 for want of lists, yet it counts: a second call on the same
  // manager is turned down with -1.
  EXPECT_EQ(manager.Initialize(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), false), -1) << "one store only";
  long row;
  EXPECT_EQ(CMFindContentList(257, &row), nullptr);

  ContentManager outside;
  // A name with a path separator in it is refused, so a store name can't lead out of its folder.
  EXPECT_EQ(outside.Initialize(R0_LOC_TEMP_ID, &leaf, Str("..\\x"), false), -5);
}

TEST_F(ContentListTest, ParameterRowsResolveListsInListOrder) {
  writeStore();
  ContentManager manager;
  ASSERT_EQ(manager.Initialize(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), false), 0);
  UtData rows;
  CMSetStringField(&rows, nullptr, ATOM_ValueType, Str("CI List"), 0);
  CMSetU32Field(&rows, nullptr, ATOM_ValueCIList, 299, 0);
  // A number row has nothing to look up and must not spoil the result for the whole table.
  CMSetStringField(&rows, nullptr, ATOM_ValueType, Str("Number"), 1);
  EXPECT_TRUE(CMResolveParameterRows(&rows)) << "an empty list resolves";
  UtData* list = rows.GetDataRef(nullptr, ATOM_tsList, 0);
  ASSERT_NE(list, nullptr);
  // An empty list still gets its tsList cell, with no rows in it.
  EXPECT_EQ(list->GetRowCount(nullptr), 0u);

  // Only the list id of row 0 changes, and the same table is resolved again. The result is false
  // this time, but the tsList cell must be there all the same.
  CMSetU32Field(&rows, nullptr, ATOM_ValueCIList, 257, 0);
  EXPECT_FALSE(CMResolveParameterRows(&rows)) << "its items are not in any archive";
  list = rows.GetDataRef(nullptr, ATOM_tsList, 0);
  ASSERT_NE(list, nullptr);

  UtData item;
  CMSetStringField(&item, nullptr, ATOM_ValueType, Str("CI"), 0);
  CMSetU32Field(&item, nullptr, ATOM_ValueCI, 11, 0);
  EXPECT_FALSE(CMResolveParameterRows(&item));
}

// A multiple-choice item: question and answers with the given ids.
UtData MCItem(unsigned long question, std::vector<unsigned long> answers) {
  // Builds the nested shape that ResolveMCContent expects: a tsMCContent container whose tsBase
  // cell holds the question and whose tsAnswers cell holds one row per answer.
  UtData result, base, rows;
  UtDict* container = result.CreateContainer(nullptr, Str("tsMCContent"), false);
  CMSetStringField(&base, nullptr, ATOM_Text, Str("2 + 2"), 0);
  CMSetU32Field(&base, nullptr, ATOM_ContentItemID, question, 0);
  for (size_t i = 0; i < answers.size(); ++i) {
    CMSetStringField(&rows, nullptr, ATOM_Text, Str(std::to_string(i)), long(i));
    CMSetU32Field(&rows, nullptr, ATOM_ContentItemID, answers[i], long(i));
    // The first answer is marked correct with 1, the others with 0.
    CMSetU32Field(&rows, nullptr, ATOM_CorrectAnswer, i == 0, long(i));
  }
  CMSetDataField(&result, container, ATOM_tsBase, base, 0);
  CMSetDataField(&result, container, ATOM_tsAnswers, rows, 0);
  return result;
}

TEST(ContentRecordTest, GeneratedTextsAreNeverResolved) {
  // This test does not use the fixture, so it drops any item index an earlier test may have left.
  CMFreeContentItemIndex();
  // Ids with the top bit set belong to generated texts. With no archive loaded a lookup would
  // fail, so the true result below shows that none was needed.
  UtData generated = MCItem(0x80000064, {0x80000000, 0x80000001});
  UtDict* container = generated.FindContainer(nullptr, Str("tsMCContent"));
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(ResolveMCContent(&generated, container, 0));
  UtVariant v;
  UtData* base = generated.GetDataRef(container, ATOM_tsBase, 0);
  EXPECT_EQ(SqTextOf(base->GetValue(nullptr, ATOM_Text, v, 0).GetUtString()), "2 + 2");

  // A stored question that cannot be resolved keeps its text, and the
  // answers stay as written.
  UtData stored = MCItem(7, {8, 0x80000001});
  container = stored.FindContainer(nullptr, Str("tsMCContent"));
  EXPECT_FALSE(ResolveMCContent(&stored, container, 0));
  base = stored.GetDataRef(container, ATOM_tsBase, 0);
  // The id 7 has no top bit, so it was looked up and not found. The failed lookup must leave the
  // id in place.
  EXPECT_EQ(base->GetValue(nullptr, ATOM_ContentItemID, v, 0).GetU32(), 7ul);
  UtData* answers = stored.GetDataRef(container, ATOM_tsAnswers, 0);
  EXPECT_EQ(SqTextOf(answers->GetValue(nullptr, ATOM_Text, v, 0).GetUtString()), "0");

  UtData empty;
  UtDict* none = empty.CreateContainer(nullptr, Str("tsMCContent"), false);
  EXPECT_FALSE(ResolveMCContent(&empty, none, 0)) << "no question";
  // The same empty container passes as a sequence, since a missing question only counts against
  // multiple-choice content.
  EXPECT_TRUE(ResolveSeqContent(&empty, none, 0));
}

}  // namespace
