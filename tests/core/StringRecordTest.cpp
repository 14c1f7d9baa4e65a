// The string record: its forms and creators, views, text conversion,
// writing, handing text out and formatting. Every case runs on a heap of its
// own and must leave no block behind.
#include "R0String.h"
#include "SqHeapCheck.h"
#include "StringTestSupport.h"

#include <string>

using namespace std::literals;

namespace {

// A table row with this capacity skips the capacity check in CreatorsMakeTheirFormWithTheirText.
constexpr uint32_t kAny = 0xFFFFFFFF;

// A 256-unit text of a repeated character, in the encoding's stored bytes.
std::string Repeat(char16_t c, size_t n, uint32_t encoding) { return Bytes(std::u16string(n, c), encoding); }

// ---- creation ----

// The text every creator from a string starts from: "abcde", ANSI.
R0String* Source(R0String* view) { return R0StringViewCString(view, "abcde"); }

// One creator call and the record it should yield. The make member is a plain function pointer, so
// the lambdas cannot capture; a row that needs a source string builds its view inside the lambda.
struct CreateCase {
  const char*         name;
  R0String*           (*make)();
  // The encoding is the one the text ends up stored in, which may differ from the one passed in:
  // UTF-8 (2) is stored as UTF-16 (3), the default setting (1) resolves to ANSI (0), and null or
  // zero-length text falls back to 0 even when 3 was asked for.
  uint32_t            flags, encoding;
  std::u16string_view text;
  // Counted in bytes with the terminator. "hello" in ANSI takes 5 + 1 = 6, and L"hi" takes 4 + 2 =
  // 6. The inline forms round up to a multiple of 4, so an inline "hello" has 8.
  uint32_t            capacity;
};

// In the rows that copy from Source, the view record lives on the lambda's stack and is gone when
// make returns, so the new string must not refer back to it. Across the rows, flags 0x3 goes with
// the strings of exact capacity, 0x1 with the sized and inline ones and 0x5 with the 256-byte
// ones.
const CreateCase kCreateCases[] = {
    {"empty heap string", [] { return R0StringCreate(); }, 0x3, 0, u"", 0},
    {"from ANSI text, exact buffer", [] { return R0StringCreateFromText("hello", 5, 0); }, 0x3, 0, u"hello", 6},
    {"from UTF-16 text", [] { return R0StringCreateFromText(L"hi", 4, 3); }, 0x3, 3, u"hi", 6},
    {"from UTF-8 text, stored as UTF-16", [] { return R0StringCreateFromText("\xC3\x84!", 3, 2); }, 0x3, 3, u"\u00C4!",
     6},
    {"from null text", [] { return R0StringCreateFromText(nullptr, 5, 3); }, 0x3, 0, u"", 0},
    {"from zero bytes", [] { return R0StringCreateFromText("abc", 0, 3); }, 0x3, 0, u"", 0},
    {"from C string, default encoding", [] { return R0StringCreateFromCString("abc", 1); }, 0x3, 0, u"abc", 4},
    {"from wide C string", [] { return R0StringCreateFromCString(L"abc", 3); }, 0x3, 3, u"abc", 8},
    {"from counted text", [] { return R0StringCreateFromCounted((const uint8_t*)"\x03" "abcdef", 0); }, 0x3, 0,
     u"abc", 4},
    {"duplicate", [] { R0String v; return R0StringDuplicate(Source(&v)); }, 0x3, 0, u"abcde", 6},
    {"substring", [] { R0String v; return R0StringSubstring(Source(&v), 1, 2); }, 0x3, 0, u"bc", 3},
    {"substring past the end keeps no byte behind the text",
     [] { R0String v; return R0StringSubstring(Source(&v), 2, 100); }, 0x3, 0, u"cde", 4},
    {"substring from an invalid start", [] { R0String v; return R0StringSubstring(Source(&v), 5, 1); }, 0x3, 0, u"",
     0},
    {"sized 0 takes 4", [] { return R0StringCreateSized(0); }, 0x1, 0, u"", 4},
    {"sized rounds up to 4", [] { return R0StringCreateSized(5); }, 0x1, 0, u"", 8},
    {"inline", [] { return R0StringCreateInline("hello", 5, 0); }, 0x1, 0, u"hello", 8},
    {"inline from UTF-8", [] { return R0StringCreateInline("\xC3\x84", 2, 2); }, 0x1, 3, u"\u00C4", 4},
    {"inline from wide C string", [] { return R0StringCreateInlineFromCString(L"abc", 3); }, 0x1, 3, u"abc", 8},
    {"inline from counted text", [] { return R0StringCreateInlineFromCounted((const uint8_t*)"\x02xyz", 0); }, 0x1, 0,
     u"xy", 4},
    {"inline copy", [] { R0String v; return R0StringCopyInline(Source(&v)); }, 0x1, 0, u"abcde", 8},
    {"inline substring", [] { R0String v; return R0StringSubstringInline(Source(&v), 3, 9); }, 0x1, 0, u"de", 4},
    {"inline substring from an invalid start", [] { R0String v; return R0StringSubstringInline(Source(&v), -1, 2); },
     0x1, 0, u"", 4},
    {"256-byte", [] { return R0StringCreate256(); }, 0x5, 0, u"", 256},
    {"256-byte from text", [] { return R0StringCreate256FromText("abc", 3, 0); }, 0x5, 0, u"abc", 256},
    {"256-byte from counted", [] { return R0StringCreate256FromCounted((const uint8_t*)"\x01xy", 0); }, 0x5, 0, u"x",
     256},
    {"256-byte copy", [] { R0String v; return R0StringCopy256(Source(&v)); }, 0x5, 0, u"abcde", 256},
    {"256-byte substring", [] { R0String v; return R0StringSubstring256(Source(&v), 4, 3); }, 0x5, 0, u"e", 256},
};

TEST_F(StringTest, CreatorsMakeTheirFormWithTheirText) {
  for (const CreateCase& c : kCreateCases) {
    // Declared outside the lambda because the checks run after the string has been freed, when its
    // own record can no longer be read.
    StrOutcome out;
    EXPECT_EQ(SqBlocksLeftBy([&] {
                R0String* s = c.make();
                // Must come before the free, since it reads the record and its text.
                out = Capture(s);
                R0StringFree(s);
              }),
              0u)
        << c.name;
    // A null result ends the whole test here, so the rows after it do not run; the fields below
    // mean nothing without a string.
    ASSERT_TRUE(out.made) << c.name;
    EXPECT_EQ(out.flags, c.flags) << c.name;
    EXPECT_EQ(out.encoding, c.encoding) << c.name;
    // The expected text is written as UTF-16 in the table and turned into the stored bytes of the
    // expected encoding before the comparison.
    EXPECT_EQ(out.Text(), Bytes(c.text, c.encoding)) << c.name;
    if (c.capacity != kAny) {
      EXPECT_EQ(out.capacity, c.capacity) << c.name;
    }
  }
}

// Encoding 7 does not exist. UTF-8 (2) is refused here because these creators take a C string
// without a length; the inline creator that is given a byte count does accept it, as the table
// above shows.
TEST_F(StringTest, CreatorsRefuseEncodingsWithoutTheirForm) {
  EXPECT_EQ(R0StringCreateFromCString("x", 7), nullptr);
  EXPECT_EQ(R0StringCreateInlineFromCString("x", 2), nullptr);
  EXPECT_EQ(R0StringCreateFromCString256("x", 2), nullptr);
}

// A 256-byte string holds 255 ANSI bytes or 127 UTF-16 characters; UTF-8
// that does not fit as UTF-16 leaves it empty.
TEST_F(StringTest, TwoFiftySixByteStringsCutAsTheyMust) {
  // The 130 UTF-8 bytes would fit a 256-byte buffer as they are, but as UTF-16 they need 130 * 2 +
  // 2 = 262 bytes. The wide text is held as stored bytes, 400 for 200 characters.
  std::string ansi = Repeat(u'a', 300, 0), wide = Repeat(u'w', 200, 3), utf8(130, 'u');
  StrOutcome cutAnsi, cutWide, dropped, copied;
  EXPECT_EQ(SqBlocksLeftBy([&] {
              R0String* a = R0StringCreateFromCString256(ansi.c_str(), 0);
              std::wstring w(200, L'w');
              R0String* b = R0StringCreateFromCString256(w.c_str(), 3);
              // The length parameter is a single byte, so the test text has to stay at or below
              // 255 bytes; 130 does.
              R0String* c = R0StringCreate256FromText(utf8.data(), uint8_t(utf8.size()), 2);
              // A heap string with an exact buffer has no 255-byte limit, which gives the 256-byte
              // copy below something to cut.
              R0String* big = R0StringCreateFromText(ansi.data(), uint32_t(ansi.size()), 0);
              R0String* d = R0StringCopy256(big);
              cutAnsi = Capture(a), cutWide = Capture(b), dropped = Capture(c), copied = Capture(d);
              for (R0String* s : {a, b, c, big, d}) R0StringFree(s);
            }),
            0u);
  EXPECT_EQ(cutAnsi.Text(), ansi.substr(0, 255));
  // 254 bytes are 127 UTF-16 units; the last two of the 256 bytes go to the terminator.
  EXPECT_EQ(cutWide.Text(), wide.substr(0, 254));
  EXPECT_EQ(dropped.length, 0u);
  // The text is gone but the string still carries UTF-16, the encoding it would have been stored
  // in, and not the 0 of a fresh string.
  EXPECT_EQ(dropped.encoding, 3u);
  EXPECT_EQ(copied.Text(), ansi.substr(0, 255));
}

TEST_F(StringTest, FixedStringInCallerMemoryAndBlockCopies) {
  // R0StringInitFixed takes no buffer argument; it uses the 256 bytes directly behind the record.
  // The buffer therefore has to be the next member, with nothing in between.
  struct {
    R0String record;
    uint8_t  buffer[256];
  } fixed;
  R0StringInitFixed(&fixed.record);
  EXPECT_EQ(fixed.record.flags, 0x4u);
  EXPECT_EQ(fixed.record.capacity, 256u);
  EXPECT_EQ(fixed.record.data, fixed.buffer);
  R0StringAssignCString(&fixed.record, "name", 0);

  // A record with its buffer behind it copied as one block points at the
  // original's buffer until it is fixed up.
  EXPECT_EQ(R0StringGetBlockSize(&fixed.record), 24u + 256u);
  // Sized for the 24-byte record plus its buffer, and aligned because the bytes are then accessed
  // as an R0String.
  alignas(4) uint8_t block[24 + 256];
  memcpy(block, &fixed, sizeof block);
  R0String* moved = reinterpret_cast<R0String*>(block);
  // Sets data to the byte after the record at its new address. Without this step the copy would
  // read and write the buffer of the original.
  R0StringFixInline(moved);
  EXPECT_EQ(moved->data, block + 24);
  EXPECT_STREQ(static_cast<const char*>(R0StringGetCString(moved)), "name");
}

// ---- views ----

TEST_F(StringTest, ViewsDescribeTheCallersText) {
  R0String v;
  R0StringViewCString(&v, "abc");
  // These flags differ from those of the owning and fixed forms tested above; the next test shows
  // that the writing calls leave such a record alone.
  EXPECT_EQ(v.flags, 0x80000002u);
  EXPECT_EQ(v.length, 3u);
  // A view's capacity counts the terminator of the caller's text: 3 + 1 for ANSI, 6 + 2 for the
  // wide string below.
  EXPECT_EQ(v.capacity, 4u);
  R0StringViewWideString(&v, L"abc");
  EXPECT_EQ(v.encoding, 3u);
  EXPECT_EQ(v.length, 6u);
  EXPECT_EQ(v.capacity, 8u);
  // A null C string gives an empty view, and asking it for its text still yields a readable empty
  // string, not null.
  R0StringViewCString(&v, nullptr);
  EXPECT_EQ(v.length, 0u);
  EXPECT_STREQ(static_cast<const char*>(R0StringGetTextPtr(&v, nullptr)), "");
  // Encoding 1 stands for this setting, so the next call treats L"ab" as UTF-16 and measures 2
  // characters as 4 bytes.
  R0StringSetDefaultEncoding(3);
  R0StringViewText(&v, L"ab", 1);
  EXPECT_EQ(v.encoding, 3u);
  EXPECT_EQ(v.length, 4u);
  R0StringViewText(&v, "ab", 2);  // no view of UTF-8: empty, encoding as passed
  EXPECT_EQ(v.encoding, 2u);
  EXPECT_EQ(v.length, 0u);
}

// Whatever is done to a view, the caller's text and the record stay as they were.
TEST_F(StringTest, NothingWritesGrowsConvertsOrFreesAView) {
  // Writable arrays, not literals, so that a stray write would change the text and be caught by
  // the comparisons at the end.
  char text[] = "view text";
  wchar_t wide[] = L"wide";
  const std::string before(text);
  R0String other;
  R0StringViewCString(&other, "xyz");
  bool unchanged[2] = {};
  EXPECT_EQ(SqBlocksLeftBy([&] {
              for (int wideView = 0; wideView < 2; ++wideView) {
                R0String v, snapshot;
                wideView ? R0StringViewWideString(&v, wide) : R0StringViewCString(&v, text);
                // Taken after the view is set up; the memcmp below compares the record byte for
                // byte, including the data pointer, length and capacity.
                snapshot = v;
                R0StringWrite(&v, 0, "XX", 2, 0);
                R0StringAssign(&v, "abc", 3, 0);
                R0StringAppend(&v, L"abc", 6, 3);
                R0StringAssignCString(&v, "abc", 2);
                R0StringCopy(&v, &other);
                // Source and target are the same view here.
                R0StringAppendString(&v, &v);
                // On a writable string a count of 0 clears the target, and the start of 9 in the
                // next call, outside "xyz", cuts it. Both shortening paths must leave a view alone
                // too.
                R0StringWriteSubstring(&v, 0, &other, 0, 0);
                R0StringWriteSubstring(&v, 1, &other, 9, 1);
                R0StringTruncate(&v, 2);
                R0StringClear(&v);
                // Asks for the encoding the view does not have, ANSI for the wide one and UTF-16
                // for the other, so that a conversion would really be due.
                R0StringConvert(&v, wideView ? 0 : 3);
                R0StringGetCString(&v);
                R0StringFormat(&v, &other);
                R0StringReplace(&v, 0, &v, &other, 0);
                // The record is on the stack and the text belongs to the caller, so neither may be
                // given to the heap.
                R0StringFree(&v);
                unchanged[wideView] = memcmp(&v, &snapshot, sizeof v) == 0;
              }
            }),
            0u);
  EXPECT_TRUE(unchanged[0]);
  EXPECT_TRUE(unchanged[1]);
  EXPECT_EQ(std::string(text), before);
  EXPECT_EQ(std::wstring(wide), L"wide");
}

// ---- conversion ----

TEST_F(StringTest, TextConvertMeasuresCopiesAndNeverCuts) {
  uint8_t out[16];
  // The size is passed in as the room in the output and comes back as the bytes the result needs,
  // without a terminator.
  uint32_t size = sizeof out;
  EXPECT_EQ(R0TextConvert("abc", 3, 0, out, &size, 0), 3u);
  EXPECT_EQ(size, 3u);
  size = 2;
  EXPECT_EQ(R0TextConvert("abc", 3, 0, out, &size, 1), 0u);  // default is ANSI: same encoding, no room
  // After a failure the size still reports the need, so a caller can allocate 3 bytes and call
  // again.
  EXPECT_EQ(size, 3u);

  // Measuring: with no output and no room the call returns 0, and the size becomes 4 for two
  // UTF-16 units.
  size = 0;
  // The literal is split because "\xC4b" would be read as one longer hex escape.
  EXPECT_EQ(R0TextConvert("\xC4" "b", 2, 0, nullptr, &size, 3), 0u);
  EXPECT_EQ(size, 4u);
  size = sizeof out;
  EXPECT_EQ(R0TextConvert("\xC4" "b", 2, 0, out, &size, 3), 4u);
  EXPECT_EQ(std::string((char*)out, 4), Bytes(u"\u00C4b", 3));

  size = sizeof out;  // ANSI to UTF-8 goes through UTF-16
  EXPECT_EQ(R0TextConvert("\xC4", 1, 0, out, &size, 2), 2u);
  EXPECT_EQ(std::string((char*)out, 2), "\xC3\x84");
  size = sizeof out;
  EXPECT_EQ(R0TextConvert("\xC3\x84", 2, 2, out, &size, 0), 1u);
  EXPECT_EQ(out[0], 0xC4);

  size = 3;  // too little room fails whole, in both directions
  // "abcd" needs 8 bytes as UTF-16 and has 3. The first unit would fit, yet nothing is reported as
  // converted.
  EXPECT_EQ(R0TextConvert("abcd", 4, 0, out, &size, 3), 0u);
  size = 1;
  EXPECT_EQ(R0TextConvert(L"ab", 4, 3, out, &size, 0), 0u);
  size = 1;
  EXPECT_EQ(R0TextConvert("a", 1, 0, out, &size, 3), 0u);  // less than one unit of room
  size = sizeof out;
  EXPECT_EQ(R0TextConvert("a", 1, 0, out, &size, 9), 0u);  // no such encoding
}

// One in-place conversion. The result is both the value R0StringConvert returns and the encoding
// the string must have afterwards, so a target of 1 expects the encoding it resolves to.
struct ConvertCase {
  const char*         name;
  std::u16string_view text;
  uint32_t            encoding, to;
  uint32_t            result;
  std::u16string_view after;  // in the resulting encoding
};

// Outside UTF-16 the expected text holds one stored byte per unit: UTF-8 for U+00C4 is written as
// C3 84, and the euro sign as 80, its ANSI byte. U+4E00 has no ANSI byte and becomes a question
// mark, so that conversion loses text.
const ConvertCase kConvertCases[] = {
    {"ANSI to UTF-16", u"\u00C4b", 0, 3, 3, u"\u00C4b"},
    {"UTF-16 to ANSI, unmappable as ?", u"a\u4E00\u20AC", 3, 0, 0, u"a?\u0080"},
    {"ANSI to UTF-8", u"\u00C4", 0, 2, 2, u"\u00C3\u0084"},
    {"the default encoding resolves", u"ab", 3, 1, 0, u"ab"},
    {"already there", u"ab", 0, 0, 0, u"ab"},
};

TEST_F(StringTest, ConvertInPlace) {
  for (const ConvertCase& c : kConvertCases) {
    StrOutcome out;
    EXPECT_EQ(SqBlocksLeftBy([&] {
                R0String s = Growable();
                Fill(&s, c.text, c.encoding);
                uint32_t result = R0StringConvert(&s, c.to);
                out = Capture(&s, int32_t(result));
                // The record itself is on the stack; clearing gives back its buffer, which would
                // otherwise count as a block left behind.
                R0StringClear(&s);
              }),
              0u)
        << c.name;
    EXPECT_EQ(uint32_t(out.result), c.result) << c.name;
    EXPECT_EQ(out.encoding, c.result) << c.name;
    EXPECT_EQ(out.Text(), Bytes(c.after, c.result)) << c.name;
  }
}

TEST_F(StringTest, ConvertEdges) {
  R0String empty = Growable();
  EXPECT_EQ(R0StringConvert(&empty, 3), 3u);  // an empty string just takes it
  // With no text to convert, only the encoding changes and no buffer is allocated.
  EXPECT_EQ(empty.data, nullptr);

  FixedRecord<8> fixed;  // 5 ANSI bytes need 10 + 2 as UTF-16
  Fill(&fixed.record, u"abcde", 0);
  // The return value is the encoding the string still has, so a caller detects the failure by
  // comparing it with the one requested. The text stays whole and is not cut to fit.
  EXPECT_EQ(R0StringConvert(&fixed.record, 3), 0u);
  EXPECT_EQ(std::string((char*)fixed.buffer, fixed.record.length), "abcde");

  R0String utf8 = Growable();  // UTF-8 text has no character positions
  Fill(&utf8, u"\u00C4bc", 0);
  R0StringConvert(&utf8, 2);
  // The length in characters is reported as 0, while the byte length still counts: U+00C4 takes 2
  // bytes, plus "b" and "c", makes 4.
  EXPECT_EQ(R0StringGetLength(&utf8), 0u);
  EXPECT_EQ(R0StringGetByteLength(&utf8), 4u);
  EXPECT_EQ(R0StringGetCharPtr(&utf8, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(R0StringConvert(&utf8, 0), 0u);
  EXPECT_EQ(std::string((char*)utf8.data, utf8.length), "\xC4" "bc");
  R0StringClear(&utf8);
}

// ---- writing ----

enum Form { kGrowable, kFixed32, kHeap256 };

// A string of the given form is filled with the start text, changed by one call, and compared with
// the text and encoding expected afterwards.
struct WriteCase {
  const char*         name;
  Form                form;
  std::u16string_view start;
  uint32_t            startEncoding;
  void                (*write)(R0String*);
  std::u16string_view after;
  uint32_t            encoding;
};

// The string takes the encoding of the incoming text, so existing text is converted first and can
// lose characters: ANSI written into UTF-16 turns U+4E00 into a question mark. A fixed string of
// 32 bytes holds 31 ANSI bytes or 15 UTF-16 units beside the terminator. Too much ANSI or UTF-16
// is cut, but UTF-8 is dropped whole. If the existing text cannot be widened, as with 20
// characters needing 42 bytes, nothing is appended.
const WriteCase kWriteCases[] = {
    {"write at 0 overwrites and never shortens", kGrowable, u"abcdef", 0,
     [](R0String* s) { R0StringWrite(s, 0, "abc", 3, 0); }, u"abcdef", 0},
    {"assign replaces", kGrowable, u"abcdef", 0, [](R0String* s) { R0StringAssign(s, "abc", 3, 0); }, u"abc", 0},
    {"write inside", kGrowable, u"abcd", 0, [](R0String* s) { R0StringWrite(s, 1, "XY", 2, 0); }, u"aXYd", 0},
    {"write past the end appends", kGrowable, u"ab", 0, [](R0String* s) { R0StringWrite(s, 9, "c", 1, 0); }, u"abc",
     0},
    {"write at a negative position", kGrowable, u"ab", 0, [](R0String* s) { R0StringWrite(s, -2, "c", 1, 0); }, u"ab",
     0},
    {"ANSI into UTF-16 converts the string to ANSI", kGrowable, u"a\u4E00", 3,
     [](R0String* s) { R0StringAppend(s, "x", 1, 0); }, u"a?x", 0},
    {"UTF-16 into ANSI converts the string to UTF-16", kGrowable, u"ab", 0,
     [](R0String* s) { R0StringAppend(s, L"\u0100", 2, 3); }, u"ab\u0100", 3},
    {"UTF-8 is stored as UTF-16", kGrowable, u"ab", 0, [](R0String* s) { R0StringAppend(s, "\xC3\x84", 2, 2); },
     u"ab\u00C4", 3},
    {"an empty UTF-8 text still makes the string UTF-16", kGrowable, u"", 0,
     [](R0String* s) { R0StringAssign(s, "", 0, 2); }, u"", 3},
    {"append its own text", kGrowable, u"abc", 0,
     [](R0String* s) { R0StringAppend(s, s->data, s->length, s->encoding); }, u"abcabc", 0},
    {"assign its own buffer cuts the length", kGrowable, u"abcde", 0,
     [](R0String* s) { R0StringAssign(s, s->data, 2, 0); }, u"ab", 0},
    {"assign a part of its own text", kGrowable, u"abcde", 0, [](R0String* s) { R0StringAssign(s, s->data + 2, 3, 0); },
     u"cde", 0},
    {"assign C string of an unknown encoding", kGrowable, u"ab", 0,
     [](R0String* s) { R0StringAssignCString(s, "x", 7); }, u"ab", 0},
    {"encoding 1 is the default-encoding setting", kGrowable, u"ab", 0,
     [](R0String* s) {
       R0StringSetDefaultEncoding(3);
       R0StringAppendCString(s, L"c", 1);
       // The setting is shared by all strings, so it is put back before the next row runs.
       R0StringSetDefaultEncoding(0);
     },
     u"abc", 3},
    {"write C string at a position", kGrowable, u"abc", 0, [](R0String* s) { R0StringWriteCString(s, 2, L"Z", 3); },
     u"abZ", 3},
    {"fixed 32 keeps 31 ANSI bytes", kFixed32, u"", 0,
     [](R0String* s) { R0StringAssignCString(s, "0123456789012345678901234567890123456789", 0); },
     u"0123456789012345678901234567890", 0},
    {"fixed 32 keeps 15 UTF-16 characters", kFixed32, u"", 0,
     [](R0String* s) { R0StringAssignCString(s, L"abcdefghijklmnopqrst", 3); }, u"abcdefghijklmno", 3},
    {"fixed 32 drops UTF-8 that does not fit as UTF-16", kFixed32, u"abc", 0,
     [](R0String* s) { R0StringAssignCString(s, "abcdefghijklmnopqrst", 2); }, u"", 3},
    {"fixed 32 drops UTF-8 appended past its room", kFixed32, u"abc", 3,
     [](R0String* s) { R0StringAppendCString(s, "abcdefghijklmnopqrst", 2); }, u"abc", 3},
    {"fixed 32 keeps ANSI it cannot convert to UTF-16", kFixed32, u"abcdefghijklmnopqrst", 0,
     [](R0String* s) { R0StringAppendCString(s, L"x", 3); }, u"abcdefghijklmnopqrst", 0},
    {"fixed 32 cuts an append to the room left", kFixed32, u"abcdefghijklmnopqrstuvwxyz", 0,
     [](R0String* s) { R0StringAppendCString(s, "0123456789", 0); }, u"abcdefghijklmnopqrstuvwxyz01234", 0},
    {"copy takes the source's encoding", kGrowable, u"abc", 0,
     [](R0String* s) {
       R0String v;
       R0StringCopy(s, R0StringViewWideString(&v, L"xy"));
     },
     u"xy", 3},
    {"append a string", kGrowable, u"ab", 0,
     [](R0String* s) {
       R0String v;
       R0StringAppendString(s, R0StringViewCString(&v, "cd"));
     },
     u"abcd", 0},
    {"append a substring", kGrowable, u"ab", 0,
     [](R0String* s) {
       R0String v;
       // The count of 500 is limited to what follows position 1 in the source, which is "yz".
       R0StringAppendSubstring(s, R0StringViewCString(&v, "xyz"), 1, 500);
     },
     u"abyz", 0},
    {"append a substring from an invalid start", kGrowable, u"ab", 0,
     [](R0String* s) {
       R0String v;
       // A start equal to the source's length is already invalid; nothing is appended.
       R0StringAppendSubstring(s, R0StringViewCString(&v, "xyz"), 3, 1);
     },
     u"ab", 0},
    {"write a substring", kGrowable, u"abcd", 0,
     [](R0String* s) {
       R0String v;
       R0StringWriteSubstring(s, 1, R0StringViewCString(&v, "xyz"), 1, 1);
     },
     u"aycd", 0},
    {"write a substring from outside the source cuts the target", kGrowable, u"abcd", 0,
     [](R0String* s) {
       R0String v;
       // Position 7 lies outside "xyz", so there is nothing to write, but the target still ends at
       // the write position 2 and loses "cd".
       R0StringWriteSubstring(s, 2, R0StringViewCString(&v, "xyz"), 7, 1);
     },
     u"ab", 0},
    {"write a substring of count 0 clears", kGrowable, u"abcd", 3,
     [](R0String* s) {
       R0String v;
       // A count of 0 empties the whole target, not just the part from position 2 on, and resets
       // its encoding from 3 to 0.
       R0StringWriteSubstring(s, 2, R0StringViewCString(&v, "xyz"), 0, 0);
     },
     u"", 0},
    {"truncate", kGrowable, u"abcd", 3, [](R0String* s) { R0StringTruncate(s, 1); }, u"a", 3},
    {"truncate at the end changes nothing", kGrowable, u"abcd", 0, [](R0String* s) { R0StringTruncate(s, 4); },
     u"abcd", 0},
    {"clear", kHeap256, u"abcd", 3, [](R0String* s) { R0StringClear(s); }, u"", 0},
};

TEST_F(StringTest, WritesFollowTheirRules) {
  for (const WriteCase& c : kWriteCases) {
    StrOutcome out;
    // Lives outside the lambda because the fixed record it reports on is gone when the lambda
    // returns.
    bool canary = true;
    EXPECT_EQ(SqBlocksLeftBy([&] {
                FixedRecord<32> fixed;
                R0String growable = Growable();
                // Created just for the rows that use it. For the other forms the pointer stays
                // null and is passed to R0StringFree as it is.
                R0String* heap = c.form == kHeap256 ? R0StringCreate256() : nullptr;
                R0String* s = c.form == kGrowable ? &growable : c.form == kFixed32 ? &fixed.record : heap;
                Fill(s, c.start, c.startEncoding);
                c.write(s);
                out = Capture(s);
                // Read after the write, while the record still exists; it is checked for the other
                // forms too, where nothing has touched the fixed record.
                canary = fixed.CanaryIntact();
                R0StringClear(&growable);
                R0StringFree(heap);
              }),
              0u)
        << c.name;
    EXPECT_EQ(out.encoding, c.encoding) << c.name;
    EXPECT_EQ(out.Text(), Bytes(c.after, c.encoding)) << c.name;
    EXPECT_TRUE(canary) << c.name;
  }
}

// Growable strings grow to exactly what they need and give it all back.
TEST_F(StringTest, GrowableStringsGrowExactlyAndFreeOnClear) {
  R0String s = Growable();
  R0StringAssignCString(&s, "abc", 0);
  EXPECT_EQ(s.capacity, 4u);
  R0StringAppendCString(&s, L"de", 3);  // whole string converted, then the text
  // Five characters as UTF-16 take 10 bytes, plus 2 for the terminator.
  EXPECT_EQ(s.capacity, 12u);
  // A request below the present capacity does not shrink the buffer; the call returns the capacity
  // the string has.
  EXPECT_EQ(R0StringReserve(&s, 8, true), 12u);
  R0StringClear(&s);
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.capacity, 0u);

  R0String fixed{};  // only growable strings reserve
  EXPECT_EQ(R0StringReserve(R0StringInitFixed(&fixed), 1000, true), 256u);
  R0String copy = Growable();
  R0StringAssignCString(&copy, "x", 0);
  R0StringCopy(&copy, &s);  // an empty source clears the target
  // The buffer went with the text, so this string needs no clearing of its own.
  EXPECT_EQ(copy.data, nullptr);
}

// ---- handing text out ----

TEST_F(StringTest, HandingOutTerminatesConvertsOrExportsWhole) {
  R0String s = Growable();
  Fill(&s, u"h\u00E9llo", 3);
  // Starts as a value that is no encoding, so the 3 checked below must have been written by the
  // call.
  uint32_t encoding = 9;
  const wchar_t* wide = static_cast<const wchar_t*>(R0StringGetTextPtr(&s, &encoding));
  EXPECT_EQ(encoding, 3u);
  EXPECT_EQ(std::wstring(wide), L"h\u00E9llo");

  // Exports are whole or nothing.
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  // An export adds no terminator: 5 characters fit in exactly 5 bytes. R0StringGetText does add
  // one and needs 6.
  EXPECT_EQ(R0StringExportText(buffer, 5, 0, &s), 5u);
  EXPECT_EQ(std::string(buffer, 5), "h\xE9llo");
  EXPECT_EQ(R0StringExportText(buffer, 4, 0, &s), 0u);
  EXPECT_STREQ(static_cast<char*>(R0StringGetText(buffer, 5, 0, &s)), "");  // 5 bytes leave room for 4
  EXPECT_STREQ(static_cast<char*>(R0StringGetText(buffer, 6, 0, &s)), "h\xE9llo");

  // The range's source is cut to the room before it is converted.
  EXPECT_EQ(R0StringExportRange(buffer, 4, 0, &s, 1, 3), 2u);
  EXPECT_EQ(std::string(buffer, 2), "\xE9l");
  EXPECT_EQ(R0StringExportRange(buffer, 8, 0, &s, 5, 1), 0u);

  // UTF-16 out: both zero bytes stay inside an odd-sized buffer.
  uint8_t wideOut[8];
  memset(wideOut, 0xEE, sizeof wideOut);
  R0String abc;
  R0StringViewCString(&abc, "abc");
  // "abc" with its terminator needs 8 bytes and has 7, so the output becomes an empty string. The
  // last byte, outside the stated size, keeps its 0xEE.
  R0StringGetText(wideOut, 7, 3, &abc);
  EXPECT_EQ(wideOut[0], 0);
  EXPECT_EQ(wideOut[7], 0xEE);
  R0StringGetText(wideOut, 8, 3, &abc);
  // The s suffix keeps the two zero bytes; as a plain C string the literal would count as empty.
  EXPECT_EQ(std::string((char*)wideOut, 8), Bytes(u"abc", 3) + "\0\0"s);

  // One length byte and up to 255 bytes of text.
  uint8_t counted[256];
  R0StringGetCountedText(counted, 0, &s);
  EXPECT_EQ(counted[0], 5);
  EXPECT_EQ(std::string((char*)counted + 1, 5), "h\xE9llo");

  // The working encoding decides how a C string comes out.
  EXPECT_STREQ(static_cast<const char*>(R0StringGetCString(&s)), "h\xE9llo");
  EXPECT_EQ(s.encoding, 0u);
  R0StringSetWorkingEncoding(3);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(R0StringGetCString(&s))), L"h\u00E9llo");
  R0StringClear(&s);
  EXPECT_STREQ(static_cast<const char*>(R0StringGetCString(&s)), "");
}

