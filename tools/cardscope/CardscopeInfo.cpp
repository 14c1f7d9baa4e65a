// Prints every figure Cardscope reports for this machine, loading the DLL
// as any program that uses it would: from beside this program, each export
// found by name. Exit code 1 when the DLL or one of its exports is missing.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

enum Kind { TEXT, NUMBER, BYTES, FLAG };

struct Export {
  const char* name;
  Kind kind;
};

const Export s_exports[] = {
    {"CSGetCPUBrand", TEXT},         {"CSGetCPUModel", TEXT},         {"CSGetCPUModelEx", TEXT},
    {"CSGetCPUSpeed", NUMBER},       {"CSGetDeviceName", TEXT},       {"CSGetDeviceDesc", TEXT},
    {"CSGetDestopSize", BYTES},      {"CSGetTotalVRAMSize", BYTES},   {"CSGetTotalVRAMFree", BYTES},
    {"CSGetLocalVRAMSize", BYTES},   {"CSGetLocalVRAMFree", BYTES},   {"CSGetTextureRAMSize", BYTES},
    {"CSGetTextureRAMFree", BYTES},  {"CSGetMaxTextureWidth", NUMBER}, {"CSGetMaxTextureHeight", NUMBER},
    {"CSIs3DHWExists", FLAG},        {"CSIs3DHWEnabled", FLAG},       {"CSIs3DOnly", FLAG},
    {"CSIsTextureAlphaOK", FLAG},    {"CSIsTriangleAlphaOK", FLAG},   {"CSUpdateInfo", NUMBER},
};

// An export as the function it is; the detour through the generic function
// type tells the compiler that the type change is meant.
template <typename Function>
Function As(FARPROC proc) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

HMODULE LoadBesideProgram(const char* file) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  char* slash = strrchr(path, '\\');
  size_t folder = slash ? size_t(slash - path + 1) : 0;
  if (folder + strlen(file) >= MAX_PATH) return nullptr;
  strcpy(path + folder, file);
  return LoadLibraryA(path);
}

}  // namespace

int main() {
  HMODULE dll = LoadBesideProgram("Cardscope.dll");
  if (!dll) {
    fprintf(stderr, "Cardscope.dll could not be loaded (error %lu)\n", GetLastError());
    return 1;
  }
  int missing = 0;
  for (const Export& e : s_exports) {
    FARPROC proc = GetProcAddress(dll, e.name);
    if (!proc) {
      printf("%-22s (missing)\n", e.name);
      ++missing;
      continue;
    }
    switch (e.kind) {
    case TEXT: printf("%-22s \"%s\"\n", e.name, As<const char* (*)()>(proc)()); break;
    case NUMBER: printf("%-22s %d\n", e.name, As<int (*)()>(proc)()); break;
    case BYTES: {
      unsigned long bytes = As<unsigned long (*)()>(proc)();
      printf("%-22s %lu (%.1f MiB)\n", e.name, bytes, bytes / 1048576.0);
      break;
    }
    case FLAG: printf("%-22s %s\n", e.name, As<int (*)()>(proc)() ? "yes" : "no"); break;
    }
  }
  FreeLibrary(dll);
  return missing ? 1 : 0;
}
