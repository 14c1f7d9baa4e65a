// The window and windowed 320 x 240 device that the device benchmarks draw
// into.
#pragma once
#include "PR_Hardware.h"

#include <windows.h>

#include <cstdio>

// The client area, and so the windowed device's back buffer, is 320 x 240.
inline HWND BenchWindow(const char* name) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
  RECT frame = {0, 0, 320, 240};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, name, name, WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

// Starts the library in the window; null (and a line saying so) without a device.
inline IDirect3DDevice9* BenchStartDevice(HWND window, const char* name) {
  PR_SetWindow(window, GetModuleHandleA(nullptr));
  PR_GetSettings()->windowed = 1;
  PR_GetSettings()->color32 = 1;
  PR_InitializeLibrary();
  IDirect3DDevice9* device = PR_SetMode(320, 240, 60) == 1 ? PR_GetHardwareState()->device : nullptr;
  if (!device) printf("%s: no device\n", name);
  return device;
}
