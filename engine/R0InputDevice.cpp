// The device table and the devices' spine: the windowed mouse read from the
// render window's messages, and the low-level keyboard hook that swallows
// the task-switch keys while the program is active.
#include "R0InputDevice.h"

#include "R0Debug.h"
#include "R0System.h"
#include "R0SystemConfig.h"

// Routes init, update and shutdown calls by device id through a table of function pointers. Mouse
// messages gather in one half of the mouse state, and the per-frame update copies them to the half
// the getters read. The keyboard part installs a system-wide hook at init and removes it at
// shutdown; the hook procedure decides for each key whether to swallow it.
static int  noInit(uint32_t) { return 0; }
static void noUpdate(uint32_t) {}
static void noShutdown() {}

// Rows without an initialiser are zero-filled, so ids 4 to 31 hold null pointers. Row 0 has
// do-nothing functions and counts as a present device.
static const R0DeviceEntry s_devices[R0_DEVICE_COUNT] = {
  {noInit, noUpdate, noShutdown},
  {R0MouseInit, R0MouseUpdate, R0MouseShutDown},
  {R0KeyboardInit, R0KeyboardUpdate, R0KeyboardShutDown},
  {R0JoyPadInit, R0JoyPadUpdate, R0JoyPadShutDown},
};

const uint32_t g_R0DeviceList[] = {R0_DEVICE_MOUSE, R0_DEVICE_KEYBOARD, R0_DEVICE_JOYPAD};
const uint32_t g_R0DeviceListCount = 3;

// Only init is tested, so a filled row must supply all three functions; the callers use update and
// shutdown unchecked.
static const R0DeviceEntry* entry(uint32_t id) {
  if (id >= R0_DEVICE_COUNT || !s_devices[id].init) return nullptr;
  return &s_devices[id];
}

int R0DeviceInit(uint32_t id, uint32_t word) {
  const R0DeviceEntry* device = entry(id);
  return device ? device->init(word) : 0;
}

void R0DeviceUpdate(uint32_t id, uint32_t word) {
  if (const R0DeviceEntry* device = entry(id)) device->update(word);
}

void R0DeviceShutDown(uint32_t id) {
  if (const R0DeviceEntry* device = entry(id)) device->shutdown();
}

static bool fullScreen() { return (g_R0SystemConfig.flags & R0_CONFIG_FULL_SCREEN) != 0; }

// Mouse ----------------------------------------------------------------------

static struct {
  int state;  // 0 not initialised, 2 initialised
  int x, y, buttons;
  int messageX, messageY, messageButtons;
} s_mouse;

// Gives 2 when the mouse is ready. In full screen the state stays 0, which makes updates and
// window messages do nothing.
int R0MouseInit(uint32_t) {
  if (s_mouse.state) return s_mouse.state;
  s_mouse = {};
  if (fullScreen()) {
    // Full screen reads the mouse through DirectInput, which the input layer has not reached yet.
    R0DebugPrintf("WARNING: R0MouseInit - Failed to initialize mouse input interface.\n");
    return 0;
  }
  s_mouse.state = 2;
  return 2;
}

// Copying once per frame keeps position and buttons steady for every reader until the next update,
// even if messages arrive in between.
void R0MouseUpdate(uint32_t) {
  if (!s_mouse.state) return;
  s_mouse.x = s_mouse.messageX;
  s_mouse.y = s_mouse.messageY;
  s_mouse.buttons = s_mouse.messageButtons;
}

void R0MouseShutDown() { s_mouse = {}; }

int R0MouseGetState() { return s_mouse.state; }
int R0MouseGetX() { return s_mouse.x; }
int R0MouseGetY() { return s_mouse.y; }
int R0MouseGetButtons() { return s_mouse.buttons; }

void R0MouseHandleMessage(UINT message, WPARAM, LPARAM lParam) {
  if (!s_mouse.state) return;
  switch (message) {
    case WM_MOUSEMOVE:
      // The cast to short keeps the sign of client coordinates, which go negative left of or above
      // the window: a low word of 0xFFFB reads as -5.
      s_mouse.messageX = short(LOWORD(lParam));
      s_mouse.messageY = short(HIWORD(lParam));
      break;
    // Bit 0 is the left button and bit 1 the right, so both held gives 3.
    case WM_LBUTTONDOWN: s_mouse.messageButtons |= 1; break;
    case WM_LBUTTONUP: s_mouse.messageButtons &= ~1; break;
    case WM_RBUTTONDOWN: s_mouse.messageButtons |= 2; break;
    case WM_RBUTTONUP: s_mouse.messageButtons &= ~2; break;
  }
}

// Keyboard -------------------------------------------------------------------

static int s_keyboardState = 0;  // 0 not initialised, 1 inactive, 2 active
static HHOOK s_hook = nullptr;

int R0KeyboardInit(uint32_t) {
  if (s_keyboardState) return 0;
  if (g_R0SystemConfig.flags & R0_CONFIG_DISABLE_TASK_KEYS) {
    // Thread id 0 hooks the keys of all threads. Windows calls a low-level hook in the thread that
    // installed it, so that thread must keep pumping messages. A failed install only warns, and
    // the keyboard still counts as initialised.
    s_hook = SetWindowsHookExA(WH_KEYBOARD_LL, R0KeyboardHookProc, GetModuleHandleA(nullptr), 0);
    if (!s_hook) R0DebugPrintf("WARNING: R0KeyboardInit - Failed to disable task keys.\n");
  }
  s_keyboardState = 1;
  return 0;
}

void R0KeyboardUpdate(uint32_t) {}

void R0KeyboardShutDown() {
  if (s_hook) UnhookWindowsHookEx(s_hook);
  s_hook = nullptr;
  s_keyboardState = 0;
}

int R0KeyboardGetState() {
  // The active state is worked out when asked for, not in the update; an uninitialised keyboard
  // stays 0.
  if (s_keyboardState) s_keyboardState = (g_R0SystemState.flags & R0_SYSTEM_ACTIVE) ? 2 : 1;
  return s_keyboardState;
}

// The keys that would switch away from the program: Ctrl+Esc, Alt+Tab,
// Alt+Esc, the Windows keys and the Alt keys themselves.
static bool isTaskKey(const KBDLLHOOKSTRUCT* key) {
  bool alt = (key->flags & LLKHF_ALTDOWN) != 0;
  switch (key->vkCode) {
    // The hook record has a flag for Alt but none for Ctrl, so Ctrl is asked for directly; the
    // 0x8000 bit means it is down now.
    case VK_ESCAPE: return alt || (GetAsyncKeyState(VK_CONTROL) & 0x8000);
    case VK_TAB: return alt;
    case VK_LWIN:
    case VK_RWIN:
    case VK_LMENU:
    case VK_RMENU: return true;
    default: return false;
  }
}

LRESULT CALLBACK R0KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // lParam is read as a key record only after the code test, since other codes must just be passed
  // on. Returning 1 swallows the key. Both flags are checked for each key, so clearing either lets
  // keys through with the hook still installed.
  if (code == HC_ACTION && (g_R0SystemConfig.flags & R0_CONFIG_DISABLE_TASK_KEYS) &&
      (g_R0SystemState.flags & R0_SYSTEM_ACTIVE) && isTaskKey(reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)))
    return 1;
  return CallNextHookEx(s_hook, code, wParam, lParam);
}

// Joypads --------------------------------------------------------------------

int  R0JoyPadInit(uint32_t) { return 0; }
void R0JoyPadUpdate(uint32_t) {}
void R0JoyPadShutDown() {}
