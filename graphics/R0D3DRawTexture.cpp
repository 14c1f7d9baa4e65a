// Raw texture files and the pixel-format maps. Raw files come from stored
// records, so every copy is bounded by the bytes held as well as the lock.
#include "R0D3DRawTexture.h"

#include "PR_Hardware.h"

#include <algorithm>
#include <cstring>

// Moves single texture levels between Direct3D memory and a flat block made of a header followed
// by pixel rows, and translates format numbers both ways. A caller sizes its buffer with
// R0D3DGetRawTextureSize, fills it with R0D3DWriteRawTexture and loads it back with
// R0D3DReadRawTexture. The surface queries share Describe and answer zero or D3DFMT_UNKNOWN when
// there is no description.
D3DFORMAT R0D3DGetFormatFromPixelFormat(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case 1: return D3DFMT_P8;
    case 2: return D3DFMT_R5G6B5;
    // Three engine formats share one Direct3D format, so the way back cannot tell them apart: 3
    // becomes A1R5G5B5 and returns as 5.
    case 3: case 4: case 5: return D3DFMT_A1R5G5B5;
    case 6: return D3DFMT_A4R4G4B4;
    case 7: return D3DFMT_R8G8B8;
    case 8: return D3DFMT_A8R8G8B8;
    // Other numbers mean the display's own format. Without a device the zeroed mode gives
    // D3DFMT_UNKNOWN.
    default: {
      D3DDISPLAYMODE mode = {};
      IDirect3DDevice9* device = PR_GetHardwareState()->device;
      if (device) device->GetDisplayMode(0, &mode);
      return mode.Format;
    }
  }
}

uint32_t R0D3DGetPixelFormatFromFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 7;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 8;
    case D3DFMT_R5G6B5: return 2;
    case D3DFMT_A1R5G5B5: return 5;
    case D3DFMT_A4R4G4B4: return 6;
    case D3DFMT_P8: return 1;
    default: return 0;
  }
}

uint32_t R0D3DGetFormatBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: return 4;
    case D3DFMT_R5G6B5: case D3DFMT_A1R5G5B5: return 2;
    default: return 0;
  }
}

static bool Describe(IDirect3DSurface9* surface, D3DSURFACE_DESC* desc) {
  return surface && surface->GetDesc(desc) == D3D_OK;
}

uint32_t R0D3DGetSurfaceWidth(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  return Describe(surface, &desc) ? desc.Width : 0;
}
uint32_t R0D3DGetSurfaceHeight(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  return Describe(surface, &desc) ? desc.Height : 0;
}
D3DFORMAT R0D3DGetSurfaceFormat(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  return Describe(surface, &desc) ? desc.Format : D3DFMT_UNKNOWN;
}

uint32_t R0D3DGetRawTextureSize(IDirect3DSurface9* surface) {
  D3DLOCKED_RECT locked;
  const uint32_t height = R0D3DGetSurfaceHeight(surface);
  if (!surface || surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0;
  // The lock serves only to learn the pitch, which stays in the local struct after unlocking. A
  // pitch of 256 and 64 rows give 16384 + 16 = 16400 bytes.
  surface->UnlockRect();
  return uint32_t(locked.Pitch) * height + sizeof(R0RawTextureHeader);
}

// Four-character codes fill all 32 bits, so they lie above this limit, while A8R8G8B8 is just 21.
bool R0D3DIsRowFormat(uint32_t format) { return format <= 0xFFFF; }

int R0D3DReadRawTexture(const void* data, uint32_t size, IDirect3DTexture9* texture, uint32_t level) {
  R0RawTextureHeader header;
  if (!data || !texture || size < sizeof header) return 1;
  memcpy(&header, data, sizeof header);
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  // A compressed level locks fewer rows than its height: rows copied by
  // the height would run past the lock.
  if (texture->GetLevelDesc(level, &desc) != D3D_OK || !R0D3DIsRowFormat(desc.Format) ||
      texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
    return 1;
  const uint8_t* rows = static_cast<const uint8_t*>(data) + sizeof header;
  const uint32_t held = size - sizeof header;
  const uint32_t rowBytes = std::min<uint32_t>(header.rowLength, uint32_t(locked.Pitch));
  uint32_t rowCount = std::min<uint32_t>(header.height, desc.Height);
  // Only whole rows count: 1000 bytes held at a row length of 256 give 3 rows. A row length of
  // zero would divide by zero, so it copies nothing and still returns 0.
  if (header.rowLength) rowCount = std::min<uint32_t>(rowCount, held / header.rowLength);
  else rowCount = 0;
  uint8_t* out = static_cast<uint8_t*>(locked.pBits);
  // Source and destination advance by their own row lengths, since the file's pitch may differ
  // from this lock's.
  for (uint32_t y = 0; y < rowCount; ++y) memcpy(out + y * locked.Pitch, rows + y * header.rowLength, rowBytes);
  texture->UnlockRect(level);
  return 0;
}

uint32_t R0D3DWriteRawTexture(void* data, uint32_t size, IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (!data || !Describe(surface, &desc)) return 0;
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0;
  const uint32_t levelSize = uint32_t(locked.Pitch) * desc.Height;
  // Summed in 64 bits so that a huge level cannot wrap round and pass the check.
  if (uint64_t(levelSize) + sizeof(R0RawTextureHeader) > size) {
    surface->UnlockRect();
    return 0;
  }
  R0RawTextureHeader header;
  header.width = uint16_t(desc.Width);
  header.height = uint16_t(desc.Height);
  header.rowLength = uint16_t(locked.Pitch);
  const uint32_t pixels = desc.Width * desc.Height;
  // Whole division drops the row padding: a pitch of 256 with 60 pixels across gives 4.
  header.bytesPerPixel = uint16_t(pixels ? levelSize / pixels : 0);
  header.levelSize = levelSize;
  header.format = uint32_t(desc.Format);
  memcpy(data, &header, sizeof header);
  memcpy(static_cast<uint8_t*>(data) + sizeof header, locked.pBits, levelSize);
  surface->UnlockRect();
  return levelSize + sizeof header;
}
