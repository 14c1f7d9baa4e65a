// INI access through the system's private-profile functions: typed reads
// and their defaults, writes, enumerations, the wide mode, and the system
// configuration read from the program's own INI file.
#include "R0Hash.h"
#include "R0Ini.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0SystemConfig.h"
#include "SqTestFiles.h"
#include "UtString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The enumeration callback receives no context argument, so its results and its stop count live in
// globals. SetUp resets both, and a test that enumerates again clears the names itself.
std::vector<std::string> g_names;
// Zero never equals the count of names, which is at least 1 once a name is stored, so it lets an
// enumeration run to its end.
int g_stopAfter = 0;

// Checks that the key id is the hash of the name's ANSI text, then records the name, with a "w:"
// prefix if it came as UTF-16. The name is stored before the stop is decided, so a stop count of 1
// still yields one name.
int collect(const R0String* name, uint32_t keyId) {
  std::string text = SqTextOf(name);
  EXPECT_EQ(keyId, R0HashString(text.c_str())) << text;
  g_names.push_back(name->encoding == R0_STRING_UTF16 ? "w:" + text : text);
  return int(g_names.size()) == g_stopAfter ? -1 : 0;
}

class IniTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }

  void SetUp() override {
    root = SqTestFolder("sqini");
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    // The INI calls take a location id and a path below it, so only the folder's last component is
    // kept: a root ending in \sqini1 gives the file name sqini1\test.ini.
    rootName = root.substr(root.rfind('\\') + 1);
    file = SqText(rootName + "\\test.ini");
    g_names.clear();
    g_stopAfter = 0;
  }

  void TearDown() override {
    DeleteFileA((root + "\\test.ini").c_str());
    DeleteFileA((root + "\\wide.ini").c_str());
    // Windows removes only empty folders, so the files have to go first. Deleting one that a test
    // never wrote just fails without effect.
    RemoveDirectoryA(root.c_str());
    // The program's own INI lies outside the test folder and would otherwise configure the next
    // test.
    DeleteFileA(SqProgramIni().c_str());
    R0SystemConfigReset();
  }

  // The full path serves the direct Windows calls, the bare folder name the location-relative
  // ones.
  std::string root, rootName;
  SqText file{""};
};

TEST_F(IniTest, TypedReadsTakeTheDefaultOnlyWithoutAValue) {
  // The padding before 17 is dropped by the system, so the text reads "17 apples" and the number
  // stops at the space.
  SqWriteFile(root + "\\test.ini",
              "[Values]\r\nNumber=42\r\nPadded=   17 apples\r\nWord=abc\r\nNegative=-5\r\nReal=75.5\r\n"
              "Empty=\r\nHex=0x1\r\n");
  // One row gives the expected result of all four typed reads. Integers stop at the first
  // character that is not a digit, so 75.5 gives 75 and 0x1 gives 0. An unsigned read of -5 wraps
  // to 2^32 - 5 = 4294967291. An empty value counts as missing and takes the default.
  const struct {
    const char* section;
    const char* key;
    uint32_t u;
    int32_t s;
    float f;
    const char* text;
  } cases[] = {
      {"Values", "Number", 42, 42, 42.0f, "42"},
      {"values", "NUMBER", 42, 42, 42.0f, "42"},  // names without regard to case
      {"Values", "Padded", 17, 17, 17.0f, "17 apples"},
      {"Values", "Word", 0, 0, 0.0f, "abc"},      // not a number: 0, not the default
      {"Values", "Negative", 4294967291u, -5, -5.0f, "-5"},
      {"Values", "Real", 75, 75, 75.5f, "75.5"},
      {"Values", "Hex", 0, 0, 0.0f, "0x1"},
      {"Values", "Empty", 7, -7, 2.5f, "default"},
      {"Values", "Missing", 7, -7, 2.5f, "default"},
      {"Nowhere", "Number", 7, -7, 2.5f, "default"},
  };
  SqText defaultText("default");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    SqText section(c.section), key(c.key);
    // 1 is not an expected result in any row, so an output that was never written shows up.
    uint32_t u = 1;
    int32_t s = 1;
    float f = 1;
    UtString text;
    EXPECT_EQ(R0IniGetUnsigned(R0_LOC_TEMP_ID, file.get(), section.get(), key.get(), 7, &u), 0);
    EXPECT_EQ(R0IniGetSigned(R0_LOC_TEMP_ID, file.get(), section.get(), key.get(), -7, &s), 0);
    EXPECT_EQ(R0IniGetFloat(R0_LOC_TEMP_ID, file.get(), section.get(), key.get(), 2.5f, &f), 0);
    EXPECT_EQ(R0IniGetString(R0_LOC_TEMP_ID, file.get(), section.get(), key.get(), defaultText.get(),
                             text.GetRecord()),
              0);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(s, c.s);
    if (std::string(c.key) != "Hex") {  // hexadecimal floats depend on the runtime library
      EXPECT_FLOAT_EQ(f, c.f);
    }
    EXPECT_EQ(SqTextOf(text.GetRecord()), c.text);
  }

  // A null default stands for an empty text: the old content must be replaced, not kept.
  UtString text("old", R0_STRING_ANSI);
  EXPECT_EQ(R0IniGetString(R0_LOC_TEMP_ID, file.get(), SqText("Values").get(), SqText("Missing").get(), nullptr,
                           text.GetRecord()),
            0);
  EXPECT_EQ(SqTextOf(text.GetRecord()), "");
}

