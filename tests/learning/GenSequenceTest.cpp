// Number, letter and list sequences with their blanks, and multiple-choice
// items from content-item lists. The lists lie in a content store of the
// test's own below the temporary folder; no content archive is loaded, so
// list items qualify by list membership alone.
#include "CMContentItem.h"
#include "CMRecordField.h"
#include "ContentManager.h"
#include "GenShuffledOrder.h"
#include "GenTestRows.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// One written sequence, copied out of the result. texts and ids run in parallel, one entry per
// element; blanks holds positions counted from 1, in the order they were stored.
struct Run_ {
  std::vector<std::string> texts;
  std::vector<unsigned long> ids;
  std::vector<unsigned long> blanks;
};

// Adds the reading of sequences to the row fixture. Runs works on the result and container left by
// the last call, so it has to be called before the next one replaces them.
class GenSequenceTest : public GenRowTest {
protected:
  // The runs of the last entry call.
  std::vector<Run_> Runs() {
    std::vector<Run_> runs;
    for (uint32_t row = 0; row < result.GetRowCount(container); ++row) {
      Run_ run;
      UtData* items = result.GetDataRef(container, ATOM_tsSeqItems, long(row));
      UtData* blanks = result.GetDataRef(container, ATOM_tsSeqBlankPos, long(row));
      // A row without either table fails the test but is skipped, so the rows after it are still
      // read and the returned vector is shorter than the row count.
      if (!items || !blanks) {
        ADD_FAILURE() << "row " << row << " lacks its items or blanks";
        continue;
      }
      for (uint32_t i = 0; i < items->GetRowCount(nullptr); ++i) {
        unsigned long number = 0, id = 0;
        CMGetU32Field(items, nullptr, ATOM_SequenceNum, long(i), &number);
        CMGetU32Field(items, nullptr, ATOM_ContentItemID, long(i), &id);
        // Elements are numbered from 1 in row order, and the blank positions refer to these
        // numbers.
        EXPECT_EQ(number, i + 1);
        const UtString* text = items->GetStringRef(nullptr, ATOM_Text, long(i));
        // A missing text is stored as an empty string, which keeps texts and ids the same length.
        run.texts.push_back(text ? Text(*text) : "");
        run.ids.push_back(id);
      }
      // The positions are not sorted, because tests compare their order too: blanks at the end are
      // expected as 6, 5.
      for (uint32_t b = 0; b < blanks->GetRowCount(nullptr); ++b) {
        unsigned long position = 0;
        CMGetU32Field(blanks, nullptr, ATOM_SequenceNum, long(b), &position);
        run.blanks.push_back(position);
      }
      runs.push_back(run);
    }
    return runs;
  }
  // Fixes the answer counts and the content kind, so that sequence tests vary only the entry, the
  // row and the number of runs.
  long RunSeq(GenEntry entry, const std::vector<Param>& row, long count) {
    return Run(entry, row, count, Counts(1, 0, 1, 1), ATOM_SeqContent);
  }
};

// Builds the fields shared by all sequence rows and appends the generator's own. Equal bounds fix
// a value: 3 and 3 give runs of three elements.
std::vector<Param> Shape(const char* blanksAt, long lengthBegin, long lengthEnd, long blanksBegin, long blanksEnd,
                         std::vector<Param> more) {
  std::vector<Param> row = {T("BlanksAt", blanksAt),           N("SeqLengthRangeBegin", lengthBegin),
                            N("SeqLengthRangeEnd", lengthEnd),  N("NumBlanksRangeBegin", blanksBegin),
                            N("NumBlanksRangeEnd", blanksEnd)};
  row.insert(row.end(), more.begin(), more.end());
  return row;
}

std::vector<Param> Numbers(long begin, long end, long step, long multiple) {
  return {N("NumberRangeBegin", begin), N("NumberRangeEnd", end), N("Step", step), N("StartMultiple", multiple)};
}

