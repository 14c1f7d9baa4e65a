// JPEG files of textures: a rectangle of level 0, each pixel read through
// its pixel format into red, green and blue, compressed at the set quality.
#include "R0PixelFormat.h"
#include "R0Texture.h"

#include "R0File.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <csetjmp>

#include <jpeglib.h>

static int s_quality = 80;

int R0TextureSetJPEGQuality(int, int quality) {
  if (quality < 5 || quality > 100) return 1;
  s_quality = quality;
  return 0;
}

namespace {
struct ErrorExit {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void Leave(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->jump, 1); }

struct Rect {
  int x, y, width, height;
};

// Negative starts become 0, starts past the end end - 1, a size of 0 or one
// running past the edge the rest of the texture.
Rect Clamp(const R0SurfaceLock& lock, int x, int y, int width, int height) {
  Rect r;
  r.x = x < 0 ? 0 : x >= lock.width ? lock.width - 1 : x;
  r.y = y < 0 ? 0 : y >= lock.height ? lock.height - 1 : y;
  r.width = width <= 0 || width > lock.width - r.x ? lock.width - r.x : width;
  r.height = height <= 0 || height > lock.height - r.y ? lock.height - r.y : height;
  return r;
}
}  // namespace

// The compressed file in a libjpeg buffer (freed by the caller with free),
// or null when the rectangle cannot be compressed.
static unsigned char* Compress(const R0SurfaceLock& lock, const Rect& r, unsigned long* size,
                               JSAMPLE* row) {
  jpeg_compress_struct cinfo;
  ErrorExit error;
  cinfo.err = jpeg_std_error(&error.pub);
  error.pub.error_exit = Leave;
  unsigned char* out = nullptr;
  *size = 0;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    free(out);
    return nullptr;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, size);
  cinfo.image_width = JDIMENSION(r.width);
  cinfo.image_height = JDIMENSION(r.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, s_quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const uint32_t bytes = R0PixelFormatGet(lock.pixelFormat)->bytesPerPixel;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint8_t* pixel = lock.bits + y * lock.pitch + r.x * bytes;
    for (int x = 0; x < r.width; ++x, pixel += bytes) {
      int red, green, blue;
      R0PixelRead(lock.pixelFormat, pixel, &red, &green, &blue, nullptr);
      row[x * 3] = JSAMPLE(red), row[x * 3 + 1] = JSAMPLE(green), row[x * 3 + 2] = JSAMPLE(blue);
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return out;
}

int R0SurfaceSaveJPEG(const R0SurfaceLock* lock, uint32_t location, const R0String* name, int x, int y, int width,
                      int height) {
  const R0PixelFormatRow* format = R0PixelFormatGet(lock->pixelFormat);
  if (!lock->bits || !format || !format->bytesPerPixel || lock->width <= 0 || lock->height <= 0) return 1;
  const Rect r = Clamp(*lock, x, y, width, height);
  JSAMPLE* row = static_cast<JSAMPLE*>(malloc(size_t(r.width) * 3));
  unsigned long size = 0;
  unsigned char* jpeg = row ? Compress(*lock, r, &size, row) : nullptr;
  R0File* file = jpeg ? R0FileOpen(location, name, R0_FILE_CREATE) : nullptr;
  int result = 1;
  if (file) {
    result = R0FileWrite(file, jpeg, uint32_t(size), 1) == 1 ? 0 : 1;
    R0FileClose(file);
  }
  free(jpeg);
  free(row);
  return result;
}

int R0TextureSaveJPEG(R0TextureHandle handle, uint32_t location, const R0String* name, int x, int y, int width,
                      int height) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 1;
  const int result = R0SurfaceSaveJPEG(&lock, location, name, x, y, width, height);
  R0TextureUnlock(&lock);
  return result;
}
