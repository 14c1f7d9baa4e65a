// Which DirectX the machine has: the components are tried from the oldest
// on, and the first one missing decides the version code.
#include "PR_Hardware.h"

#include <ddraw.h>
#include <dmusicc.h>

// Probes DirectX by opening its libraries and interfaces in turn and stopping at the first
// failure, whose code becomes the result. PR_GetDXVersion runs the steps and keeps the DirectDraw
// library and the interfaces it obtains in a DXProbe, whose destructor cleans up on whichever
// return is taken. Entry points are looked up at run time and called through these pointer types,
// so a machine that lacks one gets a lower code and the program still starts.
typedef HRESULT(WINAPI* DirectDrawCreateProc)(GUID*, IDirectDraw**, IUnknown*);
typedef HRESULT(WINAPI* DirectDrawCreateExProc)(GUID*, void**, REFIID, IUnknown*);

static void* Proc(HMODULE module, const char* name) {
  return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

static bool HasLibrary(const char* name) {
  HMODULE module = LoadLibraryA(name);
  if (module) FreeLibrary(module);
  return module != nullptr;
}

template <typename T>
static void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Everything the probe opened, released in one place whatever step it ends at.
struct DXProbe {
  HMODULE ddraw = nullptr;
  IDirectDraw* dd = nullptr;
  IDirectDraw2* dd2 = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface3* surface3 = nullptr;
  IDirectDrawSurface4* surface4 = nullptr;
  IUnknown* music = nullptr;
  IDirectDraw7* dd7 = nullptr;
  bool com = false;

  // Interfaces go before CoUninitialize and FreeLibrary, because Release runs code inside the
  // libraries those two calls may unload.
  ~DXProbe() {
    Release(dd7);
    Release(music);
    Release(surface4);
    Release(surface3);
    Release(primary);
    Release(dd2);
    Release(dd);
    if (com) CoUninitialize();
    if (ddraw) FreeLibrary(ddraw);
  }
};

static int Missing(const char* what, int version) {
  OutputDebugStringA(what);
  return version;
}

int PR_GetDXVersion() {
  DXProbe p;
  p.ddraw = LoadLibraryA("DDRAW.DLL");
  // Proc turns a missing library into a null entry point, so one test covers both a missing DLL
  // and a missing function.
  auto create = reinterpret_cast<DirectDrawCreateProc>(Proc(p.ddraw, "DirectDrawCreate"));
  if (!create || FAILED(create(nullptr, &p.dd, nullptr))) return Missing("Couldn't create DirectDraw\r\n", 0);
  if (FAILED(p.dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&p.dd2))))
    return Missing("Couldn't QI DDraw2\r\n", 0x100);

  HMODULE dinput = LoadLibraryA("DINPUT.DLL");
  bool haveInput = Proc(dinput, "DirectInputCreateA") != nullptr;
  if (dinput) FreeLibrary(dinput);
  if (!haveInput) return Missing("Couldn't find DirectInput\r\n", 0x200);

  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  // CreateSurface needs a cooperative level first, and DDSCL_NORMAL accepts a null window. A
  // failure here gives 0, not 0x300, although the earlier tests passed.
  if (FAILED(p.dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL)) ||
      FAILED(p.dd->CreateSurface(&desc, &p.primary, nullptr)))
    return Missing("Couldn't create a primary surface\r\n", 0);
  if (FAILED(p.primary->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&p.surface3))))
    return Missing("Couldn't QI DDS3\r\n", 0x300);
  if (FAILED(p.primary->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&p.surface4))))
    return Missing("Couldn't QI DDS4\r\n", 0x500);

  // The caller's thread may already run COM in another model; then it is
  // used as it is and left so.
  HRESULT init = CoInitialize(nullptr);
  // S_FALSE, for COM already running in the same model, also counts as success and must be
  // balanced by CoUninitialize.
  p.com = SUCCEEDED(init);
  if (FAILED(CoCreateInstance(CLSID_DirectMusic, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusic,
                              reinterpret_cast<void**>(&p.music))))
    return Missing("Couldn't create CLSID_DirectMusic\r\n", 0x600);

  auto createEx = reinterpret_cast<DirectDrawCreateExProc>(Proc(p.ddraw, "DirectDrawCreateEx"));
  if (!createEx || FAILED(createEx(nullptr, reinterpret_cast<void**>(&p.dd7), IID_IDirectDraw7, nullptr)))
    return Missing("Couldn't create DirectDraw7\r\n", 0x601);

  // From here on a library that loads is enough. With D3D8.DLL found and dpnhpast.dll absent the
  // result is 0x800; with both found and D3D9.DLL absent it is 0x801.
  if (!HasLibrary("D3D8.DLL")) return Missing("Couldn't LoadLibrary D3D8.DLL\r\n", 0x700);
  if (!HasLibrary("dpnhpast.dll")) return Missing("Couldn't LoadLibrary dpnhpast.dll\r\n", 0x800);
  if (!HasLibrary("D3D9.DLL")) return Missing("Couldn't LoadLibrary D3D9.DLL\r\n", 0x801);
  return 0x900;
}
