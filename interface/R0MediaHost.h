// The media player host behind a media window: the hosting window, the
// player control in it and the sink that turns the player's events into the
// engine's media event codes. Volume and balance are kept on the engine's
// scale so that the player's coarser scale does not make them drift.
#pragma once
#include <windows.h>

#include <cstdint>

#include "R0HostPort.h"

struct R0MediaHost;
struct R0MovieSlot;

// Engine media event codes (code 3 is never produced).
enum R0MediaEvent : int {
  R0_MEDIA_CLICK = 0,
  R0_MEDIA_DOUBLE_CLICK = 1,
  R0_MEDIA_KEY = 2,
  R0_MEDIA_ENDED = 4,
  R0_MEDIA_STOPPED = 5,
  R0_MEDIA_PAUSED = 6,
  R0_MEDIA_PLAYING = 7,
  R0_MEDIA_MOUSE_DOWN = 8,
  R0_MEDIA_MOUSE_MOVE = 9,
  R0_MEDIA_MOUSE_UP = 10,
};

typedef int (*R0MediaCallback)(R0MediaHost* host, int code, int32_t value, R0MovieSlot* slot);

// The player's event sink (control id 2).
struct CMediaSinkObj {
  R0MediaCallback callback;
  R0MediaHost* host;
  R0MovieSlot* slot;
};

struct R0MediaHost {
  HWND window;
  CMediaSinkObj* sink;
  int32_t volume;   // 0 to 255, the last value set or read
  int32_t balance;  // -255 to 255, likewise
  R0HostControl* player;
};

extern const GUID DIID__MediaPlayerEventSink;

// Null when the hosting window or the player cannot be made, or when there
// is neither a parent nor a main window to put it in.
R0MediaHost* R0MediaCreate(HWND parent, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           const wchar_t* path);
int R0MediaDestroy(R0MediaHost* host);
int R0MediaShow(R0MediaHost* host);
int R0MediaHide(R0MediaHost* host);
int R0MediaMove(R0MediaHost* host, int32_t left, int32_t top, int32_t right, int32_t bottom);
int R0MediaSetCallback(R0MediaHost* host, R0MediaCallback callback, R0MovieSlot* slot);
int R0MediaSetURL(R0MediaHost* host, const wchar_t* path);
int R0MediaGetVolume(R0MediaHost* host, int32_t* volume);
int R0MediaSetVolume(R0MediaHost* host, int32_t volume);
int R0MediaGetBalance(R0MediaHost* host, int32_t* balance);
int R0MediaSetBalance(R0MediaHost* host, int32_t balance);
int R0MediaPlay(R0MediaHost* host);
int R0MediaPause(R0MediaHost* host);
int R0MediaStop(R0MediaHost* host);
