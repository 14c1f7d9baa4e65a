// Text: the 3D library's own text at a position of the active viewport, and
// GDI text drawn into a viewport's target or a texture, or measured, with
// the engine's text flags mapped onto DrawText formats.
#pragma once
#include <windows.h>

#include <cstdint>

#include "R0Texture.h"

struct R0String;
struct R0GrViewport;

// Engine text flags.
enum : uint32_t {
  R0_TEXT_RIGHT = 0x1,
  R0_TEXT_CENTER = 0x2,
  R0_TEXT_BOTTOM = 0x4,
  R0_TEXT_VCENTER = 0x8,
  R0_TEXT_CLIP = 0x10,
  R0_TEXT_OPAQUE = 0x20,  // the background colour behind the text
  R0_TEXT_MULTILINE = 0x40,
  R0_TEXT_RTL = 0x100,
  R0_TEXT_WORDBREAK = 0x400,
  R0_TEXT_MEASURE = 0x10000000,  // nothing drawn; the extent is written back
};
UINT R0GrTextFormat(uint32_t flags);

int  R0GrSetTextColors(const float foreground[4], const float background[4]);
void R0GrGetTextColors(float foreground[4], float background[4]);  // each may be null
int  R0GrSetTextTransparency(int mode);
// Encoding 1, at most 1023 bytes, offset by the active viewport's corner.
int  R0GrDrawText(const R0String* text, int x, int y);

// The rectangle is x + left .. x + right, y + top .. y + bottom; with
// R0_TEXT_MEASURE the measured one comes back relative to x, y. ANSI and
// UTF-16 text is drawn, other encodings not.
int R0GrDrawTextGDI(HDC dc, const R0String* text, int x, int y, int* left, int* right, int* top, int* bottom,
                    uint32_t flags);
int R0GrDrawTextOnViewport(R0GrViewport* viewport, const R0String* text, int x, int y, int left, int right, int top,
                           int bottom, uint32_t flags);
int R0GrDrawTextAt(R0GrViewport* viewport, const R0String* text, int x, int y, uint32_t flags);
int R0GrMeasureText(R0GrViewport* viewport, const R0String* text, int x, int y, int* left, int* right, int* top,
                    int* bottom, uint32_t flags);
// Direct3D gives device contexts only for some formats: text for a texture
// of another format is drawn through the 16-bit scratch texture. 1 when
// neither way reaches the texture.
int R0TextureDrawText(R0TextureHandle handle, int x, int y, int left, int right, int top, int bottom,
                      const R0String* text, uint32_t flags);
int R0TextureMeasureText(R0TextureHandle handle, const R0String* text, int x, int y, int* left, int* right, int* top,
                         int* bottom, uint32_t flags);

// Text drawn with GDI at 0, 0 of the scratch texture "Temp16Texture", over
// a copy of what the target holds there, and copied back into the target
// from its corner to 2 pixels beyond the rectangle. The blit state comes
// back as it was. 1 when a texture cannot be locked or written.
struct R0D3DTextRecord {
  int32_t left, right, top, bottom;
  uint32_t flags;
  const R0String* text;
  R0TextureHandle target;
};
int R0D3DDrawTextToTexture(const R0D3DTextRecord* record);

// A solid rectangle in the drawing colour; the brush is made again only
// when the colour changes, and deleted when the services stop.
int    R0GrFillRectGDI(HDC dc, int left, int right, int top, int bottom);
HBRUSH R0GrGetFillBrush();
void   R0GrDeleteFillBrush();
void   R0GrTextReset();  // start colours, no brush
