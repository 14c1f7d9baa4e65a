// Blending under the blit state and the copies between surfaces in memory:
// colour modes and alpha operations, 1:1 copies with clipping, mirrors and
// masks, tiled copies, and scaled copies against a single-precision
// reference.
#include "R0PixelFormat.h"
#include "R0PixelMap.h"
#include "R0SurfaceBlit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Surface {
  std::vector<uint32_t> pixels;
  int width, height;
  Surface(int w, int h, uint32_t fill = 0) : pixels(size_t(w * h), fill), width(w), height(h) {}
  R0BlitSurface View(uint32_t format = 8) {
    return {reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height, format};
  }
  uint32_t& At(int x, int y) { return pixels[size_t(y * width + x)]; }
};

class SurfaceBlitTest : public ::testing::Test {
protected:
  void SetUp() override { R0SurfaceResetBlitState(); }
  void TearDown() override { R0SurfaceResetBlitState(); }
};

TEST_F(SurfaceBlitTest, ColourModesAndAlphaOperations) {
  // Destination 0x80 (100, 50, 200); given (200, 100, 50) with alpha 64.
  const uint32_t destination = 0x806432C8;
  const struct {
    uint32_t flags;
    uint32_t expected;
  } cases[] = {
      {0x00000, 0x806432C8},  // mode 0, operation 0: unchanged
      {0x10000, 0xFFC86432},  // mode 1 leaves alpha 255 for operation 0
      {0x10200, 0x40C86432},  // the initial flags: colour and alpha given
      {0x20000, 0x80FF96FA},  // added, at most 255
      {0x30000, 0x804E1327},  // multiplied: 100 x 200 / 255 = 78
      {0x50000, 0x807D3EA2},  // mixed by alpha 64: (64 x 200 + 191 x 100) / 255 = 125
      {0x70000, 0xFF404040},  // the alpha in every channel
      {0x00300, 0xBF6432C8},  // 255 - o
      {0x00500, 0xC06432C8},  // d + o
      {0x00600, 0x206432C8},  // o x d / 255
      {0x00700, 0x746432C8},  // the given colour's grey (200 + 100 + 50) / 3 = 116
      {0x00800, 0xFF6432C8},
      {0x00400, 0x806432C8},  // o is not 0: d
  };
  for (const auto& c : cases) {
    R0SurfaceSetBlitFlags(c.flags);
    uint32_t pixel = destination;
    R0PixelBlend(64, 200, 100, 50, 8, &pixel, 0, false);
    EXPECT_EQ(pixel, c.expected) << std::hex << c.flags;
  }
}

TEST_F(SurfaceBlitTest, MaskAlphaBlendAlphaAndTheScreenMode) {
  uint32_t pixel = 0xFF000000;
  R0SurfaceSetBlitFlags(0x10201);  // alpha from the mask
  R0PixelBlend(10, 1, 2, 3, 8, &pixel, 99, true);
  EXPECT_EQ(pixel >> 24, 99u);
  R0PixelBlend(-1, 1, 2, 3, 8, &pixel, 99, false);  // no alpha given: 255
  EXPECT_EQ(pixel >> 24, 255u);

  R0SurfaceSetBlitFlags(0x60000);
  R0SurfaceSetBlendAlpha(0);
  pixel = 0xFF102030;
  R0PixelBlend(255, 255, 255, 255, 8, &pixel, 0, false);
  EXPECT_EQ(pixel, 0xFF102030u);  // a blend alpha of 0 keeps the destination
  R0SurfaceSetBlendAlpha(1);
  R0PixelBlend(0, 255, 255, 255, 8, &pixel, 0, false);
  EXPECT_EQ(pixel, 0xFFFFFFFFu);

  // Grey 128 keeps the destination; grey 200 takes the screen colour; grey
  // 148 lies half way: t = 0.5.
  R0SurfaceSetBlitFlags(0x40000);
  const struct { uint32_t destination, expected; } screens[] = {
      {0xFF808080, 0xFF808080}, {0xFFC8C8C8, 0xFFD6D6D6}, {0xFF949494, 0xFFA1A1A1}};
  for (const auto& c : screens) {
    pixel = c.destination;
    R0PixelBlend(255, 64, 64, 64, 8, &pixel, 0, false);
    EXPECT_EQ(pixel, c.expected) << std::hex << c.destination;
  }
}

