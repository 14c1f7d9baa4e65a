// Bump maps from height images, for the requested texture formats 13 to 15
// and 17: signed du, dv offsets for bump-environment mapping and unit
// normals for dot-product lighting. Both carry the usual mip-map levels,
// each level's slopes taken from its own reduced heights.
#pragma once
#include "PR_Surface.h"

#include <d3d9.h>

#include <cstdint>

// From an 8-bit height surface and its palette (a texel's height is the
// grey of its entry): du and dv are half the differences of the heights to
// the right and left, and below and above, -127 to 127. The requested
// texture format picks the layout: 14 L6V5U5 (du, dv / 8 and height / 4),
// 15 X8L8V8U8 (the height as luminance), any other V8U8.
IDirect3DTexture9* PR_InitBumpMap(PR_Surface heights, const uint8_t* palette, int* levels);

// From 32-bit pixels (R, G, B, A; a pixel's height is its grey, 0 to 1):
// the normal of the height field scaled by amplitude, normalize(-dh/dx,
// -dh/dy, 1) with x to the right and y down the rows, packed into an
// A8R8G8B8 texture as 0.5 n + 0.5 in red, green and blue; alpha 255.
IDirect3DTexture9* PR_InitBumpMapDot3(const uint8_t* pixels, int width, int height, float amplitude, int* levels);
