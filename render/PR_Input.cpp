// DirectInput devices: creation, enumeration into the device table, the
// preparation of each kind, reading their state, and acquisition.
#include "PR_Input.h"

#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"

#include <cstring>

// Keeps one shared input state: the DirectInput object, a table of devices and the settings that
// steer enumeration. PR_Input_InitializeDevices comes first; the enumerate calls then add attached
// devices through EnumDevice, which creates a device, fills its row and prepares it by kind. The
// read functions take such a row and go through ReadDeviceState, while PR_Input_UpdateAcquisition
// makes the devices follow the application-active flag. At the end PR_Input_ShutdownDevices must
// run before PR_Input_FreeLibrary, which does nothing while the DirectInput object exists.
static PR_InputState s_input;

PR_InputState* PR_Input_GetState() { return &s_input; }

// Stores the flag alone; the devices follow at the next PR_Input_UpdateAcquisition.
void      PR_Input_SetApplicationActive(int active) { s_input.appActive = active; }
int       PR_Input_IsApplicationActive() { return s_input.appActive; }
void      PR_Input_SetModuleInstance(HINSTANCE instance) { s_input.instance = instance; }
HINSTANCE PR_Input_GetModuleInstance() { return s_input.instance; }

// While the flag is 0, the three enumerate functions return without touching the device table.
void PR_Input_SetEnumerateOnRequest(int flag) { s_input.enumerateOnRequest = flag; }
void PR_Input_SetDeviceFilter(PR_InputDeviceFilter filter) { s_input.filter = filter; }

typedef HRESULT(WINAPI* DirectInput8CreateProc)(HINSTANCE, DWORD, REFIID, void**, IUnknown*);

// An instance set through PR_Input_SetModuleInstance wins over the hardware state's, and the
// handle of the running executable is the last resort.
static HINSTANCE InputInstance() {
  if (s_input.instance) return s_input.instance;
  if (PR_GetHardwareState()->instance) return PR_GetHardwareState()->instance;
  return GetModuleHandleA(nullptr);
}

// After a failed creation the library stays loaded, so another call retries from there; an
// existing DirectInput object is kept and not created twice.
HRESULT PR_Input_InitializeDevices() {
  if (!s_input.library) s_input.library = LoadLibraryA("dinput8.dll");
  if (!s_input.library) {
    PR_Error(PR_ERROR_DIRECTX_VERSION, "DirectX 9 not installed", "PR_Input_InitializeDevices");
    return DIERR_GENERIC;
  }
  s_input.deviceCount = 0;
  if (!s_input.dinput) {
    auto create = reinterpret_cast<DirectInput8CreateProc>(
      reinterpret_cast<void*>(GetProcAddress(s_input.library, "DirectInput8Create")));
    // A missing export counts as a failed creation, so both cases share the error path below.
    HRESULT hr = create ? create(InputInstance(), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&s_input.dinput), nullptr)
                        : DIERR_GENERIC;
    if (FAILED(hr) || !s_input.dinput) {
      s_input.dinput = nullptr;
      PR_Error(PR_ERROR_INPUT, PR_GetErrorString(hr), "PR_Input_InitializeDevices");
      // A success code with a null object must still reach the caller as a failure.
      return FAILED(hr) ? hr : DIERR_GENERIC;
    }
  }
  // Devices are enumerated kind by kind when the engine asks for them.
  s_input.keyboardState = nullptr;
  s_input.mouseState = nullptr;
  return DI_OK;
}

// Kind from the device type's low bits, tested in this order.
static int DeviceKind(DWORD devType) {
  static const struct {
    DWORD bits;
    int kind;
  } s_kinds[] = {{0x14, 2}, {0x15, 3}, {0x13, 0}, {0x12, 1}, {0x16, 4}};
  // An entry matches when all its bits are present, so order matters: 0x13 contains the bits of
  // 0x12 and has to be tested first. A low byte of 0x13 fails 0x14 and 0x15, then matches 0x13 and
  // gives kind 0.
  DWORD low = devType & 0xFF;
  for (const auto& k : s_kinds)
    if ((low & k.bits) == k.bits) return k.kind;
  return 0;
}

// Context handed through DirectInput's void pointer. It can live on the caller's stack because
// EnumObjects makes its callbacks before it returns.
struct ObjectStep {
  PR_InputDevice* row;
  int count;  // force-feedback actuators when counting
};

