// Odd and even, rounding, expanded-form and place-value items made through
// their entries: what each promises of its answers, over several ranges,
// and the rows that must write nothing instead of hanging or dividing by 0.
#include "GenTestRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using GenNumberSenseTest = GenRowTest;

// Puts the two range fields first and appends the generator's own fields, so NumberRow(1, 10,
// {T("Base", "Even")}) yields a row of three.
std::vector<Param> NumberRow(long begin, long end, std::vector<Param> more = {}) {
  std::vector<Param> row = {N("NumRangeBegin", begin), N("NumRangeEnd", end)};
  row.insert(row.end(), more.begin(), more.end());
  return row;
}

// Text that does not begin with a number reads as 0, so a check on the result cannot tell such
// text from a real "0".
long Number(const std::string& text) { return std::atol(text.c_str()); }

// A single correct answer numbers every answer by ascending value.
void ExpectValueSequence(const Item& item, const std::vector<long>& values) {
  // A failed ASSERT leaves only this function; the calling test goes on. The check holds the
  // helper to items with one correct answer.
  ASSERT_EQ(item.answerSequence, 1ul) << item.question;
  std::vector<std::pair<long, unsigned long>> order;
  // values[i] is paired with item.sequence[i], so callers list the correct answer first and then
  // the wrong ones, and never more values than there are sequence entries. A missing number
  // becomes 0, which no rank equals.
  for (size_t i = 0; i < values.size(); ++i) order.push_back({values[i], item.sequence[i].value_or(0)});
  // Pairs sort by value first. Values 30, 40, 0 with sequence numbers 2, 3, 1 become (0,1),
  // (30,2), (40,3) and pass.
  std::sort(order.begin(), order.end());
  for (size_t rank = 0; rank < order.size(); ++rank) EXPECT_EQ(order[rank].second, rank + 1) << item.question;
}

TEST_F(GenNumberSenseTest, OddAndEvenAnswersHaveTheirParity) {
  ASSERT_EQ(Run(OddEvenGenerate, NumberRow(1, 10, {T("Base", "Even")}), 5, Counts(2, 2, 3, 6)), 5);
  for (const Item& item : items) {
    EXPECT_EQ(item.question, "even");
    for (const std::string& n : item.correct) {
      EXPECT_TRUE(Number(n) == 2 || Number(n) == 4 || Number(n) == 6 || Number(n) == 8) << n;  // 10 is never drawn
    }
    // The plain remainder is enough here because the range holds positive numbers only.
    for (const std::string& n : item.wrong) EXPECT_EQ(Number(n) % 2, 1) << n;
  }
  // The three ranges start at 0, stay within two digits, and cross zero.
  for (GenRange range : {GenRange{0, 7}, GenRange{10, 100}, GenRange{-9, 9}}) {
    // The number of items may fall short of 6, but at least one is needed or the loop below would
    // check nothing.
    ASSERT_GT(Run(OddEvenGenerate, NumberRow(range.begin, range.end, {T("Base", "Mixed")}), 6, Counts(1, 2, 1, 4)), 0);
    for (const Item& item : items) {
      // With "Mixed" the parity is chosen per item, so the expected one is read back from the
      // question.
      bool odd = item.question == "odd";
      ASSERT_EQ(item.correct.size(), 1u);
      std::vector<long> values;
      for (const std::string& n : item.correct) {
        // The absolute value matters for the range from -9: in C++ -3 % 2 is -1, and an odd
        // negative number would otherwise count as even.
        EXPECT_EQ(std::abs(Number(n)) % 2 == 1, odd) << n;
        values.push_back(Number(n));
      }
      for (const std::string& n : item.wrong) {
        EXPECT_NE(std::abs(Number(n)) % 2 == 1, odd) << n;
        values.push_back(Number(n));
      }
      // The end is exclusive: 7 must not turn up for the range 0 to 7.
      for (long v : values) EXPECT_TRUE(v >= range.begin && v < range.end) << v;
      ExpectValueSequence(item, values);
    }
  }
  // A range without an odd number: the item is given up, not looked for forever.
  EXPECT_EQ(Run(OddEvenGenerate, NumberRow(4, 5, {T("Base", "Odd")}), 2, Counts(1, 0, 1, 1)), 0);
}

