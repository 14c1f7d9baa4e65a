// One question's road through the whole library, as the game walks it: the
// facade configured from its INI section, the curriculum and content read
// from stores on disk, a round with one item answered wrongly, the game's
// own save, and all of it found again by a new facade over the same user
// store. Content and lessons lie in one folder of the test's own, the user
// records in another.
#include "TallyFacade.h"

#include "BFUser.h"
#include "ContentFixtures.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "RKRoundLog.h"
#include "SqTestFiles.h"
#include "TallyAtoms.h"
#include "UtData.h"
#include "UtDict.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Takes std::string so that names built at run time and literals both fit. The text is read as
// ANSI up to its first null character.
UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

// Each test gets freshly written stores and an INI section that points to them, so a facade here
// needs no dictionary. The two folders are kept apart because content is only read by the tests
// while user records are written and read back.
class RoadTest : public ::testing::Test {
protected:
  // Runs once before the first SetUp, which already works with strings and location IDs.
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  // The order matters: folder names first, then leftovers removed, then the INI section, and the
  // stores last, inside the emptied content folder.
  void SetUp() override {
    contentRoot = SqTestFolder("sqroad");
    usersRoot = SqTestFolder("sqroadusers");
    // Clearing here as well as in TearDown covers a run that was broken off. Old user records
    // would add rounds to the counts the tests check.
    for (const std::string& folder : {contentRoot, usersRoot}) SqRemoveTree(folder);
    CreateDirectoryA(contentRoot.c_str(), nullptr);
    const std::string ini = SqProgramIni();
    const std::string temp = std::to_string(R0_LOC_TEMP_ID);
    // Both locations are the temporary folder, given as the decimal text of its ID, and the leaf
    // names pick the folder below it. No store names are given, so "Lessons" and "ManagedContent"
    // below must match the names the library uses by default.
    const std::pair<const char*, std::string> keys[] = {{"ContentLoc", temp},
                                                        {"ContentSubPath", Leaf(contentRoot)},
                                                        {"UserRecordsLoc", temp},
                                                        {"CompanyName", Leaf(usersRoot)}};
    for (const auto& [key, value] : keys) WritePrivateProfileStringA("TALLY", key, value.c_str(), ini.c_str());
    MakeLessonsStore();
    MakeContentStore();
  }
  void TearDown() override {
    // A null key removes the whole TALLY section and leaves other sections of the program's INI
    // file alone, so later tests start without these settings.
    WritePrivateProfileStringA("TALLY", nullptr, nullptr, SqProgramIni().c_str());
    for (const std::string& folder : {contentRoot, usersRoot}) SqRemoveTree(folder);
  }

  // The text after the last backslash: "C:\Temp\sqroad" gives "sqroad". Without a backslash rfind
  // gives npos, npos + 1 wraps to 0, and the whole text is returned.
  static std::string Leaf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

