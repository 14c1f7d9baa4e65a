// 2D drawing on the destination surface: one-pixel lines and text in the
// built-in 8 x 8 font, written straight into the destination's pixels in
// the screen's pixel layout, inside the clip rectangle (and the surface).
#pragma once
#include "PR_Surface.h"

#include <d3d9.h>

#include <cstdint>

// Per channel (0 red, 1 green, 2 blue): the bit index of its lowest bit in
// a screen pixel, and how far an 8-bit value is shifted right to fit.
struct PR_PixelLayout {
  int position[3];
  int reduction[3];
};

// Derives the layout from the back buffer's format; always 1.
int GetRGB16(IDirect3DSurface9* backBuffer);
const PR_PixelLayout* PR_GetPixelLayout();

struct PR_Clip {
  int x1, y1, x2, y2;  // inclusive
};

// Library colours: red << 24 | green << 16 | blue << 8 | 255.
uint32_t PRGFX_MakeColor(int r, int g, int b);
uint32_t PRGFX_PackColor(uint32_t colour);  // in the screen's pixel layout
void     PRGFX_SetTextColor(uint32_t colour);
void     PRGFX_SetTextBackColor(uint32_t colour);
// 0 the glyph's set pixels in the text colour, 1 its clear pixels in the
// back colour, any other value both.
void     PRGFX_SetTextMode(int mode);
void     PRGFX_SetClip(int x1, int y1, int x2, int y2);  // each cut to 16 bits
PR_Clip  PRGFX_GetClip();
PR_Clip  PRGFX_GetWriteClip();  // the clip rectangle within the destination

void PRGFX_DrawLine(int x1, int y1, int x2, int y2, uint32_t colour);
void PRGFX_OutTextXY(int x, int y, const char* text);
// Draws one character (null font: the built-in one); the advance in pixels,
// 0 for codes outside 0 to 127.
int  PRGFX_DrawChar(int code, int x, int y, const uint8_t* font);
const uint8_t* PR_GetBuiltInFont();

// Regions and surfaces. The destination's pixels are 2 bytes in a 16-bit
// mode, else 4.
void       PRGFX_ReadRegion(int x, int top, int unused, int bottom, PR_Surface surface);
PR_Surface PRGFX_RegionToSurface(int x1, int y1, int x2, int y2);  // an off-screen copy, or null
void       PRGFX_PutSurface(int x, int y, int unused1, int unused2, PR_Surface surface);
// palette: 256 entries of three 6-bit values. keyed: skip pixels whose
// packed colour is 0 (keyed 1 also makes entry 0 transparent).
void       PRGFX_PutSurface8bit(int x, int y, PR_Surface surface, const uint8_t* palette, int keyed);
// Surfaces of 32-bit pixels stored blue, green, red, unused.
void       PRGFX_PutSurface24bit(int x, int y, PR_Surface surface, int keyed);
// A 32-bit pixel block scaled into a new block; null for a null block.
uint8_t*   PRGFX_Resize32(const uint8_t* pixels, int width, int height, int newWidth, int newHeight);
// Filter kind 0 point, 3 anisotropic, other values linear, for all samplers.
void       PRGFX_SetTextureFilter(int kind);
void       PRGFX_SetMaxAnisotropy(int anisotropy);
// Writes the back buffer to the first free "<base><n>.tga", n from 1.
int        PR_DumpScreenshot(const char* base);
