// Texture formats the device accepts and the conversion of images into
// textures. Every mip-map level is reduced from the full-size image, not
// from the level before it.
#include "PR_TextureFormat.h"

#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "PR_TextureLevels.h"

#include <cstring>

// Finds the texture formats the device accepts, picks one for the requested setting, and turns
// palettized or 32-bit images into managed textures. PR_EnumerateTextureFormats fills the shared
// format table and the slots that index it; until it has found a format, PR_ChooseTextureFormat
// can only answer D3DFMT_UNKNOWN. The converters create the texture first, then for each level
// reduce the source, lock the level, pack the pixels and unlock it. If a level cannot be reduced
// or locked, the whole texture is released and the caller gets null.
static const D3DFORMAT kCandidates[] = {
  D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_R3G3B2, D3DFMT_A8R3G3B2, D3DFMT_A4R4G4B4,
  D3DFMT_UNKNOWN, D3DFMT_UNKNOWN,  // two entries that never pass
  D3DFMT_L8, D3DFMT_A8, D3DFMT_A4L4, D3DFMT_A8L8, D3DFMT_P8, D3DFMT_A8P8,
  D3DFMT_L6V5U5, D3DFMT_X8L8V8U8, D3DFMT_V8U8, D3DFMT_A8R8G8B8,
};
// The 17 candidates, counting the two that never pass, must stay one below PR_MAX_TEXTURE_FORMATS,
// so adding or removing an entry means changing that constant as well.
static_assert(sizeof kCandidates / sizeof kCandidates[0] == PR_MAX_TEXTURE_FORMATS - 1);

// Formats without a case, such as D3DFMT_L8 or D3DFMT_V8U8, keep zero bit counts. They still take
// a row in the table, but PR_SetDefaultTextureSlots matches them to no slot.
static PR_TextureFormat FormatRow(D3DFORMAT format) {
  PR_TextureFormat row = {format, 0, 0, 0, 0, 0, 0};
  switch (format) {
    case D3DFMT_P8: case D3DFMT_A8P8: row.palettized = 1, row.indexBits = 8; break;
    case D3DFMT_R8G8B8: row.redBits = row.greenBits = row.blueBits = 8; break;
    case D3DFMT_A8R8G8B8: row.redBits = row.greenBits = row.blueBits = row.alphaBits = 8; break;
    case D3DFMT_R5G6B5: row.redBits = 5, row.greenBits = 6, row.blueBits = 5; break;
    case D3DFMT_A1R5G5B5: row.redBits = row.greenBits = row.blueBits = 5, row.alphaBits = 1; break;
    case D3DFMT_A4R4G4B4: row.redBits = row.greenBits = row.blueBits = row.alphaBits = 4; break;
    case D3DFMT_R3G3B2: row.redBits = row.greenBits = 3, row.blueBits = 2; break;
    case D3DFMT_A8R3G3B2: row.redBits = row.greenBits = 3, row.blueBits = 2, row.alphaBits = 8; break;
    default: break;
  }
  return row;
}

void PR_EnumerateTextureFormats() {
  PR_HardwareState* hw = PR_GetHardwareState();
  // Starting again from zero lets a second enumeration replace the table instead of adding to it.
  // The slots hold row numbers of this table, so they are rebuilt at the end.
  hw->textureFormatCount = 0;
  const D3DDEVTYPE type = hw->devices[hw->primaryAdapter].type;
  for (D3DFORMAT candidate : kCandidates) {
    if (candidate == D3DFMT_UNKNOWN || !hw->d3d) continue;
    if (FAILED(hw->d3d->CheckDeviceFormat(UINT(hw->currentAdapter), type, hw->currentMode.format, 0,
                                          D3DRTYPE_TEXTURE, candidate)))
      continue;
    hw->textureFormats[hw->textureFormatCount++] = FormatRow(candidate);
  }
  PR_SetDefaultTextureSlots();
}

