// The real Sumquest.exe started as a child process, with the game's
// callbacks in it: the card check's box and quit at the first frame, the
// media player's video settings overridden while it runs and put back at
// its end, and a run killed before its end mended by the next start. The
// settings are those of the current user in the tests' own Wine prefix;
// whatever they held is put back afterwards.
#include "SqTestFiles.h"
#include "StartArchive.h"
#include "VideoSettingsSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const DWORD PATIENCE = 120000;  // milliseconds; an emulated machine is slow to start a program
const char* const VIDEO_KEY = "Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings";
const char* const BACKUP_KEY = "Software\\Sumquest\\VideoSettingsBackup";
const char* const CARD_INI = "[Sumquest]\r\nCPUModel=Pentium2 350\r\nRADEON7000=1\r\n";

struct Search {
  DWORD processId;
  const char* className;
  HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
  Search* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (owner == search->processId && std::string(name) == search->className && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM parameter) {
  char text[512] = "";
  GetWindowTextA(child, text, sizeof text);
  reinterpret_cast<std::vector<std::string>*>(parameter)->push_back(text);
  return TRUE;
}

size_t Lines(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  std::string text(1 << 16, '\0');
  DWORD read = 0;
  ReadFile(file, text.data(), DWORD(text.size()), &read, nullptr);
  CloseHandle(file);
  return size_t(std::count(text.begin(), text.begin() + read, '\n'));
}

class GameProgram : public ::testing::Test {
protected:
  void SetUp() override {
    m_userHad = SqKeyExists(VIDEO_KEY);
    m_userValues = SqReadVideoValues(VIDEO_KEY);
    m_folder = SqTestFolder("sqgame");
    ASSERT_TRUE(CreateDirectoryA(m_folder.c_str(), nullptr));
    m_name = "SqGame" + std::to_string(GetCurrentProcessId());
    m_exe = m_folder + "\\" + m_name + ".exe";
    std::string built = SqProgramFolder() + "\\..\\game\\Sumquest.exe";
    ASSERT_TRUE(CopyFileA(built.c_str(), m_exe.c_str(), FALSE)) << built;
    SqWriteFile(m_folder + "\\BFResource.bfr", SqStartArchive());
    RegDeleteKeyA(HKEY_CURRENT_USER, BACKUP_KEY);
    SqWriteVideoValues(VIDEO_KEY, SqVideoBefore());
  }
  void TearDown() override {
    for (PROCESS_INFORMATION& p : m_started) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(p.hProcess, 99);
      WaitForSingleObject(p.hProcess, PATIENCE);
      CloseHandle(p.hProcess);
      CloseHandle(p.hThread);
    }
    SqRemoveTree(m_folder);
    RegDeleteKeyA(HKEY_CURRENT_USER, BACKUP_KEY);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sumquest");
    if (m_userHad) SqWriteVideoValues(VIDEO_KEY, m_userValues);
    else RegDeleteKeyA(HKEY_CURRENT_USER, VIDEO_KEY);
  }

  // Windowed at 640 x 480, nothing waiting in the background, and the
  // test's own sections.
  PROCESS_INFORMATION Start(const std::string& ini, const std::string& profile = "") {
    SqWriteFile(m_folder + "\\" + m_name + ".ini",
                "[R0SystemConfig]\r\nResolutionSwitch=0\r\nBorderless=0\r\nPauseInBackground=0\r\n"
                "MinInBackground=0\r\nDisableTaskKeys=0\r\nDefaultWidth=640\r\nDefaultHeight=480\r\n" +
                    ini);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string line = "\"" + m_exe + "\"";
    if (!profile.empty()) SetEnvironmentVariableA("SQ_FRAME_PROFILE", profile.c_str());
    EXPECT_TRUE(CreateProcessA(m_exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, m_folder.c_str(),
                               &startup, &process));
    SetEnvironmentVariableA("SQ_FRAME_PROFILE", nullptr);
    if (process.hProcess) m_started.push_back(process);
    return process;
  }

  static HWND WaitForWindow(const PROCESS_INFORMATION& process, const char* className) {
    for (DWORD waited = 0; waited < PATIENCE; waited += 100) {
      Search search = {process.dwProcessId, className, nullptr};
      EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  static DWORD ExitCode(const PROCESS_INFORMATION& process) {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, PATIENCE), WAIT_OBJECT_0);
    DWORD code = 259;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }

  bool m_userHad = false;
  SqVideoValues m_userValues;
  std::string m_folder, m_name, m_exe;
  std::vector<PROCESS_INFORMATION> m_started;
};

// The box comes from the start callback, after the settings were
// overridden; answered, the program completes its start-up, ends at its
// first frame and puts the settings back.
TEST_F(GameProgram, TheCardCheckShowsItsBoxThenTheProgramEndsAndPutsTheVideoSettingsBack) {
  PROCESS_INFORMATION process = Start(CARD_INI);
  HWND box = WaitForWindow(process, "#32770");
  ASSERT_NE(box, nullptr) << "no box";
  std::vector<std::string> texts;
  EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&texts));
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "The application does not support the Radeon7000/RadeonVE on a Pentium II."),
            texts.end());
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoOverridden());
  EXPECT_TRUE(SqKeyExists(BACKUP_KEY));

  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ExitCode(process), 0u);
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoBefore());
  EXPECT_FALSE(SqKeyExists(BACKUP_KEY));
}

// A run killed while it shows the box leaves the settings overridden; the
// next run, which runs its frames and is closed, leaves them as the user
// had them before either.
TEST_F(GameProgram, ARunAfterOneThatWasKilledPutsBackTheVideoSettingsOfBeforeBoth) {
  PROCESS_INFORMATION killed = Start(CARD_INI);
  ASSERT_NE(WaitForWindow(killed, "#32770"), nullptr) << "no box";
  TerminateProcess(killed.hProcess, 99);
  WaitForSingleObject(killed.hProcess, PATIENCE);
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoOverridden());

  std::string profile = m_folder + "\\frames.txt";
  PROCESS_INFORMATION next = Start("", profile);
  HWND window = WaitForWindow(next, "BF Engine");
  ASSERT_NE(window, nullptr) << "no main window";
  for (DWORD waited = 0; waited < PATIENCE && Lines(profile) < 5; waited += 100) Sleep(100);
  EXPECT_GE(Lines(profile), 5u) << "the frame loop does not run";
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoOverridden());
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(next), 0u);
  EXPECT_EQ(SqReadVideoValues(VIDEO_KEY), SqVideoBefore());
  EXPECT_FALSE(SqKeyExists(BACKUP_KEY));
}

}  // namespace