TEST_F(StringTest, CharacterPositions) {
  R0String s = Growable();
  Fill(&s, u"abc", 3);
  uint32_t size = 0, encoding = 0;
  // Positions count characters while data counts bytes, so character 1 of a UTF-16 string is at
  // byte 2.
  EXPECT_EQ(R0StringGetCharPtr(&s, 1, &size, &encoding), s.data + 2);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(encoding, 3u);
  // Position -1 means the end of the text, here byte 3 * 2 = 6. The length itself, 3, is not
  // accepted for that and gives null, as does -2.
  EXPECT_EQ(R0StringGetCharPtr(&s, -1, nullptr, nullptr), s.data + 6);
  EXPECT_EQ(R0StringGetCharPtr(&s, 3, nullptr, nullptr), nullptr);
  EXPECT_EQ(R0StringGetCharPtr(&s, -2, nullptr, nullptr), nullptr);
  EXPECT_EQ(R0StringGetLength(&s), 3u);
  R0StringClear(&s);
}

// ---- formatting ----

struct FormatCase {
  const char*         name;
  // Set just around the format call; the start text is filled in as ANSI whatever this says.
  uint32_t            working;
  std::u16string_view start;
  void                (*format)(R0String*);
  std::u16string_view after;
  uint32_t            encoding;
};

