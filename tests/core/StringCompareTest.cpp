// Comparing, searching and replacing across the stored encodings, views,
// fixed strings and text converted to UTF-8. Every case runs on a heap of
// its own and must leave no block behind.
#include "R0String.h"
#include "SqHeapCheck.h"
#include "StringTestSupport.h"

#include <string>

using namespace std::literals;

namespace {

// Feeds tables of named cases to the compare, search and replace functions. A row describes its
// operands as text, stored encoding and kind of string, and Made builds the real R0String from
// that. Operands live and die inside the work counted by SqBlocksLeftBy, so results are copied to
// locals outside it and checked afterwards. The functions may convert an operand in place, which
// is why the compare and replace rows also state the encoding that must be left behind.
enum Kind { kGrow, kView, kFixed8 };

struct Operand {
  // Written as UTF-16 whatever the stored form, so one notation serves all rows; encoding 0 stores
  // it as ANSI and 3 as UTF-16.
  std::u16string_view text;
  uint32_t            encoding;  // 2: ANSI text converted to UTF-8
  Kind                kind = kGrow;
};

// One operand made in the form a case asks for.
struct Made {
  // Initialised for every kind, because the destructor clears it whether it was used or not.
  R0String        grow = Growable();
  R0String        view{};
  FixedRecord<8>  fixed;
  // Holds the characters behind a view and so must live as long as the view does.
  std::string     bytes;
  // Points at a member of this same object. A copied or moved Made would still point into the old
  // one, so operands are built in place.
  R0String*       s = nullptr;

