// Memory files: whole-file opens from a folder of the test's own, bounded
// reads and writes, seeking, line reading (down to a count of 0), the
// archive handler table, and the 8-bit name helpers.
#include "R0MemFile.h"
#include "SqHeapCheck.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exercises memory files over their three sources: a file on disk, a block lent by the caller and
// an entry served by an archive handler. The handler table and the begun handler are shared by the
// whole process, so the fixture resets them before and after each test; a handler left active
// would answer later opens in place of the disk. Leak-checked work runs inside SqBlocksLeftBy,
// notes what it sees in a plain struct, and is judged afterwards. The handler callbacks report
// through g_log, which each handler test clears before it reads the counts.
class MemFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = SqTestFolder("sqmemfile");
    CreateDirectoryA(folder.c_str(), nullptr);
    R0MemFileResetHandlerTable();
  }

  void TearDown() override {
    R0MemFileResetHandlerTable();
    SqRemoveTree(folder);
  }

  std::string Write(const char* name, const std::string& bytes) {
    std::string path = folder + "\\" + name;
    SqWriteFile(path, bytes);
    return path;
  }

  std::string folder;
};

// Each byte's value is its own offset, so a byte that was read tells where it came from.
std::string hundredBytes() {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += char(i);
  return bytes;
}

TEST_F(MemFileTest, OpenHoldsTheWholeFileAndReadsStopAtItsEnd) {
  std::string path = Write("hundred.bin", hundredBytes());
  // Filled inside the counted work and checked after it; none of its members uses the heap, so it
  // cannot disturb the block count.
  struct {
    bool opened;
    int32_t size, tellAfterSeek;
    uint32_t first, second;
    uint8_t bytes[100];
  } seen{};
  uint32_t left = SqBlocksLeftBy([&] {
    R0MemFile* file = R0MemFileOpen(path.c_str());
    seen.opened = file != nullptr;
    if (!file) return;
    seen.size = R0MemFileGetSize(file);
    seen.tellAfterSeek = R0MemFileTell(R0MemFileSeek(file, 90, 0));
    // From position 90 of 100, a request for 100 bytes gives the remaining ten, 90 to 99. The next
    // request starts at the end and gives 0.
    seen.first = R0MemFileRead(seen.bytes, 1, 100, file);
    seen.second = R0MemFileRead(seen.bytes + 50, 1, 100, file);
    R0MemFileClose(file);
  });
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.size, 100);
  EXPECT_EQ(seen.tellAfterSeek, 90);
  EXPECT_EQ(seen.first, 10u);
  EXPECT_EQ(seen.second, 0u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(seen.bytes[i], 90 + i);
  EXPECT_EQ(left, 0u);  // the owned block goes with the record
}

