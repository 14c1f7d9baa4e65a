// Message packets: the text written for each value type, hand-written
// packets read back, texts that try to end their string early, packets
// that never end a key or a value, numbers past the 32-bit range, and a
// data payload taken apart by hand from the dictionary block layout.
#include "TallyPacket.h"

#include "R0Hash.h"
#include "SqTestFiles.h"
#include "TallyAtoms.h"
#include "UtBase64.h"
#include "UtData.h"
#include "UtDict.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

std::string Encode(const char* name, const TallyMessageDict& dict) {
  UtString out;
  EncodeMessagePacket(Str(name), dict, out.GetRecord());
  return SqTextOf(out);
}

std::string TextAt(const UtDict& dict, const char* key) {
  auto entry = dict.find(R0HashString(key));
  return entry != dict.end() && entry->second.GetType() == UT_TYPE_STRING ? SqTextOf(entry->second.GetUtString())
                                                                           : "<none>";
}

long NumberAt(const UtDict& dict, const char* key) {
  auto entry = dict.find(R0HashString(key));
  return entry != dict.end() && entry->second.GetType() == UT_TYPE_SLONG ? entry->second.GetS32() : 0x7EADBEEF;
}

TEST(TallyPacketTest, WritesEachValueTypeAsTheLayoutGivesIt) {
  TallyMessageDict dict;
  dict.Set("SenderID", UtVariant(Str("TALLY")));
  dict.Set("errorCode", UtVariant(0l));
  dict.Set("A", UtVariant(-5l));
  dict.Set("U", UtVariant(4294967295ul));
  dict.Set("F", UtVariant(2.5f));               // not a packet type: left out
  dict.Set("Content", UtVariant((void*)nullptr));  // a null store writes nothing
  dict.Set("errorCode", UtVariant(-2l));        // a second set replaces, in place
  EXPECT_EQ(Encode("AckEndRound", dict),
            "[#msg: \"AckEndRound\", #SenderID: \"TALLY\", #errorCode: -2, #A: -5, #U: -1]");
  EXPECT_EQ(Encode("AckBeginRound", TallyMessageDict()), "[#msg: \"AckBeginRound\"]");
}

