// The learning-library link and the content fetch on the real library over
// stores of the test's own: who is signed in at start, a mission start's
// lesson, round and questions, the developer presets, the lesson lookup
// that fails, a mission start with no facade, fewer items than asked, and
// what reaches the player's record when a mission is completed, restarted,
// left through the flow or quit.
#include "BFUser.h"
#include "GameStart.h"
#include "GameTallyFixture.h"
#include "R0Cp1252.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0SystemError.h"
#include "RKRoundLog.h"
#include "SqQuietBoxes.h"
#include "SqTraceCapture.h"

#include <cstdio>
#include <set>

namespace {

std::string Narrow(QuestionText& text) {
  char bytes[256];
  R0StringExport1252(bytes, sizeof bytes, text.GetRecord());
  return bytes;
}

std::vector<std::string> s_boxes;
int CollectBox(int, const char* text, const char*) {
  s_boxes.push_back(text);
  return IDOK;
}

std::set<int> s_down;
SHORT WINAPI KeysDown(int key) { return s_down.count(key) ? SHORT(0x8001) : 0; }

class LearningLinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    stores.Make();
    GameTallyReset();
    s_boxes.clear();
    R0SystemSetMessageBoxHook(CollectBox);
  }
  void TearDown() override {
    R0SystemSetMessageBoxHook(SqUnexpectedBox);
    GameTallyReset();
    stores.Remove();
  }
  static TALLY* Tally() { return ZorbitTALLYPointer->GetTALLY(); }
  GameTallyStores stores;
};

TEST_F(LearningLinkTest, TheKeptPlayerIsSignedInAtStartOrElseTALLYDEFAULT) {
  const std::pair<const char*, const char*> cases[] = {{"", "TALLYDEFAULT"}, {"Ann", "Ann"}};
  for (const auto& [kept, signedIn] : cases) {
    GameTallyReset();
    g_GameGlobals.PlayerName.Assign(kept, R0_STRING_ANSI);
    StartLink();
    ASSERT_NE(Tally(), nullptr);
    UtString name;
    Tally()->GetPlayerName(&name);
    EXPECT_EQ(SqTextOf(name), signedIn);
    EXPECT_TRUE(Tally()->UserExists(GameStr(signedIn))) << "made when missing";
  }
}

TEST_F(LearningLinkTest, WithoutAFacadeAMissionStartsWithNoQuestionsAndTheRoundCallsDoNothing) {
  WritePrivateProfileStringA("TALLY", "ContentSubPath", "nowhere", SqProgramIni().c_str());
  ZorbitTALLYPointer = new ZorbitTALLY;
  EXPECT_FALSE(ZorbitTALLYPointer->Start());
  EXPECT_EQ(ZorbitTALLYPointer->GetTALLY(), nullptr);
  for (bool link : {true, false}) {
    if (!link) GameGlobalsReset();  // no link at all
    g_QuestionSet.QuestionCount = 4;
    g_QuestionSet.CurrentQuestion = -1;
    g_QuestionSet.QuestionTexts[0].Assign("old", R0_STRING_ANSI);
    MissionRow("IceChaseA");
    FetchMissionContent(0, CONTENT_CHASE, 3);
    EXPECT_EQ(g_QuestionSet.QuestionCount, 0u) << link;
    EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0) << link;
    EXPECT_FALSE(g_QuestionSet.RoundOpen) << link;
    EXPECT_EQ(g_QuestionSet.Connection, nullptr) << link;
    EXPECT_EQ(Narrow(g_QuestionSet.QuestionTexts[0]), "") << link;
    RestartMissionRound();
    CompleteMissionRound();
    CloseRound();
  }
  EXPECT_TRUE(s_boxes.empty());
}

TEST_F(LearningLinkTest, AMissionStartConnectsTheRowsLessonBeginsARoundAndFillsTheQuestions) {
  StartLink();
  MissionRow("IceChaseA");
  g_QuestionSet.LongAnswers = true;
  g_QuestionSet.OrbsReady = true;
  g_QuestionSet.CurrentQuestion = -1;
  SqTraceCapture trace;
  FetchMissionContent(0, CONTENT_CHASE, 3);
  EXPECT_EQ(Tally()->GetCurrentLessonPacket(), 2u);
  EXPECT_EQ(Tally()->GetLesson(), 2u);
  QuestionSet& set = g_QuestionSet;
  ASSERT_NE(set.Connection, nullptr);
  EXPECT_TRUE(set.Connection->IsInRound());
  EXPECT_TRUE(set.RoundOpen);
  EXPECT_FALSE(set.OrbsReady);
  EXPECT_EQ(set.CurrentQuestion, 0);
  EXPECT_EQ(set.QuestionCount, 3u);
  for (uint32_t q = 0; q < 3; ++q) {
    long a = 0, b = 0;
    ASSERT_EQ(std::sscanf(Narrow(set.QuestionTexts[q]).c_str(), "%ld + %ld =", &a, &b), 2) << q;
    EXPECT_EQ(set.CorrectCount[q], 1u);
    EXPECT_EQ(set.DistracterCount[q], 1u);
    EXPECT_EQ(Narrow(set.CorrectAnswers[5 * q]), std::to_string(a + b));
  }
  EXPECT_FALSE(set.LongAnswers) << "answers of one or two digits";
  EXPECT_EQ(OrbParameter, 5);
  EXPECT_EQ(SqTraceCapture::Count("MCContent 2:"), 1);
  EXPECT_EQ(SqTraceCapture::Count("MCContent 3:"), 0);
  EXPECT_TRUE(s_boxes.empty());

  // The boss asks for its 30 and uses 25, with the counts as read.
  CloseRound();
  FetchMissionContent(0, CONTENT_BOSS, 30);
  EXPECT_EQ(SqTraceCapture::Count("MCContent 29:"), 1);
  EXPECT_EQ(set.QuestionCount, 25u);
  EXPECT_EQ(set.CorrectCount[24], 1u);
  EXPECT_EQ(set.DistracterCount[24], 0u) << "as read: the activity asks for no distracters";

  // The course asks for three items a question; items of one correct
  // answer are taken only when no more are left than questions wanted.
  CloseRound();
  trace.Lines().clear();
  FetchMissionContent(0, CONTENT_COURSE, 2);
  EXPECT_EQ(SqTraceCapture::Count("MCContent 5:"), 1);
  EXPECT_EQ(SqTraceCapture::Count("MCContent 6:"), 0);
  EXPECT_EQ(set.QuestionCount, 2u);
  EXPECT_EQ(Narrow(ObjectiveText), "Find the equivalents.");
  EXPECT_EQ(set.CorrectCount[1], 3u) << "shown";
  EXPECT_EQ(set.DistracterCount[1], 3u);
}

