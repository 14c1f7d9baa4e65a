// String tables: ids, a stored block written byte by byte from its layout
// (prepared once, resolving ids; damaged copies refused untouched), the
// 256-slot registry, tables made on the heap and from text files; and the
// UTF-8 comparison and case functions.
#include "R0Loc.h"
#include "R0StringTable.h"
#include "R0Utf8.h"
#include "SqHeapCheck.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- a stored block, from the layout ----

struct StoredEntry {
  // The fields a test can vary. The reserved word and the pointer are not here because storedBlock
  // writes them itself; length counts bytes, not characters.
  uint32_t flags, encoding, length, capacity;
  std::string text;  // stored bytes
};

// Emits the low byte first by shifting, so the layout does not depend on the host's byte order: 11
// becomes 0B 00 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Header {type 11, table, prepared 0, reserved 0, u32 count}, then per entry
// {flags, encoding, reserved, length, capacity, pointer, 256 text bytes}.
std::vector<uint8_t> storedBlock(uint8_t table, const std::vector<StoredEntry>& entries) {
  // These four bytes and the count make the 8-byte header, so entry i starts at 8 + 280 * i.
  std::vector<uint8_t> out = {11, table, 0, 0};
  put32(out, uint32_t(entries.size()));
  for (const StoredEntry& e : entries) {
    put32(out, e.flags);
    put32(out, e.encoding);
    put32(out, 0);
    put32(out, e.length);
    put32(out, e.capacity);
    put32(out, 0xDEADBEEF);  // meaningless until prepared
    std::string text = e.text;
    // Padding to 256 keeps every record at 24 + 256 = 280 bytes; the offsets used by the damage
    // cases rest on that.
    text.resize(256, '\0');
    out.insert(out.end(), text.begin(), text.end());
  }
  return out;
}

// The length is passed because the text holds zero bytes; built from the bare literal, the string
// would end after the h.
const std::string HI_UTF16("h\0i\0", 4);

// Two sound entries in table 3: five ANSI bytes (encoding 0) and two UTF-16 units (encoding 3)
// whose length is 4, since lengths are in bytes. Both have flags 0x4 and the full 256-byte
// capacity.
std::vector<uint8_t> goodBlock() {
  return storedBlock(3, {{0x4, 0, 5, 256, "hello"}, {0x4, 3, 4, 256, HI_UTF16}});
}

// The table is the vector's own storage, not a copy. Preparation writes pointers into it, so the
// vector must not grow or be destroyed while the table is in use.
R0StringTable* asTable(std::vector<uint8_t>& bytes) { return reinterpret_cast<R0StringTable*>(bytes.data()); }

// Appends the encoding to the text so that one comparison covers both. Any encoding other than
// UTF-16 shows as /8, and a missing string shows as <null>.
std::string textOf(R0String* s) {
  if (!s) return "<null>";
  uint32_t encoding = 0;
  const char* text = static_cast<const char*>(R0StringGetTextPtr(s, &encoding));
  return std::string(text, s->length) + (encoding == R0_STRING_UTF16 ? "/16" : "/8");
}

class StringTableTest : public ::testing::Test {
protected:
  // The registry is shared by the whole process. Resetting on both sides keeps a table registered
  // by one test, possibly inside a local vector, from answering lookups in the next.
  void SetUp() override { R0StringTableReset(); }
  void TearDown() override { R0StringTableReset(); }
};

TEST(StringTableIds, TableInBits16To23IndexInBits0To15) {
  EXPECT_EQ(R0StringTableMakeId(3, 7), 0x00030007u);
  // 0x1FF & 0xFF is 0xFF and 0x12345 & 0xFFFF is 0x2345, so an oversized index cannot spill into
  // the table bits.
  EXPECT_EQ(R0StringTableMakeId(0x1FF, 0x12345), 0x00FF2345u);  // both parts masked
  EXPECT_EQ(R0StringIdGetTable(0x00FF2345u), 0xFFu);
  EXPECT_EQ(R0StringIdGetIndex(0x00FF2345u), 0x2345u);
}

