// Key ids and hashes: check values, chaining, byte coverage and lengths.
#include "R0Hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct HashCase {
  const char* text;
  uint32_t crc32;
  uint64_t crc64;
};

const HashCase kHashCases[] = {
    {"123456789", 0xCBF43926u, 0xCAA717168609F281ull},
    {"abc", 0x352441C2u, 0xF10896EFC03E0514ull},
    {"", 0u, 0xFFFFFFFFFFFFFFFFull},  // no bytes: the start value, uncomplemented for CRC-64
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0u},
};

TEST(HashTest, CheckValues) {
  for (const HashCase& c : kHashCases) {
    SCOPED_TRACE(c.text);
    int32_t n = int32_t(strlen(c.text));
    EXPECT_EQ(R0HashCRC32(c.text, n), c.crc32);
    EXPECT_EQ(R0HashString(c.text), c.crc32);
    if (c.crc64) {
      EXPECT_EQ(R0HashCRC64(c.text, n), c.crc64);
    }
  }
}

TEST(HashTest, NegativeOrZeroLengthHashesNoBytes) {
  EXPECT_EQ(R0HashCRC32("abc", 0), 0u);
  EXPECT_EQ(R0HashCRC32("abc", -5), 0u);
  EXPECT_EQ(R0HashCRC32Update(0x1234u, -1, "abc"), 0x1234u);
  EXPECT_EQ(R0HashCRC64("abc", -5), 0xFFFFFFFFFFFFFFFFull);
}

TEST(HashTest, ChainedUpdatesGiveTheHashOfTheWhole) {
  const char text[] = "123456789";
  for (int32_t split = 0; split <= 9; ++split) {
    uint32_t crc = R0HashCRC32(text, split);
    EXPECT_EQ(R0HashCRC32Update(crc, 9 - split, text + split), 0xCBF43926u) << "split at " << split;
  }
}

// A bit-by-bit CRC-32, independent of the table, to check every byte value
// (bytes above 127 are the ones a signed index would get wrong).
uint32_t BitwiseCRC32(const uint8_t* p, int n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (int i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

TEST(HashTest, EveryByteValueIsCoveredUnsigned) {
  for (int b = 0; b < 256; ++b) {
    uint8_t two[2] = {uint8_t(b), uint8_t(255 - b)};
    ASSERT_EQ(R0HashCRC32(two, 2), BitwiseCRC32(two, 2)) << "byte " << b;
  }
  // A code-page 1252 name hashes by its bytes.
  EXPECT_EQ(R0HashString("caf\xE9"), BitwiseCRC32(reinterpret_cast<const uint8_t*>("caf\xE9"), 4));
}

TEST(HashTest, KeyIdsAreCaseSensitiveAndStopAtTheTerminator) {
  EXPECT_NE(R0HashString("Name"), R0HashString("name"));
  const char withTail[] = "key\0tail";
  EXPECT_EQ(R0HashString(withTail), R0HashCRC32("key", 3));
}

}  // namespace
