// A fixture for tests that start the system layer inside the test program:
// the program's INI file written per test, the trace and every message box
// captured, the screen-saver setting and the engine's records put back.
#pragma once
#include "R0Debug.h"
#include "SqQuietBoxes.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0SystemError.h"
#include "GrGraphicsManager.h"
#include "MgMessageManager.h"
#include "MpModuleList.h"
#include "R0Window.h"
#include "RsEngineManager.h"
#include "ScScriptingManager.h"
#include "SqHeapCheck.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct SqBox {
  int kind;
  std::string text, caption;
  bool operator==(const SqBox&) const = default;
};

inline std::vector<std::string> g_sqTrace;
inline std::vector<SqBox> g_sqBoxes;

// Kept in the global heap: a trace may come while the caller works in a
// level heap that is reset later.
inline void SqTraceSink(const char* line) {
  SqScopedHeapId global(R0_HEAP_GLOBAL);
  g_sqTrace.push_back(line);
}

inline int SqBoxHook(int kind, const char* text, const char* caption) {
  SqScopedHeapId global(R0_HEAP_GLOBAL);  // a box may come while a level heap is the caller's
  g_sqBoxes.push_back({kind, text, caption});
  return IDOK;
}

// Back to no level after a test that activated one: the level's messages
// and module lists dropped, both slots empty, the caller on the global heap
// and both level heaps released.
// The graphics manager's level state lives in the level's heap: it goes
// before the heap does.
inline void SqUnloadGraphics() {
  if (!GrGraphicsManagerIsActive()) return;
  SqScopedHeapId level(RsLevelGetActiveHeap());
  GrGraphicsManagerUnload();
}

inline void SqResetLevels() {
  SqUnloadGraphics();
  MgMessageManagerResetLevel();
  MpModuleList::ShutDown();
  ScScriptingManager::Init();  // its level contexts live in the heaps reset below
  RsLevelResetAll();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0MemoryResetHeap(R0_HEAP_LEVEL1);
  R0MemoryResetHeap(R0_HEAP_LEVEL2);
}

// The trace lines that begin with one of the prefixes, without their newline.
inline std::vector<std::string> SqTraceLines(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> lines;
  for (const std::string& line : g_sqTrace)
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(0, line.find('\n')));
  return lines;
}

inline bool SqTraced(const std::string& line) {
  for (const std::string& traced : g_sqTrace)
    if (traced == line + "\n") return true;
  return false;
}

inline int SqScreenSaverActive() {
  BOOL active = FALSE;
  return SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) ? (active ? 1 : 0) : -1;
}

inline void SqSetScreenSaverActive(int active) { SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active, nullptr, 0); }

// The program's title: its file name without folder and extension.
inline std::string SqProgramTitle() {
  std::string path = SqProgramPath();
  std::string name = path.substr(path.rfind('\\') + 1);
  return name.substr(0, name.rfind('.'));
}

// Settings that keep a test from waiting: windowed in a frame, no
// resolution switch, no pause or minimising in the background.
typedef std::vector<std::pair<std::string, std::string>> SqSettings;

inline const SqSettings SQ_QUIET_CONFIG = {
  {"FullScreen", "0"},        {"ResolutionSwitch", "0"}, {"Borderless", "0"},     {"PauseInBackground", "0"},
  {"MinInBackground", "0"},   {"DisableTaskKeys", "0"},  {"DefaultWidth", "640"}, {"DefaultHeight", "480"},
};

// The program's INI file: section R0SystemConfig with the quiet settings,
// each replaced by the test's value of the same key, then the test's own
// keys and sections.
inline void SqWriteProgramIni(const SqSettings& config = {}, const std::string& moreSections = "") {
  SqSettings merged = SQ_QUIET_CONFIG;
  for (const auto& [key, value] : config) {
    bool replaced = false;
    for (auto& entry : merged)
      if (entry.first == key) entry.second = value, replaced = true;
    if (!replaced) merged.push_back({key, value});
  }
  std::string text = "[R0SystemConfig]\r\n";
  for (const auto& [key, value] : merged) text += key + "=" + value + "\r\n";
  SqWriteFile(SqProgramIni(), text + moreSections);
}

// Messages left for this thread, the quit message of a destroyed window among them.
inline void SqDrainMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

class SqSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_sqTrace.clear();
    g_sqBoxes.clear();
    R0DebugSetSink(SqTraceSink);
    R0SystemSetMessageBoxHook(SqBoxHook);
    R0SystemConfigReset();
    R0SystemClearEventListeners();
    m_screenSaver = SqScreenSaverActive();
    SqWriteProgramIni();
  }

  void TearDown() override {
    if (g_R0SystemState.mainWindow) R0SystemShutDown();
    SqDrainMessages();
    R0DebugSetSink(nullptr);
    R0SystemSetMessageBoxHook(SqUnexpectedBox);
    R0SystemClearEventListeners();
    DeleteFileA(SqProgramIni().c_str());
    R0SystemConfigReset();
    g_R0SystemState = {};
    if (m_screenSaver >= 0) SqSetScreenSaverActive(m_screenSaver);
  }

private:
  int m_screenSaver = -1;
};