  explicit Made(const Operand& o) {
    // Text meant for UTF-8 is first stored as ANSI and converted at the end. A view returns before
    // that step, so encoding 2 is for growable and fixed strings only.
    uint32_t stored = o.encoding == 2 ? 0 : o.encoding;
    if (o.kind == kView) {
      // Two zero bytes end the text in either width, one-byte ANSI or two-byte UTF-16.
      bytes = Bytes(o.text, stored) + "\0\0"s;
      s = R0StringViewText(&view, bytes.data(), stored);
      return;
    }
    s = o.kind == kGrow ? &grow : &fixed.record;
    Fill(s, o.text, stored);
    if (o.encoding == 2) R0StringConvert(s, 2);
  }
  // Only the growable string is cleared. A block held by another form would show in the count of
  // blocks left.
  ~Made() { R0StringClear(&grow); }
};

// ---- compare ----

struct CompareCase {
  const char* name;
  Operand     a, b;
  uint32_t    flags;
  int32_t     result;
  uint32_t    encodingA, encodingB;  // afterwards
};

// Operands of different encodings meet in UTF-16. A growable one is left converted, so 0 becomes
// 3; a view, or a fixed string without room, keeps its encoding and a copy is compared: "abcde"
// needs 10 bytes in UTF-16, more than the 8 there are. Flag 1 folds A to Z only, so the umlauts C4
// and E4 still differ. UTF-16 is compared byte by byte: A is 41 00 and U+0100 is 00 01, so A is
// the larger. The result -100 means that no comparison was possible.
const CompareCase kCompareCases[] = {
    {"equal", {u"abc", 0}, {u"abc", 0}, 0, 0, 0, 0},
    {"smaller", {u"abc", 0}, {u"abd", 0}, 0, -1, 0, 0},
    {"larger", {u"abd", 0}, {u"abc", 0}, 0, 1, 0, 0},
    {"a prefix is smaller", {u"ab", 0}, {u"abc", 0}, 0, -1, 0, 0},
    {"a longer text is larger", {u"abc", 3}, {u"ab", 3}, 0, 1, 3, 3},
    {"two empty texts", {u"", 0}, {u"", 0}, 0, 0, 0, 0},
    {"case counts", {u"ABC", 0}, {u"abc", 0}, 0, -1, 0, 0},
    {"ignoring case", {u"ABC", 0}, {u"abc", 0}, 1, 0, 0, 0},
    {"ignoring case in UTF-16", {u"aBc", 3}, {u"AbC", 3}, 1, 0, 3, 3},
    {"A-Z only fold, ANSI", {u"\u00C4", 0}, {u"\u00E4", 0}, 1, -1, 0, 0},
    {"A-Z only fold, UTF-16", {u"\u00C4", 3}, {u"\u00E4", 3}, 1, -1, 3, 3},
    {"UTF-16 compares low byte first", {u"\u0041", 3}, {u"\u0100", 3}, 0, 1, 3, 3},
    {"ANSI growable is left in UTF-16", {u"abc", 0}, {u"abc", 3}, 0, 0, 3, 3},
    {"second ANSI operand is left in UTF-16", {u"ab\u00C4", 3}, {u"ab\u00C4", 0}, 0, 0, 3, 3},
    {"an ANSI view stays as it was", {u"abc", 0, kView}, {u"abd", 3}, 0, -1, 0, 3},
    {"a UTF-16 view stays as it was", {u"abc", 0}, {u"abc", 3, kView}, 0, 0, 3, 3},
    {"a fixed string too small for UTF-16 is copied", {u"abcde", 0, kFixed8}, {u"abcde", 3}, 0, 0, 0, 3},
    {"a second fixed operand too small is copied", {u"abcdf", 3}, {u"abcde", 0, kFixed8}, 0, 1, 3, 0},
    {"UTF-8 text has no comparison", {u"abc", 2}, {u"abc", 2}, 0, -100, 2, 2},
    {"UTF-8 against ANSI goes through UTF-16", {u"abc", 2}, {u"abc", 0}, 0, 0, 3, 3},
};

TEST_F(StringTest, CompareBringsBothToOneEncoding) {
  for (const CompareCase& c : kCompareCases) {
    int32_t result = 0;
    uint32_t encodingA = 0, encodingB = 0;
    EXPECT_EQ(SqBlocksLeftBy([&] {
                Made a(c.a), b(c.b);
                result = R0StringCompare(a.s, b.s, c.flags);
                // Read here because the operands are gone once the counted work returns.
                encodingA = a.s->encoding, encodingB = b.s->encoding;
              }),
              0u)
        << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(encodingA, c.encodingA) << c.name;
    EXPECT_EQ(encodingB, c.encodingB) << c.name;
  }
}

TEST_F(StringTest, CompareRangeResolvesBothRanges) {
  Made hello({u"hello", 0}), yellow({u"yellow", 3, kView});
  // Positions count characters, not bytes: start 1 means the e in both words, although one is ANSI
  // and the other UTF-16. This compares "ello" with "ello".
  EXPECT_EQ(R0StringCompareRange(hello.s, 1, yellow.s, 1, 4, 0), 0);
  EXPECT_EQ(R0StringCompareRange(hello.s, 1, yellow.s, 1, 5, 0), -1);  // "ello" against "ellow"
  EXPECT_EQ(R0StringCompareRange(hello.s, 0, yellow.s, 0, 1, 0), -1);
  // hello has positions 0 to 4, so a start of 5 is invalid and gives -100 rather than an empty
  // range. A start of -1 is no shorthand for the end here either.
  EXPECT_EQ(R0StringCompareRange(hello.s, 5, yellow.s, 0, 1, 0), -100);
  EXPECT_EQ(R0StringCompareRange(hello.s, 0, yellow.s, -1, 1, 0), -100);
}

// ---- search ----

enum Search { kFind, kFindLast, kFirstOf, kLastOf, kFirstNotOf, kLastNotOf };

struct FindCase {
  const char* name;
  Search      search;
  Operand     text;
  int32_t     start;
  Operand     pattern;
  uint32_t    flags;
  int32_t     result;
};

// Forward searches need a start that is a position in the text, so 3 in "abc" gives -1, and so
// does an empty text even with an empty pattern. Backward searches take -1 as the end. For find
// last, the start is the furthest place the match may reach: in "abcabc" a start of 4 rules out
// the match on 4 and 5 and gives 1, while a start of 1 still allows the one on 0 and 1.
const FindCase kFindCases[] = {
    {"find", kFind, {u"x-y-z", 0}, 0, {u"-", 0}, 0, 1},
    {"find from a start", kFind, {u"x-y-z", 0}, 2, {u"-", 0}, 0, 3},
    {"find nothing after the last", kFind, {u"x-y-z", 0}, 4, {u"-", 0}, 0, -1},
    {"pattern longer than what remains", kFind, {u"abcd", 0}, 2, {u"cde", 0}, 0, -1},
    {"pattern at the very end", kFind, {u"abcd", 3}, 1, {u"cd", 0, kView}, 0, 2},
    {"ignoring case", kFind, {u"abCD", 0}, 0, {u"cd", 0}, 1, 2},
    {"an empty pattern is found at the start", kFind, {u"abc", 0}, 1, {u"", 0}, 0, 1},
    {"an empty text", kFind, {u"", 0}, 0, {u"", 0}, 0, -1},
    {"a start of -1", kFind, {u"abc", 0}, -1, {u"a", 0}, 0, -1},
    {"a start past the text", kFind, {u"abc", 0}, 3, {u"c", 0}, 0, -1},
    {"UTF-16 text, ANSI pattern", kFind, {u"a\u0100b", 3}, 0, {u"b", 0, kView}, 0, 2},
    {"UTF-8 text has no positions", kFind, {u"abc", 2}, 0, {u"b", 2}, 0, -1},
    {"find last from the end", kFindLast, {u"abcabc", 0}, -1, {u"bc", 0}, 0, 4},
    {"find last wholly before the start", kFindLast, {u"abcabc", 0}, 4, {u"bc", 0}, 0, 1},
    {"find last at 0", kFindLast, {u"abcabc", 3}, 1, {u"AB", 0}, 1, 0},
    {"find last, pattern longer than the text", kFindLast, {u"ab", 0}, -1, {u"abc", 0}, 0, -1},
    {"find last from an invalid start", kFindLast, {u"abc", 0}, 3, {u"c", 0}, 0, -1},
    {"first of", kFirstOf, {u"hello, world", 0}, 0, {u", ", 0}, 0, 5},
    {"first of from a start", kFirstOf, {u"hello, world", 0}, 6, {u"lo", 0}, 0, 8},
    {"first of ignoring case", kFirstOf, {u"hello", 3}, 0, {u"L", 0}, 1, 2},
    {"first of an empty set", kFirstOf, {u"hello", 0}, 0, {u"", 0}, 0, -1},
    {"first of, none", kFirstOf, {u"hello", 0}, 0, {u"xyz", 0}, 0, -1},
    {"first not of", kFirstNotOf, {u"   x ", 0}, 0, {u" ", 0}, 0, 3},
    {"last of from the end", kLastOf, {u"a.b.c", 0}, -1, {u".", 0}, 0, 3},
    {"last of from a start", kLastOf, {u"a.b.c", 3}, 2, {u".", 0}, 0, 1},
    {"last of in an empty text", kLastOf, {u"", 0}, -1, {u".", 0}, 0, -1},
    {"last of from an invalid start", kLastOf, {u"a.b", 0}, -2, {u".", 0}, 0, -1},
    {"last not of", kLastNotOf, {u"x   ", 0}, -1, {u" ", 0}, 0, 0},
    {"last not of, all in the set", kLastNotOf, {u"   ", 0}, -1, {u" ", 0}, 0, -1},
};

int32_t RunSearch(Search search, R0String* s, int32_t start, R0String* p, uint32_t flags) {
  switch (search) {
    case kFind: return R0StringFind(s, start, p, flags);
    case kFindLast: return R0StringFindLast(s, start, p, flags);
    case kFirstOf: return R0StringFindFirstOf(s, start, p, flags);
    case kLastOf: return R0StringFindLastOf(s, start, p, flags);
    case kFirstNotOf: return R0StringFindFirstNotOf(s, start, p, flags);
    case kLastNotOf: return R0StringFindLastNotOf(s, start, p, flags);
  }
  // Neither a position nor the -1 of a failed search, so it cannot pass for a result in the table.
  // The tests start their result at -2 for the same reason.
  return -2;
}

TEST_F(StringTest, SearchesFindPositionsOrMinusOne) {
  for (const FindCase& c : kFindCases) {
    int32_t result = -2;
    EXPECT_EQ(SqBlocksLeftBy([&] {
                Made text(c.text), pattern(c.pattern);
                result = RunSearch(c.search, text.s, c.start, pattern.s, c.flags);
              }),
              0u)
        << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

// ---- replace ----

struct ReplaceCase {
  const char*         name;
  bool                last;
  Operand             text;
  int32_t             start;
  Operand             pattern, replacement;
  int32_t             result;
  std::u16string_view after;
  uint32_t            encoding;
};

// One occurrence is replaced per call. Replace returns the match position plus the pattern's
// length, counted in the old text: removing b from "abc" gives 2, and turning "a" into "xyz" gives
// 1. A caller that continues from there must allow for the change in length. Replace last returns
// the match position itself. On failure the result is -1 and the text keeps its content and
// encoding.
const ReplaceCase kReplaceCases[] = {
    {"replace gives the position behind", false, {u"x-y-z", 0}, 0, {u"-", 0}, {u"+", 0}, 2, u"x+y-z", 0},
    {"replace from a start", false, {u"x-y-z", 0}, 2, {u"-", 0}, {u"+", 0}, 4, u"x-y+z", 0},
    {"replace last gives the position", true, {u"x-y-z", 0}, -1, {u"-", 0}, {u"+", 0}, 3, u"x-y+z", 0},
    {"replace last at position 0", true, {u"-ab", 0}, -1, {u"-", 0}, {u"+", 0}, 0, u"+ab", 0},
    {"replace with nothing", false, {u"abc", 0}, 0, {u"b", 0}, {u"", 0}, 2, u"ac", 0},
    {"replace the whole text with nothing", false, {u"ab", 3}, 0, {u"ab", 0, kView}, {u"", 0}, 2, u"", 0},
    {"replace with something longer", false, {u"a", 0}, 0, {u"a", 0}, {u"xyz", 0}, 1, u"xyz", 0},
    {"replace ignoring case", false, {u"aXb", 0}, 0, {u"x", 0}, {u"-", 0}, 2, u"a-b", 0},
    {"UTF-16 text keeps UTF-16", false, {u"a\u0100b", 3}, 0, {u"\u0100", 3}, {u"+", 3, kView}, 2, u"a+b", 3},
    {"pattern not found", false, {u"abc", 0}, 0, {u"x", 0}, {u"+", 0}, -1, u"abc", 0},
    {"empty pattern", false, {u"abc", 0}, 0, {u"", 0}, {u"+", 0}, -1, u"abc", 0},
    {"empty text", true, {u"", 0}, -1, {u"a", 0}, {u"+", 0}, -1, u"", 0},
    {"a view is never replaced in", false, {u"abc", 0, kView}, 0, {u"b", 0}, {u"+", 0}, -1, u"abc", 0},
    {"a fixed string too small for UTF-16 is replaced in", false, {u"abcde", 0, kFixed8}, 0, {u"b", 3}, {u"+", 0}, 2,
     u"a+cde", 0},
    {"UTF-8 text has no positions to replace at", false, {u"abcde", 2, kFixed8}, 0, {u"b", 0}, {u"+", 0}, -1,
     u"abcde", 2},
};

TEST_F(StringTest, ReplaceRebuildsTheText) {
  for (const ReplaceCase& c : kReplaceCases) {
    int32_t result = -2;
    StrOutcome out;
    EXPECT_EQ(SqBlocksLeftBy([&] {
                Made text(c.text), pattern(c.pattern), replacement(c.replacement);
                // Flag 1 ignores case in every row, though only the row with X and x depends on
                // it.
                result = c.last ? R0StringReplaceLast(text.s, c.start, pattern.s, replacement.s, 1)
                                : R0StringReplace(text.s, c.start, pattern.s, replacement.s, 1);
                // Taken before the operands are destroyed, as Made's destructor clears a growable
                // text.
                out = Capture(text.s);
              }),
              0u)
        << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(out.encoding, c.encoding) << c.name;
    // The expected text is put into the row's encoding first, so the comparison is of stored
    // bytes.
    EXPECT_EQ(out.Text(), Bytes(c.after, c.encoding)) << c.name;
  }
}

}  // namespace
