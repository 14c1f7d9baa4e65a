// The curriculum over real stores on disk: product packs found up to the
// first gap, shipped lesson files left as they were, the user's place kept
// in the user's record, lessons that stay while an activity is connected,
// rounds and their Stats and Results words, skills and their sublevel
// mastery, the lesson log, and days that stay the day the user was opened.
// The lessons, content and user stores are made through UtData in a
// folder of the test's own below the temporary folder.
#include "BFUserDatabase.h"
#include "ContentManager.h"
#include "DateIndex.h"
#include "LMLesson.h"
#include "LMSkill.h"
#include "LessonManager.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "RKRoundLog.h"
#include "RKSkillLevel.h"
#include "SqTestFiles.h"
#include "TallyTestAccess.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

// The lesson rows every packet holds: type, display name, whether the
// lesson exercises the skill 1:2:3:4 at level 1.
struct LessonRow {
  const char* type;
  const char* displayName;
};
// The row index plus 1 is the lesson number, so lesson 3 is the exposure. MakePacket reads exactly
// three rows; adding a lesson here means changing its loop too.
const LessonRow kLessons[] = {{"Practice in Order", ""}, {"Assessment", ""}, {"Exposure", "Third"}};

// Row r holds the skill 1:2:3:(4 + r), so SkillInfo(2) gives 1:2:3:4 and 1:2:3:5. A start and end
// sublevel of 0 stand for the first and the last sublevel of the skill.
UtData SkillInfo(int skills) {
  UtData info;
  for (long row = 0; row < skills; ++row) {
    const std::pair<uint32_t, unsigned long> values[] = {{ATOM_SubjectID, 1}, {ATOM_TopicID, 2},
                                                          {ATOM_SubTopicID, 3}, {ATOM_SkillID, 4 + row},
                                                          {ATOM_Level, 1},     {ATOM_StartSubLevel, 0},
                                                          {ATOM_EndSubLevel, 0}};
    for (const auto& [key, value] : values) info.SetValue(nullptr, key, UtVariant(value), row);
  }
  return info;
}

