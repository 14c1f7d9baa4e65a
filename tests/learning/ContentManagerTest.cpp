// Content requests over a content store made through UtData: items reach
// the format's container with the sublevel's parameters and the skill's
// prompts, an Assessment spreads its items evenly over the skills, a
// practice in order at its first sublevel draws only there, stored items
// come round again only after every item was used, skills that have
// nothing to give end the request instead of looping, and containers are
// found by their id, decorated or not.
#include "CMActivity.h"
#include "CMContentRecord.h"
#include "ContentManager.h"
#include "GenRandom.h"
#include "LMLesson.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqTestFiles.h"
#include "ContentFixtures.h"
#include "TallyTestAccess.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

// Several tests rest on this size: three items asked of one group never exhaust it, two draws of
// two use it up exactly, and a share of six has to reuse some of it.
constexpr unsigned long kItemsPerGroup = 4;

// An item's id tells where it came from: skill * 1000 + sublevel * 10 + n.
unsigned long ItemId(unsigned long skill, unsigned long subLevel, unsigned long n) {
  // Skill 4, sublevel 2, n 1 gives 4021 plus the flag. Once Draw has taken the flag off, id / 1000
  // is the skill (4) and id / 10 is skill and sublevel together (402). This needs n below 10 and
  // sublevels below 100.
  return CM_GENERATED_ID | (skill * 1000 + subLevel * 10 + n);
}

// One skill of a lesson with its range of sublevels. An end of 0 stands for the last sublevel, and
// a start above the end leaves nothing to draw.
struct SkillRow {
  unsigned long skill, start, end;
};

