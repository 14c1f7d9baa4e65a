// Cardscope's entry point and its 21 exports, none with arguments. The
// processor record is built while the library loads; the video card is
// probed at the first video query and again by CSUpdateInfo. Texts are the
// library's own storage and stay valid while it is loaded.
#include "CSCPUInfo.h"
#include "CSVideoProbe.h"

#include <windows.h>

namespace {

CSCPUInfo s_cpu;
CSVideoInfo s_video;

const CSVideoInfo& Video() {
  if (!s_video.probed) CSProbeVideo(&s_video);
  return s_video;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

const char* CSGetCPUBrand() { return s_cpu.GetMakerName(); }

const char* CSGetCPUModel() {
  s_cpu.LookUpModelName();
  return s_cpu.name;
}

const char* CSGetCPUModelEx() { return s_cpu.ReadBrandString() ? s_cpu.name : ""; }

int CSGetCPUSpeed() { return s_cpu.clock ? *s_cpu.clock : -1; }

DWORD CSGetDestopSize() { return Video().desktopSize; }
const char* CSGetDeviceDesc() { return Video().deviceDesc; }
const char* CSGetDeviceName() { return Video().deviceName; }
DWORD CSGetLocalVRAMFree() { return Video().localVRAMFree; }
DWORD CSGetLocalVRAMSize() { return Video().localVRAMSize; }
DWORD CSGetMaxTextureHeight() { return Video().maxTextureHeight; }
DWORD CSGetMaxTextureWidth() { return Video().maxTextureWidth; }
DWORD CSGetTextureRAMFree() { return Video().textureRAMFree; }
DWORD CSGetTextureRAMSize() { return Video().textureRAMSize; }
DWORD CSGetTotalVRAMFree() { return Video().totalVRAMFree; }
DWORD CSGetTotalVRAMSize() { return Video().totalVRAMSize; }
BOOL CSIs3DHWEnabled() { return Video().is3DHWEnabled; }
BOOL CSIs3DHWExists() { return Video().is3DHWExists; }
BOOL CSIs3DOnly() { return Video().is3DOnly; }
BOOL CSIsTextureAlphaOK() { return Video().isTextureAlphaOK; }
BOOL CSIsTriangleAlphaOK() { return Video().isTriangleAlphaOK; }

int CSUpdateInfo() {
  CSProbeVideo(&s_video);
  return 0;
}

}  // extern "C"