// Tests write the stores first and then let NewManager read them. A user has to be opened before
// NewManager if the manager is to find a saved place. The raw pointers belong to the fixture and
// are released in TearDown, also when a test stops at a failed assertion.
class LessonTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    root = SqTestFolder("sqlessons");
    // The stores are addressed as a folder name below R0_LOC_TEMP_ID, while the Windows calls need
    // the full path, so both forms are kept. For "C:\Temp\sqlessons" the leaf is "sqlessons".
    leaf = root.substr(root.rfind('\\') + 1);
    // A run that was broken off may have left its stores behind, and their packs or user records
    // would change what the tests find.
    SqRemoveTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
    TallyTestAccess::SetNames(facade, Str("BFApp"), Str("BF"));
    facade.SetMasteryPercentage(80);  // what a curriculum without its own percentage gives
  }
  // The order matters. The real clock comes back first, the facade lets go of its pointers before
  // their objects are deleted, the manager goes before the content and the user it worked with,
  // and the user is closed through the database that opened it before that database is deleted.
  void TearDown() override {
    RKSetClock(nullptr);
    TallyTestAccess::Detach(facade);
    delete manager;
    delete content;
    if (user) database->CloseUser(user);
    delete database;
    SqRemoveTree(root);
  }

  // Writes one folder for each pack number, with two packets of three lessons each; numbers may
  // leave gaps. A mastery of 0 leaves out the product container altogether, and with it the
  // percentage and the name "Sums".
  void MakeLessonsStore(const std::vector<unsigned long>& packs, unsigned long mastery = 90) {
    UtString folder = Str(leaf);
    UtData store(R0_LOC_TEMP_ID, &folder, Str("Lessons"), true, false);
    if (mastery) {
      // The last argument of CreateContainer is true for the containers above a .utd name, and
      // false for that name and whatever lies below it. The same holds in MakePacket and
      // MakeContentStore.
      UtDict* product = store.CreateContainer(store.CreateContainer(nullptr, Str("Product"), true),
                                              Str("tsProduct.utd"), false);
      store.SetValue(product, ATOM_MasteryPercentage, UtVariant(mastery), 0);
      store.SetValue(product, ATOM_ProductName, UtVariant(Str("Sums")), 0);
    }
    for (unsigned long number : packs) {
      UtDict* pack = store.CreateContainer(nullptr, UtString(number), true);
      UtDict* activities =
          store.CreateContainer(store.CreateContainer(pack, Str("Activities"), true), Str("tsActivities.utd"), false);
      store.SetValue(activities, ATOM_lsActivityID, UtVariant(7ul), 0);
      UtDict* productPack =
          store.CreateContainer(store.CreateContainer(pack, Str("LessonPackets"), true), Str("tsProductPack.utd"), false);
      UtData packets;
      // Packet numbers count from 1 and rows from 0, so packet 2 is described in row 1. The table
      // is filled completely before it is put into the product pack.
      for (unsigned long p = 1; p <= 2; ++p) {
        packets.SetValue(nullptr, ATOM_LessonPacketNumber, UtVariant(p), long(p) - 1);
        packets.SetValue(nullptr, ATOM_Description, UtVariant(Str("Packet " + std::to_string(p))), long(p) - 1);
        MakePacket(store, pack, p);
      }
      store.SetValue(productPack, ATOM_PackNumber, UtVariant(number), 0);
      store.SetValue(productPack, ATOM_tsLessonPacket, UtVariant(packets), 0);
    }
    // A failed assertion returns from this helper only. The calling test is marked as failed but
    // goes on with its next line.
    ASSERT_EQ(store.Save(), 0);
  }

  // Lesson ids are 100 * number + row: packet 2 has the ids 200, 201 and 202. They repeat in every
  // pack, so an id alone does not tell the pack.
  static void MakePacket(UtData& store, UtDict* pack, unsigned long number) {
    UtDict* file = store.CreateContainer(pack, Str(std::to_string(number) + ".utd"), false);
    UtDict* packet = store.CreateContainer(file, Str("tsLessonPacket"), false);
    store.SetValue(packet, ATOM_LessonPacketNumber, UtVariant(number), -1);
    UtDict* lessons = store.CreateContainer(packet, Str("tslsLesson"), false);
    for (long row = 0; row < 3; ++row) {
      store.SetValue(lessons, ATOM_LessonNumber, UtVariant((unsigned long)(row + 1)), row);
      store.SetValue(lessons, ATOM_lsLessonID, UtVariant((unsigned long)(100 * number + row)), row);
      store.SetValue(lessons, ATOM_LessonName, UtVariant(Str("Lesson " + std::to_string(row + 1))), row);
      store.SetValue(lessons, ATOM_LessonType, UtVariant(Str(kLessons[row].type)), row);
      store.SetValue(lessons, ATOM_LessonDisplayName, UtVariant(Str(kLessons[row].displayName)), row);
      store.SetValue(lessons, ATOM_tslsSkillInfo, UtVariant(SkillInfo(1)), row);
    }
  }

  // The skill 1:2:3:4: level 1 (LevelID 12, at least 5 questions a
  // sublevel) with the sublevels 1 to 3, ids 101 to 103.
  void MakeContentStore() {
    UtString folder = Str(leaf);
    {
      UtData store(R0_LOC_TEMP_ID, &folder, Str("ManagedContent"), true, false);
      UtDict* skill = store.CreateContainer(nullptr, Str("SkillTree"), true);
      // Each step makes the next id inside the container of the one before, so skill ends up at
      // SkillTree, 1, 2, 3, 4.
      for (const char* id : {"1", "2", "3", "4"}) skill = store.CreateContainer(skill, Str(id), true);
      UtData levels;
      levels.SetValue(nullptr, ATOM_Level, UtVariant(1ul), 0);
      levels.SetValue(nullptr, ATOM_LevelID, UtVariant(12ul), 0);
      levels.SetValue(nullptr, ATOM_MinSubLevelQuestions, UtVariant(5ul), 0);
      UtDict* tsSkill = store.CreateContainer(store.CreateContainer(skill, Str("4.utd"), false), Str("tsSkill"), false);
      store.SetValue(tsSkill, ATOM_tsSkillLevels, UtVariant(levels), 0);
      UtDict* level = store.CreateContainer(skill, Str("12"), true);
      store.CreateContainer(level, Str("12_Groups"), true);
      store.CreateContainer(level, Str("12_Generated"), true);
      UtData subLevels;
      // For k = 0, 1, 2 the rows are sublevel 1 with id 101, 2 with 102 and 3 with 103. Answer and
      // RecordSuccess take the id, while AddDrawn takes the row index k.
      for (long k = 0; k < 3; ++k) {
        subLevels.SetValue(nullptr, ATOM_SubLevel, UtVariant((unsigned long)(k + 1)), k);
        subLevels.SetValue(nullptr, ATOM_SubLevelID, UtVariant((unsigned long)(101 + k)), k);
      }
      UtDict* map = store.CreateContainer(store.CreateContainer(level, Str("12_tsLevel.utd"), false), Str("LevelMap"), false);
      store.SetValue(map, ATOM_tsSubLevel, UtVariant(subLevels), 0);
      ASSERT_EQ(store.Save(), 0);
    }
    // The writing store has gone out of scope by now, so the content manager opens a folder that
    // nobody else here holds. The pointer is kept before Initialize runs, so TearDown frees it
    // even if that fails.
    content = new ContentManager();
    ASSERT_EQ(content->Initialize(R0_LOC_TEMP_ID, &folder, Str("ManagedContent"), true), 0);
    TallyTestAccess::SetContentManager(facade, content);
  }

  // The database and the user are stored in the fixture as soon as they exist. When the user
  // cannot be opened the status is printed, and the facade gets no current user.
  void OpenUser() {
    database = new BFUserDatabase(Str(leaf), Str("BFRecords"), R0_LOC_TEMP_ID, true);
    int status = 0;
    user = database->OpenUser(Str("Ann"), &status, true, BF_OPEN_EXCLUSIVE, false);
    ASSERT_NE(user, nullptr) << status;
    TallyTestAccess::SetCurrentUser(facade, user);
  }

  // Called a second time, it stands for a restart: the old manager is gone before the new one
  // reads the stores and the user's record. Returns the result of Initialize, 0 for success, so
  // that tests can also expect a failure.
  int NewManager() {
    delete manager;
    manager = new LessonManager(&facade);
    UtString folder = Str(leaf), appName;
    facade.GetAppName(&appName);
    // Starts at 0 rather than at the facade's value, so the 80 that SetUp put there cannot pass
    // for the manager's own default.
    uint32_t mastery = 0;
    int result = manager->Initialize(R0_LOC_TEMP_ID, &folder, Str("Lessons"), &mastery, &appName);
    facade.SetMasteryPercentage(mastery);
    // The name goes in as the facade's "BFApp" and comes out as the product's, if the store names
    // one.
    lastAppName = SqTextOf(appName);
    return result;
  }

  // Everything with a full setup: packs 3 and 4, the skill, a user.
  void MakeAll() {
    MakeLessonsStore({3, 4});
    MakeContentStore();
    OpenUser();
    ASSERT_EQ(NewManager(), 0);
  }

  // The user's record of a lesson's rounds, as the store holds it.
  UtData* Performance(const char* packet, long lessonRow) {
    UtString path = Str(std::string("Lessons:BFApp"));
    UtString leafPath = Str(std::string("State:") + packet);
    UtDict* record = user->GetContainer("Curriculum", &path, nullptr, &leafPath);
    return record ? user->GetStore()->GetDataRef(record, ATOM_Performance, lessonRow) : nullptr;
  }

  // A missing element or one of another type reads as 0xDEAD, a value no test here expects, so the
  // comparison fails with a visible number.
  static unsigned long Element(UtData* data, uint32_t key, long row, uint32_t element) {
    UtVariant value;
    data->GetArrayElementValue(nullptr, value, key, row, element);
    return value.GetType() == UT_TYPE_ULONG ? value.GetU32() : 0xDEADul;
  }

  // All right answers come before the wrong ones. They count towards sublevel mastery only as far
  // as AddDrawn has announced items for that sublevel; the round's own score takes them all.
  static void Answer(LMLesson* lesson, int right, int wrong, uint32_t subLevelId = 101) {
    for (int i = 0; i < right; ++i) lesson->SetResultSuccess(Str("1:2:3:4"), subLevelId);
    for (int i = 0; i < wrong; ++i) lesson->SetResultFailure(Str("1:2:3:4"), subLevelId);
  }

  std::string root, leaf, lastAppName;
  TALLY facade;
  ContentManager* content = nullptr;
  LessonManager* manager = nullptr;
  BFUserDatabase* database = nullptr;
  BFUser* user = nullptr;
};

