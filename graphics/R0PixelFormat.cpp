// Pixel formats: masks, shifts and the scales between each channel's width
// and 8 bits. Values are truncated both ways. The scales are applied as
// exact fractions (channel maximum over 255): a double scale such as 31/255
// times 255 comes out just under 31 in the x87's wider registers, and white
// would lose its last step.
#include "R0PixelFormat.h"

#include "R0PixelCodec.h"

#include <cstring>

namespace {
// Turns single pixels into channel values from 0 to 255 and back, driven by one table of masks and
// shifts. R0PixelRead and R0PixelWrite do the integer work; the float forms, the texture pixels,
// the grey value and the colour conversion all go through them. A format past the table, or row 0
// with its empty masks, reads as black with alpha -1 and writes nothing. The texture calls hold a
// lock just for the one pixel.
constexpr R0PixelFormatRow::Channel None = {0, 0};
constexpr R0PixelFormatRow::Channel Bits(uint32_t mask, uint32_t shift) { return {mask, shift}; }
}  // namespace

// The row index is the format number, so the rows must keep their order. The one-byte rows give
// all four channels the same mask, so their single byte reads as red, green, blue and alpha alike.
static const R0PixelFormatRow kFormats[R0_PIXEL_FORMAT_COUNT] = {
    {0, 0, {None, None, None, None}},
    {1, 0, {Bits(0xFF, 0), Bits(0xFF, 0), Bits(0xFF, 0), Bits(0xFF, 0)}},
    {2, 0, {Bits(0xF800, 11), Bits(0x07E0, 5), Bits(0x001F, 0), None}},
    {2, 0, {Bits(0x7C00, 10), Bits(0x03E0, 5), Bits(0x001F, 0), None}},
    {2, 0, {Bits(0xF800, 11), Bits(0x07C0, 6), Bits(0x003E, 1), Bits(0x1, 0)}},
    {2, 0, {Bits(0x7C00, 10), Bits(0x03E0, 5), Bits(0x001F, 0), Bits(0x8000, 15)}},
    {2, 0, {Bits(0x0F00, 8), Bits(0x00F0, 4), Bits(0x000F, 0), Bits(0xF000, 12)}},  // as A4R4G4B4 keeps them
    {3, 0, {Bits(0xFF0000, 16), Bits(0xFF00, 8), Bits(0xFF, 0), None}},
    {4, 0, {Bits(0xFF0000, 16), Bits(0xFF00, 8), Bits(0xFF, 0), Bits(0xFF000000, 24)}},
    {1, 0, {Bits(0xFF, 0), Bits(0xFF, 0), Bits(0xFF, 0), Bits(0xFF, 0)}},
    {4, 0, {Bits(0xFF, 0), Bits(0xFF00, 8), Bits(0xFF0000, 16), Bits(0xFF000000, 24)}},
    {4, 0, {Bits(0xFF00, 8), Bits(0xFF0000, 16), Bits(0xFF000000, 24), Bits(0xFF, 0)}},
    {4, 0, {Bits(0xFF000000, 24), Bits(0xFF0000, 16), Bits(0xFF00, 8), Bits(0xFF, 0)}},
};

const R0PixelFormatRow* R0PixelFormatGet(uint32_t format) {
  return format < R0_PIXEL_FORMAT_COUNT ? &kFormats[format] : nullptr;
}

void R0PixelRead(uint32_t format, const void* pixel, int* r, int* g, int* b, int* a) {
  const R0PixelFormatRow* row = R0PixelFormatGet(format);
  int* out[4] = {r, g, b, a};
  const uint32_t value = row ? R0PixelCodecLoad(row->bytesPerPixel, static_cast<const uint8_t*>(pixel)) : 0;
  for (int i = 0; i < 4; ++i) {
    if (!out[i]) continue;
    // A missing channel has mask 0 and must not reach the division. A 5-bit 16 reads as 16 * 255 /
    // 31 = 131, while 131 is written as 131 * 31 / 255 = 15, so reading and writing back can lose
    // a step.
    const R0PixelFormatRow::Channel& c = row ? row->channels[i] : None;
    *out[i] = c.mask ? int(((value & c.mask) >> c.shift) * 255 / (c.mask >> c.shift)) : (i == 3 ? -1 : 0);
  }
}

