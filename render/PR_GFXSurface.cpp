// 2D operations on whole regions and surfaces: reading the destination
// into surfaces, putting surfaces onto it, scaling pixel blocks, the
// sampler filter setters and the TGA screenshot.
#include "PR_GFX.h"

#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Log.h"
#include "PR_Memory.h"

#include <cstdio>
#include <cstring>

// Moves pixel blocks between surfaces, the destination and files, and sets sampler filters. Reads
// go through PRGFX_ReadRegion, which copies rows without conversion. The three put calls share
// PutPixels, which handles locking and clipping while a small pack function converts or skips a
// pixel. Both paths lock the surface first, then the destination, and release them in reverse
// order. This width has to agree with the mode that PRGFX_PackColor's layout was derived for.
static int DestBytes() { return PR_GetHardwareState()->currentMode.bpp == 16 ? 2 : 4; }

// Does not convert pixels: the surface must use the destination's pixel size. Surface parts that
// the region does not reach keep their old contents.
void PRGFX_ReadRegion(int x, int top, int, int bottom, PR_Surface surface) {
  int pitch = 0;
  uint8_t* to = static_cast<uint8_t*>(PR_LockSurface(surface, &pitch));
  if (!to) return;
  const PR_Destination* dest = PR_GetDest();
  if (PR_LockDest()) {
    const int bytes = DestBytes(), rows = PR_GetSurfaceHeight(surface);
    const int room = (dest->width - x) * bytes;  // what the destination row holds from x
    // Stops at bottom, at the surface's last row or at the destination's last row, whichever comes
    // first. A negative x, or one past the right edge, copies nothing.
    for (int y = top; y <= bottom && y - top < rows && y < dest->height && x >= 0 && room > 0; ++y) {
      // Rows above the destination are skipped but keep their place: with top = -2, destination
      // row 0 lands in surface row 2.
      if (y < 0) continue;
      // Copies up to a full surface pitch, padding included, but no further than the destination
      // row reaches, which keeps the read out of the next row.
      memcpy(to + (y - top) * pitch, dest->bits + y * dest->pitch + x * bytes, size_t(pitch < room ? pitch : room));
    }
    PR_UnlockDest();
  }
  PR_UnlockSurface(surface);
}

PR_Surface PRGFX_RegionToSurface(int x1, int y1, int x2, int y2) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  const PR_Destination* dest = PR_GetDest();
  // Both corners are included, so x1 = 10 and x2 = 19 give a width of 10.
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (!device || w <= 0 || h <= 0) return nullptr;
  PR_Surface surface = nullptr;
  // Taking the destination's format lets PRGFX_ReadRegion copy raw bytes. The caller owns the
  // returned surface and must release it.
  HRESULT hr = device->CreateOffscreenPlainSurface(UINT(w), UINT(h), PR_D3D_GetSurfDesc(dest->surface).Format,
                                                   D3DPOOL_SYSTEMMEM, &surface, nullptr);
  if (FAILED(hr)) {
    if (PR_GetSettings()->debug)
      PR_LogMessage(PR_LOG_ERROR, "File: %s\nLine: %d\nError: %s\n", __FILE__, __LINE__, PR_GetErrorString(hr));
    return nullptr;
  }
  PRGFX_ReadRegion(x1, y1, 0, y2, surface);
  return surface;
}

// Puts a surface's pixels onto the destination at (x, y) inside the write
// clip; pack turns a source pixel into a destination pixel, or says skip.
template <typename Pack>
static void PutPixels(int x, int y, PR_Surface surface, int sourceBytes, Pack pack) {
  // The size is taken from the surface itself, and sourceBytes must match its real pixel size, or
  // the columns are read from the wrong offsets.
  const int w = PR_GetSurfaceWidth(surface), h = PR_GetSurfaceHeight(surface);
  int pitch = 0;
  const uint8_t* from = static_cast<const uint8_t*>(PR_LockSurface(surface, &pitch));
  if (!from) return;
  if (PR_LockDest()) {
    const PR_Destination* dest = PR_GetDest();
    const PR_Clip clip = PRGFX_GetWriteClip();
    const int bytes = DestBytes();
    for (int row = 0; row < h; ++row) {
      // Clipped rows and columns are skipped before pack runs, so source pixels keep their offset
      // when the surface hangs over an edge.
      if (y + row < clip.y1 || y + row > clip.y2) continue;
      uint8_t* out = dest->bits + (y + row) * dest->pitch;
      for (int column = 0; column < w; ++column) {
        if (x + column < clip.x1 || x + column > clip.x2) continue;
        uint32_t value;
        if (!pack(from + row * pitch + column * sourceBytes, &value)) continue;
        memcpy(out + (x + column) * bytes, &value, size_t(bytes));  // little-endian: the low bytes
      }
    }
    PR_UnlockDest();
  }
  PR_UnlockSurface(surface);
}

void PRGFX_PutSurface(int x, int y, int, int, PR_Surface surface) {
  const int bytes = DestBytes();
  // The pixels are copied as they are, so the surface must already have the destination's layout,
  // as one from PRGFX_RegionToSurface does.
  PutPixels(x, y, surface, bytes, [bytes](const uint8_t* p, uint32_t* value) {
    *value = 0;
    memcpy(value, p, size_t(bytes));
    return true;
  });
}

