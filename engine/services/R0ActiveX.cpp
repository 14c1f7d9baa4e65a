// ActiveX hosting start-up. The host window class comes from the system's
// control-hosting library; the program registers no objects of its own, so
// initialising the module has nothing further to do.
#include "R0ActiveX.h"

#include <windows.h>

typedef BOOL(WINAPI* AxWinInitFn)();

int R0SystemActiveXInit() {
  // Failing drive access returns an error instead of a critical-error box.
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS);
  static bool registered = false;
  if (registered) return 0;
  if (HMODULE host = LoadLibraryA("atl80.dll")) {
    auto init = reinterpret_cast<AxWinInitFn>(reinterpret_cast<void*>(GetProcAddress(host, "AtlAxWinInit")));
    registered = init && init();
  }
  return 0;
}