TEST_F(GenSequenceTest, NumberRunsStepFromANewStart) {
  ASSERT_EQ(RunSeq(NumberSequenceGenerate, Shape("Begin", 3, 3, 1, 1, Numbers(0, 100, 10, 10)), 12), 12);
  auto runs = Runs();
  for (size_t r = 0; r < runs.size(); ++r) {
    ASSERT_EQ(runs[r].texts.size(), 3u);
    long start = std::atol(runs[r].texts[0].c_str());
    // The highest start is 70, which gives 70, 80, 90. A start of 80 would reach 100, the end of
    // the range.
    EXPECT_TRUE(start % 10 == 0 && start >= 0 && start <= 70) << start;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(std::atol(runs[r].texts[i].c_str()), start + 10 * long(i));
      // The expected id is the position with the top bit set: the second element has 0x80000002.
      EXPECT_EQ(runs[r].ids[i], 0x80000000ul | (i + 1));
    }
    // Only neighbours are compared. Twelve runs share the eight possible starts 0, 10 and so on up
    // to 70, so a start must come back later.
    if (r > 0) {
      EXPECT_NE(runs[r].texts[0], runs[r - 1].texts[0]) << "two runs in a row share a start";
    }
    EXPECT_EQ(runs[r].blanks, std::vector<unsigned long>{1});
  }
  // A length range of 5..6 always gives 5; a begin of 3 rises to 5.
  ASSERT_EQ(RunSeq(NumberSequenceGenerate, Shape("Begin", 5, 6, 1, 1, Numbers(3, 100, 5, 5)), 6), 6);
  for (const Run_& run : Runs()) {
    EXPECT_EQ(run.texts.size(), 5u);
    long start = std::atol(run.texts[0].c_str());
    EXPECT_TRUE(start >= 5 && start % 5 == 0) << start;
  }
}

TEST_F(GenSequenceTest, LetterRunsStayInTheirRange) {
  ASSERT_EQ(RunSeq(LetterSequenceGenerate, Shape("End", 5, 5, 2, 2, {T("LetterRangeBegin", "A"), T("LetterRangeEnd", "Z")}), 20), 20);
  for (const Run_& run : Runs()) {
    ASSERT_EQ(run.texts.size(), 5u);
    // T is the last start accepted: it gives T, U, V, W, X, so a run never reaches Y or Z.
    EXPECT_TRUE(run.texts[0] >= "A" && run.texts[0] <= "T") << run.texts[0];
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(run.texts[i][0], run.texts[0][0] + char(i));
    // Blanks at the end are listed from the last element backwards.
    EXPECT_EQ(run.blanks, (std::vector<unsigned long>{5, 4}));
  }
}

TEST_F(GenSequenceTest, BlanksLieWhereAsked) {
  struct Case {
    const char* at;
    long length, blanks;
    std::vector<unsigned long> positions;  // empty: checked below
  } cases[] = {
      {"End", 6, 2, {6, 5}},
      {"Middle", 6, 2, {3, 4}},
      {"Middle", 1, 1, {1}},
      {"Middle", 6, 5, {2, 3, 4, 5, 6}},
      {"Begin", 4, 3, {1, 2, 3}},
      {"Random", 4, 4, {1, 2, 3, 4}},  // as many blanks as elements
      {"Disjoint", 3, 3, {}},
      {"Disjoint", 3, 5, {}},  // more blanks than elements
      {"Random", 7, 2, {}},
  };
  // When the blanks cannot be centred exactly, the spare element stays in front: 5 blanks in 6
  // elements lie at 2 to 6, while 2 blanks in 6 lie evenly at 3 and 4.
  for (const Case& c : cases) {
    // Equal bounds pin the length and the number of blanks to the case, and the wide number range
    // leaves room for every length in the table.
    auto row = Shape(c.at, c.length, c.length, c.blanks, c.blanks, Numbers(0, 1000, 1, 1));
    ASSERT_EQ(RunSeq(NumberSequenceGenerate, row, 5), 5) << c.at;
    for (const Run_& run : Runs()) {
      if (!c.positions.empty()) {
        // The order counts as well as the positions, even for "Random" with every element blank,
        // which must come out ascending.
        EXPECT_EQ(run.blanks, c.positions) << c.at << " " << c.length;
        continue;
      }
      // Positions that are not fixed are held to three rules: no repeats, the right number, and
      // inside the run.
      std::set<unsigned long> distinct(run.blanks.begin(), run.blanks.end());
      EXPECT_EQ(distinct.size(), run.blanks.size()) << c.at;
      // Blanks are cut to the number of elements: 5 blanks asked of 3 elements give 3.
      EXPECT_EQ(long(run.blanks.size()), std::min(c.blanks, c.length)) << c.at;
      for (unsigned long p : run.blanks) EXPECT_TRUE(p >= 1 && p <= unsigned(c.length)) << c.at << " " << p;
    }
  }
}

