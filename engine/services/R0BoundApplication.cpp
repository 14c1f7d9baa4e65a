// Launching and watching processes, and the binding to one of them.
#include "R0BoundApplication.h"

#include "R0System.h"
#include "R0Window.h"

#include <cstring>

// Starts, finds and stops processes, and keeps at most one of them bound in this record. While a
// binding holds, the system state points at the record and carries the bound flag, so the pointer,
// flag and record have to change together. Binding hides the main window; there is no exit
// callback, so validation is what notices that the process has ended, unbinds it and shows the
// window again.
static R0BoundApplication s_bound = {};
static bool s_binding = false;  // a listener must not bind from inside a bind

void R0BoundApplicationReset() {
  s_bound = {};
  g_R0SystemState.boundApplication = nullptr;
  g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_BOUND_APP | R0_SYSTEM_BOUND_FOREGROUND);
}

DWORD R0SystemLaunchProcess(const char* commandLine) {
  char line[MAX_PATH * 4];
  // The buffer holds 1040 bytes, so 1039 characters is the longest command line accepted. Here, as
  // on a failed start, 0 means no process.
  if (!commandLine || strlen(commandLine) >= sizeof line) return 0;
  strcpy(line, commandLine);  // the system may write into the command line
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                      &process))
    return 0;
  // Gives the new process up to a second to become ready for input. Closing the handles afterwards
  // does not end it; callers go on with the id.
  WaitForInputIdle(process.hProcess, 1000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

void R0SystemTerminateProcess(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) return;
  TerminateProcess(process, 0);
  CloseHandle(process);
}

// A process that cannot be opened counts as not running.
int R0SystemIsProcessRunning(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (!process) return 0;
  DWORD code = 0;
  bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running ? 1 : 0;
}

namespace {
struct WindowSearch {
  DWORD processId;
  HWND found;
};
}  // namespace

static BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  RECT rect;
  // Owned windows such as dialogs, hidden ones and those without area are passed over. TRUE
  // continues the enumeration, FALSE ends it at the first match.
  if (owner != search->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) ||
      !GetWindowRect(window, &rect) || IsRectEmpty(&rect))
    return TRUE;
  search->found = window;
  return FALSE;
}

HWND R0SystemFindProcessWindow(DWORD processId) {
  WindowSearch search = {processId, nullptr};
  EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int R0SystemActivateProcessWindow(DWORD processId) {
  // The engine's own window may be hidden by a binding, and the search skips hidden windows, so it
  // is taken from the system state.
  HWND window = processId == GetCurrentProcessId() ? g_R0SystemState.mainWindow : R0SystemFindProcessWindow(processId);
  if (!window) return -1;
  ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return 0;
}

static void unbind() {
  // The binding is cleared before the listeners are told, so they already see none.
  g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_BOUND_APP | R0_SYSTEM_BOUND_FOREGROUND);
  g_R0SystemState.boundApplication = nullptr;
  s_bound = {};
  R0SystemNotifyEventListeners(R0_EVENT_APP_UNBOUND);
}

int R0SystemValidateBoundApplication(R0BoundApplication** out) {
  R0SystemState& state = g_R0SystemState;
  if (!(state.flags & R0_SYSTEM_BOUND_APP)) return -1;
  R0BoundApplication* record = state.boundApplication;
  if (record && record->processId) {
    // Binding leaves the window null, so the first validation waits here until the window appears
    // or the process ends.
    while (!record->window && R0SystemIsProcessRunning(record->processId)) {
      record->window = R0SystemFindProcessWindow(record->processId);
      if (!record->window) Sleep(0);
    }
  }
  // Checked after the wait, since the process may have ended during it.
  if (!record || !record->processId || !R0SystemIsProcessRunning(record->processId)) {
    unbind();
    if (state.mainWindow) ShowWindow(state.mainWindow, SW_RESTORE);
    return -1;
  }
  if (GetForegroundWindow() == record->window) state.flags |= R0_SYSTEM_BOUND_FOREGROUND;
  else state.flags &= ~uint32_t(R0_SYSTEM_BOUND_FOREGROUND);
  if (out) *out = record;
  return 0;
}

// Asking can itself unbind, because validation drops a process that has ended.
bool R0SystemIsBoundProcess(DWORD processId) {
  if (processId == GetCurrentProcessId()) return true;
  R0BoundApplication* record = nullptr;
  return R0SystemValidateBoundApplication(&record) == 0 && record->processId == processId;
}

int R0SystemBindApplication(DWORD processId) {
  // From here on, each way out has to clear s_binding again, or later binds would be refused.
  if (s_binding || processId == GetCurrentProcessId()) return -1;
  s_binding = true;
  R0BoundApplication* current = nullptr;
  if (R0SystemValidateBoundApplication(&current) == 0) {
    if (current->processId == processId) {
      s_binding = false;
      return 0;
    }
    unbind();
  }
  // Id 0 only releases the current binding. Going from 100 to 200 sends the unbound event first,
  // then the bound one.
  if (processId) {
    s_bound = {processId, nullptr};
    g_R0SystemState.boundApplication = &s_bound;
    g_R0SystemState.flags |= R0_SYSTEM_BOUND_APP;
    R0SystemNotifyEventListeners(R0_EVENT_APP_BOUND);
    if (g_R0SystemState.mainWindow) ShowWindow(g_R0SystemState.mainWindow, SW_HIDE);
  }
  s_binding = false;
  return 0;
}