TEST_F(GenNumberSenseTest, RoundingRoundsHalfUp) {
  // The script must be in place before Run, because the number is drawn inside that call.
  Script({34});  // the number drawn from 0..99
  ASSERT_EQ(Run(RoundingGenerate, NumberRow(0, 100, {N("RoundTo", 10)}), 1, Counts(1, 2, 1, 3)), 1);
  EXPECT_EQ(items[0].question, "34");
  EXPECT_EQ(items[0].correct, std::vector<std::string>{"30"});
  // The vectors are compared in order, so 40 has to come before 0.
  EXPECT_EQ(items[0].wrong, (std::vector<std::string>{"40", "0"}));

  for (long unit : {10L, 100L}) {
    ASSERT_EQ(Run(RoundingGenerate, NumberRow(100, 1000, {N("RoundTo", unit)}), 20, Counts(1, 1, 1, 4)), 20);
    for (const Item& item : items) {
      long n = Number(item.question), answer = Number(item.correct.at(0));
      // A multiple of the unit would round to itself and ask nothing.
      EXPECT_NE(n % unit, 0) << n;
      // The rule is tested for tens only; when rounding to hundreds, numbers such as 345 pass.
      if (unit == 10) {
        EXPECT_NE(n % 10, 5) << n << ": a 5 to round is never asked";
      }
      // Adding half a unit before the integer division rounds half up: with unit 100, 349 gives
      // 399 / 100 * 100 = 300, and 350 gives 400. This holds for n of 0 or more, as division
      // truncates toward zero.
      EXPECT_EQ(answer, (n + unit / 2) / unit * unit) << n;
      std::vector<long> values = {answer};
      for (const std::string& wrong : item.wrong) {
        EXPECT_NE(Number(wrong), answer);
        EXPECT_EQ(Number(wrong) % unit, 0) << wrong;
        values.push_back(Number(wrong));
      }
      // A repeated value would shrink the set. This needs its own check, since equal values with
      // consecutive sequence numbers would satisfy ExpectValueSequence.
      EXPECT_EQ(std::set<long>(values.begin(), values.end()).size(), values.size()) << n;
      ExpectValueSequence(item, values);
    }
  }
}