// Every file below a folder with its bytes and its last write time.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  // A folder that does not exist or cannot be listed gives an empty map, so a test comparing two
  // snapshots has to make sure that the first one holds something.
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    std::string name = data.cFileName, path = folder + "\\" + name;
    // Without this the recursion would enter the folder itself again and never end.
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      auto below = Snapshot(path);
      files.insert(below.begin(), below.end());
      continue;
    }
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    ReadFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
    // The write time is part of the value, so a file rewritten with the very same bytes still
    // makes two snapshots differ.
    files[path] = bytes + "@" + std::to_string(data.ftLastWriteTime.dwLowDateTime) + ":" +
                  std::to_string(data.ftLastWriteTime.dwHighDateTime);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return files;
}

TEST_F(LessonTest, PacksAreNumberedFromTheFirstFoundUpToTheFirstGap) {
  MakeLessonsStore({3, 4, 6});
  ASSERT_EQ(NewManager(), 0);
  // The search passes over the missing 1 and 2, takes 3 and 4 and stops at 5.
  EXPECT_EQ(manager->GetNumProductPacks(), 2u);
  EXPECT_NE(manager->FindProductPack(3), nullptr);
  EXPECT_NE(manager->FindProductPack(4), nullptr);
  EXPECT_EQ(manager->FindProductPack(6), nullptr) << "the gap at 5 ends the list";
  // No user is open, so there is no saved place and the manager starts at the first pack, packet
  // and lesson.
  EXPECT_EQ(manager->GetCurrentProductPack(), 3u);
  EXPECT_EQ(manager->GetCurrentLessonPacket(), 1u);
  EXPECT_EQ(manager->GetLesson(), 1u);
  EXPECT_EQ(facade.GetMasteryPercentage(), 90u);
  EXPECT_EQ(lastAppName, "Sums") << "the product names the application";
  EXPECT_FALSE(manager->SetCurrentProductPack(6));
  EXPECT_TRUE(manager->SetCurrentProductPack(4));
  EXPECT_EQ(manager->GetNumLessonPackets(), 2u);
  UtString text;
  manager->GetLessonPacketDescription(2, &text);
  EXPECT_EQ(SqTextOf(text), "Packet 2");
  // Packets are numbered from 1; for 0 the text is emptied, so "Packet 2" from the call before
  // must not remain.
  manager->GetLessonPacketDescription(0, &text);
  EXPECT_EQ(SqTextOf(text), "");
}

