// Dictionary blocks: the written layout byte for byte, the fix-up's once-only
// conversion and its converter check, the reader's merge, and round trips of
// every kind of value in both byte orders.
#include "BlockTestSupport.h"
#include "SqHeapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace blocktest;

namespace {

// "Level" = unsigned 3 and "__name" = the ANSI string "Root", big-endian.
const Bytes kWorkedExample = {
    0x00, 0x00, 0x00, 0x02,  // count 2
    0x00, 0x00, 0x00, 0x00,  // flags
    0x01, 0x00, 0x00, 0x00,  // order 1 (big-endian), reserved
    0x5B, 0x2B, 0xE3, 0x17,  // key of "Level"
    0x00, 0x00, 0x00, 0x02,  // UT_TYPE_ULONG
    0x00, 0x00, 0x00, 0x00,  // encoding
    0x00, 0x00, 0x00, 0x04,  // value size
    0x00, 0x00, 0x00, 0x03,  // 3
    0x89, 0x3E, 0xE2, 0x81,  // key of "__name"
    0x00, 0x00, 0x00, 0x08,  // UT_TYPE_STRING
    0x00, 0x00, 0x00, 0x00,  // ANSI
    0x00, 0x00, 0x00, 0x08,  // value size
    0x00, 0x00, 0x00, 0x04,  // text length
    0x52, 0x6F, 0x6F, 0x74,  // "Root"
};

// The keys also fix the written order: 0x5B2BE317 for "Level" sorts before 0x893EE281 for
// "__name", as in kWorkedExample.
UtDict WorkedExampleDict() {
  UtDict dict;
  dict[Key("Level")].SetU32(3);
  dict[Key("__name")].SetUtString(Ansi("Root"));
  return dict;
}

int Swap(Bytes& bytes, const UtEndian* converter) {
  return RsDictResSwap(bytes.data(), converter, uint32_t(bytes.size()));
}
int Read(const Bytes& bytes, UtDict* dict) { return RsDictResRead(bytes.data(), dict, uint32_t(bytes.size())); }

// Reads a word as big-endian whatever the host's order, so it suits blocks written with ToBig()
// and not yet swapped. The caller must leave four bytes from the offset on, as nothing is checked
// here.
uint32_t BigWord(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

TEST(BlockDict, WorkedExampleIsWrittenByteForByteInEitherOrder) {
  EXPECT_EQ(Key("Level"), 0x5B2BE317u);
  EXPECT_EQ(Key("__name"), 0x893EE281u);
  EXPECT_EQ(DictBlock(WorkedExampleDict(), ToBig()), kWorkedExample);

  // Little-endian: order byte 2, every word reversed, the text as it is.
  Bytes little = kWorkedExample;
  // These are the offsets of all numeric words in the 56 bytes. Left out are 8, where the order
  // byte stands, and 52, where the ANSI text "Root" starts, since single-byte text has no byte
  // order.
  for (size_t at : {0, 4, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48}) std::reverse(&little[at], &little[at + 4]);
  little[8] = 2;
  EXPECT_EQ(DictBlock(WorkedExampleDict(), ToLittle()), little);
}

TEST(BlockDict, WorkedExampleReadsBackFromItsBytes) {
  Guarded block(kWorkedExample);
  ASSERT_EQ(RsDictResSwap(block.data(), nullptr, block.size()), 0);
  UtDict dict;
  ASSERT_EQ(RsDictResRead(block.data(), &dict, block.size()), 0);
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict.at(Key("Level")).GetU32(), 3u);
  EXPECT_EQ(Text(dict.at(Key("__name")).GetUtString()), "Root");
  EXPECT_EQ(dict.at(Key("__name")).GetUtString().GetRecord()->encoding, uint32_t(R0_STRING_ANSI));
}

TEST(BlockDict, SwapChecksTheConverterAndConvertsOnce) {
  struct Case {
    const char* name;
    const UtEndian* writer;
    const UtEndian* fixup;
    int result;
  };
  // With no converter the swap goes by the block's own order byte. A converter that is given must
  // lead from that order to native, so ToBig() is refused on a big-endian block although it names
  // the same byte order.
  const Case cases[] = {
      {"big block, big-to-native", ToBig(), FromBig(), 0},
      {"big block, none", ToBig(), nullptr, 0},
      {"big block, little-to-native", ToBig(), FromLittle(), -3},
      {"big block, a writer's converter", ToBig(), ToBig(), -3},
      {"little block, little-to-native", ToLittle(), FromLittle(), 0},
      {"little block, none", ToLittle(), nullptr, 0},
      {"little block, big-to-native", ToLittle(), FromBig(), -3},
  };
  UtDict dict = RichDict();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes written = DictBlock(dict, c.writer);
    Bytes block = written;
    ASSERT_EQ(Swap(block, c.fixup), c.result);
    // A refusal must come before the first byte is changed, or the caller would be left with a
    // half-converted block that neither a second swap nor the reader could handle.
    if (c.result != 0) {
      EXPECT_EQ(block, written);
      continue;
    }
    // Byte 4 is the first byte of the flags word, which is its low byte on a little-endian host.
    // Both flags have to be set before the reader accepts the block.
    EXPECT_EQ(block[4], RS_RES_HEADER_NATIVE | RS_RES_BODY_NATIVE);
    const Bytes once = block;
    EXPECT_EQ(Swap(block, nullptr), 0);
    // Once the block is native, repeating the swap with or without the converter succeeds and
    // changes nothing. Swapping the words a second time would turn them back into foreign order.
    EXPECT_EQ(Swap(block, c.fixup), 0);
    EXPECT_EQ(block, once);
  }
}