TEST_F(SurfaceBlitTest, OneToOneCopiesClipMirrorAndMask) {
  Surface source(4, 2);
  for (int i = 0; i < 8; ++i) source.pixels[size_t(i)] = 0xFF000000u | uint32_t(i + 1);
  {
    Surface destination(3, 3);
    R0SurfaceCopy(source.View(), -1, 0, 0, 0, destination.View(), 0, 1, nullptr, 0, 0);
    // The source starts one column in: the whole source shifted right by one, cut to the destination.
    EXPECT_EQ(destination.At(1, 1), 0xFF000001u);
    EXPECT_EQ(destination.At(2, 2), 0xFF000006u);
    EXPECT_EQ(destination.At(0, 1), 0u);
    EXPECT_EQ(destination.At(0, 0), 0u);
  }
  {
    Surface destination(3, 1);
    R0SurfaceCopy(source.View(), 0, 0, 2, 1, destination.View(), -1, 0, nullptr, 0, 0);
    EXPECT_EQ(destination.At(0, 0), 0xFF000002u);  // a negative destination start skips source pixels
    EXPECT_EQ(destination.At(1, 0), 0u);
  }
  {
    Surface destination(4, 2);
    R0SurfaceSetBlitFlags(R0_BLIT_DEFAULT | R0_BLIT_MIRROR_X | R0_BLIT_MIRROR_Y);
    R0SurfaceCopy(source.View(), 0, 0, 0, 0, destination.View(), 0, 0, nullptr, 0, 0);
    EXPECT_EQ(destination.At(3, 1), 0xFF000001u);
    EXPECT_EQ(destination.At(0, 0), 0xFF000008u);
    R0SurfaceResetBlitState();
  }
  {
    // The mask lies on the destination at (1, 0): only its non-zero bytes pass.
    Surface destination(4, 2, 0x11111111);
    R0PixelMap* mask = R0PixelMapCreate(2, 2, 8);
    R0PixelMapSet(mask, 0, 0, 1);
    R0PixelMapSet(mask, 1, 1, 1);
    R0SurfaceCopy(source.View(), 0, 0, 0, 0, destination.View(), 0, 0, mask, 1, 0);
    EXPECT_EQ(destination.At(1, 0), 0xFF000002u);
    EXPECT_EQ(destination.At(2, 1), 0xFF000007u);
    EXPECT_EQ(destination.At(0, 0), 0x11111111u);  // outside the mask
    EXPECT_EQ(destination.At(2, 0), 0x11111111u);
    R0PixelMapDestroy(mask);
  }
  {
    // Across formats each pixel goes through the blend: R5G6B5 white.
    std::vector<uint16_t> small(2, 0);
    source.pixels[0] = 0xFFFFFFFF;
    R0SurfaceCopy(source.View(), 0, 0, 1, 1, {reinterpret_cast<uint8_t*>(small.data()), 4, 2, 1, 2}, 1, 0, nullptr,
                  0, 0);
    EXPECT_EQ(small[1], 0xFFFFu);
    EXPECT_EQ(small[0], 0u);
  }
}

TEST_F(SurfaceBlitTest, StretchingTwoPixelsOverFourMixesTheMiddle) {
  Surface source(2, 1), destination(4, 1);
  source.pixels = {0xFF000000, 0xFFFFFFFF};
  R0SurfaceStretchCopy(source.View(), 0, 0, 0, 0, destination.View(), 0, 0, 4, 1, nullptr, 0, 0);
  EXPECT_EQ(destination.pixels, (std::vector<uint32_t>{0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF}));

  // Through the blend (another format) the same mix arrives channel by channel.
  std::vector<uint8_t> rgb(12, 0);
  R0SurfaceStretchCopy(source.View(), 0, 0, 0, 0, {rgb.data(), 12, 4, 1, 7}, 0, 0, 4, 1, nullptr, 0, 0);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{0, 0, 0, 127, 127, 127, 255, 255, 255, 255, 255, 255}));
}

TEST_F(SurfaceBlitTest, AScaledCopyStartingLeftOfTheSourceMovesRight) {
  // 8 columns from x = -4 at scale 2: the first 4 are outside, so the copy
  // starts 8 pixels right of 0 and is 8 pixels narrower.
  Surface source(8, 1, 0xFF0000FF), destination(16, 1, 0);
  R0SurfaceStretchCopy(source.View(), -4, 0, 8, 1, destination.View(), 0, 0, 16, 1, nullptr, 0, 0);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(destination.At(x, 0), x < 8 ? 0u : 0xFF0000FFu) << x;
}

