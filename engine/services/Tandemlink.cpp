// The Tandemlink binding: load, unload, register, post.
#include "Tandemlink.h"

// Binds the library's entry points at run time into one global table, so its functions are reached
// through pointers that may be null. Loading has to come before registering, and the window has to
// be set by then, because registration reads it at the call. Unloading drops the registration,
// empties the table and only then frees the library.
TandemlinkBinding g_Tandemlink = {nullptr, nullptr, nullptr, nullptr, nullptr, -1};
static HWND s_mainWindow = nullptr;

void TandemlinkSetMainWindow(HWND window) { s_mainWindow = window; }

template <typename Fn>
static Fn entryPoint(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

int TandemlinkLoad() {
  // A repeated load takes no second reference, so one unload always balances it.
  if (g_Tandemlink.library) return 0;
  HMODULE library = LoadLibraryA("Tandemlink.dll");
  if (!library) return -1;
  g_Tandemlink.library = library;
  g_Tandemlink.registerApplication = entryPoint<TandemlinkRegisterFn>(library, "TandemlinkDLLRegisterApplication");
  g_Tandemlink.unregisterApplication = entryPoint<TandemlinkUnregisterFn>(library, "TandemlinkDLLUnRegisterApplication");
  g_Tandemlink.postMessage = entryPoint<TandemlinkPostFn>(library, "TandemlinkDLLPostMessage");
  g_Tandemlink.processMessage = entryPoint<TandemlinkProcessFn>(library, "TandemlinkDLLProcessMessage");
  // The unregister entry may be missing: loading still succeeds, and
  // TandemlinkUnregisterApplication then returns -1 without calling out.
  if (g_Tandemlink.registerApplication && g_Tandemlink.postMessage && g_Tandemlink.processMessage) return 0;
  TandemlinkUnload();
  return -1;
}

int TandemlinkUnload() {
  TandemlinkUnregisterApplication();
  HMODULE library = g_Tandemlink.library;
  g_Tandemlink = {nullptr, nullptr, nullptr, nullptr, nullptr, -1};
  if (library && !FreeLibrary(library)) return -1;
  return 0;
}

int TandemlinkRegisterApplication(int id, int a, int b, int c) {
  if (!g_Tandemlink.registerApplication) return -1;
  int result = g_Tandemlink.registerApplication(id, s_mainWindow, a, b, c);
  // Both 0 and 1 count as registered; a result of 2 for id 5 leaves -1 here.
  g_Tandemlink.registeredId = (result == 0 || result == 1) ? id : -1;
  return g_Tandemlink.registeredId == -1 ? -1 : 0;
}

int TandemlinkUnregisterApplication() {
  if (!g_Tandemlink.unregisterApplication || g_Tandemlink.registeredId == -1) return -1;
  int result = g_Tandemlink.unregisterApplication(g_Tandemlink.registeredId);
  g_Tandemlink.registeredId = -1;
  return result;
}

int TandemlinkPostMessage(int a, int b, int c) {
  if (!g_Tandemlink.postMessage) return -1;
  // Only id 0 sends 1; id 5 and the unregistered -1 both send 0.
  return g_Tandemlink.postMessage(g_Tandemlink.registeredId == 0 ? 1 : 0, a, b, c);
}
