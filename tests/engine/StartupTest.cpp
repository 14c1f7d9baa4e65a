// The program's run inside the test program: WinMain with the test game,
// the order of system start-up, engine start-up and both shutdowns, and
// every way out of a start-up that fails, with its box and exit code.
#include "SqSystemTest.h"
#include "SnStandIn.h"
#include "SqTestGame.h"

namespace {

// Gives 1 or 0 for the setting, or -1 when the system cannot be asked. Checks of the form "not 0"
// therefore pass where the setting is unavailable, and TearDown skips the restore.
int lowPowerActive() {
  BOOL active = FALSE;
  return SystemParametersInfoA(SPI_GETLOWPOWERACTIVE, 0, &active, 0) ? (active ? 1 : 0) : -1;
}

class StartupTest : public SqSystemTest {
protected:
  void SetUp() override {
    SqSystemTest::SetUp();
    g_sqTestGame = {};
    // Read before the setting is switched on below; read later, it would give 1 and TearDown would
    // no longer put the user's own value back.
    m_lowPower = lowPowerActive();
    // Both settings on before the run, so that switching them off shows.
    SqSetScreenSaverActive(1);
    SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, 1, nullptr, 0);
  }
  void TearDown() override {
    if (m_lowPower >= 0) SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, m_lowPower, nullptr, 0);
    SqSystemTest::TearDown();
  }

  // Runs the whole program once in this process and returns WinMain's exit code, which is held
  // while the leftovers of the run are cleared. The command line is a local array because WinMain
  // takes a modifiable string.
  static int Run() {
    char commandLine[] = "";
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
    SqDrainMessages();
    // A start-up that failed leaves the sound system to the process's end,
    // which for the program comes next; the next run here needs it closed.
    R0SoundSystemUninit();
    return code;
  }

  // The steps of start-up and shutdown and the test game's own lines.
  static std::vector<std::string> Traced() { return SqTraceLines({"Progress --", "ShutDown --", "game:"}); }

  // Searches top-level windows by class and title, whoever made them, so it also finds the window
  // that the second-instance test creates itself. Null means that no such window is left.
  static HWND EngineWindow() { return FindWindowA("BF Engine", SqProgramTitle().c_str()); }

private:
  int m_lowPower = -1;
};

// These lines come before the checks that can end a start early: a too small desktop and a second
// instance both stop with exactly this list, the main window line included.
const std::vector<std::string> SYSTEM_START = {
  "Progress -- Starting the memory manager...",   "Progress -- Starting the sound system...",
  "Progress -- Binding the wide-character functions...", "Progress -- Setting up the file locations...",
  "Progress -- Reading the system configuration...", "Progress -- Creating the main window...",
};

// Shared by the run that goes on without the global archive and the one that requires it. Level 0
// reports -3001 in both, so the two part only after this last line.
const std::vector<std::string> ENGINE_RUN = {
  "Progress -- Starting the graphics device...",
  "Progress -- Starting DirectInput...",
  "game: start with the engine's records",
  "Progress -- Starting the engine managers...",
  "Progress -- Loading global resource files...",
  "game: level 0 status -3001",
};

// Expected even though the start callback has already asked to quit: the request is acted on only
// after the start level has been loaded.
const std::vector<std::string> START_LEVEL = {
  "Progress -- Loading the start level...",
  "Progress -- Loading level resource files...",
};

// The order is part of the check: the game's stop callback comes before any manager goes, the
// managers go before the sound system and the devices, and the main window goes last. A required
// archive that is missing leads through the same list, "Quit requested" included.
const std::vector<std::string> SHUTDOWNS = {
  "ShutDown -- Quit requested...",    "game: stop",
  "ShutDown -- Physics modules...",   "ShutDown -- Scripting manager...",
  "ShutDown -- Collision manager...", "ShutDown -- Message manager...",
  "ShutDown -- Event manager...",     "ShutDown -- Sound manager...",
  "ShutDown -- Graphics manager...",  "ShutDown -- Resource manager...",
  "ShutDown -- Input devices...",     "ShutDown -- Complete!",
  "ShutDown -- Sound system...",      "ShutDown -- DirectInput...",
  "ShutDown -- Graphics device...",   "ShutDown -- Screen-saver and power settings...",
  "ShutDown -- Main window...",
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(StartupTest, AQuitAtTheFirstFrameRunsEveryStepInOrderAndEndsWithZero) {
  for (SqTestQuit quit : {SQ_QUIT_FLAG, SQ_QUIT_POST_CLOSE}) {
    SCOPED_TRACE(quit == SQ_QUIT_FLAG ? "quit flag from the start callback" : "close request posted");
    g_sqTrace.clear();
    g_sqTestGame.quit = quit;
    // Without this setting the run would have no reason to switch the screen saver off, and the
    // check for 0 during the run would not hold.
    SqWriteProgramIni({{"DisablePowerSaving", "1"}});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Traced(), joined({SYSTEM_START, ENGINE_RUN, START_LEVEL, SHUTDOWNS}));
    EXPECT_TRUE(SqTraced("WARNING - R0EngineInit --> no global resource file, going on without it."));
    EXPECT_TRUE(g_sqBoxes.empty());
    EXPECT_EQ(EngineWindow(), nullptr);
    // Held off while the program ran, back on afterwards.
    if (g_sqTestGame.screenSaverDuringRun >= 0) {
      EXPECT_EQ(g_sqTestGame.screenSaverDuringRun, 0);
    }
    EXPECT_NE(SqScreenSaverActive(), 0);
    EXPECT_NE(lowPowerActive(), 0);
  }
}