// Each test gets a freshly written store on disk, a manager opened on it and a facade that points
// to that manager. MakeLesson then sets the lesson that the following Draw calls use.
class ContentManagerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    root = SqTestFolder("sqdraw");
    // Stores are opened by a location id plus a folder name below it, so the last part of the path
    // is needed alone. Without a backslash, npos + 1 wraps to 0 and the whole string is kept.
    leaf = root.substr(root.rfind('\\') + 1);
    // A run that ended before TearDown may have left its folder, and old items would mix with the
    // new ones.
    SqRemoveTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
    MakeStore();
    UtString folder = Str(leaf);
    ASSERT_EQ(manager.Initialize(R0_LOC_TEMP_ID, &folder, Str("ManagedContent"), true), 0);
    TallyTestAccess::SetContentManager(facade, &manager);
  }
  void TearDown() override {
    // The facade was only given the address of the fixture's manager, so the link is cut before
    // the members are destroyed.
    TallyTestAccess::Detach(facade);
    SqRemoveTree(root);
  }

  // Skills 1:2:3:4 to 1:2:3:6 with level 1 (LevelID 12) of three sublevels,
  // each sublevel one stored group of four multiple-choice items; skill
  // 1:2:3:7 lists only a level 2, which has no directory.
  void MakeStore() {
    // Below SkillTree/1/2/3/<skill>, the file <skill>.utd holds the level table. The items lie in
    // 12/12_Groups/<groupId>.utd under tsMCContent, and 12/12_tsLevel.utd holds the LevelMap that
    // ties sublevels to groups and carries the parameters.
    UtString folder = Str(leaf);
    UtData store(R0_LOC_TEMP_ID, &folder, Str("ManagedContent"), true, false);
    // The last argument makes a dynamic container when true and a static one when false. The
    // lookup test at the end depends on this difference.
    UtDict* topic = store.CreateContainer(nullptr, Str("SkillTree"), true);
    for (const char* id : {"1", "2", "3"}) topic = store.CreateContainer(topic, Str(id), true);
    for (unsigned long skill = 4; skill <= 7; ++skill) {
      UtDict* directory = store.CreateContainer(topic, UtString(skill), true);
      UtData levels;
      levels.SetValue(nullptr, ATOM_Level, UtVariant(skill == 7 ? 2ul : 1ul), 0);
      levels.SetValue(nullptr, ATOM_LevelID, UtVariant(12ul), 0);
      levels.SetValue(nullptr, ATOM_MinSubLevelQuestions, UtVariant(5ul), 0);
      UtDict* file = store.CreateContainer(directory, Str(std::to_string(skill) + ".utd"), false);
      store.SetValue(store.CreateContainer(file, Str("tsSkill"), false), ATOM_tsSkillLevels, UtVariant(levels), 0);
      // Skill 7 keeps its level row but gets no level directory, groups or map. Lessons here ask
      // for level 1, which it does not list either.
      if (skill == 7) continue;
      UtDict* level = store.CreateContainer(directory, Str("12"), true);
      UtDict* groups = store.CreateContainer(level, Str("12_Groups"), true);
      UtData subLevels;
      for (unsigned long k = 1; k <= 3; ++k) {
        // Skill 4 and sublevel 2 give group 402, the same number that id / 10 yields for the items
        // of that group.
        unsigned long groupId = skill * 100 + k;
        UtData groupRows;
        groupRows.SetValue(nullptr, ATOM_GroupID, UtVariant(groupId), 0);
        groupRows.SetValue(nullptr, ATOM_ContentFormatNameK, UtVariant((unsigned long)ATOM_MCContent), 0);
        // Sublevels count from 1 and rows from 0, hence the row k - 1 for all three columns.
        subLevels.SetValue(nullptr, ATOM_SubLevel, UtVariant(k), long(k) - 1);
        subLevels.SetValue(nullptr, ATOM_SubLevelID, UtVariant(skill * 10 + k), long(k) - 1);
        subLevels.SetValue(nullptr, ATOM_tsGroup, UtVariant(groupRows), long(k) - 1);
        UtDict* group = store.CreateContainer(groups, Str(std::to_string(groupId) + ".utd"), false);
        UtDict* items = store.CreateContainer(group, Str("tsMCContent"), false);
        for (unsigned long n = 0; n < kItemsPerGroup; ++n) {
          store.SetValue(items, ATOM_ContentItemID, UtVariant(ItemId(skill, k, n)), long(n));
          store.SetValue(items, ATOM_Text, UtVariant(Str("item " + std::to_string(n))), long(n));
        }
      }
      // A parameter is stored as a row of name, type and value. The first test expects this one
      // back as a column named AMax holding 9.
      UtData params;
      params.SetValue(nullptr, ATOM_Parameter, UtVariant(Str("AMax")), 0);
      params.SetValue(nullptr, ATOM_ValueType, UtVariant(Str("Number")), 0);
      params.SetValue(nullptr, ATOM_ValueNumber, UtVariant(9l), 0);
      UtDict* map = store.CreateContainer(store.CreateContainer(level, Str("12_tsLevel.utd"), false), Str("LevelMap"), false);
      store.SetValue(map, ATOM_tsSubLevel, UtVariant(subLevels), 0);
      store.SetValue(map, TallyAtom("tsMCParams"), UtVariant(params), 0);
    }
    MakeAdditionSkill(store, topic);
    // Two containers share the id Ab12, one dynamic and one static, so a lookup by id has to
    // respect the kind it is asked for.
    store.CreateContainer(nullptr, Str("Ab12_Decorated"), true);
    store.CreateContainer(nullptr, Str("Ab12_Static.utd"), false);
    // The manager opens the folder by name and never sees this object, so the store must be saved
    // before SetUp initializes the manager.
    ASSERT_EQ(store.Save(), 0);
  }

  // Builds a lesson from a single lesson row, with one nested row per skill. The fixture owns the
  // result, so the returned pointer is good only until the next call.
  LMLesson* MakeLesson(const char* type, const std::vector<SkillRow>& skills, unsigned long frequency = 0) {
    UtData rows, info;
    for (size_t i = 0; i < skills.size(); ++i) {
      // Subject 1, topic 2 and subtopic 3 match the directories 1/2/3 of the store; only the skill
      // and its sublevels vary.
      const std::pair<uint32_t, unsigned long> values[] = {
          {ATOM_SubjectID, 1}, {ATOM_TopicID, 2}, {ATOM_SubTopicID, 3}, {ATOM_SkillID, skills[i].skill},
          {ATOM_Level, 1},     {ATOM_StartSubLevel, skills[i].start}, {ATOM_EndSubLevel, skills[i].end}};
      for (const auto& [key, value] : values) info.SetValue(nullptr, key, UtVariant(value), long(i));
    }
    rows.SetValue(nullptr, ATOM_LessonNumber, UtVariant(1ul), 0);
    rows.SetValue(nullptr, ATOM_LessonType, UtVariant(Str(type)), 0);
    rows.SetValue(nullptr, ATOM_MasteredSubLevelFrequency, UtVariant(frequency), 0);
    // Without skills the column is left out altogether, rather than stored as an empty table.
    if (!skills.empty()) rows.SetValue(nullptr, ATOM_tslsSkillInfo, UtVariant(info), 0);
    lesson.reset(new LMLesson(&facade, &rows, 0, Str("1:1")));
    UtData activity;
    // The activity's format is what sends the items to the tsMCContent container that Draw reads.
    activity.SetValue(nullptr, ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent), 0);
    CMActivityInfo activityInfo;
    activityInfo.Load(&activity, nullptr, 0);
    lesson->SetActivityInfo(activityInfo);
    return lesson.get();
  }

  // The ids the last request delivered, in row order.
  std::vector<unsigned long> Draw(int32_t count, bool unique = false) {
    // All draws of a test share one result table. The tests count on a request replacing the rows
    // of the one before, or old ids would be read again.
    CMContentRequest request{lesson.get(), count, uint8_t(unique), &result, R0MemoryGetHeapID()};
    delivered = manager.GetContent(request);
    std::vector<unsigned long> ids;
    // A request that delivers nothing may leave no container; the loop is then skipped and the
    // list stays empty.
    UtDict* items = result.FindContainer(nullptr, Str("tsMCContent"));
    for (uint32_t row = 0; items && row < result.GetRowCount(items); ++row)
      ids.push_back(*result.GetU32Ref(items, ATOM_ContentItemID, long(row)) & ~CM_GENERATED_ID);
    return ids;
  }

  std::string root, leaf;
  ContentManager manager;
  TALLY facade;
  // Declared after the facade whose address it was given, so it is destroyed first.
  std::unique_ptr<LMLesson> lesson;
  UtData result;
  int32_t delivered = 0;
};

