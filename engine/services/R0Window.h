// The main window: its start-up with the single-instance check and the
// configuration reconciled with the desktop, the screen-saver and power
// settings held off while the program runs, the window procedures, the
// per-frame message pump, system-event listeners, the cursor.
#pragma once
#include <windows.h>

#include <cstdint>

// A setting switched off for the run; only a value that was read is put back.
struct R0SavedSetting {
  uint32_t read;
  UINT value;
};

struct R0WindowState {
  DEVMODEA desktop;             // the desktop's display settings read at start-up
  uint32_t windowed;            // 1 unless FullScreen; shared with the graphics device
  uint32_t color32;             // 1 for 32-bit colour, 0 for 16 (BitDepth)
  uint32_t backgroundMode;      // the render window is a content window inside the main one
  R0SavedSetting screenSaverActive;
  R0SavedSetting lowPowerActive;
  R0SavedSetting powerOffActive;
  uint32_t screenSaverRunning;  // set on Windows 95, 98 and Me; cleared again at the end
  uint32_t cursorOverBackground;
  int32_t cursorCounter;        // 0 shown; non-zero: the program has hidden the cursor
  HWND otherInstance;           // the window of a running instance found at start-up
  uint32_t classes;             // bit 0 "BF Engine", bit 1 "BF_CONTENT_WIN" registered
};

extern R0WindowState g_R0WindowState;

// Puts the window state back to its start (called by system start-up).
void R0WindowsResetState();

int R0WindowsInit(int showCommand);
// Reconciles R0SystemConfig with the desktop's display settings and fills
// the window mode of the window state: 0, or the error code to show (-11).
int R0WindowsReconcileConfig(const DEVMODEA* desktop);
// Puts back the screen-saver and power values switched off at start-up.
void R0WindowsRestoreSettings();
// Destroys the windows, unregisters their classes, clears the handles.
void R0WindowsDestroy();

LRESULT CALLBACK R0SystemMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK R0SystemBackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT R0SystemDefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What WM_ACTIVATE does without a bound application.
void R0SystemActivate(HWND window, WPARAM wParam);

int R0SystemBeginFrame();

// Minimum frame time the pump paces to, in ticks of the 3D library's timer
// (120 a second).
extern float g_R0MinFrameTime;
uint32_t R0SystemGetMinFrameTime();  // whole milliseconds
void     R0SystemSetMinFrameTime(uint32_t milliseconds);
void     R0SystemResetMinFrameTime();

typedef int (*R0SystemEventListener)(int event);
enum { R0_EVENT_PAUSED = 1, R0_EVENT_RESUMED = 2, R0_EVENT_APP_BOUND = 3, R0_EVENT_APP_UNBOUND = 4 };
int R0SystemAddEventListener(R0SystemEventListener listener);
int R0SystemRemoveEventListener(R0SystemEventListener listener);
int R0SystemNotifyEventListeners(int event);
void R0SystemClearEventListeners();

uint32_t R0SystemIsActive();
int      R0SystemGetWindowMetric(int code);
int      R0SystemShowCursor();
int      R0SystemHideCursor();
