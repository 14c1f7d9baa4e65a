// The per-frame message pump: pacing to the minimum frame time, the pause
// in the background with its frozen clock, and the system-event listeners
// told about it; also the cursor and the render window's metrics.
#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Input.h"
#include "R0BoundApplication.h"
#include "R0Debug.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0Time.h"
#include "R0Window.h"
#include "SnStandIn.h"

// R0SystemBeginFrame drives the code here: it pumps window messages until the frame time is used
// up, then compares the input library's application-active flag with the engine's own
// R0_SYSTEM_ACTIVE bit. A difference between the two is a transition, which deactivate or
// reactivate handles once, switching display mode, sound and clock and telling the listeners.
// While paused the function does not return, so the caller's frames simply stop. Listeners sit in
// a fixed table in order of registration.
static const int MAX_LISTENERS = 32;
static R0SystemEventListener s_listeners[MAX_LISTENERS];
static int s_listenerCount = 0;
static uint32_t s_pausedAt = 0;  // engine milliseconds when the pause began
static const float MILLISECONDS_PER_TICK = 8.333333f;

// One tick is also the reset value; the getter reports it as 8 ms, since 8.334 is truncated.
float g_R0MinFrameTime = 1.0f;

// Truncated after the float round trip's noise: 33 ms stored as 3.96 ticks reads back as 33, not 32.
uint32_t R0SystemGetMinFrameTime() { return uint32_t(double(g_R0MinFrameTime) * (1000.0 / 120.0) + 0.001); }
void R0SystemSetMinFrameTime(uint32_t milliseconds) { g_R0MinFrameTime = float(milliseconds) / MILLISECONDS_PER_TICK; }
void R0SystemResetMinFrameTime() { g_R0MinFrameTime = 1.0f; }

int R0SystemAddEventListener(R0SystemEventListener listener) {
  if (s_listenerCount == MAX_LISTENERS) return -1;
  s_listeners[s_listenerCount++] = listener;
  return 0;
}

// Closes the gap so that the order of the rest is kept: removing B from A, B, C leaves A, C. Only
// the first match goes, so a listener added twice must be removed twice.
int R0SystemRemoveEventListener(R0SystemEventListener listener) {
  for (int i = 0; i < s_listenerCount; ++i) {
    if (s_listeners[i] != listener) continue;
    for (int j = i + 1; j < s_listenerCount; ++j) s_listeners[j - 1] = s_listeners[j];
    --s_listenerCount;
    return 0;
  }
  return -1;
}

// The newest listener is asked first. An answer of 1 stops the round, while a negative one only
// turns the result into -1 and the round goes on. Walking downwards lets a listener remove itself
// during its call, because only entries already visited are shifted.
int R0SystemNotifyEventListeners(int event) {
  int result = 0;
  for (int i = s_listenerCount - 1; i >= 0; --i) {
    int answer = s_listeners[i](event);
    if (answer < 0) result = -1;
    if (answer == 1) break;
  }
  return result;
}

void R0SystemClearEventListeners() { s_listenerCount = 0; }

// Returns the masked bit itself, so callers should test for non-zero and not for 1.
uint32_t R0SystemIsActive() { return g_R0SystemState.flags & R0_SYSTEM_ACTIVE; }

static bool quitRequested() { return (g_R0SystemState.flags & R0_SYSTEM_QUIT) != 0; }

static void dispatch(MSG* message) {
  TranslateMessage(message);
  DispatchMessageA(message);
}

// Pumps messages until the minimum frame time has passed and the queue is
// empty, or, paused in the background, until one message came. -2 on quit.
static int pumpMessages(bool paused) {
  MSG message;
  // Checked before waiting as well: a quit raised outside the pump (the
  // game's start callback) ends the first frame even when no message comes.
  if (quitRequested()) return -2;
  if (paused) {
    // Blocks until a message arrives, so a paused program does not spin. WM_QUIT (0) and an error
    // (-1) are not dispatched; the quit flag alone decides the result.
    if (GetMessageA(&message, nullptr, 0, 0) > 0) dispatch(&message);
    return quitRequested() ? -2 : 0;
  }
  float ticks = 0.0f;
  for (;;) {
    bool got = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0;
    if (got) {
      dispatch(&message);
      if (quitRequested()) return -2;
    }
    ticks += PR_GetElapsedTicks();
    // Both conditions must hold on the same pass: with a minimum of 3.96 ticks and 4.1 elapsed, a
    // pass that fetched a message still goes round again.
    if (ticks >= g_R0MinFrameTime && !got) return 0;
  }
}