TEST_F(MemFileTest, MissingFileGivesNullAndAnEmptyFileOpensEmpty) {
  EXPECT_EQ(R0MemFileOpen((folder + "\\absent.bin").c_str()), nullptr);
  R0MemFile* empty = R0MemFileOpen(Write("empty.bin", "").c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(R0MemFileGetSize(empty), 0);
  EXPECT_TRUE(R0MemFileIsEnd(empty));
  // At the end a character reads as 0, just like a zero byte in the file; R0MemFileIsEnd tells the
  // two apart.
  EXPECT_EQ(R0MemFileGetChar(empty), 0);
  R0MemFileClose(empty);
  R0MemFileClose(nullptr);
}

TEST_F(MemFileTest, SeekIsHeldInsideTheFile) {
  // Origin 0 counts from the start, 1 from the current position and 2 from the end: -5 from the
  // end of 100 gives 95. The result is held between 0 and 100, where 100 itself is allowed and
  // means the end. An unknown origin such as 9 leaves the position at 50.
  struct Case {
    int32_t start, offset;
    int origin;
    int32_t expected;
  } cases[] = {
      {0, -5, 2, 95},  {0, 500, 0, 100}, {50, -500, 1, 0}, {50, 10, 1, 60},
      {50, 7, 0, 7},   {50, 3, 9, 50},   {10, 0x7FFFFFFF, 1, 100},  // no wrap past the end
  };
  uint8_t data[100] = {};
  R0MemFile* file = R0MemFileOpenMemory(data, sizeof data);
  ASSERT_NE(file, nullptr);
  for (const Case& c : cases) {
    R0MemFileSeek(file, c.start, 0);
    // The file itself is returned, which lets a seek be nested in another call.
    EXPECT_EQ(R0MemFileSeek(file, c.offset, c.origin), file);
    EXPECT_EQ(R0MemFileTell(file), c.expected) << c.start << " " << c.offset << " " << c.origin;
    // The data pointer and the position that is told must move together.
    EXPECT_EQ(file->current, data + c.expected);
  }
  R0MemFileClose(file);  // not owned: the caller's block stays
}

TEST_F(MemFileTest, WritesOnlyWhenEverythingFits) {
  // A write is done completely or not at all, and its result counts bytes, not items: 50 items of
  // 2 give 100. At 96 only four bytes remain, so eight are refused and nothing moves. In the last
  // row 0x80000001 times 2 is 2 when cut to 32 bits, which would seem to fit.
  struct Case {
    int32_t at;
    uint32_t itemSize, count, expected;
  } cases[] = {
      {96, 1, 8, 0},  {96, 4, 1, 4}, {0, 2, 50, 100},
      {0, 0x80000001u, 2, 0},  // the byte count overflows 32 bits: still far too much
  };
  for (const Case& c : cases) {
    uint8_t data[100] = {};
    uint8_t source[100];
    memset(source, 0xAB, sizeof source);
    R0MemFile* file = R0MemFileOpenMemory(data, sizeof data);
    R0MemFileSeek(file, c.at, 0);
    EXPECT_EQ(R0MemFileWrite(source, c.itemSize, c.count, file), c.expected) << c.at << " " << c.itemSize;
    EXPECT_EQ(R0MemFileTell(file), c.at + int32_t(c.expected));
    uint32_t changed = 0;
    // The target starts as zeros and the source is all 0xAB, so this count is the number of bytes
    // that really arrived.
    for (uint8_t b : data) changed += b == 0xAB;
    EXPECT_EQ(changed, c.expected);
    R0MemFileClose(file);
  }
}

TEST_F(MemFileTest, ReadOfAnOverflowingRequestIsCutAtTheEnd) {
  uint8_t data[16] = {1, 2, 3};
  uint8_t out[16] = {};
  R0MemFile* file = R0MemFileOpenMemory(data, sizeof data);
  // Where a write would be refused, a read is shortened to what is left. Here that is all 16
  // bytes, which out has room for.
  EXPECT_EQ(R0MemFileRead(out, 0x80000000u, 2, file), 16u);  // 2^32 bytes must not read as 0
  EXPECT_EQ(out[2], 3);
  R0MemFileClose(file);
}

TEST_F(MemFileTest, CharactersStopAtTheEnd) {
  uint8_t data[2] = {'x', 'y'};
  R0MemFile* file = R0MemFileOpenMemory(data, sizeof data);
  // Writing a character replaces the one at the position and steps past it, so the following read
  // gives y.
  R0MemFilePutChar('a', file);
  EXPECT_EQ(R0MemFileGetChar(file), 'y');
  R0MemFilePutChar('b', file);  // at the end: nothing
  EXPECT_EQ(R0MemFileGetChar(file), 0);
  EXPECT_EQ(R0MemFileTell(file), 2);
  EXPECT_EQ(data[0], 'a');
  EXPECT_EQ(data[1], 'y');
  R0MemFileClose(file);
}

TEST_F(MemFileTest, GetLineSplitsAFileAtLineEnds) {
  std::string path = Write("lines.txt", "a\r\nb\nabcdefg\n\nend");
  R0MemFile* file = R0MemFileOpen(path.c_str());
  ASSERT_NE(file, nullptr);
  // The steps run in order on one open file, each from where the last one stopped. The result is
  // the newline that ended the line, the last byte stored if the buffer filled up, or 0 at the end
  // of the file. That tells an empty line from the end, as both give empty text. A carriage return
  // before the newline is dropped.
  struct Step {
    int32_t count;
    const char* text;
    uint8_t last;
  } steps[] = {
      {16, "a", '\n'},    {16, "b", '\n'},
      {4, "abc", 'c'},    // count - 1 bytes stored: the last stored byte
      {0, "#", 0},        // no room at all: nothing read, nothing written
      {1, "", 0},         // room for the terminator only: nothing read
      {16, "defg", '\n'}, {16, "", '\n'}, {16, "end", 0}, {16, "", 0},
  };
  for (const Step& s : steps) {
    // The # tells a buffer that was not touched, as with a count of 0, from one that was made
    // empty, as with a count of 1.
    char buffer[16] = "#";
    int32_t before = R0MemFileTell(file);
    EXPECT_EQ(R0MemFileGetLine(buffer, s.count, file), s.last) << s.text;
    EXPECT_STREQ(buffer, s.text);
    if (s.count <= 1) {
      EXPECT_EQ(R0MemFileTell(file), before);
    }
  }
  R0MemFileClose(file);
}

// ---- archive handlers ----

struct HandlerLog {
  int begins, ends, loads;
  std::string begunPath;
  char loadedName[32];  // set during leak-checked work: no heap
};
// Global because the handler callbacks have no parameter through which a log could be passed.
HandlerLog g_log;
// Served without its terminator, so size and load both use sizeof minus 1, which is 11.
const char ENTRY_BYTES[] = "entry bytes";

void fakeBegin(const char* path) {
  ++g_log.begins;
  g_log.begunPath = path;
}
void fakeEnd() { ++g_log.ends; }
int32_t fakeSize(const char*) { return int32_t(sizeof ENTRY_BYTES - 1); }
// The block comes from R0MemoryAlloc because the memory file takes it over and frees it at close.
// The name "missing" plays the entry that cannot be loaded.
void* fakeLoad(const char* name) {
  ++g_log.loads;
  snprintf(g_log.loadedName, sizeof g_log.loadedName, "%s", name);
  if (strcmp(name, "missing") == 0) return nullptr;
  void* block = R0MemoryAlloc(sizeof ENTRY_BYTES - 1);
  if (block) memcpy(block, ENTRY_BYTES, sizeof ENTRY_BYTES - 1);
  return block;
}
int32_t fakeCount() { return 7; }
// Returns the place of the terminator, not the start: "E3" gives buffer + 2.
char* fakeEntryName(int32_t index, char* buffer) {
  sprintf(buffer, "E%d", int(index));
  return buffer + strlen(buffer);
}

// Every extension gets the same callbacks, so g_log shows that a handler ran but not which one.
void registerFake(const char* extension) {
  R0MemFileRegisterHandler(extension, fakeBegin, fakeSize, fakeLoad, fakeEnd, fakeCount, fakeEntryName);
}

TEST_F(MemFileTest, HandlerServesOpensBetweenBeginAndEnd) {
  g_log = {};
  registerFake(".chm");
  // The file on disk has 7 bytes and the entry 11, so the size alone tells which of them answered
  // an open.
  std::string disk = Write("disk.chm", "on disk");

  // The extension is matched without regard to case, while the path reaches the handler exactly as
  // given.
  R0MemFileBeginHandler("Some\\Path\\X.CHM");
  EXPECT_EQ(g_log.begins, 1);
  EXPECT_EQ(g_log.begunPath, "Some\\Path\\X.CHM");
  EXPECT_EQ(R0MemFileHandlerCount(), 7);
  EXPECT_EQ(R0MemFileHandlerSize("any"), 11);
  char name[16];
  EXPECT_EQ(R0MemFileHandlerEntryName(3, name), name + 2);
  EXPECT_STREQ(name, "E3");

  struct {
    bool opened, owns, missingIsNull;
    int32_t size;
    char bytes[16];
  } seen{};
  uint32_t left = SqBlocksLeftBy([&] {
    R0MemFile* file = R0MemFileOpen(disk.c_str());  // answered by the archive, not the disk
    seen.opened = file != nullptr;
    if (file) {
      seen.size = R0MemFileGetSize(file);
      seen.owns = file->ownsData != 0;
      // At most 15 bytes are read into 16 zeroed ones, which leaves a terminator for the
      // comparison.
      R0MemFileRead(seen.bytes, 1, sizeof seen.bytes - 1, file);
      R0MemFileClose(file);
    }
    seen.missingIsNull = R0MemFileOpen("missing") == nullptr;
  });
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.size, 11);
  EXPECT_TRUE(seen.owns);
  EXPECT_STREQ(seen.bytes, "entry bytes");
  EXPECT_TRUE(seen.missingIsNull);
  EXPECT_EQ(left, 0u);  // the handed-over block is freed at close; a failed open frees its record
  EXPECT_STREQ(g_log.loadedName, "missing");

  R0MemFileEndHandler();
  EXPECT_EQ(g_log.ends, 1);
  R0MemFile* file = R0MemFileOpen(disk.c_str());  // back to the disk
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(R0MemFileGetSize(file), 7);
  R0MemFileClose(file);
}

