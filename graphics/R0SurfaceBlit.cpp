// Rectangle copies between locked surfaces of any pixel formats. The 1:1
// copy walks the source left to right, top to bottom, and may mirror the
// destination; stretched copies tile or scale with a bilinear mix whose
// sample positions advance in single precision, stored at every step so
// that the x87's wider registers do not change which pixels are sampled.
#include "R0SurfaceBlit.h"

#include "R0PixelCodec.h"
#include "R0PixelFormat.h"
#include "R0PixelMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static float Single(float value) {
  volatile float stored = value;
  return stored;
}

static uint32_t BytesOf(uint32_t format) {
  const R0PixelFormatRow* row = R0PixelFormatGet(format);
  return row ? row->bytesPerPixel : 0;
}

// The mask byte at (x, y) of the map; outside the map nothing is copied.
static uint8_t MaskAt(const R0PixelMap* mask, int x, int y) {
  if (x < 0 || y < 0 || uint32_t(x) >= mask->width || uint32_t(y) >= mask->height || !mask->data) return 0;
  return mask->data[uint32_t(y) * mask->stride + uint32_t(x) * (mask->bitsPerPixel / 8)];
}

static bool IsPlainCopy(uint32_t sourceFormat, uint32_t destinationFormat) {
  const uint32_t flags = R0SurfaceGetBlitFlags();
  return sourceFormat == destinationFormat && ((flags >> 8) & 0xFF) == 2 && ((flags >> 16) & 0xFF) == 1;
}