TEST_F(StringTableTest, ResolvesTableThreeIndexSeven) {
  EXPECT_EQ(R0StringTableGetString(0x00030007), nullptr);  // no table 3 yet
  R0StringTable* table = R0StringTableCreate(3, 8);
  ASSERT_NE(table, nullptr);
  R0StringAssignCString(R0StringTableGetEntry(table, 7), "seven", R0_STRING_ANSI);
  ASSERT_EQ(R0StringTableAdd(table), 0);
  R0String* found = R0StringTableGetString(0x00030007);
  EXPECT_EQ(found, R0StringTableGetEntry(table, 7));
  EXPECT_EQ(textOf(found), "seven/8");
  EXPECT_EQ(R0StringTableGetString(0x00030008), nullptr);  // index not below the count
  // Bits 16 to 23 hold 4 here and only table 3 is registered; the 01 above them is not part of the
  // table number.
  EXPECT_EQ(R0StringTableGetString(0x01040007), nullptr);  // table 4
  // Removal unregisters the table without freeing it; the separate free below is still needed, and
  // comes after the registry has let go of the pointer.
  EXPECT_EQ(R0StringTableRemove(table), 0);
  EXPECT_EQ(R0StringTableGetString(0x00030007), nullptr);
  R0StringTableFree(table);
}

TEST_F(StringTableTest, StoredBlockIsPreparedOnceInPlace) {
  std::vector<uint8_t> bytes = goodBlock();
  R0StringTable* block = asTable(bytes);
  // 8 + 2 * 280 = 568 bytes, which confirms the hand-written layout before anything is read
  // through it.
  ASSERT_EQ(bytes.size(), 8u + 2 * 280u);
  EXPECT_EQ(R0StringTableAdd(block), -1);  // stored pointers: not usable before preparation

  ASSERT_EQ(R0StringTablePrepare(block, uint32_t(bytes.size())), 0);
  // Byte 2 of the header is the prepared mark, stored as 0 and set by the successful preparation.
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(R0StringTableGetId(block), 3u);
  EXPECT_EQ(R0StringTableGetCount(block), 2u);
  // A second preparation answers 1 instead of 0 and must leave every byte, including the resolved
  // pointers, as the first one left it.
  std::vector<uint8_t> prepared = bytes;
  EXPECT_EQ(R0StringTablePrepare(block, uint32_t(bytes.size())), 1);
  EXPECT_EQ(bytes, prepared);

  ASSERT_EQ(R0StringTableAdd(block), 0);
  R0String* hello = R0StringTableGetString(0x00030000);
  ASSERT_NE(hello, nullptr);
  // Past the 8-byte header and the 24-byte record of entry 0: the stored 0xDEADBEEF has been
  // replaced by the address of the text behind the record.
  EXPECT_EQ(hello->data, bytes.data() + 8 + 24);  // its own buffer
  EXPECT_EQ(textOf(hello), "hello/8");
  EXPECT_EQ(textOf(R0StringTableGetString(0x00030001)), HI_UTF16 + "/16");
  // Index 2 equals the count, so both the lookup by id and the direct entry access give null.
  EXPECT_EQ(R0StringTableGetString(0x00030002), nullptr);
  EXPECT_EQ(R0StringTableGetEntry(block, 2), nullptr);
}

TEST_F(StringTableTest, DamagedBlockIsRefusedUntouched) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Kept apart from the vector's size so that a block can be declared shorter than its storage.
    size_t held;  // bytes handed over
  };
  auto good = goodBlock();
  // Returns a copy of the good block with one 32-bit field overwritten. Within a record the fields
  // sit at 0 flags, 4 encoding, 8 reserved, 12 length, 16 capacity and 20 pointer.
  auto with = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    memcpy(&bytes[offset], &value, 4);
    return bytes;
  };
  const size_t second = 8 + 280;  // the second entry's record
  // Each case breaks the good block in one place. Three entries would need 8 + 3 * 280 = 848
  // bytes, but 568 are held. 15339169 * 280 + 8 is 2^32 + 32, which a 32-bit sum would see as just
  // 32 bytes. The length limits leave room for a terminator in the 256-byte buffer: one byte for
  // ANSI, two for UTF-16. Most faults sit in the second entry, so a check that stopped after the
  // first would miss them.
  Case cases[] = {
      {"one byte short", good, good.size() - 1},
      {"header cut", good, 7},
      {"count beyond the bytes", with(4, 3), good.size()},
      {"count whose size wraps", with(4, 15339169), good.size()},
      {"wrong blob type", [&] { auto b = good; b[0] = 7; return b; }(), good.size()},
      {"heap flag", with(second + 0, 0x5), good.size()},
      {"growable flag", with(second + 0, 0x6), good.size()},
      {"capacity beyond the buffer", with(second + 16, 1000), good.size()},
      {"ANSI length 256", with(8 + 12, 256), good.size()},
      {"UTF-16 length 255", with(second + 12, 255), good.size()},
      {"odd UTF-16 length", with(second + 12, 3), good.size()},
      {"encoding UTF-8", with(second + 4, 2), good.size()},
      {"encoding 9", with(second + 4, 9), good.size()},
      {"stored as prepared", [&] { auto b = good; b[2] = 1; return b; }(), good.size()},
  };
  for (Case& c : cases) {
    // The snapshot shows that a refusal is complete: an entry that passed before the bad one was
    // found must not keep a resolved pointer.
    std::vector<uint8_t> before = c.bytes;
    EXPECT_EQ(R0StringTablePrepare(asTable(c.bytes), uint32_t(c.held)), R0_STRING_TABLE_BAD_BLOCK) << c.what;
    EXPECT_EQ(c.bytes, before) << c.what;
    EXPECT_EQ(R0StringTableAdd(asTable(c.bytes)), -1) << c.what;
  }
  EXPECT_EQ(R0StringTablePrepare(nullptr, 100), R0_STRING_TABLE_BAD_BLOCK);
  EXPECT_EQ(R0StringTableGetString(0x00030000), nullptr);
}

