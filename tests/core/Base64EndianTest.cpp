// Base64 lengths, line rules, decoding of untidy and short input, output
// bounds, round trips; the byte-order converters and their choice.
#include "UtBase64.h"
#include "UtEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Encodes into an exactly sized output followed by guard bytes.
std::string Encode(const std::string& bytes, uint16_t lineLength) {
  uint32_t room = R0Base64GetEncodedLength(int32_t(bytes.size()), lineLength);
  // Exactly the room asked for, plus eight guard bytes the encoder is not told of; a write just
  // past the end shows as a changed '#'.
  std::vector<char> out(room + 8, '#');
  int32_t n = R0Base64Encode(bytes.data(), int32_t(bytes.size()), lineLength, out.data(), int32_t(room));
  EXPECT_EQ(uint32_t(n), room) << "encoded length differs from the room asked for";
  EXPECT_EQ(std::string(out.data() + room, 8), "########");
  return std::string(out.data(), size_t(n));
}

TEST(Base64Test, EncodesGroupsWithPadding) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"abcd", "YWJjZA=="}, {"", ""},
      {std::string("\x00\xFF\xFE", 3), "AP/+"}, {std::string("\xFB\xEF", 2), "++8="},
  };
  // A line length of 0 means no line feeds. 00 FF FE splits into the six-bit values 0, 15, 63 and
  // 62, which are A, P, / and +, so both symbols beyond letters and digits are met.
  for (const Case& c : cases) EXPECT_EQ(Encode(c.bytes, 0), c.text);
}

TEST(Base64Test, LineFeedsFollowEveryFullLine) {
  const std::string sixty(60, 'z');
  std::string text = Encode(sixty, 76);
  // 60 bytes make 20 groups of 4, or 80 characters. One line of 76 is filled and gets its feed,
  // the remaining 4 do not fill a second, so the total is 81.
  ASSERT_EQ(text.size(), 81u);
  EXPECT_EQ(R0Base64GetEncodedLength(60, 76), 81u);
  EXPECT_EQ(text.find('\n'), 76u);
  EXPECT_EQ(text.rfind('\n'), 76u);

  // Lengths 3 and 5 are rounded up to 4 and 8. Eight bytes encode to 12 characters, so a line
  // length of 12 ends with a feed and needs room for 13.
  struct Case {
    const char* bytes;
    uint16_t lineLength;
    const char* text;
  } cases[] = {
      {"abcabc", 4, "YWJj\nYWJj\n"},     // a feed also after the last group that fills a line
      {"abcabc", 3, "YWJj\nYWJj\n"},     // lines are rounded up to whole groups
      {"abcabcab", 5, "YWJjYWJj\nYWI="},
      {"abcabcab", 8, "YWJjYWJj\nYWI="},
      {"abcabcab", 12, "YWJjYWJjYWI=\n"},
      {"abc", 76, "YWJj"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.bytes, c.lineLength), c.text) << "line " << c.lineLength;
}

TEST(Base64Test, EncodeRefusesTooSmallOutputAndBadCounts) {
  struct Case {
    const char* bytes;
    uint16_t lineLength;
    int32_t outputSize;
  } cases[] = {
      {"abcd", 0, 7},   // one group short
      {"abc", 0, 3},
      {"abc", 4, 4},    // no room for the line feed
      {"abc", 0, 0},
      {"abc", 0, -4},
  };
  for (const Case& c : cases) {
    char out[16];
    memset(out, '#', sizeof out);
    int32_t size = c.outputSize;
    // Too little room gives 0 instead of a shortened text: abcd needs 8 characters, so 7 is
    // refused outright. Only the bytes beyond the given size are checked, so what a refused call
    // leaves inside it is open.
    EXPECT_EQ(R0Base64Encode(c.bytes, int32_t(strlen(c.bytes)), c.lineLength, out, size), 0);
    for (int32_t i = size < 0 ? 0 : size; i < 16; ++i) ASSERT_EQ(out[i], '#') << "wrote past the output at " << i;
  }
  char out[8];
  EXPECT_EQ(R0Base64Encode("abc", 0, 0, out, 8), 0);
  EXPECT_EQ(R0Base64Encode("abc", -1, 0, out, 8), 0);
  EXPECT_EQ(R0Base64GetEncodedLength(-1, 0), 0u);
}

