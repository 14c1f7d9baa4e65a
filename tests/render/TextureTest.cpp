// Texture formats and conversion on a real device: the format table and
// slots, the requested-format map over tables the test fills, mip counts,
// packing into the four formats read back from locked levels, box mip
// levels, black transparency and bleeding, fitting, scratch surfaces.
#include "PR_DeviceFixture.h"
#include "PR_GFX.h"
#include "PR_TextureFormat.h"

#include <cstring>

namespace {

// Tests here overwrite process-wide state (the requested format, the mip limit, the format table),
// so each one leaves restoring it to TearDown, which also runs when an ASSERT ends a test early.
class TextureTest : public PR_DeviceFixture {
protected:
  // The format table has to be enumerated again because FillTable replaces the device's rows with
  // made-up ones; without this, later tests would choose from the last fake table.
  void TearDown() override {
    PR_GetHardwareState()->requestedTextureFormat = 0;
    PR_GetSettings()->mipLevelLimit = 0;
    PR_EnumerateTextureFormats();
  }
  // Replaces the whole format table with one row per listed format, in the given order. The order
  // matters, since the fallback tests expect row 0 when nothing better is found. The slots are
  // recomputed last because they hold indices into the rows just written.
  static void FillTable(std::initializer_list<D3DFORMAT> formats) {
    PR_HardwareState* hw = PR_GetHardwareState();
    hw->textureFormatCount = 0;
    for (D3DFORMAT f : formats) {
      // Component bits stay 0 for formats not named below, such as L8 and A8, so those rows cannot
      // pass for one of the four packed colour formats. Only P8 sets the second field.
      PR_TextureFormat row = {f, f == D3DFMT_P8, 0, 0, 0, 0, 0};
      if (f == D3DFMT_R5G6B5) row.redBits = 5, row.greenBits = 6, row.blueBits = 5;
      if (f == D3DFMT_A1R5G5B5) row.redBits = row.greenBits = row.blueBits = 5, row.alphaBits = 1;
      if (f == D3DFMT_A4R4G4B4) row.redBits = row.greenBits = row.blueBits = row.alphaBits = 4;
      if (f == D3DFMT_A8R8G8B8) row.redBits = row.greenBits = row.blueBits = row.alphaBits = 8;
      hw->textureFormats[hw->textureFormatCount++] = row;
    }
    PR_SetDefaultTextureSlots();
  }
  // Level pixels of a texture as 32-bit values (16-bit formats widened).
  static std::vector<uint32_t> LevelPixels(IDirect3DTexture9* texture, int level) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(UINT(level), &desc);
    D3DLOCKED_RECT locked;
    std::vector<uint32_t> out;
    // A failed lock gives an empty vector, so a size check tells it apart from a level of black
    // pixels.
    if (FAILED(texture->LockRect(UINT(level), &locked, nullptr, D3DLOCK_READONLY))) return out;
    // Every format other than A8R8G8B8 is read as 16 bits per pixel, so this helper does not suit
    // 8-bit formats such as L8. Rows are found through the locked pitch, and the result is tightly
    // packed: texel (x, y) is at y * width + x.
    const bool wide = desc.Format == D3DFMT_A8R8G8B8;
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        out.push_back(wide ? PR_Pixel32(locked.pBits, locked.Pitch, int(x), int(y))
                           : PR_Pixel16(locked.pBits, locked.Pitch, int(x), int(y)));
    texture->UnlockRect(UINT(level));
    return out;
  }
};

TEST_F(TextureTest, TheDeviceTableHasTheDefaultSlots) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  ASSERT_GT(hw->textureFormatCount, 0);
  // A slot holds a row index, or -1 when no row fits, so it is checked before it is used as an
  // index.
  ASSERT_GE(hw->formatSlots[PR_SLOT_RGBA8888], 0);
  EXPECT_EQ(hw->textureFormats[hw->formatSlots[PR_SLOT_RGBA8888]].format, D3DFMT_A8R8G8B8);
  ASSERT_GE(hw->formatSlots[PR_SLOT_RGB565], 0);
  EXPECT_EQ(hw->textureFormats[hw->formatSlots[PR_SLOT_RGB565]].format, D3DFMT_R5G6B5);
  EXPECT_EQ(hw->formatSlots[PR_SLOT_PALETTIZED], -1);  // never filled
}