TEST_F(LessonTest, MasteryDefaultsTo80AndAStoreWithoutPacksFails) {
  // The mastery of 0 makes a store without a product.
  MakeLessonsStore({2}, 0);
  ASSERT_EQ(NewManager(), 0);
  EXPECT_EQ(facade.GetMasteryPercentage(), 80u);
  EXPECT_EQ(lastAppName, "BFApp") << "without a product the name stays";

  SqRemoveTree(root);
  CreateDirectoryA(root.c_str(), nullptr);
  MakeLessonsStore({26});
  EXPECT_EQ(NewManager(), -1) << "packs are looked for among 1 to 25 only";
}

TEST_F(LessonTest, ReadingTheShippedLessonsLeavesTheirFilesAsTheyWere) {
  MakeLessonsStore({3, 4});
  auto before = Snapshot(root + "\\Lessons");
  // Guards against two empty snapshots comparing equal. The store has nine .utd names: one for the
  // product and four for each of the two packs.
  ASSERT_GT(before.size(), 6u);
  Sleep(50);  // a rewrite would show in the write times
  ASSERT_EQ(NewManager(), 0);
  // Moves through another pack and both of its packets, so that more than the files read at the
  // start get their chance to be rewritten.
  ASSERT_TRUE(manager->SetCurrentProductPack(4));
  ASSERT_TRUE(manager->SetCurrentLessonPacket(2, false));
  ASSERT_TRUE(manager->SetCurrentLessonPacket(1, true));
  // Deleting the manager first brings anything it might write on its way out into the second
  // snapshot.
  delete manager;
  manager = nullptr;
  EXPECT_EQ(Snapshot(root + "\\Lessons"), before);
}

TEST_F(LessonTest, ThePlaceInTheCurriculumSurvivesANewManager) {
  MakeLessonsStore({3, 4});
  // Opened before the manager, which keeps the place in this user's record.
  OpenUser();
  ASSERT_EQ(NewManager(), 0);
  ASSERT_TRUE(manager->SetCurrentProductPack(4));
  ASSERT_TRUE(manager->SetCurrentLessonPacket(2, false));
  ASSERT_TRUE(manager->SetCurrentLesson(3));

  UtString lessons = Str("Lessons:BFApp"), state = Str("State");
  UtDict* record = user->GetContainer("Curriculum", &lessons, nullptr, &state);
  ASSERT_NE(record, nullptr);
  UtVariant value;
  EXPECT_EQ(user->GetStore()->GetValue(record, ATOM_Lesson, value, -1).GetU32Value(), 3ul);

  // The new manager is told nothing about the place, so 4, 2 and 3 can come only from the user's
  // record.
  ASSERT_EQ(NewManager(), 0);
  EXPECT_EQ(manager->GetCurrentProductPack(), 4u);
  EXPECT_EQ(manager->GetCurrentLessonPacket(), 2u);
  EXPECT_EQ(manager->GetLesson(), 3u);

  // The packet has the lessons 1 to 3. A saved 9 makes Initialize fail instead of falling back to
  // the first lesson.
  user->GetStore()->SetValue(record, ATOM_Lesson, UtVariant(9ul), -1);
  EXPECT_EQ(NewManager(), -1) << "a saved lesson that no longer exists";
}

