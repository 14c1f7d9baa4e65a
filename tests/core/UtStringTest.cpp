// UtString and UtStrFixed: number formats, copies, comparisons, key ids, and
// the cutting and dropping of text that does not fit a fixed buffer.
#include "R0Hash.h"
#include "SqHeapCheck.h"
#include "StringTestSupport.h"
#include "UtStrFixed.h"

#include <string>

namespace {

// Copies by byte length rather than up to a zero byte, because UTF-16 text holds a zero in the
// high byte of each ASCII unit and would otherwise come back cut after its first character.
std::string TextOf(const UtString& s) {
  return std::string(reinterpret_cast<const char*>(s.GetRecord()->data), s.GetByteLength());
}

// The make lambdas capture nothing, so they convert to plain function pointers, and a row's string
// is built only when the test calls make, not when the static table is initialized.
struct NumberCase {
  const char* name;
  UtString    (*make)();
  const char* text;
};

// The casts choose the overload under test, and the 8-bit rows show that those types print as
// numbers, not as characters. The last row joins "n", "1", "-2", "3" and "0.500000" without
// separators, giving "n1-230.500000".
const NumberCase kNumberCases[] = {
    {"float", [] { return UtString(1.5f); }, "1.500000"},
    {"double", [] { return UtString(2.25); }, "2.250000"},
    {"signed 8-bit", [] { return UtString(int8_t(-1)); }, "-1"},
    {"unsigned 8-bit", [] { return UtString(uint8_t(255)); }, "255"},
    {"signed 16-bit", [] { return UtString(int16_t(-32768)); }, "-32768"},
    {"unsigned 16-bit", [] { return UtString(uint16_t(65535)); }, "65535"},
    {"unsigned long", [] { return UtString(4294967295ul); }, "4294967295"},
    {"long", [] { return UtString(-2147483647l - 1); }, "-2147483648"},
    {"unsigned 64-bit", [] { return UtString(uint64_t(1) << 40); }, "1099511627776"},
    {"signed 64-bit", [] { return UtString(-(int64_t(1) << 40)); }, "-1099511627776"},
    {"assign replaces old text", [] { return UtString("old text", 0).AssignNumber(int8_t(7)); }, "7"},
    {"assign long", [] { return UtString("x", 0).AssignLong(-3); }, "-3"},
    {"append numbers", [] { return UtString("n", 0).AppendULong(1).AppendLong(-2).AppendUChar(3).AppendFloat(0.5f); },
     "n1-230.500000"},
};

// Encoding 0 is expected only while the working encoding is ANSI, so this test relies on that
// setting when it starts; the next test covers another one.
TEST_F(StringTest, NumbersFormatTheEngineWay) {
  for (const NumberCase& c : kNumberCases) {
    UtString s = c.make();
    EXPECT_EQ(TextOf(s), c.text) << c.name;
    EXPECT_EQ(s.GetRecord()->encoding, 0u) << c.name;
  }
}

TEST_F(StringTest, NumbersComeOutInTheWorkingEncoding) {
  // Has to come before the string is built, since the number is formatted in the encoding that is
  // current at that moment. The text "12" then takes four bytes.
  R0StringSetWorkingEncoding(3);
  UtString s(12l);
  EXPECT_EQ(s.GetRecord()->encoding, 3u);
  EXPECT_EQ(TextOf(s), Bytes(u"12", 3));
}

TEST_F(StringTest, UtStringConstructionAndCopies) {
  UtString empty;
  EXPECT_EQ(empty.GetRecord()->flags, 0x2u);
  EXPECT_EQ(empty.GetRecord()->data, nullptr);

  // Two UTF-16 units make four bytes. The data pointers must differ, because each string releases
  // its own buffer.
  UtString wide(L"w\u0100");
  UtString copy(wide);
  EXPECT_EQ(copy.GetRecord()->encoding, 3u);
  EXPECT_NE(copy.GetRecord()->data, wide.GetRecord()->data);
  EXPECT_EQ(copy.GetLength(), 2u);
  EXPECT_EQ(copy.GetByteLength(), 4u);

  // The first byte is the length: with 2, only 'a' and 'b' are taken and 'c' stays out, although
  // no terminator marks the end.
  const uint8_t counted[] = {2, 'a', 'b', 'c'};
  EXPECT_EQ(TextOf(UtString(counted, 0)), "ab");
  R0String view;
  UtString fromRecord(R0StringViewCString(&view, "rec"));
  EXPECT_EQ(TextOf(fromRecord), "rec");

  copy = fromRecord;
  // With itself as the source, the copy must not release its buffer before the text has been read
  // from it.
  copy.CopyFrom(copy);
  EXPECT_EQ(TextOf(copy), "rec");
  copy = empty;  // an empty source leaves no buffer
  EXPECT_EQ(copy.GetRecord()->data, nullptr);

  UtString sum = UtString("ab", 0) + UtString("cd", 0);
  EXPECT_EQ(TextOf(sum), "abcd");
  sum.AppendText("e").AppendCString(L"f", 3).AppendRecord(&view);
  EXPECT_EQ(sum.GetRecord()->encoding, 0u);  // the wide append made it UTF-16, the ANSI one ANSI again
  EXPECT_EQ(TextOf(sum), "abcdefrec");
}

// The same kinds of work on a heap of their own leave nothing behind.
TEST_F(StringTest, UtStringsGiveBackEveryBlock) {
  // The mixed encodings and the hash make strings replace buffers they already hold, so the old
  // ones must be freed too. Both deletes go through a UtString pointer, which for a UtStrFixed
  // object is only valid with a virtual destructor.
  EXPECT_EQ(SqBlocksLeftBy([] {
              UtString wide(L"w\u0100"), copy(wide), empty;
              copy = UtString(7l);
              copy = empty;
              UtString sum = UtString("ab", 0) + wide;
              sum.AppendText("e").AppendCString(L"f", 3).AppendFloat(1.0f);
              sum.GetHash();
              sum.CompareCString(L"x", 3, 1);
              UtStrFixed<32> fixed(sum);
              UtString* onHeap = new UtStrFixed<256>(sum);
              delete onHeap;
              onHeap = new UtString(sum);
              delete onHeap;
            }),
            0u);
}

TEST_F(StringTest, UtStringComparesAndHashes) {
  // One text is ANSI and the other wide, so the comparisons work across encodings. The operator
  // respects case; passing 1 to Compare ignores it.
  UtString a("Name", 0), b(L"name");
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.Compare(b.GetRecord(), 1), 0);
  EXPECT_EQ(a.CompareCString("Name", 0, 0), 0);
  EXPECT_EQ(a.CompareCString(L"Names", 3, 0), -1);
  // An encoding of 7 gives -100, which stays apart from the -1 and 0 that the comparisons above
  // return.
  EXPECT_EQ(a.CompareCString("x", 7, 0), -100);

