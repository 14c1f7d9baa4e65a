// The text-file loader: the three byte-order marks and ANSI, line ends,
// separators, empty items, and files too short or empty to hold any text.
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0TextFile.h"
#include "SqHeapCheck.h"
#include "SqTestFiles.h"
#include "UtString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The units of a text in one of the file forms, with its byte-order mark.
std::string encode(const std::u16string& text, uint32_t form) {
  std::string bytes;
  if (form == 0 || form == 2) {  // ANSI and UTF-8 files here hold ASCII only
    if (form == 2) bytes = "\xEF\xBB\xBF";
    for (char16_t c : text) bytes += char(c);
    return bytes;
  }
  bool big = form == 4;
  bytes = big ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    char low = char(c & 0xFF), high = char(c >> 8);
    bytes += big ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

std::vector<std::u16string> itemsOf(const R0TextFile* file) {
  std::vector<std::u16string> items;
  for (uint32_t i = 0; i < R0TextFileGetCount(file); ++i) {
    const void* item = R0TextFileGetItem(file, i);
    if (R0TextFileGetEncoding(file) == R0_STRING_UTF16) {
      items.emplace_back(static_cast<const char16_t*>(item));
    } else {
      std::u16string text;
      for (const unsigned char* c = static_cast<const unsigned char*>(item); *c; ++c) text += char16_t(*c);
      items.push_back(text);
    }
  }
  return items;
}

class TextFileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }

  void SetUp() override {
    root = SqTestFolder("sqtext");
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
  }

  void TearDown() override {
    DeleteFileA(filePath().c_str());
    RemoveDirectoryA(root.c_str());
  }

  std::string filePath() const { return root + "\\t.txt"; }

  void write(const std::string& bytes) { SqWriteFile(filePath(), bytes); }

  R0TextFile* load(const char* separators, uint32_t flags) {
    UtString path(filePath().c_str(), R0_STRING_ANSI), set(separators ? separators : "", R0_STRING_ANSI);
    return R0TextFileLoad(R0_LOC_NATIVEPATH_ID, path.GetRecord(), separators ? set.GetRecord() : nullptr, flags);
  }

  std::string root;
};

TEST_F(TextFileTest, EveryFormSplitsIntoTheSameItems) {
  const struct {
    uint32_t form;  // 0 ANSI, 2 UTF-8, 3 UTF-16 little-endian, 4 UTF-16 big-endian
    uint32_t encoding;
  } forms[] = {{0, R0_STRING_ANSI}, {2, R0_STRING_UTF8}, {3, R0_STRING_UTF16}, {4, R0_STRING_UTF16}};
  const struct {
    std::u16string text;
    const char* separators;
    uint32_t flags;
    std::vector<std::u16string> items;
  } cases[] = {
      {u"a\r\n\r\nb\r\n", nullptr, R0_TEXT_LINES, {u"a", u"", u"b"}},
      {u"a\r\n\r\nb\r\n", nullptr, R0_TEXT_LINES | R0_TEXT_SKIP_EMPTY, {u"a", u"b"}},
      {u"a\n\nb", nullptr, R0_TEXT_LINES, {u"a", u"", u"b"}},  // lone line feeds, no end at the last line
      {u"a\r\rb", nullptr, R0_TEXT_LINES, {u"a", u"", u"b"}},  // lone carriage returns
      {u"x;y", ";", 0, {u"x", u"y"}},
      {u"x;;y,z\r\nw", ";,", R0_TEXT_LINES, {u"x", u"", u"y", u"z", u"w"}},
      {u"x;;y,z\r\nw", ";,", R0_TEXT_LINES | R0_TEXT_SKIP_EMPTY, {u"x", u"y", u"z", u"w"}},
      {u";x", ";", 0, {u"", u"x"}},
      {u"a\r\nb", nullptr, 0, {u"a\r\nb"}},  // without the line flag a line end is text
      {u"a\r\nb", "", R0_TEXT_LINES, {u"a", u"b"}},
  };
  for (const auto& form : forms) {
    for (const auto& c : cases) {
      SCOPED_TRACE("form " + std::to_string(form.form) + ", case " + std::to_string(&c - cases));
      write(encode(c.text, form.form));
      R0TextFile* file = load(c.separators, c.flags);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(R0TextFileGetEncoding(file), form.encoding);
      EXPECT_EQ(itemsOf(file), c.items);
      EXPECT_EQ(R0TextFileGetItem(file, R0TextFileGetCount(file)), nullptr);
      R0TextFileFree(file);
    }
  }
}

TEST_F(TextFileTest, FilesWithoutItemsGiveNothing) {
  const struct {
    std::string bytes;
    uint32_t flags;
  } cases[] = {
      {"", 2},
      {"\xEF\xBB\xBF", 2},           // a mark and no text
      {"\xFF\xFE", 2},
      {"\xFE\xFF", 2},
      {"\r\n\r\n", 3},                 // only empty lines, dropped
      {std::string("\xFF\xFE\x00", 3), 2},  // half a unit is no text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    write(c.bytes);
    EXPECT_EQ(load(nullptr, c.flags), nullptr);
  }
  UtString missing("missing.txt", R0_STRING_ANSI);
  EXPECT_EQ(R0TextFileLoad(R0_LOC_TEMP_ID, missing.GetRecord(), nullptr, 2), nullptr);
  EXPECT_EQ(R0TextFileGetCount(nullptr), 0u);
  EXPECT_EQ(R0TextFileGetEncoding(nullptr), 0u);
  EXPECT_EQ(R0TextFileGetItem(nullptr, 0), nullptr);
  R0TextFileFree(nullptr);
}

TEST_F(TextFileTest, TextBeyondAsciiAndAnOddLastByte) {
  // UTF-16 with a trailing odd byte: the byte is dropped, the text kept.
  write(encode(u"\x0416\x0438\n\x00E9", 3) + "Z");
  R0TextFile* file = load(nullptr, 2);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(itemsOf(file), (std::vector<std::u16string>{u"\x0416\x0438", u"\x00E9"}));
  R0TextFileFree(file);

  // UTF-8 items stay UTF-8; separators are compared as bytes.
  write("\xEF\xBB\xBF" "caf\xC3\xA9|x");
  file = load("|", 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(R0TextFileGetEncoding(file), uint32_t(R0_STRING_UTF8));
  EXPECT_STREQ(static_cast<const char*>(R0TextFileGetItem(file, 0)), "caf\xC3\xA9");
  R0TextFileFree(file);
}

TEST_F(TextFileTest, ManyItemsAndNoBlockLeftBehind) {
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += u"line\r\n";
  write(encode(text, 4));
  // Results are looked at outside the work: the heap it runs on is reset.
  uint32_t count = 0;
  bool lastIsLine = false;
  EXPECT_EQ(SqBlocksLeftBy([&] {
              R0TextFile* file = load(nullptr, 2);
              count = R0TextFileGetCount(file);
              const void* last = R0TextFileGetItem(file, 4999);
              lastIsLine = last && std::u16string(static_cast<const char16_t*>(last)) == u"line";
              R0TextFileFree(file);
            }),
            0u);
  EXPECT_EQ(count, 5000u);
  EXPECT_TRUE(lastIsLine);
}

}  // namespace