TEST_F(GenSequenceTest, RowsThatCannotWorkWriteNothing) {
  struct Case {
    const char* what;
    GenEntry entry;
    std::vector<Param> row;
  } cases[] = {
      {"letters shorter than the run", LetterSequenceGenerate,
       Shape("End", 5, 5, 1, 1, {T("LetterRangeBegin", "A"), T("LetterRangeEnd", "C")})},
      {"letters exactly as long as the run", LetterSequenceGenerate,
       Shape("End", 5, 5, 1, 1, {T("LetterRangeBegin", "A"), T("LetterRangeEnd", "F")})},
      {"letters backwards", LetterSequenceGenerate,
       Shape("End", 2, 2, 1, 1, {T("LetterRangeBegin", "Z"), T("LetterRangeEnd", "A")})},
      {"numbers shorter than the run", NumberSequenceGenerate, Shape("End", 5, 5, 1, 1, Numbers(0, 3, 1, 1))},
      {"step 0", NumberSequenceGenerate, Shape("End", 3, 3, 1, 1, Numbers(0, 30, 0, 1))},
      {"start multiple 0", NumberSequenceGenerate, Shape("End", 3, 3, 1, 1, Numbers(0, 30, 1, 0))},
      {"no BlanksAt", NumberSequenceGenerate, {N("SeqLengthRangeEnd", 3), N("NumBlanksRangeEnd", 1)}},
      {"length range inverted", NumberSequenceGenerate, Shape("End", 5, 3, 1, 1, Numbers(0, 30, 1, 1))},
      {"list that does not exist", ListSequenceGenerate,
       Shape("End", 2, 2, 1, 1, {N("List", 4242), N("ItemRangeBegin", 1), N("ItemRangeEnd", 3)})},
  };
  // The two generators treat a tight range differently. Letters A to F are refused for a run of
  // five, while the numbers 0 to 3 below still give a run of three.
  for (const Case& c : cases) EXPECT_EQ(RunSeq(c.entry, c.row, 3), 0) << c.what;
  // The row is a usable one; it writes nothing because the call leaves out the sequence content
  // kind.
  EXPECT_EQ(Run(NumberSequenceGenerate, Shape("End", 3, 3, 1, 1, Numbers(0, 30, 1, 1)), 3, Counts(1, 0, 1, 1)), 0)
      << "multiple-choice content";

  // A start range that holds only the previous start still gives runs.
  ASSERT_EQ(RunSeq(NumberSequenceGenerate, Shape("End", 3, 3, 1, 1, Numbers(0, 3, 1, 1)), 3), 3);
  // 0 is the only start that fits, as 1, 2, 3 would reach the end of the range. The rule against
  // repeating the previous start has to give way here.
  for (const Run_& run : Runs()) EXPECT_EQ(run.texts, (std::vector<std::string>{"0", "1", "2"}));
}

// Lists in a store ------------------------------------------------------------

UtString Leaf(const std::string& root) { return Str(root.substr(root.rfind('\\') + 1)); }