TEST(Base64Test, DecodesSkippingNoiseAndStoppingAtPadding) {
  // Characters outside the alphabet are skipped and take no place in a group; the first = ends the
  // decoding, so YWJj=YWJj gives abc once. Input cut off without = loses its last group: YWJjYQ
  // gives 3 bytes, although YQ holds a full one.
  struct Case {
    const char* text;
    int32_t n;  // -1: the whole text
    std::string bytes;
  } cases[] = {
      {"YQ==", -1, "a"},
      {"YWI=", -1, "ab"},
      {"YWJj", -1, "abc"},
      {"YWJj=", -1, "abc"},           // "=" with no value pending ends it
      {"YWJj=YWJj", -1, "abc"},
      {"YW\nJj\r\n Z\tA= =", -1, "abcd"},
      {"Y*W-J.j", -1, "abc"},
      {"YWJjZA==", 4, "abc"},         // only n characters are read
      {"AP/+", -1, std::string("\x00\xFF\xFE", 3)},
      {"", -1, ""},
      {"YWJjYQ", -1, "abc"},          // a group left open without "=" gives nothing
  };
  for (const Case& c : cases) {
    int32_t n = c.n < 0 ? int32_t(strlen(c.text)) : c.n;
    char out[16];
    int32_t got = R0Base64Decode(c.text, n, out, sizeof out);
    EXPECT_EQ(std::string(out, size_t(got)), c.bytes) << "decoding " << c.text;
  }
}

TEST(Base64Test, DecodeNeverWritesPastTheOutput) {
  // All or nothing: YWJjYQ== decodes to 4 bytes, and with room for 3 the result is 0, though the
  // first group alone would fit.
  struct Case {
    const char* text;
    int32_t outputSize;
    int32_t result;
  } cases[] = {
      {"YWJj", 3, 3},   {"YWJj", 2, 0},  {"YWJjYQ==", 4, 4}, {"YWJjYQ==", 3, 0},
      {"YWI=", 2, 2},   {"YWI=", 1, 0},  {"YQ==", 0, 0},     {"YQ==", -1, 0},
  };
  for (const Case& c : cases) {
    char out[16];
    memset(out, '#', sizeof out);
    EXPECT_EQ(R0Base64Decode(c.text, int32_t(strlen(c.text)), out, c.outputSize), c.result) << c.text;
    for (int32_t i = c.outputSize < 0 ? 0 : c.outputSize; i < 16; ++i)
      ASSERT_EQ(out[i], '#') << c.text << ": wrote past the output at " << i;
  }
}

TEST(Base64Test, RoundTripsEveryLengthAndByte) {
  std::string bytes;
  // 131 is odd, so i * 131 + 7 runs through all 256 byte values in any 256 steps in a row; 300
  // bytes hold each value at least once.
  for (int i = 0; i < 300; ++i) bytes += char((i * 131 + 7) & 0xFF);
  for (uint16_t lineLength : {0, 4, 7, 76}) {
    // Lengths 1 to 40 one by one, then in steps of 37: 77, 114 and so on up to 299. As 37 leaves 1
    // when divided by 3, the later lengths still vary the padding.
    for (size_t n = 1; n <= bytes.size(); n += (n < 40 ? 1 : 37)) {
      std::string text = Encode(bytes.substr(0, n), lineLength);
      // The decoded length is an upper bound taken from the text size, line feeds included; the
      // decoder itself must manage with exactly n bytes of output.
      ASSERT_LE(n, R0Base64GetDecodedLength(int32_t(text.size())));
      std::vector<char> out(n);
      int32_t got = R0Base64Decode(text.data(), int32_t(text.size()), out.data(), int32_t(n));
      ASSERT_EQ(std::string(out.data(), size_t(got)), bytes.substr(0, n)) << n << " bytes, line " << lineLength;
    }
  }
  // Each group of 4 that is begun counts as 3 bytes: 8 gives 2 * 3 = 6, and 9 gives 3 * 3 = 9.
  EXPECT_EQ(R0Base64GetDecodedLength(8), 6u);
  EXPECT_EQ(R0Base64GetDecodedLength(9), 9u);
  EXPECT_EQ(R0Base64GetDecodedLength(0), 0u);
}

// ---- UtEndian --------------------------------------------------------------

TEST(UtEndianTest, GetConverterPairs) {
  // Every pair of codes from -1 to 3: the source and target orders of the
  // converter given, or none.
  const int kNone = -1;
  struct Expect {
    int from, to;
  };
  for (int from = -1; from <= 3; ++from) {
    for (int to = -1; to <= 3; ++to) {
      Expect want{kNone, kNone};
      if (to == 2 && (from == 0 || from == 1)) want = {from, 2};
      if ((to == 0 || to == 1) && from >= 0 && from <= 2) want = {2, to};
      const UtEndian* c = UtEndian::GetConverter(from, to);
      if (want.from == kNone) {
        EXPECT_EQ(c, nullptr) << from << " to " << to;
        continue;
      }
      ASSERT_NE(c, nullptr) << from << " to " << to;
      EXPECT_EQ(c->GetSourceOrder(), want.from) << from << " to " << to;
      EXPECT_EQ(c->GetTargetOrder(), want.to) << from << " to " << to;
    }
  }
  EXPECT_EQ(UtEndian::GetConverter(0, 2), UtEndian::GetConverter(0, 2));  // shared instances
}

