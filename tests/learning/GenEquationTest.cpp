// Equation, inequality and fact-family items made through their entries
// from generator rows, as the content manager asks for them, and the writer
// that stores them. Answers are judged by an evaluator of this file that
// reads the written texts back, so the generators' own checks are not
// trusted: every correct answer must make the question true and every
// distracter false.
#include "GenFactFamily.h"
#include "GenTestRows.h"
#include "R0Hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GenEquationTest = GenRowTest;

// The evaluator ------------------------------------------------------------

std::vector<std::string> Tokens(const std::string& text) {
  // White space at the ends leaves no token: "3 + 4 = " gives four tokens, and the missing fifth
  // is how Makes knows that the result is blank.
  std::istringstream in(text);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

bool IsNumber(const std::string& token) {
  // A lone "-" must count as an operator, not a number, so the token has to be longer than its
  // sign.
  size_t digits = token[0] == '-' ? 1 : 0;
  return token.size() > digits && token.find_first_not_of("0123456789", digits) == std::string::npos;
}

// "1 thousand 0 hundreds 1 ten 0 ones" back to 1010.
std::optional<long long> ExpandedValue(const std::vector<std::string>& t, size_t from, size_t* end) {
  // Reads pairs of number and place word and adds them up: 1000 + 0 + 10 + 0. On success, end is
  // the first token not used, so a caller can tell whether text is left over.
  long long value = 0;
  size_t i = from;
  bool any = false;
  for (; i + 1 < t.size() && IsNumber(t[i]); i += 2) {
    const std::string& word = t[i + 1];
    // rfind at position 0 is a test for a prefix, so "ten" and "tens" both match.
    long long scale = word.rfind("thousand", 0) == 0 ? 1000 : word.rfind("hundred", 0) == 0 ? 100
                      : word.rfind("ten", 0) == 0     ? 10
                      : word.rfind("one", 0) == 0     ? 1
                                                       : 0;
    // An unknown word such as "=" ends the form without being consumed.
    if (!scale) break;
    if (word.back() == 's' && std::atoll(t[i].c_str()) == 1) return std::nullopt;  // "1 tens"
    value += std::atoll(t[i].c_str()) * scale;
    any = true;
  }
  *end = i;
  // Having read no pair differs from having read a value of 0, as in "0 tens 0 ones".
  if (!any) return std::nullopt;
  return value;
}

// The signs \xD7 and \xF7 are the single-byte multiplication and division signs. A division that
// does not come out even has no value, so an equation built on it counts as false.
std::optional<long long> Apply(const std::string& op, long long x, long long y) {
  if (op == "+") return x + y;
  if (op == "-") return x - y;
  if (op == "\xD7") return x * y;
  if (op == "\xF7") {
    // The test for zero comes first because x % 0 is undefined.
    if (y == 0 || x % y != 0) return std::nullopt;
    return x / y;
  }
  return std::nullopt;
}

bool CompareBy(const std::string& cmp, long long l, long long r) {
  if (cmp == "<") return l < r;
  if (cmp == "<=") return l <= r;
  if (cmp == ">") return l > r;
  if (cmp == ">=") return l >= r;
  return l == r;
}

// The value an answer text stands for: a number, an expanded form or an
// expression "x op y ".
std::optional<long long> AnswerValue(const std::string& text) {
  // The number of tokens tells the forms apart: "7" has one, "3 + 4 " has three, and "0 tens 7
  // ones" has four and falls through to the expanded form.
  auto t = Tokens(text);
  if (t.size() == 1 && IsNumber(t[0])) return std::atoll(t[0].c_str());
  if (t.size() == 3 && IsNumber(t[0]) && IsNumber(t[2])) {
    return Apply(t[1], std::atoll(t[0].c_str()), std::atoll(t[2].c_str()));
  }
  size_t end = 0;
  auto value = ExpandedValue(t, 0, &end);
  // Tokens left over after the last pair make the whole answer unreadable.
  if (value && end == t.size()) return value;
  return std::nullopt;
}

// Whether the answer makes the question true; cmp is the comparison the
// row asked for (a question without its symbol does not show it).
bool Makes(const std::string& question, const std::string& answer, const std::string& cmp) {
  // Puts the answer's value where the question has its blank and evaluates the outcome. Questions
  // come as an operation with a blank, a plain number or an expanded form.
  auto value = AnswerValue(answer);
  // Returning false alone would let an unreadable distracter pass as wrong, so the failure is
  // recorded here.
  if (!value) {
    ADD_FAILURE() << "unreadable answer \"" << answer << "\"";
    return false;
  }
  auto t = Tokens(question);
  // With an operator the comparison is the fourth token, as in "3 + __ = 7". Otherwise it is the
  // last token unless that is a word: "7 = " shows "=", while a bare "0 tens 7 ones" shows none
  // and cmp is used.
  bool isOperator = t.size() >= 3 && (t[1] == "+" || t[1] == "-" || t[1] == "\xD7" || t[1] == "\xF7");
  // A comparison the question shows is the one it asks.
  const std::string& shownCmp = isOperator ? (t.size() >= 4 ? t[3] : cmp) : (t.size() >= 2 && !std::isalpha(static_cast<unsigned char>(t.back()[0])) ? t.back() : cmp);
  std::string asked = shownCmp;
  if (isOperator && (IsNumber(t[0]) || t[0] == "__")) {
    // For "3 + __ = 7" with the answer 4, second becomes 4 and last is 7, so 3 + 4 = 7 holds. "3 +
    // 4 = " has no fifth token, so there the answer is the result.
    long long first = t[0] == "__" ? *value : std::atoll(t[0].c_str());
    long long second = t[2] == "__" ? *value : std::atoll(t[2].c_str());
    long long last = t.size() >= 5 ? std::atoll(t[4].c_str()) : *value;
    auto left = Apply(t[1], first, second);
    return left && CompareBy(asked, *left, last);
  }
  size_t end = 0;
  long long shown = 0;
  // A number followed by a word, as in "7 ones", begins an expanded form and must not be read as a
  // plain 7.
  if (IsNumber(t[0]) && (t.size() == 1 || !std::isalpha(static_cast<unsigned char>(t[1][0])))) {
    shown = std::atoll(t[0].c_str());
  } else {
    auto expanded = ExpandedValue(t, 0, &end);
    if (!expanded) {
      ADD_FAILURE() << "unreadable question \"" << question << "\"";
      return false;
    }
    shown = *expanded;
  }
  return CompareBy(asked, shown, *value);
}

// Checks what every item must keep; returns a note on the first failure.
void ExpectSound(const std::vector<Item>& items, const CMMCParams& counts, const std::string& cmp, bool sequences,
                 const std::string& where) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    std::string at = where + " item \"" + item.question + "\"";
    // At least one right answer is demanded even if the row's minimum is 0.
    EXPECT_GE(item.correct.size(), std::max<size_t>(1, counts.minCorrectAns)) << at;
    EXPECT_LE(item.correct.size(), counts.preferredCorrectAns) << at;
    EXPECT_GE(item.wrong.size(), counts.minDistractors) << at;
    EXPECT_GE(item.correct.size() + item.wrong.size(), counts.minTotalAns) << at;
    for (const std::string& answer : item.correct) EXPECT_TRUE(Makes(item.question, answer, cmp)) << at << " right \"" << answer << "\"";
    for (const std::string& answer : item.wrong) EXPECT_FALSE(Makes(item.question, answer, cmp)) << at << " wrong \"" << answer << "\"";
    // Right and wrong answers go into one set, so a text that occurs twice, within a list or
    // across both, makes the set smaller than the sum of the lists.
    std::set<std::string> texts(item.correct.begin(), item.correct.end());
    texts.insert(item.wrong.begin(), item.wrong.end());
    EXPECT_EQ(texts.size(), item.correct.size() + item.wrong.size()) << at << ": an answer is offered twice";
    // Ids: generated, the answers counted from 0 in their order.
    // A request that made no item keeps its number: ids only rise.
    EXPECT_GE(item.questionId, 0x80000000ul | (100 + i)) << at;
    // Ids carry 100 plus the number of the request, so a skipped request leaves a gap but never a
    // repeated or falling id.
    if (i > 0) {
      EXPECT_GT(item.questionId, items[i - 1].questionId) << at;
    }
    for (size_t a = 0; a < item.answerIds.size(); ++a) EXPECT_EQ(item.answerIds[a], 0x80000000ul | a) << at;
    // Sequence numbers only with one correct answer, numbering by value.
    bool expectSequence = sequences && item.correct.size() == 1;
    EXPECT_EQ(item.answerSequence, expectSequence ? 1ul : 0ul) << at;
    if (!expectSequence) {
      for (auto& number : item.sequence) EXPECT_FALSE(number.has_value()) << at;
      continue;
    }
    // Sorting by value must put the sequence numbers in the order 1, 2, 3. For a right answer of 7
    // with distracters 5 and 9, the numbers in answer order are 2, 1, 3.
    std::vector<std::pair<long long, unsigned long>> byValue;
    // Right answers come first and then the wrong ones, the order in which the sequence numbers
    // are indexed here.
    std::vector<std::string> all(item.correct);
    all.insert(all.end(), item.wrong.begin(), item.wrong.end());
    for (size_t a = 0; a < all.size(); ++a) {
      ASSERT_TRUE(item.sequence[a].has_value()) << at;
      byValue.push_back({*AnswerValue(all[a]), *item.sequence[a]});
    }
    std::sort(byValue.begin(), byValue.end());
    for (size_t rank = 0; rank < byValue.size(); ++rank) EXPECT_EQ(byValue[rank].second, rank + 1) << at;
  }
}