TEST_F(ContentManagerTest, ItemsReachTheFormatsContainerWithParametersAndPrompts) {
  MakeLesson("Practice (Unordered)", {{4, 2, 2}});
  std::vector<unsigned long> ids = Draw(3);
  EXPECT_EQ(delivered, 3);
  ASSERT_EQ(ids.size(), 3u);
  for (unsigned long id : ids) EXPECT_EQ(id / 10, 402ul) << id << ": skill 4, sublevel 2";
  UtDict* items = result.FindContainer(nullptr, Str("tsMCContent"));
  ASSERT_NE(items, nullptr);
  // Row 2 is the last of the three items, which shows that the parameters are not just attached to
  // the first.
  UtData* params = result.GetDataRef(items, ATOM_tsContentParams, 2);
  ASSERT_NE(params, nullptr);
  UtVariant amax;
  EXPECT_EQ(params->GetValue(nullptr, TallyAtom("AMax"), amax, -1).GetS32Value(), 9l);
  EXPECT_EQ(result.GetValueType(items, ATOM_tsContentPrompts), uint32_t(UT_TYPE_UTDATA));

  MakeLesson("Practice (Unordered)", {});
  EXPECT_TRUE(Draw(3).empty());
  EXPECT_EQ(delivered, 0) << "a lesson without skills";
}

