// Engine error codes, their built-in texts and INI overrides, the message
// box that shows them, and the handler of the 3D library's fatal errors.
// Every box goes through one hook so that tests can answer it.
#pragma once
#include "R0String.h"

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

// A hook, when set, is called instead of the system box with the kind, the
// text and the caption (8-bit text: UTF-8 for a box shown through the wide
// function) and gives the pressed button. Null shows real boxes again.
typedef int (*R0MessageBoxHook)(int kind, const char* text, const char* caption);
void R0SystemSetMessageBoxHook(R0MessageBoxHook hook);

// The error box of an engine error code: the INI text of its key in section
// R0ErrorMessages once the locations are ready, else the built-in text.
int R0SystemShowError(int code);
// A system-modal box (kind 0 information, 1 warning, 2 error, else no icon)
// over the main window, titled with the program's name once the locations
// are ready; text in any encoding, or null. Returns the pressed button.
int R0SystemMessageBox(int kind, const R0String* text);
// The same box for ANSI text and caption; touches no engine heap.
int R0SystemMessageBoxA(int kind, const char* text, const char* caption);

// The engine error code a fatal error of the 3D library is shown with.
int R0PRErrorToEngineCode(int libraryCode);
// Installed as the 3D library's error handler: shows the mapped error box,
// puts back the screen-saver and power settings and ends the process with
// exit code 1.
[[noreturn]] void R0PR_ErrorHandler(int libraryCode);

// Run by the fatal exits where they put back the screen-saver settings, so
// that a higher layer can put back what it changed too (the sound manager:
// the system mixer). Null runs nothing.
typedef void (*R0FatalExitHook)();
void R0SystemSetFatalExitHook(R0FatalExitHook hook);
void R0SystemRunFatalExitHook();

// Shows the built-in text of an error code and ends the process with exit
// code 1. Touches no engine heap, so it is safe from inside a broken one.
[[noreturn]] void R0SystemFatalError(int code);
// The fatal error of the memory manager (-8): the core's fatal memory hook,
// which the system start-up installs.
[[noreturn]] void R0SystemMemoryFatal();
