// The mouse: DirectInput's accumulated position in full screen, the render
// window's mouse messages otherwise, sampled once a frame into position,
// change and buttons of this and the previous frame.
#include "PR_Input.h"
#include "R0Debug.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0SystemConfig.h"

static struct {
  int state;  // 0 not initialised, 2 initialised
  int x, y, z, dx, dy, dz;
  int buttons, previousButtons;
  int messageX, messageY, messageZ, messageButtons;
  PR_InputDevice* device;  // full screen only
} s_mouse;

static bool fullScreen() { return (g_R0SystemConfig.flags & R0_CONFIG_FULL_SCREEN) != 0; }

int R0MouseInit(uint32_t) {
  if (s_mouse.state) return s_mouse.state;
  s_mouse = {};
  if (fullScreen()) {
    PR_Input_EnumerateMice();
    s_mouse.device = PR_Input_FindDevice(PR_INPUT_MOUSE);
    if (!s_mouse.device) {
      R0DebugPrintf("WARNING: R0MouseInit - Failed to initialize mouse input interface.\n");
      return 0;
    }
    PR_Input_SetMouseBounds(s_mouse.device, 0, 0, int(g_R0SystemConfig.DefaultWidth),
                            int(g_R0SystemConfig.DefaultHeight));
  }
  s_mouse.state = 2;
  return 2;
}

static void moveTo(int x, int y, int z) {
  s_mouse.dx = x - s_mouse.x;
  s_mouse.dy = y - s_mouse.y;
  s_mouse.dz = z - s_mouse.z;
  s_mouse.x = x;
  s_mouse.y = y;
  s_mouse.z = z;
}

void R0MouseUpdate(uint32_t) {
  if (!s_mouse.state) return;
  s_mouse.previousButtons = s_mouse.buttons;
  if (!s_mouse.device) {
    s_mouse.buttons = s_mouse.messageButtons;
    moveTo(s_mouse.messageX, s_mouse.messageY, s_mouse.messageZ);
    return;
  }
  PR_MouseState* device = static_cast<PR_MouseState*>(s_mouse.device->state);
  if (!device) return;
  ReadMouseDevice(s_mouse.device, device);
  s_mouse.buttons = ((device->buttons[0] & 0x80) ? 1 : 0) | ((device->buttons[1] & 0x80) ? 2 : 0);
  moveTo(device->x, device->y, device->wheel);
}

void R0MouseShutDown() { s_mouse.state = 0; }

int R0MouseGetState() { return s_mouse.state; }
int R0MouseGetX() { return s_mouse.x; }
int R0MouseGetY() { return s_mouse.y; }
int R0MouseGetZ() { return s_mouse.z; }
int R0MouseGetDeltaX() { return s_mouse.dx; }
int R0MouseGetDeltaY() { return s_mouse.dy; }
int R0MouseGetDeltaZ() { return s_mouse.dz; }
int R0MouseGetButtons() { return s_mouse.buttons; }
int R0MouseGetPreviousButtons() { return s_mouse.previousButtons; }
int R0MouseButtonsPressed() { return s_mouse.buttons & ~s_mouse.previousButtons; }
int R0MouseButtonsReleased() { return s_mouse.previousButtons & ~s_mouse.buttons; }
int R0MouseButtonsHeld() { return s_mouse.buttons & s_mouse.previousButtons; }

// The stored position jumps with the cursor, so that the next update sees
// no movement. In a window the message position follows at once too: the
// system's move message may come after that update.
int R0MouseSetPosition(int x, int y) {
  if (!s_mouse.state) return -1;
  if (s_mouse.device) {
    PR_Input_SetMousePosition(s_mouse.device, x, y);
  } else {
    if (HWND window = g_R0SystemState.renderWindow) {
      POINT point = {x, y};
      ClientToScreen(window, &point);
      SetCursorPos(point.x, point.y);
    }
    s_mouse.messageX = x;
    s_mouse.messageY = y;
  }
  s_mouse.x = x;
  s_mouse.y = y;
  return 0;
}

void R0MouseHandleMessage(UINT message, WPARAM, LPARAM lParam) {
  if (!s_mouse.state) return;
  switch (message) {
    case WM_MOUSEMOVE:
      s_mouse.messageX = short(LOWORD(lParam));
      s_mouse.messageY = short(HIWORD(lParam));
      break;
    case WM_LBUTTONDOWN: s_mouse.messageButtons |= 1; break;
    case WM_LBUTTONUP: s_mouse.messageButtons &= ~1; break;
    case WM_RBUTTONDOWN: s_mouse.messageButtons |= 2; break;
    case WM_RBUTTONUP: s_mouse.messageButtons &= ~2; break;
  }
}
