// The window procedures: the render window's, the background window's, and
// the handling both share (activation, close and power requests).
#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "R0GrTextureDraw.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Input.h"
#include "R0BoundApplication.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0Window.h"
#include "SnStandIn.h"
#include "Tandemlink.h"

// Messages for the render window enter R0SystemMainWindowProc, those for the outer window of
// background mode R0SystemBackgroundWindowProc; what they do not settle goes on to
// R0SystemDefaultWindowProc. Pausing and switching the display mode are not done here: the
// handlers set the input library's application-active flag, and R0SystemBeginFrame notices the
// change after pumping. Quitting works likewise, through the R0_SYSTEM_QUIT bit that the pump
// turns into -2.
static const int EDIT_TEXT_CHANGED = 10;

static bool fullScreen() { return (g_R0SystemConfig.flags & R0_CONFIG_FULL_SCREEN) != 0; }

static void requestQuit() { g_R0SystemState.flags |= R0_SYSTEM_QUIT; }

// The held copy of the screen, drawn while a modal loop keeps frames from running.
static void paintModalTexture() {
  R0GrViewport* viewport = R0GrGetViewport();
  if (!viewport) return;
  R0GrBeginRender();
  R0GrClear(3, nullptr);
  int top = 0, bottom = 0, left = 0, right = 0;
  R0GrViewportGetRect(viewport, &top, &bottom, &left, &right);
  if (right - left >= 1 && bottom - top >= 1) {
    // The viewport edges are inclusive, so 0 to 639 makes a width of 640.
    int width = right - left + 1, height = bottom - top + 1;
    R0GrDrawTexture(R0TextureFindByName("++ModalRenderTexture++"), 0, 0, width, height, 0, 0, width, height);
  }
  R0GrEndScene();
  R0GrPresent();
}

// The control's user data holds its edit box pointer. A control without one yields null, and its
// message then gets the default handling.
static R0EditBox* editBoxOf(HWND control) {
  return control ? reinterpret_cast<R0EditBox*>(GetWindowLongPtrA(control, GWLP_USERDATA)) : nullptr;
}

// Expects 0 to 1 and truncates: 0.5 becomes 127. Values outside that range are not clamped.
static BYTE colourByte(float value) { return BYTE(int(value * 255.0f)); }

static void editTextChanged(R0EditBox* box) {
  // Synchronised before the callback runs, so that the callback finds the box up to date with the
  // control.
  R0EditSyncText(box, 0);
  if (R0EditCallback callback = R0EditGetCallback(box))
    callback(box, EDIT_TEXT_CHANGED, 0, R0EditGetCallbackData(box));
}

static LRESULT editColours(HWND window, WPARAM wParam, LPARAM lParam, R0EditBox* box) {
  // The default handling supplies the brush that has to be returned; it runs first so that the
  // box's colours are the last ones set on the device context.
  LRESULT brush = DefWindowProcA(window, WM_CTLCOLOREDIT, wParam, lParam);
  float text[4], background[4];
  R0EditGetColors(box, text, background);
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, RGB(colourByte(text[0]), colourByte(text[1]), colourByte(text[2])));
  SetBkColor(dc, RGB(colourByte(background[0]), colourByte(background[1]), colourByte(background[2])));
  return brush;
}

