// The test game's bindings: start and stop callbacks and a registry whose
// level 0 reports the global archive's status, each leaving a trace line.
#include "SqTestGame.h"

#include "R0Debug.h"

#include <windows.h>

SqTestGame g_sqTestGame;

static void start(R0SystemState* state, uint32_t* context) {
  // Both addresses are compared with the engine's globals, so the trace shows whether the callback
  // got those very records or copies of them.
  R0DebugPrintf("game: start %s\n", state == &g_R0SystemState && context == &R0AppContext ? "with the engine's records"
                                                                                         : "with foreign records");
  BOOL active = FALSE;
  g_sqTestGame.screenSaverDuringRun =
      SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) ? (active ? 1 : 0) : -1;
  // The flag takes effect without a message, while the posted close waits in the main window's
  // queue until messages are pumped; both must end in the same trace.
  if (g_sqTestGame.quit == SQ_QUIT_FLAG) state->flags |= R0_SYSTEM_QUIT;
  else PostMessageA(state->mainWindow, WM_CLOSE, 0, 0);
}

static void stop(R0SystemState*, uint32_t*) { R0DebugPrintf("game: stop\n"); }

static void globalLevel(RsLevelInitInfo* info) { R0DebugPrintf("game: level 0 status %d\n", int(info->GetStatus())); }

R0AppProc AppInitProc = start;
R0AppProc AppShutdownProc = stop;

// Level 0 stands second on purpose of lookup: a pick by position would reach the entry for 2,
// which has no callback.
RsLevelRecord LevelRegistry[] = {
  {2, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  {0, globalLevel, nullptr, 0, nullptr, 0, nullptr, 0},
  {1, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};
// Kept by hand, so it must change with the rows above.
const uint32_t LevelRegistryCount = 3;
