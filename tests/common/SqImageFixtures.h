// Image fixtures for the reader tests: PNG (tools/ImageWriters.h) and JPEG
// files written through the libraries, and little-endian helpers for hand-typed TGA and BMP
// headers and texture records and blocks (typed from the formats' layouts,
// not from the readers).
#pragma once
#include "../../tools/ImageWriters.h"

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
