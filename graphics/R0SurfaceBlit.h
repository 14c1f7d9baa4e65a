// Combining colours with pixels under the global blit state, and copying
// rectangles between locked surfaces and textures of any pixel formats:
// 1:1, mirrored, tiled or scaled, through an optional 8-bit mask map.
#pragma once
#include <cstdint>

#include "R0Texture.h"

struct R0PixelMap;

// Blit flags: bits 0-3 the alpha source (1: the mask's), 0x10 mirror in y,
// 0x20 mirror in x, bits 8-15 the alpha operation, bits 16-23 the colour
// mode, 0x1000000 tile in stretched copies, 0x2000000 tile phase from the
// destination position.
enum : uint32_t {
  R0_BLIT_MIRROR_Y = 0x10, R0_BLIT_MIRROR_X = 0x20, R0_BLIT_TILE = 0x1000000, R0_BLIT_TILE_PHASE = 0x2000000,
  R0_BLIT_DEFAULT = 0x10200,
};
void     R0SurfaceSetBlitFlags(uint32_t flags);
uint32_t R0SurfaceGetBlitFlags();
void     R0SurfaceSetBlendAlpha(float alpha);
void     R0TextureSetAlphaThreshold(float threshold);
float    R0TextureGetAlphaThreshold();
uint8_t  R0TextureGetAlphaThresholdByte();
void     R0SurfaceResetBlitState();  // flags 0x10200, blend alpha 255, threshold 5

// Writes r, g, b (0 to 255) and alpha (-1: none given) into the pixel by
// the colour mode and alpha operation of the blit flags.
void R0PixelBlend(int alpha, int r, int g, int b, uint32_t format, void* pixel, int maskAlpha, bool maskPresent);

// Copies width x height pixels from (x, y) of the source to (toX, toY) of
// the destination; the caller has clipped both rectangles. The mask lies on
// the destination with its origin at (maskX, maskY); a 0 byte skips a pixel.
void R0SurfaceBlit(const uint8_t* source, int sourcePitch, uint32_t sourceFormat, int width, int height, int x, int y,
                   uint8_t* destination, int destinationPitch, uint32_t destinationFormat, int destinationWidth,
                   int destinationHeight, int toX, int toY, const R0PixelMap* mask, int maskX, int maskY);

// A locked surface, for the copies between surfaces and textures alike.
struct R0BlitSurface {
  uint8_t* bits;
  int pitch;
  int width, height;
  uint32_t format;
};

// The clipping of a 1:1 copy: negative starts shift the rectangle in and
// shorten it, then it is cut to both surfaces. False when nothing is left.
bool R0SurfaceClipCopy(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight, int* x, int* y,
                       int* width, int* height, int* toX, int* toY);

// 1:1 and stretched (tiled or scaled) copies between surfaces, with the
// clipping of each; width or height 0 means the whole source.
void R0SurfaceCopy(const R0BlitSurface& source, int x, int y, int width, int height, const R0BlitSurface& destination,
                   int toX, int toY, const R0PixelMap* mask, int maskX, int maskY);
void R0SurfaceStretchCopy(const R0BlitSurface& source, int x, int y, int width, int height,
                          const R0BlitSurface& destination, int toX, int toY, int toWidth, int toHeight,
                          const R0PixelMap* mask, int maskX, int maskY);

// The same between textures: 1 when either cannot be locked.
int R0TextureBlit(R0TextureHandle source, int x, int y, int width, int height, R0TextureHandle destination, int toX,
                  int toY, const R0PixelMap* mask, int maskX, int maskY);
int R0TextureStretchBlit(R0TextureHandle source, int x, int y, int width, int height, R0TextureHandle destination,
                         int toX, int toY, int toWidth, int toHeight, const R0PixelMap* mask, int maskX, int maskY);