void PR_SetDefaultTextureSlots() {
  PR_HardwareState* hw = PR_GetHardwareState();
  // A slot of -1 means that no accepted format serves it. Palettized rows are passed over below,
  // so PR_SLOT_PALETTIZED keeps -1 here.
  for (int& slot : hw->formatSlots) slot = -1;
  for (int i = 0; i < hw->textureFormatCount; ++i) {
    const PR_TextureFormat& f = hw->textureFormats[i];
    if (f.palettized) continue;
    if (f.redBits == 8 && f.greenBits == 8 && f.blueBits == 8 && f.alphaBits == 8)
      hw->formatSlots[PR_SLOT_RGBA8888] = i;
    else if (f.redBits == 5 && f.greenBits == 6 && f.blueBits == 5)
      hw->formatSlots[PR_SLOT_RGB565] = i;
    else if (f.redBits == 5 && f.greenBits == 5 && f.blueBits == 5)
      hw->formatSlots[PR_SLOT_RGB555] = i;
    else if (f.redBits == 4 && f.greenBits == 4 && f.blueBits == 4)
      hw->formatSlots[PR_SLOT_RGBA4444] = i;
  }
  // RGB565 is the slot other requests fall back to, so it borrows the 555 format when the device
  // has no 565. It stays -1 if both are missing.
  if (hw->formatSlots[PR_SLOT_RGB565] < 0) hw->formatSlots[PR_SLOT_RGB565] = hw->formatSlots[PR_SLOT_RGB555];
}

static int FormatBytes(D3DFORMAT format) { return PR_GetFormatBits(format) / 8; }

// The requested setting picks a slot and a kind, and the steps after the switch replace them when
// that slot is empty. The returned kind describes the choice after these fallbacks, so it can
// differ from the request.
int PR_ChooseTextureFormat(D3DFORMAT* format, int* bytesPerPixel) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  const int* slots = hw->formatSlots;
  int slot, kind;
  switch (hw->requestedTextureFormat) {
    case 1: slot = PR_SLOT_RGB555, kind = 1; break;
    case 3: case 4: case 6: case 9: case 10: slot = PR_SLOT_RGBA4444, kind = 4; break;
    case 16: slot = PR_SLOT_RGBA8888, kind = 16; break;
    case 11: case 12: slot = PR_SLOT_PALETTIZED, kind = 11; break;
    default: slot = PR_SLOT_RGB565, kind = 0; break;
  }
  // Only the 32-bit and palettized requests fall back to 565 here. With PR_SLOT_PALETTIZED at -1,
  // a request of 11 therefore ends as the 565 slot and kind 0.
  if ((kind == 16 || kind == 11) && slots[slot] < 0) slot = PR_SLOT_RGB565, kind = 0;
  if (slots[slot] < 0 && slots[PR_SLOT_PALETTIZED] >= 0) slot = PR_SLOT_PALETTIZED, kind = 11;
  int row = slots[slot];
  // The last resort is the first accepted format, whatever its layout, reported as kind 0. A
  // request of 4 without A4R4G4B4 or a palettized slot ends here.
  if (row < 0) row = 0, kind = 0;
  const D3DFORMAT chosen = hw->textureFormatCount > 0 ? hw->textureFormats[row].format : D3DFMT_UNKNOWN;
  if (format) *format = chosen;
  if (bytesPerPixel) *bytesPerPixel = FormatBytes(chosen);
  return kind;
}

// Halving goes on only while both sides exceed 8, and the count never passes 5. So 64 by 64 gives
// 4 levels (64, 32, 16, 8), 256 by 256 gives 5, ending at 16, and 64 by 16 gives 2. Since a side
// is halved only from above 8, no level's side falls below 4 by halving, and the converters can
// shift sizes by the level without reaching zero.
int PR_GetMipLevels(int width, int height) {
  int count = 1;
  while (width > 8 && height > 8) {
    width /= 2, height /= 2;
    if (count > 4) break;
    ++count;
  }
  return count;
}