// Gives each test a freshly written store of five lists and a ContentManager opened on it. Item
// ids show their list: 101 to 106 belong to list 10, 201 to 203 to list 11, and so on.
class GenListTest : public GenSequenceTest {
protected:
  // GoogleTest calls this once before the first test of the suite, so the locations are ready
  // before any SetUp opens a store below the temporary folder.
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    GenSequenceTest::SetUp();
    root = SqTestFolder("sqgenlists");
    // Clears what an interrupted run left behind; CreateDirectoryA fails when the folder already
    // exists.
    SqRemoveTree(root);
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    // The store and the manager take the folder name relative to R0_LOC_TEMP_ID, not the full
    // path.
    leaf = Leaf(root);
    {
      // The inner block ends the life of this writing store before the manager opens the same one.
      UtData store(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), true, false);
      // Each container is made inside the one before it, which gives the path Content, Lists, 0,
      // tsCIList. The lists are the rows of that last table.
      UtDict* content = store.CreateContainer(nullptr, Str("Content"), true);
      UtDict* lists = store.CreateContainer(content, Str("Lists"), true);
      UtDict* group = store.CreateContainer(lists, Str("0"), true);
      UtDict* table = store.CreateContainer(group, Str("tsCIList"), false);
      AddList(store, table, 0, 10, {101, 102, 103, 104, 105, 106});  // fruit
      AddList(store, table, 1, 11, {201, 202, 203});                  // animals
      AddList(store, table, 2, 12, {301, 302, 303, 304});             // colours
      AddList(store, table, 3, 13, {401, 402});                       // tools
      AddList(store, table, 4, 14, {501, 101});                       // shares an item with fruit
      ASSERT_EQ(store.Save(), 0);
    }
    // Tests do not pass the manager to the generators; it only has to exist and be initialized
    // before a list entry runs.
    manager = new ContentManager();
    ASSERT_EQ(manager->Initialize(R0_LOC_TEMP_ID, &leaf, Str("ManagedContent"), false), 0);
  }
  void TearDown() override {
    // The manager goes before the folder it was opened on is removed, and the base fixture is torn
    // down last, the reverse of SetUp.
    delete manager;
    SqRemoveTree(root);
    GenSequenceTest::TearDown();
  }
  // Writes one list as a row: its id and a nested table with one content item per row. row is the
  // place in the table, while id is what a List field names, so the fruit list is row 0 but id 10.
  static void AddList(UtData& store, UtDict* table, long row, unsigned long id, std::vector<unsigned long> ids) {
    UtData items;
    for (size_t i = 0; i < ids.size(); ++i) CMSetU32Field(&items, nullptr, ATOM_ContentItemID, ids[i], long(i));
    CMSetU32Field(&store, table, ATOM_CIListID, id, row);
    CMSetDataField(&store, table, ATOM_tsListItems, items, row);
  }

  // Runs the list entry over a tsGenFromList record naming lists.
  long RunFromList(std::vector<unsigned long> lists, unsigned long target, long count, CMMCParams counts,
                   bool unique = false) {
    UtData fromList;
    for (size_t i = 0; i < lists.size(); ++i) {
      fromList.SetArrayElementValue(nullptr, ATOM_tsListID, UtVariant(lists[i]), 0, uint32_t(i));
    }
    // A target of 0 names no list and leaves the choice to the generator; a test that passes 10
    // expects its answers to come from list 10.
    fromList.SetValue(nullptr, ATOM_TargetListID, UtVariant(target), 0);
    content = UtData();
    content.SetValue(nullptr, ATOM_tsGenFromList, UtVariant(fromList), 0);
    // The container belongs to the result, so it is created anew each time the result is replaced.
    result = UtData();
    container = result.CreateContainer(nullptr, Str("tsMCContent"), false);
    long counter = 0;
    long written = MCContentFromListGenerate(&content, nullptr, 0, count, unique, ATOM_MCContent, &counts, false,
                                             &counter, &result, container, R0MemoryGetHeapID());
    // The counter starts at 0 and must have advanced by exactly the number of items written.
    EXPECT_EQ(counter, written);
    return written;
  }
  struct ListItem {
    unsigned long question;
    std::vector<unsigned long> correct, wrong;
  };
  std::vector<ListItem> ListItems() {
    std::vector<ListItem> out;
    for (uint32_t row = 0; row < result.GetRowCount(container); ++row) {
      ListItem item{};
      UtData* base = result.GetDataRef(container, ATOM_tsBase, long(row));
      UtData* answers = result.GetDataRef(container, ATOM_tsAnswers, long(row));
      if (!base || !answers) continue;
      // The question is the first row of the base table.
      CMGetU32Field(base, nullptr, ATOM_ContentItemID, 0, &item.question);
      for (uint32_t a = 0; a < answers->GetRowCount(nullptr); ++a) {
        // Both values are declared inside the loop, so the flag of one answer cannot carry over to
        // the next.
        unsigned long id = 0, correct = 0;
        CMGetU32Field(answers, nullptr, ATOM_ContentItemID, long(a), &id);
        CMGetU32Field(answers, nullptr, ATOM_CorrectAnswer, long(a), &correct);
        (correct ? item.correct : item.wrong).push_back(id);
      }
      out.push_back(item);
    }
    return out;
  }

  std::string root;
  UtString leaf;
  // Null until SetUp creates it, so TearDown can still delete it when an ASSERT ends SetUp early.
  ContentManager* manager = nullptr;
  UtData content;
};

// Returns the hundreds of the item id, not the list id: 104 gives 1 for list 10, and 301 gives 3
// for list 12. The shared item 101 gives 1 even when it is taken from list 14.
unsigned long ListOf(unsigned long item) { return item / 100; }

