// The frame loop's spine: the message pump with its pacing, the engine
// clock and the input devices, one frame after another until one says stop.
#include "R0EngineFrame.h"

#include "EvEventManager.h"
#include "R0Window.h"

static const float MILLISECONDS_PER_TICK = 8.333333f;

float g_R0MinFrameTime = 1.0f;
static bool s_clockStarted = false;
static int32_t s_nesting = 0;  // a frame entered again from inside a frame only pumps

uint32_t R0SystemGetMinFrameTime() { return uint32_t(g_R0MinFrameTime * MILLISECONDS_PER_TICK); }
void R0SystemSetMinFrameTime(uint32_t milliseconds) { g_R0MinFrameTime = float(milliseconds) / MILLISECONDS_PER_TICK; }
void R0SystemResetMinFrameTime() { g_R0MinFrameTime = 1.0f; }

// The context word is handed to the object updates, which join the frame
// with the event queue.
int R0EngineFrame(uint32_t context) {
  if (!context) context = EvEventManager::GetContext();
  (void)context;
  if (!s_clockStarted) {
    EvEventManager::UpdateClock(8);
    s_clockStarted = true;
  }
  if (int result = R0SystemBeginFrame()) return result;
  if (s_nesting != 0) return 0;
  s_nesting = 1;
  EvEventManager::UpdateClock(0);
  EvEventManager::UpdateDevices();
  s_nesting = 0;
  return 0;
}

int R0EngineRun(uint32_t context) {
  while (R0EngineFrame(context) == 0) {
  }
  return 0;
}