// The first four numbers are right shifts that cut an 8-bit channel down to its width, the other
// four are left shifts that put it in place, in the order red, green, blue, alpha. A right shift
// of 16 empties the alpha channel for formats that have none.
PR_PixelShifts PR_GetPixelShifts(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R5G6B5: return {{3, 2, 3, 16}, {11, 5, 0, 0}};
    case D3DFMT_A1R5G5B5: return {{3, 3, 3, 1}, {10, 5, 0, 15}};
    case D3DFMT_A4R4G4B4: return {{4, 4, 4, 4}, {8, 4, 0, 12}};
    case D3DFMT_A8R8G8B8: return {{0, 0, 0, 0}, {16, 8, 0, 24}};
    case D3DFMT_R8G8B8: return {{0, 0, 0, 16}, {16, 8, 0, 0}};
    case D3DFMT_R3G3B2: return {{5, 5, 6, 16}, {5, 2, 0, 0}};
    case D3DFMT_A8R3G3B2: return {{5, 5, 6, 0}, {5, 2, 0, 8}};
    default: return {{0, 0, 0, 0}, {0, 0, 0, 0}};
  }
}

// For R5G6B5 the colour 255, 128, 8 becomes 31 << 11 | 32 << 5 | 1, which is 0xFC01. Low bits are
// cut off, not rounded.
static uint32_t Pack(const PR_PixelShifts& s, const uint8_t rgba[4]) {
  uint32_t value = uint32_t(rgba[0] >> s.right[0]) << s.left[0] | uint32_t(rgba[1] >> s.right[1]) << s.left[1] |
                   uint32_t(rgba[2] >> s.right[2]) << s.left[2];
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such a shift is skipped and
  // leaves alpha at zero.
  if (s.right[3] < 32) value |= uint32_t(rgba[3] >> s.right[3]) << s.left[3];
  return value;
}

// Writes the low bytes of the value, lowest first. memcpy is used because out is a plain byte
// pointer and need not be aligned for a wider write; the loop serves pixels of one or three bytes.
static void Store(uint8_t* out, uint32_t value, int bytes) {
  if (bytes == 4) {
    memcpy(out, &value, 4);
  } else if (bytes == 2) {
    const uint16_t low = uint16_t(value);
    memcpy(out, &low, 2);
  } else {
    for (int b = 0; b < bytes; ++b) out[b] = uint8_t(value >> (8 * b));
  }
}

int PR_ClosestColor(int r, int g, int b, const uint8_t* palette) {
  // The palette holds 6-bit components, so for a colour in the same range the greatest distance is
  // 3 * 63 * 63 = 11907. Starting at 33333 thus lets some entry win, and the strict comparison
  // keeps the lowest index among equals.
  int best = 33333, index = 0;
  for (int i = 0; i < 256; ++i) {
    const int dr = r - palette[i * 3], dg = g - palette[i * 3 + 1], db = b - palette[i * 3 + 2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best) best = distance, index = i;
  }
  return index;
}

// A new surface of the given size and format filled from a source surface
// by fill(from, fromPitch, to, toPitch); null when either cannot be had.
template <typename Fill>
static PR_Surface FillNewSurface(PR_Surface source, int width, int height, D3DFORMAT format, Fill fill) {
  PR_Surface out = PR_AllocateSurface(width, height, format);
  if (!out) return nullptr;
  int fromPitch = 0, toPitch = 0;
  const uint8_t* from = static_cast<const uint8_t*>(PR_LockSurface(source, &fromPitch));
  uint8_t* to = static_cast<uint8_t*>(PR_LockSurface(out, &toPitch));
  if (from && to) fill(from, fromPitch, to, toPitch);
  // Each lock is undone only if it was obtained. When one of the two failed, the new surface is
  // freed, so the caller receives either a filled surface that it must free or null.
  if (from) PR_UnlockSurface(source);
  if (to) PR_UnlockSurface(out);
  if (!from || !to) {
    PR_FreeSurface(out);
    return nullptr;
  }
  return out;
}

