// A visible top-level window with a client area of a given size, for tests
// that open a Direct3D device or DirectInput devices on it.
#pragma once
#include <windows.h>

class SqTestWindow {
public:
  SqTestWindow(int clientWidth, int clientHeight, const char* title = "Sumquest test") {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "SqTestWindow";
    RegisterClassA(&wc);  // fails harmlessly when a test before registered it
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT r = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&r, style, FALSE);
    m_window = CreateWindowExA(0, "SqTestWindow", title, style, 0, 0, r.right - r.left, r.bottom - r.top,
                               nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(m_window, SW_SHOWNORMAL);
    SetForegroundWindow(m_window);
    UpdateWindow(m_window);
    Pump();
  }
  ~SqTestWindow() {
    if (m_window) DestroyWindow(m_window);
    Pump();
  }
  SqTestWindow(const SqTestWindow&) = delete;
  SqTestWindow& operator=(const SqTestWindow&) = delete;

  HWND handle() const { return m_window; }
  HINSTANCE instance() const { return GetModuleHandleA(nullptr); }

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

private:
  HWND m_window = nullptr;
};