// Items --------------------------------------------------------------------

std::vector<Param> Row(const std::string& op, GenRange a, GenRange b, GenRange c, std::vector<Param> more = {}) {
  // Builds the parameter rows that most tests share, with extra ones appended. Ranges are passed
  // on unchecked, so a test can hand over an inverted one on purpose.
  std::vector<Param> row = {T("Operator", op),         N("ARangeBegin", a.begin), N("ARangeEnd", a.end),
                            N("BRangeBegin", b.begin), N("BRangeEnd", b.end),     N("CRangeBegin", c.begin),
                            N("CRangeEnd", c.end)};
  row.insert(row.end(), more.begin(), more.end());
  return row;
}

// Ranges of a single value leave one possible fact, 3 and 4, so the texts can be compared exactly.
// Subtract and Divide turn the fact round: 3 + 4 = 7 is asked as 7 - 4 = 3. The blank names a
// place in the equation as shown, so blank A hides the 7 there.
TEST_F(GenEquationTest, QuestionsShowTheirBlank) {
  struct Case {
    std::string op, blank, target, answer;
    const char* question;
    const char* correct;
  } cases[] = {
      {"Add", "B", "Equation", "Number", "3 + __ = 7", "4"},
      {"Add", "A", "Equation", "Number", "__ + 4 = 7", "3"},
      {"Add", "C", "Equation", "Number", "3 + 4 = ", "7"},
      {"Subtract", "C", "Equation", "Number", "7 - 4 = ", "3"},
      {"Subtract", "B", "Equation", "Number", "7 - __ = 3", "4"},
      {"Subtract", "A", "Equation", "Number", "__ - 4 = 3", "7"},
      {"Multiply", "B", "Equation", "Number", "3 \xD7 __ = 12", "4"},
      {"Divide", "C", "Equation", "Number", "12 \xF7 4 = ", "3"},
      {"Add", "C", "Expanded Form", "Number", "0 tens 7 ones = ", "7"},
      {"Add", "C", "Number", "Number", "7 = ", nullptr},
      {"Add", "C", "Equation", "Expanded Form", "3 + 4 = ", "0 tens 7 ones"},
  };
  for (const Case& c : cases) {
    auto row = Row(c.op, {3, 3}, {4, 4}, {0, 20},
                   {T("BlankAt", c.blank), T("TargetType", c.target), T("AnswerType", c.answer)});
    // The arguments are the least right answers, the least distracters, the preferred right
    // answers and the preferred total.
    CMMCParams counts = Counts(1, 0, 1, 1);
    long written = Run(EquivalenceGenerate, row, 1, counts);
    // A null answer marks the case that must write no item.
    if (!c.correct) {
      EXPECT_EQ(written, 0) << c.question << ": a number answer to a number question says nothing";
      continue;
    }
    ASSERT_EQ(written, 1) << c.question;
    EXPECT_EQ(items[0].question, c.question);
    EXPECT_EQ(items[0].correct, std::vector<std::string>{c.correct}) << c.question;
  }
}

