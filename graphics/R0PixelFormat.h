// The engine's pixel formats (13 rows, 0 to 12): reading and writing single
// pixels of locked memory channel by channel, and the texture pixels built
// on them.
#pragma once
#include <cstdint>

#include "R0Texture.h"

struct R0PixelFormatRow {
  uint32_t bytesPerPixel;
  uint32_t reserved;
  struct Channel {
    uint32_t mask, shift;  // the channel's maximum is mask >> shift
  } channels[4];  // red, green, blue, alpha; an alpha mask of 0 means none
};

enum : uint32_t { R0_PIXEL_FORMAT_COUNT = 13 };
const R0PixelFormatRow* R0PixelFormatGet(uint32_t format);  // null past the table

// Channels are 0 to 255; a format without alpha reads -1. Writing alpha -1
// keeps the pixel's own alpha. Outputs may be null.
void R0PixelRead(uint32_t format, const void* pixel, int* r, int* g, int* b, int* a);
void R0PixelWrite(uint32_t format, void* pixel, int r, int g, int b, int a);
void R0PixelReadColor(float colour[4], const void* pixel, uint32_t format);
void R0PixelWriteColor(const float colour[4], void* pixel, uint32_t format);
// The red, green and blue the format keeps of the colour.
void R0PixelConvertColor(uint32_t format, const float colour[4], int* r, int* g, int* b);
int  R0PixelGetGrey(uint32_t format, const void* pixel);  // (r + g + b) / 3
bool R0PixelIsZero(uint32_t format, const void* pixel);
uint32_t R0PixelFormatGetBytes(uint32_t format);

// Texture pixels through a lock: 1 outside the texture or without one.
int R0TextureGetPixel(R0TextureHandle handle, int x, int y, float colour[4]);
int R0TextureSetPixel(R0TextureHandle handle, int x, int y, const float colour[4]);
int R0TextureFill(R0TextureHandle handle, const float colour[4]);
