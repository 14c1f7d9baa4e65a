// The program's run inside the test program, WinMain with the game's own
// callbacks and registry: where the start and stop callbacks come in the
// engine's start-up and shutdown, the card check's box and the quit at the
// first frame, level 0's procedure, and the video settings overridden for
// the run only (in scratch keys).
#include "GameGlobals.h"
#include "GameStart.h"
#include "SnStandIn.h"
#include "SqSystemTest.h"
#include "StartArchive.h"
#include "VideoSettingsSupport.h"

#include <algorithm>

namespace {

class GameRunTest : public SqSystemTest {
protected:
  void SetUp() override {
    SqSystemTest::SetUp();
    m_folder = SqTestFolder("sqgamerun");
    SqRemoveTree(m_folder);
    ASSERT_TRUE(CreateDirectoryA(m_folder.c_str(), nullptr));
    m_root = "Software\\SumquestRunTest" + std::to_string(GetCurrentProcessId());
    MediaPlayerSetKeys((m_root + "\\VideoSettings").c_str(), (m_root + "\\Backup").c_str());
    MediaPlayerSettingsReset();
    GameGlobalsReset();
  }
  void TearDown() override {
    GameGlobalsReset();
    MediaPlayerSetKeys(nullptr, nullptr);
    MediaPlayerSettingsReset();
    for (const char* key : {"\\VideoSettings", "\\Backup", ""}) RegDeleteKeyA(HKEY_CURRENT_USER, (m_root + key).c_str());
    SqRemoveTree(m_folder);
    SqSystemTest::TearDown();
  }

  std::string m_folder, m_root;
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST_F(GameRunTest, TheCallbacksComeFirstInStartUpAndShutdownAndTheCardCheckEndsTheRunAtItsFirstFrame) {
  SqWriteFile(m_folder + "\\BFResource.bfr", SqStartArchive());
  SqWriteProgramIni({}, "[R0Loc]\r\nResourcePath=" + m_folder +
                            "\r\n[Sumquest]\r\nCPUModel=Pentium2 350\r\nRADEON7000=1\r\n");
  SqWriteVideoValues(m_root + "\\VideoSettings", SqVideoBefore());

  char commandLine[] = "";
  int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
  SqDrainMessages();
  R0SoundSystemUninit();

  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_sqBoxes, (std::vector<SqBox>{
                           {2, "The application does not support the Radeon7000/RadeonVE on a Pentium II.",
                            SqProgramTitle()}}));
  std::vector<std::string> lines = SqTraceLines({"Progress --", "ShutDown --", "Init_Engine", "Uninit_Engine",
                                                 "Machine Status"});
  size_t start = IndexOf(lines, "Init_Engine... Executed.");
  ASSERT_LT(start, lines.size());
  ASSERT_GT(start, 0u);
  EXPECT_EQ(lines[start - 1], "Progress -- Starting DirectInput...");
  EXPECT_EQ(lines[start + 1], "Machine Status: Fast");
  EXPECT_EQ(lines[start + 2], "Progress -- Starting the engine managers...");
  size_t stop = IndexOf(lines, "Uninit_Engine... Executed.");
  ASSERT_LT(stop + 1, lines.size());
  EXPECT_EQ(lines[stop - 1], "ShutDown -- Quit requested...");
  EXPECT_EQ(lines[stop + 1], "ShutDown -- Physics modules...");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Uninit_Engine... Executed."), 1);

  // Level 0's procedure ran; the stop callback took the link down; the
  // settings are as they were.
  for (UtTable* table : g_GameGlobals.LevelSequenceTable) EXPECT_NE(table, nullptr);
  EXPECT_EQ(g_GameGlobals.RowIndex, -1);
  EXPECT_EQ(ZorbitTALLYPointer, nullptr);
  EXPECT_EQ(SqReadVideoValues(m_root + "\\VideoSettings"), SqVideoBefore());
  EXPECT_FALSE(SqKeyExists(m_root + "\\Backup"));
}

}  // namespace