// The prepared byte may come stored with a block, next to pointers of another
// run: only a block prepared (or made) in this run is registered.
TEST_F(StringTableTest, OnlyBlocksPreparedInThisRunAreRegistered) {
  std::vector<uint8_t> stored = goodBlock();
  stored[2] = 1;
  const uint32_t size = uint32_t(stored.size());
  EXPECT_EQ(R0StringTableAdd(asTable(stored)), -1) << "never prepared";
  // The answer is a refusal and not 1, the code for an already prepared block: the stored byte
  // alone does not prove a preparation.
  EXPECT_EQ(R0StringTablePrepare(asTable(stored), size), R0_STRING_TABLE_BAD_BLOCK);
  EXPECT_EQ(R0StringTableAdd(asTable(stored)), -1) << "refused by the preparation";

  std::vector<uint8_t> good = goodBlock();
  ASSERT_EQ(R0StringTablePrepare(asTable(good), size), 0);
  ASSERT_EQ(R0StringTableAdd(asTable(good)), 0);
  // Removal does not undo the preparation, so the same block can be added again without another
  // call to prepare it.
  ASSERT_EQ(R0StringTableRemove(asTable(good)), 0);
  EXPECT_EQ(R0StringTableAdd(asTable(good)), 0) << "registered again after its removal";

  // A copy of the prepared bytes carries the byte, but its entries point
  // into the original.
  std::vector<uint8_t> copy = good;
  // Equal bytes at another address do not count as prepared; the decision depends on the block
  // itself and not on its contents.
  EXPECT_EQ(R0StringTableAdd(asTable(copy)), -1);
  EXPECT_EQ(R0StringTablePrepare(asTable(copy), size), R0_STRING_TABLE_BAD_BLOCK);
  EXPECT_EQ(R0StringTableAdd(asTable(copy)), -1);
  // The refused copy has not displaced the original, which still answers for table 3.
  EXPECT_EQ(R0StringTableGetString(0x00030000), R0StringTableGetEntry(asTable(good), 0));
}

TEST_F(StringTableTest, RegistryHoldsTwoHundredFiftySixTables) {
  std::vector<R0StringTable*> tables;
  for (int i = 0; i < 256; ++i) {
    tables.push_back(R0StringTableCreate(uint8_t(i), 1));
    ASSERT_NE(tables.back(), nullptr);
    ASSERT_EQ(R0StringTableAdd(tables.back()), 0) << i;
  }
  R0StringTable* extra = R0StringTableCreate(10, 3);
  ASSERT_NE(extra, nullptr);
  // The 257th table finds no free slot. Id 10 still belongs to tables[10], which has one entry, so
  // index 2 gives null below.
  EXPECT_EQ(R0StringTableAdd(extra), -1);
  EXPECT_EQ(R0StringTableGetString(0x000A0002), nullptr);

  EXPECT_EQ(R0StringTableRemove(tables[10]), 0);
  // Removing a table that is no longer registered is reported, not ignored.
  EXPECT_EQ(R0StringTableRemove(tables[10]), -1);
  EXPECT_EQ(R0StringTableAdd(extra), 0);  // the freed slot is reused
  EXPECT_EQ(R0StringTableGetString(0x000A0002), R0StringTableGetEntry(extra, 2));

  // Two tables with one id: the lower slot answers, even for an index only the other holds.
  R0StringTableRemove(tables[200]);
  // Slots 200 and 5 are now free, and a new table takes the lowest free one. The order of the two
  // additions below therefore decides which table sits in front.
  R0StringTableRemove(tables[5]);
  R0StringTable* wide = R0StringTableCreate(5, 4);
  ASSERT_NE(wide, nullptr);
  R0StringTableAdd(tables[5]);  // slot 5
  R0StringTableAdd(wide);       // slot 200
  EXPECT_EQ(R0StringTableGetString(0x00050000), R0StringTableGetEntry(tables[5], 0));
  // tables[5] has one entry, so index 3 is out of its range; the search stops at the first table
  // with the id and does not go on to wide.
  EXPECT_EQ(R0StringTableGetString(0x00050003), nullptr);
  R0StringTableRemove(tables[5]);
  EXPECT_EQ(R0StringTableGetString(0x00050003), R0StringTableGetEntry(wide, 3));

  // Empties the registry before the tables are freed, so that it does not hold pointers to
  // released memory.
  R0StringTableReset();
  for (R0StringTable* table : tables) R0StringTableFree(table);
  R0StringTableFree(extra);
  R0StringTableFree(wide);
}

