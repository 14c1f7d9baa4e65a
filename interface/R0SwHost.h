// The Shockwave control's host behind a Shockwave window: the hosting
// window, the control in it and the sink for the strings its movie sends.
#pragma once
#include <windows.h>

#include "R0HostPort.h"

struct R0SwHost;
struct R0ShockwaveWindow;

typedef int (*R0SwCallback)(R0SwHost* host, const wchar_t* text, R0ShockwaveWindow* window);

// The control's event sink (control id 1): event 1 carries one string.
struct CSinkObj {
  R0SwCallback callback;
  R0SwHost* host;
  R0ShockwaveWindow* window;
};

struct R0SwHost {
  HWND window;
  CSinkObj* sink;
  R0HostControl* control;
};

extern const GUID DIID__ShockExtEventSink;

// Null when the hosting window or the control cannot be made, or when there
// is neither a parent nor a main window to put it in.
R0SwHost* R0SwHostCreate(HWND parent, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const wchar_t* path);
int R0SwHostDestroy(R0SwHost* host);
int R0SwHostLoadMovie(R0SwHost* host, const wchar_t* path);
int R0SwHostEvalScript(R0SwHost* host, const wchar_t* text);
int R0SwHostSetCallback(R0SwHost* host, R0SwCallback callback, R0ShockwaveWindow* window);
int R0SwHostShow(R0SwHost* host);
int R0SwHostHide(R0SwHost* host);
int R0SwHostMove(R0SwHost* host, int32_t left, int32_t top, int32_t right, int32_t bottom);
