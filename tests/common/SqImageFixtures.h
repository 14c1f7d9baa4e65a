// Image fixtures for the reader tests: PNG and JPEG files written through
// the libraries, and little-endian helpers for hand-typed TGA and BMP
// headers and texture records and blocks (typed from the formats' layouts,
// not from the readers).
#pragma once
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(uint8_t(b));
}
inline void Append16(Bytes& out, int v) { Append(out, {v & 255, (v >> 8) & 255}); }
inline void Append32(Bytes& out, int64_t v) { Append(out, {int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255), int((v >> 24) & 255)}); }

// An 18-byte TGA header: no id, no colour map.
inline Bytes TgaHeader(int type, int width, int height, int depth, int descriptor) {
  Bytes h;
  Append(h, {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Append16(h, width);
  Append16(h, height);
  Append(h, {depth, descriptor});
  return h;
}

// The 54-byte BMP header; pixel data right after it (or after the palette).
inline Bytes BmpHeader(int width, int height, int bits, int paletteEntries = 0, int compression = 0) {
  const int offset = 54 + paletteEntries * 4;
  Bytes h = {'B', 'M'};
  Append32(h, 0);  // file size: not read
  Append32(h, 0);
  Append32(h, offset);
  Append32(h, 40);
  Append32(h, width);
  Append32(h, height);
  Append16(h, 1);
  Append16(h, bits);
  Append32(h, compression);
  for (int i = 0; i < 5; ++i) Append32(h, 0);
  return h;
}

struct PngSpec {
  int width, height, colourType, depth;
  Bytes rows;  // packed rows as libpng takes them
  Bytes palette = {};  // R, G, B triples
  Bytes alpha = {};    // tRNS entries
  bool interlaced = false;
};

inline void PngToVector(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

inline Bytes WritePng(const PngSpec& spec) {
  Bytes out;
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

// A JPEG of one colour (components 1 grey, 3 RGB, 4 CMYK) at quality 100.
inline Bytes WriteJpeg(int width, int height, int components, std::initializer_list<int> colour) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row;
  for (int x = 0; x < width; ++x)
    for (int c : colour) row.push_back(uint8_t(c));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

// One record typed by hand: key 0x1234, one 2 x 1 A8R8G8B8 level of pitch 8
// at offset 92, flag byte 3, option byte 4.
inline Bytes TextureRecordByHand() {
  Bytes record;
  Append32(record, 0x1234);
  Append32(record, 92);
  for (int i = 0; i < 9; ++i) Append32(record, 0);
  Append32(record, 24);
  for (int i = 0; i < 9; ++i) Append32(record, 0);
  Append32(record, 8);
  Append(record, {4, 3, 4, 1});
  Append16(record, 2), Append16(record, 1), Append16(record, 8), Append16(record, 4);
  Append32(record, 8), Append32(record, 21);
  Append32(record, 0xFF0000FF), Append32(record, 0x80FF0000);
  return record;
}

// A texture block of the records, chained in order.
inline Bytes TextureBlockOf(const std::vector<Bytes>& records) {
  Bytes block = {7, 0, 0, 0, 0, 0, 0, 0};
  Append32(block, records.empty() ? 0 : 12);
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t next = i + 1 < records.size() ? block.size() + 4 + records[i].size() : 0;
    Append32(block, int64_t(next));
    block.insert(block.end(), records[i].begin(), records[i].end());
  }
  const uint32_t size = uint32_t(block.size() - 8);
  memcpy(&block[4], &size, 4);
  return block;
}