const FormatCase kFormatCases[] = {
    {"ANSI", 0, u"old",
     [](R0String* s) {
       R0String f;
       R0StringFormat(s, R0StringViewCString(&f, "%d-%s-%lu"), -5, "x", 7ul);
     },
     u"-5-x-7", 0},
    {"an empty result keeps the text", 0, u"old",
     [](R0String* s) {
       R0String f;
       // Formatting to nothing leaves the old text in place, so it cannot be used to empty a
       // string; R0StringClear does that.
       R0StringFormat(s, R0StringViewCString(&f, "%s"), "");
     },
     u"old", 0},
    {"append", 0, u"n=",
     [](R0String* s) {
       R0String f;
       // The value is 2 to the power of 40, so it comes out right only if all 64 bits are read.
       R0StringAppendFormat(s, R0StringViewCString(&f, "%lld"), 1099511627776ll);
     },
     u"n=1099511627776", 0},
    {"%llf is a double", 0, u"",
     [](R0String* s) {
       R0String f;
       // The escaped %%llf must come out as literal text and take no argument; three doubles serve
       // the three real specifiers, and width 5 with one decimal pads 3.0 to "  3.0".
       R0StringFormat(s, R0StringViewCString(&f, "%llf|%lf|%5.1llf|%%llf"), 2.25, 1.5, 3.0);
     },
     u"2.250000|1.500000|  3.0|%llf", 0},
    {"UTF-16 from an ANSI view", 3, u"",
     [](R0String* s) {
       R0String f;
       // The format is an ANSI view, which cannot be converted in place, yet the result comes out
       // in UTF-16.
       R0StringFormat(s, R0StringViewCString(&f, "%u:%ls"), 42u, L"\u0100");
     },
     u"42:\u0100", 3},
    {"a format string is converted in place", 0, u"",
     [](R0String* s) {
       R0String f = Growable();
       R0StringAssignCString(&f, L"<%d>", 3);
       R0StringFormat(s, &f, 1);
       // The sign records whether the format string itself was left in ANSI, so the expected
       // "<1>+" checks the conversion along with the output.
       R0StringAppendCString(s, f.encoding == 0 ? "+" : "-", 0);
       R0StringClear(&f);
     },
     u"<1>+", 0},
    {"no formatting in UTF-8", 2, u"old",
     [](R0String* s) {
       R0String f;
       R0StringFormat(s, R0StringViewCString(&f, "new"));
     },
     u"old", 0},
};

