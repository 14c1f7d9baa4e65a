// Pixel maps: records with rows stride bytes apart, their copies, and their
// stored form: a blob of type 14 (the 8-byte header, the 24-byte record,
// the data at offset 32), plain or run-length compressed as 8-bit bitmaps
// are. Stored maps come from files and archives: the record is checked
// against the bytes held, and the decoder stays inside both buffers.
#include "R0PixelMap.h"

#include "R0File.h"
#include "R0Memory.h"
#include "R0PixelFormat.h"
#include "R0SurfaceBlit.h"
#include "RsBlob.h"

#include <algorithm>
#include <cstring>

// Keeps rectangular maps of byte values in memory, copies them to and from textures and each
// other, and packs them into blobs. A map is a record plus a pixel buffer, and its flags say which
// of the two R0PixelMapDestroy may free. A stored blob passes CheckBlob first and DecodeData next;
// then it is either prepared in place, so that the record inside it becomes usable, or turned into
// a separate heap map. Writing goes the other way, through the encoder or a plain copy, with the
// pointer replaced by the data's offset.
enum : uint32_t { BLOB_RECORD = 8, BLOB_DATA = 32, PIXEL_MAP_FORMAT = 9 };
// CheckBlob compares this with a 64-bit product, so the 32-bit stride * height used after it
// cannot have wrapped.
constexpr uint64_t kMaxBytes = 64u << 20;  // far beyond any map the game stores

// The extra byte depends on the width alone: at 8 bits a width of 10 gives 11 and a width of 16
// gives 16. Stored records must carry exactly this stride, so another formula would make CheckBlob
// refuse existing maps.
uint32_t R0PixelMapStride(uint32_t width, uint32_t bitsPerPixel) {
  return width * bitsPerPixel / 8 + (width % 8 ? 1 : 0);
}

static void FreeBlock(void* block) {
  // The block is returned to the heap it is found in, so the caller need not know where it was
  // allocated.
  if (block) R0MemoryFreeToHeap(block, R0HeapID(R0MemoryFindHeap(block)));
}

R0PixelMap* R0PixelMapCreate(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  // Below 8 bits the pixel step of bitsPerPixel / 8 would be 0 and a whole row would share one
  // byte.
  bitsPerPixel = std::max(bitsPerPixel, 8u);
  const uint32_t stride = R0PixelMapStride(width, bitsPerPixel);
  // Dividing tests whether stride * height fits 32 bits without computing the product that could
  // wrap.
  if (height && stride > 0xFFFFFFFFu / height) return nullptr;
  auto* map = static_cast<R0PixelMap*>(R0MemoryAllocZeroed(sizeof(R0PixelMap)));
  if (!map) return nullptr;
  *map = {width, height, bitsPerPixel, stride, nullptr, R0_PIXELMAP_OWNS_DATA | R0_PIXELMAP_HEAP_RECORD};
  const uint32_t bytes = stride * height;
  // A map of no size is valid and has null data, so a null pointer means failure only when bytes
  // is not 0.
  if (bytes) map->data = static_cast<uint8_t*>(R0MemoryAllocZeroed(stride * height));
  if (bytes && !map->data) {
    FreeBlock(map);
    return nullptr;
  }
  return map;
}

// Records inside blobs belong to their blob and are left alone.
int R0PixelMapDestroy(R0PixelMap* map) {
  // The heap flag is tested first. A blob prepared from compressed data owns its pixels but lacks
  // this flag, so neither its record nor its pixels are freed here.
  if (!map || !(map->flags & R0_PIXELMAP_HEAP_RECORD)) return 1;
  if (map->flags & R0_PIXELMAP_OWNS_DATA) FreeBlock(map->data);
  FreeBlock(map);
  return 0;
}

uint32_t R0PixelMapGetWidth(const R0PixelMap* map) { return map ? map->width : 0; }
uint32_t R0PixelMapGetHeight(const R0PixelMap* map) { return map ? map->height : 0; }
uint32_t R0PixelMapGetBits(const R0PixelMap* map) { return map ? map->bitsPerPixel : 0; }

