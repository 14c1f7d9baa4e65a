// Engine error codes, their built-in texts, and the message box that shows
// them. Every box goes through one hook so that tests can answer it.
#pragma once

enum {
  R0_ERROR_UNKNOWN = -1,
  R0_ERROR_RESOURCE_IO = -2,
  R0_ERROR_RESOURCE_NOT_FOUND = -3,
  R0_ERROR_GRAPHICS_DEVICE = -4,
  R0_ERROR_SOUND_DEVICE = -5,
  R0_ERROR_NETWORK_DEVICE = -6,
  R0_ERROR_FILE_SYSTEM = -7,
  R0_ERROR_MEMORY_MANAGER = -8,
  R0_ERROR_UNICODE_SUPPORT = -9,
  R0_ERROR_INPUT_DEVICE = -10,
  R0_ERROR_USER_SETTINGS = -11,
  R0_ERROR_GRAPHICS_VERSION = -12,
};

struct R0ErrorRow {
  int code;
  const char* iniKey;
  const char* text;
};

// The row of an engine error code; unknown codes take the row of -1.
const R0ErrorRow* R0SystemErrorRow(int code);

// Shows a message box (kind 0 information, 1 warning, 2 error) and returns
// the pressed button. A hook, when set, is called instead of the system box.
typedef int (*R0MessageBoxHook)(int kind, const char* text, const char* caption);
void R0SystemSetMessageBoxHook(R0MessageBoxHook hook);
int  R0SystemMessageBoxA(int kind, const char* text, const char* caption);

// Shows the built-in text of an error code and ends the process with exit
// code 1. Touches no engine heap, so it is safe from inside a broken one.
[[noreturn]] void R0SystemFatalError(int code);
