// Joypads: up to two game controllers from the 3D library's DirectInput
// device table, sampled once a frame into buttons and two sticks. The
// second stick takes Rx and Ry where the pad has them, else Rz and the
// first slider.
#include "PR_Input.h"
#include "R0Debug.h"
#include "R0InputDevice.h"
#include "R0System.h"

// Keeps pointers to the chosen controllers and their last two button samples, and answers queries
// from those samples without touching the hardware. R0JoyPadInit has to find a pad before anything
// else here has an effect; R0JoyPadUpdate then moves the current buttons to the previous ones and
// reads new values. The queries pass through one index check, which gives null before a successful
// init, after shutdown and for an index out of range, and they turn that null into 0.
enum { MAX_PADS = 2, STICKS = 2 };

struct Pad {
  PR_InputDevice* device;
  int x[STICKS], y[STICKS], dx[STICKS], dy[STICKS];
  uint32_t buttons, previousButtons;
};

static struct {
  int state;  // 0 not initialised, 2 initialised
  int count;
  Pad pads[MAX_PADS];
} s_joy;

// When no pad is found the state stays 0, so a later call enumerates again; once a pad is found,
// further calls return at once.
int R0JoyPadInit(uint32_t) {
  if (s_joy.state) return s_joy.state;
  s_joy = {};
  PR_Input_EnumerateJoysticks();
  PR_InputState* input = PR_Input_GetState();
  for (int i = 0; i < input->deviceCount && s_joy.count < MAX_PADS; ++i) {
    PR_InputDevice& row = input->devices[i];
    if (row.device && row.kind >= PR_INPUT_JOYSTICK && row.kind <= 4) s_joy.pads[s_joy.count++].device = &row;
  }
  if (s_joy.count == 0) {
    R0DebugPrintf("WARNING: R0JoyPadInit - Failed to initialize joypad input interface.\n");
    return 0;
  }
  s_joy.state = 2;
  return 2;
}

// The change is measured against the stored value, so it must be taken before the overwrite: 100
// stored and 130 read give 30. The first sample is measured against 0.
static void setAxis(int& stored, int& delta, int value) {
  delta = value - stored;
  stored = value;
}

static void updatePad(Pad& pad) {
  // Copied before the read, so that a failed read leaves both button masks equal and reports no
  // press or release.
  pad.previousButtons = pad.buttons;
  DIJOYSTATE2 js = {};
  if (FAILED(ReadJoystickDevice(pad.device, &js))) return;  // the pad keeps its last sample
  pad.buttons = 0;
  for (int n = 0; n < 32; ++n)
    if (js.rgbButtons[n]) pad.buttons |= 1u << n;
  uint32_t axes = pad.device->objects;
  if (axes & PR_INPUT_X) setAxis(pad.x[0], pad.dx[0], js.lX);
  if (axes & PR_INPUT_Y) setAxis(pad.y[0], pad.dy[0], js.lY);
  // Each direction of the second stick falls back by itself: a pad with Rx but no Ry takes x from
  // Rx and y from the slider. With neither source the value stays 0.
  if (axes & PR_INPUT_RX) setAxis(pad.x[1], pad.dx[1], js.lRx);
  else if (axes & PR_INPUT_RZ) setAxis(pad.x[1], pad.dx[1], js.lRz);
  if (axes & PR_INPUT_RY) setAxis(pad.y[1], pad.dy[1], js.lRy);
  else if (axes & PR_INPUT_SLIDER0) setAxis(pad.y[1], pad.dy[1], js.rglSlider[0]);
}

void R0JoyPadUpdate(uint32_t) {
  if (!s_joy.state) return;
  for (int i = 0; i < s_joy.count; ++i) updatePad(s_joy.pads[i]);
}

void R0JoyPadShutDown() { s_joy.state = 0; }

int R0JoyPadGetState() {
  if (!s_joy.state) return 0;
  // Pad 0 speaks for all pads; it exists here, because a nonzero state means at least one was
  // found.
  bool active = (g_R0SystemState.flags & R0_SYSTEM_ACTIVE) && s_joy.pads[0].device->active;
  return active ? 2 : 1;
}

int R0JoyPadGetCount() { return s_joy.state ? s_joy.count : 0; }

static const Pad* pad(int index) {
  return s_joy.state && index >= 0 && index < s_joy.count ? &s_joy.pads[index] : nullptr;
}

static bool stickOf(int index, int stick, const Pad** out) {
  *out = stick >= 0 && stick < STICKS ? pad(index) : nullptr;
  return *out != nullptr;
}

int R0JoyPadGetPadState(int index) { return pad(index) ? R0JoyPadGetState() : 0; }

uint32_t R0JoyPadGetButtons(int index) { return pad(index) ? pad(index)->buttons : 0; }
uint32_t R0JoyPadGetPreviousButtons(int index) { return pad(index) ? pad(index)->previousButtons : 0; }
// With buttons 0110 now and 0011 before, pressed gives 0100, released 0001 and held 0010.
uint32_t R0JoyPadButtonsPressed(int index) { return R0JoyPadGetButtons(index) & ~R0JoyPadGetPreviousButtons(index); }
uint32_t R0JoyPadButtonsReleased(int index) { return R0JoyPadGetPreviousButtons(index) & ~R0JoyPadGetButtons(index); }
uint32_t R0JoyPadButtonsHeld(int index) { return R0JoyPadGetButtons(index) & R0JoyPadGetPreviousButtons(index); }

int R0JoyPadGetStickX(int index, int stick) {
  const Pad* p;
  return stickOf(index, stick, &p) ? p->x[stick] : 0;
}

int R0JoyPadGetStickY(int index, int stick) {
  const Pad* p;
  return stickOf(index, stick, &p) ? p->y[stick] : 0;
}

int R0JoyPadGetStickDeltaX(int index, int stick) {
  const Pad* p;
  return stickOf(index, stick, &p) ? p->dx[stick] : 0;
}

int R0JoyPadGetStickDeltaY(int index, int stick) {
  const Pad* p;
  return stickOf(index, stick, &p) ? p->dy[stick] : 0;
}