TEST_F(MemFileTest, HandlerIsFoundByItsUpperCasedExtension) {
  registerFake(".chm");
  registerFake(".abcdefg");  // kept as .ABCD
  // The last dot counts, so a.b.Chm matches. Registering cuts an extension to four letters but
  // looking one up does not: y.abcd finds the row made from .abcdefg, and y.abcdefg finds none.
  struct Case {
    const char* path;
    bool begins;
  } cases[] = {
      {"X.CHM", true},   {"x.chm", true},      {"dir.chm\\x", false}, {"noextension", false},
      {"x.CHMX", false}, {"y.abcd", true},     {"y.abcdefg", false},  {"a.b.Chm", true},
  };
  for (const Case& c : cases) {
    g_log = {};
    R0MemFileBeginHandler(c.path);
    EXPECT_EQ(g_log.begins, c.begins ? 1 : 0) << c.path;
    // Ends the active handler but keeps the registered rows, which the following cases still need.
    R0MemFileReset();  // ends what was begun
    EXPECT_EQ(g_log.ends, c.begins ? 1 : 0) << c.path;
  }
}

TEST_F(MemFileTest, HandlerTableHoldsThirtyTwoRows) {
  char extension[8];
  // .E0 to .E30 take 31 rows, so .last gets the 32nd and final one.
  for (int i = 0; i < 31; ++i) {
    sprintf(extension, ".E%d", i);
    registerFake(extension);
  }
  registerFake(".last");
  registerFake(".over");  // a 33rd row is ignored
  g_log = {};
  R0MemFileBeginHandler("a.last");
  EXPECT_EQ(g_log.begins, 1);
  R0MemFileBeginHandler("a.over");
  EXPECT_EQ(g_log.begins, 1);
  EXPECT_EQ(R0MemFileHandlerCount(), 0);  // an unknown extension leaves no row current
}

