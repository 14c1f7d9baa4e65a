// The boss battle: the question path read off the camera spline at the path
// markers, and the questions on the targets (their set-up on the carrier of
// the question, their changing answers, the hits and what each costs, the
// advance to the next question and the developer key that skips one), on
// orb records whose objects the tests leave out.
#include "AnswerOrbs.h"
#include "BossBattle.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "Hero.h"
#include "MpSpline.h"
#include "ObSpline.h"
#include "QuestionSet.h"
#include "VehicleRide.h"
#include "RsObjectData.h"

#include "GameTestSupport.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t PREPARED_BLOB = 0x10000;

// A straight curve 100 along x, as a stored blob.
std::vector<uint8_t> LineSpline() {
  const MpVector3D line[2] = {{0, 0, 0}, {100, 0, 0}};
  MpSpline* curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 100);
  std::vector<uint8_t> blob(MpSplineGetSerializedSize(curve));
  MpSplineSerialize(curve, blob.data(), uint32_t(blob.size()));
  MpSplineFree(curve);
  return blob;
}

float MarkerX(uint32_t i) { return 2.0f + 3.8f * float(i); }

// Level 5 holds the camera spline and the 25 path markers beside it, the
// last marker id first along the way.
TEST_F(GameLevelTest, BossPathHaltsNearestEachMarkerWithTwoStopsEarlierAndAnEndPastTheMission) {
  std::vector<ArcInstance> instances = {{0x00000000, BOSS_CAMERA_SPLINE, RS_INSTANCE_HAS_DATA, 0, 0, OB_SPLINE, 4, {0, 0, 0}}};
  for (uint32_t i = 0; i < BOSS_QUESTIONS; ++i)
    instances.push_back({0x40000001, BOSS_LAST_PATH_MARKER - i, RS_INSTANCE_HAS_DATA, 0, 0, OB_POSITION, 4,
                         {MarkerX(i), 1.5f, 0}});
  m_level5 = ArcMakeCat({
      Table("ObFm", true, RS_POOL_LEVEL, 0,
            {ArcObjectRecord(OB_SPLINE, 0x5B, {{"TrFm", PREPARED_BLOB}, {"TrFm", PREPARED_BLOB}})}),
      Table("TrFm", true, RS_POOL_LEVEL, 0, {ArcData().Raw(LineSpline())}),
      SingleBlock("InFm", true, RS_POOL_LEVEL, ArcInstanceBlock(instances)),
  });
  WriteArchives({});
  Start(5);
  SqScopedHeapId level(RsLevelGetActiveHeap());
  BossBattleReset();
  BossLevelValuesSet();
  BossBuildQuestionPath();
  ObSpline* spline = GetSplineObject(BOSS_CAMERA_SPLINE);
  ASSERT_NE(spline, nullptr);
  const float* path = g_BossBattle.path;
  for (uint32_t i = 0; i < BOSS_QUESTIONS; ++i) {
    const float earlier = i == 9 ? 0.002f : i == 18 ? 0.003f : 0.0f;
    MpVector3D at = {};
    spline->GetPositionAt(path[i] + earlier, &at);
    EXPECT_NEAR(at.x, MarkerX(i), 0.05f) << i;
    if (i) {
      EXPECT_LT(path[i - 1], path[i]) << i;
    }
  }
  MpVector3D at9 = {}, marker9 = {MarkerX(9), 0, 0};
  spline->GetPositionAt(path[9], &at9);
  EXPECT_LT(at9.x, marker9.x - 0.1f);  // the stop lies before the marker
  EXPECT_FLOAT_EQ(path[BOSS_QUESTIONS], 0.999f);
}

