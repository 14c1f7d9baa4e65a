// The system layer's state record and its start-up and shutdown: the
// platform services brought up one by one before the engine runs, and put
// away again in reverse order when it stops.
#pragma once
#include <windows.h>

#include <cstdint>

enum : uint32_t {
  R0_SYSTEM_ACTIVE = 0x1,
  R0_SYSTEM_ACTIVATION_CHANGED = 0x2,
  R0_SYSTEM_QUIT = 0x8,
  R0_SYSTEM_MEMORY = 0x10,
  R0_SYSTEM_SOUND = 0x20,
  R0_SYSTEM_UNICODE = 0x40,
  R0_SYSTEM_LOCATIONS = 0x80,
  R0_SYSTEM_GRAPHICS = 0x100,
  R0_SYSTEM_MODAL_TEXTURE = 0x1000,
  R0_SYSTEM_BOUND_APP = 0x4000,
  R0_SYSTEM_BOUND_FOREGROUND = 0x8000,
};

enum : uint32_t {
  R0_OS_UNKNOWN = 0,
  R0_OS_WINNT = 1,
  R0_OS_WIN32S = 2,
  R0_OS_WIN95 = 4,
  R0_OS_WIN98 = 8,
  R0_OS_WINME = 16,
};

struct R0BoundApplication;

struct R0SystemState {
  uint32_t flags;
  uint32_t osType;
  HWND mainWindow;
  HWND renderWindow;  // the content window in background-window mode, else the main window
  HINSTANCE instance;
  DEVMODEA* desktopSettings;
  DEVMODEA* programSettings;  // set by the graphics device start
  R0BoundApplication* boundApplication;
};

extern R0SystemState g_R0SystemState;
// The application context word handed to the game's callbacks and managers.
extern uint32_t R0AppContext;

int      R0SystemInit(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
int      R0SystemShutDown();
uint32_t R0GetOSType();
void     R0SystemBeep();  // 750 Hz for 300 ms, or the beep hook
// A hook, when set, is called instead of the system's beep, so that tests
// can count beeps. Null beeps again.
typedef void (*R0BeepHook)();
void R0SystemSetBeepHook(R0BeepHook hook);
