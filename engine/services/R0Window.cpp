// Window start-up: the single-instance check, the screen-saver and power
// settings held off for the run, the configuration reconciled with the
// desktop, the window classes and the main (and content) window.
#include "R0Window.h"

#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Input.h"
#include "R0Debug.h"
#include "R0Loc.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0SystemError.h"

#include <cstring>

// R0WindowsInit performs the start-up in a fixed order: look for a running instance, hold the
// system settings off, read and reconcile the display configuration, register classes, create the
// windows, then hand the render window to the graphics and input libraries. Each stage relies on
// the window state and configuration flags left by the ones before; windowed and backgroundMode
// choose the classes, styles and sizes. Once settings have been touched, every failure goes
// through fail, which uses the same restore and destroy functions as a normal end.
static const char MAIN_CLASS[] = "BF Engine";
static const char CONTENT_CLASS[] = "BF_CONTENT_WIN";
// Recorded in the window state as each class is registered, so that R0WindowsDestroy unregisters
// just those.
enum : uint32_t { MAIN_CLASS_BIT = 1, CONTENT_CLASS_BIT = 2 };

R0WindowState g_R0WindowState = {};

// Zeroing also forgets the saved settings, window classes and other instance, so a reset between
// start-up and restore would lose the values to put back.
void R0WindowsResetState() {
  g_R0WindowState = {};
  g_R0WindowState.windowed = 1;
  g_R0WindowState.color32 = 1;
}

static bool isWin9x() {
  uint32_t os = g_R0SystemState.osType;
  return os == R0_OS_WIN95 || os == R0_OS_WIN98 || os == R0_OS_WINME;
}

static bool configured(uint32_t flag) { return (g_R0SystemConfig.flags & flag) != 0; }

// Reads a setting, then switches it off; a value that cannot be read is
// never put back, since nobody knows what it was.
static void holdOff(UINT getAction, UINT setAction, R0SavedSetting* saved, const char* name) {
  BOOL value = FALSE;
  saved->read = SystemParametersInfoA(getAction, 0, &value, 0) ? 1 : 0;
  saved->value = value ? 1 : 0;
  if (!saved->read) R0DebugPrintf("WARNING - R0WindowsInit --> %s could not be read!\n", name);
  // The zero second argument is the off value; the zero last argument keeps the change out of the
  // user's stored profile.
  if (!SystemParametersInfoA(setAction, 0, nullptr, 0))
    R0DebugPrintf("WARNING - R0WindowsInit --> %s could not be switched off!\n", name);
}

static void putBack(UINT setAction, R0SavedSetting* saved, const char* name) {
  if (!saved->read) return;
  // Cleared before the call, so a second restore does nothing, even if this one fails.
  saved->read = 0;
  if (!SystemParametersInfoA(setAction, saved->value, nullptr, 0))
    R0DebugPrintf("WARNING - R0WindowsRestoreSettings --> %s could not be restored!\n", name);
}

void R0WindowsRestoreSettings() {
  R0WindowState& w = g_R0WindowState;
  if (w.screenSaverRunning) {
    w.screenSaverRunning = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  }
  putBack(SPI_SETSCREENSAVEACTIVE, &w.screenSaverActive, "the screen saver");
  putBack(SPI_SETLOWPOWERACTIVE, &w.lowPowerActive, "low-power mode");
  putBack(SPI_SETPOWEROFFACTIVE, &w.powerOffActive, "power-off mode");
}

// Settings the configuration does not mention are never read, so their read mark stays 0 and
// putBack skips them.
static void holdSettingsOff() {
  R0WindowState& w = g_R0WindowState;
  if (configured(R0_CONFIG_DISABLE_POWER_SAVING)) {
    holdOff(SPI_GETLOWPOWERACTIVE, SPI_SETLOWPOWERACTIVE, &w.lowPowerActive, "low-power mode");
    holdOff(SPI_GETPOWEROFFACTIVE, SPI_SETPOWEROFFACTIVE, &w.powerOffActive, "power-off mode");
  }
  if (configured(R0_CONFIG_DISABLE_SCREEN_SAVER)) {
    holdOff(SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE, &w.screenSaverActive, "the screen saver");
    // On these systems the call makes Windows believe a screen saver is running, which blocks
    // Alt+Tab and Ctrl+Alt+Del. It is recorded only when it worked, so that the restore undoes no
    // more than was done.
    if (isWin9x() && SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0)) w.screenSaverRunning = 1;
  }
}

static void switchOff(uint32_t flag, const char* name, const char* reason) {
  if (!(g_R0SystemConfig.flags & flag)) return;
  g_R0SystemConfig.flags &= ~flag;
  R0DebugPrintf("WARNING - R0WindowsInit --> %s switched off: %s.\n", name, reason);
}