static BOOL CALLBACK EnumObject(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
  PR_InputDevice* row = static_cast<ObjectStep*>(context)->row;
  // Gives absolute axes a common range of -1000 to 1000. The mouse is left out because its axes
  // report relative motion, which ReadMouseDevice adds up.
  if ((object->dwType & DIDFT_AXIS) && row->kind != PR_INPUT_MOUSE) {
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -1000;
    range.lMax = 1000;
    // Stopping here means that objects not yet visited leave no presence bit.
    if (FAILED(row->device->SetProperty(DIPROP_RANGE, &range.diph))) return DIENUM_STOP;
  }
  const GUID& type = object->guidType;
  if (type == GUID_XAxis) row->objects |= PR_INPUT_X;
  else if (type == GUID_YAxis) row->objects |= PR_INPUT_Y;
  else if (type == GUID_ZAxis) row->objects |= PR_INPUT_Z;
  else if (type == GUID_RxAxis) row->objects |= PR_INPUT_RX;
  else if (type == GUID_RyAxis) row->objects |= PR_INPUT_RY;
  else if (type == GUID_RzAxis) row->objects |= PR_INPUT_RZ;
  else if (type == GUID_Slider) {
    // The count selects the bit: 0 gives 0x40 and 1 gives 0x80. Further sliders are counted
    // without a bit, since a shift by 2 would land on the first hat's 0x100.
    if (s_input.slidersSeen < 2) row->objects |= PR_INPUT_SLIDER0 << s_input.slidersSeen;
    s_input.slidersSeen += 1;
  } else if (type == GUID_POV) {
    if (s_input.povsSeen < 4) row->objects |= PR_INPUT_POV0 << s_input.povsSeen;
    s_input.povsSeen += 1;
  }
  return DIENUM_CONTINUE;
}

static BOOL CALLBACK CountActuator(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
  if (object->dwFlags & DIDOI_FFACTUATOR) static_cast<ObjectStep*>(context)->count += 1;
  return DIENUM_CONTINUE;
}

// DIPH_DEVICE addresses the whole device and requires dwObj to be 0, which the zeroed structure
// provides.
static HRESULT SetDeviceDword(IDirectInputDevice8A* device, REFGUID property, DWORD value) {
  DIPROPDWORD prop = {};
  prop.diph.dwSize = sizeof prop;
  prop.diph.dwHeaderSize = sizeof prop.diph;
  prop.diph.dwHow = DIPH_DEVICE;
  prop.dwData = value;
  return device->SetProperty(property, &prop.diph);
}

// Data format and cooperative level must be set before Acquire. If acquiring fails, for example
// because the window is not in the foreground, the object bits stay 0, but EnumDevice still counts
// the row and PR_Input_UpdateAcquisition can acquire it later.
static void InitializeMouseDevice(PR_InputDevice* row) {
  IDirectInputDevice8A* d = row->device;
  ObjectStep step = {row, 0};
  if (FAILED(d->SetDataFormat(&c_dfDIMouse2))) return;
  if (FAILED(d->SetCooperativeLevel(PR_GetHardwareState()->window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE))) return;
  if (FAILED(d->Acquire())) return;
  d->EnumObjects(EnumObject, &step, DIDFT_ALL);
}

static void InitializeKeyboardDevice(PR_InputDevice* row) {
  IDirectInputDevice8A* d = row->device;
  ObjectStep step = {row, 0};
  // Windowed mode shares the keyboard with other applications; otherwise exclusive access is
  // requested.
  DWORD level = DISCL_NOWINKEY | DISCL_FOREGROUND |
                (PR_GetSettings()->windowed ? DISCL_NONEXCLUSIVE : DISCL_EXCLUSIVE);
  if (FAILED(d->SetDataFormat(&c_dfDIKeyboard))) return;
  if (FAILED(d->SetCooperativeLevel(PR_GetHardwareState()->window, level))) return;
  if (FAILED(d->Acquire())) return;
  d->EnumObjects(EnumObject, &step, DIDFT_ALL);
}

