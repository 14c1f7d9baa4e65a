// 2D drawing into a destination surface on a real device: lines inside the
// clip and the surface, the three text modes, glyph clipping and advances,
// colour packing, and the region and surface operations.
#include "PR_DeviceFixture.h"
#include "PR_GFX.h"
#include "PR_TextureFormat.h"
#include "SqTestFiles.h"

#include <cstring>
#include <set>
#include <utility>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

class Draw2DTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    dest = PR_AllocateSurface(64, 32, D3DFMT_X8R8G8B8);
    ASSERT_NE(dest, nullptr);
    PR_SetDest(dest);
    Fill(0x123456);
  }
  void TearDown() override {
    PR_SetDest(PR_GetHardwareState()->backBuffer);
    PR_FreeSurface(dest);
    PRGFX_SetTextMode(0);
  }
  void Fill(uint32_t value) {
    int pitch = 0;
    uint8_t* bits = static_cast<uint8_t*>(PR_LockSurface(dest, &pitch));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) reinterpret_cast<uint32_t*>(bits + y * pitch)[x] = value;
    PR_UnlockSurface(dest);
  }
  // Every pixel that is no longer the fill colour.
  std::set<std::pair<int, int>> Changed(uint32_t fill = 0x123456) {
    std::set<std::pair<int, int>> out;
    int pitch = 0;
    const uint8_t* bits = static_cast<const uint8_t*>(PR_LockSurface(dest, &pitch));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        if ((PR_Pixel32(bits, pitch, x, y) & 0xFFFFFF) != fill) out.insert({x, y});
    PR_UnlockSurface(dest);
    return out;
  }
  uint32_t At(int x, int y) {
    int pitch = 0;
    const uint8_t* bits = static_cast<const uint8_t*>(PR_LockSurface(dest, &pitch));
    const uint32_t v = PR_Pixel32(bits, pitch, x, y) & 0xFFFFFF;
    PR_UnlockSurface(dest);
    return v;
  }

  PR_Surface dest = nullptr;
};

using Pixels = std::set<std::pair<int, int>>;

