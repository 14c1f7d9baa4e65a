// The screen pixel layout, colour packing, the clip rectangle, lines and
// text. Every drawing call locks the destination for itself.
#include "PR_GFX.h"

#include "PR_Hardware.h"

#include <cstdlib>

// Draws lines and text by writing packed pixels straight into the locked destination. GetRGB16
// fills this layout from the back buffer and must run before colours are packed; until then all
// channels land on bit 0. A drawing call locks a Canvas, which takes the clip rectangle cut to the
// destination, packs its colours once, sends its pixels through Canvas::Put and unlocks. Text runs
// from PRGFX_OutTextXY through one PRGFX_DrawChar per character.
static PR_PixelLayout s_layout;
// Starts as 0, 0, 0, 0, and since the edges are inclusive, just the pixel (0, 0) can be drawn
// until PRGFX_SetClip is called.
static PR_Clip s_clip;
static uint32_t s_textColour = 0xFFFFFFFF, s_backColour = 0x000000FF;
static int s_textMode = 0;

static int TrailingZeros(DWORD mask) {
  int n = 0;
  while (n < 32 && !(mask & (1u << n))) ++n;
  return n;
}

static int BitCount(DWORD mask) {
  int n = 0;
  // The step clears the lowest set bit, so 0x07E0 takes six passes.
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

int GetRGB16(IDirect3DSurface9* backBuffer) {
  D3DSURFACE_DESC desc = {};
  // Without a back buffer the format stays 0 and the 8-bit masks below remain in force.
  if (backBuffer) backBuffer->GetDesc(&desc);
  DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (desc.Format == D3DFMT_R5G6B5) {
    masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
  } else if (desc.Format == D3DFMT_X1R5G5B5 || desc.Format == D3DFMT_A1R5G5B5) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }
  const bool full = PR_GetHardwareState()->currentMode.bpp == 32;
  for (int c = 0; c < 3; ++c) {
    s_layout.position[c] = TrailingZeros(masks[c]);
    // A 5-bit channel drops 3 bits and a 6-bit one drops 2. In a 32-bit mode nothing is dropped,
    // whatever the masks.
    s_layout.reduction[c] = full ? 0 : (BitCount(masks[c]) == 6 ? 2 : 3);
  }
  return 1;
}

const PR_PixelLayout* PR_GetPixelLayout() { return &s_layout; }

uint32_t PRGFX_MakeColor(int r, int g, int b) {
  return uint32_t(r & 255) << 24 | uint32_t(g & 255) << 16 | uint32_t(b & 255) << 8 | 255;
}

// In R5G6B5, 0xFF8040FF has red 255 >> 3 = 31 at bit 11, green 128 >> 2 = 32 at bit 5 and blue 64
// >> 3 = 8 at bit 0, giving 0xFC08.
uint32_t PRGFX_PackColor(uint32_t colour) {
  const uint32_t channels[3] = {colour >> 24, (colour >> 16) & 255, (colour >> 8) & 255};
  uint32_t packed = 0;
  for (int c = 0; c < 3; ++c) packed |= (channels[c] >> s_layout.reduction[c]) << s_layout.position[c];
  return packed;
}

void PRGFX_SetTextColor(uint32_t colour) { s_textColour = colour; }
void PRGFX_SetTextBackColor(uint32_t colour) { s_backColour = colour; }
void PRGFX_SetTextMode(int mode) { s_textMode = mode; }

