// Bump maps. Slopes are central differences of the neighbouring heights;
// the image wraps at its edges, as a tiling texture does.
#include "PR_BumpMap.h"

#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "PR_TextureFormat.h"
#include "PR_TextureLevels.h"

#include <cmath>
#include <cstring>

// Turns height images into bump textures, either signed du, dv offsets or packed normals.
// PR_FillTextureLevels hands each level's pixels to FillDuDv or FillNormals, which take the slopes
// from Slopes and write one texel at a time. Neighbours wrap here by adding the size before the
// remainder, so x may be as low as -w: with w = 4, -1 becomes 3 and 4 becomes 0. On a level one or
// two texels wide both neighbours are the same texel and the slope is 0.
static int HeightAt(const uint8_t* pixels, int w, int h, int x, int y) {
  x = (x + w) % w, y = (y + h) % h;
  return PR_Grey(pixels + (size_t(y) * w + x) * 4);
}

// Height differences right minus left and below minus above.
static void Slopes(const uint8_t* pixels, int w, int h, int x, int y, int* dx, int* dy) {
  *dx = HeightAt(pixels, w, h, x + 1, y) - HeightAt(pixels, w, h, x - 1, y);
  *dy = HeightAt(pixels, w, h, x, y + 1) - HeightAt(pixels, w, h, x, y - 1);
}

static D3DFORMAT BumpFormat() {
  switch (PR_GetHardwareState()->requestedTextureFormat) {
    case PR_TEXTURE_BUMP_LUMINANCE6: return D3DFMT_L6V5U5;
    case PR_TEXTURE_BUMP_LUMINANCE8: return D3DFMT_X8L8V8U8;
    default: return D3DFMT_V8U8;
  }
}

static void FillDuDv(D3DFORMAT format, const uint8_t* pixels, uint8_t* out, int pitch, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dx, dy;
      Slopes(pixels, w, h, x, y, &dx, &dy);
      const int du = dx / 2, dv = dy / 2, height = HeightAt(pixels, w, h, x, y);
      uint8_t* to = out + y * pitch;
      if (format == D3DFMT_L6V5U5) {
        // Five signed bits each for du and dv, then six for the height. The mask keeps the two's
        // complement form: dx = -200 gives du = -100, then -12, stored as 20.
        const uint16_t value = uint16_t((du / 8 & 0x1F) | (dv / 8 & 0x1F) << 5 | (height >> 2) << 10);
        memcpy(to + x * 2, &value, 2);
      } else if (format == D3DFMT_X8L8V8U8) {
        // The casts to uint8_t stop the sign bits of a negative du or dv from spilling into the
        // fields above.
        const uint32_t value = uint32_t(uint8_t(du)) | uint32_t(uint8_t(dv)) << 8 | uint32_t(height) << 16;
        memcpy(to + x * 4, &value, 4);
      } else {
        const uint16_t value = uint16_t(uint8_t(du) | uint8_t(dv) << 8);
        memcpy(to + x * 2, &value, 2);
      }
    }
}

IDirect3DTexture9* PR_InitBumpMap(PR_Surface heights, const uint8_t* palette, int* levels) {
  uint8_t* pixels = PR_ExpandSurface32(heights, palette);
  // Chosen once, so that the texture and the packing of its levels agree on the format.
  const D3DFORMAT format = BumpFormat();
  IDirect3DTexture9* texture =
    PR_FillTextureLevels(pixels, PR_GetSurfaceWidth(heights), PR_GetSurfaceHeight(heights), format, levels,
                         [format](const uint8_t* level, uint8_t* out, int pitch, int w, int h) {
                           FillDuDv(format, level, out, pitch, w, h);
                         });
  // The expanded copy serves only to fill the levels and is released whether or not a texture was
  // made.
  PR_MemFree(pixels);
  return texture;
}

static void FillNormals(float amplitude, const uint8_t* pixels, uint8_t* out, int pitch, int w, int h) {
  // Heights run 0 to 1 and the slope is over two texels.
  const float scale = amplitude / (2.0f * 255.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dx, dy;
      Slopes(pixels, w, h, x, y, &dx, &dy);
      float n[3] = {-float(dx) * scale, -float(dy) * scale, 1.0f};
      // The z part is 1 before scaling, so the length is at least 1 and the division below cannot
      // be by zero.
      const float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      uint8_t packed[3];
      for (int c = 0; c < 3; ++c) {
        const float unit = n[c] / length;
        // Maps -1..1 to 0..255, rounding down. Flat ground packs as 127, 127, 255; with amplitude
        // 2 and dx = 255, n starts as (-1, 0, 1) and packs as 37, 127, 217.
        packed[c] = uint8_t((0.5f * unit + 0.5f) * 255.0f);
      }
      const uint32_t argb = 0xFF000000u | uint32_t(packed[0]) << 16 | uint32_t(packed[1]) << 8 | packed[2];
      memcpy(out + y * pitch + x * 4, &argb, 4);
    }
}

// The pixels stay the caller's, and the format is fixed here whatever texture format was
// requested.
IDirect3DTexture9* PR_InitBumpMapDot3(const uint8_t* pixels, int width, int height, float amplitude, int* levels) {
  return PR_FillTextureLevels(pixels, width, height, D3DFMT_A8R8G8B8, levels,
                              [amplitude](const uint8_t* level, uint8_t* out, int pitch, int w, int h) {
                                FillNormals(amplitude, level, out, pitch, w, h);
                              });
}