namespace {

// What a row copy needs, chosen once for the whole copy.
struct RowCopy {
  const R0PixelCodec* source;
  const R0PixelCodec* destination;
  R0BlendState state;
  uint32_t mode;
  // The mask's row under the copied row (null: no mask), the mask column of
  // the row's first pixel, the mask's width and its bytes per pixel.
  const uint8_t* maskRow;
  int maskFirst, maskWidth, maskBytes;
};

// One source pixel blended into the destination pixel; mode 1 (replace)
// reads nothing of the destination.
template <uint32_t SourceBytes, uint32_t Bytes, bool Replace>
R0_PIXEL_INLINE void BlendPixel(const R0PixelCodecView& source, const R0PixelCodecView& destination, const R0BlendState& state,
                       uint32_t mode, const uint8_t* from, uint8_t* to, int maskByte, bool masked) {
  int given[4], under[4] = {0, 0, 0, -1}, out[4];
  R0PixelCodecRead<SourceBytes>(source, from, given);
  if (!Replace) R0PixelCodecRead<Bytes>(destination, to, under);
  R0BlendChannels(state, Replace ? 1 : mode, given[3], given[0], given[1], given[2], under, destination.mask[3] != 0,
                  maskByte, masked, out);
  R0PixelCodecWrite<Bytes>(destination, to, out[0], out[1], out[2], out[3]);
}

// width pixels of one row, the destination stepping step bytes a pixel.
template <uint32_t SourceBytes, uint32_t Bytes, bool Replace>
void CopyRow(const RowCopy& k, const uint8_t* from, uint8_t* to, int step, int width) {
  const R0PixelCodecView source(*k.source), destination(*k.destination);
  const R0BlendState state = k.state;
  const uint32_t mode = k.mode;
  if (!k.maskRow) {
    for (int column = 0; column < width; ++column, from += SourceBytes, to += step)
      BlendPixel<SourceBytes, Bytes, Replace>(source, destination, state, mode, from, to, 0, false);
    return;
  }
  const uint8_t* maskRow = k.maskRow;
  const int maskFirst = k.maskFirst, maskWidth = k.maskWidth, maskBytes = k.maskBytes;
  for (int column = 0; column < width; ++column, from += SourceBytes, to += step) {
    const int x = maskFirst + column;
    const int maskByte = x >= 0 && x < maskWidth ? maskRow[x * maskBytes] : 0;
    if (maskByte) BlendPixel<SourceBytes, Bytes, Replace>(source, destination, state, mode, from, to, maskByte, true);
  }
}

using RowCopyFn = void (*)(const RowCopy&, const uint8_t*, uint8_t*, int, int);

// Same formats under the plain flags: the source's bytes as they are
// through the mask (a round trip through 8-bit channels would lose the low
// bits of narrow ones).
template <uint32_t Bytes> void CopyRawRow(const RowCopy& k, const uint8_t* from, uint8_t* to, int step, int width) {
  for (int column = 0; column < width; ++column, from += Bytes, to += step) {
    const int x = k.maskFirst + column;
    if (!k.maskRow || (x >= 0 && x < k.maskWidth && k.maskRow[x * k.maskBytes])) memcpy(to, from, Bytes);
  }
}

RowCopyFn PickRawRow(uint32_t bytes) {
  switch (bytes) {
    case 1: return CopyRawRow<1>;
    case 2: return CopyRawRow<2>;
    case 3: return CopyRawRow<3>;
    default: return CopyRawRow<4>;
  }
}

template <uint32_t SourceBytes, bool Replace> RowCopyFn PickRowTo(uint32_t bytes) {
  switch (bytes) {
    case 1: return CopyRow<SourceBytes, 1, Replace>;
    case 2: return CopyRow<SourceBytes, 2, Replace>;
    case 3: return CopyRow<SourceBytes, 3, Replace>;
    default: return CopyRow<SourceBytes, 4, Replace>;
  }
}

template <bool Replace> RowCopyFn PickRowFrom(uint32_t sourceBytes, uint32_t bytes) {
  switch (sourceBytes) {
    case 1: return PickRowTo<1, Replace>(bytes);
    case 2: return PickRowTo<2, Replace>(bytes);
    case 3: return PickRowTo<3, Replace>(bytes);
    default: return PickRowTo<4, Replace>(bytes);
  }
}

// The row copy between the two formats under the blit state now; false
// when either format has no pixels.
bool PrepareRows(uint32_t sourceFormat, uint32_t destinationFormat, RowCopy* k, RowCopyFn* fn) {
  k->source = R0PixelCodecGet(sourceFormat), k->destination = R0PixelCodecGet(destinationFormat);
  if (!k->source || !k->destination || !k->source->bytes || !k->destination->bytes) return false;
  k->state = R0SurfaceGetBlendState();
  k->mode = (k->state.flags >> 16) & 0xFF;
  k->maskRow = nullptr;
  k->maskFirst = k->maskWidth = k->maskBytes = 0;
  const bool replace = k->mode == 1;
  *fn = replace ? PickRowFrom<true>(k->source->bytes, k->destination->bytes)
                : PickRowFrom<false>(k->source->bytes, k->destination->bytes);
  return true;
}

// Replacing colours through tables of source bytes: when every channel the
// destination keeps follows one whole byte of the source pixel (8-bit
// channels, an alpha that is the source's, its inverse, its on/off or a
// constant), each destination pixel is four table entries or'ed together.
struct ByteTables {
  uint32_t entries[4][256];
  uint32_t constant;
};

// The byte of the loaded source value that holds the channel, or -1.
int WholeByte(const R0PixelCodec& c, int channel) {
  const uint32_t mask = c.mask[channel], shift = c.shift[channel];
  return mask && mask >> shift == 0xFF && shift % 8 == 0 ? int(shift / 8) : -1;
}

bool BuildByteTables(const R0PixelCodec& source, const R0PixelCodec& destination, uint32_t operation, ByteTables* t) {
  memset(t, 0, sizeof *t);
  for (int i = 0; i < 3; ++i) {
    const int byte = WholeByte(source, i);
    if (byte < 0) return false;
    for (uint32_t v = 0; v < 256; ++v) t->entries[byte][v] |= destination.fromByte[i][v];
  }
  if (!destination.mask[3]) return true;
  // The alpha operation over o (the source alpha, 255 without one) with
  // the 255 that replacing leaves.
  auto alphaOf = [operation](uint32_t o) -> int {
    switch (operation) {
      case 2: case 6: return int(o);
      case 3: return 255 - int(o);
      case 4: return o == 0 ? 0 : 255;
      default: return 255;
    }
  };
  if (operation == 7) return false;  // the grey of all three channels
  const int byte = source.mask[3] ? WholeByte(source, 3) : -1;
  if (source.mask[3] && byte < 0) return false;
  if (byte < 0) {
    t->constant = destination.fromByte[3][alphaOf(255)];
    return true;
  }
  for (uint32_t v = 0; v < 256; ++v) t->entries[byte][v] |= destination.fromByte[3][alphaOf(v)];
  return true;
}

template <uint32_t SourceBytes, uint32_t Bytes>
void ReplaceRowByTables(const ByteTables& t, const uint8_t* from, uint8_t* to, int step, int width) {
  const uint32_t* e = t.entries[0];  // one base: the four tables lie end to end
  const uint32_t constant = t.constant;
  auto convert = [e, constant](const uint8_t* pixel) {
    const uint32_t v = R0PixelCodecLoad(SourceBytes, pixel);
    uint32_t packed = e[v & 0xFF] | e[256 + ((v >> 8) & 0xFF)] | e[512 + ((v >> 16) & 0xFF)] | constant;
    if (SourceBytes == 4) packed |= e[768 + (v >> 24)];
    return packed;
  };
  int column = 0;
  if (Bytes == 2 && step == 2) {
    // Left to right: two narrow pixels a store.
    for (; column + 1 < width; column += 2, from += 2 * SourceBytes, to += 4) {
      const uint32_t pair = (convert(from) & 0xFFFF) | convert(from + SourceBytes) << 16;
      memcpy(to, &pair, 4);
    }
  }
  for (; column < width; ++column, from += SourceBytes, to += step) {
    const uint32_t packed = convert(from);
    if (Bytes == 2) {
      const uint16_t narrow = uint16_t(packed);
      memcpy(to, &narrow, 2);
    } else {
      memcpy(to, &packed, 4);
    }
  }
}

using TableRowFn = void (*)(const ByteTables&, const uint8_t*, uint8_t*, int, int);

// The table row for a replacing copy between the formats, or null where
// the tables cannot stand for the blend (or would cost more than they save).
TableRowFn PickTableRow(const RowCopy& k, int pixels, ByteTables* t) {
  const uint32_t sourceBytes = k.source->bytes, bytes = k.destination->bytes;
  if (k.mode != 1 || pixels < 1024 || (sourceBytes != 3 && sourceBytes != 4) || (bytes != 2 && bytes != 4)) return nullptr;
  if (!BuildByteTables(*k.source, *k.destination, (k.state.flags >> 8) & 0xFF, t)) return nullptr;
  if (sourceBytes == 3) return bytes == 2 ? ReplaceRowByTables<3, 2> : ReplaceRowByTables<3, 4>;
  return bytes == 2 ? ReplaceRowByTables<4, 2> : ReplaceRowByTables<4, 4>;
}

// Points the row copy at the mask's row y; false when no pixel of the row
// can pass (outside the map, or a map without data).
bool MaskRow(RowCopy* k, const R0PixelMap* mask, int firstColumn, int y) {
  if (!mask) return true;
  if (y < 0 || uint32_t(y) >= mask->height || !mask->data) return false;
  k->maskRow = mask->data + uint32_t(y) * mask->stride;
  k->maskFirst = firstColumn;
  k->maskWidth = int(mask->width);
  k->maskBytes = int(mask->bitsPerPixel / 8);
  return true;
}

}  // namespace