  // Pack 1 of the product "Road" with two packets of two lessons each;
  // every lesson practises the skill 1:2:3:8. The second lesson of a
  // packet plays the activity 7, which the pack lists twice; the first
  // plays one that the pack does not list.
  void MakeLessonsStore() {
    // The store object is local and goes away on return, so the facade has to open what Save wrote
    // to disk.
    UtString folder = Str(Leaf(contentRoot));
    UtData store(R0_LOC_TEMP_ID, &folder, Str("Lessons"), true, false);
    // The inner call makes the level and the outer one the record in it. In this method the last
    // argument is true for levels such as Product or Activities, and false for the .utd names and
    // the containers inside them.
    UtDict* product =
        store.CreateContainer(store.CreateContainer(nullptr, Str("Product"), true), Str("tsProduct.utd"), false);
    // The pass mark for rounds, in percent. The product name beside it is what GetAppName answers
    // when no AppName is configured, and it is also part of the path to a user's lesson state.
    store.SetValue(product, ATOM_MasteryPercentage, UtVariant(80ul), 0);
    store.SetValue(product, ATOM_ProductName, UtVariant(Str("Road")), 0);
    UtDict* pack = store.CreateContainer(nullptr, Str("1"), true);
    UtDict* activities =
        store.CreateContainer(store.CreateContainer(pack, Str("Activities"), true), Str("tsActivities.utd"), false);
    // Activity 7 stands in rows 0 and 2 with another one between them, so a lookup has to go
    // through the whole list to find the last. Activity 11, which the first lessons use, is left
    // out on purpose.
    const std::pair<unsigned long, const char*> activityRows[] = {{7, "Early"}, {9, "Other"}, {7, "Chase"}};
    for (long row = 0; row < 3; ++row) {
      store.SetValue(activities, ATOM_lsActivityID, UtVariant(activityRows[row].first), row);
      store.SetValue(activities, ATOM_ActivityName, UtVariant(Str(activityRows[row].second)), row);
    }
    UtDict* productPack =
        store.CreateContainer(store.CreateContainer(pack, Str("LessonPackets"), true), Str("tsProductPack.utd"), false);
    // Both tables are built in memory and then stored as the value of a single field. The skill
    // table is the same for all four lessons.
    UtData packets, skills;
    const std::pair<uint32_t, unsigned long> skill[] = {{ATOM_SubjectID, 1}, {ATOM_TopicID, 2},
                                                         {ATOM_SubTopicID, 3}, {ATOM_SkillID, 8},
                                                         {ATOM_Level, 1},     {ATOM_StartSubLevel, 1},
                                                         {ATOM_EndSubLevel, 1}};
    // Every column goes into row 0, so this is one skill: address 1:2:3:8 at level 1, with a
    // sublevel range from 1 to 1.
    for (const auto& [key, value] : skill) skills.SetValue(nullptr, key, UtVariant(value), 0);
    for (unsigned long p = 1; p <= 2; ++p) {
      // Packet numbers start at 1 and rows at 0.
      packets.SetValue(nullptr, ATOM_LessonPacketNumber, UtVariant(p), long(p) - 1);
      packets.SetValue(nullptr, ATOM_Description, UtVariant(Str("Packet " + std::to_string(p))), long(p) - 1);
      UtDict* file = store.CreateContainer(pack, Str(std::to_string(p) + ".utd"), false);
      UtDict* packet = store.CreateContainer(file, Str("tsLessonPacket"), false);
      store.SetValue(packet, ATOM_LessonPacketNumber, UtVariant(p), -1);
      UtDict* lessons = store.CreateContainer(packet, Str("tslsLesson"), false);
      for (long row = 0; row < 2; ++row) {
        store.SetValue(lessons, ATOM_LessonNumber, UtVariant((unsigned long)(row + 1)), row);
        // Packet and row can be read off the ID: packet 1, row 0 gives 100, and packet 2, row 1
        // gives 201. The tests rely on this to tell which lesson was logged.
        store.SetValue(lessons, ATOM_lsLessonID, UtVariant((unsigned long)(100 * p + row)), row);
        store.SetValue(lessons, ATOM_LessonName, UtVariant(Str("Lesson " + std::to_string(row + 1))), row);
        store.SetValue(lessons, ATOM_LessonType, UtVariant(Str("Practice (Unordered)")), row);
        // Row 0 gets the unlisted activity 11 and row 1 the listed 7.
        store.SetValue(lessons, ATOM_DefaultActivityID, UtVariant(row ? 7ul : 11ul), row);
        store.SetValue(lessons, ATOM_tslsSkillInfo, UtVariant(skills), row);
      }
    }
    // The packet list is stored after the loop because only then does it hold both rows.
    store.SetValue(productPack, ATOM_PackNumber, UtVariant(1ul), 0);
    store.SetValue(productPack, ATOM_tsLessonPacket, UtVariant(packets), 0);
    // A result of 0 means the store was written. Without this check a failed save would show up
    // later as a puzzling Initialize failure.
    ASSERT_EQ(store.Save(), 0);
  }

  // The content lists and the skill 1:2:3:8, whose one sublevel (id 81)
  // draws from an addition generator.
  void MakeContentStore() {
    UtString folder = Str(Leaf(contentRoot));
    UtData store(R0_LOC_TEMP_ID, &folder, Str("ManagedContent"), true, false);
    // The lists container is created and left empty.
    store.CreateContainer(store.CreateContainer(nullptr, Str("Content"), true), Str("Lists"), true);
    UtDict* subTopic = store.CreateContainer(nullptr, Str("SkillTree"), true);
    // Each new container becomes the parent of the next, which gives SkillTree:1:2:3. The skill
    // itself, 8, is added below that by the content fixture.
    for (const char* id : {"1", "2", "3"}) subTopic = store.CreateContainer(subTopic, Str(id), true);
    MakeAdditionSkill(store, subTopic);
    ASSERT_EQ(store.Save(), 0);
  }