LRESULT CALLBACK R0SystemMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
      // Both messages carry the new width and height in the low and high words of lParam. When the
      // window is not in front the device is left alone.
      if (GetForegroundWindow() == window) return R0GrResizeDevice(LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint validates the update region even when nothing is drawn; without it Windows
      // would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      if (g_R0SystemState.flags & R0_SYSTEM_MODAL_TEXTURE) paintModalTexture();
      EndPaint(window, &paint);
      return 1;
    }
    case WM_SETCURSOR:
      if (fullScreen()) {
        // Comes with each cursor message, but the check of cursorCounter keeps the system's count
        // from sinking further.
        R0SystemHideCursor();
        SetCursor(nullptr);
      }
      return R0SystemDefaultWindowProc(window, message, wParam, lParam);
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE)
        if (R0EditBox* box = editBoxOf(reinterpret_cast<HWND>(lParam))) editTextChanged(box);
      break;
    case WM_CTLCOLOREDIT:
      if (R0EditBox* box = editBoxOf(reinterpret_cast<HWND>(lParam))) return editColours(window, wParam, lParam, box);
      break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
      // A menu or sizing loop runs inside DispatchMessageA and holds the frame up, so input is
      // released for its duration. On leaving, the flag returns to 1 only if this window is still
      // the active one.
      PR_Input_SetApplicationActive(0);
      PR_Input_UpdateAcquisition();
      return 0;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
      PR_Input_SetApplicationActive(GetActiveWindow() == window ? 1 : 0);
      PR_Input_UpdateAcquisition();
      return 0;
    case WM_MOUSEMOVE:
      if (g_R0WindowState.cursorOverBackground) {
        g_R0WindowState.cursorOverBackground = 0;
        if (g_R0WindowState.cursorCounter != 0) ShowCursor(FALSE);  // shown over the background only
      }
      break;
    case WM_USER:
      // The engine's own events, 1 to 4, lie outside the accepted range, so a WM_USER message
      // cannot raise a pause or resume event.
      if (lParam >= 1000 && lParam <= 1999) R0SystemNotifyEventListeners(int(lParam));
      break;
  }
  if (!fullScreen()) R0MouseHandleMessage(message, wParam, lParam);
  return R0SystemDefaultWindowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK R0SystemBackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Acts only on the first move over the background, and only if the program has hidden the
  // cursor. The count then goes from -1 to 0, and the main procedure takes it back to -1 when the
  // mouse returns. cursorCounter is left untouched by both, since it records the program's own
  // wish.
  if (message == WM_MOUSEMOVE && !g_R0WindowState.cursorOverBackground) {
    g_R0WindowState.cursorOverBackground = 1;
    if (g_R0WindowState.cursorCounter != 0) ShowCursor(TRUE);
  }
  return R0SystemDefaultWindowProc(window, message, wParam, lParam);
}

void R0SystemActivate(HWND window, WPARAM wParam) {
  // A non-zero high word means the window is minimised, so activation in that state counts as
  // inactive.
  if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
    PR_Input_SetApplicationActive(1);
    PR_Input_UpdateAcquisition();
    SetForegroundWindow(window);
  } else {
    PR_Input_SetApplicationActive(0);
    PR_Input_UpdateAcquisition();
  }
}

// With a bound application the engine steps aside: its window comes to the front.
static LRESULT activateBound(R0BoundApplication* bound, WPARAM wParam) {
  WORD state = LOWORD(wParam);
  if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
    // The application-active flag is not set on this path, unlike in R0SystemActivate.
    ShowWindow(g_R0SystemState.mainWindow, SW_HIDE);
    if (bound->window) {
      ShowWindow(bound->window, SW_RESTORE);
      SetForegroundWindow(bound->window);
    }
  }
  return 0;
}

static LRESULT systemCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  uint32_t flags = g_R0SystemConfig.flags;
  // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
  // matches SC_CLOSE, 0xF060.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      // Only raises the flag and keeps the message from the default handling, which would destroy
      // the window at once. The pump ends the frame first and the windows are taken down later.
      requestQuit();
      return 0;
    case SC_SCREENSAVE:
      // Either option suppresses the screen saver, but only the power option keeps the monitor on.
      if (flags & (R0_CONFIG_DISABLE_SCREEN_SAVER | R0_CONFIG_DISABLE_POWER_SAVING)) return 0;
      break;
    case SC_MONITORPOWER:
      if (flags & R0_CONFIG_DISABLE_POWER_SAVING) return 0;
      break;
  }
  return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
}

LRESULT R0SystemDefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  R0BoundApplication* bound = nullptr;
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_ACTIVATE:
      // Only activation is diverted to the bound application; losing activation takes the normal
      // path, so that input is released and the pump sees the change.
      if (R0SystemValidateBoundApplication(&bound) == 0 && LOWORD(wParam) != WA_INACTIVE)
        return activateBound(bound, wParam);
      R0SystemActivate(window, wParam);
      return 0;
    case WM_CLOSE:
      requestQuit();
      return 0;
    case WM_SYSCOMMAND:
      return systemCommand(window, wParam, lParam);
    case WM_POWERBROADCAST:
      // Denies the request to suspend, whatever the configuration says, while a low battery ends
      // the program through the normal quit path.
      if (wParam == PBT_APMQUERYSUSPEND) return BROADCAST_QUERY_DENY;
      if (wParam == PBT_APMBATTERYLOW) {
        requestQuit();
        return 0;
      }
      break;
  }
  // While the inter-application library is bound it sees the rest first.
  if (g_Tandemlink.library && g_Tandemlink.processMessage &&
      g_Tandemlink.processMessage(window, message, wParam, lParam) == 0)
    return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}