// Unlike the mouse and keyboard, the joystick is acquired last, because properties such as
// auto-centring cannot be changed on an acquired device. A failing step ends the preparation and
// leaves the later ones undone.
static void InitializeJoystickDevice(PR_InputDevice* row) {
  IDirectInputDevice8A* d = row->device;
  ObjectStep step = {row, 0};
  if (FAILED(d->SetDataFormat(&c_dfDIJoystick2))) return;
  if (FAILED(d->SetCooperativeLevel(PR_GetHardwareState()->window, DISCL_FOREGROUND | DISCL_EXCLUSIVE))) return;
  if (FAILED(d->EnumObjects(EnumObject, &step, DIDFT_ALL))) return;
  // EnumObject leaves the count alone, so it is still 0 when this second pass starts.
  if (FAILED(d->EnumObjects(CountActuator, &step, DIDFT_AXIS))) return;
  row->forceFeedbackAxes = step.count;
  if (FAILED(SetDeviceDword(d, DIPROP_AUTOCENTER, DIPROPAUTOCENTER_OFF))) return;
  // The dead zone is in hundredths of a percent, so 1000 makes the inner 10 percent of travel on
  // either side of centre read as centred.
  if (FAILED(SetDeviceDword(d, DIPROP_DEADZONE, 1000))) return;
  d->Acquire();
}

// Called by DirectInput for each attached device of the requested class. A device that cannot be
// created is skipped and uses up no row.
static BOOL CALLBACK EnumDevice(const DIDEVICEINSTANCEA* instance, void*) {
  if (s_input.deviceCount >= PR_INPUT_MAX_DEVICES) return DIENUM_STOP;
  IDirectInputDevice8A* device = nullptr;
  if (FAILED(s_input.dinput->CreateDevice(instance->guidInstance, &device, nullptr)) || !device)
    return DIENUM_CONTINUE;
  PR_InputDevice* row = &s_input.devices[s_input.deviceCount];
  *row = {};
  row->device = device;
  row->devType = instance->dwDevType;
  row->active = 1;
  // The row was just zeroed, so copying at most 127 characters keeps the terminator.
  strncpy(row->name, instance->tszInstanceName, sizeof row->name - 1);
  // DirectInput checks the structure size, so it has to be set before the call.
  row->caps.dwSize = sizeof row->caps;
  device->GetCapabilities(&row->caps);
  row->forceFeedback = (row->caps.dwFlags & DIDC_FORCEFEEDBACK) != 0;
  row->kind = DeviceKind(instance->dwDevType);
  if (row->kind == PR_INPUT_KEYBOARD) {
    row->state = PR_MemAllocZeroed(256);
    InitializeKeyboardDevice(row);
  } else if (row->kind == PR_INPUT_MOUSE) {
    PR_MouseState* mouse = static_cast<PR_MouseState*>(PR_MemAllocZeroed(sizeof(PR_MouseState)));
    row->state = mouse;
    InitializeMouseDevice(row);
    // Starts at the centre of the default 640 by 480 bounds set on the next line.
    if (mouse) mouse->x = 320, mouse->y = 240, mouse->wheel = 0;
    row->minX = 0, row->minY = 0, row->maxX = 640, row->maxY = 480;
  } else {
    row->state = PR_MemAllocZeroed(sizeof(DIJOYSTATE2));
    InitializeJoystickDevice(row);
  }
  // Counted last, so the row becomes visible to searches and updates once it is filled.
  s_input.deviceCount += 1;
  return DIENUM_CONTINUE;
}

static HRESULT EnumerateClass(DWORD deviceClass, int kind) {
  if (!s_input.dinput) return DIERR_NOTINITIALIZED;
  // A kind refused by the filter is reported as success, not as an error.
  if (s_input.filter && !s_input.filter(kind)) return DI_OK;
  return s_input.dinput->EnumDevices(deviceClass, EnumDevice, nullptr, DIEDFL_ATTACHEDONLY);
}

static void* FirstState(int kind) {
  PR_InputDevice* row = PR_Input_FindDevice(kind);
  return row ? row->state : nullptr;
}

void PR_Input_EnumerateMice() {
  if (!s_input.enumerateOnRequest) return;
  EnumerateClass(DI8DEVCLASS_POINTER, PR_INPUT_MOUSE);
  // This points into the first mouse row's buffer and owns nothing; it is null when no mouse was
  // found.
  s_input.mouseState = static_cast<PR_MouseState*>(FirstState(PR_INPUT_MOUSE));
}

void PR_Input_EnumerateKeyboards() {
  if (!s_input.enumerateOnRequest) return;
  EnumerateClass(DI8DEVCLASS_KEYBOARD, PR_INPUT_KEYBOARD);
  s_input.keyboardState = static_cast<uint8_t*>(FirstState(PR_INPUT_KEYBOARD));
}