// Full screen wins over everything, then the resolution switch, then an ordinary or background
// window; only that last case is checked against the desktop. Losing options are removed from the
// configuration flags themselves, so the window creation and the pump later see the reconciled
// set. It must therefore run before the classes are registered.
int R0WindowsReconcileConfig(const DEVMODEA* desktop) {
  R0SystemConfig& config = g_R0SystemConfig;
  R0WindowState& w = g_R0WindowState;
  w.windowed = 1;
  w.backgroundMode = 0;
  if (configured(R0_CONFIG_FULL_SCREEN)) {
    w.windowed = 0;
    const char* why = "the program runs full screen";
    switchOff(R0_CONFIG_RES_SWITCH, "ResolutionSwitch", why);
    switchOff(R0_CONFIG_BORDERLESS, "Borderless", why);
    // This does not stop the pause in full screen: R0SystemBeginFrame pauses for the FullScreen
    // flag as well.
    switchOff(R0_CONFIG_PAUSE_IN_BACKGROUND, "PauseInBackground", why);
    switchOff(R0_CONFIG_MINIMIZE_IN_BACKGROUND, "MinInBackground", why);
    switchOff(R0_CONFIG_BACKGROUND_WINDOW, "BackgroundWindow", why);
  } else if (configured(R0_CONFIG_RES_SWITCH)) {
    switchOff(R0_CONFIG_BACKGROUND_WINDOW, "BackgroundWindow", "the resolution is switched");
  } else {
    // The content window must fit into a main window the size of the desktop. 1024 x 768 on an 800
    // x 600 desktop fails with -11, while an equal size passes.
    if (configured(R0_CONFIG_BACKGROUND_WINDOW) &&
        (config.DefaultWidth > desktop->dmPelsWidth || config.DefaultHeight > desktop->dmPelsHeight)) {
      R0DebugPrintf("ERROR - R0WindowsInit --> the desktop is smaller than %u x %u!\n", config.DefaultWidth,
                    config.DefaultHeight);
      return -11;
    }
    // A 24-bit desktop is refused too, not only those with fewer colours.
    if (desktop->dmBitsPerPel != 16 && desktop->dmBitsPerPel != 32) {
      R0DebugPrintf("ERROR - R0WindowsInit --> a %lu-bit desktop cannot show the program in a window!\n",
                    desktop->dmBitsPerPel);
      return -11;
    }
    w.backgroundMode = configured(R0_CONFIG_BACKGROUND_WINDOW) ? 1 : 0;
  }
  // Without the flag, or with another depth, color32 keeps its earlier value, which is 1 after
  // R0WindowsResetState.
  if (configured(R0_CONFIG_BIT_DEPTH)) {
    if (config.BitDepth == 16) w.color32 = 0;
    else if (config.BitDepth == 32) w.color32 = 1;
    else R0DebugPrintf("WARNING - R0WindowsInit --> BitDepth %u ignored.\n", config.BitDepth);
  }
  // The graphics device opens windowed or full screen, and picks its depth,
  // from these two flags.
  PR_Settings* device = PR_GetSettings();
  device->windowed = uint8_t(w.windowed);
  device->color32 = uint8_t(w.color32);
  return 0;
}

static ATOM registerClass(const char* name, WNDPROC procedure, HICON icon) {
  WNDCLASSA c = {};
  c.style = CS_HREDRAW | CS_VREDRAW;
  c.lpfnWndProc = procedure;
  c.hInstance = g_R0SystemState.instance;
  c.hIcon = icon;
  c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = name;
  return RegisterClassA(&c);
}

static bool registerClasses() {
  HICON icon = nullptr;
  if (configured(R0_CONFIG_APP_ICON))
    icon = LoadIconA(g_R0SystemState.instance, MAKEINTRESOURCEA(g_R0SystemConfig.IconId));
  // Also the fallback when the configured icon cannot be loaded.
  if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);

  R0WindowState& w = g_R0WindowState;
  // In background mode the outer window takes the background procedure and the content window the
  // main one, so R0SystemMainWindowProc serves the render window in both modes.
  WNDPROC mainProcedure = w.backgroundMode ? R0SystemBackgroundWindowProc : R0SystemMainWindowProc;
  if (!registerClass(MAIN_CLASS, mainProcedure, icon)) return false;
  // Set at once, so that a failure of the second registration still unregisters the first class.
  w.classes |= MAIN_CLASS_BIT;
  if (w.backgroundMode) {
    if (!registerClass(CONTENT_CLASS, R0SystemMainWindowProc, icon)) return false;
    w.classes |= CONTENT_CLASS_BIT;
  }
  return true;
}

static HWND createMainWindow(const char* title) {
  const R0SystemConfig& config = g_R0SystemConfig;
  const R0WindowState& w = g_R0WindowState;
  bool framed = w.windowed && !configured(R0_CONFIG_BORDERLESS);
  DWORD style = framed ? WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN : WS_POPUP | WS_CLIPCHILDREN;
  DWORD exStyle = framed ? WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE : WS_EX_TOPMOST;
  // CW_USEDEFAULT lets Windows place only overlapped windows; for the pop-up style it means
  // position 0.
  int x = configured(R0_CONFIG_RES_SWITCH) ? 0 : CW_USEDEFAULT;
  int y = configured(R0_CONFIG_RES_SWITCH) ? 0 : CW_USEDEFAULT;
  // These are outer sizes. A framed window's client area comes out smaller, which
  // createRenderWindow corrects afterwards.
  int width = w.backgroundMode ? int(w.desktop.dmPelsWidth) : int(config.DefaultWidth);
  int height = w.backgroundMode ? int(w.desktop.dmPelsHeight) : int(config.DefaultHeight);
  return CreateWindowExA(exStyle, MAIN_CLASS, title, style, x, y, width, height, nullptr, nullptr,
                         g_R0SystemState.instance, nullptr);
}