TEST_F(IniTest, AnUnresolvablePathLeavesTheOutputAlone) {
  SqText section("Values"), key("Number");
  // The expected result serves reads and writes alike: -1 where the path cannot be resolved, 0
  // where it can, even if no file is there yet.
  const struct {
    uint32_t location;
    const char* fileName;
    int expected;
  } cases[] = {
      {0x40000006, "test.ini", -1},              // unknown location
      {R0_LOC_TEMP_ID, "nowhere\\test.ini", -1},  // the folder must exist
      {R0_LOC_TEMP_ID, "absent.ini", 0},          // the file need not: defaults
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    SqText name(rootName + "\\" + c.fileName);
    uint32_t u = 99;
    UtString text("untouched", R0_STRING_ANSI);
    EXPECT_EQ(R0IniGetUnsigned(c.location, name.get(), section.get(), key.get(), 5, &u), c.expected);
    EXPECT_EQ(R0IniGetString(c.location, name.get(), section.get(), key.get(), nullptr, text.GetRecord()),
              c.expected);
    // On failure the caller's 99 survives; on success the missing key gives the default, 5.
    EXPECT_EQ(u, c.expected ? 99u : 5u);
    EXPECT_EQ(SqTextOf(text.GetRecord()), c.expected ? "untouched" : "");
    // The write comes last because it creates absent.ini with a value, after which the reads above
    // would no longer get their defaults.
    EXPECT_EQ(R0IniSetUnsigned(c.location, name.get(), section.get(), key.get(), 1), c.expected);
  }
  // TearDown does not know this file, and the folder could not be removed while it exists.
  DeleteFileA((root + "\\absent.ini").c_str());
}