TEST_F(GenListTest, ListRunsTakeItemsInOrder) {
  auto row = Shape("End", 2, 3, 1, 1, {N("List", 10), N("ItemRangeBegin", 2), N("ItemRangeEnd", 6)});
  ASSERT_EQ(RunSeq(ListSequenceGenerate, row, 6), 6);
  for (const Run_& run : Runs()) {
    ASSERT_EQ(run.ids.size(), 2u);
    // Item positions count from 1, so position 2 is item 102. The last start is 105, whose run
    // ends with 106.
    EXPECT_TRUE(run.ids[0] >= 102 && run.ids[0] <= 105) << run.ids[0];
    EXPECT_EQ(run.ids[1], run.ids[0] + 1);
  }
  // An item range wider than the list cannot be checked: nothing.
  row = Shape("End", 2, 2, 1, 1, {N("List", 11), N("ItemRangeBegin", 1), N("ItemRangeEnd", 5)});
  EXPECT_EQ(RunSeq(ListSequenceGenerate, row, 2), 0);
}

TEST_F(GenListTest, AnswersComeFromTheListAndDistractersFromTheOthers) {
  CMMCParams counts = Counts(1, 3, 2, 5);
  ASSERT_EQ(RunFromList({10, 11, 12, 13}, 0, 3, counts), 3);
  for (const ListItem& item : ListItems()) {
    unsigned long list = ListOf(item.question);
    EXPECT_GE(item.correct.size(), 1u);
    for (unsigned long id : item.correct) {
      EXPECT_EQ(ListOf(id), list);
      EXPECT_NE(id, item.question) << "the question is no answer of itself";
    }
    EXPECT_EQ(item.wrong.size(), 3u);  // a quota of 1 from each other list
    std::set<unsigned long> from;
    for (unsigned long id : item.wrong) from.insert(ListOf(id));
    // Three distracters from three different lists means exactly one from each.
    EXPECT_EQ(from.size(), 3u);
    EXPECT_EQ(from.count(list), 0u);
  }

  // Two lists and 4 distracters: all from the other list.
  ASSERT_EQ(RunFromList({10, 12}, 10, 2, Counts(1, 4, 1, 5)), 2);
  for (const ListItem& item : ListItems()) {
    EXPECT_EQ(item.wrong.size(), 4u);
    // 3 stands for list 12. It has just four items, so each item uses the whole list.
    for (unsigned long id : item.wrong) EXPECT_EQ(ListOf(id), 3u);
  }

  // An item in two lists is never a distracter of the list it shares.
  ASSERT_GT(RunFromList({10, 14}, 10, 4, Counts(1, 1, 1, 2)), 0);
  for (const ListItem& item : ListItems()) {
    // List 14 holds 501 and 101. As 101 is also in list 10, only 501 is left to be wrong.
    for (unsigned long id : item.wrong) EXPECT_EQ(id, 501u);
  }
}

TEST_F(GenListTest, UniqueItemsStopAtTheNumberOfLists) {
  // Three items are asked for, but a unique item needs a list of its own and there are two.
  EXPECT_EQ(RunFromList({10, 12}, 0, 3, Counts(1, 1, 1, 2), true), 2);
  EXPECT_EQ(RunFromList({10, 12, 13}, 0, 1, Counts(1, 1, 1, 2), true), 1) << "one item is never cut";
}

TEST_F(GenListTest, ASingleListMakesOnlyItemsWithoutDistracters) {
  EXPECT_EQ(RunFromList({10}, 0, 2, Counts(1, 1, 1, 2)), 0);
  // Without distracters no second list is needed, so the same single list now gives both items.
  ASSERT_EQ(RunFromList({10}, 0, 2, Counts(1, 0, 2, 2)), 2);
  for (const ListItem& item : ListItems()) EXPECT_TRUE(item.wrong.empty());
  // A list that cannot give enough distracters moves on to the next, and
  // no list at all gives nothing.
  EXPECT_EQ(RunFromList({13, 11}, 0, 1, Counts(1, 5, 1, 6)), 0);
  EXPECT_EQ(RunFromList({}, 0, 2, Counts(1, 0, 1, 1)), 0);
  // Here the content has no tsGenFromList record at all, whereas the call above passes a record
  // that names no lists. The container is null as well, and the call must still return 0.
  UtData none, out;
  long counter = 0;
  CMMCParams counts = Counts(1, 0, 1, 1);
  EXPECT_EQ(MCContentFromListGenerate(&none, nullptr, 0, 2, false, ATOM_MCContent, &counts, false, &counter, &out,
                                      nullptr, R0MemoryGetHeapID()),
            0);
}

}  // namespace