  // The expected number is the well-known CRC-32 check value for the text "123456789".
  EXPECT_EQ(UtString("123456789", 0).GetHash(), 0xCBF43926u);
  // The hash is that of the ANSI bytes, where U+00C4 is the single byte C4, so a wide key and an
  // ANSI key with the same text get the same id.
  UtString wide(L"ab\u00C4");
  EXPECT_EQ(wide.GetHash(), R0HashString("ab\xC4"));
  EXPECT_EQ(wide.GetRecord()->encoding, 0u);  // left converted to ANSI
  EXPECT_STREQ(wide.GetCString(), "ab\xC4");
}

// ---- UtStrFixed ----

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST_F(StringTest, FixedStringsCutOrDropWhatDoesNotFit) {
  UtStrFixed<32> small;
  // One of the 32 bytes is kept for the terminator, so 31 of the 40 characters remain.
  small.Assign(Repeat('x', 40).c_str(), 0);
  EXPECT_EQ(TextOf(small), Repeat('x', 31));

  UtStrFixed<256> big(Repeat('a', 300).c_str(), 0);
  EXPECT_EQ(big.GetRecord()->flags, 0u);
  EXPECT_EQ(big.GetRecord()->capacity, 256u);
  EXPECT_EQ(TextOf(big), Repeat('a', 255));

  // Capacity counts bytes: 256 bytes hold 128 wide units, one of them the terminator, so 200 units
  // are cut to 127.
  big.AssignWide(std::wstring(200, L'w').c_str());
  EXPECT_EQ(big.GetLength(), 127u);

  // Text that must be converted is dropped whole when the result does not fit, instead of being
  // cut, yet the record already carries the new encoding.
  big.Assign(Repeat('u', 130).c_str(), 2);  // 260 bytes as UTF-16
  EXPECT_EQ(big.GetByteLength(), 0u);
  EXPECT_EQ(big.GetRecord()->encoding, 3u);

  // 250 characters leave room for five more before the terminator, so the append keeps "01234" and
  // loses the rest.
  big.Assign(Repeat('b', 250).c_str(), 0);
  big.AppendText("0123456789");
  EXPECT_EQ(TextOf(big), Repeat('b', 250) + "01234");

  UtString text("text", 0);
  UtStrFixed<32> fromString(text);
  UtStrFixed<32> copy(fromString);
  // The buffer sits directly behind the UtString part of the object. A copy must point at its own
  // buffer; taking over the source's pointer would leave it dangling once the source is gone.
  EXPECT_EQ(copy.GetRecord()->data, reinterpret_cast<const uint8_t*>(&copy) + sizeof(UtString));
  EXPECT_EQ(TextOf(copy), "text");
  // Unlike a plain UtString, whose data becomes null here, the fixed string keeps its buffer and
  // only ends the text at its first byte.
  copy = UtString();  // copying an empty string clears it
  EXPECT_EQ(copy.GetByteLength(), 0u);
  EXPECT_EQ(copy.GetRecord()->data[0], 0);

  EXPECT_EQ(TextOf(UtStrFixed<256>(-42l)), "-42");
  R0String view;
  EXPECT_EQ(TextOf(UtStrFixed<256>(R0StringViewCString(&view, "rec"))), "rec");
}

// A fixed string never allocates, and destroying it frees nothing.
TEST_F(StringTest, FixedStringsNeverAllocate) {
  uint32_t most = 0;
  EXPECT_EQ(SqBlocksLeftBy([&] {
              auto* fixed = new UtStrFixed<256>("abc", 0);
              // Counted after the allocation, so that the object's own block is left out of the
              // difference. The temporary UtString in the Compare line is destroyed at the end of
              // that statement and does not count either.
              uint32_t withObject = SqHeapStats(R0_HEAP_LEVEL2).blocksInUse;
              fixed->AppendLong(5).AppendFloat(1.0f).AppendCString(L"wide", 3).AssignNumber(2.0);
              fixed->Compare(UtString("2.000000", 0).GetRecord(), 0);
              most = SqHeapStats(R0_HEAP_LEVEL2).blocksInUse - withObject;
              delete fixed;
            }),
            0u);
  EXPECT_EQ(most, 0u);
}

}  // namespace