TEST_F(IniTest, WrittenValuesReadBack) {
  SqText section("Saved");
  // Above the signed 32-bit maximum of 2147483647, so a value formatted as signed would come back
  // negative.
  ASSERT_EQ(R0IniSetUnsigned(R0_LOC_TEMP_ID, file.get(), section.get(), SqText("U").get(), 4000000000u), 0);
  ASSERT_EQ(R0IniSetSigned(R0_LOC_TEMP_ID, file.get(), section.get(), SqText("S").get(), -3), 0);
  ASSERT_EQ(R0IniSetFloat(R0_LOC_TEMP_ID, file.get(), section.get(), SqText("F").get(), 1.5f), 0);
  ASSERT_EQ(R0IniSetString(R0_LOC_TEMP_ID, file.get(), section.get(), SqText("T").get(), SqText("hello").get()), 0);
  // Writing 1500 characters still reports success; the loss shows only when the value is read
  // back.
  ASSERT_EQ(R0IniSetString(R0_LOC_TEMP_ID, file.get(), section.get(), SqText("Long").get(),
                           SqText(std::string(1500, 'v')).get()),
            0);

  // The values are read back as text to pin down the stored form, such as the six decimals of a
  // float.
  const struct {
    const char* key;
    const char* text;
  } cases[] = {{"U", "4000000000"}, {"S", "-3"}, {"F", "1.500000"}, {"T", "hello"}};
  for (const auto& c : cases) {
    UtString text;
    R0IniGetString(R0_LOC_TEMP_ID, file.get(), section.get(), SqText(c.key).get(), nullptr, text.GetRecord());
    EXPECT_EQ(SqTextOf(text.GetRecord()), c.text) << c.key;
  }
  UtString text;
  R0IniGetString(R0_LOC_TEMP_ID, file.get(), section.get(), SqText("Long").get(), nullptr, text.GetRecord());
  // 1023 characters and a terminator make 1024.
  EXPECT_EQ(SqTextOf(text.GetRecord()), std::string(1023, 'v'));  // cut to the value field
}

TEST_F(IniTest, EnumerationsInFileOrderAndSectionsByKeyId) {
  // The last section has no keys and must still be listed; the mixed case of a and B must survive
  // the key enumeration.
  SqWriteFile(root + "\\test.ini", "[First]\r\na=1\r\nB=2\r\n[R0SystemConfig]\r\nx=1\r\n[Third]\r\n");
  EXPECT_EQ(R0IniEnumerateSections(R0_LOC_TEMP_ID, file.get(), collect), 0);
  EXPECT_EQ(g_names, (std::vector<std::string>{"First", "R0SystemConfig", "Third"}));

  g_names.clear();
  g_stopAfter = 1;
  // A stop requested by the callback is not an error: the enumeration still returns 0.
  EXPECT_EQ(R0IniEnumerateSections(R0_LOC_TEMP_ID, file.get(), collect), 0);
  EXPECT_EQ(g_names, (std::vector<std::string>{"First"}));

  g_names.clear();
  g_stopAfter = 0;
  // Section names are matched by the system without regard to case, so "first" finds [First].
  EXPECT_EQ(R0IniEnumerateKeys(R0_LOC_TEMP_ID, file.get(), SqText("first").get(), collect), 0);
  EXPECT_EQ(g_names, (std::vector<std::string>{"a", "B"}));
  EXPECT_EQ(R0IniEnumerateKeys(0x40000006, file.get(), SqText("First").get(), collect), -1);

  UtString found;
  // Only the hash is known here, so the section is found by comparing it with the key id of each
  // name. The hash depends on case, so the lower-case spelling below finds nothing although the
  // system would accept it.
  EXPECT_EQ(R0IniFindSection(R0_LOC_TEMP_ID, file.get(), R0HashString("R0SystemConfig"), found.GetRecord()), 0);
  EXPECT_EQ(SqTextOf(found.GetRecord()), "R0SystemConfig");
  EXPECT_EQ(R0IniFindSection(R0_LOC_TEMP_ID, file.get(), R0HashString("r0systemconfig"), found.GetRecord()), -1);
  // The output still held the name found before; a failed search empties it.
  EXPECT_EQ(SqTextOf(found.GetRecord()), "");
}

