// Text through the 3D library and through GDI.
#include "R0GrText.h"

#include "PR_GFX.h"
#include "R0D3DRenderTarget.h"
#include "R0GrDebugDraw.h"
#include "R0GrFont.h"
#include "R0GrViewport.h"
#include "R0MultiByte.h"
#include "R0PixelFormat.h"
#include "R0String.h"
#include "R0SurfaceBlit.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Draws and measures text and fills rectangles, with one shared pair of text colours and one
// cached brush. R0GrDrawTextGDI is the core: the viewport, texture and measuring functions each
// obtain a device context, call it and give the context back. A texture that yields no context
// takes a detour through a scratch texture, copied in before the drawing and out after it. The 3D
// library receives the colours when they are set, whereas GDI drawing reads them from the statics
// on each call.
static float s_foreground[4] = {1, 1, 1, 1};
static float s_background[4] = {0, 0, 0, 1};
static HBRUSH s_brush = nullptr;
static COLORREF s_brushColor = 0;

// Cuts the fraction off and wraps instead of clamping, so components belong in 0 to 1: 0.5 gives
// 127, but 1.01 gives 257, which wraps to 1.
static int Byte(float value) { return int(value * 255.0f) & 0xFF; }
static COLORREF GdiColor(const float c[4]) { return RGB(Byte(c[0]), Byte(c[1]), Byte(c[2])); }

int R0GrSetTextColors(const float foreground[4], const float background[4]) {
  memcpy(s_foreground, foreground, sizeof s_foreground);
  memcpy(s_background, background, sizeof s_background);
  PRGFX_SetTextColor(PRGFX_MakeColor(Byte(foreground[0]), Byte(foreground[1]), Byte(foreground[2])));
  PRGFX_SetTextBackColor(PRGFX_MakeColor(Byte(background[0]), Byte(background[1]), Byte(background[2])));
  return 0;
}

void R0GrGetTextColors(float foreground[4], float background[4]) {
  if (foreground) memcpy(foreground, s_foreground, sizeof s_foreground);
  if (background) memcpy(background, s_background, sizeof s_background);
}

int R0GrSetTextTransparency(int mode) {
  PRGFX_SetTextMode(int16_t(mode));
  return 0;
}

void R0GrTextReset() {
  static const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  memcpy(s_foreground, white, sizeof s_foreground);
  memcpy(s_background, black, sizeof s_background);
  R0GrDeleteFillBrush();
}

// The text is cut before it is converted: the conversion refuses a text
// that does not fit its room rather than cutting it.
int R0GrDrawText(const R0String* text, int x, int y) {
  if (!text) return 0;
  constexpr uint32_t kMaxBytes = 1023;
  R0String cut = *text;
  // An odd cut would split a UTF-16 unit, so other encodings stop at 1022 bytes, which is 511
  // units. Only the local copy of the string record is shortened.
  if (cut.length > kMaxBytes) cut.length = cut.encoding == R0_STRING_ANSI ? kMaxBytes : kMaxBytes & ~1u;
  // These 2048 bytes leave the conversion room to grow; the zero written at index 1023 then limits
  // what is drawn.
  char buffer[2 * (kMaxBytes + 1)];
  R0StringGetText(buffer, sizeof buffer, R0_STRING_DEFAULT, &cut);
  buffer[kMaxBytes] = 0;
  if (const R0GrViewport* v = R0GrGetViewport()) {
    x += v->viewport.x1;
    y += v->viewport.y1;
  }
  PRGFX_OutTextXY(x, y, buffer);
  return 0;
}

UINT R0GrTextFormat(uint32_t flags) {
  UINT format = DT_NOPREFIX;
  // Each alignment is a two-bit field compared as a whole, so a field with both bits set matches
  // neither case and stays left or top. Flags 0x9 give right, vertically centred, unclipped,
  // single-line text. DrawText honours bottom and vertical centring only for a single line, so
  // R0_TEXT_MULTILINE cancels them.
  if ((flags & 3) == R0_TEXT_RIGHT) format |= DT_RIGHT;
  if ((flags & 3) == R0_TEXT_CENTER) format |= DT_CENTER;
  if ((flags & 0xC) == R0_TEXT_BOTTOM) format |= DT_BOTTOM;
  if ((flags & 0xC) == R0_TEXT_VCENTER) format |= DT_VCENTER;
  if (!(flags & R0_TEXT_CLIP)) format |= DT_NOCLIP;
  if (!(flags & R0_TEXT_MULTILINE)) format |= DT_SINGLELINE;
  if (flags & R0_TEXT_RTL) format |= DT_RTLREADING;
  if (flags & R0_TEXT_WORDBREAK) format |= DT_WORDBREAK;
  if (flags & R0_TEXT_MEASURE) format |= DT_CALCRECT;
  return format;
}

