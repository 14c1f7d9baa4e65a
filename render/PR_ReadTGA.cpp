// TGA files: uncompressed and run-length true colour, 15, 16, 24 and 32
// bits a pixel, stored bottom-up unless the descriptor says top-down.
#include "PR_Image.h"

#include "PR_Memory.h"
#include "R0MemFile.h"

#include <cstring>

namespace {

struct TgaHeader {
  uint8_t idLength, colourMapType, imageType;
  int     width, height, depth, descriptor;
};

// One stored pixel as R, G, B, A.
void DecodePixel(const uint8_t* p, int depth, uint8_t* out) {
  if (depth == 15 || depth == 16) {
    const unsigned word = p[0] | p[1] << 8;
    out[0] = uint8_t(((word >> 10) & 31) << 3);
    out[1] = uint8_t(((word >> 5) & 31) << 3);
    out[2] = uint8_t((word & 31) << 3);
    out[3] = 255;
    return;
  }
  out[0] = p[2], out[1] = p[1], out[2] = p[0];
  out[3] = depth == 32 ? p[3] : 255;
}

// Where the n-th stored pixel goes in the top-down block.
struct Placer {
  int width, height;
  bool topDown, rightToLeft;
  uint8_t* Pixel(uint8_t* pixels, int n) const {
    const int row = n / width, column = n % width;
    const int y = topDown ? row : height - 1 - row;
    const int x = rightToLeft ? width - 1 - column : column;
    return pixels + (size_t(y) * width + x) * 4;
  }
};

}  // namespace

uint8_t* PR_ReadTGA(R0MemFile* file, int* width, int* height) {
  uint8_t raw[18];
  if (!file || R0MemFileRead(raw, 1, 18, file) != 18) return nullptr;
  const TgaHeader h = {raw[0], raw[1], raw[2], raw[12] | raw[13] << 8, raw[14] | raw[15] << 8, raw[16], raw[17]};
  *width = h.width;
  *height = h.height;
  if (h.colourMapType != 0) return nullptr;
  const bool runLength = h.imageType == 10;
  const bool readable = h.depth == 24 || h.depth == 32 || (!runLength && (h.depth == 15 || h.depth == 16));
  if (!readable || h.width == 0 || h.height == 0) return nullptr;
  if (R0MemFileTell(file) + h.idLength > R0MemFileGetSize(file)) return nullptr;
  R0MemFileSeek(file, h.idLength, 1);

  const int bytes = (h.depth + 7) / 8;
  const int64_t count = int64_t(h.width) * h.height;
  const int64_t held = R0MemFileGetSize(file) - R0MemFileTell(file);
  // Uncompressed pixels must all be there; a run packet of 1 + bytes
  // bytes carries at most 128 pixels.
  if (!runLength && count * bytes > held) return nullptr;
  if (runLength && count > held / (1 + bytes) * 128) return nullptr;

  uint8_t* pixels = static_cast<uint8_t*>(PR_MemAllocZeroed(uint32_t(count * 4)));
  if (!pixels) return nullptr;
  // Run-length rows are filled left to right whatever the descriptor says.
  const Placer place = {h.width, h.height, (h.descriptor & 0x20) != 0, !runLength && (h.descriptor & 0x10)};
  int n = 0;
  bool whole = true;
  while (n < count && whole) {
    int repeat = 1, literal = 1;
    if (runLength) {
      uint8_t packet = 0;
      whole = R0MemFileRead(&packet, 1, 1, file) == 1;
      if (packet & 0x80)
        repeat = (packet & 0x7F) + 1;
      else
        literal = packet + 1;
    }
    // A packet may cross rows but never passes the last pixel.
    for (int i = 0; i < literal && whole && n < count; ++i) {
      uint8_t stored[4] = {}, rgba[4];
      whole = R0MemFileRead(stored, 1, uint32_t(bytes), file) == uint32_t(bytes);
      DecodePixel(stored, h.depth, rgba);
      for (int r = 0; r < repeat && whole && n < count; ++r, ++n) memcpy(place.Pixel(pixels, n), rgba, 4);
    }
  }
  if (n < count) {  // truncated
    PR_MemFree(pixels);
    return nullptr;
  }
  return pixels;
}