static bool Inside(const R0PixelMap* map, int x, int y) {
  // The signs are tested before the casts, which would turn a negative coordinate into a huge one.
  return map && map->data && x >= 0 && y >= 0 && uint32_t(x) < map->width && uint32_t(y) < map->height;
}

static uint8_t* At(const R0PixelMap* map, int x, int y) {
  // Callers check the bounds first. In a map of more than 8 bits this is the first byte of the
  // pixel, the only one that get, set and blit touch.
  return map->data + uint32_t(y) * map->stride + uint32_t(x) * (map->bitsPerPixel / 8);
}

void R0PixelMapFill(R0PixelMap* map, float value) {
  // The value must lie in 0 to 1; 0.5 fills with 127. The bytes beyond the width in each row are
  // filled too.
  if (map && map->data) memset(map->data, uint8_t(value * 255), map->stride * map->height);
}

int R0PixelMapGet(const R0PixelMap* map, int x, int y, float* value) {
  if (!Inside(map, x, y)) return 1;
  *value = float(*At(map, x, y)) / 255.0f;
  return 0;
}

void R0PixelMapSet(R0PixelMap* map, int x, int y, float value) {
  if (Inside(map, x, y)) *At(map, x, y) = uint8_t(value * 255);
}

void R0PixelMapBlit(const R0PixelMap* source, int x, int y, int width, int height, R0PixelMap* destination, int toX,
                    int toY) {
  if (!source || !destination || !source->data || !destination->data) return;
  if (!R0SurfaceClipCopy(int(source->width), int(source->height), int(destination->width), int(destination->height),
                         &x, &y, &width, &height, &toX, &toY))
    return;
  // The operation sits in bits 8 to 15 of the blit flags, which are shared state set by the caller
  // beforehand.
  const uint32_t operation = (R0SurfaceGetBlitFlags() >> 8) & 0xFF;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const unsigned s = *At(source, x + i, y + j);
      uint8_t* d = At(destination, toX + i, toY + j);
      switch (operation) {
        case 2: *d = uint8_t(s); break;
        case 3: *d = uint8_t(255 - s); break;
        // Both sums are made in unsigned int, so they can pass 255 before the limit: 200 + 100
        // gives 255. In the multiply below, 128 * 128 / 255 gives 64.
        case 5: *d = uint8_t(std::min(s + *d, 255u)); break;
        case 6: *d = uint8_t(std::min(s * *d / 255, 255u)); break;
        default: return;
      }
    }
  }
}

static R0BlitSurface SurfaceOf(const R0PixelMap* map) {
  // The surface borrows the map's buffer and must not outlive it. Format 9 has one byte per pixel,
  // whatever the map's own bit count.
  return {map->data, int(map->stride), int(map->width), int(map->height), PIXEL_MAP_FORMAT};
}

int R0PixelMapToTexture(const R0PixelMap* map, int x, int y, int width, int height, R0TextureHandle texture, int toX,
                        int toY) {
  if (!map || !map->data) return 1;
  R0SurfaceLock lock;
  if (R0TextureLock(texture, &lock) != 0) return 1;
  R0SurfaceCopy(SurfaceOf(map), x, y, width, height, {lock.bits, lock.pitch, lock.width, lock.height, lock.pixelFormat},
                toX, toY, nullptr, 0, 0);
  R0TextureUnlock(&lock);
  return 0;
}

R0PixelMap* R0PixelMapFromTexture(uint32_t location, const R0String* name, uint32_t kind) {
  const R0TextureHandle texture = R0TextureLoad(location, name, kind, 0);
  R0SurfaceLock lock;
  if (R0TextureLock(texture, &lock) != 0) {
    R0TextureRelease(texture);
    return nullptr;
  }
  // If this fails the lock and the texture are still given back below, and the null map is
  // returned.
  R0PixelMap* map = R0PixelMapCreate(lock.width, lock.height, 8);
  if (map) {
    // The flags are global, so the caller's value has to be put back after the copy.
    const uint32_t saved = R0SurfaceGetBlitFlags();
    R0SurfaceSetBlitFlags(0x700);  // each byte the grey value of its pixel
    R0SurfaceCopy({lock.bits, lock.pitch, lock.width, lock.height, lock.pixelFormat}, 0, 0, 0, 0, SurfaceOf(map), 0, 0,
                  nullptr, 0, 0);
    R0SurfaceSetBlitFlags(saved);
  }
  R0TextureUnlock(&lock);
  R0TextureRelease(texture);
  return map;
}

