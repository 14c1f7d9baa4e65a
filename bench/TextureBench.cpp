// Texture conversion: a 512 x 512 block of 32-bit pixels turned into an
// A8R8G8B8 texture with its mip-map levels, against a plain copy of the
// same pixels into a locked texture of that format, on a real device.
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "PR_Hardware.h"
#include "PR_TextureFormat.h"
#include "R0Time.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr int kRuns = 20;

}  // namespace

int main() {
  HWND window = BenchWindow("TextureBench");
  IDirect3DDevice9* device = BenchStartDevice(window, "TextureBench");
  if (!device) return 1;
  PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA8888;
  PR_GetSettings()->mipLevelLimit = 0;
  std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 2654435761u >> 24);

  int levels = 0;
  const double convert = BenchMsPerRun(kRuns, [&] {
    IDirect3DTexture9* texture = PR_ConvertTexture32(pixels.data(), kSize, kSize, 0, &levels);
    if (texture) texture->Release();
  });
  const double copy = BenchMsPerRun(kRuns, [&] {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
      for (int y = 0; y < kSize; ++y)
        memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[size_t(y) * kSize * 4], kSize * 4);
      texture->UnlockRect(0);
    }
    texture->Release();
  });
  printf("TextureBench: %d x %d, 32-bit to A8R8G8B8, %d levels: conversion %.2f ms, plain copy %.2f ms, ratio %.2f\n",
         kSize, kSize, levels, convert, copy, convert / copy);
  PR_ShutdownLibrary();
  DestroyWindow(window);
  return 0;
}
