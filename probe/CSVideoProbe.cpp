// The video probe: DirectDraw's drivers give the memory figures, the desktop
// size and whether 3D hardware exists; Direct3D 9 gives the adapter's texts
// and, when there is a hardware device, its alpha and texture limits.
#include "CSVideoProbe.h"

#include <windows.h>

#include <d3d9.h>
#include <ddraw.h>

#include <cstring>

namespace {

static_assert(sizeof(DDCAPS_DX7) == 380 && sizeof(DDSURFACEDESC) == 108);

// The second DirectDraw interface, the first with the available-memory query.
const GUID s_iidDirectDraw2 = {0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

bool QueryMemory(IDirectDraw2* directDraw, DWORD caps, uint32_t* total, uint32_t* free) {
  DDSCAPS surfaceCaps = {caps};
  DWORD t = 0, f = 0;
  if (FAILED(directDraw->GetAvailableVidMem(&surfaceCaps, &t, &f))) return false;
  *total = t;
  *free = f;
  return true;
}

void ReadDriverMemory(IDirectDraw2* directDraw, CSVideoInfo* info) {
  DDSURFACEDESC mode = {};
  mode.dwSize = sizeof mode;
  if (SUCCEEDED(directDraw->GetDisplayMode(&mode))) info->desktopSize = CSDesktopSize(mode.lPitch, mode.dwHeight);

  QueryMemory(directDraw, DDSCAPS_TEXTURE, &info->textureRAMSize, &info->textureRAMFree);
  QueryMemory(directDraw, DDSCAPS_VIDEOMEMORY, &info->totalVRAMSize, &info->totalVRAMFree);
  uint32_t localTotal, localFree;
  if (QueryMemory(directDraw, DDSCAPS_LOCALVIDMEM, &localTotal, &localFree) &&
      (localTotal != info->totalVRAMSize || localFree != info->totalVRAMFree)) {
    info->totalVRAMSize = localTotal;
    info->totalVRAMFree = localFree;
  }
}

// One DirectDraw driver: its figures go into the record; the first driver
// with 3D ends the enumeration.
BOOL WINAPI CSEnumDisplayDriver(GUID* guid, LPSTR, LPSTR, LPVOID context) {
  CSVideoInfo* info = static_cast<CSVideoInfo*>(context);
  // Null, and the special value 2, stand for the primary display driver.
  GUID* driver = guid == reinterpret_cast<GUID*>(2) ? nullptr : guid;
  IDirectDraw* directDraw = nullptr;
  if (FAILED(DirectDrawCreate(driver, &directDraw, nullptr)) || !directDraw) return TRUE;

  DDCAPS_DX7 caps = {};
  caps.dwSize = sizeof caps;
  if (FAILED(directDraw->GetCaps(&caps, nullptr)) || caps.dwSize == 0) {
    directDraw->Release();
    return TRUE;
  }
  IDirectDraw2* directDraw2 = nullptr;
  HRESULT hr = directDraw->QueryInterface(s_iidDirectDraw2, reinterpret_cast<void**>(&directDraw2));
  info->localVRAMSize = caps.dwVidMemTotal;
  info->localVRAMFree = caps.dwVidMemFree;
  if (FAILED(hr) || !directDraw2) {
    directDraw->Release();
    return TRUE;
  }
  ReadDriverMemory(directDraw2, info);

  // A first 3D driver counts as present but not yet enabled; the hardware
  // device of Direct3D 9 enables it below.
  const bool has3D = (caps.dwCaps & DDCAPS_3D) != 0;
  if (has3D) {
    info->is3DHWEnabled = info->is3DHWExists;
    info->is3DHWExists = true;
  } else {
    info->is3DHWExists = false;
  }
  directDraw2->Release();
  directDraw->Release();
  return has3D ? FALSE : TRUE;
}

void CopyText(char (&to)[512], const char* from, size_t room) {
  size_t length = strnlen(from, room);
  if (length > sizeof to - 1) length = sizeof to - 1;
  memcpy(to, from, length);
  to[length] = 0;
}

void ProbeDirect3D(CSVideoInfo* info) {
  IDirect3D9* direct3D = Direct3DCreate9(32);
  if (!direct3D) return;
  D3DADAPTER_IDENTIFIER9 identifier = {};
  if (SUCCEEDED(direct3D->GetAdapterIdentifier(0, 0, &identifier))) {
    CopyText(info->deviceDesc, identifier.Description, sizeof identifier.Description);
    CopyText(info->deviceName, identifier.DeviceName, sizeof identifier.DeviceName);
  }
  // Without a hardware device (or with any other failure) the capabilities
  // hold nothing to read.
  D3DCAPS9 caps = {};
  if (SUCCEEDED(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps))) {
    info->is3DHWExists = true;
    info->is3DHWEnabled = true;
    info->isTriangleAlphaOK = (caps.ShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND) != 0;
    info->isTextureAlphaOK = (caps.TextureCaps & D3DPTEXTURECAPS_ALPHA) != 0;
    info->maxTextureWidth = caps.MaxTextureWidth;
    info->maxTextureHeight = caps.MaxTextureHeight;
  }
  direct3D->Release();
}

}  // namespace

uint32_t CSDesktopSize(int32_t pitch, uint32_t height) {
  uint64_t bytes = uint64_t(uint32_t(pitch)) * height;
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
}

void CSProbeVideo(CSVideoInfo* info) {
  *info = CSVideoInfo{};
  DirectDrawEnumerateA(CSEnumDisplayDriver, info);
  info->probed = true;
  ProbeDirect3D(info);
}