TEST_F(LearningLinkTest, FewerItemsThanAskedLeaveNoQuestionOfAnEarlierMission) {
  StartLink();
  MissionRow("IceChaseA");
  FetchMissionContent(0, CONTENT_CHASE, 3);
  ASSERT_EQ(g_QuestionSet.QuestionCount, 3u);
  MissionRow("Empty");
  for (int kind : {CONTENT_CHASE, CONTENT_BOSS}) {
    CloseRound();  // a lesson changes only when none is connected: the flow closes before every mission
    FetchMissionContent(0, kind, kind == CONTENT_BOSS ? 30 : 3);
    EXPECT_EQ(g_QuestionSet.QuestionCount, 0u) << kind;
    for (uint32_t q = 0; q < 3; ++q) {
      EXPECT_EQ(Narrow(g_QuestionSet.QuestionTexts[q]), "") << kind;
      EXPECT_EQ(Narrow(g_QuestionSet.CorrectAnswers[5 * q]), "") << kind;
    }
  }
  // More gates than a chase reads: 25 questions.
  CloseRound();
  MissionRow("IceChaseA");
  FetchMissionContent(0, CONTENT_CHASE, 30);
  EXPECT_EQ(g_QuestionSet.QuestionCount, 25u);
}

TEST_F(LearningLinkTest, ALessonNotFoundIsReportedAndThePacketsFirstLessonPlays) {
  StartLink();
  g_GameGlobals.TrackIndex = 2;
  MissionRow("Nowhere");
  FetchMissionContent(0, CONTENT_CHASE, 2);
  EXPECT_EQ(s_boxes, std::vector<std::string>{"Can't Find Lesson ID from Content 3, lesson packet 2, Lesson Name - Nowhere"});
  EXPECT_EQ(Tally()->GetLesson(), 1u);
  EXPECT_EQ(g_QuestionSet.QuestionCount, 2u) << "the mission goes on with lesson 1";
}

TEST_F(LearningLinkTest, DeveloperJumpsTakeThePresetsTheirShiftVariantsOnlyInDeveloperMode) {
  StartLink();
  g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
  R0KeyboardSetKeySource(KeysDown);
  R0KeyboardInit(0);
  struct Case {
    bool jump, developer, shift;
    uint32_t packet, lesson;
  } cases[] = {
      {true, false, false, 4, 3}, {true, false, true, 4, 3}, {true, true, true, 4, 8},
      {false, true, true, 2, 2},  // the row's lesson while no jump was made
  };
  for (const Case& c : cases) {
    DeveloperJump = c.jump;
    DeveloperMode = c.developer;
    s_down = c.shift ? std::set<int>{VK_LSHIFT} : std::set<int>{};
    R0KeyboardUpdate(0);
    MissionRow("IceChaseA");
    FetchMissionContent(0, CONTENT_CHASE, 1);
    EXPECT_EQ(Tally()->GetCurrentLessonPacket(), c.packet) << c.jump << c.developer << c.shift;
    EXPECT_EQ(Tally()->GetLesson(), c.lesson) << c.jump << c.developer << c.shift;
    CloseRound();
  }
  EXPECT_TRUE(s_boxes.empty()) << "a preset that is not found stands without a word";
  R0KeyboardShutDown();
  R0KeyboardSetKeySource(nullptr);
  g_R0SystemState = {};
}

TEST_F(LearningLinkTest, OnlyTheMissionStartsFailureReachesTheRecordLoggedOnceHoweverTheMissionEnds) {
  struct Case {
    const char* how;
    void (*play)();
    bool completed, roundOpen;
  } cases[] = {
      {"completed at the first attempt", [] { CompleteMissionRound(); }, true, false},
      {"a failed attempt, then completed", [] { RestartMissionRound(), CompleteMissionRound(); }, false, false},
      {"left through the flow", [] { CloseRound(); }, false, false},
      {"quit during the mission", [] {}, false, true},
  };
  for (const Case& c : cases) {
    GameTallyReset();
    stores.ForgetUsers();
    StartLink();
    MissionRow("IceChaseA");
    FetchMissionContent(0, CONTENT_CHASE, 3);
    c.play();
    EXPECT_EQ(g_QuestionSet.RoundOpen, c.roundOpen) << c.how;
    Uninit_Engine(nullptr, nullptr);  // the program ends
    EXPECT_EQ(ZorbitTALLYPointer, nullptr);
    SavedRounds rounds = ReadSavedRounds();
    EXPECT_EQ(rounds.count, 1u) << c.how;
    EXPECT_EQ(rounds.firstStats, 0x00000001ul) << c.how << ": no success, one failure";
    EXPECT_EQ(rounds.firstCompleted, c.completed) << c.how;
  }
}

}  // namespace