TEST_F(StringTableTest, CreateMakesPreparedEmptyEntries) {
  // Results are gathered in plain fields and checked after the block, so that the test's own
  // reporting does not allocate on the heap being counted.
  struct {
    bool made, prepared, entriesSound, pastEndNull, hugeNull;
    uint32_t id, count;
  } seen{};
  uint32_t left = SqBlocksLeftBy([&] {
    R0StringTable* table = R0StringTableCreate(9, 3);
    seen.made = table != nullptr;
    if (!table) return;
    seen.prepared = table->prepared == 1 && table->type == 11;
    seen.id = R0StringTableGetId(table);
    seen.count = R0StringTableGetCount(table);
    seen.entriesSound = true;
    for (uint32_t i = 0; i < 3; ++i) {
      R0String* s = R0StringTableGetEntry(table, i);
      // Entries start as fixed 256-byte strings whose text lies directly behind the record, the
      // same shape a prepared stored block has.
      seen.entriesSound &= s->flags == 0x4 && s->capacity == 256 && s->length == 0 &&
                           s->data == reinterpret_cast<uint8_t*>(s + 1);
    }
    seen.pastEndNull = R0StringTableGetEntry(table, 3) == nullptr;
    // 8 + 280 x count wraps to 32 bytes in 32 bits.
    seen.hugeNull = R0StringTableCreate(1, 15339169) == nullptr;
    R0StringTableFree(table);
    // Freeing null must be accepted and leave the block count alone.
    R0StringTableFree(nullptr);
  });
  ASSERT_TRUE(seen.made);
  EXPECT_TRUE(seen.prepared);
  EXPECT_EQ(seen.id, 9u);
  EXPECT_EQ(seen.count, 3u);
  EXPECT_TRUE(seen.entriesSound);
  EXPECT_TRUE(seen.pastEndNull);
  EXPECT_TRUE(seen.hugeNull);
  EXPECT_EQ(left, 0u);
  // A null table reads as id 0, count 0 and no entries. The Load helper below relies on this when
  // it asks a table that failed to load.
  EXPECT_EQ(R0StringTableGetId(nullptr), 0u);
  EXPECT_EQ(R0StringTableGetCount(nullptr), 0u);
  EXPECT_EQ(R0StringTableGetEntry(nullptr, 0), nullptr);
}

// ---- tables from text files ----

class StringTableLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = SqTestFolder("sqstrtable");
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  void TearDown() override {
    SqRemoveTree(folder);
  }

  std::string Write(const char* name, const std::string& bytes) {
    std::string path = folder + "\\" + name;
    SqWriteFile(path, bytes);
    return path;
  }

  // The entries of a loaded table as text/encoding, or "<null>". The work
  // runs on a heap that is reset afterwards, so it only fills plain records.
  std::vector<std::string> Load(const std::string& path, uint32_t* left) {
    struct Entry {
      uint32_t encoding, length;
      // As large as an entry's buffer, so the copy of a sound entry's text fits.
      char text[256];
    };
    struct {
      bool made, rightId;
      uint32_t count;
      // Room for four entries; both loops stop there, so a longer table would show only its first
      // four lines.
      Entry entries[4];
    } seen{};
    // The path record is set up before the counted work starts, so the count covers the load and
    // the free alone.
    R0String view;
    R0StringViewCString(&view, path.c_str());
    *left = SqBlocksLeftBy([&] {
      R0StringTable* table = R0StringTableLoad(R0_LOC_NATIVEPATH_ID, &view, 4);
      seen.made = table != nullptr;
      // On a failed load these calls get null and give 0, so the loop below does not run.
      seen.rightId = R0StringTableGetId(table) == 4;
      seen.count = R0StringTableGetCount(table);
      for (uint32_t i = 0; i < seen.count && i < 4; ++i) {
        R0String* s = R0StringTableGetEntry(table, i);
        seen.entries[i] = {s->encoding, s->length, {}};
        memcpy(seen.entries[i].text, s->data, s->length);
      }
      R0StringTableFree(table);
    });
    if (!seen.made) return {"<null>"};
    std::vector<std::string> out;
    // An extra element makes the comparison fail visibly when the table did not take the id 4 it
    // was loaded with.
    if (!seen.rightId) out.push_back("<wrong id>");
    for (uint32_t i = 0; i < seen.count && i < 4; ++i) {
      const Entry& e = seen.entries[i];
      out.push_back(std::string(e.text, e.length) + (e.encoding == R0_STRING_UTF16 ? "/16" : "/8"));
    }
    return out;
  }

  std::string folder;
};

