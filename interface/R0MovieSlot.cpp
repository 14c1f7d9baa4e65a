// Media windows over the media player host: the slot table, the event
// relay that keeps the playing flag, and the activation listener.
#include "R0MovieSlot.h"

#include "R0Loc.h"
#include "R0Window.h"

// A fixed table, so slot pointers stay valid for the whole run. A slot is free when
// R0_MOVIE_IN_USE is clear, whatever its other fields still hold.
R0MovieSlot g_R0MovieSlots[R0_MOVIE_SLOT_COUNT];

// Counted in bytes because R0StringGetText takes a byte size; the UTF-16 buffers therefore have
// 512 elements.
static const uint32_t kPathBytes = 1024;

// Null counts as not in use, which lets relay and R0MovieClose accept a null slot.
static bool inUse(const R0MovieSlot* slot) { return slot && (slot->flags & R0_MOVIE_IN_USE); }
static HWND playerWindow(const R0MovieSlot* slot) { return slot->host ? slot->host->window : nullptr; }

// Deactivation pauses only what was playing; activation plays exactly that.
static int activationListener(int event) {
  for (R0MovieSlot& slot : g_R0MovieSlots) {
    if (!inUse(&slot) || !slot.host) continue;
    if (event == R0_EVENT_PAUSED && (slot.flags & R0_MOVIE_PLAYING)) {
      // Marks the slot as paused by deactivation, so that resuming leaves alone a movie that was
      // already paused or stopped.
      slot.flags |= R0_MOVIE_PAUSED_INACTIVE;
      R0MediaPause(slot.host);
    } else if (event == R0_EVENT_RESUMED && (slot.flags & R0_MOVIE_PAUSED_INACTIVE)) {
      // Cleared so that one deactivation leads to one restart at most.
      slot.flags &= ~uint32_t(R0_MOVIE_PAUSED_INACTIVE);
      R0MediaPlay(slot.host);
    }
  }
  return 0;
}

// The callback that the host is given in place of the caller's own. The playing flag is updated
// before the event is passed on, so the caller's callback already sees the new state, and the slot
// is not touched after that call.
static int relay(R0MediaHost*, int code, int32_t value, R0MovieSlot* slot) {
  if (!inUse(slot)) return 0;
  if (code == R0_MEDIA_ENDED || code == R0_MEDIA_STOPPED || code == R0_MEDIA_PAUSED)
    slot->flags &= ~uint32_t(R0_MOVIE_PLAYING);
  else if (code == R0_MEDIA_PLAYING)
    slot->flags |= R0_MOVIE_PLAYING;
  if (slot->callback) slot->callback(slot, code, value, slot->userData);
  return 0;
}

// The file's full path into the slot's path, and as UTF-16 for the player.
static bool resolve(R0MovieSlot* slot, uint32_t location, const R0String* file, wchar_t* wide) {
  // The full path stays in the slot, where R0MovieGetFilePath reads it; the wide copy only serves
  // the player call that follows.
  if (!file || !R0LocGetFullPath(location, file, true, &slot->path)) return false;
  R0StringGetText(wide, kPathBytes, R0_STRING_UTF16, &slot->path);
  return true;
}

// Null only when every slot is taken. When the path cannot be resolved or no player can be made, a
// slot without a host is still returned, flagged R0_HOSTED_NO_PLAYER.
R0MovieSlot* R0MovieOpen(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         uint32_t location, const R0String* file) {
  static bool listening = false;
  // One listener serves all slots. It is registered at the first open, and a failed registration
  // is tried again at the next.
  if (!listening) listening = R0SystemAddEventListener(activationListener) == 0;
  R0MovieSlot* slot = nullptr;
  for (R0MovieSlot& candidate : g_R0MovieSlots)
    if (!inUse(&candidate)) {
      slot = &candidate;
      break;
    }
  if (!slot) return nullptr;
  *slot = R0MovieSlot{};
  // An empty growable string, set up before resolve writes the path into it.
  slot->path = R0String{R0_STRING_GROWABLE, R0_STRING_ANSI, 0, 0, 0, nullptr};
  slot->flags = R0_MOVIE_IN_USE;
  slot->left = left, slot->top = top, slot->right = right, slot->bottom = bottom;
  wchar_t wide[kPathBytes / 2];
  // No file still creates a player, just without media; R0MovieSetFile can supply it later.
  if (!file) slot->host = R0MediaCreate(nullptr, x, y, left, top, right, bottom, nullptr);
  else if (resolve(slot, location, file, wide)) slot->host = R0MediaCreate(nullptr, x, y, left, top, right, bottom, wide);
  slot->flags |= slot->host ? R0_HOSTED_SHOWN | R0_HOSTED_STATE_WINDOW
                            : R0_HOSTED_SHOWN | R0_HOSTED_NO_PLAYER | R0_HOSTED_STATE_FRAME;
  slot->x = x, slot->y = y;
  return slot;
}

// Closing a null or already closed slot does nothing. Clearing the host makes the calls that check
// for one fall back to their no-player result.
int R0MovieClose(R0MovieSlot* slot) {
  if (!inUse(slot)) return 0;
  R0MediaDestroy(slot->host);
  slot->host = nullptr;
  R0StringClear(&slot->path);
  slot->flags &= ~R0_MOVIE_IN_USE;
  return 0;
}