TEST(UtEndianTest, ReversingConvertersSwapEveryWidth) {
  // Reversing bytes is its own inverse, so both directions share one set of expected values.
  for (const UtEndian* c : {UtEndian::GetConverter(0, 2), UtEndian::GetConverter(2, 0)}) {
    uint32_t u32 = 0x11223344u;
    c->ConvertUInt32(&u32);
    EXPECT_EQ(u32, 0x44332211u);
    // The top bit is set in the signed values, so a swap built on arithmetic right shifts would
    // drag copies of the sign into the result.
    int32_t i32 = int32_t(0x800000FFu);
    c->ConvertInt32(&i32);
    EXPECT_EQ(uint32_t(i32), 0xFF000080u);
    uint16_t u16 = 0x1122;
    c->ConvertUInt16(&u16);
    EXPECT_EQ(u16, 0x2211);
    int16_t i16 = int16_t(0x80FF);
    c->ConvertInt16(&i16);
    EXPECT_EQ(uint16_t(i16), 0xFF80);
    uint64_t u64 = 0x0102030405060708ull;
    c->ConvertUInt64(&u64);
    EXPECT_EQ(u64, 0x0807060504030201ull);
    int64_t i64 = int64_t(0x8000000000000001ull);
    c->ConvertInt64(&i64);
    EXPECT_EQ(uint64_t(i64), 0x0100000000000080ull);

    // Big-endian 1.5 and -2.0 as stored in a file.
    const unsigned char bigDouble[8] = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
    const unsigned char bigFloat[4] = {0xC0, 0x00, 0x00, 0x00};
    double d;
    float f;
    memcpy(&d, bigDouble, 8);
    memcpy(&f, bigFloat, 4);
    c->ConvertDouble(&d);
    c->ConvertFloat(&f);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(f, -2.0f);
  }
}

TEST(UtEndianTest, ReversalKeepsNaNBitPatterns) {
  // Reversed, these bytes are signalling NaNs, which a load into the x87
  // unit would quieten.
  const UtEndian* c = UtEndian::GetConverter(0, 2);
  // On a little-endian machine 0x0100807F lies in memory as 7F 80 00 01. Reversed, it has all
  // exponent bits set, the top fraction bit clear and the rest not zero, which makes it
  // signalling; the double follows the same pattern.
  const uint32_t floatBits = 0x0100807Fu;             // reversed: 0x7F800001
  const uint64_t doubleBits = 0x010000000000F07Full;  // reversed: 0x7FF0000000000001
  float f;
  double d;
  memcpy(&f, &floatBits, 4);
  memcpy(&d, &doubleBits, 8);
  c->ConvertFloat(&f);
  c->ConvertDouble(&d);
  // Compared as bits, since a NaN is unequal even to itself.
  uint32_t f1;
  uint64_t d1;
  memcpy(&f1, &f, 4);
  memcpy(&d1, &d, 8);
  EXPECT_EQ(f1, 0x7F800001u);
  EXPECT_EQ(d1, 0x7FF0000000000001ull);
  // The way back starts from the signalling patterns, so it checks that the converter does not
  // load its input as a number either.
  c->ConvertFloat(&f);
  c->ConvertDouble(&d);
  memcpy(&f1, &f, 4);
  memcpy(&d1, &d, 8);
  EXPECT_EQ(f1, floatBits);
  EXPECT_EQ(d1, doubleBits);
}

TEST(UtEndianTest, LittleEndianConvertersLeaveValues) {
  for (const UtEndian* c : {UtEndian::GetConverter(1, 2), UtEndian::GetConverter(2, 1)}) {
    // Each of these values reads differently with its bytes reversed, so a stray swap would show.
    uint32_t u32 = 0x11223344u;
    uint64_t u64 = 0x0102030405060708ull;
    uint16_t u16 = 0x1122;
    double d = 1.5;
    float f = -2.0f;
    c->ConvertUInt32(&u32);
    c->ConvertUInt64(&u64);
    c->ConvertUInt16(&u16);
    c->ConvertDouble(&d);
    c->ConvertFloat(&f);
    EXPECT_EQ(u32, 0x11223344u);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(u16, 0x1122);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(f, -2.0f);
  }
}

}  // namespace