void R0SurfaceBlit(const uint8_t* source, int sourcePitch, uint32_t sourceFormat, int width, int height, int x, int y,
                   uint8_t* destination, int destinationPitch, uint32_t destinationFormat, int destinationWidth,
                   int destinationHeight, int toX, int toY, const R0PixelMap* mask, int maskX, int maskY) {
  const uint32_t sourceBytes = BytesOf(sourceFormat), bytes = BytesOf(destinationFormat);
  if (!source || !destination || !sourceBytes || !bytes) return;
  RowCopy k;
  RowCopyFn copyRow;
  if (!PrepareRows(sourceFormat, destinationFormat, &k, &copyRow)) return;
  const uint32_t flags = k.state.flags;
  const bool mirrorX = flags & R0_BLIT_MIRROR_X, mirrorY = flags & R0_BLIT_MIRROR_Y;
  const bool plain = IsPlainCopy(sourceFormat, destinationFormat) && !mirrorX && !mirrorY;
  if (plain) copyRow = PickRawRow(bytes);
  const uint8_t* start = source + y * sourcePitch + x * int(sourceBytes);
  const int firstColumn = mirrorX ? destinationWidth - toX - 1 : toX, columnStep = mirrorX ? -1 : 1;
  const int firstRow = mirrorY ? destinationHeight - toY - 1 : toY, rowStep = mirrorY ? -1 : 1;
  static ByteTables s_tables;  // 4 KB: kept off the stack
  const TableRowFn tableRow = plain || mask ? nullptr : PickTableRow(k, width * height, &s_tables);
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = start + row * sourcePitch;
    uint8_t* to = destination + (firstRow + row * rowStep) * destinationPitch;
    if (tableRow) {
      tableRow(s_tables, from, to + firstColumn * int(bytes), columnStep * int(bytes), width);
      continue;
    }
    if (plain && !mask) {
      memcpy(to + toX * int(bytes), from, size_t(width) * bytes);
      continue;
    }
    if (!MaskRow(&k, mask, toX - maskX, toY - maskY + row)) continue;
    copyRow(k, from, to + firstColumn * int(bytes), columnStep * int(bytes), width);
  }
}