int R0MovieSetFile(R0MovieSlot* slot, uint32_t location, const R0String* file) {
  wchar_t wide[kPathBytes / 2];
  // The stored path changes even when there is no player, and no player is created here. If the
  // path cannot be resolved, the player is not given a new file.
  if (resolve(slot, location, file, wide) && slot->host) R0MediaSetURL(slot->host, wide);
  return 0;
}

int R0MovieSetCallback(R0MovieSlot* slot, R0MovieCallback callback, uint32_t userData) {
  // The host always gets relay, so the playing flag is kept up to date even when the caller passes
  // a null callback.
  if (slot->host) R0MediaSetCallback(slot->host, relay, slot);
  slot->callback = callback;
  slot->userData = userData;
  return 0;
}

R0MovieCallback R0MovieGetCallback(R0MovieSlot* slot) { return slot->callback; }
uint32_t R0MovieGetCallbackData(R0MovieSlot* slot) { return slot->userData; }

// Playback, volume and balance calls return -1 when the slot has no player. The slot itself must
// not be null.
int R0MoviePlay(R0MovieSlot* slot) { return slot->host ? R0MediaPlay(slot->host) : -1; }
int R0MovieStop(R0MovieSlot* slot) { return slot->host ? R0MediaStop(slot->host) : -1; }
int R0MoviePause(R0MovieSlot* slot) { return slot->host ? R0MediaPause(slot->host) : -1; }

// Unlike the activation listener this leaves no mark on the slots, so R0MoviePlayAll starts every
// slot with a player, including those that were not playing before.
int R0MoviePauseAll() {
  for (R0MovieSlot& slot : g_R0MovieSlots)
    if (inUse(&slot) && slot.host) R0MediaPause(slot.host);
  return 0;
}

int R0MoviePlayAll() {
  for (R0MovieSlot& slot : g_R0MovieSlots)
    if (inUse(&slot) && slot.host) R0MediaPlay(slot.host);
  return 0;
}

int R0MovieGetVolume(R0MovieSlot* slot, int32_t* volume) { return slot->host ? R0MediaGetVolume(slot->host, volume) : -1; }
int R0MovieSetVolume(R0MovieSlot* slot, int32_t volume) { return slot->host ? R0MediaSetVolume(slot->host, volume) : -1; }
int R0MovieGetBalance(R0MovieSlot* slot, int32_t* balance) {
  return slot->host ? R0MediaGetBalance(slot->host, balance) : -1;
}
int R0MovieSetBalance(R0MovieSlot* slot, int32_t balance) {
  return slot->host ? R0MediaSetBalance(slot->host, balance) : -1;
}

int R0MovieMove(R0MovieSlot* slot, int32_t x, int32_t y) {
  // An unchanged position is skipped, so drawing at the same place does not move the window again.
  if (!slot->host || (x == slot->x && y == slot->y)) return 0;
  // The slot's rectangle is an offset from the position: left 10 and right 110 at x 200 give a
  // window from 210 to 310.
  R0MediaMove(slot->host, x + slot->left, y + slot->top, x + slot->right, y + slot->bottom);
  slot->x = x, slot->y = y;
  return 0;
}

R0String* R0MovieGetFilePath(R0MovieSlot* slot, R0String* out) { return R0StringCopy(out, &slot->path); }

int R0MovieSetShowState(R0MovieSlot* slot, int32_t state) {
  // The result replaces the whole flag word, so the helper has to carry the in-use and playing
  // bits through. Without a player it gets a null window.
  slot->flags = R0HostedSetShowState(slot->flags, state, playerWindow(slot));
  return 0;
}

uint32_t R0MovieGetShowState(R0MovieSlot* slot) { return slot->flags & R0_HOSTED_STATE_MASK; }

int R0MovieSetVisible(R0MovieSlot* slot, bool visible) {
  slot->flags = R0HostedSetVisible(slot->flags, visible, playerWindow(slot));
  return 0;
}

R0HostedRect R0MovieGetScreenRect(R0MovieSlot* slot, const MpMatrix43* matrix, const MpVector3D* scale) {
  return R0HostedGetScreenRect({slot->left, slot->top, slot->right, slot->bottom}, matrix, scale);
}

int R0MovieDraw(R0MovieSlot* slot, const MpMatrix43* matrix, const MpVector3D* scale) {
  if (R0HostedDraw(slot->flags, R0MovieGetScreenRect(slot, matrix, scale)) && matrix)
    R0MovieMove(slot, int32_t(matrix->translation.x), int32_t(matrix->translation.y));
  return 0;
}

// The pick ray is ignored; the test is made in screen coordinates against the same rectangle that
// drawing uses.
bool R0MovieHitTest(R0MovieSlot* slot, const MpSegment*, int32_t x, int32_t y, const MpMatrix43* matrix,
                    const MpVector3D* scale) {
  return R0HostedHitTest(R0MovieGetScreenRect(slot, matrix, scale), x, y);
}