TEST_F(LessonTest, LessonsChangeOnlyToOnesThatExistAndNeverUnderAConnection) {
  MakeAll();
  LMLesson* first = manager->GetCurrentLesson();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(manager->SetCurrentLesson(1));
  EXPECT_EQ(manager->GetCurrentLesson(), first) << "the current lesson is not rebuilt";
  EXPECT_FALSE(manager->SetCurrentLesson(4));
  EXPECT_FALSE(manager->SetCurrentLesson(0));

  // An open round log is what counts as a connection. Until CloseSkillLevels below ends it, each
  // attempt to leave the lesson must be refused and must leave lesson and packet unchanged.
  ASSERT_TRUE(first->OpenRoundLog(true));
  EXPECT_FALSE(manager->SetCurrentLesson(2)) << "an activity is connected to lesson 1";
  EXPECT_FALSE(manager->SetCurrentLessonPacket(2, false));
  EXPECT_FALSE(manager->NextLesson());
  EXPECT_EQ(manager->GetCurrentLesson(), first);
  EXPECT_EQ(manager->GetCurrentLessonPacket(), 1u);
  first->CloseSkillLevels();

  // From lesson 1 the two calls reach 2 and 3; the third finds no lesson 4.
  EXPECT_TRUE(manager->NextLesson());
  EXPECT_TRUE(manager->NextLesson());
  EXPECT_FALSE(manager->NextLesson()) << "3 is the last lesson";
  EXPECT_EQ(manager->GetLesson(), 3u);

  UtData name;
  manager->GetLessonDisplayNameContent(3, &name);
  EXPECT_EQ(SqTextOf(*name.GetStringRef(nullptr, ATOM_Text, 0)), "Third");
  EXPECT_EQ(*name.GetU32Ref(nullptr, ATOM_ContentItemID, 0), 0x80000064ul);
}

TEST_F(LessonTest, ARoundLogsItsStatsAndResultsOnce) {
  MakeAll();
  LMLesson* lesson = manager->GetCurrentLesson();
  ASSERT_TRUE(lesson->OpenRoundLog(true));
  lesson->BeginRound();
  // Two items are announced for the first sublevel but four answers follow, so the count of
  // answers to items handed out differs from the count of all answers.
  lesson->GetSkill(0)->AddDrawn(2, 0);
  Answer(lesson, 3, 1);
  // 3 right of 4 is 75 percent, and the product asks for 90.
  EXPECT_FALSE(lesson->RoundAchievedMastery()) << "75 is below 90";
  lesson->LogRound(true, false);
  lesson->LogRound(true, false);

  UtData* performance = Performance("3:1", 0);
  ASSERT_NE(performance, nullptr);
  ASSERT_EQ(performance->GetArraySize(nullptr, ATOM_Stats, 0), 1u) << "a round ended twice is one round";
  // The right answers stand in the upper 16 bits and the wrong ones in the lower: 3 and 1.
  EXPECT_EQ(Element(performance, ATOM_Stats, 0, 0), 0x00030001ul);
  unsigned long results = Element(performance, ATOM_Results, 0, 0);
  // The low byte holds the percentage, the next four bits the marks, and the bits from 12 up the
  // answers to items handed out.
  EXPECT_EQ(results & 0xFF, 75ul);
  EXPECT_EQ(results & 0xF00, 0x800ul) << "round completed; not passed, lesson not completed";
  EXPECT_EQ(results >> 12, 2ul) << "two answers belonged to items handed out";

  lesson->BeginRound();
  // 10 of 11 is 90.9 percent. It is stored as 90, cut rather than rounded, and still meets the
  // product's 90.
  Answer(lesson, 10, 1);
  lesson->LogRound(true, true);
  lesson->BeginRound();
  lesson->LogRound(true, true);  // nothing answered: no trace
  EXPECT_EQ(performance->GetArraySize(nullptr, ATOM_Stats, 0), 2u);
  EXPECT_EQ(Element(performance, ATOM_Results, 0, 1) & 0x5FF, 0x500ul | 90) << "passed at 90, lesson completed";
  EXPECT_TRUE(lesson->IsComplete(false));

  RKEntryMap entries;
  EXPECT_EQ(lesson->GetRoundLog()->MakeEntries(0, 0, &entries), 2u);
  // The entry under key 2 is the later round, the one with 10 right answers.
  EXPECT_EQ(lesson->GetRoundLog()->GetEntrySuccesses(entries.at(2).GetDayRow(), entries.at(2).GetElement()), 10u);
}