TEST_F(TextureTest, TheRequestedFormatMapFallsBack) {
  using F = std::initializer_list<D3DFORMAT>;
  const F all = {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_L8, D3DFMT_A8R8G8B8};
  // The kind is the returned value and the format comes back through the pointer. Request 10 is
  // served as 4, while 8, 11 and 40 fall back to kind 0. Kind 0 alone does not prove 565: the
  // reduced tables return it with A1R5G5B5 or L8, which is why both are checked.
  const struct {
    F table;
    int requested;
    int kind;
    D3DFORMAT format;
  } cases[] = {
    {all, 0, 0, D3DFMT_R5G6B5},           {all, 1, 1, D3DFMT_A1R5G5B5},
    {all, 4, 4, D3DFMT_A4R4G4B4},         {all, 10, 4, D3DFMT_A4R4G4B4},
    {all, 16, 16, D3DFMT_A8R8G8B8},       {all, 11, 0, D3DFMT_R5G6B5},
    {all, 8, 0, D3DFMT_R5G6B5},           {all, 40, 0, D3DFMT_R5G6B5},
    // No 8888: 565. No 565: the 555 row serves as 565.
    {{D3DFMT_R5G6B5, D3DFMT_L8}, 16, 0, D3DFMT_R5G6B5},
    {{D3DFMT_L8, D3DFMT_A1R5G5B5}, 0, 0, D3DFMT_A1R5G5B5},
    {{D3DFMT_L8, D3DFMT_A1R5G5B5}, 16, 0, D3DFMT_A1R5G5B5},
    // None of the four: table row 0.
    {{D3DFMT_L8, D3DFMT_A8}, 4, 0, D3DFMT_L8},
  };
  for (const auto& c : cases) {
    // The table is filled before the choice is made, because the choice depends on the rows and
    // slots of this case.
    FillTable(c.table);
    PR_GetHardwareState()->requestedTextureFormat = c.requested;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    int bytes = 0;
    EXPECT_EQ(PR_ChooseTextureFormat(&format, &bytes), c.kind) << "requested " << c.requested;
    EXPECT_EQ(format, c.format) << "requested " << c.requested;
    // The expected size follows the format actually returned, not the request: 4 bytes for 8888, 1
    // for the L8 fallback and 2 for the 16-bit formats.
    EXPECT_EQ(bytes, format == D3DFMT_A8R8G8B8 ? 4 : format == D3DFMT_L8 ? 1 : 2) << "requested " << c.requested;
  }
}

TEST_F(TextureTest, MipCounts) {
  // The counts fit one more level for each halving while the smaller side is above 8, up to five.
  // So 16 gives 2 levels, 9 x 512 gives 2 but 8 x 512 only 1, and 1024 stops at 5. A limit of 0
  // adds no restriction; 4 and 1 cut the 256 x 256 chain short.
  const struct {
    int width, height, limit, levels;
  } cases[] = {
    {16, 16, 0, 2}, {256, 256, 0, 5}, {256, 256, 4, 4}, {256, 256, 1, 1}, {9, 512, 0, 2}, {8, 512, 0, 1}, {1024, 1024, 0, 5},
  };
  for (const auto& c : cases) {
    PR_GetSettings()->mipLevelLimit = c.limit;
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4, 128);
    int levels = 0;
    IDirect3DTexture9* texture = PR_ConvertTexture32(pixels.data(), c.width, c.height, 0, &levels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(levels, c.levels) << c.width << "x" << c.height << " limit " << c.limit;
    // The count handed back must agree with the levels the texture really has, as callers rely on
    // the former when filling or sampling levels.
    EXPECT_EQ(int(texture->GetLevelCount()), c.levels);
    texture->Release();
  }
}