TEST_F(SurfaceBlitTest, AnInexactScaleSamplesWhereSinglePrecisionSteps) {
  // 7 columns onto 10: step 0.7 is not exact in single precision, and
  // positions are summed step by step.
  Surface source(7, 1), destination(10, 1);
  for (int x = 0; x < 7; ++x) source.pixels[size_t(x)] = 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(x * 3);
  R0SurfaceStretchCopy(source.View(), 0, 0, 0, 0, destination.View(), 0, 0, 10, 1, nullptr, 0, 0);
  volatile float scale = 10.0f / 7.0f;
  volatile float step = 1.0f / scale;
  volatile float x = 0;
  for (int i = 0; i < 10; ++i) {
    const int x0 = int(x), x1 = std::min(x0 + 1, 6);
    volatile float f = x - float(x0);
    auto mix = [&](int shift) {
      const int a = int(source.pixels[size_t(x0)] >> shift & 0xFF), b = int(source.pixels[size_t(x1)] >> shift & 0xFF);
      return uint32_t(a == b ? a : int(float(a) * (1 - f) + float(b) * f)) << shift;
    };
    EXPECT_EQ(destination.At(i, 0), 0xFF000000u | mix(16) | mix(8) | mix(0)) << i;
    x = x + step;
  }
}

TEST_F(SurfaceBlitTest, TilesRepeatTheSourceClippedToIt) {
  Surface source(2, 2), destination(5, 3);
  source.pixels = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  R0SurfaceSetBlitFlags(R0_BLIT_DEFAULT | R0_BLIT_TILE);
  // A source rectangle reaching past the source repeats only what is there.
  R0SurfaceStretchCopy(source.View(), 1, 0, 4, 2, destination.View(), 0, 0, 5, 3, nullptr, 0, 0);
  EXPECT_EQ(destination.At(0, 0), 0xFF000002u);
  EXPECT_EQ(destination.At(1, 0), 0xFF000002u);
  EXPECT_EQ(destination.At(4, 2), 0xFF000002u);
  EXPECT_EQ(destination.At(3, 1), 0xFF000004u);

  // With the phase, the tile follows the destination position.
  Surface phased(5, 1);
  R0SurfaceSetBlitFlags(R0_BLIT_DEFAULT | R0_BLIT_TILE | R0_BLIT_TILE_PHASE);
  R0SurfaceStretchCopy(source.View(), 0, 0, 2, 1, phased.View(), 1, 0, 4, 1, nullptr, 0, 0);
  EXPECT_EQ(phased.pixels, (std::vector<uint32_t>{0, 0xFF000002, 0xFF000001, 0xFF000002, 0xFF000001}));
  R0SurfaceStretchCopy(source.View(), 0, 0, 2, 1, phased.View(), 5, 0, 4, 1, nullptr, 0, 0);  // outside: nothing
  EXPECT_EQ(phased.At(0, 0), 0u);
}

// The 1:1 and tiled copies as they were first written, pixel by pixel
// through R0PixelRead and R0PixelBlend (tiles never copy raw): the copy loops must give the same
// bytes for every format pair, blend state, mirror and mask.
void ReferenceCopy(const R0BlitSurface& source, int x, int y, int width, int height, const R0BlitSurface& destination,
                   int toX, int toY, const R0PixelMap* mask, int maskX, int maskY, bool tiled = false) {
  const uint32_t flags = R0SurfaceGetBlitFlags();
  const uint32_t sourceBytes = R0PixelFormatGetBytes(source.format), bytes = R0PixelFormatGetBytes(destination.format);
  const bool mirrorX = flags & R0_BLIT_MIRROR_X, mirrorY = flags & R0_BLIT_MIRROR_Y;
  const bool plain = source.format == destination.format && ((flags >> 8) & 0xFF) == 2 &&
                     ((flags >> 16) & 0xFF) == 1 && !mirrorX && !mirrorY && !tiled;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      uint8_t maskByte = 0;
      if (mask) {
        const int mx = toX - maskX + column, my = toY - maskY + row;
        if (mx >= 0 && my >= 0 && uint32_t(mx) < mask->width && uint32_t(my) < mask->height)
          maskByte = mask->data[uint32_t(my) * mask->stride + uint32_t(mx)];
        if (!maskByte) continue;
      }
      const uint8_t* from = source.bits + (y + row) * source.pitch + (x + column) * int(sourceBytes);
      const int tx = mirrorX ? destination.width - toX - 1 - column : toX + column;
      const int ty = mirrorY ? destination.height - toY - 1 - row : toY + row;
      uint8_t* to = destination.bits + ty * destination.pitch + tx * int(bytes);
      if (plain) {
        memcpy(to, from, bytes);
        continue;
      }
      int r, g, b, a;
      R0PixelRead(source.format, from, &r, &g, &b, &a);
      R0PixelBlend(a, r, g, b, destination.format, to, maskByte, mask != nullptr);
    }
  }
}