// The run-length form

uint32_t R0PixelMapRLEBound(uint32_t stride, uint32_t height) {
  // A byte unlike both neighbours costs two; each row ends with two more.
  return height * (2 * stride + 2) + 2;
}

namespace {
struct Writer {
  uint8_t* out;
  uint32_t capacity, used = 0;
  // A full buffer refuses the byte and leaves used alone, so the encoder can stop at the first
  // false.
  bool Put(uint8_t value) {
    if (used >= capacity) return false;
    out[used++] = value;
    return true;
  }
};
}  // namespace

// Rows are coded separately, so a run never crosses into the next row. The row 7 7 7 1 2 3 becomes
// 3 7, then 0 3 1 2 3 with a padding 0, then 0 0.
static bool EncodeRow(const uint8_t* row, uint32_t length, Writer& w) {
  uint32_t i = 0;
  while (i < length) {
    uint32_t run = 1;
    while (i + run < length && run < 254 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      if (!w.Put(uint8_t(run)) || !w.Put(row[i])) return false;
      i += run;
      continue;
    }
    // A stretch of bytes each unlike the next, up to where a run starts.
    uint32_t end = i;
    while (end < length && end - i < 253 && !(end + 1 < length && row[end] == row[end + 1])) ++end;
    // At least 1, because the run test above has shown that the byte at i differs from the next
    // one or is the last; the outer loop therefore advances.
    const uint32_t count = end - i;
    // Stretches of one or two cannot be written as such, since (0, 1) and (0, 2) are codes of
    // their own; they go out as runs of length 1. A stretch of three costs six bytes, the same as
    // three such runs.
    if (count >= 3) {
      if (!w.Put(0) || !w.Put(uint8_t(count))) return false;
      for (uint32_t k = 0; k < count; ++k)
        if (!w.Put(row[i + k])) return false;
      if (count % 2 && !w.Put(0)) return false;
    } else {
      for (uint32_t k = 0; k < count; ++k)
        if (!w.Put(1) || !w.Put(row[i + k])) return false;
    }
    i = end;
  }
  return w.Put(0) && w.Put(0);
}

uint32_t R0PixelMapEncodeRLE(const uint8_t* data, uint32_t stride, uint32_t height, uint8_t* out, uint32_t capacity) {
  Writer w{out, capacity};
  for (uint32_t y = 0; y < height; ++y)
    if (!EncodeRow(data + y * stride, stride, w)) return 0;
  // Even a map without rows yields these two bytes, so a result of 0 can only mean that the output
  // did not fit.
  return w.Put(0) && w.Put(1) ? w.used : 0;
}

int R0PixelMapDecodeRLE(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t stride, uint32_t height) {
  const uint32_t total = stride * height;
  uint32_t in = 0, at = 0, row = 0;
  while (in + 2 <= size) {
    const uint8_t count = data[in], value = data[in + 1];
    in += 2;
    if (count) {
      // Too many row ends can carry at past total; the min then leaves no room and the next run is
      // refused instead of the subtraction wrapping. Only the whole buffer is checked, so a run
      // may cross a row's end.
      if (count > total - std::min(at, total)) return 1;
      memset(out + at, value, count);
      at += count;
      continue;
    }
    switch (value) {
      // The position jumps to the start of the next row even if the row was not filled; the
      // skipped bytes keep what the buffer held.
      case 0: at = ++row * stride; break;  // end of row
      case 1: return 0;                    // end of map
      case 2: break;                       // passed over
      default: {
        // Source and target are both checked before the copy. The padding byte is not, but
        // stepping over a missing one just ends the loop with a failure.
        if (value > size - in || value > total - std::min(at, total)) return 1;
        memcpy(out + at, data + in, value);
        at += value;
        in += value + (value % 2);
      }
    }
  }
  return 1;  // the data ended without the end-of-map code
}

// Stored maps

