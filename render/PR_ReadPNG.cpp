// PNG files through libpng: every layout comes out as 8-bit R, G, B, A
// (palettes and low-depth grey expanded, 16-bit channels cut to 8, grey
// widened to RGB, alpha 255 where the file has none). libpng's errors
// longjmp back to png_jmpbuf, so the reading function keeps what it must
// free in a record, never in locals changed after the jump point.
#include "PR_Image.h"

#include "PR_Memory.h"
#include "R0MemFile.h"

#include <png.h>

namespace {

struct PngRead {
  png_structp png = nullptr;
  png_infop   info = nullptr;
  uint8_t*    pixels = nullptr;
};

// libpng's own handlers print; the reader only needs the jump back.
void LeaveOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemFile(png_structp png, png_bytep data, png_size_t size) {
  R0MemFile* file = static_cast<R0MemFile*>(png_get_io_ptr(png));
  if (R0MemFileRead(data, 1, uint32_t(size), file) != size) png_error(png, "file ends early");
}

// Deflate turns one byte into at most 1032; rows whose raw bytes the
// rest of the file cannot carry mean a damaged or forged size.
bool SizeHeld(png_structp png, png_infop info, R0MemFile* file) {
  const uint64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const uint64_t channels = png_get_channels(png, info), depth = png_get_bit_depth(png, info);
  const uint64_t raw = height * (1 + (width * channels * depth + 7) / 8);
  const uint64_t held = uint64_t(R0MemFileGetSize(file) - R0MemFileTell(file));
  return width * height * 4 <= 0x7FFFFFFF && raw <= held * 1032 + 1032;
}

void Decode(PngRead* r, R0MemFile* file, int* width, int* height) {
  png_set_read_fn(r->png, file, ReadFromMemFile);
  png_set_sig_bytes(r->png, 4);
  png_read_info(r->png, r->info);
  png_uint_32 w, h;
  int depth, colourType;
  png_get_IHDR(r->png, r->info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
  if (!SizeHeld(r->png, r->info, file)) return;
  if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) ||
      png_get_valid(r->png, r->info, PNG_INFO_tRNS))
    png_set_expand(r->png);
  if (depth == 16) png_set_strip_16(r->png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r->png);
  png_set_filler(r->png, 255, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  const png_size_t rowBytes = png_get_rowbytes(r->png, r->info);
  if (rowBytes != png_size_t(w) * 4) return;
  r->pixels = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(rowBytes * h)));
  if (!r->pixels) return;
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(r->png, r->pixels + y * rowBytes, nullptr);
  png_read_end(r->png, nullptr);
  *width = int(w);
  *height = int(h);
}

}  // namespace

uint8_t* PR_ReadPNG(R0MemFile* file, int* width, int* height) {
  uint8_t signature[4];
  if (!file || R0MemFileRead(signature, 1, 4, file) != 4 || png_sig_cmp(signature, 0, 4) != 0) return nullptr;
  PngRead r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, LeaveOnError, IgnoreWarning);
  if (!r.png) return nullptr;
  r.info = png_create_info_struct(r.png);
  if (r.info && setjmp(png_jmpbuf(r.png)) == 0) {
    uint8_t* pixels = nullptr;
    Decode(&r, file, width, height);
    pixels = r.pixels;
    r.pixels = nullptr;
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    return pixels;
  }
  PR_MemFree(r.pixels);  // after an error inside libpng
  png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
  return nullptr;
}
