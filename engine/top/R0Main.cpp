// The program entry: system start-up, engine start-up, the frame loop, and
// both shutdowns in reverse order.
#include "R0Engine.h"
#include "R0EngineFrame.h"
#include "R0EngineHooks.h"
#include "R0Window.h"

// A start-up that failed, or a level that could not be activated, ends with
// exit code 1 so that whoever started the program can tell; a normal quit
// and a second instance end with 0. The test hooks come first, so that they
// see every trace line and every box.
static int run(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  if (R0SystemInit(instance, previous, commandLine, showCommand) != 0) return g_R0WindowState.otherInstance ? 0 : 1;
  int result = R0EngineInit();
  if (result >= 0) result = R0EngineRun(0);
  R0EngineShutDown();
  R0SystemShutDown();
  return result >= 0 ? 0 : 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  R0EngineHooksStart();
  const int exitCode = run(instance, previous, commandLine, showCommand);
  R0EngineHooksStop(exitCode);
  return exitCode;
}