// Reads the source as one byte per pixel and makes each target pixel from a square block: level 2
// turns 64 by 32 into 16 by 8 from blocks of 4 by 4. Point mode takes the block's top-left index
// and does not touch the palette.
PR_Surface PR_MipMapCreate(PR_Surface surface, int level, int mode, const uint8_t* palette) {
  const int w = PR_GetSurfaceWidth(surface) >> level, h = PR_GetSurfaceHeight(surface) >> level, block = 1 << level;
  const float scale = 1.0f / float(block * block);
  return FillNewSurface(surface, w, h, D3DFMT_P8, [&](const uint8_t* from, int fromPitch, uint8_t* to, int toPitch) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* corner = from + y * block * fromPitch + x * block;
        if (mode == PR_MIPMAP_POINT) {
          to[y * toPitch + x] = corner[0];
          continue;
        }
        int sum[3] = {0, 0, 0};
        for (int by = 0; by < block; ++by)
          for (int bx = 0; bx < block; ++bx)
            for (int c = 0; c < 3; ++c) sum[c] += palette[corner[by * fromPitch + bx] * 3 + c];
        // Indices cannot be averaged, so the palette colours are, and the nearest entry stands for
        // the result. Two texels of red 63 and two of red 0 sum to 126, times 0.25 is 31.5, cut to
        // 31.
        to[y * toPitch + x] =
          uint8_t(PR_ClosestColor(int(sum[0] * scale), int(sum[1] * scale), int(sum[2] * scale), palette));
      }
    }
  });
}

// Expects rows without padding, width * 4 bytes apart, and returns a block of the same kind that
// the caller frees with PR_MemFree. Null means that a side shrank to zero or that memory ran out.
uint8_t* PR_MipMapCreate32(const uint8_t* pixels, int width, int height, int level, int mode) {
  const int w = width >> level, h = height >> level, block = 1 << level;
  if (w <= 0 || h <= 0) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(w * h * 4)));
  if (!out) return nullptr;
  const uint32_t area = uint32_t(block * block);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* corner = pixels + (size_t(y) * block * width + size_t(x) * block) * 4;
      uint8_t* to = out + (size_t(y) * w + x) * 4;
      // The whole corner texel is copied first because the averaging below replaces only the three
      // colour bytes. Alpha is therefore the corner's in box mode too, not an average.
      memcpy(to, corner, 4);
      if (mode == PR_MIPMAP_POINT) continue;
      uint32_t sum[3] = {0, 0, 0};
      for (int by = 0; by < block; ++by) {
        const uint8_t* p = corner + size_t(by) * width * 4;
        for (int bx = 0; bx < block; ++bx, p += 4) sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
      }
      for (int c = 0; c < 3; ++c) to[c] = uint8_t(sum[c] / area);
    }
  }
  return out;
}

// The texture and its level count, or null after reporting the failure.
static IDirect3DTexture9* CreateTexture(int width, int height, D3DFORMAT format, int* levels) {
  int count = PR_GetMipLevels(width, height);
  const int limit = PR_GetSettings()->mipLevelLimit;
  // A limit of zero or less leaves the count as it is. The count is handed out before the texture
  // is made, so it can be positive when creation fails; callers must test the texture.
  if (limit > 0 && count > limit) count = limit;
  if (count < 1) count = 1;
  if (levels) *levels = count;
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  IDirect3DTexture9* texture = nullptr;
  // Textures in the managed pool can be locked level by level, and Direct3D restores their
  // contents after a device reset, so they need no second conversion.
  if (!device || width <= 0 || height <= 0 ||
      FAILED(device->CreateTexture(UINT(width), UINT(height), UINT(count), 0, format, D3DPOOL_MANAGED, &texture,
                                   nullptr))) {
    PR_Error(PR_ERROR_TEXTURE, "CreateSurface for texture failed", nullptr);
    return nullptr;
  }
  return texture;
}

static uint8_t* LockLevel(IDirect3DTexture9* texture, int level, int* pitch) {
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(UINT(level), &locked, nullptr, 0))) {
    PR_FatalError("Lock failed while loading surface.", nullptr);
    return nullptr;
  }
  *pitch = locked.Pitch;
  return static_cast<uint8_t*>(locked.pBits);
}

