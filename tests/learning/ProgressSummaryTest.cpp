// Progress summaries through the facade over the road fixture's stores: a
// lesson's rounds read back as entries, the share of right answers over
// them, when the lesson was completed, the per-sublevel statistics of its
// skill and its texts, and a summary that keeps answering after the lesson and packet it
// was made from have been replaced.
#include "RoadFixture.h"

#include "BFUser.h"
#include "ContentManager.h"
#include "LMLesson.h"
#include "LessonManager.h"
#include "RKProgressSummary.h"
#include "TallyTestAccess.h"

#include <memory>
#include <tuple>
#include <vector>

namespace {

// The fixture ties three steps together: SetUp opens the facade and the user Ann, Play logs rounds
// through a connection, and Summary asks for a snapshot by pack, packet and lesson number. Play
// works on one fixed lesson and one sublevel, so rounds of several calls in a test add up in the
// same log.
class ProgressSummaryTest : public RoadFixture {
protected:
  void SetUp() override {
    // The base goes first because Initialize reads the stores that the road fixture lays out.
    RoadFixture::SetUp();
    ASSERT_TRUE(tally.Initialize(false, false));
    ASSERT_TRUE(tally.SetCurrentUser(Str("Ann"), BF_OPEN_EXCLUSIVE, false, BF_OPEN_EXCLUSIVE));
  }

  // Rounds of lesson 2 of packet 2 ({right, wrong, lesson completed}),
  // played through one connection that is then closed.
  struct Round {
    int right, wrong;
    bool completed;
  };
  // Packet comes before lesson because the lesson number counts within the current packet. An
  // empty list still selects lesson 2 of packet 2 and plays nothing. A failed ASSERT leaves Play
  // only; the calling test goes on.
  void Play(const std::vector<Round>& rounds) {
    ASSERT_TRUE(tally.SetCurrentLessonPacket(2));
    ASSERT_TRUE(tally.SetCurrentLesson(2));
    CMActivityConnection* chase = tally.ConnectActivity(ChaseActivity(), nullptr, nullptr);
    ASSERT_NE(chase, nullptr);
    for (const Round& round : rounds) {
      tally.BeginRound(chase);
      for (int i = 0; i < round.right; ++i) tally.SetResultSuccess(chase, Str("1:2:3:8"), 1, 81);
      for (int i = 0; i < round.wrong; ++i) tally.SetResultFailure(chase, Str("1:2:3:8"), 1, 81);
      // Completion is given by the caller and not worked out from the answers, so a round of {2,
      // 0, false} is all right and still leaves the lesson uncompleted.
      tally.EndRoundWithResult(chase, round.completed);
    }
    tally.DisconnectActivity(chase);
  }

  // The facade hands over a raw pointer and the caller owns it. The result may be null, so tests
  // check it before use.
  std::unique_ptr<RKProgressSummary> Summary(long pack, long packet, long lesson) {
    return std::unique_ptr<RKProgressSummary>(tally.CreateProgressSummary(pack, packet, lesson, 0, 0));
  }

  TALLY tally;
};

// The current place is deliberately another packet and lesson than the one asked about, so a
// summary that moved the place or read from it would show.
TEST_F(ProgressSummaryTest, ALessonNeverPlayedHasNoEntriesAndTheCurrentPlaceStays) {
  ASSERT_TRUE(tally.SetCurrentLessonPacket(2));
  ASSERT_TRUE(tally.SetCurrentLesson(2));
  auto summary = Summary(1, 1, 1);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->GetLessonNumber(), 1u);
  EXPECT_EQ(summary->GetLessonID(), 100u) << "the lesson of packet 1, not the current packet's";
  UtString name;
  summary->GetLessonName(&name);
  EXPECT_EQ(SqTextOf(name), "Lesson 1");
  EXPECT_EQ(summary->GetNumEntries(), 0u);
  // Entries count from 1, so 1 is the first entry that could exist.
  EXPECT_EQ(summary->GetEntry(1), nullptr);
  EXPECT_EQ(summary->GetMasteryPercentage(), 0u);
  // With -1 in each date part, an untouched value can be told from a zero that was written.
  int32_t month = -1, day = -1, year = -1;
  EXPECT_FALSE(summary->IsLastEntryCompleted(&month, &day, &year));
  EXPECT_FALSE(summary->IsAnyEntryCompleted());
  EXPECT_EQ(month, -1) << "no date is given for a lesson not completed";
  // The skill is listed although nothing was played: skills belong to the lesson, not to its
  // logged rounds.
  ASSERT_EQ(summary->GetNumSkills(), 1u);
  EXPECT_EQ(summary->GetSkillStats(1)->GetMasteryPercentage(1, 1), 0u) << "a sublevel without answers";
  EXPECT_EQ(summary->GetSkillStats(2), nullptr);