bool R0SurfaceClipCopy(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight, int* x, int* y,
                       int* width, int* height, int* toX, int* toY) {
  if (*width == 0 || *height == 0) *width = sourceWidth, *height = sourceHeight;
  if (*x > sourceWidth || *y > sourceHeight || *x + *width < 0 || *y + *height < 0 || *toX > destinationWidth ||
      *toY > destinationHeight || *toX + *width < 0 || *toY + *height < 0)
    return false;
  if (*x < 0) *toX -= *x, *width += *x, *x = 0;
  if (*y < 0) *toY -= *y, *height += *y, *y = 0;
  if (*toX < 0) *x -= *toX, *width += *toX, *toX = 0;
  if (*toY < 0) *y -= *toY, *height += *toY, *toY = 0;
  *width = std::min({*width, sourceWidth - *x, destinationWidth - *toX});
  *height = std::min({*height, sourceHeight - *y, destinationHeight - *toY});
  return *width > 0 && *height > 0;
}

void R0SurfaceCopy(const R0BlitSurface& source, int x, int y, int width, int height, const R0BlitSurface& destination,
                   int toX, int toY, const R0PixelMap* mask, int maskX, int maskY) {
  if (!R0SurfaceClipCopy(source.width, source.height, destination.width, destination.height, &x, &y, &width, &height,
                         &toX, &toY))
    return;
  R0SurfaceBlit(source.bits, source.pitch, source.format, width, height, x, y, destination.bits, destination.pitch,
                destination.format, destination.width, destination.height, toX, toY, mask, maskX, maskY);
}

static const uint8_t* PixelAt(const R0BlitSurface& surface, int x, int y, uint32_t bytes) {
  return surface.bits + y * surface.pitch + x * int(bytes);
}

