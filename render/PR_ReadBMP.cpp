// BMP files, uncompressed: 24 and 32 bits a pixel as 32-bit blocks, 1, 4
// and 8 bits as palette indices on a scratch surface, and the 8-bit writer.
// Rows are stored bottom-up, or top-down when the height is negative, each
// padded to a multiple of 4 bytes.
#include "PR_Image.h"

#include "PR_Memory.h"
#include "R0MemFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ReadHeader fills this from the file and the helpers below work from it alone. The height keeps
// its sign because ImageRow needs it; sizes go through Rows, which drops it.
struct BmpHeader {
  uint32_t dataOffset, infoSize;
  int32_t  width, height;  // height below 0: rows stored top-down
  int      bits;
  uint32_t compression;
};

uint32_t U32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// The 54-byte header of an uncompressed BMP with a usable size.
bool ReadHeader(R0MemFile* file, BmpHeader* h) {
  // Bits 28 and 29 of the header count the bits a pixel; they are not checked here, so each reader
  // tests them against the depths it handles.
  uint8_t raw[54];
  if (R0MemFileRead(raw, 1, 54, file) != 54 || raw[0] != 'B' || raw[1] != 'M') return false;
  *h = {U32(raw + 10), U32(raw + 14), int32_t(U32(raw + 18)), int32_t(U32(raw + 22)), raw[28] | raw[29] << 8,
        U32(raw + 30)};
  // INT32_MIN is refused because Rows could not negate it: its absolute value does not fit an int.
  return h->compression == 0 && h->width > 0 && h->height != 0 && h->height != INT32_MIN;
}

int Rows(const BmpHeader& h) { return abs(h.height); }

// Bytes of one stored row, padding included.
int64_t StoredRow(const BmpHeader& h) { return ((int64_t(h.width) * h.bits + 31) / 32) * 4; }

// Seeks to the pixel data when all its rows are held.
bool SeekPixels(R0MemFile* file, int32_t start, const BmpHeader& h) {
  // Offsets in the file count from start, so a BMP held further inside a memory file works too.
  // Checking the end of the last row here is what lets the row loops read without testing each
  // result.
  const int64_t end = int64_t(start) + h.dataOffset + StoredRow(h) * Rows(h);
  if (end > R0MemFileGetSize(file)) return false;
  R0MemFileSeek(file, int32_t(start + h.dataOffset), 0);
  return true;
}

// The image row that the n-th stored row holds.
int ImageRow(const BmpHeader& h, int n) { return h.height < 0 ? n : Rows(h) - 1 - n; }

}  // namespace

// A look ahead: the position is put back, so a reader can be called on the same file afterwards.
// The result is 0 for a short header, a wrong signature or a compressed file.
int16_t PR_GetBMPBitCount(R0MemFile* file) {
  const int32_t start = R0MemFileTell(file);
  uint8_t raw[54];
  const bool whole = R0MemFileRead(raw, 1, 54, file) == 54;
  R0MemFileSeek(file, start, 0);
  if (!whole || raw[0] != 'B' || raw[1] != 'M' || U32(raw + 30) != 0) return 0;
  return int16_t(raw[28] | raw[29] << 8);
}

// The caller gets R, G, B, A rows from the top down and owns the block. Width and height are
// already written when an unsuitable depth returns null, so only the pointer tells success.
uint8_t* PR_ReadBMP32(R0MemFile* file, int* width, int* height) {
  const int32_t start = R0MemFileTell(file);
  BmpHeader h;
  if (!ReadHeader(file, &h)) return nullptr;
  *width = h.width;
  *height = Rows(h);
  if ((h.bits != 24 && h.bits != 32) || !SeekPixels(file, start, h)) return nullptr;
  const uint32_t stored = uint32_t(StoredRow(h)), bytes = uint32_t(h.bits / 8);
  uint8_t* pixels = static_cast<uint8_t*>(PR_MemAllocZeroed(uint32_t(h.width) * uint32_t(Rows(h)) * 4));
  uint8_t* row = static_cast<uint8_t*>(PR_MemAlloc(stored));
  if (pixels && row) {
    for (int n = 0; n < Rows(h); ++n) {
      R0MemFileRead(row, 1, stored, file);
      // Rows are read in stored order and placed by ImageRow: with 3 rows bottom-up, n = 0 goes to
      // image row 2; top-down it goes to row 0.
      uint8_t* out = pixels + size_t(ImageRow(h, n)) * h.width * 4;
      for (int x = 0; x < h.width; ++x, out += 4) {
        const uint8_t* p = row + x * bytes;
        // The file holds blue, green, red, so the outer two bytes change places. A 24-bit pixel
        // has no fourth byte and becomes opaque.
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
        out[3] = bytes == 4 ? p[3] : 255;
      }
    }
  } else {
    PR_MemFree(pixels);
    pixels = nullptr;
  }
  PR_MemFree(row);
  return pixels;
}