// Colours run into the transparent texels next to coloured ones, so that
// filtering at an edge does not pull in black.
static void BleedColours(uint8_t* rgba, const uint8_t* indices, int w, int h, int indexPitch) {
  // Border texels are skipped as sources so that the neighbours read below stay inside the image;
  // they can still receive a colour. An image less than 3 texels wide or high is left unchanged.
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      if (indices[y * indexPitch + x] == 0) continue;
      const uint8_t* colour = rgba + (size_t(y) * w + x) * 4;
      // Only three bytes are copied, so the receiving texel keeps its alpha. The test reads the
      // untouched indices, so a colour spreads one texel and no further, and where several
      // neighbours reach the same texel the last one scanned wins.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (indices[(y + dy) * indexPitch + x + dx] == 0) memcpy(rgba + (size_t(y + dy) * w + x + dx) * 4, colour, 3);
    }
  }
}

// The palette's 6-bit components widened to bytes, alpha 255.
static void ExpandPalette(const uint8_t* palette, uint8_t colours[256][4]) {
  for (int i = 0; i < 256; ++i) {
    // 63 becomes 255 and 32 becomes 8160 / 63 = 129. Components must not exceed 63: 64 would give
    // 259, which wraps to 3 in a byte.
    for (int c = 0; c < 3; ++c) colours[i][c] = uint8_t(palette[i * 3 + c] * 255 / 63);
    colours[i][3] = 255;
  }
}

static void ExpandIndices(const uint8_t* indices, int pitch, const uint8_t colours[256][4], int w, int h,
                          uint8_t* out) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) memcpy(out + (size_t(y) * w + x) * 4, colours[indices[y * pitch + x]], 4);
}

// Each pixel gets alpha 255, black ones included, unlike in Convert8. The caller frees the block
// with PR_MemFree; the surface is unlocked whether or not the memory was obtained.
uint8_t* PR_ExpandSurface32(PR_Surface surface, const uint8_t* palette) {
  const int w = PR_GetSurfaceWidth(surface), h = PR_GetSurfaceHeight(surface);
  if (w <= 0 || h <= 0 || !palette) return nullptr;
  int pitch = 0;
  const uint8_t* indices = static_cast<const uint8_t*>(PR_LockSurface(surface, &pitch));
  if (!indices) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(w * h * 4)));
  if (out) {
    uint8_t colours[256][4];
    ExpandPalette(palette, colours);
    ExpandIndices(indices, pitch, colours, w, h, out);
  }
  PR_UnlockSurface(surface);
  return out;
}

// One level of an 8-bit image, expanded through the palette (black is
// transparent) and packed into the texture's format.
static void Convert8(D3DFORMAT format, const uint8_t* indices, int indexPitch, const uint8_t* palette, uint8_t* out,
                     int outPitch, int w, int h) {
  uint8_t colours[256][4];
  ExpandPalette(palette, colours);
  // Transparency goes by colour, not by index: each palette entry that is pure black gets alpha 0,
  // wherever it stands in the palette.
  for (int i = 0; i < 256; ++i)
    if (!(palette[i * 3] | palette[i * 3 + 1] | palette[i * 3 + 2])) colours[i][3] = 0;
  uint8_t* rgba = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(w * h * 4)));
  if (!rgba) return;
  ExpandIndices(indices, indexPitch, colours, w, h, rgba);
  // Bleeding has to come before packing, while the colours still lie apart from alpha. It depends
  // on the requested setting, not on the format finally chosen, and treats index 0 as the
  // transparent one.
  if (PR_GetHardwareState()->requestedTextureFormat == PR_TEXTURE_RGB555) BleedColours(rgba, indices, w, h, indexPitch);
  const PR_PixelShifts shifts = PR_GetPixelShifts(format);
  const int bytes = FormatBytes(format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Store(out + y * outPitch + x * bytes, Pack(shifts, rgba + (size_t(y) * w + x) * 4), bytes);
  PR_MemFree(rgba);
}

