// Mip levels: textures made from arrays of level pixels, and the levels
// below level 0 regenerated from it.
#pragma once
#include <d3d9.h>

#include <cstdint>

#include "R0Texture.h"

// A managed texture in the row of that name: the header word's high byte
// is the level count, its bits 3-7 the pixel size (2: A1R5G5B5, else
// A8R8G8B8); level i holds (width >> i) x (height >> i) packed pixels.
R0TextureHandle R0D3DCreateTextureFromLevels(const char* name, const void* const* levels, uint32_t width,
                                             uint32_t height, uint16_t header);

struct R0D3DLevelHeader {
  uint16_t word;  // as above
  uint16_t width, height;
  const void* levels[10];
};
R0TextureHandle R0D3DLoadTextureLevels(const char* name, const R0D3DLevelHeader* header);

// Level number n of a texture from its level 0: each pixel the integer
// average of the 2^n x 2^n block it covers, read and written through the
// pixel format. 0, or 1 when a surface cannot be locked.
int R0D3DMipDownsample(IDirect3DSurface9* top, IDirect3DSurface9* level, uint32_t number, uint32_t pixelFormat);
// Every level below level 0 regenerated; 0, or 1 when one could not be.
int R0TextureRefresh(R0TextureHandle handle);