// ---- 8-bit name helpers ----

TEST(MemFileText, CopyUpperTerminatesOnlyWhenThereIsRoom) {
  // max limits all bytes written, the terminator included: with 5, "ab.c" gets its terminator,
  // while "abcdefg" gives five letters and none.
  struct Case {
    const char* source;
    uint32_t max;
    const char* expected;  // the 8 bytes of the target, '#' where untouched
  } cases[] = {
      {"abcdefg", 5, "ABCDE###"},
      {"ab.c", 5, "AB.C\0###"},
      {"x1y", 3, "X1Y#####"},
      {"", 0, "########"},
  };
  for (const Case& c : cases) {
    char target[8];
    memset(target, '#', sizeof target);
    R0CStrCopyUpper(target, c.source, c.max);
    // Compares all 8 bytes by length, since a target may lack a terminator and an expected text
    // may have a zero inside.
    EXPECT_EQ(std::string(target, 8), std::string(c.expected, 8)) << c.source;
  }
}

TEST(MemFileText, CompareNoCaseOrdersByUpperCasedBytes) {
  // The result is exactly -1, 0 or 1, and a text that is the beginning of the other is the smaller
  // one.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"File.PRO", "file.pro", 0}, {"abc", "abd", -1}, {"abd", "ABC", 1},
      {"ab", "abc", -1},           {"abc", "AB", 1},   {"", "", 0},
      {"a", "[", -1},  // upper-cased 'A' sorts before '['; lower-cased it would not
  };
  for (const Case& c : cases) EXPECT_EQ(R0CStrCompareNoCase(c.a, c.b), c.expected) << c.a << " " << c.b;
}

}  // namespace