  // Only the content format is filled in; it matches the tsMCContent table the tests look for in
  // the drawn content. The lesson to connect to comes from the facade's current place, not from
  // here.
  static CMActivityInfo ChaseActivity() {
    UtData row;
    row.SetValue(nullptr, ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent), 0);
    CMActivityInfo info;
    info.Load(&row, nullptr, 0);
    return info;
  }

  // Reads one element of an array kept in row 0. An element that is missing or not unsigned gives
  // 0xDEAD, which fails the comparisons below even after masking: 0xDEAD & 0xFFF is 0xEAD, not 0.
  static unsigned long Element(UtData* data, uint32_t key, uint32_t element) {
    UtVariant value;
    data->GetArrayElementValue(nullptr, value, key, 0, element);
    return value.GetType() == UT_TYPE_ULONG ? value.GetU32() : 0xDEADul;
  }

  std::string contentRoot, usersRoot;
};

TEST_F(RoadTest, OneWrongAnswerIsKeptWithThePlaceAndTheGamesSave) {
  {
    // This first facade lives in a block of its own. It is destroyed before the second one starts,
    // so what is found later has been through the disk.
    TALLY tally;
    ASSERT_TRUE(tally.Initialize(false, false));
    UtString app;
    tally.GetAppName(&app);
    EXPECT_EQ(SqTextOf(app), "Road") << "the content names the product";
    ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
    ASSERT_TRUE(tally.SetCurrentLessonPacket(2));
    ASSERT_TRUE(tally.SetCurrentLesson(2));

    CMActivityConnection* chase = tally.ConnectActivity(ChaseActivity(), nullptr, nullptr);
    ASSERT_NE(chase, nullptr);
    tally.BeginRound(chase);
    // The count goes both ways: it asks for 3 items and comes back with the number drawn.
    long count = 3;
    UtData items;
    tally.GetContent(chase, &count, &items, false);
    ASSERT_EQ(count, 3);
    UtDict* questions = items.FindContainer(nullptr, Str("tsMCContent"));
    ASSERT_NE(questions, nullptr);
    // Each question row holds a nested table in tsBase, and the question's text is a field of that
    // inner table.
    UtData* base = items.GetDataRef(questions, ATOM_tsBase, 0);
    ASSERT_NE(base, nullptr);
    const UtString* question = base->GetStringRef(nullptr, ATOM_Text, 0);
    ASSERT_NE(question, nullptr);
    long a = 0, b = 0;
    // Two converted numbers prove the form "a + b". The trailing "=" does not affect the count, so
    // it is not checked by this line.
    ASSERT_EQ(std::sscanf(SqTextOf(*question).c_str(), "%ld + %ld =", &a, &b), 2) << SqTextOf(*question);

    // The hero picks a wrong orb: the first item's skill and sublevel fail.
    const UtString* skill = items.GetStringRef(questions, ATOM_SkillAddress, 0);
    // Skill and sublevel are taken from the drawn item, as a game would do, and not from
    // constants. Both pointers refer to data held by items, which has to stay in scope while they
    // are used.
    const unsigned long* subLevel = items.GetU32Ref(questions, ATOM_SubLevelID, 0);
    ASSERT_TRUE(skill && subLevel);
    EXPECT_EQ(SqTextOf(*skill), "1:2:3:8");
    EXPECT_TRUE(tally.SetResultFailure(chase, *skill, 1, uint32_t(*subLevel)));
    // Starts as true so that the false expected below must have been written by EndRound.
    bool intervention = true;
    EXPECT_FALSE(tally.EndRound(chase, false, &intervention)) << "one wrong answer masters nothing";
    EXPECT_FALSE(intervention);

    // The game's own values go under a sub-path, apart from the lesson results. They are signed,
    // and the type is checked again when they are read back.
    EXPECT_TRUE(tally.SetProductValue(Str("GameSave"), Str("contentIndex"), UtVariant(2l), -1, false));
    EXPECT_TRUE(tally.SetProductValue(Str("GameSave"), Str("levelIndex"), UtVariant(5l), -1, false));
    tally.DisconnectActivity(chase);
  }

  TALLY tally;
  ASSERT_TRUE(tally.Initialize(false, false));
  ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
  // This facade was never given a packet or lesson. The place can only come from Ann's record.
  EXPECT_EQ(tally.GetCurrentProductPack(), 1u);
  EXPECT_EQ(tally.GetCurrentLessonPacket(), 2u);
  EXPECT_EQ(tally.GetLesson(), 2u);

  const std::pair<const char*, long> saved[] = {{"contentIndex", 2}, {"levelIndex", 5}};
  for (const auto& [key, value] : saved) {
    UtVariant read;
    EXPECT_TRUE(tally.GetProductValue(Str("GameSave"), Str(key), &read, -1, false)) << key;
    // A value of another type turns into -1, which equals neither saved number.
    EXPECT_EQ(read.GetType() == UT_TYPE_SLONG ? read.GetS32() : -1l, value) << key;
  }

  // The round: no successes and one failure, not completed, 0 percent.
  BFUser* user = tally.GetCurrentUser();
  ASSERT_NE(user, nullptr);
  // The path names the product, and the state adds pack 1 and packet 2.
  UtString lessons = Str("Lessons:Road"), state = Str("State:1:2");
  UtDict* packet = user->GetContainer("Curriculum", &lessons, nullptr, &state);
  ASSERT_NE(packet, nullptr);
  // Lesson 2 is in row 1, since rows start at 0.
  UtData* performance = user->GetStore()->GetDataRef(packet, ATOM_Performance, 1);
  ASSERT_NE(performance, nullptr);
  ASSERT_EQ(performance->GetRowCount(nullptr), 1u);
  // The failure count sits at the low end of the word: one failure and no success give exactly 1.
  EXPECT_EQ(Element(performance, ATOM_Stats, 0), 0x00000001ul);
  // The mask keeps the low 12 bits, which hold the outcome. The bits above them are left out of
  // the comparison.
  EXPECT_EQ(Element(performance, ATOM_Results, 0) & 0xFFFul, 0ul) << "not completed, not passed, 0 percent";
  // The array grows by one element a round, so a size of 1 also shows that disconnecting and
  // reopening added none.
  EXPECT_EQ(performance->GetArraySize(nullptr, ATOM_Stats, 0), 1u) << "one round only";
}