static void Tile(const R0BlitSurface& source, int x, int y, int width, int height, const R0BlitSurface& destination,
                 int toX, int toY, int toWidth, int toHeight, const R0PixelMap* mask, int maskX, int maskY) {
  if (toX >= destination.width || toY >= destination.height || toX + toWidth <= 0 || toY + toHeight <= 0) return;
  if (x >= source.width || y >= source.height || x + width <= 0 || y + height <= 0) return;
  x = std::max(x, 0), y = std::max(y, 0);
  // The tile stays inside the source whatever the caller asked.
  width = std::min(width, source.width - x), height = std::min(height, source.height - y);
  if (toX < 0) toWidth += toX, toX = 0;
  if (toY < 0) toHeight += toY, toY = 0;
  toWidth = std::min(toWidth, destination.width - toX), toHeight = std::min(toHeight, destination.height - toY);
  if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return;
  const bool phase = R0SurfaceGetBlitFlags() & R0_BLIT_TILE_PHASE;
  const int phaseX = phase ? toX % width : 0, phaseY = phase ? toY % height : 0;
  RowCopy k;
  RowCopyFn copyRow;
  if (!PrepareRows(source.format, destination.format, &k, &copyRow)) return;
  const uint32_t sourceBytes = k.source->bytes, bytes = k.destination->bytes;
  for (int j = 0; j < toHeight; ++j) {
    if (!MaskRow(&k, mask, toX - maskX, toY - maskY + j)) continue;
    const uint8_t* row = PixelAt(source, 0, y + (phaseY + j) % height, sourceBytes);
    uint8_t* to = const_cast<uint8_t*>(PixelAt(destination, toX, toY + j, bytes));
    // The row in runs of whole or partial source rows.
    for (int i = 0; i < toWidth;) {
      const int from = (phaseX + i) % width, run = std::min(width - from, toWidth - i);
      k.maskFirst = toX - maskX + i;
      copyRow(k, row + (x + from) * int(sourceBytes), to + i * int(bytes), int(bytes), run);
      i += run;
    }
  }
}

// The clipping of a scaled copy; false when nothing is left to copy.
struct ScaledRects {
  int x, y, width, height, toX, toY, toWidth, toHeight;
};

static bool ClipScaled(ScaledRects& r, int sourceWidth, int sourceHeight, int destinationWidth,
                       int destinationHeight) {
  if (r.x >= sourceWidth || r.y >= sourceHeight || r.x + r.width <= 0 || r.y + r.height <= 0 ||
      r.toX >= destinationWidth || r.toY >= destinationHeight || r.toX + r.toWidth <= 0 || r.toY + r.toHeight <= 0)
    return false;
  const float scaleX = Single(float(r.toWidth) / float(r.width)), scaleY = Single(float(r.toHeight) / float(r.height));
  if (r.x < 0) {
    r.toX = int(float(r.toX) - float(r.x) * scaleX);
    r.toWidth = int(float(r.toWidth) + float(r.x) * scaleX);
    r.width += r.x, r.x = 0;
  }
  if (r.y < 0) {
    r.toY = int(float(r.toY) - float(r.y) * scaleY);
    r.toHeight = int(float(r.toHeight) + float(r.y) * scaleY);
    r.height += r.y, r.y = 0;
  }
  if (r.x + r.width > sourceWidth) {
    const int excess = r.x + r.width - sourceWidth;
    r.width = sourceWidth - r.x;
    r.toWidth = int(float(r.toWidth) - float(excess) * scaleX);
  }
  if (r.y + r.height > sourceHeight) {
    const int excess = r.y + r.height - sourceHeight;
    r.height = sourceHeight - r.y;
    r.toHeight = int(float(r.toHeight) - float(excess) * scaleY);
  }
  if (r.toX + r.toWidth > destinationWidth) {
    r.width = int(float(r.width) - float(r.toX + r.toWidth - destinationWidth) / scaleX);
    r.toWidth = destinationWidth - r.toX;
  }
  if (r.toY + r.toHeight > destinationHeight) {
    r.height = int(float(r.height) - float(r.toY + r.toHeight - destinationHeight) / scaleY);
    r.toHeight = destinationHeight - r.toY;
  }
  if (r.toX < 0) {
    r.x = int(float(r.x) - float(r.toX) / scaleX);
    r.width = int(float(r.width) + float(r.toX) / scaleX);
    r.toWidth += r.toX, r.toX = 0;
  }
  if (r.toY < 0) {
    r.y = int(float(r.y) - float(r.toY) / scaleY);
    r.height = int(float(r.height) + float(r.toY) / scaleY);
    r.toHeight += r.toY, r.toY = 0;
  }
  // Truncation may leave a pixel over either edge.
  r.width = std::min(r.width, sourceWidth - r.x), r.height = std::min(r.height, sourceHeight - r.y);
  r.toWidth = std::min(r.toWidth, destinationWidth - r.toX), r.toHeight = std::min(r.toHeight, destinationHeight - r.toY);
  return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.toWidth > 0 && r.toHeight > 0;
}

