// The content fetch's readers over content stores typed by the test:
// multiple choice keeps at most 25 questions of 5 correct answers and 7
// distracters; the equivalents take an item for three correct answers,
// after an item of exactly three, or when no more are left than wanted;
// the cube puzzle's board stores subtractions turned round, draws extra
// numbers unlike the equations' and never holds more than 14; the create
// levels' questions are written out with the sign of their operator.
#include "ContentFetch.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GenMathProblem.h"
#include "R0MultiByte.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

std::wstring Wide(QuestionText& text) {
  R0StringConvert(text.GetRecord(), R0_STRING_UTF16);
  uint32_t encoding = 0;
  return static_cast<const wchar_t*>(R0StringGetTextPtr(text.GetRecord(), &encoding));
}

// A multiple-choice item: its question, then its answers, a correct one
// and a distracter in turn while both last ("c0", "d0", "c1" ...).
void AddMCItem(UtData& content, UtDict* items, long row, const std::string& question, int correct, int distracters) {
  UtData base, answers;
  base.SetValue(nullptr, ATOM_Text, UtVariant(Str(question)), 0);
  long a = 0;
  for (int n = 0; n < std::max(correct, distracters); ++n)
    for (int right = 1; right >= 0; --right) {
      if (n >= (right ? correct : distracters)) continue;
      answers.SetValue(nullptr, ATOM_Text, UtVariant(Str((right ? "c" : "d") + std::to_string(n))), a);
      answers.SetValue(nullptr, ATOM_CorrectAnswer, UtVariant((unsigned long)right), a++);
    }
  content.SetValue(items, ATOM_tsBase, UtVariant(base), row);
  content.SetValue(items, ATOM_tsAnswers, UtVariant(answers), row);
}

UtDict* MCItems(UtData& content) { return content.CreateContainer(nullptr, Str("tsMCContent"), false); }

// A tsBasicContent item of these parameters: texts, and numbers for the rest.
void BasicItem(UtData& content, const std::vector<std::pair<std::string, std::string>>& texts,
               const std::vector<std::pair<std::string, long>>& numbers) {
  UtData params;
  long row = 0;
  for (const auto& [name, text] : texts) {
    params.SetValue(nullptr, TallyAtom("Parameter"), UtVariant(Str(name)), row);
    params.SetValue(nullptr, TallyAtom("ValueString"), UtVariant(Str(text)), row++);
  }
  for (const auto& [name, number] : numbers) {
    params.SetValue(nullptr, TallyAtom("Parameter"), UtVariant(Str(name)), row);
    params.SetValue(nullptr, TallyAtom("ValueNumber"), UtVariant(number), row++);
  }
  UtDict* items = content.CreateContainer(nullptr, Str("tsBasicContent"), false);
  content.SetValue(items, TallyAtom("tsBasicParams"), UtVariant(params), 0);
}

// One fact per operator: 3 + 4 = 7 (and 7 - 4 = 3, 3 x 4 = 12, 12 / 4 = 3).
const std::vector<std::pair<std::string, long>> ONE_FACT = {
    {"ARangeBegin", 3}, {"ARangeEnd", 3}, {"BRangeBegin", 4}, {"BRangeEnd", 4},
    {"CRangeBegin", 0}, {"CRangeEnd", 20}, {"Astep", 1},     {"Bstep", 1}};

std::deque<int> s_draws;  // the game's draws, then 0
int Scripted() {
  if (s_draws.empty()) return 0;
  int draw = s_draws.front();
  s_draws.pop_front();
  return draw;
}
// The draw that picks index i of n.
int Pick(int i, int n) { return (i * 32768 + n - 1) / n; }

class ContentReaderTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(R0InitMultiByte()); }
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    QuestionSetReset();
    GameFlowReset();
    ContentFetchReset();
    GenMathProblemResetShared();
    s_draws.clear();
    GameSetRandomSource(nullptr);
  }
  QuestionSet& set = g_QuestionSet;
};

