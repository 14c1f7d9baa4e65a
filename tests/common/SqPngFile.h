// A PNG file read back whole as 8-bit RGB, for the tests of saved frames.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct SqPngPixels {
  int width = 0, height = 0;  // 0 when the file could not be read
  std::vector<uint8_t> rgb;
  // The pixel at (x, y) as 0xRRGGBB, rows from the top.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

inline SqPngPixels SqReadPngFile(const std::string& path) {
  SqPngPixels out;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
  out.width = int(image.width), out.height = int(image.height), out.rgb = std::move(rgb);
  return out;
}
