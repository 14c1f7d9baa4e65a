// One question's road through the whole library, as the game walks it: the
// facade configured from its INI section, the curriculum and content read
// from stores on disk, a round with one item answered wrongly, the game's
// own save, and all of it found again by a new facade over the same user
// store. Content and lessons lie in one folder of the test's own, the user
// records in another.
#include "TallyFacade.h"

#include "BFUser.h"
#include "RoadFixture.h"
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

class RoadTest : public RoadFixture {};

TEST_F(RoadTest, OneWrongAnswerIsKeptWithThePlaceAndTheGamesSave) {
  {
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
    long count = 3;
    UtData items;
    tally.GetContent(chase, &count, &items, false);
    ASSERT_EQ(count, 3);
    UtDict* questions = items.FindContainer(nullptr, Str("tsMCContent"));
    ASSERT_NE(questions, nullptr);
    UtData* base = items.GetDataRef(questions, ATOM_tsBase, 0);
    ASSERT_NE(base, nullptr);
    const UtString* question = base->GetStringRef(nullptr, ATOM_Text, 0);
    ASSERT_NE(question, nullptr);
    long a = 0, b = 0;
    ASSERT_EQ(std::sscanf(SqTextOf(*question).c_str(), "%ld + %ld =", &a, &b), 2) << SqTextOf(*question);

    // The hero picks a wrong orb: the first item's skill and sublevel fail.
    const UtString* skill = items.GetStringRef(questions, ATOM_SkillAddress, 0);
    const unsigned long* subLevel = items.GetU32Ref(questions, ATOM_SubLevelID, 0);
    ASSERT_TRUE(skill && subLevel);
    EXPECT_EQ(SqTextOf(*skill), "1:2:3:8");
    EXPECT_TRUE(tally.SetResultFailure(chase, *skill, 1, uint32_t(*subLevel)));
    bool intervention = true;
    EXPECT_FALSE(tally.EndRound(chase, false, &intervention)) << "one wrong answer masters nothing";
    EXPECT_FALSE(intervention);

    EXPECT_TRUE(tally.SetProductValue(Str("GameSave"), Str("contentIndex"), UtVariant(2l), -1, false));
    EXPECT_TRUE(tally.SetProductValue(Str("GameSave"), Str("levelIndex"), UtVariant(5l), -1, false));
    tally.DisconnectActivity(chase);
  }

  TALLY tally;
  ASSERT_TRUE(tally.Initialize(false, false));
  ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
  EXPECT_EQ(tally.GetCurrentProductPack(), 1u);
  EXPECT_EQ(tally.GetCurrentLessonPacket(), 2u);
  EXPECT_EQ(tally.GetLesson(), 2u);

  const std::pair<const char*, long> saved[] = {{"contentIndex", 2}, {"levelIndex", 5}};
  for (const auto& [key, value] : saved) {
    UtVariant read;
    EXPECT_TRUE(tally.GetProductValue(Str("GameSave"), Str(key), &read, -1, false)) << key;
    EXPECT_EQ(read.GetType() == UT_TYPE_SLONG ? read.GetS32() : -1l, value) << key;
  }

  // The round: no successes and one failure, not completed, 0 percent.
  BFUser* user = tally.GetCurrentUser();
  ASSERT_NE(user, nullptr);
  UtString lessons = Str("Lessons:Road"), state = Str("State:1:2");
  UtDict* packet = user->GetContainer("Curriculum", &lessons, nullptr, &state);
  ASSERT_NE(packet, nullptr);
  UtData* performance = user->GetStore()->GetDataRef(packet, ATOM_Performance, 1);
  ASSERT_NE(performance, nullptr);
  ASSERT_EQ(performance->GetRowCount(nullptr), 1u);
  EXPECT_EQ(Element(performance, ATOM_Stats, 0), 0x00000001ul);
  EXPECT_EQ(Element(performance, ATOM_Results, 0) & 0xFFFul, 0ul) << "not completed, not passed, 0 percent";
  EXPECT_EQ(performance->GetArraySize(nullptr, ATOM_Stats, 0), 1u) << "one round only";
}

TEST_F(RoadTest, TheLessonsActivityWordsAndLessonLogLineComeThroughTheFacade) {
  TALLY tally;
  ASSERT_TRUE(tally.Initialize(false, false));
  ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
  ASSERT_TRUE(tally.SetCurrentLessonPacket(2));
  CMActivityInfo info;
  EXPECT_FALSE(tally.GetActivityInfo(&info)) << "lesson 1's activity is not listed";
  ASSERT_TRUE(tally.SetCurrentLesson(2));
  ASSERT_TRUE(tally.GetActivityInfo(&info));
  UtString name;
  info.GetActivityName(&name);
  EXPECT_EQ(SqTextOf(name), "Chase") << "the last row of the activity wins";

  // The program's own word for an operator reaches the generated questions.
  UtDict words;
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
  EXPECT_NE(SqTextOf(*question).find(" plus "), std::string::npos) << SqTextOf(*question);

  for (int round = 0; round < 2; ++round) {
    tally.BeginRound(chase);
    tally.SetResultSuccess(chase, Str("1:2:3:8"), 1, 81);
    if (round == 0) tally.SetResultFailure(chase, Str("1:2:3:8"), 1, 81);
    tally.EndRound(chase, true, nullptr);
  }
  tally.DisconnectActivity(chase);
  tally.WriteLessonLog(2);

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