// Eight targets over orb records 0x7000 + n, the question set holding
// "r<q>.<i>" and "w<q>.<i>", two of each a question.
class BossQuestionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    OrbPoolReset();
    QuestionSetReset();
    HeroStateReset();
    BossBattleReset();
    BossProgressRateReset();
    for (uint32_t n = 0; n < BOSS_TARGETS; ++n) {
      g_BossBattle.targetIds[n] = 0x7000 + n;
      OrbRecord& target = g_Orbs.records[g_Orbs.count++];
      target.objectId = 0x7000 + n;
      target.state = ORB_HIDDEN;
    }
    g_QuestionSet.QuestionCount = BOSS_QUESTIONS;
    for (uint32_t q = 0; q < BOSS_QUESTIONS; ++q) {
      g_QuestionSet.CorrectCount[q] = 2;
      g_QuestionSet.DistracterCount[q] = 2;
      for (uint32_t i = 0; i < 2; ++i) {
        g_QuestionSet.CorrectAnswers[QUESTION_MAX_CORRECT * q + i].Assign(Text('r', q, i).c_str(), R0_STRING_ANSI);
        g_QuestionSet.Distracters[QUESTION_MAX_DISTRACTERS * q + i].Assign(Text('w', q, i).c_str(), R0_STRING_ANSI);
      }
    }
    g_HeroState.health = 100;
  }
  void TearDown() override {
    GameSetRandomSource(nullptr);
    OrbPoolReset();
    QuestionSetReset();
    HeroStateReset();
    BossBattleReset();
    BossProgressRateReset();
  }
  static std::string Text(char kind, uint32_t q, uint32_t i) {
    return std::string(1, kind) + std::to_string(q) + "." + std::to_string(i);
  }
  static OrbRecord* Target(uint32_t n) { return OrbRecordOf(0x7000 + n); }
  static std::string Label(OrbRecord* target) { return target->label.GetCString(); }
  // The active targets' labels, in target order.
  static std::vector<std::string> Shown() {
    std::vector<std::string> labels;
    for (uint32_t n = 0; n < BOSS_TARGETS; ++n)
      if (Target(n)->state == ORB_ACTIVE) labels.push_back(std::to_string(n) + ":" + Label(Target(n)));
    return labels;
  }
  static int s_draw;
  static int Draw() { return s_draw; }
  static void Ask(int32_t q) {
    g_QuestionSet.CurrentQuestion = q;
    BossSetUpTargets();
    g_BossBattle.running = true;
  }
  // The first active target of the answer kind.
  static OrbRecord* Showing(int32_t answer) {
    for (uint32_t n = 0; n < BOSS_TARGETS; ++n)
      if (Target(n)->state == ORB_ACTIVE && Target(n)->answer == answer) return Target(n);
    return nullptr;
  }
};
int BossQuestionsTest::s_draw = 0;

TEST_F(BossQuestionsTest, SetUpShowsOneRightAndOneWrongAnswerOnTheCarrierOfTheQuestion) {
  for (int32_t q : {0, 1, 24}) {
    Ask(q);
    const uint32_t first = uint32_t(q % 2) * 4;
    int right = 0, wrong = 0, empty = 0;
    for (uint32_t n = 0; n < BOSS_TARGETS; ++n) {
      OrbRecord* target = Target(n);
      const bool onCarrier = n >= first && n < first + 4;
      ASSERT_EQ(target->state, onCarrier ? ORB_ACTIVE : ORB_HIDDEN) << q << " " << n;
      if (!onCarrier) {
        EXPECT_EQ(target->answer, ORB_NO_ANSWER);
        continue;
      }
      EXPECT_GE(target->vanishTimer, 5000);
      EXPECT_LT(target->vanishTimer, 6000);
      const std::string label = Label(target);
      if (target->answer == ORB_CORRECT) {
        ++right;
        EXPECT_EQ(label, Text('r', uint32_t(q), 0));
      } else if (target->answer == ORB_WRONG) {
        ++wrong;
        EXPECT_EQ(label, Text('w', uint32_t(q), 0));
      } else {
        ++empty;
        EXPECT_EQ(label, " ");
      }
    }
    EXPECT_EQ(right, 1) << q;
    EXPECT_EQ(wrong, 1) << q;
    EXPECT_EQ(empty, 2) << q;
    EXPECT_EQ(g_BossBattle.nextRight, 1u);
    EXPECT_EQ(g_BossBattle.nextWrong, 1u);
  }
}

