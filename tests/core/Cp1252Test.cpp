// The fixed 1252 conversion: every byte from 128 to 255 against the code
// page's table, both ways, characters 1252 lacks, cutting, and strings of
// either encoding handed out and set through it.
#include "R0Cp1252.h"
#include "R0MultiByte.h"
#include "R0String.h"
#include "SqHeapCheck.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// 0x80 to 0x9F as the code page assigns them; the five it leaves free keep
// their own numbers. From 0xA0 on every byte is its own code point
// (0xD7 the multiplication sign, 0xF7 the division sign).
const wchar_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

wchar_t Expected(int byte) { return byte < 0xA0 ? kHigh[byte - 0x80] : wchar_t(byte); }

TEST(Cp1252, EveryHighByteBothWaysAsTheCodePageHasIt) {
  for (int byte = 128; byte <= 255; ++byte) {
    const uint8_t in = uint8_t(byte);
    wchar_t unit = 0;
    ASSERT_EQ(1u, R0Text1252ToUtf16(&in, 1, &unit, 1));
    EXPECT_EQ(Expected(byte), unit) << "byte " << byte;
    // The system's own 1252 conversion agrees, whatever the ANSI code page.
    wchar_t system = 0;
    ASSERT_EQ(1, MultiByteToWideChar(1252, 0, reinterpret_cast<const char*>(&in), 1, &system, 1));
    EXPECT_EQ(system, unit) << "byte " << byte;
    uint8_t back = 0;
    ASSERT_EQ(1u, R0TextUtf16To1252(&unit, 1, &back, 1));
    EXPECT_EQ(in, back) << "byte " << byte;
  }
  EXPECT_EQ(wchar_t(0xD7), R0Cp1252ToUnicode(215));
  EXPECT_EQ(wchar_t(0xF7), R0Cp1252ToUnicode(247));
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
  struct Case {
    std::wstring text;
    std::string expected;
  } cases[] = {
      {L"a\u00D7b", "a\xD7" "b"},
      {L"\u0100\u20AD", "??"},                // no byte in 1252
      {L"x\xD83D\xDE00y", "x?y"},             // a surrogate pair is one character
      {L"\xDC00\xD800", "??"},                // lone halves
      {L"\u20AC\u2122\u0178", "\x80\x99\x9F"},
  };
  for (const Case& c : cases) {
    char out[16] = {};
    uint32_t units = uint32_t(c.text.size());
    EXPECT_EQ(c.expected.size(), R0TextUtf16To1252(c.text.data(), units, nullptr, 0)) << "measured";
    ASSERT_EQ(c.expected.size(), R0TextUtf16To1252(c.text.data(), units, out, sizeof out));
    EXPECT_EQ(c.expected, std::string(out, c.expected.size()));
  }
  char two[2];
  EXPECT_EQ(2u, R0TextUtf16To1252(L"abc", 3, two, 2)) << "cut to the room";
  wchar_t one[1];
  EXPECT_EQ(1u, R0Text1252ToUtf16("\x80z", 2, one, 1));
  EXPECT_EQ(wchar_t(0x20AC), one[0]);
}

TEST(Cp1252, StringsAreHandedOutAndSetThroughTheTable) {
  ASSERT_TRUE(R0InitMultiByte());
  EXPECT_EQ(0u, SqBlocksLeftBy([] {
    R0String* wide = R0StringCreate();
    ASSERT_NE(wide, nullptr);
    R0StringAssign1252(wide, "3 \xD7 4 \xF7 \x80", 9);
    EXPECT_EQ(uint32_t(R0_STRING_UTF16), wide->encoding);
    EXPECT_EQ(std::wstring(L"3 \u00D7 4 \u00F7 \u20AC"),
              std::wstring(reinterpret_cast<const wchar_t*>(wide->data), wide->length / 2));

    char buffer[6];
    EXPECT_EQ(5u, R0StringExport1252(buffer, sizeof buffer, wide)) << "cut to size - 1";
    EXPECT_EQ(std::string("3 \xD7 4"), buffer);
    char whole[16];
    EXPECT_EQ(9u, R0StringExport1252(whole, sizeof whole, wide));
    EXPECT_EQ(std::string("3 \xD7 4 \xF7 \x80"), whole);
    EXPECT_EQ(0u, R0StringExport1252(whole, 0, wide));

    // An ANSI string is read in the machine's code page first.
    R0String* ansi = R0StringCreateFromCString("x\xF7y", R0_STRING_ANSI);
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(3u, R0StringExport1252(whole, sizeof whole, ansi));
    EXPECT_EQ(std::string("x\xF7y"), whole);

    R0StringAssign1252(ansi, "", 0);
    EXPECT_EQ(0u, ansi->length);
    EXPECT_EQ(0u, R0StringExport1252(whole, sizeof whole, ansi));
    EXPECT_EQ('\0', whole[0]);
    R0StringFree(ansi);
    R0StringFree(wide);
  }));
}

}  // namespace