TEST_F(LessonTest, AnExposureRoundLogsOnlyItsMarks) {
  MakeAll();
  ASSERT_TRUE(manager->SetCurrentLesson(3));
  LMLesson* lesson = manager->GetCurrentLesson();
  ASSERT_TRUE(lesson->OpenRoundLog(true));
  lesson->BeginRound();
  // A completed round is not enough for an exposure. What counts is SetResultExposure, and after
  // it the lesson is mastered even when the round is not completed.
  EXPECT_FALSE(lesson->Mastered(true));
  lesson->SetResultExposure();
  EXPECT_TRUE(lesson->Mastered(false));
  lesson->LogRound(true, lesson->Mastered(true));
  UtData* performance = Performance("3:1", 2);
  ASSERT_NE(performance, nullptr);
  // No answers were given, yet the round is logged; a practice round without answers leaves no
  // trace.
  EXPECT_EQ(Element(performance, ATOM_Stats, 0, 0), 0ul);
  // The percentage is 0, and the mark 0x400, which the passed practice round in
  // ARoundLogsItsStatsAndResultsOnce carries, is absent.
  EXPECT_EQ(Element(performance, ATOM_Results, 0, 0), 0xB00ul);
}

TEST_F(LessonTest, RoundsPassByTheirFailureShare) {
  // The share of wrong answers may reach 100 less the mastery. At 80, 1 wrong of 5 is 20 percent
  // and passes, while 2 of 9 is 22.2 and fails. A mastery of 0 lets even five wrong answers pass,
  // but a round without answers does not.
  struct Case {
    uint32_t mastery, right, wrong;
    bool passed;
  } cases[] = {{80, 4, 1, true}, {80, 7, 2, false}, {100, 3, 0, true}, {0, 0, 5, true}, {80, 0, 0, false}};
  // The null has a type, so the constructor call sees a lesson pointer. The log only counts here
  // and needs no lesson.
  LMLesson* none = nullptr;
  for (const Case& c : cases) {
    RKRoundLog log(nullptr, none, Str("BFApp"), c.mastery, 0);
    log.BeginRound();
    for (uint32_t i = 0; i < c.right; ++i) log.CountSuccess(false);
    for (uint32_t i = 0; i < c.wrong; ++i) log.CountFailure(false);
    EXPECT_EQ(log.RoundPassed(), c.passed) << c.mastery << " " << c.right << "/" << c.wrong;
  }
}

TEST_F(LessonTest, MasteryIsJudgedByLessonType) {
  MakeContentStore();
  OpenUser();
  UtData rows;
  const char* types[] = {"Assessment", "Review", "Practice (Unordered)", "Bogus", "Practice in Order"};
  for (long row = 0; row < 5; ++row) {
    rows.SetValue(nullptr, ATOM_LessonNumber, UtVariant((unsigned long)(row + 1)), row);
    rows.SetValue(nullptr, ATOM_LessonType, UtVariant(Str(types[row])), row);
  }
  // Only row 4 has skills. The cases below use rows 0 to 3, which are judged without any skill
  // records.
  rows.SetValue(nullptr, ATOM_SkipIfMastered, UtVariant(1ul), 4);
  rows.SetValue(nullptr, ATOM_tslsSkillInfo, UtVariant(SkillInfo(2)), 4);
  // An assessment is mastered once completed, even with 0 of 5 right. A review also needs its
  // score: 5 of 5 is enough, 1 of 5 is not. An unordered practice without skills and an unknown
  // type are not mastered even with every answer right. The percentage is the 80 from SetUp, as no
  // manager is made.
  struct Case {
    long row;
    int right, wrong;
    bool completed, mastered;
  } cases[] = {{0, 0, 5, true, true},  {0, 5, 0, false, false}, {1, 5, 0, true, true},
               {1, 5, 0, false, false}, {1, 1, 4, true, false}, {2, 5, 0, true, false},
               {3, 5, 0, true, false}};
  for (const Case& c : cases) {
    LMLesson lesson(&facade, &rows, c.row, Str("1:1"));
    ASSERT_TRUE(lesson.OpenRoundLog(false));
    lesson.BeginRound();
    Answer(&lesson, c.right, c.wrong);
    EXPECT_EQ(lesson.Mastered(c.completed), c.mastered) << types[c.row] << " " << c.completed;
  }
  LMLesson twoSkills(&facade, &rows, 4, Str("1:1"));
  // The row says "Practice in Order" but holds two skills, and the type read after Validate is the
  // review.
  EXPECT_TRUE(twoSkills.Validate());
  EXPECT_EQ(twoSkills.GetLessonType(), ATOM_Review) << "two skills make a review";
}