// Equal ends give themselves exactly: the sum of the two products can fall
// a hair short of a whole number, and an opaque 255 must not become 254.
static int Lerp(int a, int b, float t) { return a == b ? a : int(float(a) * (1 - t) + float(b) * t); }

// The bilinear mix of four pixels into channels r, g, b, a (a -1: none).
static void MixPixels(uint32_t format, const uint8_t* const p[4], float fx, float fy, int out[4], uint8_t raw[4]) {
  const uint32_t bytes = BytesOf(format);
  if (bytes == 4) {
    for (int i = 0; i < 4; ++i)
      raw[i] = uint8_t(Lerp(Lerp(p[0][i], p[1][i], fx), Lerp(p[2][i], p[3][i], fx), fy));
    out[0] = raw[2], out[1] = raw[1], out[2] = raw[0], out[3] = raw[3];  // alpha, red, green, blue from the top
    return;
  }
  if (bytes == 2) {
    int c[4][4];
    for (int k = 0; k < 4; ++k) R0PixelRead(format, p[k], &c[k][0], &c[k][1], &c[k][2], &c[k][3]);
    for (int i = 0; i < 4; ++i)
      out[i] = c[0][i] < 0 ? -1 : Lerp(Lerp(c[0][i], c[1][i], fx), Lerp(c[2][i], c[3][i], fx), fy);
    return;
  }
  // One- and three-byte pixels take the nearest pixel unmixed.
  R0PixelRead(format, p[0], &out[0], &out[1], &out[2], &out[3]);
}

static void Scale(const R0BlitSurface& source, ScaledRects r, const R0BlitSurface& destination,
                  const R0PixelMap* mask, int maskX, int maskY) {
  if (!ClipScaled(r, source.width, source.height, destination.width, destination.height)) return;
  const float scaleX = Single(float(r.toWidth) / float(r.width)), scaleY = Single(float(r.toHeight) / float(r.height));
  const float stepX = Single(1 / scaleX), stepY = Single(1 / scaleY);
  const float startX = Single(Single(std::floor(Single(float(r.x) * scaleX))) * stepX);
  const float startY = Single(Single(std::floor(Single(float(r.y) * scaleY))) * stepY);
  const uint32_t sourceBytes = BytesOf(source.format), bytes = BytesOf(destination.format);
  const bool plain = IsPlainCopy(source.format, destination.format);
  const int lastX = r.x + r.width - 1, lastY = r.y + r.height - 1;
  float sy = startY;
  for (int j = 0; j < r.toHeight; ++j, sy = Single(sy + stepY)) {
    const int y0 = std::clamp(int(sy), r.y, lastY), y1 = y0 < lastY ? y0 + 1 : y0;
    const float fy = Single(sy - float(int(sy)));
    float sx = startX;
    for (int i = 0; i < r.toWidth; ++i, sx = Single(sx + stepX)) {
      const uint8_t maskByte = mask ? MaskAt(mask, r.toX - maskX + i, r.toY - maskY + j) : 0;
      if (mask && maskByte == 0) continue;
      const int x0 = std::clamp(int(sx), r.x, lastX), x1 = x0 < lastX ? x0 + 1 : x0;
      const float fx = Single(sx - float(int(sx)));
      const uint8_t* p[4] = {PixelAt(source, x0, y0, sourceBytes), PixelAt(source, x1, y0, sourceBytes),
                             PixelAt(source, x0, y1, sourceBytes), PixelAt(source, x1, y1, sourceBytes)};
      int c[4];
      uint8_t raw[4];
      MixPixels(source.format, p, fx, fy, c, raw);
      uint8_t* to = const_cast<uint8_t*>(PixelAt(destination, r.toX + i, r.toY + j, bytes));
      if (plain && sourceBytes == 4) memcpy(to, raw, 4);
      else if (plain) R0PixelWrite(destination.format, to, c[0], c[1], c[2], c[3]);
      else R0PixelBlend(c[3], c[0], c[1], c[2], destination.format, to, maskByte, mask != nullptr);
    }
  }
}

