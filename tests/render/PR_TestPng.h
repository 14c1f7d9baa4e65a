// Saves a locked 32-bit back buffer as an RGB PNG, for frames that a person
// may look at after the tests.
#pragma once
#include "PR_DeviceFixture.h"

#include <png.h>

#include <cstdio>
#include <string>

inline bool SavePng(const std::string& path, const D3DLOCKED_RECT& locked, int width, int height) {
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng's default error handling jumps back here, so this has to be set before the writing
  // calls below. The failure path then frees the structures, closes the file and returns false,
  // which may leave a partial file on disk.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  Bytes row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = PR_Pixel32(locked.pBits, locked.Pitch, x, y);
      // PNG wants red first, and the pixel holds red in bits 16 to 23. 0xFF102030 becomes the
      // bytes 10, 20, 30 in hex, and the top byte is dropped.
      row[x * 3] = uint8_t(p >> 16), row[x * 3 + 1] = uint8_t(p >> 8), row[x * 3 + 2] = uint8_t(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(out);
  return true;
}