TEST_F(GenEquationTest, ANumberQuestionTakesEquationAnswers) {
  // Every sum from 4 to 14 has at least five ordered pairs of digits, 14 for instance from 5 + 9
  // to 9 + 5, so three right answers can be found for any of them.
  auto row = Row("Add", {0, 9}, {0, 9}, {4, 14}, {T("TargetType", "Number"), T("AnswerType", "Equation")});
  CMMCParams counts = Counts(1, 1, 3, 5);
  ASSERT_EQ(Run(EquivalenceGenerate, row, 5, counts), 5);
  for (const Item& item : items) {
    auto question = Tokens(item.question);
    ASSERT_EQ(question.size(), 2u) << item.question;  // "7 = "
    EXPECT_EQ(question[1], "=");
    EXPECT_EQ(item.correct.size(), 3u);
    for (const std::string& answer : item.correct) {
      EXPECT_EQ(Tokens(answer).size(), 3u) << answer;  // "3 + 4 "
      EXPECT_EQ(AnswerValue(answer), std::atoll(question[0].c_str())) << answer;
    }
  }
  // Equation answers get no sequence numbers, hence false.
  ExpectSound(items, counts, "=", false, "7 =");
}

// For 40 the digit to change is the 4, so distracters stay multiples of ten; for 7 it is the 7
// itself, so they stay below ten.
TEST_F(GenEquationTest, ValueDistractersChangeTheLastDigitThatIsNotZero) {
  for (long value : {40L, 7L}) {
    auto row = Row("Add", {value, value}, {0, 0}, {0, 99});
    CMMCParams counts = Counts(1, 3, 1, 4);
    ASSERT_EQ(Run(EquivalenceGenerate, row, 4, counts), 4) << value;
    for (const Item& item : items) {
      for (const std::string& wrong : item.wrong) {
        long v = std::atol(wrong.c_str());
        if (value == 40) EXPECT_EQ(v % 10, 0) << wrong;
        else EXPECT_LT(v, 10) << wrong;
      }
    }
    ExpectSound(items, counts, "=", true, "near misses");
  }
}

