// The real program under Wine: a copy of Sumquest.exe under a name of the
// test's own, with an INI file beside it, started as a separate process.
#include "SqTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const DWORD PATIENCE = 120000;  // milliseconds; an emulated machine is slow to start a program

struct FoundWindow {
  DWORD processId;
  const char* className;
  std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM parameter) {
  FoundWindow* search = reinterpret_cast<FoundWindow*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if ((!search->processId || owner == search->processId) && std::string(name) == search->className)
    search->windows.push_back(window);
  return TRUE;
}

std::vector<HWND> topWindows(DWORD processId, const char* className) {
  FoundWindow search = {processId, className, {}};
  EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
  return search.windows;
}

// Lines the program's frame profile holds so far: one a frame.
size_t profileLines(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  std::string text(1 << 20, '\0');
  DWORD read = 0;
  ReadFile(file, text.data(), DWORD(text.size()), &read, nullptr);
  CloseHandle(file);
  return size_t(std::count(text.begin(), text.begin() + read, '\n'));
}

std::string textOf(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

BOOL CALLBACK collectTexts(HWND child, LPARAM parameter) {
  reinterpret_cast<std::vector<std::string>*>(parameter)->push_back(textOf(child));
  return TRUE;
}

// The texts of the message boxes a process shows, for a failure's message.
std::string boxTexts(const PROCESS_INFORMATION& process) {
  std::string all;
  for (HWND box : topWindows(process.dwProcessId, "#32770")) {
    std::vector<std::string> texts;
    EnumChildWindows(box, collectTexts, reinterpret_cast<LPARAM>(&texts));
    for (const std::string& text : texts) all += " [" + text + "]";
  }
  return all.empty() ? "; no message box" : "; message box:" + all;
}

// The smallest global archive, typed from the archive's layout: one
// big-endian level table whose only level is the start and the global
// level and lists no files.
std::string globalArchive() {
  const uint8_t bytes[] = {
    'F', 'O', 'R', 'M', 0, 0, 0, 80, 'L', 'v', 'F', 'm',                   // chunk: 4 + 20 + 56 bytes
    'L', 'v', 'F', 'm', 0, 0, 0, 0, 0x10, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 56,  // form head: version 2.0, pool 1
    'L', 'v', 'F', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 20,     // table head, one entry at 20
    0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                          // start and global; channels; graphics
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,              // colour; no files
  };
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_folder = SqTestFolder("sqprogram");
    ASSERT_TRUE(CreateDirectoryA(m_folder.c_str(), nullptr));
    m_name = "SqProgram" + std::to_string(GetCurrentProcessId());
    m_exe = m_folder + "\\" + m_name + ".exe";
    std::string built = SqProgramFolder() + "\\..\\game\\Sumquest.exe";
    ASSERT_TRUE(CopyFileA(built.c_str(), m_exe.c_str(), FALSE)) << built;
  }

  void TearDown() override {
    for (PROCESS_INFORMATION& p : m_started) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(p.hProcess, 99);
      WaitForSingleObject(p.hProcess, PATIENCE);
      CloseHandle(p.hProcess);
      CloseHandle(p.hThread);
    }
    SqRemoveTree(m_folder);
  }

  // Windowed in a frame at 640 x 480, and nothing that waits in the background.
  void WriteIni(const std::string& more = "") {
    SqWriteFile(m_folder + "\\" + m_name + ".ini",
                "[R0SystemConfig]\r\nResolutionSwitch=0\r\nBorderless=0\r\nPauseInBackground=0\r\n"
                "MinInBackground=0\r\nDisableTaskKeys=0\r\nDefaultWidth=640\r\nDefaultHeight=480\r\n" +
                    more);
  }

  PROCESS_INFORMATION Start() {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string line = "\"" + m_exe + "\"";
    EXPECT_TRUE(CreateProcessA(m_exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, m_folder.c_str(),
                               &startup, &process));
    if (process.hProcess) m_started.push_back(process);
    return process;
  }

  // The first top-level window of that class the process shows, or null.
  // A window exists before it is set up and shown: only a visible one counts.
  static HWND WaitForWindow(const PROCESS_INFORMATION& process, const char* className) {
    for (DWORD waited = 0; waited < PATIENCE; waited += 100) {
      for (HWND window : topWindows(process.dwProcessId, className))
        if (IsWindowVisible(window)) return window;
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

  std::string m_folder, m_name, m_exe;
  std::vector<PROCESS_INFORMATION> m_started;
};

// With a global archive beside it, which it loads with the progress display.
TEST_F(ProgramTest, ItOpensOneWindowRunsItsFramesRefusesASecondInstanceAndEndsOnACloseRequest) {
  WriteIni();
  SqWriteFile(m_folder + "\\BFResource.bfr", globalArchive());
  // The first instance writes a line to this file at the end of every frame.
  std::string profile = m_folder + "\\frames.txt";
  SetEnvironmentVariableA("SQ_FRAME_PROFILE", profile.c_str());
  PROCESS_INFORMATION first = Start();
  SetEnvironmentVariableA("SQ_FRAME_PROFILE", nullptr);
  HWND window = WaitForWindow(first, "BF Engine");
  ASSERT_NE(window, nullptr) << "no main window";
  EXPECT_EQ(textOf(window), m_name);
  DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
  EXPECT_EQ(style & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN), DWORD(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
  RECT client = {};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  // The program carries its icon as resource 102.
  HMODULE image = LoadLibraryExA(m_exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(FindResourceA(image, MAKEINTRESOURCEA(102), MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
  FreeLibrary(image);

  PROCESS_INFORMATION second = Start();
  EXPECT_EQ(ExitCode(second), 0u);
  std::vector<HWND> engines = topWindows(0, "BF Engine");
  EXPECT_EQ(std::count_if(engines.begin(), engines.end(), [&](HWND w) { return textOf(w) == m_name; }), 1);
  EXPECT_TRUE(topWindows(second.dwProcessId, "#32770").empty());

  size_t frames = 0;
  for (DWORD waited = 0; waited < PATIENCE && (frames = profileLines(profile)) < 100; waited += 100) Sleep(100);
  EXPECT_GE(frames, 100u) << "the frame loop does not run" << boxTexts(first);

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(first), 0u);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_GE(profileLines(profile), frames);
}

TEST_F(ProgramTest, ARequiredGlobalArchiveThatIsMissingShowsTheResourceBoxAndEndsWithOne) {
  WriteIni("RequireResources=1\r\n");
  PROCESS_INFORMATION process = Start();
  HWND box = WaitForWindow(process, "#32770");
  ASSERT_NE(box, nullptr) << "no error box";
  EXPECT_EQ(textOf(box), m_name);
  std::vector<std::string> texts;
  EnumChildWindows(box, collectTexts, reinterpret_cast<LPARAM>(&texts));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Resource I/O error."), texts.end()) << boxTexts(process);
  HWND owner = GetWindow(box, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  char ownerClass[64] = "";
  GetClassNameA(owner, ownerClass, sizeof ownerClass);
  EXPECT_STREQ(ownerClass, "BF Engine");

  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ExitCode(process), 1u);
  EXPECT_FALSE(IsWindow(owner));
}


}  // namespace