// Sound stops and the pause time is taken before the listeners hear of it. With a bound
// application the main window is only hidden, and the display mode is left alone.
static void deactivate(bool pausing, bool bound) {
  R0SystemState& state = g_R0SystemState;
  state.flags = (state.flags & ~uint32_t(R0_SYSTEM_ACTIVE)) | R0_SYSTEM_ACTIVATION_CHANGED;
  if (pausing) {
    R0SoundSystemPause();
    s_pausedAt = R0TimeGetMilliseconds();
    R0SystemNotifyEventListeners(R0_EVENT_PAUSED);
  }
  if (bound) {
    ShowWindow(state.mainWindow, SW_HIDE);
    return;
  }
  if (g_R0SystemConfig.flags & R0_CONFIG_MINIMIZE_IN_BACKGROUND) ShowWindow(state.mainWindow, SW_MINIMIZE);
  if (R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_SYSTEM) != 0)
    R0DebugPrintf("ERROR - R0SystemBeginFrame --> R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_SYSTEM) failed!\n");
}

static void reactivate(bool pausing, bool settle) {
  g_R0SystemState.flags |= R0_SYSTEM_ACTIVE | R0_SYSTEM_ACTIVATION_CHANGED;
  if (R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_USER) != 0)
    R0DebugPrintf("ERROR - R0SystemBeginFrame --> R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_USER) failed!\n");
  // Waiting before the clock is corrected makes this second part of the paused time when pausing
  // is on.
  if (settle) Sleep(1000);
  if (pausing) {
    R0SoundSystemResume();
    // Both readings come from the same adjusted clock, so the difference must be taken before it
    // is added. Paused at 5000 and back at 12000, 7000 is added and the clock goes on from 5000.
    R0TimeAddPausedTime(R0TimeGetMilliseconds() - s_pausedAt);
    R0SystemNotifyEventListeners(R0_EVENT_RESUMED);
  }
}

int R0SystemBeginFrame() {
  R0SystemState& state = g_R0SystemState;
  uint32_t config = g_R0SystemConfig.flags;
  // Cleared once per call and not per pass, so a pause and resume inside one call still reach the
  // caller as a change.
  state.flags &= ~uint32_t(R0_SYSTEM_ACTIVATION_CHANGED);
  bool pausing = config & (R0_CONFIG_FULL_SCREEN | R0_CONFIG_PAUSE_IN_BACKGROUND);
  bool settle = config & (R0_CONFIG_FULL_SCREEN | R0_CONFIG_RES_SWITCH | R0_CONFIG_MINIMIZE_IN_BACKGROUND);
  for (;;) {
    // An alertable wait of zero length lets asynchronous procedure calls queued to this thread
    // run.
    SleepEx(0, TRUE);
    // Sampled before pumping: the window procedures change only the input library's flag, so the
    // old state here can be compared with the new one there.
    bool active = (state.flags & R0_SYSTEM_ACTIVE) != 0;
    if (int quit = pumpMessages(!active && pausing)) return quit;

    R0BoundApplication* record = nullptr;
    bool bound = R0SystemValidateBoundApplication(&record) == 0;
    bool appActive = PR_Input_IsApplicationActive() != 0;
    if (active && !appActive) deactivate(pausing, bound);
    else if (!active && appActive) reactivate(pausing, settle);

    // The flag is read afresh because deactivate or reactivate may just have changed it; the local
    // copy is stale by now.
    if (state.flags & R0_SYSTEM_ACTIVE) {
      if (!bound) {
        HWND front = GetForegroundWindow();
        // Active, but with a foreign window in front: the main window is restored and no frame is
        // released until one of the engine's two windows is in front.
        if (front != state.mainWindow && front != state.renderWindow) {
          ShowWindow(state.mainWindow, SW_RESTORE);
          continue;
        }
      }
    } else if (pausing) {
      continue;
    }
    return 0;
  }
}

int R0SystemShowCursor() {
  if (g_R0WindowState.cursorCounter != 0) g_R0WindowState.cursorCounter = ShowCursor(TRUE);
  return 0;
}

// The counter keeps what ShowCursor returned. From 0, hiding stores -1 and a second hide does
// nothing; showing then brings it back to 0. Calling ShowCursor once per change keeps the system's
// count balanced.
int R0SystemHideCursor() {
  if (g_R0WindowState.cursorCounter == 0) g_R0WindowState.cursorCounter = ShowCursor(FALSE);
  return 0;
}

// The size codes are answered from the client rectangle alone, the other four need its corners in
// screen coordinates. Right and bottom lie just past the last pixel: a client 640 wide starting at
// 100 gives 740. Unknown codes and failures give 0, which is also a valid position.
int R0SystemGetWindowMetric(int code) {
  HWND window = g_R0SystemState.renderWindow;
  RECT client;
  if (!window || !GetClientRect(window, &client)) return 0;
  if (code == 0x10004) return client.right - client.left;
  if (code == 0x10005) return client.bottom - client.top;
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  if (!ClientToScreen(window, &corners[0]) || !ClientToScreen(window, &corners[1])) return 0;
  switch (code) {
    case 0x10000: return corners[0].x;
    case 0x10001: return corners[0].y;
    case 0x10002: return corners[1].x;
    case 0x10003: return corners[1].y;
    default: return 0;
  }
}
