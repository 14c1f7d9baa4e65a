// Run-time binding to the inter-application library "Tandemlink.dll". The
// program never loads it; the binding stays empty unless someone does.
#pragma once
#include <windows.h>

typedef int (__stdcall* TandemlinkRegisterFn)(int id, HWND window, int a, int b, int c);
typedef int (__stdcall* TandemlinkUnregisterFn)(int id);
typedef int (__stdcall* TandemlinkPostFn)(int registeredAsZero, int a, int b, int c);
typedef int (__stdcall* TandemlinkProcessFn)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct TandemlinkBinding {
  HMODULE library;
  TandemlinkRegisterFn registerApplication;
  TandemlinkUnregisterFn unregisterApplication;
  TandemlinkPostFn postMessage;
  TandemlinkProcessFn processMessage;  // the window procedures' hook
  int registeredId;                    // -1 when not registered
};

extern TandemlinkBinding g_Tandemlink;

int TandemlinkLoad();
int TandemlinkUnload();
int TandemlinkRegisterApplication(int id, int a, int b, int c);
int TandemlinkUnregisterApplication();
int TandemlinkPostMessage(int a, int b, int c);

// The main window handed to the library on registration.
void TandemlinkSetMainWindow(HWND window);
