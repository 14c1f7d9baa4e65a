// 2D drawing on the destination surface: the screen's pixel layout.
#pragma once
#include <d3d9.h>

// Per channel (0 red, 1 green, 2 blue): the bit index of its lowest bit in
// a screen pixel, and how far an 8-bit value is shifted right to fit.
struct PR_PixelLayout {
  int position[3];
  int reduction[3];
};

// Derives the layout from the back buffer's format; always 1.
int GetRGB16(IDirect3DSurface9* backBuffer);
const PR_PixelLayout* PR_GetPixelLayout();