// Past the 25 questions, past a shorter question set's count and before the
// first (the index after a restart) nothing is set up.
TEST_F(BossQuestionsTest, NoQuestionIsSetUpOutsideTheQuestionsThereAre) {
  struct Case {
    uint32_t count;
    int32_t q;
  };
  for (const Case c : {Case{25, 25}, Case{3, 3}, Case{3, 10}, Case{25, -1}, Case{0, 0}}) {
    Ask(0);
    g_QuestionSet.QuestionCount = c.count;
    Ask(c.q);
    EXPECT_TRUE(Shown().empty()) << c.count << " " << c.q;
    g_QuestionSet.QuestionCount = BOSS_QUESTIONS;
  }
}

// The advance after a restart (index -1) opens question 0; after the last
// question the index moves past it and nothing shows, for the flight to go
// on to its end; the developer key does the same.
TEST_F(BossQuestionsTest, AdvanceOpensTheFirstQuestionAfterARestartAndNothingPastTheLast) {
  Ask(-1);
  g_BossBattle.advanceCooldown = 1;
  BossAdvance(16);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  EXPECT_EQ(Shown().size(), 4u);
  EXPECT_FALSE(g_BossBattle.running);
  EXPECT_EQ(g_BossBattle.advanceCooldown, 0);

  struct Case {
    uint32_t count;
    int32_t from, to;
  };
  for (const Case c : {Case{25, 24, 25}, Case{25, 25, 25}, Case{3, 2, 3}}) {
    g_QuestionSet.QuestionCount = c.count;
    Ask(c.from);
    g_BossBattle.advanceCooldown = 100;
    BossAdvance(60);
    EXPECT_EQ(g_QuestionSet.CurrentQuestion, c.from) << "the cooldown has not run down";
    BossAdvance(60);
    EXPECT_EQ(g_QuestionSet.CurrentQuestion, c.to) << c.count << " " << c.from;
    EXPECT_TRUE(Shown().empty()) << c.count << " " << c.from;
    Ask(c.from);
    BossSkipQuestion();
    EXPECT_EQ(g_QuestionSet.CurrentQuestion, c.to) << c.count << " " << c.from;
    EXPECT_TRUE(Shown().empty()) << c.count << " " << c.from;
  }
  g_QuestionSet.QuestionCount = BOSS_QUESTIONS;
  Ask(3);
  BossSkipQuestion();
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 4);
  EXPECT_EQ(Shown().size(), 4u);
  EXPECT_FALSE(g_BossBattle.running);
}

// Before 0.85 the key speeds the flight up 2.5 times; from there on it
// brings back the start rate. The rate outlives the battle's own reset.
TEST_F(BossQuestionsTest, SkipKeySetsTheProgressRateByHowFarTheFlightIs) {
  EXPECT_FLOAT_EQ(BossProgressRate(), 0.000008f);
  g_BossBattle.progress = 0.5f;
  BossSkipQuestion();
  EXPECT_FLOAT_EQ(BossProgressRate() / 0.000008f, 2.5f);
  BossBattleReset();
  EXPECT_FLOAT_EQ(BossProgressRate(), 0.00002f);
  g_BossBattle.progress = 0.85f;
  BossSkipQuestion();
  EXPECT_FLOAT_EQ(BossProgressRate(), 0.000008f);
}