TEST_F(ContentReaderTest, MultipleChoiceKeepsTwentyFiveQuestionsOfFiveAnswersAndSevenDistracters) {
  UtData content;
  UtDict* items = MCItems(content);
  AddMCItem(content, items, 0, "6 x 1 =", 6, 8);
  AddMCItem(content, items, 1, "only wrong", 0, 2);
  for (long i = 2; i < 30; ++i) AddMCItem(content, items, i, "q" + std::to_string(i), 1, 1);
  EXPECT_EQ(ReadMCQuestions(30, &content), 25u);
  EXPECT_EQ(Wide(set.QuestionTexts[0]), L"6 x 1 =");
  EXPECT_EQ(set.CorrectCount[0], 5u) << "the sixth correct answer is dropped";
  EXPECT_EQ(set.DistracterCount[0], 7u);
  EXPECT_EQ(Wide(set.CorrectAnswers[4]), L"c4");
  EXPECT_EQ(Wide(set.Distracters[6]), L"d6");
  EXPECT_EQ(Wide(set.CorrectAnswers[5]), L"") << "question 1's first slot: none was read";
  EXPECT_EQ(set.CorrectCount[1], 0u);
  EXPECT_EQ(set.DistracterCount[1], 2u);
  EXPECT_EQ(Wide(set.QuestionTexts[24]), L"q24");
  EXPECT_EQ(Wide(set.QuestionTexts[25]), L"") << "the 26th item is not read";
  EXPECT_EQ(set.QuestionCount, 0u) << "the reader leaves the count to the fetch";
}

TEST_F(ContentReaderTest, EquivalentsTakeAnItemAfterThreeOrWhenNoMoreAreLeftThanWanted) {
  // Four questions from twelve items; item k has correct[k] correct answers.
  const int correct[12] = {1, 2, 3, 1, 2, 2, 2, 2, 1, 1, 1, 1};
  UtData content;
  UtDict* items = MCItems(content);
  for (long k = 0; k < 12; ++k) AddMCItem(content, items, k, "q" + std::to_string(k), correct[k], 3);
  UtData prompt, visual, prompts;
  prompt.SetValue(nullptr, ATOM_Text, UtVariant(Str("Pick all three.")), 0);
  visual.SetValue(nullptr, ATOM_tsPromptItem, UtVariant(prompt), 0);
  prompts.SetValue(nullptr, ATOM_tsVisualPrompt, UtVariant(visual), 0);
  content.SetValue(items, ATOM_tsContentPrompts, UtVariant(prompts), 0);

  EXPECT_EQ(ReadEquivalentQuestions(4, &content), 4u);
  // Item 2 has three; item 3 follows it; items 8 and 9 come when four are left.
  const wchar_t* taken[4] = {L"q2", L"q3", L"q8", L"q9"};
  for (uint32_t q = 0; q < 4; ++q) EXPECT_EQ(Wide(set.QuestionTexts[q]), taken[q]) << q;
  EXPECT_EQ(set.CorrectCount[0], 3u);
  EXPECT_EQ(set.CorrectCount[1], 1u);
  EXPECT_EQ(Wide(set.QuestionTexts[4]), L"");
  EXPECT_EQ(Wide(ObjectiveText), L"Pick all three.");
}

TEST_F(ContentReaderTest, TheBoardTurnsSubtractionsRoundAndDrawsExtrasUnlikeTheEquations) {
  std::vector<std::pair<std::string, long>> numbers = ONE_FACT;
  numbers.insert(numbers.end(), {{"DRangeBegin", 1}, {"DRangeEnd", 9}, {"DRangeStep", 1}});
  UtData content;
  BasicItem(content, {{"Operator1", "Add"}, {"Operator2", "Subtract"}}, numbers);
  EquationCount = 2;
  ExtraNumberCount = 3;
  // 3 and 7 are the equations' own and are drawn again; the shuffle's
  // draws are all 0, which leaves the equations in place.
  s_draws = {Pick(2, 9), Pick(4, 9), Pick(6, 9), Pick(5, 9), Pick(8, 9)};
  GameSetRandomSource(Scripted);
  EXPECT_EQ(ReadBoardParams(4, &content), 2u);
  EXPECT_EQ(set.QuestionCount, 2u);
  EXPECT_EQ(set.BoardCount, 9u);
  EXPECT_EQ(std::vector<int32_t>(set.BoardNumbers, set.BoardNumbers + 9),
            (std::vector<int32_t>{3, 4, 7, 7, 4, 3, 5, 6, 9}));
  EXPECT_EQ(set.EquationOperations[0], 0u);
  EXPECT_EQ(set.EquationOperations[1], 1u);
  EXPECT_EQ(set.OperationKinds, 2u);
}