void PRGFX_PutSurface8bit(int x, int y, PR_Surface surface, const uint8_t* palette, int keyed) {
  uint32_t table[256];
  for (int i = 0; i < 256; ++i)
    table[i] = PRGFX_PackColor(PRGFX_MakeColor(palette[i * 3] * 4, palette[i * 3 + 1] * 4, palette[i * 3 + 2] * 4));
  if (keyed == 1) table[0] = 0;
  PutPixels(x, y, surface, 1, [&](const uint8_t* p, uint32_t* value) {
    *value = table[*p];
    // The key is compared after packing, so dark colours can vanish too: in a 16-bit mode, red 1
    // becomes 4, then 4 >> 3 = 0, and is skipped like black.
    return !keyed || *value != 0;
  });
}

void PRGFX_PutSurface24bit(int x, int y, PR_Surface surface, int keyed) {
  PutPixels(x, y, surface, 4, [keyed](const uint8_t* p, uint32_t* value) {
    *value = PRGFX_PackColor(PRGFX_MakeColor(p[2], p[1], p[0]));
    return !keyed || *value != 0;
  });
}

// The caller owns the returned block, which comes from PR_MemAlloc. A new size of zero or less, or
// a failed allocation, also gives null.
uint8_t* PRGFX_Resize32(const uint8_t* pixels, int width, int height, int newWidth, int newHeight) {
  if (!pixels) {
    if (PR_GetSettings()->debug) PR_LogMessage(PR_LOG_WARNING, "Attempt to resize NULL Surface");
    return nullptr;
  }
  if (newWidth <= 0 || newHeight <= 0) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(newWidth * newHeight * 4)));
  if (out) PR_StretchPixels(pixels, width * 4, width, height, out, newWidth * 4, newWidth, newHeight, 4);
  return out;
}

void PRGFX_SetTextureFilter(int kind) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  const DWORD filter = kind == 0 ? D3DTEXF_POINT : kind == 3 ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
  // For point and linear kinds the mip filter comes from the hardware state instead of kind, so
  // point sampling can still blend between mip levels.
  const DWORD mip = filter == D3DTEXF_ANISOTROPIC ? D3DTEXF_ANISOTROPIC
                    : hw->mipLinearFilter          ? D3DTEXF_LINEAR
                    : hw->mipPointFilter           ? D3DTEXF_POINT
                                                   : D3DTEXF_NONE;
  for (DWORD sampler = 0; sampler < PR_STAGES; ++sampler) {
    PR_SetSamplerState(sampler, D3DSAMP_MINFILTER, filter);
    PR_SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter);
    PR_SetSamplerState(sampler, D3DSAMP_MIPFILTER, mip);
  }
}

void PRGFX_SetMaxAnisotropy(int anisotropy) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  const int limit = int(hw->devices[hw->primaryAdapter].caps.MaxAnisotropy);
  // The upper limit is applied first, so a device that reports 0 still ends up with 1.
  if (anisotropy > limit) anisotropy = limit;
  if (anisotropy < 1) anisotropy = 1;
  for (DWORD sampler = 0; sampler < PR_STAGES; ++sampler)
    PR_SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, DWORD(anisotropy));
}

int PR_DumpScreenshot(const char* base) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device || !hw->backBuffer) return -1;
  char path[MAX_PATH];
  // Tries numbers until a path has no attributes. A missing folder also looks free here; fopen
  // then fails and the result is -1.
  for (int n = 1;; ++n) {
    snprintf(path, sizeof path, "%s%i.tga", base, n);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) break;
  }
  const D3DSURFACE_DESC desc = PR_D3D_GetSurfDesc(hw->backBuffer);
  PR_Surface copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the same size and format as the back
  // buffer.
  if (FAILED(hw->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                     nullptr)))
    return -1;
  int pitch = 0;
  const uint8_t* bits = SUCCEEDED(hw->device->GetRenderTargetData(hw->backBuffer, copy))
                          ? static_cast<const uint8_t*>(PR_LockSurface(copy, &pitch))
                          : nullptr;
  FILE* out = bits ? fopen(path, "wb") : nullptr;
  if (out) {
    const int w = hw->currentMode.width, h = hw->currentMode.height;
    // An uncompressed true-colour TGA header: sizes are stored low byte first, so 1024 is written
    // as 0, 4. The 24 is the bits per pixel, and 0x20 puts the first row at the top, matching the
    // loop's order.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h),
                                uint8_t(h >> 8), 24, 0x20};
    fwrite(header, 1, 18, out);
    const bool wide = PR_GetFormatBits(desc.Format) == 32;
    for (int y = 0; y < h && y < int(desc.Height); ++y) {
      for (int x = 0; x < w && x < int(desc.Width); ++x) {
        uint8_t bgr[3];
        if (wide) {
          memcpy(bgr, bits + y * pitch + x * 4, 3);
        } else {  // R5G6B5
          const unsigned v = bits[y * pitch + x * 2] | bits[y * pitch + x * 2 + 1] << 8;
          // Undoes the packing apart from the dropped low bits: 0xFC08 gives blue 64, green 128
          // and red 248.
          bgr[0] = uint8_t((v & 31) << 3), bgr[1] = uint8_t(((v >> 5) & 63) << 2), bgr[2] = uint8_t((v >> 11) << 3);
        }
        fwrite(bgr, 1, 3, out);
      }
    }
    fclose(out);
  }
  // The copy is unlocked only if it was locked, but released on success and failure alike.
  if (bits) PR_UnlockSurface(copy);
  copy->Release();
  return out ? 0 : -1;
}