TEST_F(StartupTest, EveryWayOutOfAFailedStartPutsTheSettingsBackAndEndsAsItShould) {
  struct Case {
    const char* name;
    SqSettings config;
    std::string sections;
    int exitCode;
    std::vector<SqBox> boxes;
    std::vector<std::string> traced;
    bool windowLeft;  // for the process's end to take away, as the run ends right there
  };
  std::string title = SqProgramTitle();
  const std::vector<std::string> windowStart = joined({SYSTEM_START, {"Progress -- Starting the graphics device..."}});
  // The rows differ in how far the start gets. A missing archive is found after the engine is up,
  // so the full shutdown follows; a width of 100000 ends the run before the graphics device line;
  // a width of 0 passes that line, fails there and leaves the window standing with no shutdown
  // lines.
  const Case cases[] = {
    {"global archive required", {{"RequireResources", "1"}}, "", 1,
     {{2, "Resource I/O error.", title}}, joined({SYSTEM_START, ENGINE_RUN, SHUTDOWNS}), false},
    {"global archive required, text from the INI", {{"RequireResources", "1"}},
     "[R0ErrorMessages]\r\nResourceIO=The game's files are missing.\r\n", 1,
     {{2, "The game's files are missing.", title}}, joined({SYSTEM_START, ENGINE_RUN, SHUTDOWNS}), false},
    {"desktop smaller than the content window", {{"BackgroundWindow", "1"}, {"DefaultWidth", "100000"}}, "", 1,
     {{2, "User OS settings error.", title}}, SYSTEM_START, false},
    {"graphics device", {{"DefaultWidth", "0"}}, "", 1, {{2, "Graphics device error.", title}}, windowStart, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_sqTrace.clear();
    g_sqBoxes.clear();
    // The cases share one process, so a value such as RequireResources from the row before must
    // not carry over into this run.
    R0SystemConfigReset();
    SqSetScreenSaverActive(1);
    // The table is const, so the power setting is added to a copy; every row needs it for the
    // checks on restored settings to mean anything.
    SqSettings config = c.config;
    config.push_back({"DisablePowerSaving", "1"});
    SqWriteProgramIni(config, c.sections);
    EXPECT_EQ(Run(), c.exitCode);
    EXPECT_EQ(g_sqBoxes, c.boxes);
    EXPECT_EQ(Traced(), c.traced);
    EXPECT_EQ(EngineWindow() != nullptr, c.windowLeft);
    // Comes after the check on the window, which it would spoil, and before the next run, which
    // could take a leftover window for another running instance.
    R0WindowsDestroy();
    EXPECT_NE(SqScreenSaverActive(), 0);
    EXPECT_NE(lowPowerActive(), 0);
  }
}

// Plays the first instance with a plain window of the engine's class and title, the pair
// EngineWindow searches for. The run must give way to it: exit code 0, no box, no line after the
// system start, and this window in front.
TEST_F(StartupTest, ASecondInstanceBringsTheFirstToTheFrontAndEndsWithZeroWithoutABox) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "BF Engine";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND first = CreateWindowExA(0, "BF Engine", SqProgramTitle().c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(first, nullptr);

  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(g_sqBoxes.empty());
  EXPECT_EQ(Traced(), SYSTEM_START);
  EXPECT_EQ(EngineWindow(), first);
  EXPECT_EQ(GetForegroundWindow(), first);
  // The settings were never touched: the other instance holds them.
  EXPECT_NE(SqScreenSaverActive(), 0);

  // The window has to go first, since a class cannot be unregistered while a window of it exists,
  // and the class name would then stay taken in this module for later tests.
  DestroyWindow(first);
  UnregisterClassA("BF Engine", windowClass.hInstance);
}

}  // namespace