TEST_F(GenEquationTest, MoreThanFortyDistractersGiveNone) {
  auto row = Row("Add", {0, 50}, {0, 50}, {0, 100});
  // A total of 42 less one right answer asks for 41 distracters, which yields none. With a minimum
  // of one the item fails; with a minimum of 0 it is written without any. A total of 41 asks for
  // exactly 40, which still works.
  EXPECT_EQ(Run(EquivalenceGenerate, row, 3, Counts(1, 1, 1, 42)), 0);
  ASSERT_EQ(Run(EquivalenceGenerate, row, 3, Counts(1, 0, 1, 42)), 3);
  for (const Item& item : items) EXPECT_TRUE(item.wrong.empty());
  ASSERT_EQ(Run(EquivalenceGenerate, row, 3, Counts(1, 1, 1, 41)), 3);
  for (const Item& item : items) EXPECT_EQ(item.wrong.size(), 40u);
}

TEST_F(GenEquationTest, InequalityAnswersLieOnTheirSide) {
  // 3 + 4 < __ over a compare range 0..20: every answer from 8 to 20.
  auto row = Row("Add", {3, 3}, {4, 4}, {0, 20},
                 {T("Comparison", "<"), N("CompareRangeBegin", 0), N("CompareRangeEnd", 20)});
  // The values 8 to 20 are 13 right answers, and a total of 16 leaves room for three distracters
  // from 0 to 7.
  CMMCParams counts = Counts(1, 2, 13, 16);
  ASSERT_EQ(Run(EquivalenceGenerate, row, 1, counts), 1);
  // Kept as numbers, since as text "10" would sort before "8" and the ends of the set would mean
  // nothing.
  std::set<long> values;
  for (const std::string& answer : items[0].correct) values.insert(std::atol(answer.c_str()));
  EXPECT_EQ(values.size(), 13u);
  EXPECT_EQ(*values.begin(), 8);
  EXPECT_EQ(*values.rbegin(), 20);
  ExpectSound(items, counts, "<", false, "3 + 4 <");
}

