// Media windows: 32 engine-wide slots, each with a media player host (or
// none), a position and rectangle, the movie's path and a callback for the
// player's events. Playing windows pause while the program is in the
// background and play again when it comes back.
#pragma once
#include <cstdint>

#include "MpMatrix43.h"
#include "MpSegment.h"
#include "R0HostedWindow.h"
#include "R0MediaHost.h"
#include "R0String.h"

enum : uint32_t {
  R0_MOVIE_SLOT_COUNT = 32,
  R0_MOVIE_IN_USE = 0x80000000u,
  R0_MOVIE_PLAYING = 0x200,
  R0_MOVIE_PAUSED_INACTIVE = 0x100,  // paused because the program was deactivated
};

typedef int (*R0MovieCallback)(R0MovieSlot* slot, int code, int32_t value, uint32_t userData);

struct R0MovieSlot {
  uint32_t flags;  // R0_MOVIE_* and R0_HOSTED_* bits
  R0MediaHost* host;
  R0MovieCallback callback;
  uint32_t userData;
  int32_t x, y;
  int32_t left, top, right, bottom;
  R0String path;
};

extern R0MovieSlot g_R0MovieSlots[R0_MOVIE_SLOT_COUNT];

// Null when all 32 slots are in use. A file that does not resolve gives a
// slot without a player (flags 0x32); no file gives a player without a URL.
R0MovieSlot* R0MovieOpen(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         uint32_t location, const R0String* file);
int R0MovieClose(R0MovieSlot* slot);
int R0MovieSetFile(R0MovieSlot* slot, uint32_t location, const R0String* file);
int R0MovieSetCallback(R0MovieSlot* slot, R0MovieCallback callback, uint32_t userData);
R0MovieCallback R0MovieGetCallback(R0MovieSlot* slot);
uint32_t        R0MovieGetCallbackData(R0MovieSlot* slot);
// -1 for a slot without a player.
int R0MoviePlay(R0MovieSlot* slot);
int R0MovieStop(R0MovieSlot* slot);
int R0MoviePause(R0MovieSlot* slot);
int R0MoviePauseAll();
int R0MoviePlayAll();
int R0MovieGetVolume(R0MovieSlot* slot, int32_t* volume);
int R0MovieSetVolume(R0MovieSlot* slot, int32_t volume);
int R0MovieGetBalance(R0MovieSlot* slot, int32_t* balance);
int R0MovieSetBalance(R0MovieSlot* slot, int32_t balance);
int R0MovieMove(R0MovieSlot* slot, int32_t x, int32_t y);
R0String* R0MovieGetFilePath(R0MovieSlot* slot, R0String* out);  // out, holding a copy of the path
int      R0MovieSetShowState(R0MovieSlot* slot, int32_t state);
uint32_t R0MovieGetShowState(R0MovieSlot* slot);
int      R0MovieSetVisible(R0MovieSlot* slot, bool visible);
R0HostedRect R0MovieGetScreenRect(R0MovieSlot* slot, const MpMatrix43* matrix, const MpVector3D* scale);
int  R0MovieDraw(R0MovieSlot* slot, const MpMatrix43* matrix, const MpVector3D* scale);
bool R0MovieHitTest(R0MovieSlot* slot, const MpSegment* pickRay, int32_t x, int32_t y, const MpMatrix43* matrix,
                    const MpVector3D* scale);