TEST_F(LessonTest, ASublevelIsMasteredAtItsShareWithEnoughCountedAnswers) {
  MakeAll();
  LMLesson* lesson = manager->GetCurrentLesson();
  LMSkill* skill = lesson->GetSkill(0);
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(skill->GetStartSubLevel(), 1) << "0 in the lesson row";
  EXPECT_EQ(skill->GetEndSubLevel(), 3) << "0: the last sublevel";
  ASSERT_TRUE(lesson->OpenRoundLog(true));
  lesson->BeginRound();
  // The false comes from the missing draw, not from a wrong answer. This success must not show up
  // in the item count of sublevel 3 below.
  EXPECT_FALSE(skill->RecordSuccess(103)) << "nothing was handed out";
  // AddDrawn counts sublevels from 0, GetSubLevelValue and IsSubLevelMastered from 1: index 0 here
  // is sublevel 1, whose answers carry the id 101.
  skill->AddDrawn(5, 0);
  skill->AddDrawn(4, 1);
  // 4 of 5 gives exactly 80 percent with the five answers the level asks for. The next line gives
  // 100 percent with one answer too few.
  Answer(lesson, 4, 1, 101);
  Answer(lesson, 4, 0, 102);

  RKSkillLevel* record = skill->GetLevelRecord();
  ASSERT_TRUE(record && record->HasData());
  EXPECT_EQ(record->GetSubLevelValue(1, ATOM_ItemCount), 5);
  EXPECT_EQ(record->GetSubLevelValue(2, ATOM_ItemCount), 4);
  EXPECT_EQ(record->GetSubLevelValue(3, ATOM_ItemCount), 0) << "its answer was not handed out";

  RKSubLevelStats stats;
  struct Case {
    uint32_t mastery;
    bool mastered;
  } cases[] = {{80, true}, {81, false}};
  for (const Case& c : cases) {
    // Each case reads the same stored answers through a level record of its own with another
    // mastery, so 80 percent passes at 80 and fails at 81.
    RKSkillLevel level(user, skill, Str("BF"), Str("BFApp"), 1, c.mastery, 0);
    EXPECT_EQ(level.IsSubLevelMastered(1, false, &stats), c.mastered) << c.mastery;
    EXPECT_EQ(stats.percentage, 80);
    EXPECT_EQ(stats.attempts, 5);
    EXPECT_FALSE(level.IsSubLevelMastered(2, true, &stats)) << "4 counted answers of 5, even forced";
    // The statistics are filled in even though the sublevel is not mastered.
    EXPECT_EQ(stats.percentage, 100);
  }
}

TEST_F(LessonTest, TheCurrentSublevelMovesUpAndStopsAtTheEnd) {
  MakeAll();
  LMLesson* lesson = manager->GetCurrentLesson();
  LMSkill* skill = lesson->GetSkill(0);
  ASSERT_TRUE(lesson->OpenRoundLog(true));
  EXPECT_EQ(skill->GetCurrentSubLevel(), 1);
  EXPECT_FALSE(lesson->Mastered(true));
  for (uint32_t k = 0; k < 3; ++k) {
    // Five items and five right answers meet the level's minimum of five at 100 percent, so each
    // sublevel is mastered in turn.
    skill->AddDrawn(5, long(k));
    Answer(lesson, 5, 0, 101 + k);
  }
  EXPECT_EQ(skill->GetLevelRecord()->AdvanceCurrent(false), 3);
  EXPECT_TRUE(lesson->Mastered(true));
  EXPECT_EQ(skill->GetCurrentSubLevel(), 3) << "the last sublevel is never passed";
  lesson->CloseSkillLevels();
  // The lesson's own level records are closed by now, so the answer has to come from what was
  // stored for the user.
  EXPECT_TRUE(skill->IsMastered(false)) << "from the user's record, with a temporary level record";

  // The user's record of the skill, where the curriculum keeps it.
  UtString dynamicPart = Str("BF:1:2"), staticPart = Str("3:4:BFApp");
  // The skill 1:2:3:4 is split over the two paths: 1:2 follows the prefix "BF" and 3:4 comes
  // before the application name.
  UtDict* table = user->GetContainer("Curriculum", &dynamicPart, nullptr, &staticPart);
  ASSERT_NE(table, nullptr);
  UtVariant id;
  // Element 2 is the third sublevel, counted from 0, hence the id 103.
  user->GetStore()->GetArrayElementValue(table, id, ATOM_SubLevelID, 0, 2);
  EXPECT_EQ(id.GetU32Value(), 103ul);
}

