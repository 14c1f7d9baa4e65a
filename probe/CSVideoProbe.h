// The video record of Cardscope and the probe that fills it from DirectDraw
// (memory figures, desktop size, 3D bit) and Direct3D 9 (adapter texts and
// the hardware device's capabilities).
#pragma once
#include <cstdint>

struct CSVideoInfo {
  bool is3DOnly;  // nothing sets it
  bool is3DHWExists;
  bool is3DHWEnabled;
  bool isTextureAlphaOK;
  bool isTriangleAlphaOK;
  uint32_t textureRAMSize;  // bytes
  uint32_t textureRAMFree;
  uint32_t localVRAMSize;  // the driver capabilities' video memory
  uint32_t localVRAMFree;
  uint32_t totalVRAMSize;  // the available-memory queries' video memory
  uint32_t totalVRAMFree;
  uint32_t desktopSize;  // bytes of the current display mode
  uint32_t maxTextureWidth;
  uint32_t maxTextureHeight;
  char deviceDesc[512];
  char deviceName[512];
  bool probed;
};

// Probes the video card into info, cleared first so that nothing of an
// earlier probe survives it.
void CSProbeVideo(CSVideoInfo* info);

// Bytes of a display mode, pitch x height, held at 0xFFFFFFFF when they do
// not fit 32 bits.
uint32_t CSDesktopSize(int32_t pitch, uint32_t height);
