// Fills, alpha edits, colour keys and hit tests on locked surfaces and
// textures. Each texture routine locks level 0 for the call.
#include "R0TextureEdit.h"

#include "R0D3DTextureLevels.h"
#include "R0PixelFormat.h"
#include "R0PixelMap.h"
#include "R0SurfaceBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Edits and tests pixels in place on a locked surface. Each texture routine locks level 0, works
// through the lock and unlocks before it returns; a failed lock ends the call early. R0PixelRead
// and R0PixelWrite turn stored pixels into channels of 0 to 255 and back, so the loops need not
// know the bit layout. Float colours run red, green, blue, alpha from 0 to 1 and are cut, not
// rounded, when scaled: 0.5 becomes 127.
static uint8_t* At(const R0SurfaceLock& lock, int x, int y) {
  return lock.bits + y * lock.pitch + x * int(R0PixelFormatGetBytes(lock.pixelFormat));
}

// Calls edit(pixel) for every pixel of the lock.
template <typename Edit> static void ForEachPixel(const R0SurfaceLock& lock, Edit edit) {
  for (int y = 0; y < lock.height; ++y)
    for (int x = 0; x < lock.width; ++x) edit(At(lock, x, y), x, y);
}

int R0SurfaceFill(R0SurfaceLock* lock, const float colour[4]) {
  const uint32_t bytes = R0PixelFormatGetBytes(lock->pixelFormat);
  if (!lock->bits || !bytes) return 1;
  // The colour is packed once and then copied, so the conversion does not run for each pixel.
  uint8_t packed[4] = {};
  R0PixelWrite(lock->pixelFormat, packed, int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255),
               int(colour[3] * 255));
  ForEachPixel(*lock, [&](uint8_t* pixel, int, int) { memcpy(pixel, packed, bytes); });
  return 0;
}

int R0TextureFill(R0TextureHandle handle, const float colour[4]) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 1;
  R0SurfaceFill(&lock, colour);
  R0TextureUnlock(&lock);
  return 0;
}

// Both ends are inclusive and the corners must come in order, x1 <= x2, since the row length is x2
// - x1 + 1. A rectangle wholly outside the texture draws nothing and still returns 0.
int R0TextureFillRect(R0TextureHandle handle, int x1, int x2, int y1, int y2, const float colour[4]) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 1;
  const uint32_t bytes = R0PixelFormatGetBytes(lock.pixelFormat);
  if (bytes && x1 < lock.width && x2 >= 0 && y1 < lock.height && y2 >= 0) {
    // Clipping -5 to 10 gives 0 to 10, which is 11 pixels a row.
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, lock.width - 1), y2 = std::min(y2, lock.height - 1);
    uint8_t packed[4] = {};
    R0PixelWrite(lock.pixelFormat, packed, int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255),
                 int(colour[3] * 255));
    for (int x = x1; x <= x2; ++x) memcpy(At(lock, x, y1), packed, bytes);
    // Later rows are copies of the first, which must be complete by now.
    for (int y = y1 + 1; y <= y2; ++y) memcpy(At(lock, x1, y), At(lock, x1, y1), size_t(x2 - x1 + 1) * bytes);
  }
  R0TextureUnlock(&lock);
  return 0;
}

int R0TextureBlendColorThroughMask(R0TextureHandle handle, const float colour[4], const R0PixelMap* mask) {
  R0SurfaceLock lock;
  if (!mask || R0TextureLock(handle, &lock) != 0) return 1;
  // The blit flags are shared state that R0PixelBlend works under, so the caller's are put back
  // below.
  const uint32_t saved = R0SurfaceGetBlitFlags();
  R0SurfaceSetBlitFlags(0x50001);  // the mask's alpha, colour mode 5, the texture's alpha kept
  // Mask and texture are aligned at their top left corners; whatever lies beyond the smaller of
  // the two is left alone.
  const int width = std::min(int(lock.width), int(mask->width)), height = std::min(int(lock.height), int(mask->height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      R0PixelBlend(int(colour[3] * 255), int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255),
                   lock.pixelFormat, At(lock, x, y), mask->data[y * mask->stride + x], true);
  R0SurfaceSetBlitFlags(saved);
  R0TextureUnlock(&lock);
  return 0;
}

// The texture's own red channel is the mask: red 200 becomes alpha 55, so black turns opaque and
// white clear. Each pixel then takes the given colour, whose alpha is not used.
int R0TextureFillThroughMask(R0TextureHandle handle, uint32_t, const float colour[4]) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 1;
  const bool taken = lock.pixelFormat == 8 || lock.pixelFormat == 10;
  if (taken) {
    ForEachPixel(lock, [&](uint8_t* pixel, int, int) {
      int red;
      R0PixelRead(lock.pixelFormat, pixel, &red, nullptr, nullptr, nullptr);
      R0PixelWrite(lock.pixelFormat, pixel, int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255),
                   255 - red);
    });
  }
  R0TextureUnlock(&lock);
  if (!taken) return 1;
  // The refresh goes by handle, so the lock on level 0 is let go first.
  R0TextureRefresh(handle);
  return 0;
}