// The record of a stored blob, checked against the bytes held: the data
// lies at offset 32 and holds stride x height bytes, or their coded form.
static bool CheckBlob(const uint8_t* blob, uint32_t length, R0PixelMap* record, uint32_t* dataSize) {
  RsBlobHeader header;
  if (!blob || length < BLOB_DATA) return false;
  memcpy(&header, blob, sizeof header);
  memcpy(record, blob + BLOB_RECORD, sizeof *record);
  // The header's size leaves out its own 8 bytes: a plain 16 x 4 map has 64 data bytes, a size of
  // 88 and a blob of 96. Bytes held beyond that are allowed.
  if (header.type != RS_BLOB_PIXEL_MAP || header.size < BLOB_DATA - BLOB_RECORD ||
      header.size > length - BLOB_RECORD)
    return false;
  *dataSize = header.size - (BLOB_DATA - BLOB_RECORD);
  const uint32_t bits = record->bitsPerPixel;
  if (bits < 8 || bits % 8 || bits > 32 || record->width > 0xFFFF || record->height > 0xFFFF ||
      record->stride != R0PixelMapStride(record->width, bits) || uint64_t(record->stride) * record->height > kMaxBytes)
    return false;
  // Only plain data can be measured in advance; coded data is bounded by the decoder as it runs.
  if (header.ownerByte == 0 && *dataSize < record->stride * record->height) return false;
  // Before preparation the pointer field holds the offset 32, afterwards a real address, so the
  // test applies to unprepared blobs alone.
  if (!header.prepared && uint32_t(uintptr_t(record->data)) != BLOB_DATA) return false;
  return true;
}

// The map's pixels from a checked blob, in a new buffer.
static uint8_t* DecodeData(const uint8_t* blob, const R0PixelMap& record, uint32_t dataSize) {
  const uint32_t size = record.stride * record.height;
  // At least one byte is asked for, so null means failure and not an empty map. The zeros fill
  // whatever short coded rows skip. The caller owns the buffer.
  auto* pixels = static_cast<uint8_t*>(R0MemoryAllocZeroed(std::max(size, 1u)));
  if (!pixels) return nullptr;
  const bool compressed = static_cast<const RsBlobHeader*>(static_cast<const void*>(blob))->ownerByte != 0;
  if (!compressed) memcpy(pixels, blob + BLOB_DATA, size);
  else if (R0PixelMapDecodeRLE(blob + BLOB_DATA, dataSize, pixels, record.stride, record.height) != 0) {
    FreeBlock(pixels);
    return nullptr;
  }
  return pixels;
}

int R0PixelMapBlockPrepare(void* blob, uint32_t length) {
  auto* bytes = static_cast<uint8_t*>(blob);
  // Byte 2 marks a prepared blob. Doing it twice would take the stored address for an offset.
  if (bytes && length >= sizeof(RsBlobHeader) && bytes[2]) return 1;
  R0PixelMap record;
  uint32_t dataSize = 0;
  if (!CheckBlob(bytes, length, &record, &dataSize)) return RS_BLOB_BAD;
  const bool compressed = bytes[1] != 0;
  if (compressed) {
    record.data = DecodeData(bytes, record, dataSize);
    if (!record.data) return RS_BLOB_BAD;
    record.flags = R0_PIXELMAP_OWNS_DATA;
  } else {
    // The pixels stay inside the blob, so it must neither move nor be freed while the map is in
    // use.
    record.data = bytes + BLOB_DATA;
    record.flags = 0;
  }
  memcpy(bytes + BLOB_RECORD, &record, sizeof record);
  // Set last, after everything that can fail, so a refused blob is left unchanged.
  bytes[2] = 1;
  return 0;
}

R0PixelMap* R0PixelMapFromResource(void* blob, bool copy) {
  auto* bytes = static_cast<uint8_t*>(blob);
  if (!bytes || !bytes[2]) return nullptr;  // prepared blobs only
  auto* record = reinterpret_cast<R0PixelMap*>(bytes + BLOB_RECORD);
  if (!copy) return record;
  R0PixelMap* map = R0PixelMapCreate(record->width, record->height, record->bitsPerPixel);
  // The new map has the same stride, since CheckBlob held the record to R0PixelMapStride, so the
  // sizes agree.
  if (map && record->data) memcpy(map->data, record->data, record->stride * record->height);
  return map;
}

