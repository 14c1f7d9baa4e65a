// Mip levels: textures made from arrays of level pixels, and levels 1 and
// beyond regenerated from level 0 after its pixels were written.
#include "R0D3DTextureLevels.h"

#include "PR_Hardware.h"
#include "R0D3DRawTexture.h"
#include "R0PixelFormat.h"
#include "R0TextureInternal.h"

#include <algorithm>
#include <cstring>

// Builds managed textures from caller-supplied level pixels and recomputes the smaller levels
// after level 0 has changed. Creation goes from the header word to a format and level count, then
// a named texture row, a row-by-row copy of each level, and the attachment of the Direct3D texture
// to the row's handle. Regeneration starts from a handle instead and averages blocks of level 0
// through the pixel format functions. A failed creation returns handle 0, while the regenerating
// functions return 1 on failure.
R0TextureHandle R0D3DCreateTextureFromLevels(const char* name, const void* const* levels, uint32_t width,
                                             uint32_t height, uint16_t header) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  // A header word of 0x0410 gives 4 levels, and its bits 3-7 hold 2, so the pixels are A1R5G5B5 at
  // 2 bytes each.
  const uint32_t count = header >> 8;
  if (!device || !name || !levels || count == 0 || width == 0 || height == 0) return 0;
  const bool small = ((header >> 3) & 0x1F) == 2;
  const D3DFORMAT format = small ? D3DFMT_A1R5G5B5 : D3DFMT_A8R8G8B8;
  const uint32_t bytes = small ? 2 : 4;
  IDirect3DTexture9* texture = nullptr;
  if (device->CreateTexture(width, height, count, 0, format, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK) return 0;
  // The row is taken only once Direct3D has made the texture, so a failed creation uses up no row.
  // Without a row nothing else holds the texture, so it is released here.
  const R0TextureHandle handle = R0TextureTakeRenderRow(name);
  if (!handle) {
    texture->Release();
    return 0;
  }
  uint32_t w = width, h = height;
  for (uint32_t level = 0; level < count && level < texture->GetLevelCount(); ++level) {
    D3DLOCKED_RECT locked;
    // A null entry leaves its level unwritten, but the size is still halved below so that later
    // levels keep their place.
    if (levels[level] && texture->LockRect(level, &locked, nullptr, 0) == D3D_OK) {
      const uint8_t* from = static_cast<const uint8_t*>(levels[level]);
      // Rows are copied one at a time because the locked pitch can be larger than the packed row
      // of w * bytes.
      for (uint32_t y = 0; y < h; ++y)
        memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, from + y * w * bytes, w * bytes);
      texture->UnlockRect(level);
    }
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  R0TextureAttach(handle, texture, uint8_t(texture->GetLevelCount()));
  return handle;
}

R0TextureHandle R0D3DLoadTextureLevels(const char* name, const R0D3DLevelHeader* header) {
  if (!header) return 0;
  return R0D3DCreateTextureFromLevels(name, header->levels, header->width, header->height, header->word);
}

// With number 2, pixel (1, 0) averages the 16 level 0 pixels at x 4 to 7 and y 0 to 3.
int R0D3DMipDownsample(IDirect3DSurface9* top, IDirect3DSurface9* level, uint32_t number, uint32_t pixelFormat) {
  const R0PixelFormatRow* format = R0PixelFormatGet(pixelFormat);
  if (!top || !level || !format || !format->bytesPerPixel || number == 0 || number > 15) return 1;
  D3DSURFACE_DESC topDesc, levelDesc;
  D3DLOCKED_RECT from, to;
  if (top->GetDesc(&topDesc) != D3D_OK || level->GetDesc(&levelDesc) != D3D_OK) return 1;
  if (top->LockRect(&from, nullptr, D3DLOCK_READONLY) != D3D_OK) return 1;
  // The top surface is already locked here, so this failure path has to unlock it before
  // returning.
  if (level->LockRect(&to, nullptr, 0) != D3D_OK) {
    top->UnlockRect();
    return 1;
  }
  const uint32_t side = 1u << number, bytes = format->bytesPerPixel;
  const bool alpha = format->channels[3].mask != 0;
  for (uint32_t y = 0; y < levelDesc.Height; ++y) {
    for (uint32_t x = 0; x < levelDesc.Width; ++x) {
      // The block of level 0 the pixel covers, cut to level 0.
      const uint32_t x0 = x * side, y0 = y * side;
      // Cutting matters for narrow textures: level 3 of an 8 x 2 texture is one pixel whose 8 x 8
      // block is cut to 8 x 2, so n is 16 and not 64.
      const uint32_t x1 = std::min(x0 + side, topDesc.Width), y1 = std::min(y0 + side, topDesc.Height);
      int sum[4] = {}, n = 0;
      for (uint32_t v = y0; v < y1; ++v)
        for (uint32_t u = x0; u < x1; ++u, ++n) {
          int c[4];
          R0PixelRead(pixelFormat, static_cast<const uint8_t*>(from.pBits) + v * from.Pitch + u * bytes, &c[0], &c[1],
                      &c[2], &c[3]);
          for (int i = 0; i < 4; ++i) sum[i] += c[i];
        }
      // A block wholly outside level 0 has no pixels to average; skipping it avoids a division by
      // zero.
      if (n == 0) continue;
      uint8_t* pixel = static_cast<uint8_t*>(to.pBits) + y * to.Pitch + x * bytes;
      R0PixelWrite(pixelFormat, pixel, sum[0] / n, sum[1] / n, sum[2] / n, alpha ? sum[3] / n : -1);
    }
  }
  level->UnlockRect();
  top->UnlockRect();
  return 0;
}

int R0TextureRefresh(R0TextureHandle handle) {
  IDirect3DTexture9* texture = R0TextureGetD3DTexture(handle);
  if (!texture) return 1;
  IDirect3DSurface9* top = nullptr;
  if (texture->GetSurfaceLevel(0, &top) != D3D_OK) return 1;
  int result = 0;
  // Each level is computed from level 0 and not from the level before it, so one failure does not
  // spoil the next; it only makes the result 1.
  for (uint32_t i = 1; i < texture->GetLevelCount(); ++i) {
    IDirect3DSurface9* level = nullptr;
    if (texture->GetSurfaceLevel(i, &level) != D3D_OK) {
      result = 1;
      continue;
    }
    result |= R0D3DMipDownsample(top, level, i, R0TextureGetPixelFormat(handle));
    level->Release();
  }
  top->Release();
  return result;
}