TEST_F(ContentManagerTest, AnAssessmentGivesEverySkillItsShareAndTheRestAtRandom) {
  MakeLesson("Assessment", {{4, 1, 3}, {5, 1, 3}, {6, 1, 3}});
  // Seven items over three skills make two each with one left over. Which skill gets the extra one
  // is random, so the shares are sorted before they are compared.
  std::vector<unsigned long> ids = Draw(7);
  EXPECT_EQ(delivered, 7);
  std::map<unsigned long, int> perSkill;
  for (unsigned long id : ids) ++perSkill[id / 1000];
  std::vector<int> shares;
  for (const auto& [skill, count] : perSkill) shares.push_back(count);
  std::sort(shares.begin(), shares.end());
  EXPECT_EQ(shares, (std::vector<int>{2, 2, 3}));
}

TEST_F(ContentManagerTest, SkillsWithNothingToGiveEndTheRequest) {
  // Skill 7's level is not in the tree; skill 5 asks up to sublevel 0,
  // which means the last; skill 4's range is reversed.
  struct Case {
    const char* type;
    std::vector<SkillRow> skills;
    int32_t count, expected;
  } cases[] = {{"Assessment", {{4, 1, 1}, {7, 1, 0}}, 6, 3},  // skill 4 has 4 items: its 3 come, 7 gives none
               {"Assessment", {{4, 2, 2}, {5, 1, 1}}, 12, 12},  // a group of 4 goes round again for 6
               {"Practice (Unordered)", {{7, 1, 0}}, 5, 0},
               {"Exposure", {{4, 3, 1}}, 5, 0},
               {"Assessment", {{5, 1, 0}}, 6, 6}};
  // An Assessment splits the count first: 6 over two skills is 3 each, so a skill with nothing to
  // give costs its 3 and the other skill does not make up for them.
  for (const Case& c : cases) {
    MakeLesson(c.type, c.skills);
    Draw(c.count);
    EXPECT_EQ(delivered, c.expected) << c.type << " " << c.count;
  }
}

TEST_F(ContentManagerTest, PracticeInOrderAtItsStartDrawsOnlyThere) {
  MakeLesson("Practice in Order", {{4, 1, 3}}, 100);
  // The frequency of 100 for mastered sublevels must not matter here: the range starts at sublevel
  // 1, so no earlier one exists to go back to.
  std::vector<unsigned long> ids = Draw(4);
  ASSERT_EQ(ids.size(), 4u);
  for (unsigned long id : ids) EXPECT_EQ(id / 10, 401ul) << id;
}

TEST_F(ContentManagerTest, StoredItemsComeRoundAgainOnlyAfterAllWereUsed) {
  MakeLesson("Review", {{6, 3, 3}});
  std::set<unsigned long> seen;
  // Two requests of two use up the group of four. What was used must therefore be remembered from
  // one request to the next.
  for (int request = 0; request < 2; ++request)
    for (unsigned long id : Draw(2)) EXPECT_TRUE(seen.insert(id).second) << id << " came again";
  EXPECT_EQ(seen.size(), kItemsPerGroup);
  for (unsigned long id : Draw(2)) EXPECT_EQ(seen.count(id), 1u) << "the group's items again";
}

