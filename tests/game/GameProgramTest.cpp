// The real Sumquest.exe started through the program runner, with the
// game's callbacks in it: their traces, the card check's box and the quit
// at the first frame, the media player's video settings overridden while it
// runs and put back at its end, and a run killed before its end mended by
// the next start. The settings are those of the current user in the tests'
// own Wine prefix; whatever they held is put back afterwards.
#include "SqProgramRunner.h"
#include "StartArchive.h"
#include "VideoSettingsSupport.h"

#include <string>
#include <vector>

namespace {

const char* const VIDEO_KEY = "Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings";
const char* const BACKUP_KEY = "Software\\Sumquest\\VideoSettingsBackup";
const char* const CARD_INI = "[Sumquest]\r\nCPUModel=Pentium2 350\r\nRADEON7000=1\r\n";
const char* const CARD_TEXT = "The application does not support the Radeon7000/RadeonVE on a Pentium II.";

// The callbacks' own lines, in the order traced.
std::vector<std::string> CallbackLines(const std::vector<std::string>& trace) {
  std::vector<std::string> lines;
  for (const std::string& line : trace)
    if (line.rfind("Init_Engine", 0) == 0 || line.rfind("Uninit_Engine", 0) == 0 ||
        line.rfind("Machine Status", 0) == 0)
      lines.push_back(line);
  return lines;
}

class GameProgram : public ::testing::Test {
protected:
  void SetUp() override {
    m_userHad = SqKeyExists(VIDEO_KEY);
    m_userValues = SqReadVideoValues(VIDEO_KEY);
    SqWriteFile(m_runner.Path("BFResource.bfr"), SqStartArchive());
    RegDeleteKeyA(HKEY_CURRENT_USER, BACKUP_KEY);
    SqWriteVideoValues(VIDEO_KEY, SqVideoBefore());
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, BACKUP_KEY);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sumquest");
    if (m_userHad) SqWriteVideoValues(VIDEO_KEY, m_userValues);
    else RegDeleteKeyA(HKEY_CURRENT_USER, VIDEO_KEY);
  }

  SqProgramRunner m_runner{"sqgame"};
  bool m_userHad = false;
  SqVideoValues m_userValues;
};

// The box comes from the start callback, after the settings were
// overridden; answered, the program completes its start-up, ends at its
// first frame and puts the settings back.
TEST_F(GameProgram, TheCardCheckShowsItsBoxThenTheProgramEndsAndPutsTheVideoSettingsBack) {
  m_runner.WriteIni(CARD_INI);
  m_runner.Start();
  ASSERT_NE(m_runner.WaitForWindow("#32770"), nullptr) << "no box" << m_runner.TraceTail();
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoOverridden());
  EXPECT_TRUE(SqKeyExists(BACKUP_KEY));
  EXPECT_TRUE(m_runner.AnswerBox(CARD_TEXT)) << ::testing::PrintToString(m_runner.BoxTexts());

  EXPECT_EQ(m_runner.ExitCode(), 0u);
  EXPECT_EQ(CallbackLines(m_runner.TraceLines()),
            (std::vector<std::string>{"Init_Engine... Executed.", "Machine Status: Fast", "Uninit_Engine... Executed."}))
      << m_runner.TraceTail();
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoBefore());
  EXPECT_FALSE(SqKeyExists(BACKUP_KEY));
}

// A run killed while it shows the box leaves the settings overridden; the
// next run, slow by its INI, runs its frames and is closed, and leaves them
// as the user had them before either.
TEST_F(GameProgram, ARunAfterOneThatWasKilledPutsBackTheVideoSettingsOfBeforeBoth) {
  m_runner.WriteIni(CARD_INI);
  PROCESS_INFORMATION killed = m_runner.Start();
  ASSERT_NE(m_runner.WaitForWindow("#32770"), nullptr) << "no box";
  TerminateProcess(killed.hProcess, 99);
  WaitForSingleObject(killed.hProcess, SqProgramRunner::PATIENCE);
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoOverridden());

  m_runner.WriteIni("[Sumquest]\r\nCPUSpeed=300\r\n");
  m_runner.Start();
  ASSERT_NE(m_runner.MainWindow(), nullptr) << "no main window" << m_runner.TraceTail();
  EXPECT_TRUE(m_runner.WaitForTrace("Machine Status: Slow")) << m_runner.TraceTail();
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoOverridden());
  EXPECT_TRUE(m_runner.Close());
  EXPECT_EQ(m_runner.ExitCode(), 0u);
  EXPECT_TRUE(m_runner.Traced("Uninit_Engine... Executed.")) << m_runner.TraceTail();
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoBefore());
  EXPECT_FALSE(SqKeyExists(BACKUP_KEY));
}

}  // namespace
