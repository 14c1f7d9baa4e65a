// The engine's error table and the message box every error goes through.
#include "R0SystemError.h"
#include "R0Memory.h"

#include <windows.h>

// Maps engine error codes to texts and shows them in a message box, either the system's or that of
// an installed hook. The fatal path looks up the row, shows its text and ends the process.
static const R0ErrorRow s_errorRows[] = {
  {-1, "Unknown", "General system error."},
  {-2, "ResourceIO", "Resource I/O error."},
  {-3, "ResourceNotFound", "Resource not found error."},
  {-4, "GraphicsDevice", "Graphics device error."},
  {-5, "SoundDevice", "Sound device error."},
  {-6, "NetworkDevice", "Network device error."},
  {-7, "FileSystem", "File system error."},
  {-8, "MemoryManager", "Memory manager error."},
  {-9, "UnicodeSupport", "Unicode support error."},
  {-10, "InputDevice", "Input device error."},
  {-11, "UserSettings", "User OS settings error."},
  {-12, "GraphicsVersion", "Invalid D3D version error."},
};

static R0MessageBoxHook s_boxHook = nullptr;

const R0ErrorRow* R0SystemErrorRow(int code) {
  for (const R0ErrorRow& row : s_errorRows)
    if (row.code == code) return &row;
  // The fallback is the first row by position, so the row of -1 must stay at the top of the table.
  return &s_errorRows[0];
}

void R0SystemSetMessageBoxHook(R0MessageBoxHook hook) { s_boxHook = hook; }

int R0SystemMessageBoxA(int kind, const char* text, const char* caption) {
  // The hook gets text and caption as passed, null included; only the system box swaps null for an
  // empty string.
  if (s_boxHook) return s_boxHook(kind, text, caption);
  UINT style = MB_OK | MB_SYSTEMMODAL | MB_SETFOREGROUND;
  if (kind == 0) style |= MB_ICONINFORMATION;
  else if (kind == 1) style |= MB_ICONEXCLAMATION;
  else if (kind == 2) style |= MB_ICONSTOP;
  return MessageBoxA(nullptr, text ? text : "", caption ? caption : "", style);
}

void R0SystemFatalError(int code) {
  R0SystemMessageBoxA(2, R0SystemErrorRow(code)->text, "");
  // Runs even when a hook answered the box, which keeps the promise never to return.
  ExitProcess(1);
}

[[noreturn]] void R0MemoryFatal() { R0SystemFatalError(R0_ERROR_MEMORY_MANAGER); }