void R0SurfaceStretchCopy(const R0BlitSurface& source, int x, int y, int width, int height,
                          const R0BlitSurface& destination, int toX, int toY, int toWidth, int toHeight,
                          const R0PixelMap* mask, int maskX, int maskY) {
  if (!BytesOf(source.format) || !BytesOf(destination.format) || !source.bits || !destination.bits) return;
  if (width == 0 || height == 0) width = source.width, height = source.height;
  const bool tile = R0SurfaceGetBlitFlags() & R0_BLIT_TILE;
  if (toWidth == 0 || toHeight == 0 || (toWidth == width && toHeight == height && !tile)) {
    R0SurfaceCopy(source, x, y, width, height, destination, toX, toY, mask, maskX, maskY);
    return;
  }
  if (tile) Tile(source, x, y, width, height, destination, toX, toY, toWidth, toHeight, mask, maskX, maskY);
  else Scale(source, {x, y, width, height, toX, toY, toWidth, toHeight}, destination, mask, maskX, maskY);
}

// Texture copies: both textures locked (once when they are the same).
template <typename Copy> static int WithLocks(R0TextureHandle source, R0TextureHandle destination, Copy copy) {
  R0SurfaceLock from, to;
  if (R0TextureLock(source, &from) != 0) return 1;
  if (destination != source && R0TextureLock(destination, &to) != 0) {
    R0TextureUnlock(&from);
    return 1;
  }
  const R0SurfaceLock& target = destination == source ? from : to;
  copy(R0BlitSurface{from.bits, from.pitch, from.width, from.height, from.pixelFormat},
       R0BlitSurface{target.bits, target.pitch, target.width, target.height, target.pixelFormat});
  if (destination != source) R0TextureUnlock(&to);
  R0TextureUnlock(&from);
  return 0;
}

int R0TextureBlit(R0TextureHandle source, int x, int y, int width, int height, R0TextureHandle destination, int toX,
                  int toY, const R0PixelMap* mask, int maskX, int maskY) {
  return WithLocks(source, destination, [&](const R0BlitSurface& from, const R0BlitSurface& to) {
    R0SurfaceCopy(from, x, y, width, height, to, toX, toY, mask, maskX, maskY);
  });
}

int R0TextureStretchBlit(R0TextureHandle source, int x, int y, int width, int height, R0TextureHandle destination,
                         int toX, int toY, int toWidth, int toHeight, const R0PixelMap* mask, int maskX, int maskY) {
  return WithLocks(source, destination, [&](const R0BlitSurface& from, const R0BlitSurface& to) {
    R0SurfaceStretchCopy(from, x, y, width, height, to, toX, toY, toWidth, toHeight, mask, maskX, maskY);
  });
}
