// Script files named at run time: one file at a time in the run-script
// instance, run on a working image of 32,768 bytes. Running the same file
// again reruns main on the instance as it was left, so its globals keep
// their values; another file, or a failed run, replaces it.
#include "ScScriptingManager.h"
#include "ScScript.h"
#include "R0File.h"
#include <cstring>

namespace {

const uint32_t kWorkingImageSize = 32768;

ScScript g_run;
uint8_t* g_workingImage;  // global heap, allocated on first use, kept
uint32_t g_cachedLocation;
char g_cachedName[256];

// Names from scripts reach only files under a known location.
bool isPlainRelativeName(const char* name) {
  size_t length = name ? strnlen(name, sizeof g_cachedName) : 0;
  if (length == 0 || length >= sizeof g_cachedName)
    return false;
  if (name[0] == '\\' || name[0] == '/' || strchr(name, ':'))
    return false;
  return strstr(name, "..") == nullptr;
}

// Reads the program into the working image: its size at least a header,
// within the file, and its image up to the stack top within 32,768 bytes.
bool readProgram(uint32_t location, const char* name) {
  R0String path;
  R0File* file = R0FileOpen(location, R0StringViewCString(&path, name), R0_FILE_READ);
  if (!file)
    return false;
  AMX_HEADER h;
  int32_t length = R0FileGetSize(file);
  bool ok = R0FileRead(file, &h, sizeof h, 1) == 1 && h.magic == AMX_MAGIC &&
            h.size >= (int32_t)sizeof h && h.size <= length && h.stp >= h.size &&
            (uint32_t)h.stp <= kWorkingImageSize && R0FileSeek(file, 0, FILE_BEGIN);
  if (ok) {
    memset(g_workingImage, 0, kWorkingImageSize);
    ok = R0FileRead(file, g_workingImage, (uint32_t)h.size, 1) == 1;
  }
  R0FileClose(file);
  return ok;
}

int fail() {
  ScClearScriptFile();
  return SC_ERR_RUN;
}

}  // namespace

void ScClearScriptFile() {
  ScClearScript(&g_run);
  g_cachedName[0] = 0;
  g_cachedLocation = 0;
}

int ScScriptingManager::RunScriptFile(uint32_t location, const char* name) {
  if (!isPlainRelativeName(name))
    return SC_ERR_RUN;
  if (!g_workingImage) {
    g_workingImage = (uint8_t*)R0MemoryAllocFromHeap(kWorkingImageSize, R0_HEAP_GLOBAL);
    if (!g_workingImage)
      return SC_ERR_RUN;
  }
  bool cached = g_run.amx.base && location == g_cachedLocation && strcmp(name, g_cachedName) == 0;
  if (!cached) {
    ScClearScriptFile();
    if (!readProgram(location, name))
      return fail();
    if (amx_Init(&g_run.amx, g_workingImage, kWorkingImageSize) != AMX_ERR_NONE ||
        ScBindNatives(&g_run.amx) != AMX_ERR_NONE)
      return fail();
    g_cachedLocation = location;
    strcpy(g_cachedName, name);
  }
  cell ignored;
  if (amx_Exec(&g_run.amx, &ignored, AMX_EXEC_MAIN) != AMX_ERR_NONE)
    return fail();
  return 0;
}
