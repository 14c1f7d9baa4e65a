// The screen-facing half of media and Shockwave windows.
#include "R0HostedWindow.h"

#include "R0GrDebugDraw.h"
#include "R0GrText.h"

// Places a hosted rectangle on the screen, tests points against it, draws its outline and keeps
// the flags in step with the native window. Nothing is stored here: the flag functions return a
// new word that the caller must keep. Hit testing and drawing expect the rectangle already placed
// by this first function. Translation and scaled sides are truncated separately, so left 15 at
// scale 0.5 with translation 10.9 gives 10 + 7 = 17.
R0HostedRect R0HostedGetScreenRect(const R0HostedRect& rect, const MpMatrix43* matrix, const MpVector3D* scale) {
  const int32_t x = matrix ? int32_t(matrix->translation.x) : 0;
  const int32_t y = matrix ? int32_t(matrix->translation.y) : 0;
  const float sx = scale ? scale->x : 1.0f, sy = scale ? scale->y : 1.0f;
  return {x + int32_t(float(rect.left) * sx), y + int32_t(float(rect.top) * sy), x + int32_t(float(rect.right) * sx),
          y + int32_t(float(rect.bottom) * sy)};
}

bool R0HostedHitTest(const R0HostedRect& screen, int32_t x, int32_t y) {
  // Narrowing restores the sign of a coordinate taken from a packed 16-bit half: 65535 becomes -1.
  const int16_t px = int16_t(x), py = int16_t(y);
  return px >= screen.left && px <= screen.right && py >= screen.top && py <= screen.bottom;
}

static void greyLines(float grey, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  const float colour[4] = {grey, grey, grey, grey};
  R0GrSetDrawColor(colour);
  R0GrDrawLine2D(x1, y1, x2, y2);
  R0GrDrawLine2D(x3, y3, x4, y4);
}

static void drawFrame(const R0HostedRect& s) {
  const int L = s.left, T = s.top, R = s.right, B = s.bottom;
  // Darker greys run along the right and bottom and lighter ones along the left and top, which
  // makes the frame look raised. The second pair lies one pixel further out.
  greyLines(0.3f, R, B, R, T - 1, L - 1, B, R, B);
  greyLines(0.9f, L - 1, T - 1, L - 1, B, R, T - 1, L - 1, T - 1);
  greyLines(0.1f, R + 1, B + 1, R + 1, T - 2, L - 2, B + 1, R + 1, B + 1);
  greyLines(0.7f, L - 2, T - 2, L - 2, B + 1, R + 1, T - 2, L - 2, T - 2);
  const float red[4] = {1, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  R0GrSetTextColors(red, white);
}

bool R0HostedDraw(uint32_t flags, const R0HostedRect& screen) {
  if (!(flags & R0_HOSTED_SHOWN)) return false;
  const uint32_t state = flags & R0_HOSTED_STATE_MASK;
  if (state == R0_HOSTED_STATE_FRAME) drawFrame(screen);
  return state == R0_HOSTED_STATE_WINDOW;
}

uint32_t R0HostedSetShowState(uint32_t flags, int32_t state, HWND window) {
  const uint32_t wanted = uint32_t(state) & R0_HOSTED_STATE_MASK;
  if (wanted == (flags & R0_HOSTED_STATE_MASK) || !window) return flags;
  // While hidden, only the state is recorded; R0HostedSetVisible acts on it later. States other
  // than 1 and 2 leave the window as it is.
  if (flags & R0_HOSTED_SHOWN) {
    if (wanted == R0_HOSTED_STATE_WINDOW) ShowWindow(window, SW_SHOW);
    else if (wanted == R0_HOSTED_STATE_FRAME) ShowWindow(window, SW_HIDE);
  }
  return (flags & ~uint32_t(R0_HOSTED_STATE_MASK)) | wanted;
}

uint32_t R0HostedSetVisible(uint32_t flags, bool visible, HWND window) {
  if (visible == ((flags & R0_HOSTED_SHOWN) != 0)) return flags;
  // In the other states only the flag changes. Unlike the show state, visibility is recorded even
  // without a window.
  if (window && (flags & R0_HOSTED_STATE_MASK) == R0_HOSTED_STATE_WINDOW) ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
  return visible ? flags | R0_HOSTED_SHOWN : flags & ~uint32_t(R0_HOSTED_SHOWN);
}

void R0HostedMoveWindow(HWND window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (window) MoveWindow(window, left, top, right - left, bottom - top, TRUE);
}