// The text with a terminator, as DrawText takes it with length -1.
static std::vector<uint8_t> Terminated(const R0String* text) {
  // The length is in bytes, and two zero bytes end either an ANSI or a UTF-16 text. An empty text
  // yields just the terminator, without its data pointer being touched.
  std::vector<uint8_t> bytes(text->length + 2, 0);
  if (text->length) memcpy(bytes.data(), text->data, text->length);
  return bytes;
}

int R0GrDrawTextGDI(HDC dc, const R0String* text, int x, int y, int* left, int* right, int* top, int* bottom,
                    uint32_t flags) {
  if (!dc || !text) return -1;
  HGDIOBJ previous = nullptr;
  if (const R0GrFont* font = R0GrGetDefaultFont()) previous = SelectObject(dc, font->font);
  SetTextColor(dc, GdiColor(s_foreground));
  if (flags & R0_TEXT_OPAQUE) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GdiColor(s_background));
  } else {
    SetBkMode(dc, TRANSPARENT);
  }
  // The four offsets are read even when measuring, so callers must set them. With x 10 and offsets
  // 0 and 100 the area spans 10 to 110; if DrawText measures it down to 10 to 52, the offsets come
  // back as 0 and 42.
  RECT area = {x + *left, y + *top, x + *right, y + *bottom};
  const UINT format = R0GrTextFormat(flags);
  std::vector<uint8_t> bytes = Terminated(text);
  if (text->encoding == R0_STRING_ANSI) {
    DrawTextA(dc, reinterpret_cast<const char*>(bytes.data()), -1, &area, format);
  } else if (text->encoding == R0_STRING_UTF16) {
    auto draw = g_R0Wide.bound && g_R0Wide.DrawTextW ? g_R0Wide.DrawTextW : ::DrawTextW;
    draw(dc, reinterpret_cast<const wchar_t*>(bytes.data()), -1, &area, format);
  }
  if (flags & R0_TEXT_MEASURE) {
    *left = area.left - x, *right = area.right - x, *top = area.top - y, *bottom = area.bottom - y;
  }
  // The font must not stay selected in a context that is handed back, since GDI cannot properly
  // delete a selected font.
  if (previous) SelectObject(dc, previous);
  return 0;
}

int R0GrDrawTextOnViewport(R0GrViewport* viewport, const R0String* text, int x, int y, int left, int right, int top,
                           int bottom, uint32_t flags) {
  if (!viewport) viewport = R0GrGetViewport();
  if (viewport) x += viewport->viewport.x1, y += viewport->viewport.y1;
  R0D3DRenderTarget* target = R0GrViewportGetRenderTarget(viewport);
  HDC dc = R0D3DGetRenderTargetDC(target);
  if (!dc) return -1;
  // The offsets are this function's own copies, so a measured extent would be lost here;
  // R0GrMeasureText returns it.
  const int result = R0GrDrawTextGDI(dc, text, x, y, &left, &right, &top, &bottom, flags);
  R0D3DReleaseRenderTargetDC(target);
  return result;
}

int R0GrDrawTextAt(R0GrViewport* viewport, const R0String* text, int x, int y, uint32_t flags) {
  // The one-pixel rectangle serves as an anchor: without R0_TEXT_CLIP the text runs past it, with
  // the flag it is cut to that pixel.
  return R0GrDrawTextOnViewport(viewport, text, x, y, 0, 1, 0, 1, flags);
}

int R0GrMeasureText(R0GrViewport* viewport, const R0String* text, int x, int y, int* left, int* right, int* top,
                    int* bottom, uint32_t flags) {
  if (!viewport) viewport = R0GrGetViewport();
  if (viewport) x += viewport->viewport.x1, y += viewport->viewport.y1;
  // A memory context is enough, so no render target is needed. The viewport offset cancels out,
  // because the extent comes back relative to the same x and y.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return -1;
  const int result = R0GrDrawTextGDI(dc, text, x, y, left, right, top, bottom, flags | R0_TEXT_MEASURE);
  DeleteDC(dc);
  return result;
}

// Level 0 of a texture with its device context, or nothing.
struct TextureDC {
  IDirect3DSurface9* surface = nullptr;
  HDC dc = nullptr;
  // On failure dc stays null while surface may still be held, so users test dc and the destructor
  // releases whatever was obtained. A copy of this object would release both twice.
  explicit TextureDC(R0TextureHandle handle) {
    IDirect3DTexture9* texture = R0TextureGetD3DTexture(handle);
    if (!texture || texture->GetSurfaceLevel(0, &surface) != D3D_OK) return;
    if (surface->GetDC(&dc) != D3D_OK) dc = nullptr;
  }
  ~TextureDC() {
    // The context belongs to the surface and has to go back before the surface is released.
    if (dc) surface->ReleaseDC(dc);
    if (surface) surface->Release();
  }
};

