// The engine's error table, its error box and the general message box, and
// the handler of the 3D library's fatal errors. Boxes are built in stack
// buffers: the fatal paths run while a heap may be broken.
#include "R0SystemError.h"

#include "R0Debug.h"
#include "R0Ini.h"
#include "R0InputDevice.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0System.h"
#include "R0Window.h"

#include <cstdlib>
#include <windows.h>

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

// An engine string over a buffer on the stack.
namespace {
struct BoxText {
  R0String s;
  uint8_t buffer[2048];
  BoxText() : s{0, R0_STRING_ANSI, 0, 0, sizeof buffer, buffer} {}
  BoxText(const BoxText&) = delete;
  BoxText& operator=(const BoxText&) = delete;
};
}  // namespace

const R0ErrorRow* R0SystemErrorRow(int code) {
  for (const R0ErrorRow& row : s_errorRows)
    if (row.code == code) return &row;
  return &s_errorRows[0];
}

void R0SystemSetMessageBoxHook(R0MessageBoxHook hook) { s_boxHook = hook; }

int R0SystemShowError(int code) {
  const R0ErrorRow* row = R0SystemErrorRow(code);
  BoxText text;
  R0StringAssignCString(&text.s, row->text, R0_STRING_ANSI);
  if (g_R0SystemState.flags & R0_SYSTEM_LOCATIONS) {
    R0String section, key, builtIn;
    R0StringViewCString(&section, "R0ErrorMessages");
    R0StringViewCString(&key, row->iniKey);
    R0StringViewCString(&builtIn, row->text);
    R0ConfigGetString(&section, &key, &builtIn, &text.s);
  }
  return R0SystemMessageBox(2, &text.s);
}

static UINT boxStyle(int kind) {
  UINT style = MB_OK | MB_SYSTEMMODAL | MB_SETFOREGROUND;
  if (kind == 0) style |= MB_ICONINFORMATION;
  else if (kind == 1) style |= MB_ICONEXCLAMATION;
  else if (kind == 2) style |= MB_ICONSTOP;
  return style;
}

int R0SystemMessageBoxA(int kind, const char* text, const char* caption) {
  if (!text) text = "";
  if (!caption) caption = "";
  if (s_boxHook) return s_boxHook(kind, text, caption);
  return MessageBoxA(g_R0SystemState.mainWindow, text, caption, boxStyle(kind));
}

// The wide path: UTF-16 text with the caption converted to it.
static int wideBox(int kind, const R0String* text, const R0String* caption) {
  wchar_t wideText[2048], wideCaption[512];
  R0StringGetText(wideText, sizeof wideText, R0_STRING_UTF16, text);
  R0StringGetText(wideCaption, sizeof wideCaption, R0_STRING_UTF16, caption);
  if (s_boxHook) {
    char hookText[4096], hookCaption[1024];
    R0StringGetText(hookText, sizeof hookText, R0_STRING_UTF8, text);
    R0StringGetText(hookCaption, sizeof hookCaption, R0_STRING_UTF8, caption);
    return s_boxHook(kind, hookText, hookCaption);
  }
  return g_R0Wide.MessageBoxW(g_R0SystemState.mainWindow, wideText, wideCaption, boxStyle(kind));
}

int R0SystemMessageBox(int kind, const R0String* text) {
  R0String empty;
  R0StringViewCString(&empty, "");
  if (!text) text = &empty;

  BoxText caption;
  if (g_R0SystemState.flags & R0_SYSTEM_LOCATIONS) R0LocGetApplicationFileName(true, &caption.s);

  if (g_R0Wide.bound && R0StringResolveEncoding(text->encoding) == R0_STRING_UTF16)
    return wideBox(kind, text, &caption.s);

  // Without the wide functions a caption that is not ANSI stays empty.
  char ansiText[2048], ansiCaption[512] = "";
  R0StringGetText(ansiText, sizeof ansiText, R0_STRING_ANSI, text);
  if (g_R0Wide.bound || caption.s.encoding == R0_STRING_ANSI)
    R0StringGetText(ansiCaption, sizeof ansiCaption, R0_STRING_ANSI, &caption.s);
  return R0SystemMessageBoxA(kind, ansiText, ansiCaption);
}

void R0SystemFatalError(int code) {
  R0SystemMessageBoxA(2, R0SystemErrorRow(code)->text, "");
  R0KeyboardShutDown();  // the task keys work again
  ExitProcess(1);
}

int R0PRErrorToEngineCode(int libraryCode) {
  switch (libraryCode) {
    case -15: return -10;
    case -14: return -12;
    case -12: return -7;
    default: return -4;
  }
}

// The process ends in the middle of a run, so the settings held off for the
// run go back first: nobody else would put them back.
void R0PR_ErrorHandler(int libraryCode) {
  R0DebugPrintf("ERROR - R0PR_ErrorHandler --> Fatal error ID %d!\n", libraryCode);
  R0SystemShowError(R0PRErrorToEngineCode(libraryCode));
  R0WindowsRestoreSettings();
  R0SystemRunFatalExitHook();
  R0KeyboardShutDown();
  exit(1);
}

static R0FatalExitHook s_fatalExitHook = nullptr;

void R0SystemSetFatalExitHook(R0FatalExitHook hook) { s_fatalExitHook = hook; }

void R0SystemRunFatalExitHook() {
  if (s_fatalExitHook) s_fatalExitHook();
}

void R0SystemMemoryFatal() { R0SystemFatalError(R0_ERROR_MEMORY_MANAGER); }