PR_Surface PR_ReadBMP8(R0MemFile* file, uint8_t palette[768], int* width, int* height) {
  // Entry 0 black and entry 1 white: a 1-bit image keeps these, as its own colour table is not
  // read. Deeper images overwrite them below.
  memset(palette, 0, 6);
  memset(palette + 3, 255, 3);
  const int32_t start = R0MemFileTell(file);
  BmpHeader h;
  if (!ReadHeader(file, &h)) return nullptr;
  *width = h.width;
  *height = Rows(h);
  if (h.bits != 1 && h.bits != 4 && h.bits != 8) return nullptr;
  if (h.bits > 1) {
    // The palette follows the information header.
    const int entries = 1 << h.bits;
    uint8_t raw[256 * 4];
    R0MemFileSeek(file, int32_t(start + 14 + h.infoSize), 0);
    // The palette may not start beyond the pixel data, and the whole table of 16 or 256 entries
    // must be readable. The read's result is compared in bytes, not in entries.
    if (14 + int64_t(h.infoSize) > h.dataOffset ||
        R0MemFileRead(raw, 4, uint32_t(entries), file) != uint32_t(entries * 4))
      return nullptr;
    // File entries are blue, green, red and a spare byte; the division brings 0..255 down to
    // 0..63, the range that PR_WriteBMP8 multiplies back. 255 becomes 63 and is written as 252.
    for (int i = 0; i < entries; ++i)
      palette[i * 3] = raw[i * 4 + 2] / 4, palette[i * 3 + 1] = raw[i * 4 + 1] / 4, palette[i * 3 + 2] = raw[i * 4] / 4;
  }
  if (!SeekPixels(file, start, h)) return nullptr;

  PR_Surface surface = PR_AllocateSurface(h.width, Rows(h), D3DFMT_P8);
  int pitch = 0;
  uint8_t* bits = static_cast<uint8_t*>(PR_LockSurface(surface, &pitch));
  const uint32_t stored = uint32_t(StoredRow(h));
  uint8_t* row = static_cast<uint8_t*>(PR_MemAlloc(stored));
  // Either failure gives everything back; the surface is unlocked only if the lock gave a pointer.
  if (!bits || !row) {
    if (bits) PR_UnlockSurface(surface);
    PR_FreeSurface(surface);
    PR_MemFree(row);
    return nullptr;
  }
  // At 4 bits there are 2 pixels a byte and the mask is 15; at 1 bit, 8 pixels and mask 1. At 1
  // bit, pixel 10 is in byte 1 with shift (7 - 2) * 1 = 5.
  const int perByte = 8 / h.bits, mask = (1 << h.bits) - 1;
  for (int n = 0; n < Rows(h); ++n) {
    R0MemFileRead(row, 1, stored, file);
    uint8_t* out = bits + ImageRow(h, n) * pitch;
    for (int x = 0; x < h.width; ++x) {
      const int shift = (perByte - 1 - x % perByte) * h.bits;  // leftmost pixel in the high bits
      out[x] = uint8_t((row[x / perByte] >> shift) & mask);
    }
  }
  PR_MemFree(row);
  PR_UnlockSurface(surface);
  return surface;
}

// Writes the low byte first whatever the machine's own order: 1078 becomes 0x36, 0x04, 0, 0.
static void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

int PR_WriteBMP8(const char* path, PR_Surface surface, const uint8_t palette[768]) {
  const int width = PR_GetSurfaceWidth(surface), height = PR_GetSurfaceHeight(surface);
  FILE* out = fopen(path, "wb");
  if (!out) return 1;
  // Rounds up to a multiple of 4, so a width of 5 is stored as 8 bytes.
  const uint32_t stored = (uint32_t(width) + 3) & ~3u;
  uint8_t header[54] = {'B', 'M'};
  // 1078 is the 54 header bytes plus 256 palette entries of 4 bytes, which is where the pixels
  // start.
  PutU32(header + 2, 1078 + stored * uint32_t(height));
  PutU32(header + 10, 1078);
  PutU32(header + 14, 40);
  PutU32(header + 18, uint32_t(width));
  PutU32(header + 22, uint32_t(height));
  header[26] = 1;
  header[28] = 8;
  PutU32(header + 34, uint32_t(width * height));
  fwrite(header, 1, 54, out);
  for (int i = 0; i < 256; ++i) {
    const uint8_t entry[4] = {uint8_t(palette[i * 3 + 2] * 4), uint8_t(palette[i * 3 + 1] * 4),
                              uint8_t(palette[i * 3] * 4), 0};
    fwrite(entry, 1, 4, out);
  }
  int pitch = 0;
  const uint8_t* bits = static_cast<const uint8_t*>(PR_LockSurface(surface, &pitch));
  // Zeroed, so that the padding after each copied row is written as 0.
  uint8_t* row = static_cast<uint8_t*>(calloc(stored ? stored : 1, 1));
  // The height in the header is positive, so the last row must go out first. Only width bytes are
  // copied from each row, as the pitch may be larger.
  for (int y = height - 1; bits && row && y >= 0; --y) {
    memcpy(row, bits + y * pitch, size_t(width));
    fwrite(row, 1, stored, out);
  }
  free(row);
  if (bits) PR_UnlockSurface(surface);
  fclose(out);
  return 0;
}