TEST_F(GenNumberSenseTest, ExpandedFormAnswersTheOtherForm) {
  ASSERT_EQ(Run(ExpandedFormGenerate, NumberRow(1000, 1100, {T("Base", "Numeric")}), 4, Counts(1, 3, 1, 4)), 4);
  for (const Item& item : items) {
    UtString expected;
    // The expected text comes from ExpandedFormText itself, so the test is about which form is
    // asked and which is answered.
    ExpandedFormText(Number(item.question), &expected);
    EXPECT_EQ(item.correct, std::vector<std::string>{Text(expected)});
    for (const std::string& wrong : item.wrong) {
      EXPECT_NE(wrong, Text(expected));
      // Every number in this range has a thousands place, and the wrong answers must have one too.
      EXPECT_NE(wrong.find("thousand"), std::string::npos) << wrong;
    }
  }
  // The roles are swapped: the number now stands in the answer, and the question is compared with
  // the text made from it.
  ASSERT_EQ(Run(ExpandedFormGenerate, NumberRow(10, 99, {T("Base", "Expanded")}), 4, Counts(1, 2, 1, 3)), 4);
  for (const Item& item : items) {
    UtString shown;
    ExpandedFormText(Number(item.correct.at(0)), &shown);
    EXPECT_EQ(item.question, Text(shown));
    for (const std::string& wrong : item.wrong) EXPECT_NE(Number(wrong), Number(item.correct[0]));
  }
  // Three numbers give three unique items at most.
  EXPECT_EQ(Run(ExpandedFormGenerate, NumberRow(5, 8, {T("Base", "Numeric")}), 5, Counts(1, 0, 1, 1), ATOM_MCContent, true), 3);
  // The set proves that the three items differ, which their count alone would not: the range 5 to
  // 8 offers 5, 6 and 7.
  std::set<std::string> asked;
  for (const Item& item : items) asked.insert(item.question);
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(GenNumberSenseTest, PlaceValueAnswersHoldTheDigitAtThePlace) {
  struct Case {
    long begin, end, place;
  } cases[] = {{100, 999, 10}, {100, 999, 100}, {10, 99, 1}, {1000, 9999, 1000}, {0, 500, 10}};
  for (const Case& c : cases) {
    long made = Run(PlaceValueGenerate, NumberRow(c.begin, c.end, {N("Place", c.place)}), 8, Counts(1, 2, 3, 6));
    EXPECT_GT(made, 0) << c.place;
    for (const Item& item : items) {
      long d = Number(item.question);
      for (const std::string& n : item.correct) {
        // Dividing by the place drops the digits below it: 472 / 10 % 10 is 7. A shorter number
        // holds 0 there, as 7 / 10 % 10 does.
        EXPECT_EQ(Number(n) / c.place % 10, d) << n << " place " << c.place;
        // Both bounds are accepted here, unlike in the odd and even test, where the end is
        // excluded.
        EXPECT_TRUE(Number(n) >= c.begin && Number(n) <= c.end) << n;
      }
      for (const std::string& n : item.wrong) EXPECT_NE(Number(n) / c.place % 10, d) << n << " place " << c.place;
    }
  }
}

TEST_F(GenNumberSenseTest, RowsThatCannotWorkWriteNothing) {
  CMMCParams counts = Counts(1, 1, 1, 3);
  // Holding the entry in the table lets one loop drive all four generators.
  struct Case {
    const char* what;
    GenEntry entry;
    std::vector<Param> row;
  } cases[] = {
      {"rounding to 0", RoundingGenerate, NumberRow(0, 100, {N("RoundTo", 0)})},
      {"rounding to 15", RoundingGenerate, NumberRow(0, 100, {N("RoundTo", 15)})},
      {"rounding to -10", RoundingGenerate, NumberRow(0, 100, {N("RoundTo", -10)})},
      {"only multiples to round", RoundingGenerate, NumberRow(10, 11, {N("RoundTo", 10)})},
      {"empty range", OddEvenGenerate, NumberRow(5, 5, {T("Base", "Odd")})},
      {"inverted range", ExpandedFormGenerate, NumberRow(9, 1, {T("Base", "Numeric")})},
      {"five digits", ExpandedFormGenerate, NumberRow(10000, 10005, {T("Base", "Numeric")})},
      {"place 0", PlaceValueGenerate, NumberRow(0, 100, {N("Place", 0)})},
      {"place above the end", PlaceValueGenerate, NumberRow(0, 100, {N("Place", 100)})},
      {"place of no power of ten", PlaceValueGenerate, NumberRow(0, 1000, {N("Place", 20)})},
      {"range given as text", OddEvenGenerate, {T("NumRangeBegin", "1"), T("NumRangeEnd", "9"), T("Base", "Odd")}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.entry, c.row, 3, counts), 0) << c.what;
  // The row itself is usable; only the content kind differs from a call that writes items.
  EXPECT_EQ(Run(OddEvenGenerate, NumberRow(1, 9, {T("Base", "Odd")}), 3, counts, ATOM_SeqContent), 0) << "sequence content";

  // Too few multiples for the distracters asked: the fill ends.
  ASSERT_EQ(Run(RoundingGenerate, NumberRow(1, 30, {N("RoundTo", 10)}), 3, Counts(1, 0, 1, 12)), 3);
  // Numbers from 1 to 29 round to 0, 10, 20 or 30. The answer takes one of these four, which
  // leaves three at most.
  for (const Item& item : items) EXPECT_LE(item.wrong.size(), 3u);
}

}  // namespace