TEST_F(BossQuestionsTest, RightAnswerLeftStandingCostsTwoAndAnEmptyTargetTakesTheNextAnswers) {
  GameSetRandomSource(Draw);
  Ask(0);
  OrbRecord* right = Showing(ORB_CORRECT);
  OrbRecord* wrong = Showing(ORB_WRONG);
  ASSERT_TRUE(right && wrong);
  BossTargetTimer(wrong, wrong->vanishTimer);
  EXPECT_EQ(g_HeroState.health, 100);  // a wrong answer may go unhit
  EXPECT_EQ(wrong->answer, ORB_NO_ANSWER);
  EXPECT_EQ(wrong->vanishTimer, 1000);
  EXPECT_EQ(Label(wrong), " ");
  BossTargetTimer(right, right->vanishTimer - 1);
  EXPECT_EQ(right->answer, ORB_CORRECT);
  BossTargetTimer(right, 1);
  EXPECT_EQ(g_HeroState.health, 98);
  EXPECT_EQ(right->answer, ORB_NO_ANSWER);
  EXPECT_EQ(Label(right), " ");
  EXPECT_EQ(g_BossBattle.restartCountdown, 0);

  // Draws below 50 of 100 show the next right answer, the others the next
  // wrong one, each wrapping at its count.
  struct Step {
    int draw;
    int32_t answer;
    const char* label;
  };
  const Step steps[] = {{0, ORB_CORRECT, "r0.1"}, {0, ORB_CORRECT, "r0.0"}, {16383, ORB_CORRECT, "r0.1"},
                        {16384, ORB_WRONG, "w0.1"}, {32767, ORB_WRONG, "w0.0"}};
  for (const Step& step : steps) {
    s_draw = step.draw;
    BossTargetTimer(right, 1000);
    EXPECT_EQ(right->answer, step.answer) << step.draw;
    EXPECT_EQ(Label(right), step.label) << step.draw;
    EXPECT_EQ(right->vanishTimer, 5000);
    right->answer = ORB_NO_ANSWER;  // emptied again by hand
    right->vanishTimer = 0;
  }

  // Nothing runs down while no question runs, nor on a hidden target.
  right->vanishTimer = 10;
  g_BossBattle.running = false;
  BossTargetTimer(right, 50);
  EXPECT_EQ(right->vanishTimer, 10);
  g_BossBattle.running = true;
  right->state = ORB_HIDDEN;
  BossTargetTimer(right, 50);
  EXPECT_EQ(right->vanishTimer, 10);
}

TEST_F(BossQuestionsTest, MissedRightAnswerAtTheLastHealthStartsTheRestart) {
  Ask(0);
  OrbRecord* right = Showing(ORB_CORRECT);
  ASSERT_NE(right, nullptr);
  g_HeroState.health = 2;
  BossTargetTimer(right, 6000);
  EXPECT_EQ(g_HeroState.health, 0);
  EXPECT_EQ(g_BossBattle.restartCountdown, 1200);
}

TEST_F(BossQuestionsTest, WrongHitCostsFiveAndFourRightHitsEndTheQuestionOnce) {
  Ask(0);
  OrbRecord* wrong = Showing(ORB_WRONG);
  ASSERT_NE(wrong, nullptr);
  BossTargetHit(wrong);
  EXPECT_EQ(g_HeroState.health, 95);
  EXPECT_EQ(wrong->answer, ORB_NO_ANSWER);
  EXPECT_EQ(wrong->vanishTimer, 1000);
  EXPECT_EQ(Label(wrong), " ");
  BossTargetHit(wrong);  // now empty: no second cost
  EXPECT_EQ(g_HeroState.health, 95);

  g_HeroState.health = 3;
  wrong->answer = ORB_WRONG;
  BossTargetHit(wrong);
  EXPECT_EQ(g_HeroState.health, -2);
  EXPECT_EQ(g_BossBattle.restartCountdown, 1200);
  g_HeroState.health = 100;

  for (int hit = 1; hit <= 4; ++hit) {
    BossQuestionCheck();
    EXPECT_FALSE(g_BossBattle.questionDone) << hit;
    OrbRecord* right = Showing(ORB_CORRECT);
    ASSERT_NE(right, nullptr);
    BossTargetHit(right);
    EXPECT_EQ(right->answer, ORB_NO_ANSWER);
    EXPECT_EQ(g_BossBattle.rightHits, hit);
    EXPECT_EQ(g_QuestionSet.CorrectPicks, uint32_t(hit));
    right->answer = ORB_CORRECT;  // shows a right answer again
  }
  EXPECT_EQ(g_HeroState.health, 100);
  BossQuestionCheck();
  EXPECT_TRUE(g_BossBattle.questionDone);
  EXPECT_EQ(g_BossBattle.advanceCooldown, 100);
  g_BossBattle.advanceCooldown = 40;
  BossQuestionCheck();
  EXPECT_EQ(g_BossBattle.advanceCooldown, 40);
}