TEST_F(ContentManagerTest, AGeneratedGroupDeliversItsGeneratorsItems) {
  // Skill 8 is not among those the loop in MakeStore writes, which end at 7; its items come from a
  // generator instead of stored rows.
  MakeLesson("Practice (Unordered)", {{8, 1, 1}});
  CMContentRequest request{lesson.get(), 3, 0, &result, R0MemoryGetHeapID()};
  EXPECT_EQ(manager.GetContent(request), 3);
  UtDict* items = result.FindContainer(nullptr, Str("tsMCContent"));
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(result.GetRowCount(items), 3u);
  for (long row = 0; row < 3; ++row) {
    UtData* base = result.GetDataRef(items, ATOM_tsBase, row);
    UtData* answers = result.GetDataRef(items, ATOM_tsAnswers, row);
    ASSERT_TRUE(base && answers) << row;
    const UtString* question = base->GetStringRef(nullptr, ATOM_Text, 0);
    ASSERT_NE(question, nullptr);
    const std::string text = SqTextOf(*question);
    long a = 0, b = 0;
    // The result 2 means that both numbers were read, so the sum can be worked out from the
    // question's own text.
    ASSERT_EQ(std::sscanf(text.c_str(), "%ld + %ld =", &a, &b), 2) << text;
    EXPECT_TRUE(a >= 1 && a <= 5 && b >= 1 && b <= 5) << text;
    std::string correct;
    // The right answer may stand in any row, so it is found by its flag and then compared with the
    // sum.
    for (uint32_t k = 0; k < answers->GetRowCount(nullptr); ++k) {
      UtVariant flag;
      answers->GetValue(nullptr, ATOM_CorrectAnswer, flag, long(k));
      const UtString* answer = answers->GetStringRef(nullptr, ATOM_Text, long(k));
      if (flag.GetU32Value() && answer) correct = SqTextOf(*answer);
    }
    EXPECT_EQ(correct, std::to_string(a + b)) << text;
    EXPECT_NE(result.GetDataRef(items, ATOM_tsContentParams, row), nullptr) << "finished like a stored item";
  }
}

// One scripted source decides the draw as it decides the generators: a
// source that always gives v takes skill v % 3 and sublevel v % 3 + 1 for
// every item of an unordered practice over three skills.
TEST_F(ContentManagerTest, AScriptedSourceDecidesTheSkillsAndSublevels) {
  struct Case {
    int value;
    unsigned long skillAndSubLevel;  // of every item: skill * 100 + sublevel
  } cases[] = {{0, 401}, {4, 502}, {2, 603}};
  for (const Case& c : cases) {
    // The source gets the address of this local, as a lambda without captures can reach it only
    // through the user pointer. The local must live until the source is reset.
    int value = c.value;
    GenSetRandomSource([](void* user) { return *static_cast<int*>(user); }, &value);
    MakeLesson("Practice (Unordered)", {{4, 1, 3}, {5, 1, 3}, {6, 1, 3}});
    std::vector<unsigned long> ids = Draw(4);
    // Reset before the assertion below, which would leave the test early and let the next tests
    // run with a pointer to a dead local.
    GenSetRandomSource(nullptr, nullptr);
    ASSERT_EQ(ids.size(), 4u) << c.value;
    for (unsigned long id : ids) EXPECT_EQ(id / 10, c.skillAndSubLevel) << "source " << c.value << ": " << id;
  }
}

TEST_F(ContentManagerTest, ContainersAreFoundByExactNameThenByTheirId) {
  ContentManager lookups;
  UtString folder = Str(leaf);
  ASSERT_EQ(lookups.Initialize(R0_LOC_TEMP_ID, &folder, Str("ManagedContent"), true), 0);
  UtDict* tree = lookups.FindNamedContainer(nullptr, Str("SkillTree"), true);
  ASSERT_NE(tree, nullptr) << "by its exact name";
  UtDict* decorated = lookups.FindNamedContainer(nullptr, Str("aB12"), true);
  ASSERT_NE(decorated, nullptr) << "the id before the first _, any case";
  UtString name;
  EXPECT_EQ(SqTextOf(lookups.GetContentStore()->GetName(decorated, name)), "Ab12_Decorated");
  // The same id now has to find Ab12_Static.utd, since a static container is asked for.
  UtDict* file = lookups.FindNamedContainer(nullptr, Str("AB12"), false);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(lookups.GetContentStore()->IsDynamicContainer(file)) << "static when a static one is asked for";
  EXPECT_EQ(lookups.FindNamedContainer(nullptr, Str("Ab1"), true), nullptr) << "the whole id before the _";
}

}  // namespace
