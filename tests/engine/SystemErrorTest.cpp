// The engine's error boxes: the table of codes and texts, the INI texts
// that replace them once the locations are ready, the caption, text in
// other encodings, and the 3D library's fatal errors.
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqSystemTest.h"


namespace {

class SystemErrorTest : public SqSystemTest {
protected:
  // Runs once before the first test of the suite, in the order the program's own start uses:
  // wide-character functions, then locations. The tests then steer only the state flags.
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
};

struct ErrorCase {
  int code;
  const char* builtIn;
};
// The last three rows lie outside the range -1 to -12, on both sides of it, and must fall back to
// the general text.
const ErrorCase ERRORS[] = {
  {-1, "General system error."},      {-2, "Resource I/O error."},      {-3, "Resource not found error."},
  {-4, "Graphics device error."},     {-5, "Sound device error."},      {-6, "Network device error."},
  {-7, "File system error."},         {-8, "Memory manager error."},    {-9, "Unicode support error."},
  {-10, "Input device error."},       {-11, "User OS settings error."}, {-12, "Invalid D3D version error."},
  {0, "General system error."},       {-13, "General system error."},   {5, "General system error."},
};

// Covers three situations: keys with a text, a key left empty (GraphicsVersion), and codes with no
// key here, such as -3.
const char OVERRIDES[] =
    "[R0ErrorMessages]\r\nUnknown=Something went wrong.\r\nResourceIO=The game's files are missing.\r\n"
    "UserSettings=Please use 16 or 32 bits.\r\nGraphicsVersion=\r\n";

TEST_F(SystemErrorTest, BeforeTheLocationsAreReadyTheBuiltInTextShowsWithoutACaption) {
  SqWriteProgramIni({}, OVERRIDES);
  // The INI texts are already written and the locations set up, but the locations flag is missing;
  // that alone must keep the built-in texts and the empty caption.
  g_R0SystemState.flags = R0_SYSTEM_MEMORY | R0_SYSTEM_SOUND | R0_SYSTEM_UNICODE;
  for (const ErrorCase& c : ERRORS) {
    SCOPED_TRACE(c.code);
    g_sqBoxes.clear();
    EXPECT_EQ(R0SystemShowError(c.code), IDOK);
    EXPECT_EQ(g_sqBoxes, (std::vector<SqBox>{{2, c.builtIn, ""}}));
  }
}

TEST_F(SystemErrorTest, OnceTheLocationsAreReadyTheIniTextReplacesTheBuiltInOne) {
  SqWriteProgramIni({}, OVERRIDES);
  g_R0SystemState.flags = R0_SYSTEM_LOCATIONS;
  const std::string title = SqProgramTitle();
  // The code -40 has no text of its own and takes the one under Unknown, just as -1 does.
  const struct {
    int code;
    const char* text;
  } cases[] = {
    {-2, "The game's files are missing."}, {-11, "Please use 16 or 32 bits."},
    {-3, "Resource not found error."},     {-1, "Something went wrong."},
    {-40, "Something went wrong."},         {-12, "Invalid D3D version error."},  // an empty value keeps the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    g_sqBoxes.clear();
    R0SystemShowError(c.code);
    EXPECT_EQ(g_sqBoxes, (std::vector<SqBox>{{2, c.text, title}}));
  }
}

TEST_F(SystemErrorTest, MessageBoxesKeepTheirKindAndTextInAnyEncoding) {
  g_R0SystemState.flags = R0_SYSTEM_LOCATIONS;
  const std::string title = SqProgramTitle();
  R0String ansi, wide;
  R0StringViewCString(&ansi, "Caf\xe9 closed.");  // code page 1252
  R0StringViewWideString(&wide, L"Gr\u00fc\u00dfe \u263a");
  R0SystemMessageBox(0, &ansi);
  R0SystemMessageBox(1, &wide);
  R0SystemMessageBox(7, nullptr);
  // The narrow text comes back with its single byte E9, the wide one as UTF-8: U+00FC becomes C3
  // BC and U+263A becomes E2 98 BA. The literal is split after 9f because the following "e" would
  // be read as another hex digit. A null text gives an empty box text.
  EXPECT_EQ(g_sqBoxes, (std::vector<SqBox>{{0, "Caf\xe9 closed.", title},
                                           {1, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\xba", title},
                                           {7, "", title}}));
}

// The two numberings overlap without agreeing: the library's -12 becomes the engine's file system
// error -7, while the engine's own -12 comes from the library's -14. Four of the codes, 0 among
// them, end as the graphics device error -4.
TEST_F(SystemErrorTest, FatalLibraryErrorsMapToEngineCodes) {
  const struct {
    int library, engine;
  } cases[] = {{-15, -10}, {-14, -12}, {-12, -7}, {-13, -4}, {-2, -4}, {-1, -4}, {0, -4}};
  for (const auto& c : cases) EXPECT_EQ(R0PRErrorToEngineCode(c.library), c.engine) << c.library;
}

}  // namespace
