// The 3D library's one way to report a failure (PR_Error and its handler),
// the fatal exit and the names of Direct3D results.
#pragma once
#include "PR_Log.h"

#include <windows.h>

// Codes the library hands to the error handler.
enum PR_ErrorCode {
  PR_ERROR_NO_MODES = -2,         // no display modes, or the requested one missing
  PR_ERROR_NO_DEPTH_FORMAT = -3,
  PR_ERROR_CREATE_DEVICE = -4,
  PR_ERROR_SET_VIEWPORT = -5,
  PR_ERROR_SET_TRANSFORM = -6,
  PR_ERROR_VERTEX_BUFFER = -8,
  PR_ERROR_INDEX_BUFFER = -9,
  PR_ERROR_TEXTURE = -10,
  PR_ERROR_FILE = -12,
  PR_ERROR_DIRECTX_VERSION = -14,
  PR_ERROR_INPUT = -15,
};

typedef void (*PR_ErrorHandler)(int code);
typedef void (*PR_FatalHandler)(const char* text, const char* caption);
// kind 0 information, 1 warning, 2 error.
typedef int (*PR_MessageBoxHook)(int kind, const char* text, const char* caption);

void PR_SetErrorHandler(PR_ErrorHandler handler);
PR_ErrorHandler PR_GetErrorHandler();

// With a handler, calls it with the code and returns when it returns;
// without one, PR_FatalError(text, caption).
void PR_Error(int code, const char* text, const char* caption);

// Shuts the library down, shows the text in a system-modal box and ends the
// process with exit code 1 - unless a fatal handler is installed, which is
// then called instead and the call returns.
void PR_FatalError(const char* text, const char* caption);
void PR_SetFatalHandler(PR_FatalHandler handler);
// Every box the library shows, the fatal one included (kind 2), goes
// through the application's hook when one is installed (the engine routes
// it through its own boxes), else a system-modal box over the library's
// window. Null shows the library's own box again; the previous hook is
// returned so that a caller can put it back.
PR_MessageBoxHook PR_SetMessageBoxHook(PR_MessageBoxHook hook);
int PR_MessageBox(int kind, const char* text, const char* caption);

// The name of a Direct3D result; "Unknown Error Code" for any other value.
const char* PR_GetErrorString(HRESULT result);