int R0TextureDrawText(R0TextureHandle handle, int x, int y, int left, int right, int top, int bottom,
                      const R0String* text, uint32_t flags) {
  // Done before the context is taken, because Direct3D keeps a surface locked while its context is
  // out.
  if (flags & R0_TEXT_OPAQUE) R0TextureFill(handle, s_background);
  {
    // The inner scope ends here on failure, releasing the surface before the fallback blits use
    // the same texture.
    TextureDC target(handle);
    if (target.dc) return R0GrDrawTextGDI(target.dc, text, x, y, &left, &right, &top, &bottom, flags);
  }
  const R0D3DTextRecord record = {x + left, x + right, y + top, y + bottom, flags, text, handle};
  return R0D3DDrawTextToTexture(&record);
}

// Measuring needs no pixels: a texture without a device context is
// measured in a memory one.
int R0TextureMeasureText(R0TextureHandle handle, const R0String* text, int x, int y, int* left, int* right, int* top,
                         int* bottom, uint32_t flags) {
  if (!R0TextureGetEntry(handle)) return 1;
  TextureDC target(handle);
  HDC dc = target.dc ? target.dc : CreateCompatibleDC(nullptr);
  if (!dc) return 1;
  const int result = R0GrDrawTextGDI(dc, text, x, y, left, right, top, bottom, flags | R0_TEXT_MEASURE);
  if (!target.dc) DeleteDC(dc);
  return result;
}

// The copy reaches from the scratch texture's corner to 2 pixels beyond the
// rectangle; taking the target's pixels first keeps them wherever the text
// leaves them (a transparent background), at the scratch texture's 16 bits.
int R0D3DDrawTextToTexture(const R0D3DTextRecord* record) {
  if (!record || !record->text || !R0TextureGetEntry(record->target)) return 1;
  const int width = record->right - record->left, height = record->bottom - record->top;
  if (width <= 0 || height <= 0) return 0;
  // The width wins when left is negative: -10 to 30 is 40 wide, so the reach is 42, whereas 10 to
  // 50 reaches 52.
  const int reachX = std::max(record->right, width) + 2, reachY = std::max(record->bottom, height) + 2;
  const R0TextureHandle scratch = R0D3DGetTempTexture(uint32_t(reachX - 2), uint32_t(reachY - 2));
  if (!scratch) return 1;
  // No return may come between here and the restore at the end, or the changed flags would stay in
  // force for other blits.
  const uint32_t blitFlags = R0SurfaceGetBlitFlags();
  R0SurfaceSetBlitFlags(0x10000);
  int result = R0TextureBlit(record->target, 0, 0, reachX, reachY, scratch, 0, 0, nullptr, 0, 0);
  if (result == 0) {
    // The block gives the context back before the scratch texture is read for the copy back, which
    // is skipped if drawing failed.
    TextureDC dc(scratch);
    int left = record->left, right = record->right, top = record->top, bottom = record->bottom;
    result = dc.dc ? R0GrDrawTextGDI(dc.dc, record->text, 0, 0, &left, &right, &top, &bottom, record->flags) : 1;
  }
  if (result == 0) result = R0TextureBlit(scratch, 0, 0, reachX, reachY, record->target, 0, 0, nullptr, 0, 0);
  R0SurfaceSetBlitFlags(blitFlags);
  return result;
}

int R0GrFillRectGDI(HDC dc, int left, int right, int top, int bottom) {
  float colour[4];
  R0GrGetDrawColor(colour);
  const COLORREF wanted = GdiColor(colour);
  // The cached colour counts only while a brush exists, so after a deletion or a failed creation
  // the next call tries again. Alpha is not part of the comparison.
  if (!s_brush || s_brushColor != wanted) {
    R0GrDeleteFillBrush();
    s_brush = CreateSolidBrush(wanted);
    s_brushColor = wanted;
  }
  const RECT area = {left, top, right, bottom};
  return s_brush && FillRect(dc, &area, s_brush) ? 0 : -1;
}

// The brush stays owned here and dies with the next colour change or services stop, so callers
// must neither keep nor delete it.
HBRUSH R0GrGetFillBrush() { return s_brush; }

void R0GrDeleteFillBrush() {
  if (s_brush) DeleteObject(s_brush);
  s_brush = nullptr;
}