TEST_F(SurfaceBlitTest, CopyLoopsMatchThePixelByPixelBlendOverSeededInputs) {
  const uint32_t formats[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const uint32_t modes[] = {0, 1, 2, 3, 4, 5, 6, 7};
  const uint32_t operations[] = {0, 2, 3, 4, 5, 6, 7, 8};
  uint32_t seed = 2027;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 600; ++round) {
    // Every fifth copy is large enough for the copy loops' table path.
    const bool large = round % 5 == 0;
    const int kW = large ? 48 : 9, kH = large ? 24 : 5;
    const uint32_t from = formats[next() % 12], to = next() % 3 == 0 ? from : formats[next() % 12];
    uint32_t flags = modes[next() % 8] << 16 | operations[next() % 8] << 8 | (next() % 2);
    if (next() % 3 == 0) flags |= R0_BLIT_MIRROR_X;
    if (next() % 3 == 0) flags |= R0_BLIT_MIRROR_Y;
    const bool tile = !large && next() % 4 == 0;
    std::vector<uint8_t> source(kW * kH * 4), destination(kW * kH * 4), expected;
    for (uint8_t& byte : source) byte = uint8_t(next() >> 13);
    for (uint8_t& byte : destination) byte = uint8_t(next() >> 11);
    expected = destination;
    R0PixelMap* mask = nullptr;
    struct MaskGuard {
      R0PixelMap*& map;
      ~MaskGuard() { R0PixelMapDestroy(map); }
    } guard{mask};
    if (next() % 2 && !(large && next() % 4)) {
      mask = R0PixelMapCreate(6, 4, 8);
      for (uint32_t my = 0; my < 4; ++my)
        for (uint32_t mx = 0; mx < 6; ++mx) mask->data[my * mask->stride + mx] = next() % 3 ? uint8_t(next() >> 20) : 0;
    }
    const int maskX = int(next() % 5) - 2, maskY = int(next() % 3) - 1;
    const R0BlitSurface s{source.data(), kW * 4, kW, kH, from};
    const R0BlitSurface d{destination.data(), kW * 4, kW, kH, to}, e{expected.data(), kW * 4, kW, kH, to};
    const uint32_t phase = next() % 2 ? uint32_t(R0_BLIT_TILE_PHASE) : 0u;
    R0SurfaceSetBlitFlags(flags | (tile ? uint32_t(R0_BLIT_TILE) | phase : 0u));
    R0SurfaceSetBlendAlpha(float(next() % 256) / 255.0f);
    if (tile) {
      // A 3 x 2 tile from (1, 2) over 7 x 4 pixels at (1, 1), checked
      // against the tile written out as 1:1 copies of its pieces.
      const bool phase = R0SurfaceGetBlitFlags() & R0_BLIT_TILE_PHASE;
      R0SurfaceStretchCopy(s, 1, 2, 3, 2, d, 1, 1, 7, 4, mask, maskX, maskY);
      R0SurfaceSetBlitFlags(flags & ~(R0_BLIT_MIRROR_X | R0_BLIT_MIRROR_Y));
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 7; ++i) {
          const int sx = 1 + ((phase ? 1 % 3 : 0) + i) % 3, sy = 2 + ((phase ? 1 % 2 : 0) + j) % 2;
          ReferenceCopy(s, sx, sy, 1, 1, e, 1 + i, 1 + j, mask, maskX, maskY, true);
        }
    } else {
      int x = int(next() % 3), y = int(next() % 2), w = 1 + int(next() % 6), h = 1 + int(next() % 3);
      int toX = int(next() % 3), toY = int(next() % 2);
      if (large) x = y = toX = toY = 0, w = kW, h = kH;
      R0SurfaceCopy(s, x, y, w, h, d, toX, toY, mask, maskX, maskY);
      ReferenceCopy(s, x, y, w, h, e, toX, toY, mask, maskX, maskY);
    }
    ASSERT_EQ(destination, expected) << "round " << round << " formats " << from << " to " << to << " flags "
                                     << std::hex << flags << (tile ? " tiled" : "");
  }
}

}  // namespace
