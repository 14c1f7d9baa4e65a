// Whole-surface edits of locked surfaces and textures: fills, alpha
// channels, colour keys and hit tests.
#pragma once
#include <cstdint>

#include "R0Texture.h"

struct R0PixelMap;

int R0SurfaceFill(R0SurfaceLock* lock, const float colour[4]);  // 1 when the lock has no bits
// Formats 8 and 10: key pixels get alpha 0, the others alpha by their
// distance from the key relative to the second colour's; 1 for other formats.
int R0SurfaceKeyToAlpha(R0SurfaceLock* lock, const float key[4], const float colour[4]);

// Each is 1 when the texture cannot be locked.
int  R0TextureFillRect(R0TextureHandle handle, int x1, int x2, int y1, int y2, const float colour[4]);
int  R0TextureBlendColorThroughMask(R0TextureHandle handle, const float colour[4], const R0PixelMap* mask);
int  R0TextureFillThroughMask(R0TextureHandle handle, uint32_t reserved, const float colour[4]);
int  R0TextureSetAlpha(R0TextureHandle handle, float value);
bool R0TextureHasPartialAlpha(R0TextureHandle handle);
// True where the pixel's alpha is above the alpha threshold.
bool R0TextureHitTest(R0TextureHandle handle, int x, int y);
bool R0TextureHitTestScaled(R0TextureHandle handle, float u, float v);
