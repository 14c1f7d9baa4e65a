// Failure reporting of the 3D library: the engine installs a handler that
// ends the process with its own error box; without one the library ends it,
// showing its box through the hook the engine installs, or its own.
#include "PR_Error.h"

#include "PR_Hardware.h"

#include <d3d9.h>

// Routes failures through three replaceable callbacks, each null until installed. PR_Error prefers
// the error handler and otherwise falls through to PR_FatalError, which prefers the fatal handler
// and otherwise shuts the library down, shows a box and exits. Boxes from either path and from
// PR_MessageBox meet in showBox, where the hook is tried first. Because an installed handler may
// return, code after a PR_Error or PR_FatalError call can still run.
static PR_ErrorHandler s_errorHandler = nullptr;
static PR_FatalHandler s_fatalHandler = nullptr;
static PR_MessageBoxHook s_boxHook = nullptr;

void PR_SetErrorHandler(PR_ErrorHandler handler) { s_errorHandler = handler; }
PR_ErrorHandler PR_GetErrorHandler() { return s_errorHandler; }
void PR_SetFatalHandler(PR_FatalHandler handler) { s_fatalHandler = handler; }
PR_MessageBoxHook PR_SetMessageBoxHook(PR_MessageBoxHook hook) {
  const PR_MessageBoxHook previous = s_boxHook;
  s_boxHook = hook;
  return previous;
}

// The hook gets no owner window and receives the caption unchanged, even when it is null. A kind
// other than 1 or 2 shows the information icon.
static int showBox(HWND owner, int kind, const char* text, const char* caption) {
  if (s_boxHook) return s_boxHook(kind, text, caption);
  const UINT icon = kind == 2 ? MB_ICONHAND : kind == 1 ? MB_ICONWARNING : MB_ICONINFORMATION;
  // MessageBoxA titles a box with a null caption "Error", so an empty string is passed instead.
  return MessageBoxA(owner, text, caption ? caption : "", icon | MB_SYSTEMMODAL | MB_SETFOREGROUND);
}

int PR_MessageBox(int kind, const char* text, const char* caption) {
  return showBox(PR_GetHardwareState()->window, kind, text, caption);
}

void PR_Error(int code, const char* text, const char* caption) {
  if (s_errorHandler) {
    s_errorHandler(code);
    return;
  }
  PR_FatalError(text, caption);
}

void PR_FatalError(const char* text, const char* caption) {
  if (s_fatalHandler) {
    s_fatalHandler(text, caption);
    return;
  }
  // The debug setting and the window are read before PR_ShutdownLibrary, so the second log line
  // and the box do not depend on what the shutdown leaves behind.
  const bool debug = PR_GetSettings()->debug != 0;
  const HWND owner = PR_GetHardwareState()->window;
  if (debug) PR_LogMessage(PR_LOG_ERROR, "%s %s", text, caption);
  // The library is shut down before the box opens, so the device is not left running while the box
  // waits for the user.
  PR_ShutdownLibrary();
  if (debug) PR_LogMessage(PR_LOG_INFO, "Library shut down after a fatal error");
  showBox(owner, 2, text, caption);
  ExitProcess(1);
}

struct PR_ErrorName {
  HRESULT result;
  const char* name;
};

static const PR_ErrorName s_errorNames[] = {
  {D3D_OK, "DD_OK"},
  {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
  {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
  {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
  {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
  {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
  {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
  {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
  {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
  {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
  {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
  {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
  {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
  {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
  {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
  {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
  {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
  {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
  {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
  {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
  {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
  {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
};

// Searches the rows in order for an exact match. Success codes other than D3D_OK and general
// results such as E_OUTOFMEMORY have no row and give the fallback text. The returned strings are
// literals, so the caller must not free them.
const char* PR_GetErrorString(HRESULT result) {
  for (const PR_ErrorName& row : s_errorNames)
    if (row.result == result) return row.name;
  return "Unknown Error Code";
}