// Every class over ranges, steps, question and answer kinds: whatever is
// made is sound, and nothing hangs.
TEST_F(GenEquationTest, EveryItemOfEveryClassIsSound) {
  // A row may name its comparison by a word, while the evaluator needs the symbol, so both are
  // listed.
  struct Class {
    const char* op;
    const char* comparison;
    const char* shown;
  } classes[] = {
      {"Add", "=", "="},          {"Add", "<", "<"},           {"Add", "LessThanOrEqual", "<="},
      {"Add", ">", ">"},          {"Add", "GreaterThanOrEqual", ">="}, {"Subtract", "=", "="},
      {"Multiply", "=", "="},     {"Divide", "=", "="},
  };
  struct Ranges {
    GenRange a, b, c;
    long aStep, bStep;
  } spaces[] = {
      {{0, 9}, {0, 9}, {0, 18}, 1, 1},
      {{1, 12}, {2, 12}, {0, 150}, 2, 2},
      {{10, 99}, {1, 30}, {0, 200}, 1, 3},
  };
  const char* targets[] = {"Equation", "Number", "Expanded Form", "Random"};
  const char* answers[] = {"Number", "Equation", "Expanded Form", "Number or Equation or Exp Form"};
  const char* blanks[] = {"A", "B", "C", "AorB"};
  long made = 0, asked = 0, rows = 0;
  for (const Class& cls : classes)
    for (const Ranges& space : spaces)
      for (const char* target : targets)
        for (const char* answer : answers)
          for (const char* blank : blanks) {
            // The place of the blank matters for equation questions alone; the other kinds run
            // once, with C. That makes 16 + 12 = 28 rows for each class and space, 672 in all.
            if (std::string(target) != "Equation" && std::string(blank) != "C") continue;
            // Every other row also asks for the secondary operator.
            {
              long secondary = ++rows % 2;
              auto row = Row(cls.op, space.a, space.b, space.c,
                             {N("AStep", space.aStep), N("BStep", space.bStep), T("Comparison", cls.comparison),
                              N("CompareRangeBegin", 0), N("CompareRangeEnd", 60), T("TargetType", target),
                              T("AnswerType", answer), T("BlankAt", blank), N("UseSecondaryOperator", secondary)});
              CMMCParams counts = Counts(1, 2, 2, 5);
              asked += 4;
              made += Run(EquivalenceGenerate, row, 4, counts, ATOM_MCContent, secondary == 0);
              std::string where = std::string(cls.op) + " " + cls.comparison + " " + target + "/" + answer + " blank " +
                                  blank + " A " + std::to_string(space.a.begin) + ".." + std::to_string(space.a.end);
              // Sequence numbers are expected where all answers are of one kind that is a plain
              // value. Equations, and the mixed kind that may contain them, have none.
              bool sequenced = std::string(answer) == "Number" || std::string(answer) == "Expanded Form";
              ExpectSound(items, counts, cls.shown, sequenced, where);
              // Stops at the first bad row, whose text in where is enough to repeat it, instead of
              // reporting hundreds more.
              if (HasFailure()) return;
            }
          }
  // Some combinations make fewer items than asked, which is allowed. The floor keeps the soundness
  // checks from passing because hardly anything was made: 2688 items are asked, so more than 896
  // must come.
  EXPECT_GT(made, asked / 3) << "most rows make items";
}

// Entries ------------------------------------------------------------------

TEST_F(GenEquationTest, EntriesAreFoundByTheExactTypeName) {
  // Entries are looked up by the hash of the type name, and one entry may serve several types. The
  // same name in lower case must find nothing.
  EXPECT_EQ(GenFindEntry(ATOM_Whole_Number_Equation), &EquivalenceGenerate);
  EXPECT_EQ(GenFindEntry(ATOM_Equivalents), &EquivalenceGenerate);
  EXPECT_EQ(GenFindEntry(ATOM_Math_Fact_Families), &FactFamiliesGenerate);
  EXPECT_EQ(GenFindEntry(R0HashString("whole number equation")), nullptr);
  EXPECT_EQ(GenFindEntry(R0HashString("Quadratics")), nullptr);
}

TEST_F(GenEquationTest, SubtractionRowsAskDifferences) {
  // The sums of two numbers from 1 to 9 run from 2 to 18, so the C range shuts out no pair.
  auto row = Row("Subtract", {1, 9}, {1, 9}, {2, 18});
  CMMCParams counts = Counts(1, 2, 1, 3);
  ASSERT_EQ(Run(EquivalenceGenerate, row, 6, counts), 6);
  for (const Item& item : items) {
    auto t = Tokens(item.question);
    ASSERT_EQ(t.size(), 4u) << item.question;
    EXPECT_EQ(t[1], "-");
    EXPECT_EQ(std::atol(item.correct.at(0).c_str()), std::atol(t[0].c_str()) - std::atol(t[2].c_str()));
  }
  ExpectSound(items, counts, "=", true, "subtraction");
}

