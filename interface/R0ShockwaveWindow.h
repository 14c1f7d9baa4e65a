// Shockwave windows: each allocated by itself, with a Shockwave host (or
// none), a position and rectangle, the loaded movie's path and a callback
// for the strings the movie sends. The operations that need a player do
// nothing on a window without one.
#pragma once
#include <cstdint>

#include "MpMatrix43.h"
#include "MpSegment.h"
#include "R0HostedWindow.h"
#include "R0String.h"
#include "R0SwHost.h"

typedef int (*R0ShockwaveCallback)(R0ShockwaveWindow* window, int code, R0String* text, uint32_t userData);

struct R0ShockwaveWindow {
  R0SwHost* host;
  R0ShockwaveCallback callback;
  uint32_t userData;
  int32_t left, right, top, bottom;
  uint32_t flags;  // R0_HOSTED_* bits: 0 with a player, 0x32 without
  int32_t x, y;
  R0String* path;  // owned
};

// Null only without memory; a file that does not resolve gives a window
// without a player.
R0ShockwaveWindow* R0ShockwaveOpen(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   uint32_t location, const R0String* file);
int R0ShockwaveClose(R0ShockwaveWindow* window);
int R0ShockwaveLoadMovie(R0ShockwaveWindow* window, uint32_t location, const R0String* file);
R0String* R0ShockwaveGetPath(R0ShockwaveWindow* window, R0String* out);  // out, holding a copy of the path
int R0ShockwaveSetCallback(R0ShockwaveWindow* window, R0ShockwaveCallback callback, uint32_t userData);
R0ShockwaveCallback R0ShockwaveGetCallback(R0ShockwaveWindow* window);
uint32_t            R0ShockwaveGetCallbackData(R0ShockwaveWindow* window);
// Converts the caller's script to UTF-16 in place before sending it.
int R0ShockwaveEvalScript(R0ShockwaveWindow* window, R0String* script);
int R0ShockwaveMove(R0ShockwaveWindow* window, int32_t x, int32_t y);
int      R0ShockwaveSetShowState(R0ShockwaveWindow* window, int32_t state);
uint32_t R0ShockwaveGetShowState(R0ShockwaveWindow* window);
int      R0ShockwaveSetVisible(R0ShockwaveWindow* window, bool visible);
R0HostedRect R0ShockwaveGetScreenRect(R0ShockwaveWindow* window, const MpMatrix43* matrix, const MpVector3D* scale);
int  R0ShockwaveDraw(R0ShockwaveWindow* window, const MpMatrix43* matrix, const MpVector3D* scale);
bool R0ShockwaveHitTest(R0ShockwaveWindow* window, const MpSegment* pickRay, int32_t x, int32_t y,
                        const MpMatrix43* matrix, const MpVector3D* scale);