TEST_F(Draw2DTest, LinesStayInsideTheClipAndTheSurface) {
  PRGFX_DrawLine(10, 10, 10, 10, kWhite);
  EXPECT_EQ(Changed(), (Pixels{{10, 10}}));
  EXPECT_EQ(At(10, 10), 0xFFFFFFu);

  Fill(0x123456);
  PRGFX_DrawLine(4, 2, 0, 0, PRGFX_MakeColor(255, 0, 0));  // both ends included, minor axis stepped
  EXPECT_EQ(Changed(), (Pixels{{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}));
  EXPECT_EQ(At(4, 2), 0xFF0000u);

  Fill(0x123456);
  PRGFX_SetClip(5, 5, 7, 20);
  PRGFX_DrawLine(0, 6, 63, 6, kWhite);
  EXPECT_EQ(Changed(), (Pixels{{5, 6}, {6, 6}, {7, 6}}));

  // A viewport's clip larger than the surface writes only the surface.
  Fill(0x123456);
  PRGFX_SetClip(-100, 0, 799, 599);
  PRGFX_DrawLine(-50, 31, 700, 31, kWhite);
  PRGFX_DrawLine(0, 0, 0, 500, kWhite);
  EXPECT_EQ(Changed().size(), 64u + 31u);
}

TEST_F(Draw2DTest, ClipValuesAreCutTo16Bits) {
  PRGFX_SetClip(0x10005, 0xFFFF, 0x1FFFF, 7);
  const PR_Clip clip = PRGFX_GetClip();
  EXPECT_EQ(clip.x1, 5);
  EXPECT_EQ(clip.y1, -1);
  EXPECT_EQ(clip.x2, -1);
  EXPECT_EQ(clip.y2, 7);
}

TEST_F(Draw2DTest, TextModesGlyphClippingAndAdvances) {
  PRGFX_SetTextColor(kWhite);
  PRGFX_SetTextBackColor(PRGFX_MakeColor(0, 0, 255));
  // Mode 0: only set pixels, in the text colour.
  EXPECT_EQ(PRGFX_DrawChar('I', 0, 0, nullptr), 8);
  const Pixels glyph = Changed();
  EXPECT_FALSE(glyph.empty());
  for (auto p : glyph) EXPECT_EQ(At(p.first, p.second), 0xFFFFFFu);
  for (auto p : glyph) EXPECT_TRUE(p.first < 8 && p.second < 8);

  // Mode 1: exactly the other pixels of the cell, in the back colour.
  Fill(0x123456);
  PRGFX_SetTextMode(1);
  PRGFX_DrawChar('I', 0, 0, nullptr);
  const Pixels clear = Changed();
  EXPECT_EQ(clear.size() + glyph.size(), 64u);
  for (auto p : clear) EXPECT_EQ(glyph.count(p), 0u);
  for (auto p : clear) EXPECT_EQ(At(p.first, p.second), 0x0000FFu);

  // Any other mode: the whole cell.
  Fill(0x123456);
  PRGFX_SetTextMode(2);
  PRGFX_DrawChar('I', 0, 0, nullptr);
  EXPECT_EQ(Changed().size(), 64u);

  // At x = x2 - 3 only 4 columns are drawn; the advance is still 8.
  Fill(0x123456);
  PRGFX_SetClip(0, 0, 20, 31);
  EXPECT_EQ(PRGFX_DrawChar('M', 17, 0, nullptr), 8);
  for (auto p : Changed()) EXPECT_LE(p.first, 20);
  EXPECT_EQ(Changed().size(), 4u * 8u);
  // Below and left edges too.
  Fill(0x123456);
  PRGFX_SetClip(4, 0, 63, 3);
  PRGFX_DrawChar('M', 0, 0, nullptr);
  EXPECT_EQ(Changed().size(), 4u * 4u);

  // Bytes 128 to 255 draw nothing and advance nothing: "A\x80B" puts B at 8.
  PR_SetDest(dest);
  Fill(0x123456);
  PRGFX_OutTextXY(0, 0, "A\x80\xff" "B");
  EXPECT_EQ(PRGFX_DrawChar(200, 0, 0, nullptr), 0);
  EXPECT_EQ(Changed().size(), 2u * 64u);
  EXPECT_EQ(*Changed().rbegin(), std::make_pair(15, 7));
}

TEST_F(Draw2DTest, ColoursPackIntoTheScreenLayout) {
  PR_HardwareState* hw = PR_GetHardwareState();
  const int bpp = hw->currentMode.bpp;
  const struct {
    D3DFORMAT format;
    int bpp;
    uint32_t colour, packed;
  } cases[] = {
    {D3DFMT_R5G6B5, 16, 0xFFFFFFFF, 0xFFFF},
    {D3DFMT_R5G6B5, 16, PRGFX_MakeColor(255, 0, 0), 0xF800},
    {D3DFMT_X1R5G5B5, 16, PRGFX_MakeColor(0, 255, 8), 0x03E1},
    {D3DFMT_X8R8G8B8, 32, PRGFX_MakeColor(1, 2, 3), 0x010203},
  };
  for (const auto& c : cases) {
    PR_Surface screen = PR_AllocateSurface(4, 4, c.format);
    ASSERT_NE(screen, nullptr) << c.format;
    hw->currentMode.bpp = c.bpp;
    GetRGB16(screen);
    EXPECT_EQ(PRGFX_PackColor(c.colour), c.packed) << c.format;
    PR_FreeSurface(screen);
  }
  hw->currentMode.bpp = bpp;
  GetRGB16(hw->backBuffer);
}

TEST_F(Draw2DTest, ADestinationThatCannotBeLockedIsNotDrawnOn) {
  int pitch = 0;
  ASSERT_NE(PR_LockSurface(dest, &pitch), nullptr);  // held, so the drawing's lock fails
  PRGFX_DrawLine(0, 0, 63, 31, kWhite);
  PRGFX_OutTextXY(0, 0, "X");
  PR_UnlockSurface(dest);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(Draw2DTest, SurfacesAndRegions) {
  // An 8-bit surface through its palette; keyed 1 leaves index 0 out.
  PR_Surface indices = PR_AllocateSurface(2, 1, D3DFMT_P8);
  int pitch = 0;
  uint8_t* bits = static_cast<uint8_t*>(PR_LockSurface(indices, &pitch));
  bits[0] = 0, bits[1] = 1;
  PR_UnlockSurface(indices);
  uint8_t palette[768] = {};
  palette[0] = 63, palette[3] = 0, palette[4] = 63, palette[5] = 0;
  PRGFX_PutSurface8bit(63, 0, indices, palette, 1);  // keyed out, then past the edge
  EXPECT_EQ(Changed(), (Pixels{}));
  PRGFX_PutSurface8bit(10, 0, indices, palette, 0);
  EXPECT_EQ(At(10, 0), 0xFC0000u);
  EXPECT_EQ(At(11, 0), 0x00FC00u);
  PR_FreeSurface(indices);

  // 32-bit blue, green, red pixels; keyed skips black.
  PR_Surface rgb = PR_AllocateSurface(2, 1, D3DFMT_X8R8G8B8);
  bits = static_cast<uint8_t*>(PR_LockSurface(rgb, &pitch));
  const uint8_t two[8] = {0, 0, 0, 0, 3, 2, 1, 0};
  std::memcpy(bits, two, 8);
  PR_UnlockSurface(rgb);
  PRGFX_PutSurface24bit(20, 5, rgb, 1);
  EXPECT_EQ(Changed(), (Pixels{{10, 0}, {11, 0}, {21, 5}}));
  EXPECT_EQ(At(21, 5), 0x010203u);

  // The region comes back as it was drawn; putting it elsewhere copies it.
  PR_Surface region = PRGFX_RegionToSurface(20, 5, 21, 5);
  ASSERT_NE(region, nullptr);
  PRGFX_PutSurface(30, 6, 0, 0, region);
  EXPECT_EQ(At(30, 6), 0x123456u);
  EXPECT_EQ(At(31, 6), 0x010203u);
  PR_FreeSurface(region);
  PR_FreeSurface(rgb);

  // A scratch surface stretched into a rectangle: each pixel doubled.
  PR_Surface pair = PR_AllocateSurface(2, 1, D3DFMT_X8R8G8B8);
  bits = static_cast<uint8_t*>(PR_LockSurface(pair, &pitch));
  reinterpret_cast<uint32_t*>(bits)[0] = 0xAA0000, reinterpret_cast<uint32_t*>(bits)[1] = 0x0000BB;
  PR_UnlockSurface(pair);
  wcopyscreen(pair, 40, 10, 43, 11);
  EXPECT_EQ(At(41, 11), 0xAA0000u);
  EXPECT_EQ(At(42, 10), 0x0000BBu);
  EXPECT_EQ(At(44, 10), 0x123456u);
  PR_FreeSurface(pair);

  const uint8_t block[2 * 4] = {1, 1, 1, 1, 2, 2, 2, 2};
  uint8_t* scaled = PRGFX_Resize32(block, 2, 1, 4, 2);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(Bytes(scaled, scaled + 32), (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                               1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  PR_MemFree(scaled);
  EXPECT_EQ(PRGFX_Resize32(nullptr, 2, 1, 4, 2), nullptr);
}

TEST_F(Draw2DTest, SamplerSettersAndTheScreenshot) {
  PRGFX_SetTextureFilter(0);
  DWORD value = 0;
  Device()->GetSamplerState(7, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, DWORD(D3DTEXF_POINT));
  PRGFX_SetTextureFilter(3);
  Device()->GetSamplerState(2, D3DSAMP_MIPFILTER, &value);
  EXPECT_EQ(value, DWORD(D3DTEXF_ANISOTROPIC));
  PRGFX_SetMaxAnisotropy(1000);
  Device()->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value);
  EXPECT_LE(value, PR_GetHardwareState()->devices[0].caps.MaxAnisotropy);
  PR_SetDefaultRenderStates();

  const std::string folder = SqTestFolder("shots");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string base = folder + "\\shot";
  SqWriteFile(base + "1.tga", "taken");
  ASSERT_EQ(PR_DumpScreenshot(base.c_str()), 0);
  const std::string shot = SqReadFile(base + "2.tga");
  ASSERT_GE(shot.size(), 18u);
  EXPECT_EQ(shot[2], 2);
  EXPECT_EQ(uint8_t(shot[12]) | uint8_t(shot[13]) << 8, 640);
  EXPECT_EQ(uint8_t(shot[14]) | uint8_t(shot[15]) << 8, 480);
  EXPECT_EQ(shot[16], 24);
  EXPECT_EQ(shot[17], 0x20);
  SqRemoveTree(folder);
}

}  // namespace