// Source rows lie w * 4 bytes apart, while target rows follow outPitch, which may be wider than
// the pixels. At 100 pixels of R5G6B5, 200 bytes of a row are written and its padding is left
// alone.
void PR_PackPixels32(D3DFORMAT format, const uint8_t* pixels, uint8_t* out, int outPitch, int w, int h) {
  const PR_PixelShifts shifts = PR_GetPixelShifts(format);
  const int bytes = FormatBytes(format);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = pixels + size_t(y) * w * 4;
    uint8_t* to = out + y * outPitch;
    for (int x = 0; x < w; ++x) Store(to + x * bytes, Pack(shifts, from + x * 4), bytes);
  }
}

IDirect3DTexture9* PR_ConvertTexture(PR_Surface surface, const uint8_t* palette, int slot, int* levels) {
  (void)slot;  // the library never makes palettized textures
  D3DFORMAT format;
  PR_ChooseTextureFormat(&format, nullptr);
  const int width = PR_GetSurfaceWidth(surface), height = PR_GetSurfaceHeight(surface);
  int count = 0;
  IDirect3DTexture9* texture = CreateTexture(width, height, format, &count);
  if (levels) *levels = count;
  if (!texture) return nullptr;
  for (int i = 0; i < count; ++i) {
    // Level 0 reads the caller's surface, while later levels read a temporary one made here. That
    // is why only levels above 0 are freed at the end of each pass.
    PR_Surface source = i == 0 ? surface : PR_MipMapCreate(surface, i, PR_MIPMAP_BOX, palette);
    int outPitch = 0, inPitch = 0;
    uint8_t* out = source ? LockLevel(texture, i, &outPitch) : nullptr;
    // Each step is tried only if the one before succeeded, so a non-null in proves that the source
    // exists and that both locks are held. The cleanup undoes just the steps that were reached,
    // before the failure return.
    const uint8_t* in = out ? static_cast<const uint8_t*>(PR_LockSurface(source, &inPitch)) : nullptr;
    if (in) Convert8(format, in, inPitch, palette, out, outPitch, width >> i, height >> i);
    if (in) PR_UnlockSurface(source);
    if (out) texture->UnlockRect(UINT(i));
    if (i > 0) PR_FreeSurface(source);
    if (!in) {  // a level that cannot be filled gives no texture
      texture->Release();
      return nullptr;
    }
  }
  return texture;
}

IDirect3DTexture9* PR_FillTextureLevels(const uint8_t* pixels, int width, int height, D3DFORMAT format, int* levels,
                                        const PR_LevelFill& fill) {
  int count = 0;
  IDirect3DTexture9* texture = pixels ? CreateTexture(width, height, format, &count) : nullptr;
  if (levels) *levels = count;
  if (!texture) return nullptr;
  for (int i = 0; i < count; ++i) {
    // Level 0 uses the caller's pixels directly and leaves level null, so the caller's block is
    // never freed here.
    uint8_t* level = i == 0 ? nullptr : PR_MipMapCreate32(pixels, width, height, i, PR_MIPMAP_BOX);
    const uint8_t* source = i == 0 ? pixels : level;
    int pitch = 0;
    uint8_t* out = source ? LockLevel(texture, i, &pitch) : nullptr;
    if (out) {
      // fill runs while the level is locked and must step its output by pitch. For a 64 by 32
      // image at i = 2 it receives a reduced block of 16 by 8 pixels without row padding.
      fill(source, out, pitch, width >> i, height >> i);
      texture->UnlockRect(UINT(i));
    }
    PR_MemFree(level);
    if (!out) {
      texture->Release();
      return nullptr;
    }
  }
  return texture;
}

static IDirect3DTexture9* PackLevels(const uint8_t* pixels, int width, int height, D3DFORMAT format, int* levels) {
  return PR_FillTextureLevels(pixels, width, height, format, levels,
                              [format](const uint8_t* source, uint8_t* out, int pitch, int w, int h) {
                                PR_PackPixels32(format, source, out, pitch, w, h);
                              });
}

IDirect3DTexture9* PR_ConvertTexture32(const uint8_t* pixels, int width, int height, int slot, int* levels) {
  (void)slot;
  D3DFORMAT format;
  PR_ChooseTextureFormat(&format, nullptr);
  return PackLevels(pixels, width, height, format, levels);
}