void PRGFX_SetClip(int x1, int y1, int x2, int y2) {
  // The casts wrap large values: 40000 becomes -25536.
  s_clip = {int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

PR_Clip PRGFX_GetClip() { return s_clip; }

// A clip rectangle wholly outside the destination comes back with a first edge beyond its last;
// loops and tests against it then accept no pixel.
PR_Clip PRGFX_GetWriteClip() {
  const PR_Destination* dest = PR_GetDest();
  PR_Clip c = s_clip;
  if (c.x1 < 0) c.x1 = 0;
  if (c.y1 < 0) c.y1 = 0;
  if (c.x2 > dest->width - 1) c.x2 = dest->width - 1;
  if (c.y2 > dest->height - 1) c.y2 = dest->height - 1;
  return c;
}

// A locked destination and where a pixel may be written in it.
namespace {
struct Canvas {
  uint8_t* bits;
  int      pitch;
  bool     wide;  // 32-bit pixels
  PR_Clip  clip;

  // On false the caller must return without PR_UnlockDest, as both users do.
  bool Lock() {
    bits = PR_LockDest();
    pitch = PR_GetDest()->pitch;
    wide = PR_GetHardwareState()->currentMode.bpp != 16;
    clip = PRGFX_GetWriteClip();
    return bits != nullptr;
  }
  void Put(int x, int y, uint32_t packed) const {
    if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return;
    uint8_t* row = bits + y * pitch;
    if (wide)
      reinterpret_cast<uint32_t*>(row)[x] = packed;
    else
      reinterpret_cast<uint16_t*>(row)[x] = uint16_t(packed);
  }
};
}  // namespace

void PRGFX_DrawLine(int x1, int y1, int x2, int y2, uint32_t colour) {
  Canvas canvas;
  if (!canvas.Lock()) return;
  const uint32_t packed = PRGFX_PackColor(colour);
  const int dx = abs(x2 - x1), dy = abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int steps = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int x = x1, y = y1, error = 0;
  // Steps along the longer axis and moves along the other when the error reaches the step count.
  // From (0, 0) to (4, 2) the error grows by 2 and wraps at 4, giving (0, 0), (1, 0), (2, 1), (3,
  // 1), (4, 2). The steps > 0 test keeps a single point from stepping sideways.
  for (int i = 0; i <= steps; ++i) {
    canvas.Put(x, y, packed);
    error += minor;
    if (error >= steps && steps > 0) {
      error -= steps;
      if (xMajor) y += sy; else x += sx;
    }
    if (xMajor) x += sx; else y += sy;
  }
  PR_UnlockDest();
}

static unsigned U16(const uint8_t* p) { return p[0] | p[1] << 8; }

int PRGFX_DrawChar(int code, int x, int y, const uint8_t* font) {
  if (code < 0 || code > 127) return 0;
  if (!font) font = PR_GetBuiltInFont();
  // The 16-bit value at byte 15 is the offset of a table with one 16-bit glyph offset per code,
  // both counted from the start of the font. A glyph is its width and height, then its rows.
  const uint8_t* glyph = font + U16(font + U16(font + 15) + code * 2);
  const int width = int(U16(glyph)), height = int(U16(glyph + 2));
  // Rows are whole bytes: a width of 10 takes 2. Columns past 64 are not drawn, yet the full width
  // is returned as the advance.
  const int rowBytes = ((width > 64 ? 64 : width) + 7) / 8;
  Canvas canvas;
  // The advance is returned even when the lock fails, so text positions stay the same.
  if (!canvas.Lock()) return width;
  const uint32_t fore = PRGFX_PackColor(s_textColour), back = PRGFX_PackColor(s_backColour);
  for (int row = 0; row < height; ++row) {
    const uint8_t* bitmap = glyph + 4 + row * rowBytes;
    for (int column = 0; column < rowBytes * 8 && column < width; ++column) {
      // The top bit is the leftmost pixel: column 9 tests 0x40 in the second byte.
      const bool set = bitmap[column / 8] & (0x80 >> (column % 8));
      if (set && s_textMode != 1) canvas.Put(x + column, y + row, fore);
      if (!set && s_textMode != 0) canvas.Put(x + column, y + row, back);
    }
  }
  PR_UnlockDest();
  return width;
}

// Bytes above 127 draw nothing and advance by 0, and a null text is accepted.
void PRGFX_OutTextXY(int x, int y, const char* text) {
  for (int cursor = x; text && *text; ++text)
    cursor += PRGFX_DrawChar(static_cast<unsigned char>(*text), cursor, y, nullptr);
}