TEST_F(StringTest, FormatInTheWorkingEncoding) {
  for (const FormatCase& c : kFormatCases) {
    StrOutcome out;
    EXPECT_EQ(SqBlocksLeftBy([&] {
                R0String s = Growable();
                Fill(&s, c.start, 0);
                // Set after the fill and reset before the capture, so that it affects the format
                // call alone.
                R0StringSetWorkingEncoding(c.working);
                c.format(&s);
                R0StringSetWorkingEncoding(0);
                out = Capture(&s);
                R0StringClear(&s);
              }),
              0u)
        << c.name;
    EXPECT_EQ(out.encoding, c.encoding) << c.name;
    EXPECT_EQ(out.Text(), Bytes(c.after, c.encoding)) << c.name;
  }
}

TEST_F(StringTest, FormatKeeps1023AnsiBytesOr511WideCharacters) {
  std::string longText(2000, 'a');
  std::wstring longWide(600, L'w');
  R0String s = Growable(), f;
  R0StringFormat(&s, R0StringViewCString(&f, "%s"), longText.c_str());
  // 1023 bytes and a terminator make 1024. The wide case below comes to the same: 511 units are
  // 1022 bytes, plus 2.
  EXPECT_EQ(s.length, 1023u);
  EXPECT_EQ(std::string((char*)s.data, s.length), longText.substr(0, 1023));
  R0StringSetWorkingEncoding(3);
  R0StringFormat(&s, R0StringViewCString(&f, "%ls"), longWide.c_str());
  EXPECT_EQ(s.encoding, 3u);
  EXPECT_EQ(s.length, 1022u);
  EXPECT_EQ(std::wstring((wchar_t*)s.data, 511), longWide.substr(0, 511));
  R0StringClear(&s);
}

}  // namespace
