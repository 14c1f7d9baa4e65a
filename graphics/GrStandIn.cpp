// The graphics manager and the drawing calls as the system layer and the
// loading display need them: one default viewport over the device, cleared,
// written on with a fixed-pitch font through the render target's device
// context, and presented; no textures.
#include "GrStandIn.h"

#include "GrResourceStandIn.h"
#include "PR_Hardware.h"
#include "R0String.h"

#include <d3d9.h>

// Stands in until the graphics services exist: the whole back buffer.
struct R0GrViewport {
  int unused;
};

static R0GrViewport s_defaultViewport;
static bool s_managerStarted = false;
static HFONT s_font = nullptr;
static COLORREF s_textColour = RGB(255, 255, 255);
static COLORREF s_textBackground = RGB(0, 0, 0);

static IDirect3DDevice9* device() { return R0GrIsDeviceRunning() ? PR_GetHardwareState()->device : nullptr; }

static DWORD channel(float value) { return DWORD(value <= 0 ? 0 : value >= 1 ? 255 : value * 255 + 0.5f); }

static D3DCOLOR colourOf(const float* rgba, D3DCOLOR fallback) {
  if (!rgba) return fallback;
  return D3DCOLOR_ARGB(channel(rgba[3]), channel(rgba[0]), channel(rgba[1]), channel(rgba[2]));
}

static COLORREF gdiColourOf(const float* rgba, COLORREF fallback) {
  return rgba ? RGB(channel(rgba[0]), channel(rgba[1]), channel(rgba[2])) : fallback;
}

// Stands in until the graphics services exist.
int R0GrResizeDevice(uint32_t, uint32_t) { return 0; }

// Stands in until the graphics services exist: the default viewport is active.
int GrGraphicsManagerInit(const int*) {
  s_managerStarted = true;
  return 0;
}

// Stands in until the graphics services exist.
void GrGraphicsManagerShutDown() {
  if (s_font) DeleteObject(s_font);
  s_font = nullptr;
  s_managerStarted = false;
}

// Stands in until the graphics services exist: the default viewport while
// the manager runs on a device.
R0GrViewport* R0GrGetViewport() { return s_managerStarted && device() ? &s_defaultViewport : nullptr; }

// Stands in until the graphics services exist: inclusive edges of the device's viewport.
void R0GrViewportGetRect(R0GrViewport* viewport, int* top, int* bottom, int* left, int* right) {
  D3DVIEWPORT9 area = {};
  IDirect3DDevice9* d = device();
  if (!viewport || !d || d->GetViewport(&area) != D3D_OK) area = {};
  int edges[] = {int(area.Y), int(area.Y + area.Height) - 1, int(area.X), int(area.X + area.Width) - 1};
  int* out[] = {top, bottom, left, right};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = area.Width ? edges[i] : 0;
}

// Stands in until the graphics services exist.
int R0GrBeginRender() {
  IDirect3DDevice9* d = device();
  return d && d->BeginScene() == D3D_OK ? 0 : -1;
}

// Stands in until the graphics services exist: black unless a colour is given.
int R0GrClear(uint32_t flags, const float* colour) {
  IDirect3DDevice9* d = device();
  if (!d) return -1;
  DWORD what = (flags & 1) ? D3DCLEAR_TARGET : 0;
  IDirect3DSurface9* depth = nullptr;
  if ((flags & 2) && d->GetDepthStencilSurface(&depth) == D3D_OK) {
    what |= D3DCLEAR_ZBUFFER;
    depth->Release();
  }
  if (!what) return 0;
  return d->Clear(0, nullptr, what, colourOf(colour, D3DCOLOR_ARGB(255, 0, 0, 0)), 1.0f, 0) == D3D_OK ? 0 : -1;
}

// Stands in until the graphics services exist.
int R0GrEndScene() {
  IDirect3DDevice9* d = device();
  return d && d->EndScene() == D3D_OK ? 0 : -1;
}

// Stands in until the graphics services exist.
int R0GrPresent() {
  IDirect3DDevice9* d = device();
  return d && d->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK ? 0 : -1;
}

// Stands in until the graphics services exist.
int R0GrDrawTexture(R0TextureHandle, int, int, int, int, int, int, int, int) { return 0; }

// Stands in until the graphics services exist: no camera needs a channel.
int GrGraphicsManagerUpdateChannels() { return 0; }

// Stands in until the graphics services exist: no material handles.
void R0MaterialResetAppliedFlags() {}

// Stands in until the graphics services exist: nothing is rendered.
int GrGraphicsManagerRender() { return 0; }

// Stands in until the graphics services exist: no level state to drop.
void GrGraphicsManagerUnload() {}

// Stands in until the graphics services exist: no render channels to make.
int GrGraphicsManagerActivateLevel(uint32_t, uint64_t) { return 0; }

// Stands in until the graphics services exist: the colour is not kept.
int GrGraphicsManagerSetBackgroundColor(const float*) { return 0; }

// Stands in until the graphics services exist.
int R0GrSetTextColors(const float foreground[4], const float background[4]) {
  s_textColour = gdiColourOf(foreground, s_textColour);
  s_textBackground = gdiColourOf(background, s_textBackground);
  return 0;
}

// Stands in until the graphics services exist: every mode lays the background.
int R0GrSetTextTransparency(int) { return 0; }

// Stands in until the graphics services exist: 8 x 10 pixel cells of a
// fixed-pitch font on the background colour, so that the loading display's
// bar, 10 pixels below its text, does not cover it.
int R0GrDrawText(const R0String* text, int x, int y) {
  IDirect3DDevice9* d = device();
  if (!d || !text || !text->data) return -1;
  if (!s_font)
    s_font = CreateFontA(10, 8, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
  IDirect3DSurface9* target = nullptr;
  if (!s_font || d->GetRenderTarget(0, &target) != D3D_OK) return -1;
  HDC dc = nullptr;
  int result = -1;
  if (target->GetDC(&dc) == D3D_OK) {
    HGDIOBJ old = SelectObject(dc, s_font);
    SetTextColor(dc, s_textColour);
    SetBkColor(dc, s_textBackground);
    SetBkMode(dc, OPAQUE);
    const int length = int(text->length);
    RECT area = {x, y, x + 8 * length, y + 10};
    ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &area, reinterpret_cast<const char*>(text->data), UINT(length),
                nullptr);
    SelectObject(dc, old);
    target->ReleaseDC(dc);
    result = 0;
  }
  target->Release();
  return result;
}
