// What the texture conversions share: images of 8-bit surfaces widened to
// 32-bit pixels, the packing of such pixels into a texture format, and a
// managed texture filled level by level from them.
#pragma once
#include "PR_Surface.h"

#include <d3d9.h>

#include <cstdint>
#include <functional>

// A new block of 32-bit pixels (R, G, B, A = 255) of the surface's size,
// each texel's palette entry widened from 6 bits; null when the surface
// cannot be read or the block had.
uint8_t* PR_ExpandSurface32(PR_Surface surface, const uint8_t* palette);

// The grey of a 32-bit pixel: the mean of its red, green and blue.
inline uint8_t PR_Grey(const uint8_t* rgba) { return uint8_t((rgba[0] + rgba[1] + rgba[2]) / 3); }

// Packs w x h pixels into the format with the shifts of PR_GetPixelShifts.
void PR_PackPixels32(D3DFORMAT format, const uint8_t* pixels, uint8_t* out, int outPitch, int w, int h);

// Writes one level from its pixels (the image itself for level 0, its box
// reduction for the others) into the locked level.
typedef std::function<void(const uint8_t* pixels, uint8_t* out, int outPitch, int w, int h)> PR_LevelFill;
// The texture with its levels counted as PR_ConvertTexture32 counts them;
// null after reporting when it cannot be made.
IDirect3DTexture9* PR_FillTextureLevels(const uint8_t* pixels, int width, int height, D3DFORMAT format, int* levels,
                                        const PR_LevelFill& fill);
