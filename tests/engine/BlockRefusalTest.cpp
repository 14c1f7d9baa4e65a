// Blocks from outside: every prefix of a valid block, every single-byte
// corruption of one, inconsistent sizes, columns of unequal length and
// nesting beyond the limit. Each block sits right before an inaccessible
// page, so reading one byte past its end faults. A corruption may be
// accepted when it still gives a consistent block; nothing may crash.
#include "BlockTestSupport.h"

#include <gtest/gtest.h>

using namespace blocktest;

namespace {

struct Kind {
  const char* name;
  Bytes big;     // as written
  Bytes native;  // after the fix-up
  int (*swap)(void*, const UtEndian*, uint32_t);
  int (*read)(const void*, uint32_t);
};

int ReadDict(const void* block, uint32_t length) {
  UtDict dict;
  return RsDictResRead(block, &dict, length);
}
int ReadTable(const void* block, uint32_t length) {
  UtTable table;
  return RsTableResRead(block, &table, length);
}

std::vector<Kind> Kinds() {
  std::vector<Kind> kinds = {
      {"dictionary", DictBlock(RichDict(), ToBig()), {}, RsDictResSwap, ReadDict},
      {"table", TableBlock(RichTable(), ToBig()), {}, RsTableResSwap, ReadTable},
  };
  for (Kind& k : kinds) {
    k.native = k.big;
    k.swap(k.native.data(), nullptr, uint32_t(k.native.size()));
  }
  return kinds;
}

Bytes Prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

}  // namespace

TEST(BlockRefusal, EveryPrefixIsRefusedUnchanged) {
  R0DebugSetSink([](const char*) {});
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    for (size_t length = 0; length < k.big.size(); ++length) {
      Guarded big(Prefix(k.big, length));
      ASSERT_EQ(k.swap(big.data(), nullptr, big.size()), -3) << length;
      ASSERT_EQ(big.bytes(), Prefix(k.big, length)) << length;
      Guarded native(Prefix(k.native, length));
      ASSERT_EQ(k.read(native.data(), native.size()), -3010) << length;
    }
    Guarded whole(k.native);
    EXPECT_EQ(k.read(whole.data(), whole.size()), 0);
  }
  R0DebugSetSink(nullptr);
}

// Found by sqfuzz (tests/fixtures/dict-block, tests/fixtures/table-block): a
// body flagged native is checked as it stands before the header changes.
TEST(BlockRefusal, BodyFlaggedNativeThatDoesNotHoldTogetherIsRefusedUnchanged) {
  R0DebugSetSink([](const char*) {});
  for (const Kind& k : Kinds()) {
    Bytes flagged = k.big;
    flagged[4] = 0x04, flagged[5] = flagged[6] = flagged[7] = 0;  // body native, header not
    const struct {
      const char* what;
      Bytes bytes;
    } cases[] = {
        {"a big-endian body flagged native", flagged},
        {"a native block cut short", Prefix(k.native, k.native.size() - 5)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k.name) + ": " + c.what);
      Guarded block(c.bytes);
      EXPECT_EQ(k.swap(block.data(), nullptr, block.size()), -3);
      EXPECT_EQ(block.bytes(), c.bytes);
    }
    Guarded whole(k.native);
    EXPECT_EQ(k.swap(whole.data(), nullptr, whole.size()), 0) << k.name << ": converted once, however often";
  }
  R0DebugSetSink(nullptr);
}

TEST(BlockRefusal, DictionaryReaderLeavesTheDictionaryAloneOnACutBlock) {
  const Bytes native = Kinds()[0].native;
  UtDict dict;
  dict[1].SetU32(1);
  Guarded cut(Prefix(native, native.size() - 1));
  EXPECT_EQ(RsDictResRead(cut.data(), &dict, cut.size()), -3010);
  EXPECT_EQ(dict.size(), 1u);
}

TEST(BlockRefusal, SingleByteCorruptionsNeverReadPastTheEnd) {
  R0DebugSetSink([](const char*) {});
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    for (size_t at = 0; at < k.big.size(); ++at) {
      for (uint8_t flip : {0x01, 0x80, 0xFF}) {
        Bytes corrupt = k.big;
        corrupt[at] ^= flip;
        Guarded big(corrupt);
        int swapped = k.swap(big.data(), nullptr, big.size());
        if (swapped != 0) {
          ASSERT_EQ(swapped, -3);
          ASSERT_EQ(big.bytes(), corrupt) << at;
        } else {
          int read = k.read(big.data(), big.size());
          ASSERT_TRUE(read == 0 || read == -3010) << at;
        }
        corrupt = k.native;
        corrupt[at] ^= flip;
        Guarded native(corrupt);
        int read = k.read(native.data(), native.size());
        ASSERT_TRUE(read == 0 || read == -3010) << at;
      }
    }
  }
  R0DebugSetSink(nullptr);
}

