// The keyboard: the asynchronous state of a fixed set of 101 keys sampled
// once a frame into this and the previous frame's key arrays, and the
// low-level hook that swallows the task-switch keys while the program is
// active and the configuration asks for it.
#include "R0Debug.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0SystemConfig.h"

#include <cstring>

// The polled keys, in their order; the generic Shift, Ctrl and Alt codes are not among them.
static const uint8_t POLLED_KEYS[] = {
  VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
  VK_OEM_3, VK_OEM_MINUS, VK_OEM_PLUS, VK_OEM_4, VK_OEM_6, VK_OEM_5, VK_OEM_1, VK_OEM_7, VK_OEM_COMMA,
  VK_OEM_PERIOD, VK_OEM_2,
  'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L',
  'Z', 'X', 'C', 'V', 'B', 'N', 'M',
  VK_SPACE, VK_BACK, VK_ESCAPE, VK_TAB, VK_RETURN, VK_INSERT, VK_DELETE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT,
  VK_UP, VK_LEFT, VK_RIGHT, VK_DOWN,
  VK_CAPITAL, VK_LSHIFT, VK_RSHIFT, VK_LMENU, VK_RMENU, VK_LCONTROL, VK_RCONTROL, VK_LWIN, VK_RWIN,
  VK_SCROLL, VK_PAUSE, VK_NUMLOCK,
  VK_MULTIPLY, VK_DIVIDE, VK_SUBTRACT, VK_ADD,
  VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9,
  VK_NUMPAD0, VK_DECIMAL,
};
static_assert(sizeof POLLED_KEYS == 101);

enum : uint8_t { ANY_NOT_ASKED = 0, ANY_NONE = 0x80, ANY_SOME = 0x81 };

static struct {
  int state;  // 0 not initialised, 1 inactive, 2 active
  uint8_t current[256], previous[256];
  uint8_t anyKey;
  HHOOK hook;
  R0KeyStateSource source;
} s_keyboard;

void R0KeyboardSetKeySource(R0KeyStateSource source) { s_keyboard.source = source; }

int R0KeyboardInit(uint32_t) {
  if (s_keyboard.state) return 0;
  if (g_R0SystemConfig.flags & R0_CONFIG_DISABLE_TASK_KEYS) {
    s_keyboard.hook = SetWindowsHookExA(WH_KEYBOARD_LL, R0KeyboardHookProc, GetModuleHandleA(nullptr), 0);
    if (!s_keyboard.hook) R0DebugPrintf("WARNING: R0KeyboardInit - Failed to disable task keys.\n");
  }
  s_keyboard.state = 1;
  memset(s_keyboard.current, 0, sizeof s_keyboard.current);
  memset(s_keyboard.previous, 0, sizeof s_keyboard.previous);
  s_keyboard.anyKey = ANY_NOT_ASKED;
  return 0;
}

void R0KeyboardShutDown() {
  if (s_keyboard.hook) UnhookWindowsHookEx(s_keyboard.hook);
  s_keyboard.hook = nullptr;
  s_keyboard.state = 0;
}

int R0KeyboardGetState() {
  if (s_keyboard.state) s_keyboard.state = (g_R0SystemState.flags & R0_SYSTEM_ACTIVE) ? 2 : 1;
  return s_keyboard.state;
}

void R0KeyboardUpdate(uint32_t) {
  if (!s_keyboard.state) return;
  memcpy(s_keyboard.previous, s_keyboard.current, sizeof s_keyboard.current);
  if (R0KeyboardGetState() == 2) {
    R0KeyStateSource read = s_keyboard.source ? s_keyboard.source : GetAsyncKeyState;
    for (uint8_t key : POLLED_KEYS) s_keyboard.current[key] = uint8_t(uint16_t(read(key)) >> 8);
    s_keyboard.current[R0_KEY_ENTER_COPY] = s_keyboard.current[VK_RETURN];
  } else {
    memset(s_keyboard.current, 0, sizeof s_keyboard.current);
  }
  s_keyboard.anyKey = ANY_NOT_ASKED;
}

static bool down(const uint8_t* keys, uint32_t key) { return key < 256 && (keys[key] & 0x80); }

int R0KeyboardKeyDown(uint32_t key) { return s_keyboard.state && down(s_keyboard.current, key); }

int R0KeyboardKeyPressed(uint32_t key) {
  return s_keyboard.state && down(s_keyboard.current, key) && !down(s_keyboard.previous, key);
}

int R0KeyboardKeyReleased(uint32_t key) {
  return s_keyboard.state && !down(s_keyboard.current, key) && down(s_keyboard.previous, key);
}

int R0KeyboardKeyHeld(uint32_t key) {
  return s_keyboard.state && down(s_keyboard.current, key) && down(s_keyboard.previous, key);
}

// The answer is kept until the next update, so that a frame asks once.
bool R0KeyboardAnyKeyDown(R0KeyCallback callback) {
  if (!s_keyboard.state || s_keyboard.anyKey == ANY_NONE) return false;
  if (!callback && s_keyboard.anyKey == ANY_SOME) return true;
  bool found = false;
  for (uint32_t key = 0; key < 256; ++key) {
    if (!down(s_keyboard.current, key)) continue;
    found = true;
    if (!callback) break;
    callback(key, s_keyboard.current[key]);
  }
  s_keyboard.anyKey = found ? ANY_SOME : ANY_NONE;
  return found;
}

// The keys that would switch away from the program: Ctrl+Esc, Alt+Tab,
// Alt+Esc, the Windows keys and the Alt keys themselves.
static bool isTaskKey(const KBDLLHOOKSTRUCT* key) {
  bool alt = (key->flags & LLKHF_ALTDOWN) != 0;
  switch (key->vkCode) {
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
  if (code == HC_ACTION && (g_R0SystemConfig.flags & R0_CONFIG_DISABLE_TASK_KEYS) &&
      (g_R0SystemState.flags & R0_SYSTEM_ACTIVE) && isTaskKey(reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)))
    return 1;
  return CallNextHookEx(s_keyboard.hook, code, wParam, lParam);
}
