// Character archives through the memory files: a version-3 archive typed
// by hand, the writer's versions 4 and 3, lookups, short and damaged
// archives.
#include "ChrWriter.h"
#include "PR_ProFixture.h"

namespace {

// Holds the open archive in a member so that TearDown can release it after a failed assertion too.
// A test that closes the file itself must clear the member or begin another archive, or the same
// file would be closed twice.
class CharacterArchiveTest : public PR_ProFixture {
protected:
  R0MemFile* file = nullptr;
  void Begin(std::vector<uint8_t>& bytes, const char* path = "hero.chr") {
    file = R0MemFileOpenMemory(bytes.data(), int32_t(bytes.size()));
    R0CHR_SetArchiveFile(file);
    R0MemFileBeginHandler(path);
  }
  void TearDown() override {
    R0MemFileEndHandler();
    R0CHR_SetArchiveFile(nullptr);
    R0MemFileClose(file);
    PR_ProFixture::TearDown();
  }
  std::string Entry(const char* name) {
    R0MemFile* entry = R0MemFileOpen(name);
    if (!entry) return "<none>";
    // The size is given explicitly, so zero bytes inside an entry are kept, and the copy is made
    // before the entry is closed.
    std::string bytes(reinterpret_cast<char*>(entry->data), size_t(entry->size));
    R0MemFileClose(entry);
    return bytes;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Room for the longest accepted name, 63 characters, and its terminator.
    char name[64];
    for (int i = 0; R0MemFileHandlerEntryName(i, name); ++i) names.push_back(name);
    return names;
  }
};

// Seed 0x01020304; the generator's shifts for the first characters are
// 0x62 0xAF 0x14 0x9E 0x53 0x89 0x62, added to the plain bytes.
std::vector<uint8_t> HandTypedVersion3() {
  HandBytes h;
  h.u8(3).u8(0).u32(0x01020304);
  h.raw("hand-typed\0\0\0\0\0", 15);
  // The sums are kept to eight bits: 'o' 0x6F + 0x62 = 0xD1, but 'n' 0x6E + 0xAF = 0x11D is stored
  // as 0x1D.
  const uint8_t one[14] = {0xD1, 0x1D, 0x79, 0xCC, 0xC7, 0x01, 0xD6};  // "one.txt"
  h.u8(7).raw(one, 14).u16(3).u16(0).raw("abc", 3);
  // The shifts start over with each name: 'T' 0x54 + 0x62 = 0xB6.
  const uint8_t two[14] = {0xB6, 0x26, 0x83};  // "Two"
  h.u8(3).raw(two, 14).u16(2).u16(0).raw("xy", 2);
  return h.b;
}

TEST_F(CharacterArchiveTest, AHandTypedVersion3ArchiveListsAndServesItsEntries) {
  std::vector<uint8_t> bytes = HandTypedVersion3();
  Begin(bytes);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ONE.TXT", "TWO"}));
  EXPECT_EQ(R0MemFileHandlerSize("one.txt"), 3) << "names match without regard to case";
  EXPECT_EQ(Entry("One.Txt"), "abc");
  EXPECT_EQ(Entry("TWO"), "xy");
  EXPECT_EQ(Entry("three"), "<none>");
  EXPECT_EQ(R0MemFileHandlerSize("three"), 0);
  const R0CHR_ArchiveEntry* first = R0CHR_ArchiveDirectory();
  // Offsets count from the start of the file to the entry's data. The header takes 1 + 1 + 4 + 15
  // = 21 bytes and a row 1 + 14 + 2 + 2 = 19, so the first data is at 40 and the second at 40 + 3
  // + 19 = 62.
  EXPECT_EQ(first->offset, 21 + 19);
  EXPECT_EQ(first->next->offset, 21 + 19 + 3 + 19);
}

TEST_F(CharacterArchiveTest, Versions4And3GiveTheSameNamesAndSizesAtTheirOwnOffsets) {
  const std::vector<CwEntry> entries = {{"hero.SCR", {'a', 'b'}}, {"empty", {}}, {"mesh.pro", std::vector<uint8_t>(70000, 7)}};
  std::vector<uint8_t> v4 = CwWriteArchive(entries, 4), v3 = CwWriteArchive(entries, 3, 99);
  std::vector<R0CHR_ArchiveEntry> rows[2];
  for (int v = 0; v < 2; ++v) {
    Begin(v ? v3 : v4);
    // The rows are copied because the directory is compared after its handler has ended.
    for (const R0CHR_ArchiveEntry* e = R0CHR_ArchiveDirectory(); e; e = e->next) rows[v].push_back(*e);
    R0MemFileEndHandler();
    R0MemFileClose(file);
    file = nullptr;
  }
  ASSERT_EQ(rows[0].size(), 3u);
  ASSERT_EQ(rows[1].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(rows[0][i].name, rows[1][i].name);
    EXPECT_EQ(rows[0][i].size, rows[1][i].size);
    // Entry i has i + 1 rows before its data, its own included, and a version 4 row is 107 bytes
    // longer: the differences are 107, 214 and 321.
    EXPECT_EQ(rows[0][i].offset - rows[1][i].offset, (126 - 19) * (i + 1));
  }
  // 70000 is 4464 + 1 x 65536, so a reader that ignored the high half would give 4464.
  EXPECT_EQ(rows[0][2].size, 70000) << "low half + high half x 65536";
  EXPECT_EQ(rows[0][2].offset, rows[0][1].offset + 126) << "the empty entry's row is followed by the next row";
}

TEST_F(CharacterArchiveTest, AHeaderOnlyArchiveIsEmptyAndAnEmptyEntryLoadsNothing) {
  std::vector<uint8_t> empty = CwWriteArchive({});
  Begin(empty);
  EXPECT_EQ(R0MemFileHandlerCount(), 0);
  char name[64];
  EXPECT_EQ(R0MemFileHandlerEntryName(0, name), nullptr);
  R0MemFileEndHandler();
  R0MemFileClose(file);
  std::vector<uint8_t> one = CwWriteArchive({{"nothing", {}}});
  Begin(one);
  EXPECT_EQ(R0MemFileHandlerCount(), 1);
  // An empty entry is counted in the directory, yet opening it gives no file.
  EXPECT_EQ(Entry("nothing"), "<none>");
}

// A name longer than its row's field or than 63 characters ends the
// directory as a short row does; an entry running past the end of the file
// is listed with the bytes it has.
TEST_F(CharacterArchiveTest, OverlongNamesEndTheDirectoryAndShortDataIsListedAsItIs) {
  const struct {
    uint8_t version;
    uint8_t length;
    size_t expected;
  } cases[] = {{3, 15, 1}, {3, 14, 2}, {4, 64, 1}, {4, 63, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> bytes = CwWriteArchive({{"first", {1}}, {"second", {2}}}, c.version);
    // Skips the header, the first row and that entry's single data byte to reach the second row's
    // length byte: 21 + 19 + 1 = 41 in version 3, 148 in version 4.
    const size_t secondRow = 21 + (c.version == 4 ? 126 : 19) + 1;
    bytes[secondRow] = c.length;
    Begin(bytes);
    EXPECT_EQ(size_t(R0MemFileHandlerCount()), c.expected);
    R0MemFileEndHandler();
    R0MemFileClose(file);
    file = nullptr;
  }
  std::vector<uint8_t> cut = CwWriteArchive({{"long", std::vector<uint8_t>(10, 'z')}});
  // Cuts four of the entry's ten data bytes, so six remain to be listed and read.
  cut.resize(cut.size() - 4);
  Begin(cut);
  EXPECT_EQ(R0MemFileHandlerSize("long"), 6);
  EXPECT_EQ(Entry("long"), "zzzzzz");
}

TEST_F(CharacterArchiveTest, DamagedArchivesAreReadWithoutCrashOrLeak) {
  const std::vector<uint8_t> good = CwWriteArchive({{"a.SCR", {'x', 'y'}}, {"b", {}}, {"c", {1, 2, 3}}}, 3);
  // Takes the bytes by value, so each run works on its own copy and the good archive stays intact
  // for the next.
  auto readAll = [this](std::vector<uint8_t> bytes) {
    Begin(bytes);
    char name[64];
    for (int i = 0; i < R0MemFileHandlerCount(); ++i)
      if (R0MemFileHandlerEntryName(i, name)) Entry(name);
    R0MemFileEndHandler();
    R0MemFileClose(file);
    file = nullptr;
  };
  const uint32_t left = SqBlocksLeftBy([&] {
    // Tries every length from an empty file to the whole archive, so the cut falls inside the
    // header, the rows and the data in turn.
    for (size_t n = 0; n <= good.size(); ++n) readAll(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    for (size_t i = 0; i < good.size(); ++i)
      for (uint8_t value : {uint8_t(good[i] ^ 0xFF), uint8_t(0x80), uint8_t(good[i] + 1)}) {
        // One byte is changed at a time: inverted, set to 0x80, or raised by one, where 0xFF wraps
        // to 0. Lengths, sizes and the version byte are all hit this way.
        std::vector<uint8_t> bad = good;
        bad[i] = value;
        readAll(bad);
      }
  });
  EXPECT_EQ(left, 0u);
}

}  // namespace