HRESULT PR_Input_EnumerateJoysticks() {
  if (!s_input.enumerateOnRequest) return DI_OK;
  return EnumerateClass(DI8DEVCLASS_GAMECTRL, PR_INPUT_JOYSTICK);
}

PR_InputDevice* PR_Input_FindDevice(int kind) {
  for (int i = 0; i < s_input.deviceCount; ++i)
    if (s_input.devices[i].device && s_input.devices[i].kind == kind) return &s_input.devices[i];
  return nullptr;
}

void PR_Input_SetMouseBounds(PR_InputDevice* device, int minX, int minY, int maxX, int maxY) {
  if (!device) return;
  device->minX = minX, device->minY = minY, device->maxX = maxX, device->maxY = maxY;
}

// The row must be a mouse, because its state is written as a PR_MouseState. The position is not
// clamped here but at the next read into that state.
void PR_Input_SetMousePosition(PR_InputDevice* device, int x, int y) {
  if (!device || !device->state) return;
  PR_MouseState* mouse = static_cast<PR_MouseState*>(device->state);
  mouse->x = x;
  mouse->y = y;
}

// Poll and read; a lost device is acquired again and read once more, and
// a pending read is repeated.
static HRESULT ReadDeviceState(IDirectInputDevice8A* device, DWORD size, void* state) {
  HRESULT hr;
  do {
    device->Poll();
    hr = device->GetDeviceState(size, state);
    // Other failures, DIERR_NOTACQUIRED among them, go back to the caller without a new attempt to
    // acquire.
    if (hr == DIERR_INPUTLOST) {
      device->Acquire();
      device->Poll();
      hr = device->GetDeviceState(size, state);
    }
  } while (hr == E_PENDING);
  return hr;
}

HRESULT ReadMouseDevice(PR_InputDevice* device, PR_MouseState* state) {
  if (!device || !device->device || !state) return DIERR_INVALIDPARAM;
  // The mouse reports motion since the last read, so it goes into a local record and is added to
  // the position. A failed read leaves the caller's state as it was.
  DIMOUSESTATE2 motion = {};
  HRESULT hr = ReadDeviceState(device->device, sizeof motion, &motion);
  if (FAILED(hr)) return hr;
  state->x += motion.lX;
  state->y += motion.lY;
  state->wheel += motion.lZ;
  // Both bounds are inclusive: with the default bounds, x = 630 and a motion of 25 give 655, which
  // becomes 640. The wheel has no bounds.
  if (state->x < device->minX) state->x = device->minX;
  if (state->x > device->maxX) state->x = device->maxX;
  if (state->y < device->minY) state->y = device->minY;
  if (state->y > device->maxY) state->y = device->maxY;
  memcpy(state->buttons, motion.rgbButtons, sizeof state->buttons);
  return hr;
}

// The state is filled directly, as its layout is the one chosen by c_dfDIJoystick2 during
// preparation.
HRESULT ReadJoystickDevice(PR_InputDevice* device, DIJOYSTATE2* state) {
  if (!device || !device->device || !state) return DIERR_INVALIDPARAM;
  return ReadDeviceState(device->device, sizeof *state, state);
}

void PR_Input_UpdateAcquisition() {
  for (int i = 0; i < s_input.deviceCount; ++i) {
    PR_InputDevice& row = s_input.devices[i];
    if (!row.active || !row.device) continue;
    // Acquiring an already acquired device has no effect, so repeated calls do no harm. Failures
    // are ignored, and the next call tries again.
    if (s_input.appActive) row.device->Acquire();
    else row.device->Unacquire();
  }
}

// Devices are released before the DirectInput object that created them. The library, filter,
// instance and flags survive, so PR_Input_InitializeDevices can start again without loading the
// library.
void PR_Input_ShutdownDevices() {
  for (int i = 0; i < s_input.deviceCount; ++i) {
    PR_InputDevice& row = s_input.devices[i];
    if (row.device) {
      row.device->Unacquire();
      row.device->Release();
    }
    PR_MemFree(row.state);
    row = {};
  }
  s_input.deviceCount = 0;
  // Both pointed into row buffers freed above.
  s_input.keyboardState = nullptr;
  s_input.mouseState = nullptr;
  if (s_input.dinput) s_input.dinput->Release();
  s_input.dinput = nullptr;
}

void PR_Input_FreeLibrary() {
  // Code of the library must stay while an object of it is alive.
  if (!s_input.library || s_input.dinput) return;
  FreeLibrary(s_input.library);
  s_input.library = nullptr;
}
