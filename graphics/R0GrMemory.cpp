// Video and texture memory as the display driver reports it, and the
// device's texture limits, kept in one record the game reads.
#include "R0GrSystem.h"

#include "PR_Hardware.h"

#include <ddraw.h>

// Keeps one shared record of video memory, asked of DirectDraw, and of texture limits, taken from
// the 3D library's settings. Nearly all getters refresh the record and then return one field, so
// each such call makes and releases a DirectDraw object. The texture size getter reads the record
// as it stands and so needs an earlier query of the device part. The figures at the start are
// written only by a query that asks for it, which the getters do not.
static_assert(sizeof(DDCAPS) == 380, "the driver capability record is 380 bytes");

R0GrMemoryInfo g_R0GrMemoryInfo;

// Each answer is stored only when its call succeeds; otherwise the field keeps its earlier value.
static void QueryDriver(R0GrMemoryInfo* info, int recordInitial) {
  IDirectDraw* dd = nullptr;
  if (FAILED(DirectDrawCreate(nullptr, &dd, nullptr)) || !dd) return;
  DDCAPS caps = {};
  // DirectDraw checks the size field of its structures and refuses the call when it is not set.
  caps.dwSize = sizeof caps;
  if (SUCCEEDED(dd->GetCaps(&caps, nullptr))) {
    info->videoTotal = caps.dwVidMemTotal;
    info->videoFree = caps.dwVidMemFree;
    if (recordInitial) info->videoFreeAtStart = caps.dwVidMemFree;
    if (caps.dwCaps & DDCAPS_3D) {
      info->has3DHardware = 1;
      info->is3DEnabled = 1;
      if (!(caps.dwCaps & DDCAPS_GDI)) info->is3DOnly = 1;
    } else {
      info->has3DHardware = 0;
    }
  }
  IDirectDraw2* dd2 = nullptr;
  // The query for available memory by kind belongs to the second interface. It holds a reference
  // of its own, hence the two releases.
  if (SUCCEEDED(dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2))) && dd2) {
    DDSURFACEDESC mode = {};
    mode.dwSize = sizeof mode;
    // The pitch is in bytes, so this is the size of one screen: 2560 * 480 = 1228800 for 640x480
    // at 32 bits.
    if (SUCCEEDED(dd2->GetDisplayMode(&mode))) info->displaySurfaceSize = uint32_t(mode.lPitch) * mode.dwHeight;
    DDSCAPS kind = {DDSCAPS_TEXTURE};
    DWORD total = 0, free = 0;
    if (SUCCEEDED(dd2->GetAvailableVidMem(&kind, &total, &free))) {
      info->textureTotal = total;
      info->textureFree = free;
      if (recordInitial) info->textureFreeAtStart = free;
    }
    // The figure for all video memory goes in first as a fallback; the local figure below replaces
    // it when the driver gives one that differs.
    kind.dwCaps = DDSCAPS_VIDEOMEMORY;
    if (SUCCEEDED(dd2->GetAvailableVidMem(&kind, &total, &free))) {
      info->localVideoTotal = total;
      info->localVideoFree = free;
    }
    kind.dwCaps = DDSCAPS_LOCALVIDMEM;
    if (SUCCEEDED(dd2->GetAvailableVidMem(&kind, &total, &free)) &&
        (total != info->localVideoTotal || free != info->localVideoFree)) {
      info->localVideoTotal = total;
      info->localVideoFree = free;
    }
    dd2->Release();
  }
  dd->Release();
}

int R0GrSystemQueryMemory(R0GrMemoryInfo* info, int parts, int recordInitial) {
  // Hardware is assumed until the driver's capabilities deny it, so a query that fails or is not
  // asked for leaves 1.
  info->has3DHardware = 1;
  if (parts & R0_GR_MEMORY_DRIVER) QueryDriver(info, recordInitial);
  if (parts & R0_GR_MEMORY_DEVICE) {
    const PR_Settings* settings = PR_GetSettings();
    info->maxTextureWidth = settings->maxTextureWidth;
    info->maxTextureHeight = settings->maxTextureHeight;
    info->projectedTextures = settings->projectedTextures;
  }
  return 0;
}

static const R0GrMemoryInfo& Refreshed(int parts) {
  // The 0 keeps the start figures from being overwritten by a refresh.
  R0GrSystemQueryMemory(&g_R0GrMemoryInfo, parts, 0);
  return g_R0GrMemoryInfo;
}

static const int kAll = R0_GR_MEMORY_DRIVER | R0_GR_MEMORY_DEVICE;

int R0GrSystemGetFreeMemory(int kind) {
  if (kind == 2) return int(Refreshed(R0_GR_MEMORY_DRIVER).videoFree);
  if (kind == 3) return int(Refreshed(kAll).textureFree);
  // Kinds other than 2 and 3 come back unchanged, without a query; the two getters below do the
  // same.
  return kind;
}

int R0GrSystemGetTotalMemory(int kind) {
  if (kind == 2) return int(Refreshed(kAll).localVideoTotal);
  if (kind == 3) return int(Refreshed(kAll).textureTotal);
  return kind;
}

int R0GrSystemGetInitialFreeMemory(int kind) {
  if (kind == 2) return int(Refreshed(kAll).videoFreeAtStart);
  if (kind == 3) return int(Refreshed(kAll).textureFreeAtStart);
  return kind;
}

int R0GrSystemGetLocalVideoMemory() { return int(Refreshed(kAll).localVideoTotal); }
int R0GrSystemGetLocalVideoMemoryFree() { return int(Refreshed(R0_GR_MEMORY_DRIVER).localVideoFree); }
int R0GrSystemGetDisplaySurfaceSize() { return int(Refreshed(kAll).displaySurfaceSize); }
int R0GrSystemHas3DHardware() { return Refreshed(kAll).has3DHardware; }
int R0GrSystemIs3DEnabled() { return Refreshed(kAll).is3DEnabled; }
int R0GrSystemIs3DOnly() { return Refreshed(kAll).is3DOnly; }

void R0GrSystemGetMaxTextureSize(int* width, int* height) {
  if (width) *width = g_R0GrMemoryInfo.maxTextureWidth;
  if (height) *height = g_R0GrMemoryInfo.maxTextureHeight;
}
