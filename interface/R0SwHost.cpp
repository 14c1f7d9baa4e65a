// The Shockwave control's host: creation, loading a movie by path,
// evaluating scripts and relaying what the movie sends back.
#include "R0SwHost.h"

#include "R0HostedWindow.h"

#include <new>

// Hosts one Shockwave control in a window of its own and drives it through the host port with text
// properties and a named call. Creation opens the window, fits it, loads a movie when a path is
// given, connects the sink and shows the window. The sink is the way back: event 1 goes to the
// registered callback with its string. The host owns the sink until it is destroyed.
const GUID DIID__ShockExtEventSink = {0x166B1BC9, 0x3F9C, 0x11CF, {0x80, 0x75, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
static const wchar_t kControlClass[] = L"{166B1BCA-3F9C-11CF-8075-444553540000}";

static void sinkEvent(void* context, int32_t id, const R0HostEventArgs* args) {
  CSinkObj* sink = static_cast<CSinkObj*>(context);
  if (id == 1 && sink->callback) sink->callback(sink->host, args->text ? args->text : L"", sink->window);
}

R0SwHost* R0SwHostCreate(HWND parent, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const wchar_t* path) {
  R0SwHost* host = new (std::nothrow) R0SwHost{};
  if (!host) return nullptr;
  host->sink = new (std::nothrow) CSinkObj{nullptr, host, nullptr};
  if (!host->sink || !R0HostOpen(parent, x + left, y + top, right - left, bottom - top, kControlClass,
                                 &host->window, &host->control)) {
    // The host was value-initialised, so a member not reached yet is null here, and deleting a
    // null sink does nothing.
    R0SwHostDestroy(host);
    return nullptr;
  }
  SetWindowPos(host->window, nullptr, 0, 0, right - left + 1, bottom - top + 1, SWP_NOMOVE | SWP_NOZORDER);
  if (path) R0SwHostLoadMovie(host, path);
  // The sink's callback is still null here; sinkEvent drops events until R0SwHostSetCallback has
  // set one.
  R0HostGetPort()->connect(host->control, &DIID__ShockExtEventSink, sinkEvent, host->sink);
  ShowWindow(host->window, SW_SHOW);
  return host;
}

int R0SwHostDestroy(R0SwHost* host) {
  if (!host) return 0;
  // The control was connected with the sink's address as its context, so it is closed before the
  // sink is freed.
  R0HostClose(host->window, host->control);
  delete host->sink;
  delete host;
  return 0;
}

int R0SwHostLoadMovie(R0SwHost* host, const wchar_t* path) {
  const R0HostPort* port = R0HostGetPort();
  port->putText(host->control, nullptr, L"SRC", path);
  port->putText(host->control, nullptr, L"swStretchStyle", L"fill");
  return 0;
}

int R0SwHostEvalScript(R0SwHost* host, const wchar_t* text) {
  R0HostGetPort()->call(host->control, nullptr, L"EvalScript", text);
  return 0;
}

int R0SwHostSetCallback(R0SwHost* host, R0SwCallback callback, R0ShockwaveWindow* window) {
  host->sink->callback = callback;
  host->sink->window = window;
  return 0;
}

int R0SwHostShow(R0SwHost* host) {
  ShowWindow(host->window, SW_SHOW);
  return 0;
}

int R0SwHostHide(R0SwHost* host) {
  ShowWindow(host->window, SW_HIDE);
  return 0;
}

int R0SwHostMove(R0SwHost* host, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  R0HostedMoveWindow(host->window, left, top, right, bottom);
  return 0;
}