  EXPECT_EQ(tally.GetCurrentProductPack(), 1u);
  EXPECT_EQ(tally.GetCurrentLessonPacket(), 2u);
  EXPECT_EQ(tally.GetLesson(), 2u);

  // An unknown pack gives an empty summary and not a null pointer. A caller has to look for lesson
  // number 0 to notice it.
  auto missing = Summary(2, 1, 1);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetLessonNumber(), 0u) << "no pack 2: no lesson";
  EXPECT_EQ(missing->GetNumEntries(), 0u);
  EXPECT_EQ(missing->GetNumSkills(), 0u);
  EXPECT_EQ(tally.GetCurrentLessonPacket(), 2u);
}

TEST_F(ProgressSummaryTest, FourRightOfFiveGive80AndTheLastEntryIsTheLastRound) {
  // The rounds score 75 and 100 percent. Pooled answers give 4 of 5, or 80, while an average of
  // the two round percentages would give 87, so the expectation tells the two methods apart.
  Play({{3, 1, false}, {1, 0, true}});
  auto summary = Summary(1, 2, 2);
  ASSERT_EQ(summary->GetNumEntries(), 2u);
  EXPECT_EQ(summary->GetMasteryPercentage(), 80u) << "4 * 100 / 5";

  struct Expected {
    uint32_t successes, failures, percent;
    bool mastered, completed;
  };
  // Round one stays under the pass mark of 80 with 75 percent; round two reaches it with 100.
  const Expected expected[] = {{3, 1, 75, false, false}, {1, 0, 100, true, true}};
  for (uint32_t n = 1; n <= 2; ++n) {
    RKProgressEntry* entry = summary->GetEntry(n);
    const Expected& e = expected[n - 1];
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetSuccesses(), e.successes) << n;
    EXPECT_EQ(entry->GetFailures(), e.failures) << n;
    EXPECT_EQ(entry->GetAttempts(), e.successes + e.failures) << n;
    EXPECT_EQ(entry->GetRoundPercent(), e.percent) << n;
    // A round counts as completed once it has ended, for both rows. IsCompleted below is about the
    // lesson and follows the flag given to Play.
    EXPECT_TRUE(entry->GetRoundCompleted()) << n;
    EXPECT_EQ(entry->IsMastered(), e.mastered) << n << ": at most 20% wrong passes at 80";
    EXPECT_EQ(entry->IsCompleted(), e.completed) << n;
  }
  EXPECT_EQ(summary->GetEntry(3), nullptr);

  int32_t month = 0, day = 0, year = 0, m = 0, d = 0, y = 0;
  // The expected date comes from the entry and not from the clock, so a run across midnight still
  // passes.
  ASSERT_TRUE(summary->GetEntry(2)->GetDate(&m, &d, &y));
  ASSERT_TRUE(summary->IsLastEntryCompleted(&month, &day, &year));
  EXPECT_EQ(std::make_tuple(month, day, year), std::make_tuple(m, d, y));
  // Two zeroed dates would also compare equal; the lower bound rules that out.
  EXPECT_GE(year, 2000);
  EXPECT_TRUE(summary->IsAnyEntryCompleted());

  RKSkillStats* skill = summary->GetSkillStats(1);
  ASSERT_NE(skill, nullptr);
  // The arguments are the first and last sublevel of a range. Both rounds count here: 3 + 1 right
  // and 1 + 0 wrong.
  EXPECT_EQ(skill->GetSuccesses(1, 1), 4u);
  EXPECT_EQ(skill->GetFailures(1, 1), 1u);
  EXPECT_EQ(skill->GetMasteryPercentage(1, 1), 80u);
  EXPECT_EQ(skill->GetSuccesses(2, 1), 0u) << "an empty range";
  EXPECT_EQ(skill->GetMasteryPercentage(2, 1), 0u);
}

TEST_F(ProgressSummaryTest, ASummaryOutlivesTheLessonAndPacketItWasMadeFrom) {
  // The first round completes the lesson and the last does not, so the "last" and "any" questions
  // must answer differently. Together they have 3 right of 4, which is 75 percent.
  Play({{2, 0, true}, {1, 1, false}});
  auto summary = Summary(1, 2, 2);
  ASSERT_NE(summary, nullptr);
  // The lesson is replaced first and its packet next, so the reads below cannot lean on either
  // object.
  ASSERT_TRUE(tally.SetCurrentLesson(1));
  ASSERT_TRUE(tally.SetCurrentLessonPacket(1));  // the packet of the summarised lesson is gone
  EXPECT_EQ(summary->GetLessonID(), 201u);
  ASSERT_EQ(summary->GetNumEntries(), 2u);
  EXPECT_EQ(summary->GetMasteryPercentage(), 75u);
  // The date pointers may be left out when only the answer matters.
  EXPECT_FALSE(summary->IsLastEntryCompleted()) << "the last round did not complete the lesson";
  EXPECT_TRUE(summary->IsAnyEntryCompleted()) << "the first did";
  EXPECT_EQ(summary->GetSkillStats(1)->GetSuccesses(1, 1), 3u);

  // The facade's lesson-log line is written from a summary too.
  tally.WriteLessonLog(1);
  // The log line was written for lesson 1 of the packet that is current now, hence ID 100 and not
  // 201. The iterator is the caller's to delete.
  LessonLogIterator* log = CreateLessonLogIterator(Str("Road"), tally.GetCurrentUser());
  ASSERT_NE(log, nullptr);
  log->First();
  ASSERT_FALSE(log->AtEnd());
  EXPECT_EQ(log->GetLessonID(), 100u);
  EXPECT_EQ(log->GetCumulativePct(), 0u) << "lesson 1 of packet 1 was never played";
  EXPECT_FALSE(log->IsComplete());
  delete log;
}