TEST(BlockDict, EmptyDictionaryIsAHeaderAndReadingItChangesNothing) {
  Bytes block = DictBlock(UtDict(), ToBig());
  EXPECT_EQ(block, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  ASSERT_EQ(Swap(block, nullptr), 0);
  UtDict dict;
  // Key 7 is there to tell merging from replacing: a reader that cleared the dictionary first
  // would leave it empty.
  dict[7].SetU32(7);
  ASSERT_EQ(Read(block, &dict), 0);
  ASSERT_EQ(dict.size(), 1u);
  EXPECT_EQ(dict.at(7).GetU32(), 7u);
}

TEST(BlockDict, EmptyValuesAreTracedAndLeftOut) {
  UtDict dict;
  // Indexing alone creates an entry of type 0, which has no stored form. The count in the header
  // must leave such entries out, or a reader would look for more entries than follow.
  dict[1];
  dict[2].SetU32(5);
  dict[3];
  TraceCapture trace;
  Bytes block = DictBlock(dict, ToBig());
  EXPECT_EQ(TraceCapture::Lines(), std::vector<std::string>(2, "ERROR: RsDictResFill, skipping unsupported type 0\n"));
  // One number takes 20 bytes: four words for key, type, encoding and value size, then the value
  // itself. The word at 12 is the first entry's key, so 2 shows that key 1 was left out.
  ASSERT_EQ(block.size(), 12u + 20u);
  EXPECT_EQ(BigWord(block, 0), 1u);
  EXPECT_EQ(BigWord(block, 12), 2u);

  UtDict onlyEmpty;
  onlyEmpty[9];
  EXPECT_EQ(DictBlock(onlyEmpty, ToBig()).size(), 12u);
}

TEST(BlockDict, StringsArePaddedAndUtf16IsSwappedUnitByUnit) {
  struct Case {
    const char* name;
    UtString text;
    uint32_t encoding;
    Bytes value;  // from the value size on, big-endian
  };
  // The value size covers the length word and the padded text, while the length word counts text
  // bytes without the pad. "abcde" gives 4 + 8 = 12 and a length of 5. UTF-16 lengths count bytes
  // too, so one unit has length 2 and two pad bytes.
  const Case cases[] = {
      {"empty", Ansi(""), 0, {0, 0, 0, 4, 0, 0, 0, 0}},
      {"four bytes", Ansi("abcd"), 0, {0, 0, 0, 8, 0, 0, 0, 4, 'a', 'b', 'c', 'd'}},
      {"five bytes", Ansi("abcde"), 0, {0, 0, 0, 12, 0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
      {"UTF-16 AB", UtString(L"AB"), 3, {0, 0, 0, 8, 0, 0, 0, 4, 0x00, 0x41, 0x00, 0x42}},
      {"UTF-16 one unit", UtString(L"\u20AC"), 3, {0, 0, 0, 8, 0, 0, 0, 2, 0x20, 0xAC, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UtDict dict;
    dict[0x01020304].SetUtString(c.text);
    const Bytes block = DictBlock(dict, ToBig());
    // The 24 bytes ahead of the expected part are the 12-byte header and the entry's key, type and
    // encoding. The expected bytes therefore start with the value size.
    ASSERT_EQ(block.size(), 24 + c.value.size());
    EXPECT_EQ(BigWord(block, 16), UT_TYPE_STRING);
    EXPECT_EQ(BigWord(block, 20), c.encoding);
    EXPECT_EQ(Bytes(block.begin() + 24, block.end()), c.value);

    Bytes native = block;
    ASSERT_EQ(Swap(native, nullptr), 0);
    UtDict back;
    ASSERT_EQ(Read(native, &back), 0);
    const R0String* text = back.at(0x01020304).GetUtString().GetRecord();
    EXPECT_EQ(text->encoding, c.encoding);
    ASSERT_EQ(text->length, c.text.GetRecord()->length);
    EXPECT_EQ(memcmp(text->data, c.text.GetRecord()->data, text->length), 0);
  }
}

// Written, converted and read back, the dictionary writes the same bytes
// again; a few values are looked at directly as well.
TEST(BlockDict, EveryKindOfValueRoundTripsInBothByteOrders) {
  const UtDict dict = RichDict();
  for (const UtEndian* order : {ToBig(), ToLittle()}) {
    SCOPED_TRACE(order == ToBig() ? "big" : "little");
    const Bytes written = DictBlock(dict, order);
    Bytes block = written;
    ASSERT_EQ(Swap(block, nullptr), 0);
    UtDict back;
    ASSERT_EQ(Read(block, &back), 0);
    // Writing the result again compares the whole content at once, nested values included. It
    // relies on the writer giving the same bytes for equal dictionaries, which the fixed key order
    // allows.
    EXPECT_EQ(DictBlock(back, order), written);

    EXPECT_EQ(back.at(Key("u32")).GetU32(), 0xDEADBEEFu);
    EXPECT_EQ(back.at(Key("s32")).GetS32(), -123456);
    EXPECT_EQ(back.at(Key("f32")).GetF32(), -2.5f);
    EXPECT_EQ(back.at(Key("pointer")).GetVoidPtr(), reinterpret_cast<void*>(0x1234));
    const MpVector3D& v = back.at(Key("vector")).GetMpVector3D();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 0.25f);
    EXPECT_EQ(Text(back.at(Key("dict")).GetUtDict().at(Key("deeper")).GetUtDict().at(Key("text")).GetUtString()),
              "deep");
    EXPECT_EQ(back.at(Key("table")).GetUtTable().GetColumnCount(), 16u);
    EXPECT_EQ(back.at(Key("table")).GetUtTable().GetRowCount(), 3u);
  }
}

TEST(BlockDict, StoreValueComesBackAsAStoreWithTheWrittenRoot) {
  UtDict dict;
  UtData store;
  store.SetValue(nullptr, Key("level"), UtVariant(3ul), -1);
  // Row -1 addresses a field of the record itself, while row 1 addresses a cell of its table.
  // Setting row 1 on the empty table gives two rows, which is why "speed" is no key of the record
  // when its size is checked below.
  store.SetValue(nullptr, Key("speed"), UtVariant(1.25f), 1);
  // A new store's root is already named "Root". Another name shows that the stored one wins over
  // the one a fresh store starts with.
  store.GetRecord()->at(Key("__name")).GetUtString() = Ansi("Saved");
  dict[Key("store")].SetUtData(store);
  Bytes block = DictBlock(dict, ToBig());
  ASSERT_EQ(Swap(block, nullptr), 0);
  UtDict back;
  ASSERT_EQ(Read(block, &back), 0);

  UtData& data = back.at(Key("store")).GetUtData();
  UtVariant value;
  EXPECT_EQ(data.GetValue(nullptr, Key("level"), value, -1).GetU32(), 3u);
  EXPECT_EQ(data.GetRowCount(nullptr), 2u);
  EXPECT_EQ(data.GetValue(nullptr, Key("speed"), value, 1).GetF32(), 1.25f);
  UtString name;
  EXPECT_EQ(Text(data.GetName(nullptr, name)), "Saved");
  EXPECT_EQ(data.GetRecord()->size(), 5u);  // the four reserved keys and "level"
}

// Stored links are numbers of another run: after a read the root links to
// nothing and every child to the record that holds it.
TEST(BlockDict, StoreLinksAreRebuiltAfterARead) {
  UtData store;
  UtDict* child = store.CreateContainer(nullptr, Ansi("Child"), false);
  ASSERT_NE(child, nullptr);
  UtDict dict;
  dict[Key("store")].SetUtData(store);
  Bytes block = DictBlock(dict, ToBig());
  ASSERT_EQ(Swap(block, nullptr), 0);
  UtDict back;
  ASSERT_EQ(Read(block, &back), 0);

  UtDict* root = back.at(Key("store")).GetUtData().GetRecord();
  EXPECT_EQ(root->at(Key("__parent")).GetVoidPtr(), nullptr);
  UtDict& readChild = root->at(Key("Child")).GetUtDict();
  // The link has to be the address of the root inside the dictionary just read, not that of the
  // store written above, so the reader must set it itself rather than take the stored number.
  EXPECT_EQ(readChild.at(Key("__parent")).GetVoidPtr(), root);
}

// A new static store's root: "__schema", "__table", "__name", "__parent".
TEST(BlockDict, NewStoreRootIsWrittenInKeyOrder) {
  UtData store;
  const Bytes block = DictBlock(*store.GetRecord(), ToBig());
  // Keys ascend as unsigned numbers: 0x35F547AC comes first and the three with the top bit set
  // follow. An empty dictionary or table still has a value of 4 bytes, its count of 0.
  const Bytes expected = {
      0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0,                                  // header
      0x35, 0xF5, 0x47, 0xAC, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0,  // "__schema": no entries
      0x85, 0x22, 0x84, 0x59, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0,  // "__table": no columns
      0x89, 0x3E, 0xE2, 0x81, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 4, 'R', 'o', 'o', 't',
      0xB0, 0xF5, 0x66, 0xB1, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0,  // "__parent": 0
  };
  EXPECT_EQ(block, expected);
}

TEST(BlockDict, ReadMergesAndKeepsTheTypesAlreadyHeld) {
  UtDict source;
  source[1].SetU32(5);
  source[3].SetU32(30);
  Bytes block = DictBlock(source, ToBig());
  ASSERT_EQ(Swap(block, nullptr), 0);

  // Each key covers one case of the merge: 1 is on both sides with different types and keeps its
  // string, 2 is missing from the block and stays, 3 is new and is added.
  UtDict dict;
  dict[1].SetUtString(Ansi("keep"));
  dict[2].SetS32(-2);
  TraceCapture trace;
  ASSERT_EQ(Read(block, &dict), 0);
  EXPECT_EQ(Text(dict.at(1).GetUtString()), "keep");
  EXPECT_EQ(dict.at(2).GetS32(), -2);
  EXPECT_EQ(dict.at(3).GetU32(), 30u);
  EXPECT_EQ(TraceCapture::Lines(),
            std::vector<std::string>{
                "WARNING - RsDictResReadEntries --> key 00000001 holds type 8, skipping a stored value of type 2\n"});
}

namespace {

// Hand-built big-endian entries, so that a block can hold what no writer
// makes: one key twice, with values of two types.
void PutBig(Bytes& out, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(word >> shift));
}
// The value is taken as it is and its size goes into the header, so callers must pass it already
// padded to four bytes. Otherwise the size would disagree with the value and the next entry would
// start off a word boundary.
Bytes EntryOf(uint32_t key, uint32_t type, const Bytes& value) {
  Bytes out;
  for (uint32_t word : {key, type, 0u, uint32_t(value.size())}) PutBig(out, word);
  out.insert(out.end(), value.begin(), value.end());
  return out;
}
Bytes U32Entry(uint32_t key, uint32_t number) {
  Bytes value;
  PutBig(value, number);
  return EntryOf(key, UT_TYPE_ULONG, value);
}
Bytes StringEntry(uint32_t key, const std::string& text) {
  Bytes value;
  PutBig(value, uint32_t(text.size()));
  value.insert(value.end(), text.begin(), text.end());
  // Rounds up to the next multiple of four with zero bytes: "x" gives 4 + 1 = 5 bytes, which
  // become 8. The length word written before still says 1.
  value.resize((value.size() + 3) & ~size_t(3), 0);
  return EntryOf(key, UT_TYPE_STRING, value);
}
// A nested value is a count followed by its entries, without a block header of its own. With {"E":
// 1} inside, the value takes 4 + 20 = 24 bytes, the distance a reader must step to skip it whole.
Bytes NestedEntry(uint32_t key, uint32_t type, const std::vector<Bytes>& entries) {
  Bytes value;
  PutBig(value, uint32_t(entries.size()));
  for (const Bytes& entry : entries) value.insert(value.end(), entry.begin(), entry.end());
  return EntryOf(key, type, value);
}
Bytes DictBlockOf(const std::vector<Bytes>& entries) {
  Bytes block;
  // Written big-endian, 0x01000000 puts the order byte 1 first and three zero bytes after it, as
  // in a block from the writer.
  for (uint32_t word : {uint32_t(entries.size()), 0u, 0x01000000u}) PutBig(block, word);
  for (const Bytes& entry : entries) block.insert(block.end(), entry.begin(), entry.end());
  return block;
}

std::string SkipLine(const char* key, uint32_t held, uint32_t stored) {
  char line[160];
  snprintf(line, sizeof line,
           "WARNING - RsDictResReadEntries --> key %08X holds type %u, skipping a stored value of type %u\n",
           unsigned(Key(key)), unsigned(held), unsigned(stored));
  return line;
}

}  // namespace

// A stored value of another type than the key holds is stepped over whole,
// nested values included, with one trace; the variant's scratch copy of a
// mismatch (which traces each time it is handed out) is never filled. A
// nested mismatch used to rebuild that copy while an outer dictionary was
// still being filled inside it.
TEST(BlockDict, StoredValuesOfAnotherTypeAreSkippedWholeWithATrace) {
  // "A": {"C": {"D": "x", "D": {"E": 1}, "F": 2}}
  const Bytes nested = DictBlockOf({NestedEntry(
      Key("A"), UT_TYPE_UTDICT,
      {NestedEntry(Key("C"), UT_TYPE_UTDICT,
                   {StringEntry(Key("D"), "x"), NestedEntry(Key("D"), UT_TYPE_UTDICT, {U32Entry(Key("E"), 1)}),
                    U32Entry(Key("F"), 2)})})});
  // A store whose root holds "__table" as a number, beside a name and a field.
  const Bytes store = DictBlockOf({NestedEntry(
      Key("S"), UT_TYPE_UTDATA,
      {U32Entry(Key("__table"), 5), StringEntry(Key("__name"), "N"), U32Entry(Key("L"), 7)})});

  struct Case {
    const char* what;
    // Refers to one of the two blocks above, which must outlive the table of cases. The lambdas
    // below capture nothing, so they convert to plain function pointers.
    const Bytes& block;
    void (*fill)(UtDict&);
    std::vector<std::string> trace;
    void (*check)(UtDict&);
  };
  // The first case expects a single line: skipping "A" whole means the repeated "D" inside it is
  // never reached. In the second, the first "D" makes the key a string and the dictionary after it
  // is skipped; "F" still arrives, so the step ended exactly on the next entry. In the third, the
  // new store already holds "__table" as a table, so the stored number is the mismatch.
  const Case cases[] = {
      {"outer key of another type", nested, [](UtDict& d) { d[Key("A")].SetUtString(Ansi("keep")); },
       {SkipLine("A", UT_TYPE_STRING, UT_TYPE_UTDICT)},
       [](UtDict& d) {
         ASSERT_EQ(d.size(), 1u);
         EXPECT_EQ(Text(d.at(Key("A")).GetUtString()), "keep");
       }},
      {"one key twice, nested", nested, [](UtDict&) {}, {SkipLine("D", UT_TYPE_STRING, UT_TYPE_UTDICT)},
       [](UtDict& d) {
         ASSERT_EQ(d.GetType(Key("A")), UT_TYPE_UTDICT);
         const UtDict& a = d.at(Key("A")).GetUtDict();
         ASSERT_EQ(a.GetType(Key("C")), UT_TYPE_UTDICT);
         const UtDict& c = a.at(Key("C")).GetUtDict();
         ASSERT_EQ(c.size(), 2u);
         EXPECT_EQ(Text(c.at(Key("D")).GetUtString()), "x");
         EXPECT_EQ(c.at(Key("F")).GetU32(), 2u);
       }},
      {"store root key of another type", store, [](UtDict&) {}, {SkipLine("__table", UT_TYPE_UTTABLE, UT_TYPE_ULONG)},
       [](UtDict& d) {
         ASSERT_EQ(d.GetType(Key("S")), UT_TYPE_UTDATA);
         UtData& data = d.at(Key("S")).GetUtData();
         EXPECT_FALSE(data.IsDynamicContainer(nullptr)) << "the root keeps its rows";
         UtString name;
         EXPECT_EQ(Text(data.GetName(nullptr, name)), "N");
         UtVariant value;
         EXPECT_EQ(data.GetValue(nullptr, Key("L"), value, -1).GetU32(), 7u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Guarded block(c.block);
    ASSERT_EQ(RsDictResSwap(block.data(), nullptr, block.size()), 0);
    UtDict dict;
    c.fill(dict);
    {
      // The capture covers the read alone and ends before the checks, so what those might trace
      // stays out of the comparison. Lines with "sizeof ==" are filtered out, which leaves the
      // skip warnings to match exactly.
      TraceCapture trace;
      ASSERT_EQ(RsDictResRead(block.data(), &dict, block.size()), 0);
      std::vector<std::string> lines;
      for (const std::string& line : TraceCapture::Lines())
        if (line.find("sizeof ==") == std::string::npos) lines.push_back(line);
      EXPECT_EQ(lines, c.trace);
    }
    c.check(dict);
  }
}

TEST(BlockDict, ReaderRefusesABlockNotConvertedAndLeavesTheDictionary) {
  UtDict dict;
  dict[1].SetU32(1);
  // The reader wants both native flags, so neither no flag nor 1 or 4 alone will do. The words are
  // still big-endian here, and reading them as native would give a wrong count and wrong sizes.
  for (uint8_t flags : {0, 1, 4}) {
    Bytes block = kWorkedExample;
    block[4] = flags;
    EXPECT_EQ(Read(block, &dict), -3010) << int(flags);
  }
  EXPECT_EQ(dict.size(), 1u);
  EXPECT_EQ(RsDictResRead(nullptr, &dict, 56), -3010);
}

TEST(BlockDict, CreatorWantsABigOrLittleEndianTarget) {
  const UtDict dict = WorkedExampleDict();
  for (const UtEndian* converter : {FromBig(), FromLittle(), static_cast<const UtEndian*>(nullptr)}) {
    // Starts at 99 so that the 0 expected after a refusal must have been written by the creator.
    uint32_t size = 99;
    EXPECT_EQ(RsDictResCreate(&dict, converter, &size), nullptr);
    EXPECT_EQ(size, 0u);
  }
}

// The dictionaries free their values when the lambda returns, but the block belongs to the caller
// and needs RsResourceFreeData. Freeing null is part of the run as well and must do no harm.
TEST(BlockDict, WritingAndReadingLeaveNoBlocksBehind) {
  uint32_t left = SqBlocksLeftBy([] {
    UtDict dict = RichDict();
    uint32_t size;
    void* block = RsDictResCreate(&dict, ToBig(), &size);
    RsDictResSwap(block, nullptr, size);
    UtDict back;
    RsDictResRead(block, &back, size);
    RsResourceFreeData(block);
    RsResourceFreeData(nullptr);
  });
  EXPECT_EQ(left, 0u);
}
