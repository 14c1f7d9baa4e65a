// The narrow port through which media and Shockwave windows reach the
// outside controls they host: the control-hosting window, the control made
// in it from its class id, properties and methods by name through dispatch,
// and the control's events. The real port is Win32 COM; tests put a fake in.
#pragma once
#include <windows.h>

#include <cstdint>

struct R0HostControl;  // what the port made in a hosting window

// An event's arguments in declaration order: numbers and one text at most.
struct R0HostEventArgs {
  int count;
  int32_t values[4];
  const wchar_t* text;  // the first string argument, null when none
};
typedef void (*R0HostEventFn)(void* context, int32_t dispatchId, const R0HostEventArgs* args);

// Every operation on a control names the interface it goes through: null
// for the control's own dispatch interface, else an interface the control
// hands out (a settings or controls interface).
struct R0HostPort {
  // A hidden child window of the hosting class (child, clip-siblings) at
  // (x, y) with that size; null when it cannot be made.
  HWND (*createWindow)(HWND parent, int x, int y, int width, int height);
  // The control made inside the window from its class id text; null when
  // the class is not there.
  R0HostControl* (*createControl)(HWND window, const wchar_t* classId);
  void (*releaseControl)(R0HostControl* control);
  int (*putInt)(R0HostControl* control, const GUID* part, const wchar_t* name, int32_t value);
  int (*putText)(R0HostControl* control, const GUID* part, const wchar_t* name, const wchar_t* text);
  int (*getInt)(R0HostControl* control, const GUID* part, const wchar_t* name, int32_t* value);
  // A method with no argument, or with one string argument when text is not null.
  int (*call)(R0HostControl* control, const GUID* part, const wchar_t* name, const wchar_t* text);
  // One sink per control on the event interface; a second connect fails.
  int (*connect)(R0HostControl* control, const GUID* events, R0HostEventFn fn, void* context);
  void (*disconnect)(R0HostControl* control);
};

const R0HostPort* R0HostGetPort();
void              R0HostSetPort(const R0HostPort* port);  // null: the system's
// The system's port, for tests that reach the real controls.
const R0HostPort* R0HostSystemPort();

// The main window that hosts are put in; null before the graphics services
// have one.
HWND R0HostMainWindow();
// The hosting window over the rectangle in the parent (the main window when
// none is given) and the control made in it; false, with nothing left
// behind, when there is no parent or either cannot be made.
bool R0HostOpen(HWND parent, int x, int y, int width, int height, const wchar_t* classId, HWND* window,
                R0HostControl** control);
// Disconnects and releases the control, destroys the window; either may be null.
void R0HostClose(HWND window, R0HostControl* control);
