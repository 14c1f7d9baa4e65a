// Raw texture files (one level: a 16-byte header and its rows at the
// locked pitch) and the maps between the engine's pixel formats and
// Direct3D's.
#pragma once
#include <d3d9.h>

#include <cstdint>

struct R0RawTextureHeader {
  uint16_t width, height;
  uint16_t rowLength;  // bytes: the locked pitch
  uint16_t bytesPerPixel;
  uint32_t levelSize;  // rowLength x height
  uint32_t format;     // D3DFORMAT
};
static_assert(sizeof(R0RawTextureHeader) == 16);

D3DFORMAT R0D3DGetFormatFromPixelFormat(uint32_t pixelFormat);
uint32_t  R0D3DGetPixelFormatFromFormat(D3DFORMAT format);
uint32_t  R0D3DGetFormatBytes(D3DFORMAT format);

uint32_t R0D3DGetSurfaceWidth(IDirect3DSurface9* surface);
uint32_t R0D3DGetSurfaceHeight(IDirect3DSurface9* surface);
D3DFORMAT R0D3DGetSurfaceFormat(IDirect3DSurface9* surface);
uint32_t R0D3DGetRawTextureSize(IDirect3DSurface9* surface);  // level size + 16, 0 when it cannot be locked

// Formats laid out in rows of whole pixels: all but the four-character
// ones (compressed blocks, packed video), which the engine never makes.
bool R0D3DIsRowFormat(uint32_t format);

// Reads a raw file of size bytes into the level: rows are copied up to the
// shorter of the file's row and the locked pitch, and only as many as both
// hold. 1 when the data is short, the level is not of a row format or it
// cannot be locked.
int R0D3DReadRawTexture(const void* data, uint32_t size, IDirect3DTexture9* texture, uint32_t level);
// Writes the surface as a raw file: the bytes written, 0 when it does not fit.
uint32_t R0D3DWriteRawTexture(void* data, uint32_t size, IDirect3DSurface9* surface);