TEST_F(GenEquationTest, RowsThatCannotWorkWriteNothing) {
  CMMCParams counts = Counts(1, 1, 1, 3);
  // With these ranges Add works, and most cases spoil just one thing about such a row. "no fact in
  // range", for example, asks for sums from 50 to 60 where 18 is the most that two digits give.
  GenRange small = {0, 9}, sums = {0, 18};
  struct Case {
    const char* what;
    GenEntry entry;
    std::vector<Param> row;
    uint32_t format;
  } cases[] = {
      {"no operator", EquivalenceGenerate, {N("ARangeEnd", 9)}, ATOM_MCContent},
      {"unknown operator", EquivalenceGenerate, Row("Power", small, small, sums), ATOM_MCContent},
      {"sequence content", EquivalenceGenerate, Row("Add", small, small, sums), ATOM_SeqContent},
      {"comparison unknown", EquivalenceGenerate, Row("Add", small, small, sums, {T("Comparison", "~")}), ATOM_MCContent},
      {"A step 0", EquivalenceGenerate, Row("Add", small, small, sums, {N("AStep", 0)}), ATOM_MCContent},
      {"B step as text", EquivalenceGenerate, Row("Add", small, small, sums, {T("BStep", "2")}), ATOM_MCContent},
      {"inverted range", EquivalenceGenerate, Row("Add", {9, 0}, small, sums), ATOM_MCContent},
      {"no fact in range", EquivalenceGenerate, Row("Add", small, small, {50, 60}), ATOM_MCContent},
      {"hi = lo everywhere", EquivalenceGenerate, Row("Multiply", {0, 0}, {0, 0}, {0, 0}), ATOM_MCContent},
      {"family of Subtract", FactFamiliesGenerate, Row("Subtract", small, small, sums), ATOM_MCContent},
      {"family step 0", FactFamiliesGenerate, Row("Add", small, small, sums, {N("BStep", 0)}), ATOM_MCContent},
      {"only products of 0", FactFamiliesGenerate, Row("Multiply", {0, 0}, {0, 9}, {0, 81}), ATOM_MCContent},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.entry, c.row, 3, counts, c.format), 0) << c.what;

  // Without tsGenParams.
  UtData content, result;
  // Must still be 0 after the call: a generator that writes nothing may not take up a row.
  long counter = 0;
  EXPECT_EQ(EquivalenceGenerate(&content, nullptr, 0, 3, false, ATOM_MCContent, &counts, false, &counter, &result,
                                nullptr, R0MemoryGetHeapID()),
            0);
  EXPECT_EQ(counter, 0);
}

TEST_F(GenEquationTest, ANumberGivenAsTextReadsAsZero) {
  GenEquationParams p = GenEquationDefaults();
  UtData params;
  params.SetValue(nullptr, ATOM_Parameter, UtVariant(Str("ARangeEnd")), 0);
  params.SetValue(nullptr, ATOM_ValueType, UtVariant(Str("String")), 0);
  params.SetValue(nullptr, ATOM_ValueString, UtVariant(Str("9")), 0);
  params.SetValue(nullptr, ATOM_Parameter, UtVariant(Str("BRangeEnd")), 1);
  params.SetValue(nullptr, ATOM_ValueType, UtVariant(Str("Number")), 1);
  params.SetValue(nullptr, ATOM_ValueNumber, UtVariant(7ul), 1);  // stored unsigned: still a number
  // Set to a value other than 0 first, so that the 0 expected below proves the text row was read
  // as zero and not skipped.
  p.settings.a.end = 5;
  ReadEquationParams(&params, &p, true);
  EXPECT_EQ(p.settings.a.end, 0);
  EXPECT_EQ(p.settings.b.end, 7);
}

// Fact families --------------------------------------------------------------

TEST_F(GenEquationTest, FamiliesListTheirEquations) {
  // A double such as 3 + 3 has two equations instead of four, because swapping its addends gives
  // the same text. With a capacity of 2, a family gives one product and one quotient.
  struct Case {
    const char* op;
    long a, b;
    uint32_t capacity;
    std::vector<std::string> family;
  } cases[] = {
      {"Add", 3, 3, 4, {"3 + 3 = 6", "6 - 3 = 3"}},
      {"Add", 3, 4, 4, {"3 + 4 = 7", "4 + 3 = 7", "7 - 4 = 3", "7 - 3 = 4"}},
      {"Multiply", 4, 3, 2, {"3 \xD7 4 = 12", "12 \xF7 3 = 4"}},
  };
  for (const Case& c : cases) {
    auto row = Row(c.op, {c.a, c.a}, {c.b, c.b}, {0, 100});
    // The preferred total equals the number of right answers, which leaves no room for
    // distracters.
    ASSERT_EQ(Run(FactFamiliesGenerate, row, 1, Counts(1, 0, c.capacity, c.capacity)), 1) << c.op;
    EXPECT_EQ(items[0].question, std::to_string(c.a) + ", " + std::to_string(c.b) + ", " +
                                     std::to_string(c.op[0] == 'A' ? c.a + c.b : c.a * c.b));
    EXPECT_EQ(items[0].correct, c.family);
  }

  // Room for four right answers and one more. The one distracter uses the family's 2 and 3 in a
  // true equation, but its result 1 is not a member.
  auto row = Row("Add", {2, 2}, {3, 3}, {2, 10});
  ASSERT_EQ(Run(FactFamiliesGenerate, row, 1, Counts(1, 1, 4, 5)), 1);
  EXPECT_EQ(items[0].wrong, std::vector<std::string>{"3 - 2 = 1"});
}

