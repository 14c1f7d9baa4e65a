// sqtexpack: packs image files into a texture block file, for archives and
// the game's content.
//   sqtexpack BLOCK IMAGE...
// Each image (BMP, JPEG, TGA or PNG) is read by the engine's own texture
// loader on a Direct3D device in a window of the tool's, so the block holds
// exactly what the game would have made of the file, named by the file's
// name. Nothing is written when an image cannot be read.
#include "PR_Hardware.h"
#include "PR_TextureFormat.h"
#include "R0Loc.h"
#include "R0String.h"
#include "R0Texture.h"

#include <windows.h>

#include <cstdio>

namespace {

// Paths reach the engine's native location whole.
R0String* FullPathOf(const char* path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
  return R0StringCreateFromCString(n > 0 && n < MAX_PATH ? full : path, R0_STRING_ANSI);
}

HWND MakeWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "sqtexpack";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "sqtexpack", "sqtexpack", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

bool StartDevice(HWND window) {
  PR_SetWindow(window, GetModuleHandleA(nullptr));
  PR_GetSettings()->windowed = 1;
  PR_GetSettings()->color32 = 1;
  PR_InitializeLibrary();
  if (PR_SetMode(64, 64, 60) != 1 || !PR_GetHardwareState()->device) return false;
  PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA8888;
  return true;
}

// The images loaded into the texture table, then the table saved whole.
int Pack(const char* block, char** images, int count) {
  R0TextureSystemInit(100);
  R0TextureSetPermanent(true);
  for (int i = 0; i < count; ++i) {
    R0String* path = FullPathOf(images[i]);
    const R0TextureHandle handle = R0TextureLoadFile(R0_LOC_NATIVEPATH_ID, path);
    R0StringFree(path);
    if (!handle) {
      fprintf(stderr, "sqtexpack: %s cannot be read as an image\n", images[i]);
      return 1;
    }
    printf("%s: %u x %u\n", images[i], R0TextureGetWidth(handle), R0TextureGetHeight(handle));
  }
  R0String* name = FullPathOf(block);
  const int saved = R0TextureSaveAll(R0_LOC_NATIVEPATH_ID, name);
  R0StringFree(name);
  if (saved != 0) {
    fprintf(stderr, "sqtexpack: %s cannot be written\n", block);
    return 1;
  }
  printf("%s: %d textures\n", block, count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: sqtexpack BLOCK IMAGE...\n");
    return 2;
  }
  HWND window = MakeWindow();
  if (!window || !StartDevice(window)) {
    fprintf(stderr, "sqtexpack: no Direct3D device\n");
    return 1;
  }
  const int result = Pack(argv[1], argv + 2, argc - 2);
  R0TextureSystemInit(0);
  PR_ShutdownLibrary();
  DestroyWindow(window);
  return result;
}
