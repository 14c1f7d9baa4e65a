// Single pixels of every stored layout: channel widths, truncation both
// ways, the 3-byte order (red first), alpha kept by -1, formats without
// alpha.
#include "R0PixelFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Pixel = std::array<uint8_t, 4>;

// Each row writes one pixel over known bytes, compares all four bytes, then reads the same pixel
// back. An alpha of -1 read back means that the layout stores none.
TEST(PixelFormatTest, WritesPackAndReadsUnpackEachLayout) {
  // Channels are scaled by their maximum and cut, not shifted: in format 2, red 128 becomes 128 *
  // 31 / 255 = 15 and reads back as 15 * 255 / 31 = 123. Blue 8 gives 0.97, so it is lost.
  const struct {
    uint32_t format;
    Pixel before;
    int r, g, b, a;
    Pixel after;
    int readR, readG, readB, readA;
  } cases[] = {
      {2, {}, 255, 255, 255, 255, {0xFF, 0xFF}, 255, 255, 255, -1},
      {2, {}, 128, 64, 8, 0, {0xE0, 0x79}, 123, 60, 0, -1},
      {3, {}, 255, 0, 255, 0, {0x1F, 0x7C}, 255, 0, 255, -1},
      {5, {}, 255, 0, 0, 128, {0x00, 0x7C}, 255, 0, 0, 0},
      {5, {}, 0, 0, 255, 255, {0x1F, 0x80}, 0, 0, 255, 255},
      {6, {}, 255, 0, 136, 17, {0x08, 0x1F}, 255, 0, 136, 17},
      {7, {9, 9, 9, 9}, 1, 2, 3, -1, {1, 2, 3, 9}, 1, 2, 3, -1},
      {8, {}, 1, 2, 3, 4, {3, 2, 1, 4}, 1, 2, 3, 4},
      {8, {0, 0, 0, 0x7F}, 9, 9, 9, -1, {9, 9, 9, 0x7F}, 9, 9, 9, 0x7F},  // alpha kept
      {1, {}, 10, 20, 30, 40, {40}, 40, 40, 40, 40},                      // alpha alone
      {10, {}, 1, 2, 3, 4, {1, 2, 3, 4}, 1, 2, 3, 4},
      {11, {}, 1, 2, 3, 4, {4, 1, 2, 3}, 1, 2, 3, 4},
      {12, {}, 1, 2, 3, 4, {4, 3, 2, 1}, 1, 2, 3, 4},
      {0, {5, 5, 5, 5}, 1, 2, 3, 4, {5, 5, 5, 5}, 0, 0, 0, -1},  // no format
  };
  for (const auto& c : cases) {
    Pixel pixel = c.before;
    R0PixelWrite(c.format, pixel.data(), c.r, c.g, c.b, c.a);
    EXPECT_EQ(pixel, c.after) << "format " << c.format << " writing " << c.r << "," << c.g << "," << c.b;
    // Left unset on purpose, so the row for format 0 also proves that a read without a format
    // still stores 0, 0, 0 and -1.
    int r, g, b, a;
    R0PixelRead(c.format, pixel.data(), &r, &g, &b, &a);
    EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{c.readR, c.readG, c.readB, c.readA}))
        << "format " << c.format;
  }
  EXPECT_EQ(R0PixelFormatGet(13), nullptr);
}

TEST(PixelFormatTest, ColoursAreChannelsOver255) {
  Pixel pixel = {};
  const float half[4] = {0.5f, 1.0f, 0.0f, 0.25f};
  R0PixelWriteColor(half, pixel.data(), 8);
  // Format 8 puts blue first. Red 0.5 is 127.5, cut to 127 in the third byte, and alpha 0.25 is
  // 63.75, cut to 63.
  EXPECT_EQ(pixel, (Pixel{0, 255, 127, 63}));
  float back[4];
  R0PixelReadColor(back, pixel.data(), 8);
  EXPECT_FLOAT_EQ(back[0], 127.0f / 255);
  EXPECT_FLOAT_EQ(back[3], 63.0f / 255);
}

}  // namespace
