// What media and Shockwave windows share: the flag bits of a native window
// shown by an interface, its screen rectangle, hit test and outline frame,
// and how show state and visibility reach the hosting window.
#pragma once
#include <windows.h>

#include <cstdint>

#include "MpMatrix43.h"

enum : uint32_t {
  R0_HOSTED_SHOWN = 0x20,
  R0_HOSTED_NO_PLAYER = 0x10,  // the show state cannot change
  R0_HOSTED_STATE_MASK = 0xF,  // 1 the player window, 2 an outline frame
  R0_HOSTED_STATE_WINDOW = 1,
  R0_HOSTED_STATE_FRAME = 2,
};

struct R0HostedRect {
  int32_t left, top, right, bottom;
};

// The rectangle placed at the matrix's truncated translation, each side
// scaled and truncated; no matrix places it at (0, 0).
R0HostedRect R0HostedGetScreenRect(const R0HostedRect& rect, const MpMatrix43* matrix, const MpVector3D* scale);
// The point, as 16-bit values, inside the rectangle (edges included).
bool R0HostedHitTest(const R0HostedRect& screen, int32_t x, int32_t y);
// Drawing as a draw-list entry: nothing unless shown; in show state 2 the
// four-grey frame around the rectangle, then text colours red on white;
// true in show state 1, where the caller moves its window.
bool R0HostedDraw(uint32_t flags, const R0HostedRect& screen);
// The new flags; window is null for a window without a player.
uint32_t R0HostedSetShowState(uint32_t flags, int32_t state, HWND window);
uint32_t R0HostedSetVisible(uint32_t flags, bool visible, HWND window);
// Moves the hosting window to (left, top) with width right - left and
// height bottom - top, repainting.
void R0HostedMoveWindow(HWND window, int32_t left, int32_t top, int32_t right, int32_t bottom);
