// The game the engine's tests start: its callbacks write "game: ..." lines
// to the trace, and a knob decides how the first frame is told to stop.
#pragma once
#include "R0Engine.h"

enum SqTestQuit {
  SQ_QUIT_FLAG,        // the start callback raises R0_SYSTEM_QUIT
  SQ_QUIT_POST_CLOSE,  // the start callback posts WM_CLOSE to the main window
};

struct SqTestGame {
  SqTestQuit quit = SQ_QUIT_FLAG;
  // What the start callback saw of the screen saver (-1 when it could not ask).
  int screenSaverDuringRun = -1;
};

extern SqTestGame g_sqTestGame;