// The skill's texts are read from its record when asked, each under its
// own name; an entry names the skill of its lesson.
TEST_F(ProgressSummaryTest, ASkillsTextsComeFromItsRecordAndAnEntryNamesItsSkill) {
  // One logged round is needed so that the summary has an entry to ask for its skill address at
  // the end.
  Play({{1, 0, false}});
  ContentManager* content = tally.GetContentManager();
  // The address 1:2:3:8 is walked in two steps: the path leads to the subtopic, and the container
  // 8 inside it leads to the skill's record.
  UtDict* subTopic = content->FindByPath(Str("SkillTree:1:2:3"));
  UtDict* record = content->FindSkillRecord(content->FindNamedContainer(subTopic, Str("8"), true));
  ASSERT_NE(record, nullptr);
  // Each row pairs the field that is written with the getter that should read it. The texts all
  // differ, so a getter that reads a neighbouring field fails.
  struct Text {
    uint32_t key;
    void (RKSkillStats::*get)(UtString*);
    const char* text;
  };
  const Text texts[] = {{ATOM_Subject, &RKSkillStats::GetSubject, "Number"},
                        {ATOM_Topic, &RKSkillStats::GetTopic, "Operations"},
                        {ATOM_SubTopic, &RKSkillStats::GetSubTopic, "Addition"},
                        {ATOM_Skill, &RKSkillStats::GetSkill, "Sums to ten"},
                        {ATOM_Description, &RKSkillStats::GetDescription, "Adds two numbers up to five"}};
  for (const Text& t : texts)
    if (t.key != ATOM_Description)
      content->GetContentStore()->SetValue(record, t.key, UtVariant(Str(t.text)), 0);

  auto summary = Summary(1, 2, 2);
  RKSkillStats* skill = summary->GetSkillStats(1);
  ASSERT_NE(skill, nullptr);
  // The old text shows that a getter empties its output when the field is absent.
  UtString text = Str("stale");
  skill->GetDescription(&text);
  EXPECT_EQ(SqTextOf(text), "") << "an absent text";

  // This is written after the summary was made, so the getter can only find it by reading the
  // record at the time of the call. Index 4 is the description's row in the table above.
  content->GetContentStore()->SetValue(record, ATOM_Description, UtVariant(Str(texts[4].text)), 0);
  for (const Text& t : texts) {
    (skill->*t.get)(&text);
    EXPECT_EQ(SqTextOf(text), t.text);
  }

  ASSERT_EQ(summary->GetNumEntries(), 1u);
  summary->GetEntry(1)->GetSkillAddress(&text);
  EXPECT_EQ(SqTextOf(text), "1:2:3:8");
}

// With the mastery history on, a lesson asks a summary of itself whether
// its last logged round passed; a lesson made afresh has nothing cached.
TEST_F(ProgressSummaryTest, ALessonLearnsFromASummaryWhetherItsLastRoundPassed) {
  struct Case {
    std::vector<Round> more;
    bool history, passed;
  };
  // The cases share one growing log. Case one ends on a round of 2 right and 0 wrong, but history
  // is off, so the answer is false. Case two plays nothing and sees that same round with history
  // on: true. Case three adds 1 of 2, or 50 percent, and turns it false.
  const Case cases[] = {{{{1, 1, false}, {2, 0, false}}, false, false},
                        {{}, true, true},
                        {{{1, 1, false}}, true, false}};
  for (const Case& c : cases) {
    Play(c.more);
    TallyTestAccess::SetMasteryHistory(tally, c.history);
    // This lesson is separate from the facade's current one and belongs to the test. Play has just
    // made packet 2 current, so number 2 is looked up there.
    std::unique_ptr<LMLesson> lesson(tally.GetLessonManager()->MakeLesson(2));
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->LastRoundPassed(), c.passed) << c.history;
    EXPECT_EQ(lesson->GetRoundLog(), nullptr) << "the summary's log is its own";
  }
}

}  // namespace
