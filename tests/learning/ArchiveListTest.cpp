// Archive lists as the content archive stores them, written byte by byte
// in both orders: the count, then 280-byte string records with their text
// behind them. The fix-up brings them to native order once and refuses,
// unchanged, a list whose count or record lengths do not fit its bytes.
#include "CMContentResource.h"

#include "R0String.h"
#include "RsFormRegistry.h"
#include "SqTestFiles.h"
#include "UtEndian.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Put32(std::string& bytes, uint32_t value, bool big) {
  for (int i = 0; i < 4; ++i) bytes += char(big ? value >> (24 - 8 * i) : value >> (8 * i));
}

// One record: flags, encoding, reserved, length, capacity, data word, then
// the 256 text bytes.
void PutName(std::string& bytes, uint32_t encoding, const std::string& text, bool big, uint32_t length) {
  Put32(bytes, 0x4, big);
  Put32(bytes, encoding, big);
  Put32(bytes, 0, big);
  Put32(bytes, length, big);
  Put32(bytes, 256, big);
  Put32(bytes, 0, big);
  std::string padded = text;
  padded.resize(256, '\0');
  bytes += padded;
}

const UtEndian* FromOrder(bool big) { return UtEndian::GetConverter(big ? UT_ENDIAN_BIG : UT_ENDIAN_LITTLE, UT_ENDIAN_NATIVE); }

TEST(ArchiveListTest, ListsInBothByteOrders) {
  for (bool big : {true, false}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::string bytes;
    Put32(bytes, 2, big);
    PutName(bytes, R0_STRING_ANSI, "Level1.bfr", big, 10);
    // UTF-16 "Ab" in the list's byte order.
    std::string wide = big ? std::string("\0A\0b", 4) : std::string("A\0b\0", 4);
    PutName(bytes, R0_STRING_UTF16, wide, big, 4);
    ASSERT_EQ(bytes.size(), 4u + 2 * 280u);

    ASSERT_EQ(CMArchiveListFixup(&bytes[0], FromOrder(big), uint32_t(bytes.size())), 0);
    uint32_t count;
    memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2u);
    auto* names = reinterpret_cast<CMArchiveName*>(&bytes[4]);
    EXPECT_EQ(names[0].record()->length, 10u);
    EXPECT_EQ(names[0].record()->data, names[0].bytes + 24) << "the data points at the text behind the record";
    EXPECT_EQ(SqTextOf(names[0].record()), "Level1.bfr");
    EXPECT_EQ(names[1].record()->encoding, uint32_t(R0_STRING_UTF16));
    EXPECT_EQ(SqTextOf(names[1].record()), "Ab");
  }
}

TEST(ArchiveListTest, ListsThatDoNotFitAreRefusedUnchanged) {
  struct Case {
    const char* name;
    uint32_t count, encoding, length;
  } cases[] = {
      {"a text longer than its buffer", 1, R0_STRING_ANSI, 300},
      {"a text that leaves no terminator", 1, R0_STRING_ANSI, 256},
      {"half a UTF-16 unit", 1, R0_STRING_UTF16, 5},
      {"an unknown encoding", 1, 7, 4},
      {"more records than bytes", 2, R0_STRING_ANSI, 4},
  };
  for (const Case& c : cases) {
    std::string bytes;
    Put32(bytes, c.count, true);
    PutName(bytes, c.encoding, "Lev1", true, c.length);
    const std::string before = bytes;
    EXPECT_EQ(CMArchiveListFixup(&bytes[0], FromOrder(true), uint32_t(bytes.size())), -3) << c.name;
    EXPECT_EQ(bytes, before) << c.name;
  }
  std::string empty;
  Put32(empty, 0, true);
  EXPECT_EQ(CMArchiveListFixup(&empty[0], FromOrder(true), 4), 0);
  EXPECT_EQ(CMArchiveListFixup(&empty[0], FromOrder(true), 3), -3);
}

TEST(ArchiveListTest, FormRowsOfTheContentKinds) {
  uint32_t count = 0;
  RsFormRegRow* rows = CMGetFormRows(&count);
  ASSERT_EQ(count, 3u);
  CMSetFormVersions();
  EXPECT_EQ(rows[0].formType, RsMakeFormType("CIFm"));
  EXPECT_EQ(rows[0].GetVersion(), RsGetFormVersion(RsMakeFormType("DaFm")));
  EXPECT_EQ(rows[1].GetVersion(), RsGetFormVersion(RsMakeFormType("DaFm")));
  EXPECT_EQ(rows[2].formType, RsMakeFormType("PPFm"));
  EXPECT_EQ(rows[2].GetVersion(), 0x10000100u);
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(rows[i].kind, RS_FORM_KIND_TABLE);
}

}  // namespace
