// Scratch surfaces live in the SCRATCH pool: the device never loses them
// and any format can be locked there, which texture conversion relies on.
#include "PR_Surface.h"

#include "PR_GFX.h"
#include "PR_Hardware.h"

// Makes, measures, locks and frees scratch surfaces, and holds in s_dest the one destination that
// drawing calls share. PR_SetDest records a surface and its size and resets the clip; PR_LockDest
// then supplies bits and pitch until PR_UnlockDest. No reference is taken on the destination, so
// its owner must keep it alive until another is set or PR_ClearDest runs.
static PR_Destination s_dest;

PR_Surface PR_AllocateSurface(int width, int height, D3DFORMAT format) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (width <= 0 || height <= 0 || !device) return nullptr;
  PR_Surface surface = nullptr;
  if (FAILED(device->CreateOffscreenPlainSurface(UINT(width), UINT(height), format, D3DPOOL_SCRATCH, &surface,
                                                 nullptr)))
    return nullptr;
  return surface;
}

D3DSURFACE_DESC PR_D3D_GetSurfDesc(PR_Surface surface) {
  D3DSURFACE_DESC desc = {};
  if (surface && FAILED(surface->GetDesc(&desc))) desc = {};
  return desc;
}

int PR_GetSurfaceWidth(PR_Surface surface) { return int(PR_D3D_GetSurfDesc(surface).Width); }
int PR_GetSurfaceHeight(PR_Surface surface) { return int(PR_D3D_GetSurfDesc(surface).Height); }

void PR_FreeSurface(PR_Surface surface) {
  if (surface) surface->Release();
}

void* PR_LockSurface(PR_Surface surface, int* pitch) {
  D3DLOCKED_RECT locked;
  if (!surface || FAILED(surface->LockRect(&locked, nullptr, 0))) return nullptr;
  if (pitch) *pitch = locked.Pitch;
  return locked.pBits;
}

void PR_UnlockSurface(PR_Surface surface) {
  if (surface) surface->UnlockRect();
}

void PR_SetDest(PR_Surface surface) {
  if (surface) {
    s_dest.surface = surface;
    s_dest.width = PR_GetSurfaceWidth(surface);
    s_dest.height = PR_GetSurfaceHeight(surface);
  }
  // The clip edges are inclusive, hence the minus one: a 640 by 480 destination gives 0..639 and
  // 0..479.
  PRGFX_SetClip(0, 0, s_dest.width - 1, s_dest.height - 1);
}

uint8_t* PR_LockDest() {
  s_dest.bits = static_cast<uint8_t*>(PR_LockSurface(s_dest.surface, &s_dest.pitch));
  return s_dest.bits;
}

void PR_UnlockDest() {
  // bits doubles as the locked flag, so an unlock without a successful lock does nothing.
  if (!s_dest.bits) return;
  PR_UnlockSurface(s_dest.surface);
  s_dest.bits = nullptr;
}

const PR_Destination* PR_GetDest() { return &s_dest; }

void PR_ClearDest() { s_dest = {}; }

void wcopyscreen(PR_Surface source, int x1, int y1, int x2, int y2) {
  const D3DSURFACE_DESC desc = PR_D3D_GetSurfDesc(source);
  const int bytes = PR_GetFormatBits(desc.Format) / 8;
  if (x2 < x1 || y2 < y1 || !desc.Width || !PR_LockDest()) return;
  int pitch = 0;
  const uint8_t* from = static_cast<const uint8_t*>(PR_LockSurface(source, &pitch));
  // Pixels are copied byte for byte without conversion, so a source of another pixel size draws
  // nothing.
  if (from && bytes == PR_GetFormatBits(PR_D3D_GetSurfDesc(s_dest.surface).Format) / 8) {
    const PR_Clip clip = PRGFX_GetWriteClip();
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    for (int y = y1 < clip.y1 ? clip.y1 : y1; y <= y2 && y <= clip.y2; ++y) {
      // The offset counts from y1, not from the clipped start, so clipping cuts the picture
      // without shifting it. With 100 source rows drawn into y 10..59, h is 50 and y = 11 reads
      // row 1 * 100 / 50 = 2.
      const uint8_t* row = from + (int64_t(y - y1) * desc.Height / h) * pitch;
      uint8_t* out = s_dest.bits + y * s_dest.pitch;
      for (int x = x1 < clip.x1 ? clip.x1 : x1; x <= x2 && x <= clip.x2; ++x) {
        const uint8_t* pixel = row + (int64_t(x - x1) * desc.Width / w) * bytes;
        for (int b = 0; b < bytes; ++b) out[x * bytes + b] = pixel[b];
      }
    }
  }
  if (from) PR_UnlockSurface(source);
  PR_UnlockDest();
}

void PR_StretchPixels(const uint8_t* from, int fromPitch, int fromWidth, int fromHeight, uint8_t* to, int toPitch,
                      int toWidth, int toHeight, int bytesPerPixel) {
  if (toWidth <= 0 || toHeight <= 0) return;
  // Going from 64 to 128 columns the step is 0x8000, half a pixel, so columns 0 and 1 read source
  // column 0 and column 2 reads column 1. Rounding the step down keeps the last read inside the
  // source.
  const uint32_t stepX = uint32_t((int64_t(fromWidth) << 16) / toWidth);
  const uint32_t stepY = uint32_t((int64_t(fromHeight) << 16) / toHeight);
  uint32_t y = 0;
  for (int row = 0; row < toHeight; ++row, y += stepY) {
    const uint8_t* source = from + (y >> 16) * fromPitch;
    uint8_t* out = to + row * toPitch;
    uint32_t x = 0;
    for (int column = 0; column < toWidth; ++column, x += stepX)
      for (int b = 0; b < bytesPerPixel; ++b) out[column * bytesPerPixel + b] = source[(x >> 16) * bytesPerPixel + b];
  }
}
