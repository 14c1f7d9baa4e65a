// Shockwave windows over the Shockwave host, and the relay that hands the
// movie's strings to the window's callback as engine strings.
#include "R0ShockwaveWindow.h"

#include "R0Loc.h"

#include <new>

// Wraps a Shockwave host in a window object that keeps its own position, rectangle, show flags and
// path. R0ShockwaveOpen resolves the file and creates the host; if either step fails, the window
// still exists with a null host, which the later calls check for or pass on as a null player
// window. Drawing moves the player to follow the matrix it is given. Strings from the movie reach
// the user's callback through relay, which the host calls with the window as its data.
static const uint32_t kPathBytes = 1024;

static HWND playerWindow(const R0ShockwaveWindow* window) { return window->host ? window->host->window : nullptr; }

// The file's full path into the window's path, and as UTF-16 for the control.
static bool resolve(R0ShockwaveWindow* window, uint32_t location, const R0String* file, wchar_t* wide) {
  if (!file || !window->path || !R0LocGetFullPath(location, file, true, window->path)) return false;
  // The caller's array must hold 512 wchar_t units, which on Windows are the 1024 bytes passed
  // here.
  R0StringGetText(wide, kPathBytes, R0_STRING_UTF16, window->path);
  return true;
}

// The engine string lives only for the length of the callback, which has to copy it to keep it and
// must not free it. The code handed over is always 0, and the callback's result is ignored.
static int relay(R0SwHost*, const wchar_t* text, R0ShockwaveWindow* window) {
  if (!window->callback) return 0;
  R0String* string = R0StringCreateFromCString(text, R0_STRING_UTF16);
  window->callback(window, 0, string, window->userData);
  R0StringFree(string);
  return 0;
}

R0ShockwaveWindow* R0ShockwaveOpen(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   uint32_t location, const R0String* file) {
  R0ShockwaveWindow* window = new (std::nothrow) R0ShockwaveWindow{};
  if (!window) return nullptr;
  window->left = left, window->right = right, window->top = top, window->bottom = bottom;
  window->path = R0StringCreate();
  wchar_t wide[kPathBytes / 2];
  if (resolve(window, location, file, wide))
    window->host = R0SwHostCreate(nullptr, x, y, left, top, right, bottom, wide);
  // Covers both an unresolved file and a host that could not be created; with a player the flags
  // keep their initial 0.
  if (!window->host) window->flags = R0_HOSTED_SHOWN | R0_HOSTED_NO_PLAYER | R0_HOSTED_STATE_FRAME;
  window->x = x, window->y = y;
  return window;
}

int R0ShockwaveClose(R0ShockwaveWindow* window) {
  if (!window) return 0;
  R0StringFree(window->path);
  R0SwHostDestroy(window->host);
  // The window goes last because the host may hold its address as the relay's data.
  delete window;
  return 0;
}

int R0ShockwaveLoadMovie(R0ShockwaveWindow* window, uint32_t location, const R0String* file) {
  wchar_t wide[kPathBytes / 2];
  // A window opened without a player stays without one, as no host is created here.
  if (window->host && resolve(window, location, file, wide)) R0SwHostLoadMovie(window->host, wide);
  return 0;
}

R0String* R0ShockwaveGetPath(R0ShockwaveWindow* window, R0String* out) {
  return window->path ? R0StringCopy(out, window->path) : out;
}

int R0ShockwaveSetCallback(R0ShockwaveWindow* window, R0ShockwaveCallback callback, uint32_t userData) {
  // Without a host nothing is stored, so the getters go on returning null and 0.
  if (!window->host) return 0;
  R0SwHostSetCallback(window->host, callback ? relay : nullptr, window);
  window->callback = callback;
  window->userData = userData;
  return 0;
}

R0ShockwaveCallback R0ShockwaveGetCallback(R0ShockwaveWindow* window) { return window->callback; }
uint32_t R0ShockwaveGetCallbackData(R0ShockwaveWindow* window) { return window->userData; }

int R0ShockwaveEvalScript(R0ShockwaveWindow* window, R0String* script) {
  if (!window->host || !script) return 0;
  R0StringConvert(script, R0_STRING_UTF16);
  uint32_t encoding;
  R0SwHostEvalScript(window->host, static_cast<const wchar_t*>(R0StringGetTextPtr(script, &encoding)));
  return 0;
}

int R0ShockwaveMove(R0ShockwaveWindow* window, int32_t x, int32_t y) {
  // Drawing calls this with the matrix position each time, so an unchanged position returns before
  // the host is touched.
  if (!window->host || (x == window->x && y == window->y)) return 0;
  // The rectangle is relative to the position: x 100 with left 10 and right 330 spans 110 to 430.
  R0SwHostMove(window->host, x + window->left, y + window->top, x + window->right, y + window->bottom);
  window->x = x, window->y = y;
  return 0;
}

int R0ShockwaveSetShowState(R0ShockwaveWindow* window, int32_t state) {
  window->flags = R0HostedSetShowState(window->flags, state, playerWindow(window));
  return 0;
}

uint32_t R0ShockwaveGetShowState(R0ShockwaveWindow* window) { return window->flags & R0_HOSTED_STATE_MASK; }

int R0ShockwaveSetVisible(R0ShockwaveWindow* window, bool visible) {
  window->flags = R0HostedSetVisible(window->flags, visible, playerWindow(window));
  return 0;
}

R0HostedRect R0ShockwaveGetScreenRect(R0ShockwaveWindow* window, const MpMatrix43* matrix, const MpVector3D* scale) {
  // The rectangle is passed as left, top, right, bottom, while the window's fields are declared
  // left, right, top, bottom.
  return R0HostedGetScreenRect({window->left, window->top, window->right, window->bottom}, matrix, scale);
}

int R0ShockwaveDraw(R0ShockwaveWindow* window, const MpMatrix43* matrix, const MpVector3D* scale) {
  if (R0HostedDraw(window->flags, R0ShockwaveGetScreenRect(window, matrix, scale)) && matrix)
    R0ShockwaveMove(window, int32_t(matrix->translation.x), int32_t(matrix->translation.y));
  return 0;
}

bool R0ShockwaveHitTest(R0ShockwaveWindow* window, const MpSegment*, int32_t x, int32_t y, const MpMatrix43* matrix,
                        const MpVector3D* scale) {
  // The pick ray is ignored; the hit is decided from x and y against the same screen rectangle
  // that drawing uses.
  return R0HostedHitTest(R0ShockwaveGetScreenRect(window, matrix, scale), x, y);
}
