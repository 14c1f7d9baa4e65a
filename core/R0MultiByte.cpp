// Binding of the wide-character function table.
#include "R0MultiByte.h"

// Fills one global table with the addresses of wide-character functions. R0InitMultiByte reads the
// platform id, then takes either the addresses linked into the program or those GetProcAddress
// finds in unicows.dll. One macro list drives both paths, so a name added to it also needs a field
// of that name in R0WideFunctions.
R0WideFunctions g_R0Wide = {};

#define R0_WIDE_FUNCTIONS(X)                                                                  \
  X(RegisterClassExW) X(SendMessageW) X(CreateWindowExW) X(CallWindowProcW) X(SetWindowLongW) \
  X(GetWindowLongW) X(CreateFontW) X(GetTextExtentPoint32W) X(DrawTextW) X(CreateFileW)       \
  X(DeleteFileW) X(MoveFileW) X(GetFullPathNameW) X(FindFirstFileW) X(CreateDirectoryW)       \
  X(RemoveDirectoryW) X(GetPrivateProfileStringW) X(WritePrivateProfileStringW) X(MessageBoxW) \
  X(MultiByteToWideChar) X(WideCharToMultiByte) X(CompareStringW) X(CharUpperBuffW)            \
  X(CharUpperW) X(CharLowerW)

static bool isNtOrWin32s() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return false;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT || version.dwPlatformId == VER_PLATFORM_WIN32s;
}

static void bindFromSystem() {
#define R0_BIND_SYSTEM(name) g_R0Wide.name = &::name;
  R0_WIDE_FUNCTIONS(R0_BIND_SYSTEM)
#undef R0_BIND_SYSTEM
  g_R0Wide.bound = 1;
}

// Windows 95, 98 and Me: only the Unicode layer has working wide functions.
static void bindFromUnicodeLayer() {
  HMODULE layer = LoadLibraryA("unicows.dll");
  // Without the layer bound stays 0, so R0InitMultiByte returns false and a later call tries
  // again.
  if (!layer) return;
#define R0_BIND_LAYER(name) \
  g_R0Wide.name = reinterpret_cast<decltype(g_R0Wide.name)>(reinterpret_cast<void*>(GetProcAddress(layer, #name)));
  // A name the layer lacks leaves a null pointer; bound vouches just for the six functions tested
  // below.
  R0_WIDE_FUNCTIONS(R0_BIND_LAYER)
#undef R0_BIND_LAYER
  g_R0Wide.bound = g_R0Wide.MultiByteToWideChar && g_R0Wide.WideCharToMultiByte && g_R0Wide.CompareStringW &&
                   g_R0Wide.CharUpperBuffW && g_R0Wide.CharUpperW && g_R0Wide.CharLowerW;
}

bool R0InitMultiByte() {
  if (g_R0Wide.bound) return true;
  if (isNtOrWin32s()) bindFromSystem();
  else bindFromUnicodeLayer();
  return g_R0Wide.bound != 0;
}
