// Processes the program starts and the bound application: a child program
// for which the engine steps aside (hides its window) while it runs.
#pragma once
#include <windows.h>

#include <cstdint>

struct R0BoundApplication {
  DWORD processId;  // 0 none
  HWND window;      // its main window, null until found
};

// Clears the record and the binding flags (system start-up).
void R0BoundApplicationReset();

int  R0SystemBindApplication(DWORD processId);
bool R0SystemIsBoundProcess(DWORD processId);
int  R0SystemValidateBoundApplication(R0BoundApplication** out);

DWORD R0SystemLaunchProcess(const char* commandLine);
void  R0SystemTerminateProcess(DWORD processId);
int   R0SystemIsProcessRunning(DWORD processId);
HWND  R0SystemFindProcessWindow(DWORD processId);
int   R0SystemActivateProcessWindow(DWORD processId);