// A distracter of a family is a true equation outside it.
TEST_F(GenEquationTest, FamilyDistractersAreTrueButForeign) {
  for (const char* op : {"Add", "Multiply"}) {
    for (GenRange range : {GenRange{0, 5}, GenRange{1, 12}, GenRange{0, 30}}) {
      auto row = Row(op, range, range, {0, 400}, {N("AStep", 1), N("BStep", 1)});
      CMMCParams counts = Counts(2, 1, 4, 8);
      // The count is not compared with 8, since a narrow range may not yield that many families;
      // at least one must come.
      Run(FactFamiliesGenerate, row, 8, counts);
      EXPECT_FALSE(items.empty()) << op << " " << range.end;
      for (const Item& item : items) {
        auto q = Tokens(item.question);
        // atol stops at the comma, so "3," reads as 3. A double leaves just two numbers in the
        // set.
        std::set<long> numbers = {std::atol(q[0].c_str()), std::atol(q[1].c_str()), std::atol(q[2].c_str())};
        // Only products can fail here: if the largest of the three numbers is 0, the family is
        // nothing but zeros. For Add the comparison is 1 against 0 and holds.
        EXPECT_NE(std::string(op) == "Multiply" ? *numbers.rbegin() : 1, 0) << "a family of 0";
        // Tokens 0, 2 and 4 of "x op y = z" are its three numbers, and each must belong to the
        // family.
        auto members = [&](const std::string& text) {
          auto t = Tokens(text);
          return numbers.count(std::atol(t[0].c_str())) && numbers.count(std::atol(t[2].c_str())) &&
                 numbers.count(std::atol(t[4].c_str()));
        };
        auto truth = [](const std::string& text) {
          auto t = Tokens(text);
          auto v = Apply(t[1], std::atoll(t[0].c_str()), std::atoll(t[2].c_str()));
          return t.size() == 5 && t[3] == "=" && v && *v == std::atoll(t[4].c_str());
        };
        for (const std::string& e : item.correct) EXPECT_TRUE(truth(e) && members(e)) << item.question << ": " << e;
        // Distracters may share numbers with the family, so they are checked against its equations
        // and not against its members.
        for (const std::string& e : item.wrong) {
          EXPECT_TRUE(truth(e)) << item.question << ": " << e;
          EXPECT_FALSE(std::find(item.correct.begin(), item.correct.end(), e) != item.correct.end()) << e;
        }
        EXPECT_GE(item.wrong.size(), 1u);
        EXPECT_EQ(item.answerSequence, 0ul);
      }
    }
  }
  // A total of 41 less one right answer asks for 40 distracters, one above the limit for families.
  auto row = Row("Add", {0, 9}, {0, 9}, {0, 18});
  EXPECT_EQ(Run(FactFamiliesGenerate, row, 2, Counts(1, 1, 1, 41)), 0) << "more than 39 distracters";
}

// The writer ------------------------------------------------------------------

// Fails the first request's attempts, then makes items with the given
// number of correct answers.
class ScriptedMC : public GenMC {
public:
  // failFirst counts calls of Generate, not requests; a request may take several calls.
  ScriptedMC(int failFirst, uint32_t correctCount) : m_fail(failFirst), m_correct(correctCount) {}
  bool UsesAnswerSequence() override { return true; }
  bool Generate(UtString* question, uint32_t, uint32_t, bool, GenTexts* correct, uint32_t, uint32_t preferredTotal,
                GenTexts* distracters, GenSequenceMap* sequence, bool) override {
    // Leaves a text behind before failing, so the test can see that the writer drops what a failed
    // attempt has put in its lists.
    if (m_fail-- > 0) {
      correct->push_back(Str("half-made"));
      return false;
    }
    question->Assign("q", R0_STRING_ANSI);
    // Texts carry their overall position: one right answer in a total of three gives c0, d1 and
    // d2.
    for (uint32_t i = 0; i < m_correct; ++i) correct->push_back(Str("c" + std::to_string(i)));
    for (uint32_t i = m_correct; i < preferredTotal; ++i) distracters->push_back(Str("d" + std::to_string(i)));
    // The numbers run backwards, 3, 2, 1 for a total of three, so that they cannot be mistaken for
    // the answers' positions.
    if (m_correct == 1) {
      for (uint32_t i = 0; i < preferredTotal; ++i) (*sequence)[i] = preferredTotal - i;
    }
    return true;
  }

private:
  int m_fail;
  uint32_t m_correct;
};

