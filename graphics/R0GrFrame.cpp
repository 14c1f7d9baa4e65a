// Frame calls on the active viewport and the device's recovery from loss.
#include "R0GrFrame.h"

#include "PR_Hardware.h"
#include "PR_Input.h"
#include "PR_Light.h"
#include "R0D3DRenderTarget.h"
#include "R0D3DUtil.h"
#include "R0GrLight.h"
#include "R0GrSystem.h"

// A lost device is polled this often, at most this many times per reset
// try, so that a frame never waits long for a device that stays away.
static constexpr DWORD kWaitStepMs = 100;
static constexpr int kWaitSteps = 10;
// Each try waits at most 10 steps of 100 ms, so the waits of one present add up to about three
// seconds at worst, plus the time the resets take.
static constexpr int kResetTries = 3;

static HRESULT DevicePresent(IDirect3DDevice9* d, const RECT* source, const RECT* destination) {
  return d->Present(source, destination, nullptr, nullptr);
}
static HRESULT DeviceTestCooperativeLevel(IDirect3DDevice9* d) { return d->TestCooperativeLevel(); }

// The wait pumps the window's messages, so that the program stays answerable.
static void PumpingWait(DWORD milliseconds) {
  // The unsigned difference from the start stays right when the tick counter wraps: from
  // 0xFFFFFFF0 to 0x10 it gives 32. The test stands at the end of the loop, so messages are pumped
  // at least once even for a wait of 0.
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

static const R0GrPresentFunctions kDeviceFunctions = {DevicePresent, DeviceTestCooperativeLevel, PumpingWait,
                                                      R0D3DResetDevice};
static R0GrPresentFunctions s_present = kDeviceFunctions;

void R0GrSetPresentFunctions(const R0GrPresentFunctions* functions) {
  // The table is copied, so the caller's need not outlive the call. The gaps are filled from the
  // device's own functions, so the code below calls through the table without testing for null.
  s_present = functions ? *functions : kDeviceFunctions;
  if (!s_present.present) s_present.present = kDeviceFunctions.present;
  if (!s_present.testCooperativeLevel) s_present.testCooperativeLevel = kDeviceFunctions.testCooperativeLevel;
  if (!s_present.wait) s_present.wait = kDeviceFunctions.wait;
  if (!s_present.reset) s_present.reset = kDeviceFunctions.reset;
}

// Null while the device is not running; the frame calls take that as nothing to draw on.
static IDirect3DDevice9* Device() { return R0GrIsDeviceRunning() ? PR_GetHardwareState()->device : nullptr; }

int R0GrBeginRender() {
  // Without an active viewport the render target stays as it was.
  if (R0GrViewport* v = R0GrGetViewport()) R0D3DSelectRenderTarget(v->target);
  PR_BeginFrame();
  R0GrLightsTransform();
  return 0;
}

// Direct3D refuses a whole clear that names a depth buffer the target lacks
// (a bare surface target): such a target still gets its colour cleared.
static bool HasDepth(IDirect3DDevice9* d) {
  IDirect3DSurface9* depth = nullptr;
  if (d->GetDepthStencilSurface(&depth) != D3D_OK || !depth) return false;
  // The query added a reference to the surface; kept, it would make a later device reset fail.
  depth->Release();
  return true;
}

int R0GrClear(uint32_t flags, const float* colour) {
  IDirect3DDevice9* d = Device();
  if (!d) return -1;
  // Flags 3 on a target without depth clear the colour alone; flags 2 alone leave nothing to clear
  // there, which counts as success.
  DWORD what = ((flags & 1) ? D3DCLEAR_TARGET : 0) | ((flags & 2) && HasDepth(d) ? D3DCLEAR_ZBUFFER : 0);
  if (!what) return 0;
  const PR_Viewport* v = PR_GetCurrentViewport();
  // The viewport's second corner is inclusive while a Direct3D rectangle ends before its edge:
  // columns 0 to 639 need a right edge of 640.
  const D3DRECT area = {v->x1, v->y1, v->x2 + 1, v->y2 + 1};
  const D3DCOLOR packed = colour ? R0GrPackColor(colour) : 0xFF0000FF;
  return d->Clear(1, &area, what, packed, 1.0f, 0) == D3D_OK ? 0 : -1;
}

int R0GrEndScene() {
  if (IDirect3DDevice9* d = Device()) d->EndScene();
  return 0;
}

// D3DERR_DEVICENOTRESET once the device may be reset; D3DERR_DEVICELOST
// when the bounded wait ran out first.
static HRESULT WaitUntilResettable(IDirect3DDevice9* d) {
  for (int step = 0; step < kWaitSteps; ++step) {
    const HRESULT state = s_present.testCooperativeLevel(d);
    // A device that reports itself well is still sent on to the reset, since this wait runs only
    // after a present found it lost. Any other error goes back at once and ends the recovery.
    if (state != D3DERR_DEVICELOST) return state == D3D_OK ? D3DERR_DEVICENOTRESET : state;
    s_present.wait(kWaitStepMs);
  }
  return D3DERR_DEVICELOST;
}

static bool RecoverLostDevice(IDirect3DDevice9* d) {
  for (int attempt = 0; attempt < kResetTries; ++attempt) {
    if (WaitUntilResettable(d) != D3DERR_DEVICENOTRESET) return false;  // next frame tries again
    // Only a device lost again during the reset earns another try.
    if (s_present.reset() != D3DERR_DEVICELOST) return true;
  }
  return false;
}

int R0GrPresent() {
  IDirect3DDevice9* d = Device();
  R0GrViewport* v = R0GrGetViewport();
  // A viewport with its own target draws off screen, so there is nothing to show.
  if (!d || (v && v->target)) return 0;
  PR_HardwareState* hw = PR_GetHardwareState();
  RECT client = {};
  if (hw->window) GetClientRect(hw->window, &client);
  if (hw->window && client.bottom - client.top == 0) return 0;  // minimised
  const bool windowed = PR_GetSettings()->windowed && hw->window;
  // In a window the same client rectangle serves as source and destination, so the picture is not
  // stretched; full screen passes nulls, which mean the whole buffer.
  const HRESULT result = s_present.present(d, windowed ? &client : nullptr, windowed ? &client : nullptr);
  // The render target has to be chosen again after a reset. When recovery gives up, the next
  // present meets the loss again and starts over.
  if (result == D3DERR_DEVICELOST && RecoverLostDevice(d)) R0D3DSetBackBufferTarget();
  return 0;
}

void R0GrSetWorldMatrix(const R0GrMatrix43* m) {
  IDirect3DDevice9* d = Device();
  if (!d) return;
  // Direct3D multiplies row vectors, so the three axes are the first rows and the position is the
  // fourth: the point (1, 0, 0) lands at right + position.
  const D3DMATRIX world = {{{m->right.x, m->right.y, m->right.z, 0, m->up.x, m->up.y, m->up.z, 0, m->at.x, m->at.y,
                             m->at.z, 0, m->position.x, m->position.y, m->position.z, 1}}};
  d->SetTransform(D3DTS_WORLD, &world);
}

// Resizing -------------------------------------------------------------

void R0GrStoreScreenSize(int width, int height);

void R0GrSetScreenSize(uint32_t width, uint32_t height) {
  // A zero size is refused before it is stored; a zero height would also divide by zero in the
  // aspect correction below.
  if (!width || !height) return;
  int oldWidth = 0, oldHeight = 0;
  // The old size must be read before the new one overwrites it, because the aspect correction
  // needs both.
  R0GrGetScreenSize(&oldWidth, &oldHeight);
  R0GrStoreScreenSize(int(width), int(height));
  if (PR_InputDevice* mouse = PR_Input_FindDevice(PR_INPUT_MOUSE)) PR_Input_SetMouseBounds(mouse, 0, 0, int(width), int(height));
  PR_HardwareState* hw = PR_GetHardwareState();
  PR_Camera* camera = PR_GetActiveCamera();
  // The stored size and the mouse bounds are already updated here, even when there is no camera,
  // viewport or device to resize.
  if (!camera || PR_GetCurrentViewport()->width <= 0 || !hw->device) return;
  D3DPRESENT_PARAMETERS& present = hw->adapters[hw->currentAdapter].present;
  present.BackBufferWidth = width;
  present.BackBufferHeight = height;
  R0D3DResetDevice();
  // The corners are inclusive: 800 by 600 runs from 0, 0 to 799, 599.
  PR_ResizeViewport(&hw->currentViewport, 0, 0, int(width) - 1, int(height) - 1);
  // The aspect is scaled by the change in shape rather than set, so a camera's own factor
  // survives: going from 640x480 to 1280x720 multiplies it by 1.778 / 1.333, about 1.333.
  if (oldWidth > 0 && oldHeight > 0)
    camera->aspect *= (float(width) / float(height)) / (float(oldWidth) / float(oldHeight));
}

void R0D3DResizeDevice() {
  PR_HardwareState* hw = PR_GetHardwareState();
  RECT client = {};
  if (!hw->window || !GetClientRect(hw->window, &client)) return;
  hw->clientRect = client;
  R0GrSetScreenSize(uint32_t(client.right - client.left), uint32_t(client.bottom - client.top));
  const float* ambient = R0GrGetAmbient();
  // A device reset puts render states back to their defaults, so the ambient colour is sent again.
  PR_SetRenderState(D3DRS_AMBIENT, R0GrPackColor(ambient));
  R0D3DSetBackBufferTarget();
}

int R0GrResizeDevice(uint32_t, uint32_t) {
  // The arguments are ignored: the size comes from the window's client area, and a full-screen
  // device is left alone.
  if (R0GrIsDeviceRunning() && PR_GetSettings()->windowed) R0D3DResizeDevice();
  return 0;
}