// A restart begins the flight again on question 0 with full health.
TEST_F(BossQuestionsTest, ResetStartsTheBattleAgainOnTheFirstQuestion) {
  Ask(7);
  g_BossBattle.progress = 0.4f;
  g_BossBattle.endSequence = true;
  g_BossBattle.restartCountdown = 300;
  g_QuestionSet.CorrectPicks = 9;
  g_QuestionSet.OrbsReady = true;
  g_HeroState.health = -3;
  BossResetBattle();
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  EXPECT_EQ(g_BossBattle.progress, 0.0f);
  EXPECT_FALSE(g_BossBattle.endSequence || g_BossBattle.running || g_QuestionSet.OrbsReady);
  EXPECT_EQ(g_BossBattle.restartCountdown, 0);
  EXPECT_EQ(g_QuestionSet.CorrectPicks, 0u);
  EXPECT_EQ(g_HeroState.health, 100);
  std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].substr(0, 2), "0:");  // carrier 0
}

// The flight moves at the progress rate, shows the targets ahead of the
// part and halts there while the question runs; the developer pause holds it.
TEST_F(BossQuestionsTest, FlightShowsTheTargetsAheadOfThePartAndHaltsAtIt) {
  for (uint32_t i = 0; i <= BOSS_QUESTIONS; ++i) g_BossBattle.path[i] = 0.05f + 0.03f * float(i);
  BossResetBattle();
  g_BossBattle.progress = 0.01f;
  BossFlight(100);
  EXPECT_NEAR(g_BossBattle.progress, 0.0108f, 1e-6f);
  EXPECT_FALSE(g_BossBattle.targetsShown);
  g_BossBattle.progress = 0.0199f;
  BossFlight(100);
  EXPECT_TRUE(g_BossBattle.targetsShown);
  EXPECT_FALSE(g_BossBattle.running);
  g_BossBattle.progress = 0.0439f;
  BossFlight(100);
  EXPECT_TRUE(g_BossBattle.running);
  const float halted = g_BossBattle.progress;
  BossFlight(5000);
  EXPECT_EQ(g_BossBattle.progress, halted);

  DeveloperPause = true;
  g_BossBattle.running = false;
  BossFlight(100);
  EXPECT_EQ(g_BossBattle.progress, halted);
  DeveloperPauseReset();
}

// With no health left the countdown runs 1200 ms; then the battle begins
// again from the start and the next frame opens question 0.
TEST_F(BossQuestionsTest, RestartAfterTheCountdownOpensTheFirstQuestionAgain) {
  for (uint32_t i = 0; i <= BOSS_QUESTIONS; ++i) g_BossBattle.path[i] = 0.05f + 0.03f * float(i);
  Ask(6);
  g_BossBattle.progress = 0.3f;
  g_HeroState.health = 1;
  BossTargetHit(Showing(ORB_WRONG));
  ASSERT_EQ(g_BossBattle.restartCountdown, 1200);
  BossFlight(1000);
  EXPECT_EQ(g_BossBattle.restartCountdown, 200);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 6);
  BossFlight(300);
  EXPECT_EQ(g_HeroState.health, 100);
  EXPECT_EQ(g_BossBattle.progress, 0.0f);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, -1);
  BossFlight(16);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  EXPECT_EQ(Shown().size(), 4u);
  EXPECT_GT(g_BossBattle.progress, 0.0f);
}

}  // namespace