TEST_F(GenEquationTest, TheWriterNumbersRequestsAndAnswers) {
  UtData result;
  UtDict* container = result.CreateContainer(nullptr, Str("tsMCContent"), false);
  // The writer must go on at row 5 and leave rows 0 to 4 alone, which is why six rows are read
  // back below although one item was made.
  long counter = 5;  // rows already taken by other sources
  ScriptedMC failing(10, 1);  // all ten attempts of the first request fail
  CMMCParams counts = Counts(1, 2, 1, 3);
  EXPECT_EQ(WriteMCContent(nullptr, nullptr, 0, 2, false, counts, &failing, &counter, &result, container), 1);
  EXPECT_EQ(counter, 6);
  auto read = ReadItems(result, container);
  ASSERT_EQ(read.size(), 6u);
  const Item& item = read[5];
  // 0x65 is 101, that is 100 plus index 1. The failed first request has used up 100.
  EXPECT_EQ(item.questionId, 0x80000065ul) << "the second request of the call";
  EXPECT_EQ(item.correct, std::vector<std::string>{"c0"}) << "a failed attempt leaves nothing behind";
  EXPECT_EQ(item.answerSequence, 1ul);
  EXPECT_EQ(item.sequence, (std::vector<std::optional<unsigned long>>{3ul, 2ul, 1ul}));

  UtData second;
  container = second.CreateContainer(nullptr, Str("tsMCContent"), false);
  counter = 0;
  // With two right answers the generator gives no sequence numbers, so none may be written, even
  // though it says that it uses them.
  ScriptedMC two(0, 2);
  EXPECT_EQ(WriteMCContent(nullptr, nullptr, 0, 1, false, Counts(2, 1, 2, 3), &two, &counter, &second, container), 1);
  read = ReadItems(second, container);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].answerSequence, 0ul);
  EXPECT_EQ(read[0].sequence, (std::vector<std::optional<unsigned long>>(3, std::nullopt)));
}

TEST_F(GenEquationTest, AnswerCountsTakeTheirDefaultsAndBounds) {
  // Without counts an item needs one right answer and no distracters.
  CMMCParams none = GenAnswerCounts(nullptr);
  EXPECT_EQ(none.minCorrectAns, 1u);
  EXPECT_EQ(none.minDistractors, 0u);
  EXPECT_EQ(none.preferredTotalAns, 1u);
  // One right answer and three distracters need a total of 4, so both totals are raised to that,
  // and the preferred number of right answers goes up from 0 to the minimum of 1.
  CMMCParams low{1, 3, 0, 0, 2};
  CMMCParams raised = GenAnswerCounts(&low);
  EXPECT_EQ(raised.preferredCorrectAns, 1u);
  EXPECT_EQ(raised.minTotalAns, 4u);
  EXPECT_EQ(raised.preferredTotalAns, 4u);
}

TEST_F(GenEquationTest, ExpandedFormsSpellEveryPlace) {
  struct Case {
    long n;
    const char* text;
  } cases[] = {
      {7, "0 tens 7 ones"},       {1, "0 tens 1 one"},    {47, "4 tens 7 ones"},
      {13, "1 ten 3 ones"},       {40, "4 tens 0 ones"},  {253, "2 hundreds 5 tens 3 ones"},
      {1010, "1 thousand 0 hundreds 1 ten 0 ones"},       {10000, ""},
  };
  // Tens and ones are written even for numbers below ten, higher places only from the first digit
  // on. A place takes its singular for 1 alone, so 0 is "0 tens". The case of 10000 gives an empty
  // text.
  for (const Case& c : cases) {
    UtString text;
    ExpandedFormText(c.n, &text);
    EXPECT_EQ(Text(text), c.text) << c.n;
  }
}

}  // namespace