// The render window: a centred content window in background-window mode,
// else the main window itself with its client area brought to the default size.
static HWND createRenderWindow(HWND main) {
  int width = int(g_R0SystemConfig.DefaultWidth), height = int(g_R0SystemConfig.DefaultHeight);
  RECT client;
  if (!GetClientRect(main, &client)) return nullptr;
  if (g_R0WindowState.backgroundMode) {
    // Centred in the main window's client area: 1280 x 720 inside 1920 x 1080 starts at 320, 180.
    return CreateWindowExA(0, CONTENT_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, (client.right - width) / 2,
                           (client.bottom - height) / 2, width, height, main, nullptr, g_R0SystemState.instance,
                           nullptr);
  }
  if (client.right == width && client.bottom == height) return main;
  RECT frame;
  if (!GetWindowRect(main, &frame)) return nullptr;
  // The window was created with the outer size width, so the frame takes width - client.right, and
  // adding that to width gives this formula. For 800 with a client of 784, the frame is 16 and the
  // new outer width 816.
  if (!MoveWindow(main, frame.left, frame.top, 2 * width - client.right, 2 * height - client.bottom, FALSE))
    return nullptr;
  return main;
}

// A failure after the settings were switched off puts them back first.
static int fail(int code) {
  R0WindowsRestoreSettings();
  R0WindowsDestroy();
  if (code) R0SystemShowError(code);
  return -1;
}

// The program's file name without folder and extension, else "BF Engine".
static void programTitle(char* title, uint32_t size) {
  strcpy(title, "BF Engine");
  uint8_t buffer[MAX_PATH];
  R0String name = {0, R0_STRING_ANSI, 0, 0, sizeof buffer, buffer};
  if (R0LocGetApplicationFileName(true, &name) && name.length) R0StringGetText(title, size, R0_STRING_ANSI, &name);
}

int R0WindowsInit(int) {
  R0WindowState& w = g_R0WindowState;
  char title[MAX_PATH];
  programTitle(title, sizeof title);

  // Both class and title must match, and the title normally comes from the program's file name, so
  // a renamed copy counts as another program. Checked before any setting is touched, which is why
  // returning directly leaves nothing to undo. The caller gets the same -1 as for a failure;
  // otherInstance tells them apart.
  if (HWND running = FindWindowA(MAIN_CLASS, title)) {
    R0DebugPrintf("NOTE - R0WindowsInit --> %s is already running.\n", title);
    w.otherInstance = running;
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
    return -1;
  }

  holdSettingsOff();

  w.desktop = {};
  w.desktop.dmSize = 148;  // the display-settings record without the panning fields
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &w.desktop)) return fail(-4);
  if (int code = R0WindowsReconcileConfig(&w.desktop)) return fail(code);
  if (!registerClasses()) return fail(0);

  HWND main = createMainWindow(title);
  if (!main) return fail(0);
  // Stored before the render window is made, so that fail can destroy the main window if that step
  // goes wrong.
  g_R0SystemState.mainWindow = main;
  HWND render = createRenderWindow(main);
  if (!render) return fail(0);
  g_R0SystemState.renderWindow = render;

  PR_SetWindow(render, g_R0SystemState.instance);
  PR_Input_SetApplicationActive(1);
  if (!PR_Input_GetModuleInstance()) PR_Input_SetModuleInstance(g_R0SystemState.instance);

  // Points into g_R0WindowState, not to a copy; R0WindowsDestroy clears the pointer.
  g_R0SystemState.desktopSettings = &w.desktop;
  BringWindowToTop(main);
  SetFocus(main);
  // In full screen the main window stays hidden at this point.
  ShowWindow(main, w.windowed ? SW_SHOWNORMAL : SW_HIDE);
  UpdateWindow(main);
  return 0;
}

// Windows go first, because a class cannot be unregistered while a window of it exists. Handles
// and class bits are cleared, so a second call finds nothing to do, and it also works on a
// half-finished start-up.
void R0WindowsDestroy() {
  R0SystemState& state = g_R0SystemState;
  if (state.mainWindow) DestroyWindow(state.mainWindow);  // takes the content window with it
  state.mainWindow = nullptr;
  state.renderWindow = nullptr;
  state.desktopSettings = nullptr;
  R0WindowState& w = g_R0WindowState;
  if (w.classes & CONTENT_CLASS_BIT) UnregisterClassA(CONTENT_CLASS, state.instance);
  if (w.classes & MAIN_CLASS_BIT) UnregisterClassA(MAIN_CLASS, state.instance);
  w.classes = 0;
}