// One big-endian entry after the header; the value bytes as given.
static Bytes OneEntry(uint32_t type, uint32_t encoding, uint32_t valueSize, const Bytes& value) {
  Bytes b = {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 9};
  for (uint32_t word : {type, encoding, valueSize})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(word >> shift));
  b.insert(b.end(), value.begin(), value.end());
  return b;
}

TEST(BlockRefusal, ValueSizesThatDisagreeWithTheValueAreRefused) {
  struct Case {
    const char* name;
    Bytes block;
    int result;
  };
  const Case cases[] = {
      {"number of value size 8", OneEntry(UT_TYPE_ULONG, 0, 8, {0, 0, 0, 1, 0, 0, 0, 0}), -3},
      {"number of value size 0", OneEntry(UT_TYPE_SLONG, 0, 0, {}), -3},
      {"text longer than its value", OneEntry(UT_TYPE_STRING, 0, 8, {0, 0, 0, 5, 'a', 'b', 'c', 'd'}), -3},
      {"value size past the pad", OneEntry(UT_TYPE_STRING, 0, 12, {0, 0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0}), -3},
      {"UTF-16 text of odd length", OneEntry(UT_TYPE_STRING, 3, 8, {0, 0, 0, 3, 0, 'a', 0, 0}), -3},
      {"unknown text encoding", OneEntry(UT_TYPE_STRING, 9, 8, {0, 0, 0, 1, 'a', 0, 0, 0}), -3},
      {"vector of value size 12", OneEntry(UT_TYPE_VECTOR3D, 0, 12, Bytes(12, 0)), -3},
      {"nested entries past the value", OneEntry(UT_TYPE_UTDICT, 0, 4, {0, 0, 0, 1}), -3},
      {"value size past the block", OneEntry(UT_TYPE_ULONG, 0, 0xFFFFFFFC, {0, 0, 0, 1}), -3},
      {"unknown tag, any size", OneEntry(40, 0, 3, {1, 2, 3}), 0},
      {"well-formed string", OneEntry(UT_TYPE_STRING, 0, 8, {0, 0, 0, 1, 'a', 0, 0, 0}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded block(c.block);
    EXPECT_EQ(RsDictResSwap(block.data(), nullptr, block.size()), c.result);
  }
}

TEST(BlockRefusal, TableColumnsOfUnequalLengthAreRefused) {
  // Two unsigned long columns, of two elements and of one.
  Guarded block(Bytes{0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1,
                      0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 2});
  EXPECT_EQ(RsTableResSwap(block.data(), nullptr, block.size()), -3);
}

TEST(BlockRefusal, ArrayElementOfAnotherTypeIsRefused) {
  // An array-of-unsigned-long column whose one element block says long.
  Guarded block(Bytes{0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 36, 0, 0, 0, 1,
                      0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0, 7,
                      0, 0, 0, 1});
  EXPECT_EQ(RsTableResSwap(block.data(), nullptr, block.size()), -3);
}

// Dictionaries nested depth deep, each the only value of its parent.
static UtDict Nested(int depth) {
  UtDict top;
  UtDict* at = &top;
  for (int i = 0; i < depth; ++i) at = &(*at)[1].GetUtDict();
  (*at)[2].SetU32(2);
  return top;
}

TEST(BlockRefusal, NestingIsRefusedBeyondItsLimit) {
  Bytes limit = DictBlock(Nested(64), ToBig());
  EXPECT_EQ(RsDictResSwap(limit.data(), nullptr, uint32_t(limit.size())), 0);
  Bytes beyond = DictBlock(Nested(65), ToBig());
  EXPECT_EQ(RsDictResSwap(beyond.data(), nullptr, uint32_t(beyond.size())), -3);

  // A hundred thousand levels, little-endian, built by hand: refused by the
  // fix-up and, marked native, by the reader, without a deep walk.
  const uint32_t levels = 100000;
  Bytes deep = {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  for (uint32_t i = 0; i < levels; ++i) {
    uint32_t rest = (levels - i) * 20 - 16;  // this value: its count, then the deeper entries
    uint32_t words[] = {1, UT_TYPE_UTDICT, 0, rest, i + 1 < levels ? 1u : 0u};
    for (uint32_t word : words)
      for (int shift = 0; shift < 32; shift += 8) deep.push_back(uint8_t(word >> shift));
  }
  Guarded block(deep);
  EXPECT_EQ(RsDictResSwap(block.data(), nullptr, block.size()), -3);
  block.data()[4] = RS_RES_HEADER_NATIVE | RS_RES_BODY_NATIVE;
  UtDict dict;
  EXPECT_EQ(RsDictResRead(block.data(), &dict, block.size()), -3010);
}
