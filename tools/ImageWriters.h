// PNG images written through libpng into memory: what the fixtures of the
// image readers and the content of archives are made of. Programs that use
// it link libpng.
#pragma once
#include <png.h>

#include <cstdint>
#include <vector>

// The image's rows as libpng takes them, packed; a palette and tRNS entries
// for the colour types that use them.
struct PngSpec {
  int width, height, colourType, depth;
  std::vector<uint8_t> rows;  // packed rows as libpng takes them
  std::vector<uint8_t> palette = {};  // R, G, B triples
  std::vector<uint8_t> alpha = {};    // tRNS entries
  bool interlaced = false;
};

inline void PngToVector(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

inline std::vector<uint8_t> WritePng(const PngSpec& spec) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngToVector, nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!spec.alpha.empty()) png_set_tRNS(png, info, spec.alpha.data(), int(spec.alpha.size()), nullptr);
  png_write_info(png, info);
  const size_t rowBytes = spec.rows.size() / spec.height;
  std::vector<png_bytep> rows;
  for (int y = 0; y < spec.height; ++y) rows.push_back(const_cast<png_bytep>(spec.rows.data() + y * rowBytes));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