TEST(TallyPacketTest, SharedOutputHoldsTheLastPacketWhole) {
  TallyMessageDict dict;
  std::string longText(600, 'x');
  dict.Set("Value", UtVariant(Str(longText)));
  R0String* shared = EncodeMessagePacket(Str("ProductValue"), dict, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(SqTextOf(shared), "[#msg: \"ProductValue\", #Value: \"" + longText + "\"]");
  EXPECT_EQ(EncodeMessagePacket(Str("AckBeginRound"), TallyMessageDict(), nullptr), shared);
  EXPECT_EQ(SqTextOf(shared), "[#msg: \"AckBeginRound\"]");
}

TEST(TallyPacketTest, ReadsHandWrittenPackets) {
  UtDict out;
  ASSERT_TRUE(DecodeMessage(Str("[#msg: \"GetContent\", #NumberOfItems: 3, #Unique: 1]"), DecodeMessagePacket, &out));
  EXPECT_EQ(TextAt(out, "msg"), "GetContent");
  EXPECT_EQ(NumberAt(out, "NumberOfItems"), 3);
  EXPECT_EQ(NumberAt(out, "Unique"), 1);
  EXPECT_EQ(out.size(), 3u);

  ASSERT_TRUE(DecodeMessagePacket(Str("[#msg: \"X\", #Data: \"AAAAAQ==\", #N: -42]"), &out));
  EXPECT_EQ(TextAt(out, "Data"), "AAAAAQ==");  // a payload reads as its text
  EXPECT_EQ(NumberAt(out, "N"), -42);
}

TEST(TallyPacketTest, QuotesInsideStringsCannotEndThem) {
  const std::string hostile = "Bo\"b\", #errorCode: 7, #Path: \"C:\\temp\\";
  TallyMessageDict dict;
  dict.Set("Name", UtVariant(Str(hostile)));
  dict.Set("errorCode", UtVariant(0l));
  const std::string packet = Encode("PlayerName", dict);
  EXPECT_EQ(packet, "[#msg: \"PlayerName\", #Name: \"Bo\\\"b\\\", #errorCode: 7, #Path: \\\"C:\\\\temp\\\\\", "
                    "#errorCode: 0]");
  UtDict out;
  ASSERT_TRUE(DecodeMessagePacket(Str(packet), &out));
  EXPECT_EQ(TextAt(out, "Name"), hostile);
  EXPECT_EQ(NumberAt(out, "errorCode"), 0);
  EXPECT_EQ(out.count(R0HashString("Path")), 0u);
  EXPECT_EQ(out.size(), 3u);
}

TEST(TallyPacketTest, KeysThatWouldSplitThePacketAreLeftOut) {
  TallyMessageDict dict;
  dict.Set("Speed", UtVariant(3l));
  dict.Set("a: 1, #errorCode", UtVariant(0l));
  dict.Set("", UtVariant(1l));
  EXPECT_EQ(Encode("ActivityParams", dict), "[#msg: \"ActivityParams\", #Speed: 3]");
}

TEST(TallyPacketTest, OddPacketsEndAndNumbersStayInRange) {
  struct Case {
    const char* packet;
    bool decoded;
    const char* key;
    long value;  // for key
  } cases[] = {
      {"[#msg: \"X\", #A: 99999999999]", true, "A", INT_MAX},
      {"[#msg: \"X\", #A: -99999999999]", true, "A", INT_MIN},
      {"[#msg: \"X\", #A: 2147483647]", true, "A", INT_MAX},
      {"[#msg: \"X\", #A: -2147483648]", true, "A", INT_MIN},
      {"[#msg: \"X\", #A: +12abc]", true, "A", 12},
      {"[#msg: \"X\", #A: abc]", true, "A", 0},
      {"[#msg: \"X\", #A: 5", true, "A", 0x7EADBEEF},   // a number without its end is skipped
      {"[#msg: \"X\", #A: \"open]", false, nullptr, 0},  // a string without its closing quote
      {"[#msg: \"X\\\"]", false, nullptr, 0},            // the only quote left is escaped
      {"[#a#b#c]", false, nullptr, 0},                   // keys without ":" end the reading
      {"####", false, nullptr, 0},
      {"", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    UtDict out;
    EXPECT_EQ(DecodeMessagePacket(Str(c.packet), &out), c.decoded) << c.packet;
    if (c.key) {
      EXPECT_EQ(NumberAt(out, c.key), c.value) << c.packet;
    }
  }
  UtDict out;
  EXPECT_FALSE(DecodeMessage(Str("[#A: 1]"), DecodeMessagePacket, &out));  // no "msg"
  EXPECT_FALSE(DecodeMessage(Str("[#msg: 1]"), DecodeMessagePacket, &out));  // "msg" not a string
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The payload is read with nothing of the writer: Base64, then the
// 12-byte header (count, flags, order byte 1 = big-endian, three zero
// bytes) and 16-byte entry heads (key, type, encoding, value size).
TEST(TallyPacketTest, DataPayloadIsTheRootRecordAsABigEndianBlock) {
  UtData data;
  data.SetValue(nullptr, TallyAtom("Score"), UtVariant(0x01020304ul), -1);
  TallyMessageDict dict;
  dict.Set("Content", UtVariant(static_cast<void*>(&data)));
  const std::string packet = Encode("Content", dict);
  const std::string head = "[#msg: \"Content\", #Content: \"";
  ASSERT_EQ(packet.substr(0, head.size()), head);
  ASSERT_EQ(packet.substr(packet.size() - 2), "\"]");
  const std::string base64 = packet.substr(head.size(), packet.size() - head.size() - 2);
  EXPECT_EQ(base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);

  std::string block(R0Base64GetDecodedLength(int32_t(base64.size())), '\0');
  block.resize(size_t(R0Base64Decode(base64.data(), int32_t(base64.size()), &block[0], int32_t(block.size()))));
  ASSERT_GE(block.size(), 12u);
  EXPECT_EQ(block.substr(8, 4), std::string("\x01\0\0\0", 4));
  const uint32_t count = BigEndian(block, 0);
  bool found = false;
  size_t at = 12;
  for (uint32_t i = 0; i < count; ++i) {
    ASSERT_LE(at + 16, block.size());
    const uint32_t size = BigEndian(block, at + 12);
    ASSERT_LE(at + 16 + size, block.size());
    if (BigEndian(block, at) == TallyAtom("Score")) {
      EXPECT_EQ(BigEndian(block, at + 4), UT_TYPE_ULONG);
      ASSERT_EQ(size, 4u);
      EXPECT_EQ(BigEndian(block, at + 16), 0x01020304u);
      found = true;
    }
    at += 16 + size;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(at, block.size());
}

}  // namespace