TEST_F(RoadTest, TheLessonsActivityWordsAndLessonLogLineComeThroughTheFacade) {
  TALLY tally;
  ASSERT_TRUE(tally.Initialize(false, false));
  ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
  ASSERT_TRUE(tally.SetCurrentLessonPacket(2));
  CMActivityInfo info;
  // Selecting a packet puts its first lesson in place, so there is a lesson here although none was
  // chosen. Its activity 11 has no row in the pack's list.
  EXPECT_FALSE(tally.GetActivityInfo(&info)) << "lesson 1's activity is not listed";
  ASSERT_TRUE(tally.SetCurrentLesson(2));
  ASSERT_TRUE(tally.GetActivityInfo(&info));
  UtString name;
  info.GetActivityName(&name);
  EXPECT_EQ(SqTextOf(name), "Chase") << "the last row of the activity wins";

  // The program's own word for an operator reaches the generated questions.
  UtDict words;
  // The words are handed over before content is drawn, because the question text is put together
  // during GetContent.
  words[ATOM_Add] = UtVariant(Str("plus"));
  tally.SetGeneratorStrings(words);
  CMActivityConnection* chase = tally.ConnectActivity(ChaseActivity(), nullptr, nullptr);
  ASSERT_NE(chase, nullptr);
  long count = 1;
  UtData items;
  tally.GetContent(chase, &count, &items, false);
  ASSERT_EQ(count, 1);
  UtData* base = items.GetDataRef(items.FindContainer(nullptr, Str("tsMCContent")), ATOM_tsBase, 0);
  ASSERT_NE(base, nullptr);
  const UtString* question = base->GetStringRef(nullptr, ATOM_Text, 0);
  ASSERT_NE(question, nullptr);
  // The spaces show that the word stands between the operands where " + " would be.
  EXPECT_NE(SqTextOf(*question).find(" plus "), std::string::npos) << SqTextOf(*question);

  // Round one has 1 right and 1 wrong, round two 1 right. That makes 2 * 100 / 3, cut down to 66.
  for (int round = 0; round < 2; ++round) {
    tally.BeginRound(chase);
    tally.SetResultSuccess(chase, Str("1:2:3:8"), 1, 81);
    if (round == 0) tally.SetResultFailure(chase, Str("1:2:3:8"), 1, 81);
    // Null is allowed when the caller has no interest in the intervention flag.
    tally.EndRound(chase, true, nullptr);
  }
  tally.DisconnectActivity(chase);
  tally.WriteLessonLog(2);

  // The log is looked up by product name and user. First must be called before the line is read,
  // and the iterator is deleted by the caller.
  LessonLogIterator* log = CreateLessonLogIterator(Str("Road"), tally.GetCurrentUser());
  ASSERT_NE(log, nullptr);
  log->First();
  ASSERT_FALSE(log->AtEnd());
  EXPECT_EQ(log->GetLessonID(), 201u);
  EXPECT_EQ(log->GetCumulativePct(), 66u) << "2 right of 3 over both rounds";
  log->Next();
  EXPECT_TRUE(log->AtEnd()) << "only lesson 2 was written";
  delete log;
}

}  // namespace
