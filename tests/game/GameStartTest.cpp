// The start and stop callbacks over the program's INI file: the developer
// switch, the machine speed, the card check with its box and quit request,
// their traces, and what the stop callback takes down.
#include "GameGlobals.h"
#include "GameStart.h"
#include "MediaPlayerSettings.h"
#include "SqSystemTest.h"
#include "ZorbitTALLY.h"

namespace {

// The mixed case matters: the table's row with "zq9x" differs from this code in case alone.
const char* const CODE = "Zq9x";  // the tests' developer code
const char* const CARD_TEXT = "The application does not support the Radeon7000/RadeonVE on a Pentium II.";

// Runs the two callbacks directly, without WinMain. The process id in the registry path keeps test
// programs that run at the same time out of each other's keys.
class GameStartTest : public SqSystemTest {
protected:
  void SetUp() override {
    SqSystemTest::SetUp();
    m_root = "Software\\SumquestStartTest" + std::to_string(GetCurrentProcessId());
    // The keys are redirected before any callback runs, so that a start overrides scratch settings
    // and not the media player's own.
    MediaPlayerSetKeys((m_root + "\\VideoSettings").c_str(), (m_root + "\\Backup").c_str());
    GameSetDeveloperCode(CODE);
    GameGlobalsReset();
  }
  void TearDown() override {
    GameGlobalsReset();
    GameSetDeveloperCode(nullptr);
    MediaPlayerSetKeys(nullptr, nullptr);
    MediaPlayerSettingsReset();
    // RegDeleteKeyA refuses a key that still has subkeys, so the child goes before its root.
    RegDeleteKeyA(HKEY_CURRENT_USER, (m_root + "\\Backup").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, m_root.c_str());
    SqSystemTest::TearDown();
  }
  std::string m_root;
};

TEST_F(GameStartTest, TheIniSwitchesDeveloperModeSlowMachineAndTheCardCheck) {
  struct Case {
    const char* ini;
    bool developer, slow, card;
  };
  // Each row gives an INI text and the three results expected of it. The slow limit is 495 unless
  // the INI names one: 700 counts as slow only because SlowCPUSpeed raises the limit to 800. The
  // model is matched at its start and without regard to case, so "pentium2 400" passes and "Intel
  // Pentium2" does not, and the card check also needs RADEON7000 to be 1.
  const Case cases[] = {
      {"", false, false, false},
      {"[DEBUGKEY]\r\nDebugOn=Zq9x\r\n", true, false, false},
      {"[DEBUGKEY]\r\nDebugOn=zq9x\r\n", false, false, false},  // compared with case
      {"[DEBUGKEY]\r\nDebugOn=Yo\r\n", false, false, false},
      {"[Sumquest]\r\nCPUSpeed=495\r\n", false, false, false},  // equal is not slow
      {"[Sumquest]\r\nCPUSpeed=494\r\n", false, true, false},
      {"[Sumquest]\r\nCPUSpeed=700\r\n[WinSumquest]\r\nSlowCPUSpeed=800\r\n", false, true, false},
      {"[Sumquest]\r\nCPUSpeed=3000000000\r\n", false, false, false},  // unsigned: not below 495
      {"[Sumquest]\r\nCPUModel=pentium2 400\r\nRADEON7000=1\r\n", false, false, true},
      {"[Sumquest]\r\nCPUModel=PENTIUM2\r\nRADEON7000=1\r\n", false, false, true},
      {"[Sumquest]\r\nCPUModel=Pentium2\r\nRADEON7000=0\r\n", false, false, false},
      {"[Sumquest]\r\nCPUModel=Pentium2\r\n", false, false, false},  // 1000 by default
      {"[Sumquest]\r\nCPUModel=Intel Pentium2\r\nRADEON7000=1\r\n", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    SqWriteProgramIni({}, c.ini);
    // Globals, traces and boxes outlive a pass of the loop; without these resets a row would be
    // judged by the results of the rows before it.
    GameGlobalsReset();
    g_sqTrace.clear();
    g_sqBoxes.clear();
    // The state starts zeroed, so a quit flag found afterwards was set by the start callback.
    R0SystemState state = {};
    Init_Engine(&state, nullptr);
    EXPECT_EQ(DeveloperMode, c.developer);
    EXPECT_EQ(SlowMachine, c.slow);
    EXPECT_EQ((state.flags & R0_SYSTEM_QUIT) != 0, c.card);
    // Stops the test on a wrong count, since the first box is read below.
    ASSERT_EQ(g_sqBoxes.size(), c.card ? 1u : 0u);
    if (c.card) {
      EXPECT_EQ(g_sqBoxes[0].kind, 2);
      EXPECT_EQ(g_sqBoxes[0].text, CARD_TEXT);
    }
    EXPECT_EQ(SqTraceLines({"Init_Engine", "Machine Status"}),
              (std::vector<std::string>{"Init_Engine... Executed.", c.slow ? "Machine Status: Slow"
                                                                           : "Machine Status: Fast"}));
    // The developer code must not appear in any trace line, not even for the row whose INI holds
    // it.
    for (const std::string& line : g_sqTrace) EXPECT_EQ(line.find(CODE), std::string::npos) << line;
    // Each start is paired with a stop, which puts the video settings back before the next row
    // overrides them.
    Uninit_Engine(&state, nullptr);
  }
}

// Without a code of the build, no INI text switches developer mode on, not
// even an empty one.
TEST_F(GameStartTest, WithoutADeveloperCodeThereIsNoDeveloperMode) {
  GameSetDeveloperCode("");
  // The second text is the one that switches developer mode on in the table above, where the code
  // is set.
  for (const char* ini : {"[DEBUGKEY]\r\nDebugOn=\r\n", "[DEBUGKEY]\r\nDebugOn=Zq9x\r\n"}) {
    SqWriteProgramIni({}, ini);
    R0SystemState state = {};
    Init_Engine(&state, nullptr);
    EXPECT_FALSE(DeveloperMode) << ini;
    Uninit_Engine(&state, nullptr);
  }
}

TEST_F(GameStartTest, TheStopCallbackDeletesTheLinkAndTraces) {
  ZorbitTALLYPointer = new ZorbitTALLY;
  // The callback runs here with a null state and no start before it, so it may rely on neither. It
  // owns the link and deletes it, so the test must not.
  Uninit_Engine(nullptr, nullptr);
  EXPECT_EQ(ZorbitTALLYPointer, nullptr);
  EXPECT_EQ(SqTraceLines({"Uninit_Engine"}), std::vector<std::string>{"Uninit_Engine... Executed."});
}

}  // namespace