TEST_F(ContentReaderTest, TheBoardHoldsAtMostFourteenNumbersWhateverTheRowAsks) {
  std::vector<std::pair<std::string, long>> numbers = ONE_FACT;
  numbers.insert(numbers.end(), {{"DRangeBegin", 10}, {"DRangeEnd", 19}, {"DRangeStep", 1}});
  struct Case {
    int32_t equations, extra;
    uint32_t boardCount;
  } cases[] = {{4, 5, 14}, {2, 20, 14}, {4, -3, 12}, {3, 1, 7}};  // 3 equations are 2
  for (const Case& c : cases) {
    Reset();
    UtData content;
    BasicItem(content, {{"Operator1", "Multiply"}}, numbers);
    EquationCount = c.equations;
    ExtraNumberCount = c.extra;
    ReadBoardParams(4, &content);
    EXPECT_EQ(set.BoardCount, c.boardCount) << c.equations << " " << c.extra;
    EXPECT_EQ(set.OperationKinds, 1u);
    for (uint32_t e = 0; e < set.QuestionCount; ++e) {
      EXPECT_EQ(set.EquationOperations[e], 2u) << "untouched by the extras";
      EXPECT_EQ(set.BoardNumbers[3 * e + 2], 12);
    }
  }
}

TEST_F(ContentReaderTest, AnUnknownOperatorBuildsNothingAndTheBoardKeepsItsNumbers) {
  UtData content;
  BasicItem(content, {{"Operator1", "Modulo"}}, ONE_FACT);
  EquationCount = 2;
  std::fill(set.BoardNumbers, set.BoardNumbers + 6, 55);  // whatever the shuffle moves
  ReadBoardParams(4, &content);
  EXPECT_EQ(std::vector<int32_t>(set.BoardNumbers, set.BoardNumbers + 6), std::vector<int32_t>(6, 55));
  EXPECT_EQ(set.BoardCount, 6u);
}

TEST_F(ContentReaderTest, CreateQuestionsShowTheirNumbersAroundTheOperatorsSign) {
  struct Case {
    const char* op;
    std::wstring text;
    int32_t answer;
  } cases[] = {{"Add", L"3+4 = ", 7},
               {"Subtract", L"7-4 = ", 3},
               {"Multiply", L"3\u00D74 = ", 12},
               {"Divide", L"12\u00F74 = ", 3}};
  for (const Case& c : cases) {
    Reset();
    OrbParameter = 3;
    std::vector<std::pair<std::string, long>> numbers = ONE_FACT;
    for (long v = 1; v <= 12; ++v) numbers.push_back({"OrbValue" + std::to_string(v), 10 * v});
    UtData content;
    BasicItem(content, {{"Operator", c.op}}, numbers);
    EXPECT_EQ(ReadCreateParams(2, &content), 2u) << c.op;
    for (uint32_t q = 0; q < 2; ++q) {
      EXPECT_EQ(Wide(set.QuestionTexts[q]), c.text) << c.op;
      EXPECT_EQ(set.NumericAnswers[q], c.answer) << c.op;
    }
    EXPECT_EQ(set.OrbValues[0], 10);
    EXPECT_EQ(set.OrbValues[11], 120);
    EXPECT_EQ(set.OrbValueCount, 3u);
  }
}

}  // namespace