R0PixelMap* R0PixelMapLoad(uint32_t location, const R0String* path, uint32_t kind) {
  if (kind == 1) return R0PixelMapCreate(0, 0, 8);
  if (kind != 2) return nullptr;
  R0File* file = R0FileOpen(location, path, R0_FILE_READ);
  if (!file) return nullptr;
  const int32_t size = R0FileGetSize(file);
  // The signed comparison also turns away a negative size, and no buffer is then allocated.
  auto* blob = size >= int32_t(BLOB_DATA) ? static_cast<uint8_t*>(R0MemoryAlloc(uint32_t(size))) : nullptr;
  const bool read = blob && R0FileRead(file, blob, uint32_t(size), 1) == 1;
  R0FileClose(file);
  R0PixelMap record;
  uint32_t dataSize = 0;
  R0PixelMap* map = nullptr;
  // A file marked as prepared is refused, as its pointer field would not be an offset.
  if (read && !blob[2] && CheckBlob(blob, uint32_t(size), &record, &dataSize)) {
    uint8_t* pixels = DecodeData(blob, record, dataSize);
    // An empty map supplies the heap record and both ownership flags; the decoded buffer is then
    // put in, so Destroy frees both.
    map = pixels ? R0PixelMapCreate(0, 0, record.bitsPerPixel) : nullptr;
    if (map) *map = {record.width, record.height, record.bitsPerPixel, record.stride, pixels, map->flags};
    else FreeBlock(pixels);
  }
  FreeBlock(blob);
  return map;
}

uint32_t R0PixelMapGetBlobBound(const R0PixelMap* map, bool compress) {
  if (!map) return 0;
  return BLOB_DATA + (compress ? R0PixelMapRLEBound(map->stride, map->height) : map->stride * map->height);
}

uint32_t R0PixelMapWriteBlob(const R0PixelMap* map, bool compress, uint8_t* out, uint32_t capacity) {
  // Null data is accepted only for a map of no size.
  if (!map || (!map->data && map->stride * map->height != 0) || capacity < BLOB_DATA) return 0;
  const uint32_t plain = map->stride * map->height;
  uint32_t dataSize = plain;
  if (compress) dataSize = R0PixelMapEncodeRLE(map->data, map->stride, map->height, out + BLOB_DATA,
                                                capacity - BLOB_DATA);
  else if (plain <= capacity - BLOB_DATA && plain) memcpy(out + BLOB_DATA, map->data, plain);
  // A plain map that is too large was not copied above and is turned away here, before the header
  // and record are written.
  if ((compress && !dataSize) || dataSize > capacity - BLOB_DATA) return 0;
  const RsBlobHeader header = {RS_BLOB_PIXEL_MAP, uint8_t(compress), 0, 0, dataSize + BLOB_DATA - BLOB_RECORD};
  R0PixelMap record = *map;
  // The offset and the cleared flags are what CheckBlob and the preparation expect; a live address
  // would be refused on loading.
  record.data = reinterpret_cast<uint8_t*>(uintptr_t(BLOB_DATA));
  record.flags = 0;
  memcpy(out, &header, sizeof header);
  memcpy(out + BLOB_RECORD, &record, sizeof record);
  return BLOB_DATA + dataSize;
}

int R0PixelMapSave(R0PixelMap* map, uint32_t location, const R0String* path, uint32_t, uint32_t compress) {
  const uint32_t bound = R0PixelMapGetBlobBound(map, compress != 0);
  auto* buffer = bound ? static_cast<uint8_t*>(R0MemoryAlloc(bound)) : nullptr;
  const uint32_t size = buffer ? R0PixelMapWriteBlob(map, compress != 0, buffer, bound) : 0;
  // The file is opened only once the blob is complete, so a map that cannot be packed leaves the
  // path alone. Any failed step gives -1.
  R0File* file = size ? R0FileOpen(location, path, R0_FILE_CREATE) : nullptr;
  int result = -1;
  if (file) {
    result = R0FileWrite(file, buffer, size, 1) == 1 ? 0 : -1;
    R0FileClose(file);
  }
  FreeBlock(buffer);
  return result;
}