// Sets one alpha for the whole texture and keeps the colours. The value must lie within 0 to 1; a
// format without alpha bits is left unchanged and gives 1.
int R0TextureSetAlpha(R0TextureHandle handle, float value) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 1;
  const R0PixelFormatRow* row = R0PixelFormatGet(lock.pixelFormat);
  const bool hasAlpha = row && row->channels[3].mask;
  const int alpha = uint8_t(value * 255);
  if (hasAlpha) {
    ForEachPixel(lock, [&](uint8_t* pixel, int, int) {
      int r, g, b;
      R0PixelRead(lock.pixelFormat, pixel, &r, &g, &b, nullptr);
      // One-bit alpha is set by any value other than 0.
      R0PixelWrite(lock.pixelFormat, pixel, r, g, b, row->channels[3].mask >> row->channels[3].shift == 1 && alpha ? 255 : alpha);
    });
  }
  R0TextureUnlock(&lock);
  return hasAlpha ? 0 : 1;
}

// Values 0, 1, 254 and 255 count as fully clear or opaque, so small rounding does not make a
// texture partial. Pixels of other than four bytes give false, and a texture that cannot be locked
// gives true.
bool R0TextureHasPartialAlpha(R0TextureHandle handle) {
  if (R0TextureGetBytesPerPixel(handle) != 4) return false;
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return true;
  bool partial = false;
  ForEachPixel(lock, [&](uint8_t* pixel, int, int) {
    int a;
    R0PixelRead(lock.pixelFormat, pixel, nullptr, nullptr, nullptr, &a);
    partial = partial || (a >= 2 && a <= 253);
  });
  R0TextureUnlock(&lock);
  return partial;
}

bool R0TextureHitTest(R0TextureHandle handle, int x, int y) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return false;
  int alpha = 0;
  const bool inside = x >= 0 && y >= 0 && x < lock.width && y < lock.height;
  if (inside) R0PixelRead(lock.pixelFormat, At(lock, x, y), nullptr, nullptr, nullptr, &alpha);
  R0TextureUnlock(&lock);
  if (alpha < 0) alpha = 255;  // a format without alpha is opaque
  // The alpha must be above the threshold; equal to it is a miss.
  return inside && alpha > R0TextureGetAlphaThresholdByte();
}

// Fractions are cut to whole pixels, so 1.0 lands one past the edge and misses.
bool R0TextureHitTestScaled(R0TextureHandle handle, float u, float v) {
  return R0TextureHitTest(handle, int(float(R0TextureGetWidth(handle)) * u), int(float(R0TextureGetHeight(handle)) * v));
}

static float Distance(const int a[3], const int b[3]) {
  const float dr = float(a[0] - b[0]), dg = float(a[1] - b[1]), db = float(a[2] - b[2]);
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// Turns closeness to the key colour into transparency. With a second colour, every pixel takes
// that colour and an alpha by its distance from the key: key red 0, second red 200 and pixel red
// 100, the rest equal, give 100 / 200 * 255, cut to 127. Without one, only exact matches clear.
int R0SurfaceKeyToAlpha(R0SurfaceLock* lock, const float key[4], const float colour[4]) {
  if (!lock->bits || (lock->pixelFormat != 8 && lock->pixelFormat != 10)) return 1;
  int keyed[3], other[3] = {};
  // The key is converted for the pixel format because it is compared exactly with channels read
  // from the surface.
  R0PixelConvertColor(lock->pixelFormat, key, &keyed[0], &keyed[1], &keyed[2]);
  if (colour) {
    for (int i = 0; i < 3; ++i) other[i] = int(colour[i] * 255);
  }
  // A range of 0 means both colours are the same; the loop then avoids the division.
  const float range = colour ? Distance(keyed, other) : 0;
  ForEachPixel(*lock, [&](uint8_t* pixel, int, int) {
    int c[3];
    R0PixelRead(lock->pixelFormat, pixel, &c[0], &c[1], &c[2], nullptr);
    int alpha = 255;
    // The key is tested first, so it clears even when the second colour equals it.
    if (c[0] == keyed[0] && c[1] == keyed[1] && c[2] == keyed[2]) alpha = 0;
    else if (colour && !(c[0] == other[0] && c[1] == other[1] && c[2] == other[2]))
      alpha = range > 0 ? int(std::min(1.0f, Distance(c, keyed) / range) * 255) : 255;
    // Without a second colour the pixel keeps its own colour.
    const int* written = colour ? other : c;
    R0PixelWrite(lock->pixelFormat, pixel, written[0], written[1], written[2], alpha);
  });
  return 0;
}