void R0PixelWrite(uint32_t format, void* pixel, int r, int g, int b, int a) {
  const R0PixelFormatRow* row = R0PixelFormatGet(format);
  if (!row || !row->bytesPerPixel) return;
  uint8_t* p = static_cast<uint8_t*>(pixel);
  // A format without alpha hands back -1 here, which the loop below skips as negative.
  if (a == -1) R0PixelRead(format, pixel, nullptr, nullptr, nullptr, &a);
  if (row->bytesPerPixel == 1) {
    p[0] = uint8_t(a < 0 ? 0 : a);  // a one-byte pixel holds alpha alone
    return;
  }
  if (row->bytesPerPixel == 3) {
    p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
    return;
  }
  const int values[4] = {r, g, b, a};
  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) {
    const R0PixelFormatRow::Channel& c = row->channels[i];
    // The division is done before the shift: red 127 in 5 bits is 127 * 31 / 255 = 15, stored as
    // 0x7800. The last mask keeps a value above 255 from spilling into the neighbouring channel.
    if (c.mask && values[i] >= 0) packed |= (uint32_t(values[i]) * (c.mask >> c.shift) / 255 << c.shift) & c.mask;
  }
  if (row->bytesPerPixel == 2) p[0] = uint8_t(packed), p[1] = uint8_t(packed >> 8);
  else memcpy(p, &packed, 4);
}

void R0PixelReadColor(float colour[4], const void* pixel, uint32_t format) {
  int c[4];
  R0PixelRead(format, pixel, &c[0], &c[1], &c[2], &c[3]);
  for (int i = 0; i < 4; ++i) colour[i] = float(c[i]) / 255.0f;
}

// Fractions are dropped, so 0.5 becomes 127. The pixel keeps its own alpha only when the scaled
// alpha comes to exactly -1; an alpha of -1.0 becomes -255 and is stored as 0.
void R0PixelWriteColor(const float colour[4], void* pixel, uint32_t format) {
  R0PixelWrite(format, pixel, int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255),
               int(colour[3] * 255));
}

// Pixel (x, y) of a lock, or null outside it.
static uint8_t* At(const R0SurfaceLock& lock, int x, int y) {
  const R0PixelFormatRow* row = R0PixelFormatGet(lock.pixelFormat);
  if (!lock.bits || !row || x < 0 || y < 0 || x >= lock.width || y >= lock.height) return nullptr;
  return lock.bits + y * lock.pitch + x * row->bytesPerPixel;
}

int R0TextureGetPixel(R0TextureHandle handle, int x, int y, float colour[4]) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 1;
  const uint8_t* pixel = At(lock, x, y);
  if (pixel) R0PixelReadColor(colour, pixel, lock.pixelFormat);
  // Reached for a point outside the texture too, so the lock is given back either way; colour is
  // then left untouched.
  R0TextureUnlock(&lock);
  return pixel ? 0 : 1;
}

int R0TextureSetPixel(R0TextureHandle handle, int x, int y, const float colour[4]) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 1;
  uint8_t* pixel = At(lock, x, y);
  if (pixel) R0PixelWriteColor(colour, pixel, lock.pixelFormat);
  R0TextureUnlock(&lock);
  return pixel ? 0 : 1;
}

void R0PixelConvertColor(uint32_t format, const float colour[4], int* r, int* g, int* b) {
  // Four bytes hold the widest pixel, and the zeros give a defined result where the format writes
  // nothing. A red of 0.5 goes in as 127, is kept as 15 in 5 bits and comes back as 123.
  uint8_t scratch[4] = {};
  R0PixelWriteColor(colour, scratch, format);
  R0PixelRead(format, scratch, r, g, b, nullptr);
}

int R0PixelGetGrey(uint32_t format, const void* pixel) {
  int r, g, b;
  R0PixelRead(format, pixel, &r, &g, &b, nullptr);
  return (r + g + b) / 3;
}

bool R0PixelIsZero(uint32_t format, const void* pixel) {
  const uint8_t* p = static_cast<const uint8_t*>(pixel);
  // All bytes count, alpha included, so opaque black in a 32-bit format is not zero. An unknown
  // format has no bytes and gives true.
  const uint32_t bytes = R0PixelFormatGetBytes(format);
  for (uint32_t i = 0; i < bytes; ++i)
    if (p[i]) return false;
  return true;
}

uint32_t R0PixelFormatGetBytes(uint32_t format) {
  const R0PixelFormatRow* row = R0PixelFormatGet(format);
  return row ? row->bytesPerPixel : 0;
}
