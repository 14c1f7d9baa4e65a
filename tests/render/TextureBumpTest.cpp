// The conversions nothing in the game reaches, on a real device: a colour
// and an alpha surface into RGBA4444 against D3DX's own conversion, du/dv
// bump maps in their three layouts and dot3 normal maps against
// hand-worked tables.
#include "PR_BumpMap.h"
#include "PR_DeviceFixture.h"
#include "PR_TextureFormat.h"

#include <d3dx9.h>

#include <cstring>

namespace {

class TextureBumpTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    live = PR_Reports().liveBlocks;
  }
  void TearDown() override {
    PR_GetHardwareState()->requestedTextureFormat = 0;
    for (PR_Surface s : surfaces) PR_FreeSurface(s);
    EXPECT_EQ(PR_Reports().liveBlocks, live) << "working blocks left over";
  }
  // An 8-bit surface whose texel (x, y) holds index(x, y).
  template <typename Index> PR_Surface Surface8(int w, int h, Index index) {
    PR_Surface surface = PR_AllocateSurface(w, h, D3DFMT_P8);
    EXPECT_NE(surface, nullptr);
    if (!surface) return nullptr;
    surfaces.push_back(surface);
    int pitch = 0;
    uint8_t* bits = static_cast<uint8_t*>(PR_LockSurface(surface, &pitch));
    for (int y = 0; bits && y < h; ++y)
      for (int x = 0; x < w; ++x) bits[y * pitch + x] = uint8_t(index(x, y));
    PR_UnlockSurface(surface);
    return surface;
  }
  // Level 0 of a texture, each texel as 16 or 32 bits as its format holds it.
  static std::vector<uint32_t> Level0(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    std::vector<uint32_t> out;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return out;
    const bool wide = PR_GetFormatBits(desc.Format) == 32;
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        out.push_back(wide ? PR_Pixel32(locked.pBits, locked.Pitch, int(x), int(y))
                           : PR_Pixel16(locked.pBits, locked.Pitch, int(x), int(y)));
    texture->UnlockRect(0);
    return out;
  }
  // Checks a 16 x 16 texture's format and the first four texels of row 5
  // (or of column 5, going down), and releases it.
  static void ExpectFirstTexels(IDirect3DTexture9* texture, D3DFORMAT format, bool columns, const uint32_t first[4]) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, format);
    const std::vector<uint32_t> level = Level0(texture);
    texture->Release();
    ASSERT_EQ(level.size(), 256u);
    for (int i = 0; i < 4; ++i) {
      const size_t at = columns ? size_t(i) * 16 + 5 : 5 * 16 + size_t(i);
      EXPECT_EQ(level[at], first[i]) << std::hex << "texel " << i;
    }
  }
  std::vector<PR_Surface> surfaces;
  int live = 0;
};

// Four colours whose 6-bit components widen to multiples of 17, where
// truncating to 4 bits and rounding agree.
const uint8_t kColours[4][3] = {{0, 0, 0}, {63, 21, 0}, {21, 42, 63}, {63, 63, 63}};
const uint8_t kGreys[4] = {0, 21, 42, 63};