TEST_F(LessonTest, RoundsStayOnTheDayTheUserWasOpened) {
  MakeAll();
  // The clock says 00:00:30 of the next day when the round ends.
  static R0CalendarTime s_fakeNow;
  R0Time opened;
  R0TimeGetLocalTime(user->GetOpenTime(), &opened);
  R0Time next = opened;
  // The day may run past the end of the month, 32 after the 31st. Reading the made time back into
  // next turns it into a real date, which the lesson log is compared with below.
  next.day += 1, next.hours = 0, next.minutes = 0, next.seconds = 30;
  s_fakeNow = R0TimeMakeTime(&next);
  R0TimeGetLocalTime(s_fakeNow, &next);
  // RKSetClock is given a function without captures, which can reach the local time only because
  // s_fakeNow is static. TearDown puts the real clock back.
  RKSetClock([] { return s_fakeNow; });

  LMLesson* lesson = manager->GetCurrentLesson();
  ASSERT_TRUE(lesson->OpenRoundLog(true));
  lesson->BeginRound();
  Answer(lesson, 2, 0);
  lesson->LogRound(true, false);
  UtData* performance = Performance("3:1", 0);
  ASSERT_NE(performance, nullptr);
  ASSERT_EQ(performance->GetRowCount(nullptr), 1u);
  // The round ended after midnight by the clock but is filed under the day the user was opened, in
  // a single row.
  EXPECT_EQ(*performance->GetU32Ref(nullptr, ATOM_Date, 0), DatePack(opened.month, opened.day, opened.year));

  // The lesson log is stamped with the day it is written.
  ASSERT_TRUE(WriteLessonLogEntry(Str("BFApp"), 3, 1, 2, 301, 1, 75, user));
  LessonLogIterator* entries = CreateLessonLogIterator(Str("BFApp"), user);
  ASSERT_NE(entries, nullptr);
  entries->First();
  ASSERT_FALSE(entries->AtEnd());
  EXPECT_EQ(entries->GetLessonID(), 301u);
  EXPECT_TRUE(entries->IsComplete());
  int32_t month = 0, day = 0, year = 0;
  ASSERT_TRUE(entries->GetLastDate(&month, &day, &year));
  // Unlike the round above, the lesson log follows the clock and carries the next day.
  EXPECT_EQ(DatePack(month, day, year), DatePack(next.month, next.day, next.year));
  entries->Next();
  EXPECT_TRUE(entries->AtEnd()) << "row 0 of the packet was never written";
  delete entries;
}

TEST_F(LessonTest, ARecordDateInTheYear2000IsADate) {
  MakeAll();
  // A refused date returns 0, an accepted one something else.
  EXPECT_EQ(facade.SetRecordDate(1, 1, 2000), 0) << "the date a cleared record date reads as";
  ASSERT_NE(facade.SetRecordDate(6, 15, 2000), 0);
  int month = 0, day = 0, year = 0;
  facade.GetRecordDate(&month, &day, &year);
  // Packing both dates compares month, day and year in one check.
  EXPECT_EQ(DatePack(month, day, year), DatePack(6, 15, 2000));

  // A practice round logged with that look-back date is taken as logged:
  // a date read back as "none" would judge it again (and find the skill
  // not mastered).
  LMLesson* lesson = manager->GetCurrentLesson();
  ASSERT_TRUE(lesson->OpenRoundLog(true));
  lesson->BeginRound();
  // One right answer without any drawn item leaves the skill unmastered, so IsComplete can be true
  // only through the logged round.
  Answer(lesson, 1, 0);
  lesson->LogRound(true, true);
  UtData* performance = Performance("3:1", 0);
  ASSERT_NE(performance, nullptr);
  // The look-back date is stored with each round, in the element of the same index as its Stats
  // and Results.
  EXPECT_EQ(Element(performance, ATOM_LookBackDate, 0, 0), DatePack(6, 15, 2000));
  EXPECT_TRUE(lesson->IsComplete(false));
}

}  // namespace