TEST_F(IniTest, Utf16NamesSwitchTheRequestToTheWideFunctions) {
  // A UTF-16 file, so that the system keeps text beyond the ANSI code page.
  std::string unicode = "\xFF\xFE";
  // Each ASCII character followed by a zero byte is its UTF-16 little-endian form, matching the
  // byte order mark FF FE.
  for (char c : std::string("[Values]\r\nNumber=42\r\n")) unicode += std::string{c, 0};
  SqWriteFile(root + "\\test.ini", unicode);
  R0String wideSection, wideKey;
  R0StringViewWideString(&wideSection, L"Values");
  R0StringViewWideString(&wideKey, L"\x0416\x0438\x043B");  // a name the ANSI code page cannot hold

  UtString text;
  // One UTF-16 argument is enough: the file name and key are ANSI here, yet the value comes back
  // as UTF-16.
  ASSERT_EQ(R0IniGetString(R0_LOC_TEMP_ID, file.get(), &wideSection, SqText("Number").get(), nullptr,
                           text.GetRecord()),
            0);
  EXPECT_EQ(text.GetRecord()->encoding, uint32_t(R0_STRING_UTF16));
  EXPECT_EQ(SqTextOf(text.GetRecord()), "42");

  R0String wideValue;
  R0StringViewWideString(&wideValue, L"\x00E9t\x00E9 \x0434\x0430");
  ASSERT_EQ(R0IniSetString(R0_LOC_TEMP_ID, file.get(), &wideSection, &wideKey, &wideValue), 0);
  ASSERT_EQ(R0IniGetString(R0_LOC_TEMP_ID, file.get(), &wideSection, &wideKey, nullptr, text.GetRecord()), 0);
  ASSERT_EQ(text.GetRecord()->encoding, uint32_t(R0_STRING_UTF16));
  // The record's length counts bytes, so half of it is the number of UTF-16 units.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(text.GetRecord()->data), text.GetRecord()->length / 2),
            L"\x00E9t\x00E9 \x0434\x0430");
  uint32_t u = 0;
  // Numbers go through the wide functions too when the section name is UTF-16, and must read back
  // the same.
  ASSERT_EQ(R0IniSetUnsigned(R0_LOC_TEMP_ID, file.get(), &wideSection, SqText("N").get(), 12), 0);
  ASSERT_EQ(R0IniGetUnsigned(R0_LOC_TEMP_ID, file.get(), &wideSection, SqText("N").get(), 0, &u), 0);
  EXPECT_EQ(u, 12u);

  // A UTF-16 file name makes the enumerations wide: the names come as
  // UTF-16 views, their key ids those of their ANSI form.
  SqWriteFile(root + "\\wide.ini", "[Caf\xE9]\r\nk=1\r\n[Two]\r\n");
  // Widening character by character is correct only for ASCII, which the test folder's name is
  // expected to be.
  std::wstring wideName = std::wstring(rootName.begin(), rootName.end()) + L"\\wide.ini";
  R0String wideFile;
  R0StringViewWideString(&wideFile, wideName.c_str());
  EXPECT_EQ(R0IniEnumerateSections(R0_LOC_TEMP_ID, &wideFile, collect), 0);
  // The "w:" prefix proves that the callback got UTF-16, while the text behind it is compared in
  // its ANSI form.
  EXPECT_EQ(g_names, (std::vector<std::string>{"w:Caf\xE9", "w:Two"}));
}

// From the default flags 0x4F1E, the three switches that read as 0 clear the bits 0x106, giving
// 0x4E18, and the two Disable entries set 0x12000, giving 0x16E18. Any nonzero number sets a
// switch, so 7 works like 1.
const char* const kFullFixture =
    "[R0SystemConfig]\r\n"
    "FullScreen=\r\n"          // empty: the built-in 0 stays
    "ResolutionSwitch=0x1\r\n"  // reads as 0: cleared
    "Borderless=yes\r\n"        // a word reads as 0: cleared
    "PauseInBackground=0\r\n"
    "DisableLights=1\r\n"
    "DisableSaveSoundSetting=7\r\n"
    "BitDepth=0\r\n"            // leaves 32
    "RefreshRate=75.5\r\n"
    "DefaultWidth=1024\r\n";

