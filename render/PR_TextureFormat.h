// Texture formats and texture conversion: the formats the device accepts
// with four default slots, and the conversion of 8-bit palettized scratch
// surfaces and 32-bit pixel blocks (R, G, B, A bytes, rows top to bottom)
// into managed textures with their mip-map levels.
#pragma once
#include "PR_Surface.h"

#include <d3d9.h>

#include <cstdint>

// Requested texture formats (PR_HardwareState::requestedTextureFormat).
enum {
  PR_TEXTURE_RGB565 = 0,
  PR_TEXTURE_RGB555 = 1,
  PR_TEXTURE_RGBA4444 = 4,
  PR_TEXTURE_NONE = 8,
  PR_TEXTURE_PALETTIZED = 11,
  PR_TEXTURE_RGBA8888 = 16,
  // Bump maps (PR_BumpMap.h): du, dv in V8U8, with the height as luminance
  // in L6V5U5 or X8L8V8U8, and normals in A8R8G8B8.
  PR_TEXTURE_BUMP_DUDV = 13,
  PR_TEXTURE_BUMP_LUMINANCE6 = 14,
  PR_TEXTURE_BUMP_LUMINANCE8 = 15,
  PR_TEXTURE_BUMP_DOT3 = 17,
};

enum { PR_MIPMAP_POINT = 0, PR_MIPMAP_BOX = 1 };

// Fills the table with the candidates the device accepts, then the slots.
void PR_EnumerateTextureFormats();
// The default slots from the table as it stands.
void PR_SetDefaultTextureSlots();
// The kind of the slot the requested format selects (0, 1, 4, 11 or 16;
// 0 for table row 0 when no slot serves), its Direct3D format and size.
int  PR_ChooseTextureFormat(D3DFORMAT* format, int* bytesPerPixel);

// palette: 256 entries of R, G, B, each 0 to 63. levels receives the count
// of mip-map levels made. Null when the texture cannot be made.
IDirect3DTexture9* PR_ConvertTexture(PR_Surface surface, const uint8_t* palette, int slot, int* levels);
IDirect3DTexture9* PR_ConvertTexture32(const uint8_t* pixels, int width, int height, int slot, int* levels);
// An RGBA4444 texture from an 8-bit colour surface and an 8-bit alpha
// surface of the same size, each with its palette: a texel's alpha is the
// grey of its alpha texel (the mean of the widened components), and black
// stays opaque. Null for surfaces of different sizes.
IDirect3DTexture9* PR_ConvertTextureWithAlpha(PR_Surface colour, const uint8_t* palette, PR_Surface alpha,
                                              const uint8_t* alphaPalette, int* levels);

int        PR_GetMipLevels(int width, int height);
PR_Surface PR_MipMapCreate(PR_Surface surface, int level, int mode, const uint8_t* palette);
uint8_t*   PR_MipMapCreate32(const uint8_t* pixels, int width, int height, int level, int mode);
int        PR_ClosestColor(int r, int g, int b, const uint8_t* palette);

struct PR_PixelShifts {
  int right[4];  // red, green, blue, alpha
  int left[4];
};
PR_PixelShifts PR_GetPixelShifts(D3DFORMAT format);

// Fitting to the device's limits: the size a texture of this size must
// take, and images brought to it (the same surface or block when it fits,
// else a new one with the old stretched into it; the old one is kept).
void       PR_GetFittedTextureSize(int* width, int* height);
PR_Surface PR_FitSurface(PR_Surface surface);
uint8_t*   PR_FitPixels32(uint8_t* pixels, int* width, int* height);
