// Processes and the bound application: running checks, refusals, and a
// real child program for which the main window steps aside.
#include "R0BoundApplication.h"
#include "SqSystemTest.h"

namespace {

class BoundApplicationTest : public SqSystemTest {};

// The listener is handed over as a plain function, so what it hears has to live at file scope.
// Entries stay until cleared.
std::vector<int> g_events;
int recordEvent(int event) {
  g_events.push_back(event);
  return 0;
}

TEST_F(BoundApplicationTest, TheOwnProcessRunsAndCannotBeBound) {
  R0BoundApplicationReset();
  DWORD own = GetCurrentProcessId();
  EXPECT_EQ(R0SystemIsProcessRunning(own), 1);
  EXPECT_EQ(R0SystemIsProcessRunning(0xFFFFFFF0u), 0);
  EXPECT_EQ(R0SystemBindApplication(own), -1);
  // Id 0 is accepted but leaves R0_SYSTEM_BOUND_APP clear, so a result of 0 alone does not mean
  // that a program is bound.
  EXPECT_EQ(R0SystemBindApplication(0), 0);
  EXPECT_EQ(g_R0SystemState.flags & R0_SYSTEM_BOUND_APP, 0u);
  // With nothing bound, the calling process itself counts as the bound one.
  EXPECT_TRUE(R0SystemIsBoundProcess(own));
  EXPECT_FALSE(R0SystemIsBoundProcess(own + 4));
  R0BoundApplication* record = nullptr;
  EXPECT_EQ(R0SystemValidateBoundApplication(&record), -1);
  EXPECT_EQ(R0SystemLaunchProcess("no-such-program-here.exe"), 0u);
}

TEST_F(BoundApplicationTest, ABoundProgramHidesTheMainWindowUntilItEnds) {
  SqWriteProgramIni();
  ASSERT_EQ(R0SystemInit(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL), 0);
  DWORD child = R0SystemLaunchProcess("notepad.exe");
  // The skip returns from the test here, before the listener is registered or anything is bound.
  if (!child) GTEST_SKIP() << "no notepad.exe to bind to";
  R0SystemAddEventListener(recordEvent);
  g_events.clear();

  EXPECT_EQ(R0SystemBindApplication(child), 0);
  EXPECT_FALSE(IsWindowVisible(g_R0SystemState.mainWindow));
  R0BoundApplication* record = nullptr;
  EXPECT_EQ(R0SystemValidateBoundApplication(&record), 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->processId, child);
  EXPECT_NE(record->window, nullptr);
  EXPECT_EQ(R0SystemFindProcessWindow(child), record->window);
  EXPECT_TRUE(R0SystemIsBoundProcess(child));
  EXPECT_EQ(R0SystemBindApplication(child), 0);  // the same program again changes nothing

  R0SystemTerminateProcess(child);
  // Ending a process takes time, so this polls for up to 100 * 50 ms = 5 s. Validating earlier
  // could still find the program alive.
  for (int i = 0; i < 100 && R0SystemIsProcessRunning(child); ++i) Sleep(50);
  EXPECT_EQ(R0SystemValidateBoundApplication(&record), -1);
  // The second bind of the same child added no event: there is one APP_BOUND, then one
  // APP_UNBOUND.
  EXPECT_EQ(g_events, (std::vector<int>{R0_EVENT_APP_BOUND, R0_EVENT_APP_UNBOUND}));
  EXPECT_TRUE(IsWindowVisible(g_R0SystemState.mainWindow));
  EXPECT_EQ(g_R0SystemState.flags & (R0_SYSTEM_BOUND_APP | R0_SYSTEM_BOUND_FOREGROUND), 0u);
}

}  // namespace