// The file that starts with the UTF-8 mark yields UTF-16 entries, without the mark; the one
// without it stays ANSI. An empty line in the middle keeps its entry, so later indexes still match
// line numbers, while a final line break adds none. The 300 characters are cut to 255, and an
// empty file gives no table at all.
TEST_F(StringTableLoadTest, OneEntryPerLineInTheFilesEncoding) {
  std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  } cases[] = {
      {"utf8.txt", "\xEF\xBB\xBF" "one\r\n\r\nthree",
       {std::string("o\0n\0e\0", 6) + "/16", "/16", std::string("t\0h\0r\0e\0e\0", 10) + "/16"}},
      {"ansi.txt", "alpha\nbeta\n", {"alpha/8", "beta/8"}},
      {"long.txt", longLine, {std::string(255, 'x') + "/8"}},  // cut to what an entry holds
      {"empty.txt", "", {"<null>"}},
  };
  for (const Case& c : cases) {
    uint32_t left = 0;
    EXPECT_EQ(Load(Write(c.name, c.bytes), &left), c.expected) << c.name;
    EXPECT_EQ(left, 0u) << c.name;
  }
}

// ---- UTF-8 text functions ----

TEST(Utf8Text, CompareInTheSystemLocale) {
  struct Case {
    const char* a;
    const char* b;
    uint32_t n;  // 0: the whole texts
    int32_t expected;
  } cases[] = {
      {"abc", "abc", 0, 0},   {"abc", "abcd", 0, -1}, {"b", "a", 0, 1},
      {"abcX", "abcY", 3, 0}, {"abcX", "abcY", 4, -1},
      {"abc", "abcd", 3, 0},  {"abc", "abcd", 4, -1},  // the terminator is the fourth unit
      {"\xC3\xBC" "ber", "\xC3\xBC" "ber", 0, 0},
  };
  for (const Case& c : cases) {
    // A count of 0 selects the whole-text function. With a count, abc and abcd are equal over 3
    // units and differ at the fourth, where one text has ended.
    int32_t result = c.n ? R0TextCompareUtf8N(c.a, c.b, c.n) : R0TextCompareUtf8(c.a, c.b);
    EXPECT_EQ(result, c.expected) << c.a << " " << c.b << " " << c.n;
  }
}

TEST(Utf8Text, CaseChangesWriteTerminatedUtf8) {
  char out[32];
  struct Case {
    // The three case functions share this signature, so one loop can drive them all.
    uint32_t (*change)(const char*, char*, uint32_t);
    const char* text;
    uint32_t room;
    const char* expected;  // null: nothing written, result 0
  } cases[] = {
      {R0TextCapitalizeUtf8, "\xC3\xBC" "ber alles", 32, "\xC3\x9C" "ber alles"},
      {R0TextToUpperUtf8, "\xC3\xBC" "ber", 32, "\xC3\x9C" "BER"},
      {R0TextToLowerUtf8, "\xC3\x9C" "BER", 32, "\xC3\xBC" "ber"},
      {R0TextCapitalizeUtf8, "", 32, ""},
      {R0TextToUpperUtf8, "\xC3\xBC" "ber", 6, "\xC3\x9C" "BER"},  // exactly room for the terminator
      {R0TextToUpperUtf8, "\xC3\xBC" "ber", 5, nullptr},
  };
  for (const Case& c : cases) {
    // Filling the buffer first means a terminator found later was written by the function and is
    // not left over from an earlier case.
    memset(out, '#', sizeof out);
    uint32_t written = c.change(c.text, out, c.room);
    if (!c.expected) {
      EXPECT_EQ(written, 0u) << c.text;
      continue;
    }
    // The result counts the terminator: the capital U with two dots takes two bytes, BER three and
    // the end one, so 6 in all. That is why room for 6 succeeds and room for 5 gives 0.
    EXPECT_EQ(written, strlen(c.expected) + 1) << c.text;
    EXPECT_STREQ(out, c.expected);
  }
}

}  // namespace