// Level 0 packs each pixel; level 1 is the box average of level 0, alpha
// from each block's top-left pixel.
TEST_F(TextureTest, ThirtyTwoBitPixelsPackIntoEachFormat) {
  std::vector<uint8_t> pixels(16 * 16 * 4);
  for (int i = 0; i < 16 * 16; ++i) {
    // Pixel (0, 0) is orange, and every 2 x 2 block holds two orange and two black pixels. Its
    // average is therefore 510 / 4 = 127 red and 256 / 4 = 64 green. Each block's top-left pixel
    // has even coordinates, so it is orange and gives level 1 alpha 255.
    const bool odd = (i % 16 + i / 16) % 2;  // a checker of orange and black
    const uint8_t p[4] = {uint8_t(odd ? 0 : 255), uint8_t(odd ? 0 : 128), 0, uint8_t(odd ? 0 : 255)};
    std::memcpy(&pixels[size_t(i) * 4], p, 4);
  }
  // Components are cut to their top bits, not rounded. For 565, red 255 >> 3 = 31 and green 128 >>
  // 2 = 32 make 0xF800 | 0x0400 = 0xFC00; the average gives 127 >> 3 = 15 and 64 >> 2 = 16.
  // Rounding 127 would give 16 in five bits and fail here.
  const struct {
    int requested;
    D3DFORMAT format;
    uint32_t orange, average;  // level 0 at (0, 0); level 1 from (127, 64, 0) and alpha 255
  } cases[] = {
    {0, D3DFMT_R5G6B5, 0xFC00, (15u << 11) | (16u << 5)},
    {1, D3DFMT_A1R5G5B5, 0xFE00, 0x8000 | (15u << 10) | (8u << 5)},
    {4, D3DFMT_A4R4G4B4, 0xFF80, 0xF000 | (7u << 8) | (4u << 4)},
    {16, D3DFMT_A8R8G8B8, 0xFFFF8000, 0xFF7F4000},
  };
  for (const auto& c : cases) {
    PR_GetHardwareState()->requestedTextureFormat = c.requested;
    int levels = 0;
    IDirect3DTexture9* texture = PR_ConvertTexture32(pixels.data(), 16, 16, 0, &levels);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format);
    const std::vector<uint32_t> level0 = LevelPixels(texture, 0), level1 = LevelPixels(texture, 1);
    EXPECT_EQ(level0[0], c.orange) << c.requested;
    // Black has alpha 0 in this image, so every bit must be clear, including the single alpha bit
    // of 1555.
    EXPECT_EQ(level0[1], 0u) << c.requested;
    ASSERT_EQ(level1.size(), 64u);
    // Level 1 is 8 x 8, so index 9 is texel (1, 1), a block away from both edges.
    EXPECT_EQ(level1[9], c.average) << c.requested;
    texture->Release();
  }
}

