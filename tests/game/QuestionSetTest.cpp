// The question set's text rule (the multiplication sign before the
// division sign, only the first one split out, texts cut at 255 bytes of
// their 8-bit form), the blanks taken out of long answers, and the shuffle
// of the cube puzzle's equations.
#include "GameMath.h"
#include "QuestionSet.h"
#include "R0Cp1252.h"
#include "R0MultiByte.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Wide(QuestionText& text) {
  R0StringConvert(text.GetRecord(), R0_STRING_UTF16);
  uint32_t encoding = 0;
  return static_cast<const wchar_t*>(R0StringGetTextPtr(text.GetRecord(), &encoding));
}

// Bytes of the game's 8-bit form, as the content gives them.
UtString Bytes(const std::string& bytes) {
  UtString text;
  R0StringAssign1252(text.GetRecord(), bytes.data(), uint32_t(bytes.size()));
  return text;
}

class QuestionSetTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(R0InitMultiByte()); }
  void SetUp() override { QuestionSetReset(); }
  void TearDown() override {
    QuestionSetReset();
    GameSetRandomSource(nullptr);
  }
};

TEST_F(QuestionSetTest, TheTextRuleKeepsBothSignsAsTheirOwnCharacters) {
  struct Case {
    std::string bytes;
    std::wstring stored;
  } cases[] = {
      {"3\xD7" "4=", L"3\u00D74="},
      {"12\xF7" "4=", L"12\u00F74="},
      {"8\xF7" "2\xD7" "2=", L"8\u00F72\u00D72="},  // the multiplication sign is the one split out
      {"\xD7\xD7", L"\u00D7\u00D7"},
      {"2+2=", L"2+2="},
      {"", L""},
  };
  for (const Case& c : cases) {
    QuestionText slot;
    slot.Assign("old", R0_STRING_ANSI);
    StoreQuestionText(&slot, Bytes(c.bytes));
    EXPECT_EQ(R0StringGetEncoding(slot.GetRecord()), uint32_t(R0_STRING_UTF16)) << c.bytes;
    EXPECT_EQ(Wide(slot), c.stored) << c.bytes;
  }

  // A text past 255 bytes is cut there, whole characters after the sign
  // included; the UTF-16 slot holds all 255.
  QuestionText slot;
  StoreQuestionText(&slot, Bytes("9\xD7" + std::string(300, '7')));
  std::wstring stored = Wide(slot);
  ASSERT_EQ(stored.size(), 255u);
  EXPECT_EQ(stored.substr(0, 3), L"9\u00D77");
  EXPECT_EQ(stored.back(), L'7');
}

TEST_F(QuestionSetTest, LongAnswersLoseTheirBlanksCountedInBytesOfTheirEightBitForm) {
  QuestionSet& set = g_QuestionSet;
  set.QuestionCount = 2;
  set.CorrectCount[0] = 2;
  set.DistracterCount[0] = 1;
  set.CorrectCount[1] = 1;
  set.DistracterCount[1] = 0;
  const char* texts[] = {"2 + 3 = 5 x", "2 + 3 = 5", "14 \xD7 2 = 28"};
  StoreQuestionText(&set.CorrectAnswers[0], Bytes(texts[0]));  // 11 bytes
  StoreQuestionText(&set.CorrectAnswers[1], Bytes(texts[1]));  // 9
  StoreQuestionText(&set.Distracters[0], Bytes(texts[2]));     // 11, the sign one byte
  StoreQuestionText(&set.CorrectAnswers[5], Bytes("1 2 3 4 5 6 7"));
  StoreQuestionText(&set.Distracters[7], Bytes("a b c d e f g"));       // past the distracter count
  StoreQuestionText(&set.CorrectAnswers[10], Bytes("9 9 9 9 9 9 9 9"));  // past the question count

  StripLongAnswerBlanks(11);
  EXPECT_EQ(Wide(set.CorrectAnswers[0]), L"2+3=5x");
  EXPECT_EQ(Wide(set.CorrectAnswers[1]), L"2 + 3 = 5");
  EXPECT_EQ(Wide(set.Distracters[0]), L"14\u00D72=28");
  EXPECT_EQ(Wide(set.CorrectAnswers[5]), L"1234567");
  EXPECT_EQ(Wide(set.Distracters[7]), L"a b c d e f g");
  EXPECT_EQ(Wide(set.CorrectAnswers[10]), L"9 9 9 9 9 9 9 9");

  StoreQuestionText(&set.CorrectAnswers[1], Bytes("10 - 3 = 7"));  // 10 bytes
  StripLongAnswerBlanks(11);
  EXPECT_EQ(Wide(set.CorrectAnswers[1]), L"10 - 3 = 7");
  StripLongAnswerBlanks(7);
  EXPECT_EQ(Wide(set.CorrectAnswers[1]), L"10-3=7");
}

// The first draw is the middle of the range, every later one 0: with four
// equations the first exchange swaps equations 2 and 0, the rest swap 0
// with itself.
int s_draw = 0;
int FirstHalfway() { return s_draw++ == 0 ? 16384 : 0; }

TEST_F(QuestionSetTest, TheShuffleMovesWholeEquationsAndLeavesTheExtraNumbers) {
  QuestionSet& set = g_QuestionSet;
  const int32_t numbers[14] = {1, 2, 3, 4, 5, 1, 6, 2, 3, 8, 4, 2, 90, 91};
  std::copy(numbers, numbers + 14, set.BoardNumbers);
  for (uint32_t e = 0; e < 4; ++e) set.EquationOperations[e] = e;
  GameSetRandomSource(FirstHalfway);

  set.QuestionCount = 1;
  ShuffleBoardEquations();
  EXPECT_EQ(std::vector<int32_t>(set.BoardNumbers, set.BoardNumbers + 14),
            std::vector<int32_t>(numbers, numbers + 14)) << "a single equation stays in place";
  EXPECT_EQ(set.EquationOperations[0], 0u);

  s_draw = 0;
  set.QuestionCount = 4;
  ShuffleBoardEquations();
  EXPECT_EQ(s_draw, 800) << "two draws for each of 400 exchanges";
  const uint32_t from[4] = {2, 1, 0, 3};
  for (uint32_t e = 0; e < 4; ++e) {
    EXPECT_EQ(set.EquationOperations[e], from[e]) << e;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(set.BoardNumbers[3 * e + k], numbers[3 * from[e] + k]) << e;
  }
  EXPECT_EQ(set.BoardNumbers[12], 90);
  EXPECT_EQ(set.BoardNumbers[13], 91);
}

}  // namespace