// The colour image and the alpha image meet in one block of 32-bit pixels,
// alpha the grey of the alpha image's texel, and go the 32-bit way.
IDirect3DTexture9* PR_ConvertTextureWithAlpha(PR_Surface colour, const uint8_t* palette, PR_Surface alpha,
                                              const uint8_t* alphaPalette, int* levels) {
  if (levels) *levels = 0;
  const int width = PR_GetSurfaceWidth(colour), height = PR_GetSurfaceHeight(colour);
  // Colour and alpha are paired by pixel number below, so images of different sizes are refused;
  // levels has already been set to 0 for these early returns.
  if (PR_GetSurfaceWidth(alpha) != width || PR_GetSurfaceHeight(alpha) != height) return nullptr;
  uint8_t* pixels = PR_ExpandSurface32(colour, palette);
  uint8_t* greys = pixels ? PR_ExpandSurface32(alpha, alphaPalette) : nullptr;
  IDirect3DTexture9* texture = nullptr;
  if (greys) {
    for (size_t i = 0; i < size_t(width) * height; ++i) pixels[i * 4 + 3] = PR_Grey(greys + i * 4);
    // The format is fixed at A4R4G4B4 whatever setting was requested, since alpha must survive. It
    // keeps 4 bits, so a grey of 200 is stored as 12.
    texture = PackLevels(pixels, width, height, D3DFMT_A4R4G4B4, levels);
  }
  PR_MemFree(greys);
  PR_MemFree(pixels);
  return texture;
}

// Rounds up to a power of two from 8, then cuts to the limit: 5 gives 8, 100 gives 128, and 300
// with a limit of 256 gives 256. A limit that is no power of two is returned as it is.
static int FitSide(int side, int limit) {
  int fitted = 8;
  while (fitted < side && fitted < limit) fitted *= 2;
  return fitted > limit ? limit : fitted;
}

void PR_GetFittedTextureSize(int* width, int* height) {
  const PR_Settings* settings = PR_GetSettings();
  if (settings->pow2TexturesOnly) {
    *width = FitSide(*width, settings->maxTextureWidth > 0 ? settings->maxTextureWidth : 2048);
    *height = FitSide(*height, settings->maxTextureHeight > 0 ? settings->maxTextureHeight : 2048);
  }
  // Squaring comes after the rounding and takes the larger side, so with both settings on 100 by
  // 30 becomes 128 by 32 and then 128 by 128.
  if (settings->squareTexturesOnly) *width = *height = *width > *height ? *width : *height;
}

PR_Surface PR_FitSurface(PR_Surface surface) {
  const D3DSURFACE_DESC desc = PR_D3D_GetSurfDesc(surface);
  int w = int(desc.Width), h = int(desc.Height);
  PR_GetFittedTextureSize(&w, &h);
  // A surface that already fits is returned itself, not a copy. The caller must compare the
  // pointers before freeing, or it would release the same surface twice.
  if (w == int(desc.Width) && h == int(desc.Height)) return surface;
  return FillNewSurface(surface, w, h, desc.Format, [&](const uint8_t* from, int fromPitch, uint8_t* to, int toPitch) {
    PR_StretchPixels(from, fromPitch, int(desc.Width), int(desc.Height), to, toPitch, w, h, FormatBytes(desc.Format));
  });
}

// Returns the same block when the size fits, otherwise a new one, and never frees the old block.
// The width and height change only when a new block was filled, so after a null result they still
// describe the original pixels.
uint8_t* PR_FitPixels32(uint8_t* pixels, int* width, int* height) {
  int w = *width, h = *height;
  PR_GetFittedTextureSize(&w, &h);
  if (!pixels || (w == *width && h == *height)) return pixels;
  uint8_t* fitted = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(w * h * 4)));
  if (!fitted) return nullptr;
  PR_StretchPixels(pixels, *width * 4, *width, *height, fitted, w * 4, w, h, 4);
  *width = w, *height = h;
  return fitted;
}