TEST_F(IniTest, SystemConfigFromTheProgramsIni) {
  UtString name;
  ASSERT_EQ(R0ConfigGetFileName(name.GetRecord()), 0);
  EXPECT_EQ(SqTextOf(name.GetRecord()), "test_engine.ini");

  // A zero bit depth or refresh rate keeps the built-in value, but a size is taken as read:
  // DefaultHeight=abc becomes 0. FullScreen=1 turns 0x4F1E into 0x4F1F, and the same key in
  // another section has no effect.
  const struct {
    const char* ini;  // null: no INI file
    R0SystemConfig expected;
  } cases[] = {
      {nullptr, {0x4F1E, 800, 600, 32, 60.0f, 102}},
      {kFullFixture, {(0x4F1E & ~0x106u) | 0x12000, 1024, 600, 32, 75.5f, 102}},
      {"[R0SystemConfig]\r\nFullScreen=1\r\nBitDepth=24\r\nRefreshRate=0\r\nDefaultHeight=abc\r\n",
       {0x4F1F, 800, 0, 24, 60.0f, 102}},
      {"[Other]\r\nFullScreen=1\r\n", {0x4F1E, 800, 600, 32, 60.0f, 102}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "(no file)");
    // R0InitConfig starts from the values already in the configuration, so without the reset one
    // case would carry over into the next.
    R0SystemConfigReset();
    if (c.ini) SqWriteFile(SqProgramIni(), c.ini);
    EXPECT_EQ(R0InitConfig(), 0);
    const R0SystemConfig& got = g_R0SystemConfig;
    EXPECT_EQ(got.flags, c.expected.flags);
    EXPECT_EQ(got.DefaultWidth, c.expected.DefaultWidth);
    EXPECT_EQ(got.DefaultHeight, c.expected.DefaultHeight);
    EXPECT_EQ(got.BitDepth, c.expected.BitDepth);
    EXPECT_FLOAT_EQ(got.RefreshRate, c.expected.RefreshRate);
    EXPECT_EQ(got.IconId, c.expected.IconId);
    DeleteFileA(SqProgramIni().c_str());
  }

  // A cleared bit-depth flag makes 0 the default, and 0 changes nothing.
  R0SystemConfigReset();
  // The INI file was deleted at the end of the loop, so only the default derived from this flag
  // can act.
  g_R0SystemConfig.flags &= ~R0_CONFIG_BIT_DEPTH;
  R0InitConfig();
  EXPECT_FALSE(g_R0SystemConfig.flags & R0_CONFIG_BIT_DEPTH);
}

TEST_F(IniTest, ProgramIniReadsEnumeratesAndFindsSections) {
  SqWriteFile(SqProgramIni(), kFullFixture);
  uint32_t width = 0;
  // The program's INI is implied, so these calls take neither a location nor a file name.
  EXPECT_EQ(R0ConfigGetUnsigned(SqText("R0SystemConfig").get(), SqText("DefaultWidth").get(), 5, &width), 0);
  EXPECT_EQ(width, 1024u);
  int32_t missing = 0;
  // A missing key is not a failure: the call returns 0 and hands out the default.
  EXPECT_EQ(R0ConfigGetSigned(SqText("R0SystemConfig").get(), SqText("Nope").get(), -9, &missing), 0);
  EXPECT_EQ(missing, -9);
  float rate = 0;
  R0ConfigGetFloat(SqText("R0SystemConfig").get(), SqText("RefreshRate").get(), 1.0f, &rate);
  EXPECT_FLOAT_EQ(rate, 75.5f);
  UtString text;
  EXPECT_EQ(
      R0ConfigGetString(SqText("R0SystemConfig").get(), SqText("Borderless").get(), nullptr, text.GetRecord()), 0);
  EXPECT_EQ(SqTextOf(text.GetRecord()), "yes");

  EXPECT_EQ(R0ConfigFindSection(R0HashString("R0SystemConfig"), text.GetRecord()), 0);
  EXPECT_EQ(SqTextOf(text.GetRecord()), "R0SystemConfig");
  EXPECT_EQ(R0ConfigEnumerateSections(collect), 0);
  EXPECT_EQ(g_names, (std::vector<std::string>{"R0SystemConfig"}));
  g_names.clear();
  g_stopAfter = 2;
  EXPECT_EQ(R0ConfigEnumerateKeys(SqText("R0SystemConfig").get(), collect), 0);
  // FullScreen has an empty value and is listed all the same; the callback stops the enumeration
  // after the second name.
  EXPECT_EQ(g_names, (std::vector<std::string>{"FullScreen", "ResolutionSwitch"}));
}

}  // namespace