TEST_F(TextureTest, EightBitImagesTurnBlackTransparentAndBleedForFormat1) {
  PR_Surface surface = PR_AllocateSurface(4, 4, D3DFMT_P8);
  ASSERT_NE(surface, nullptr);
  int pitch = 0;
  uint8_t* bits = static_cast<uint8_t*>(PR_LockSurface(surface, &pitch));
  ASSERT_NE(bits, nullptr);
  // Rows are cleared one at a time because the pitch may be wider than the four texels.
  for (int y = 0; y < 4; ++y) std::memset(bits + y * pitch, 0, 4);
  bits[1 * pitch + 1] = 1;  // one coloured texel inside the border
  PR_UnlockSurface(surface);
  // Palette components run from 0 to 63, so 63 must widen to the full 255 seen in 0xFFFF0000.
  uint8_t palette[768] = {};
  palette[3] = 63, palette[4] = 0, palette[5] = 0;  // entry 1 red; entry 0 black

  // With request 16, black becomes all zero and nothing bleeds. With request 1, 0x7C00 is full red
  // with the alpha bit clear and 0xFC00 is the same red with it set, so bleeding changes a
  // neighbour's colour but leaves it transparent. Texel (3, 3) is two steps away and stays 0.
  const struct {
    int requested;
    uint32_t corner, coloured, beyond;  // (0, 0) next to it, (1, 1), (3, 3) not next to it
  } cases[] = {
    {16, 0x00000000, 0xFFFF0000, 0x00000000},
    {1, 0x7C00, 0xFC00, 0x0000},  // the red bled into its neighbours, alpha clear
  };
  for (const auto& c : cases) {
    PR_GetHardwareState()->requestedTextureFormat = c.requested;
    int levels = 0;
    IDirect3DTexture9* texture = PR_ConvertTexture(surface, palette, 0, &levels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(levels, 1);
    const std::vector<uint32_t> level0 = LevelPixels(texture, 0);
    EXPECT_EQ(level0[0], c.corner) << c.requested;
    EXPECT_EQ(level0[5], c.coloured) << c.requested;
    EXPECT_EQ(level0[15], c.beyond) << c.requested;
    texture->Release();
  }
  PR_FreeSurface(surface);
}

TEST_F(TextureTest, MipSourcesAreReducedFromLevelZero) {
  // The unlisted last two rows are zero. The fourth argument asks for one halving, so the first
  // result pixel comes from the top-left 2 x 2 block. Its green sum is 20 + 40 + 60 + 81 = 201,
  // and 50.25 is stored as 50.
  const uint8_t pixels[4 * 4 * 4] = {
    10, 20, 30, 1, 30, 40, 50, 2, 0, 0, 0, 0, 0, 0, 0, 0,
    50, 60, 70, 3, 70, 81, 90, 4, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  uint8_t* box = PR_MipMapCreate32(pixels, 4, 4, 1, PR_MIPMAP_BOX);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Bytes(box, box + 4), (Bytes{40, 50, 60, 1}));  // (10+30+50+70)/4 ...; alpha from the top-left
  PR_MemFree(box);
  // Point reduction copies the block's top-left pixel without averaging, alpha included.
  uint8_t* point = PR_MipMapCreate32(pixels, 4, 4, 1, PR_MIPMAP_POINT);
  EXPECT_EQ(Bytes(point, point + 4), (Bytes{10, 20, 30, 1}));
  PR_MemFree(point);

  // 8-bit: the closest palette colour to the block's average; the first
  // of equal entries wins.
  uint8_t palette[768] = {};
  const uint8_t entries[][3] = {{0, 0, 0}, {40, 0, 0}, {20, 0, 0}, {20, 0, 0}, {63, 63, 63}};
  std::memcpy(palette, entries, sizeof entries);
  // Entries 5 to 255 repeat the white of entry 4, so a search for white has 252 equal matches and
  // must return the first.
  for (int i = 5; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = 63;
  // Red 21 is one step from both entries 2 and 3, so this also checks that a tie goes to the lower
  // index.
  EXPECT_EQ(PR_ClosestColor(21, 0, 0, palette), 2);
  EXPECT_EQ(PR_ClosestColor(63, 63, 63, palette), 4);
  PR_Surface surface = PR_AllocateSurface(2, 2, D3DFMT_P8);
  int pitch = 0;
  uint8_t* bits = static_cast<uint8_t*>(PR_LockSurface(surface, &pitch));
  // The average is taken over palette colours, not indices: reds 0, 40, 40 and 0 give 20, which is
  // entry 2. Averaging the indices 0, 1, 1 and 0 would give entry 0 instead.
  bits[0] = 0, bits[1] = 1, bits[pitch] = 1, bits[pitch + 1] = 0;  // average red 20
  PR_UnlockSurface(surface);
  PR_Surface reduced = PR_MipMapCreate(surface, 1, PR_MIPMAP_BOX, palette);
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(PR_GetSurfaceWidth(reduced), 1);
  bits = static_cast<uint8_t*>(PR_LockSurface(reduced, &pitch));
  EXPECT_EQ(bits[0], 2);
  PR_UnlockSurface(reduced);
  PR_FreeSurface(reduced);
  PR_FreeSurface(surface);
}

TEST_F(TextureTest, AFailedTextureCreationGivesNullAndLeaksNothing) {
  // Twice the maximum width makes the creation fail, while the pixel buffer below still covers the
  // full width x 1 image, so the input itself is valid.
  const int width = PR_GetSettings()->maxTextureWidth * 2;
  std::vector<uint8_t> pixels(size_t(width) * 4, 1);
  const int live = PR_Reports().liveBlocks;
  int levels = 0;
  EXPECT_EQ(PR_ConvertTexture32(pixels.data(), width, 1, 0, &levels), nullptr);
  EXPECT_EQ(PR_Reports().errors, std::vector<int>{PR_ERROR_TEXTURE});
  // The block count is compared with the one taken before the call, so any working memory
  // allocated on the way to the failure must have been released.
  EXPECT_EQ(PR_Reports().liveBlocks, live);
}

TEST_F(TextureTest, FittingToTheDevicesLimits) {
  PR_Settings* settings = PR_GetSettings();
  // The settings are shared by the whole process, so the full structure is copied here and put
  // back at the end of the test.
  const PR_Settings saved = *settings;
  settings->pow2TexturesOnly = 1;
  settings->maxTextureWidth = settings->maxTextureHeight = 64;
  // Sides go up to a power of two, no lower than 8 and no higher than the maximum of 64: 100 is
  // capped at 64, 20 becomes 32 and 3 becomes 8. With square set, both sides take the larger
  // result, so 33 x 9 goes by way of 64 x 16 to 64 x 64.
  const struct {
    int width, height, square, fittedWidth, fittedHeight;
  } cases[] = {
    {100, 20, 0, 64, 32}, {3, 3, 0, 8, 8}, {16, 8, 0, 16, 8}, {16, 8, 1, 16, 16}, {33, 9, 1, 64, 64},
  };
  for (const auto& c : cases) {
    settings->squareTexturesOnly = uint8_t(c.square);
    int w = c.width, h = c.height;
    PR_GetFittedTextureSize(&w, &h);
    EXPECT_EQ(w, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.fittedHeight) << c.width << "x" << c.height;
  }
  settings->squareTexturesOnly = 0;
  uint8_t pixels[3 * 1 * 4] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  int w = 3, h = 1;
  // The width and height are updated in place. Because the size changes, the result is a separate
  // block that the caller frees with PR_MemFree.
  uint8_t* fitted = PR_FitPixels32(pixels, &w, &h);
  ASSERT_NE(fitted, pixels);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(fitted[0], 1);
  // Column 7 of 8 falls in the last third of the source row, so it carries the third pixel's
  // value.
  EXPECT_EQ(fitted[7 * 4], 3);  // stretched, not padded
  PR_MemFree(fitted);

  PR_Surface small = PR_AllocateSurface(5, 8, D3DFMT_P8);
  PR_Surface fittedSurface = PR_FitSurface(small);
  EXPECT_EQ(PR_GetSurfaceWidth(fittedSurface), 8);
  EXPECT_EQ(PR_GetSurfaceHeight(fittedSurface), 8);
  PR_FreeSurface(fittedSurface);
  PR_FreeSurface(small);
  *settings = saved;
}

TEST_F(TextureTest, ScratchSurfacesAndTheDestination) {
  EXPECT_EQ(PR_AllocateSurface(0, 16, D3DFMT_P8), nullptr);
  EXPECT_EQ(PR_AllocateSurface(16, -1, D3DFMT_A8R8G8B8), nullptr);
  // Null surfaces are accepted by the size, lock, unlock and free calls, so cleanup code can run
  // without checking first.
  EXPECT_EQ(PR_GetSurfaceWidth(nullptr), 0);
  EXPECT_EQ(PR_LockSurface(nullptr, nullptr), nullptr);
  PR_FreeSurface(nullptr);
  PR_UnlockSurface(nullptr);

  PR_Surface surface = PR_AllocateSurface(640, 480, D3DFMT_A8R8G8B8);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(PR_D3D_GetSurfDesc(surface).Pool, D3DPOOL_SCRATCH);
  EXPECT_EQ(PR_GetSurfaceHeight(surface), 480);
  // Setting a destination also resets the clip to the whole surface. The far edges are inclusive,
  // hence 639 and 479 for 640 x 480.
  PR_SetDest(surface);
  const PR_Clip clip = PRGFX_GetClip();
  EXPECT_EQ(clip.x1, 0);
  EXPECT_EQ(clip.y1, 0);
  EXPECT_EQ(clip.x2, 639);
  EXPECT_EQ(clip.y2, 479);
  PR_SetDest(nullptr);  // keeps it
  EXPECT_EQ(PR_GetDest()->surface, surface);
  ASSERT_NE(PR_LockDest(), nullptr);
  // The pitch is valid once the destination is locked and may exceed the 2560 bytes of pixels in a
  // row, so only a lower bound is tested.
  EXPECT_GE(PR_GetDest()->pitch, 640 * 4);
  PR_UnlockDest();
  // The back buffer becomes the destination again before the surface is freed; otherwise the
  // global destination would keep pointing at a released surface.
  PR_SetDest(PR_GetHardwareState()->backBuffer);
  PR_FreeSurface(surface);
}

}  // namespace
