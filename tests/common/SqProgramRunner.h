// The real Sumquest.exe as a separate process: a copy under a private name
// in a folder of its own, which holds its data (archives, INI, the scripted
// input); started with its test hooks on (the trace file, the scripted
// input), then waited on by its trace lines, its windows and boxes, closed
// and read for its exit code. The folder goes when the runner does.
#pragma once
#include "SqTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class SqProgramRunner {
public:
  static constexpr DWORD PATIENCE = 120000;  // milliseconds; an emulated machine is slow to start a program

  explicit SqProgramRunner(const char* tag = "sqprogram") {
    m_folder = SqTestFolder(tag);
    CreateDirectoryA(m_folder.c_str(), nullptr);
    m_name = "SqProgram" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++Serial());
    m_exe = Path(m_name + ".exe");
    const std::string built = SqProgramFolder() + "\\..\\game\\Sumquest.exe";
    m_ready = CopyFileA(built.c_str(), m_exe.c_str(), FALSE) != 0;
    EXPECT_TRUE(m_ready) << "cannot copy " << built;
  }
  ~SqProgramRunner() {
    for (PROCESS_INFORMATION& p : m_started) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(p.hProcess, 99);
      WaitForSingleObject(p.hProcess, PATIENCE);
      CloseHandle(p.hProcess);
      CloseHandle(p.hThread);
    }
    SqRemoveTree(m_folder);
  }
  SqProgramRunner(const SqProgramRunner&) = delete;
  SqProgramRunner& operator=(const SqProgramRunner&) = delete;

  const std::string& Folder() const { return m_folder; }
  const std::string& Name() const { return m_name; }  // the window's title and the INI's name
  const std::string& Exe() const { return m_exe; }
  std::string Path(const std::string& file) const { return m_folder + "\\" + file; }
  std::string TracePath() const { return Path("trace.txt"); }

  // Windowed in a frame at 640 x 480, nothing that waits in the background,
  // then the test's lines: more keys of R0SystemConfig, then its sections.
  void WriteIni(const std::string& more = "") const {
    SqWriteFile(Path(m_name + ".ini"),
                "[R0SystemConfig]\r\nResolutionSwitch=0\r\nBorderless=0\r\nPauseInBackground=0\r\n"
                "MinInBackground=0\r\nDisableTaskKeys=0\r\nDefaultWidth=640\r\nDefaultHeight=480\r\n" +
                    more);
  }
  // The scripted input the next start runs (its commands: engine/top/R0ScriptInput.h).
  void WriteScript(const std::string& script) {
    SqWriteFile(Path("input.txt"), script);
    m_script = true;
  }
  // A further variable for the next start only (SQ_FRAME_PROFILE ...).
  void SetVariable(const std::string& name, const std::string& value) { m_variables.push_back({name, value}); }

  // Starts the program in its folder with the trace file on: the process, or
  // one with null handles when it cannot start.
  PROCESS_INFORMATION Start() {
    std::vector<std::pair<std::string, std::string>> variables = m_variables;
    variables.push_back({"SQ_TRACE_FILE", TracePath()});
    if (m_script) variables.push_back({"SQ_INPUT_SCRIPT", Path("input.txt")});
    for (const auto& v : variables) SetEnvironmentVariableA(v.first.c_str(), v.second.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string line = "\"" + m_exe + "\"";
    const bool started = m_ready && CreateProcessA(m_exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                                   m_folder.c_str(), &startup, &process);
    for (const auto& v : variables) SetEnvironmentVariableA(v.first.c_str(), nullptr);
    m_variables.clear();
    m_script = false;
    EXPECT_TRUE(started) << m_exe;
    if (started) m_started.push_back(process);
    m_process = process;
    return process;
  }

  // The trace file's lines so far.
  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines;
    const std::string text = ReadShared(TracePath());
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      start = end + 1;
    }
    return lines;
  }
  // The last lines, one a line, for a failure's message.
  std::string TraceTail(size_t count = 40) const {
    const std::vector<std::string> lines = TraceLines();
    std::string tail = "\ntrace:";
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) tail += "\n  " + lines[i];
    return tail;
  }
  bool Traced(const std::string& text) const {
    for (const std::string& line : TraceLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Until a trace line holds the text; false when the program ends or time runs out first.
  bool WaitForTrace(const std::string& text, DWORD patience = PATIENCE) const {
    for (DWORD waited = 0; waited < patience; waited += 100) {
      if (Traced(text)) return true;
      if (!m_process.hProcess || WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0) return Traced(text);
    }
    return false;
  }

  // The program's top-level windows of a class.
  std::vector<HWND> Windows(const char* className) const { return TopWindows(m_process.dwProcessId, className); }
  // The first visible one (a window exists before it is set up and shown), or null.
  HWND WaitForWindow(const char* className, DWORD patience = PATIENCE) const {
    for (DWORD waited = 0; waited < patience; waited += 100) {
      for (HWND window : Windows(className))
        if (IsWindowVisible(window)) return window;
      if (!m_process.hProcess || WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  HWND MainWindow() const { return WaitForWindow("BF Engine"); }

  // The texts in a window's children (a box's message, an edit box's text).
  static std::vector<std::string> ChildTexts(HWND window, const char* className = nullptr) {
    ChildSearch search = {className, {}};
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&search));
    return search.texts;
  }
  // The texts of the message boxes the program shows now.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> all;
    for (HWND box : Windows("#32770"))
      for (const std::string& text : ChildTexts(box)) all.push_back(text);
    return all;
  }
  // Presses OK on a shown box that holds the text; false when none does.
  bool AnswerBox(const std::string& text) const {
    for (HWND box : Windows("#32770"))
      for (const std::string& shown : ChildTexts(box))
        if (shown.find(text) != std::string::npos) return PostMessageA(box, WM_COMMAND, IDOK, 0) != 0;
    return false;
  }

  // Asks the main window to close, as its close box does.
  bool Close() const {
    HWND window = MainWindow();
    return window && PostMessageA(window, WM_CLOSE, 0, 0);
  }
  // Waits for the program to end: its exit code, or 259 when it does not end.
  DWORD ExitCode(const PROCESS_INFORMATION& process) const {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, PATIENCE), WAIT_OBJECT_0) << "the program does not end";
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
  DWORD ExitCode() const { return ExitCode(m_process); }

  // A window's text; asked of the window itself, as for another process's
  // control the system gives only the text it was made with.
  static std::string TextOf(HWND window) {
    wchar_t wide[1024] = L"";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, 5000, &length))
      GetWindowTextW(window, wide, 1024);
    char text[4096] = "";
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
  }
  // Top-level windows of a class, of one process (any with 0).
  static std::vector<HWND> TopWindows(DWORD processId, const char* className) {
    WindowSearch search = {processId, className, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.windows;
  }
  // A file the program may still be writing.
  static std::string ReadShared(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
  }

private:
  struct ChildSearch {
    const char* className;
    std::vector<std::string> texts;
  };
  static BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
    ChildSearch* search = reinterpret_cast<ChildSearch*>(parameter);
    char name[64] = "";
    GetClassNameA(child, name, sizeof name);
    if (!search->className || lstrcmpiA(name, search->className) == 0) search->texts.push_back(TextOf(child));
    return TRUE;
  }
  struct WindowSearch {
    DWORD processId;
    const char* className;
    std::vector<HWND> windows;
  };
  static BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if ((!search->processId || owner == search->processId) && lstrcmpA(name, search->className) == 0)
      search->windows.push_back(window);
    return TRUE;
  }
  static int& Serial() {
    static int serial = 0;
    return serial;
  }

  std::string m_folder, m_name, m_exe;
  bool m_ready = false, m_script = false;
  std::vector<std::pair<std::string, std::string>> m_variables;
  PROCESS_INFORMATION m_process = {};
  std::vector<PROCESS_INFORMATION> m_started;
};