TEST_F(TextureBumpTest, AColourAndAnAlphaSurfaceMakeWhatD3DXMakesOfTheirPixels) {
  uint8_t palette[768] = {}, greys[768] = {};
  for (int i = 0; i < 4; ++i) {
    std::memcpy(palette + i * 3, kColours[i], 3);
    std::memset(greys + i * 3, kGreys[i], 3);
  }
  greys[4 * 3] = 63;  // a coloured entry of the alpha image: its grey, 21, widens to 85
  auto colourIndex = [](int x, int y) { return (x + 2 * y) % 4; };
  auto alphaIndex = [](int x, int y) { return (x / 2 + y) % 5; };
  PR_Surface colour = Surface8(16, 16, colourIndex), alpha = Surface8(16, 16, alphaIndex);
  ASSERT_TRUE(colour && alpha);
  int levels = 0;
  IDirect3DTexture9* texture = PR_ConvertTextureWithAlpha(colour, palette, alpha, greys, &levels);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(levels, 2);
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
  const std::vector<uint32_t> ours = Level0(texture);
  texture->Release();

  std::vector<uint32_t> argb(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t* c = kColours[colourIndex(x, y)];
      const int a = alphaIndex(x, y) == 4 ? 85 : kGreys[alphaIndex(x, y)] * 255 / 63;
      argb[size_t(y) * 16 + x] = uint32_t(a) << 24 | uint32_t(c[0] * 255 / 63) << 16 | uint32_t(c[1] * 255 / 63) << 8 |
                                 uint32_t(c[2] * 255 / 63);
    }
  PR_Surface theirs = PR_AllocateSurface(16, 16, D3DFMT_A4R4G4B4);
  ASSERT_NE(theirs, nullptr);
  surfaces.push_back(theirs);
  const RECT all = {0, 0, 16, 16};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(theirs, nullptr, nullptr, argb.data(), D3DFMT_A8R8G8B8, 64, nullptr, &all,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  int pitch = 0;
  const void* bits = PR_LockSurface(theirs, &pitch);
  ASSERT_NE(bits, nullptr);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(ours[size_t(y) * 16 + x], PR_Pixel16(bits, pitch, x, y)) << std::hex << "at " << x << ", " << y;
  PR_UnlockSurface(theirs);
  EXPECT_EQ(ours[0] >> 12, 0u) << "alpha from the alpha image";
  EXPECT_EQ(ours[1 * 16 + 2] >> 12, 10u) << "black keeps the alpha of its alpha texel, 170";

  PR_Surface narrow = Surface8(8, 16, colourIndex);
  EXPECT_EQ(PR_ConvertTextureWithAlpha(narrow, palette, alpha, greys, &levels), nullptr);
  EXPECT_EQ(levels, 0);
  EXPECT_TRUE(PR_Reports().errors.empty());
}

// Heights 0, 0, 255, 255 repeating along a row (or down a column), wrapped
// at the edges: the slopes at the first four texels are -255, 255, 255,
// -255, halved to -127 and 127.
TEST_F(TextureBumpTest, DuDvBumpMapsPackHalfTheNeighbouringHeightDifferences) {
  uint8_t palette[768] = {};
  std::memset(palette + 3, 63, 3);  // entry 1 white: height 255
  PR_Surface alongRows = Surface8(16, 16, [](int x, int) { return (x / 2) % 2; });
  PR_Surface alongColumns = Surface8(16, 16, [](int, int y) { return (y / 2) % 2; });
  ASSERT_TRUE(alongRows && alongColumns);
  const struct {
    int requested;
    bool columns;
    D3DFORMAT format;
    uint32_t first[4];  // the first four texels along the changing direction
  } cases[] = {
      {PR_TEXTURE_BUMP_DUDV, false, D3DFMT_V8U8, {0x0081, 0x007F, 0x007F, 0x0081}},
      {PR_TEXTURE_BUMP_DUDV, true, D3DFMT_V8U8, {0x8100, 0x7F00, 0x7F00, 0x8100}},
      // du / 8 in five bits (-15 is 0x11), the height / 4 as luminance.
      {PR_TEXTURE_BUMP_LUMINANCE6, false, D3DFMT_L6V5U5, {0x0011, 0x000F, 0xFC0F, 0xFC11}},
      {PR_TEXTURE_BUMP_LUMINANCE6, true, D3DFMT_L6V5U5, {0x0220, 0x01E0, 0xFDE0, 0xFE20}},
      {PR_TEXTURE_BUMP_LUMINANCE8, false, D3DFMT_X8L8V8U8, {0x00000081, 0x0000007F, 0x00FF007F, 0x00FF0081}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested << (c.columns ? " down the columns" : " along the rows"));
    PR_GetHardwareState()->requestedTextureFormat = c.requested;
    int levels = 0;
    IDirect3DTexture9* texture = PR_InitBumpMap(c.columns ? alongColumns : alongRows, palette, &levels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(levels, 2);
    ExpectFirstTexels(texture, c.format, c.columns, c.first);
  }
}

// Slopes of 0.5 per texel (amplitude 1) and 1 (amplitude 2) give the
// normals (-+0.447, 0, 0.894) and (-+0.707, 0, 0.707).
TEST_F(TextureBumpTest, Dot3NormalMapsPackUnitNormalsOfTheHeights) {
  auto heights = [](bool columns) {
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t h = ((columns ? y : x) / 2) % 2 ? 255 : 0;
        uint8_t* p = &pixels[(size_t(y) * 16 + x) * 4];
        p[0] = p[1] = p[2] = h, p[3] = 7;
      }
    return pixels;
  };
  const struct {
    bool columns;
    float amplitude;
    uint32_t first[4];
  } cases[] = {
      {false, 1.0f, {0xFFB87FF1, 0xFF467FF1, 0xFF467FF1, 0xFFB87FF1}},
      {true, 1.0f, {0xFF7FB8F1, 0xFF7F46F1, 0xFF7F46F1, 0xFF7FB8F1}},
      {false, 2.0f, {0xFFD97FD9, 0xFF257FD9, 0xFF257FD9, 0xFFD97FD9}},
      {false, 0.0f, {0xFF7F7FFF, 0xFF7F7FFF, 0xFF7F7FFF, 0xFF7F7FFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amplitude << (c.columns ? " down the columns" : " along the rows"));
    const std::vector<uint8_t> pixels = heights(c.columns);
    int levels = 0;
    IDirect3DTexture9* texture = PR_InitBumpMapDot3(pixels.data(), 16, 16, c.amplitude, &levels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(levels, 2);
    ExpectFirstTexels(texture, D3DFMT_A8R8G8B8, c.columns, c.first);
  }
}

}  // namespace
