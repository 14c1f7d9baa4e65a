// Pixel maps: 8-bit maps (masks, hit areas, grey images) whose rows lie
// stride bytes apart, stored in resource blobs (type 14) plain or in the
// run-length form of 8-bit bitmaps. In copies they are pixel format 9.
#pragma once
#include <cstddef>
#include <cstdint>

#include "R0Texture.h"

struct R0String;

enum : uint32_t { R0_PIXELMAP_OWNS_DATA = 1, R0_PIXELMAP_HEAP_RECORD = 2 };

struct R0PixelMap {
  uint32_t width, height;
  uint32_t bitsPerPixel;  // 8 or more
  uint32_t stride;        // width x bits / 8, plus 1 when width is not a multiple of 8
  uint8_t* data;          // in a stored blob: the offset 32 of the data
  uint32_t flags;
};
static_assert(sizeof(R0PixelMap) == 24 && offsetof(R0PixelMap, data) == 16);

uint32_t    R0PixelMapStride(uint32_t width, uint32_t bitsPerPixel);
R0PixelMap* R0PixelMapCreate(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
int         R0PixelMapDestroy(R0PixelMap* map);
uint32_t    R0PixelMapGetWidth(const R0PixelMap* map);
uint32_t    R0PixelMapGetHeight(const R0PixelMap* map);
uint32_t    R0PixelMapGetBits(const R0PixelMap* map);
void        R0PixelMapFill(R0PixelMap* map, float value);
int         R0PixelMapGet(const R0PixelMap* map, int x, int y, float* value);  // 1 outside
void        R0PixelMapSet(R0PixelMap* map, int x, int y, float value);         // nothing outside
// Copies by the alpha operation of the blit flags: 2 copies, 3 inverts,
// 5 adds, 6 multiplies; other operations write nothing.
void R0PixelMapBlit(const R0PixelMap* source, int x, int y, int width, int height, R0PixelMap* destination, int toX,
                    int toY);
// A map of the texture's grey values; the texture is loaded for the call.
R0PixelMap* R0PixelMapFromTexture(uint32_t location, const R0String* name, uint32_t kind);
int R0PixelMapToTexture(const R0PixelMap* map, int x, int y, int width, int height, R0TextureHandle texture, int toX,
                        int toY);

// The run-length form: per row runs (count, value) and literal stretches
// (0, count, bytes, padding), (0, 0) at each row's end, (0, 1) at the end.
// The encoder's bytes, at most capacity; 0 when they do not fit.
uint32_t R0PixelMapEncodeRLE(const uint8_t* data, uint32_t stride, uint32_t height, uint8_t* out, uint32_t capacity);
// The decoder writes at most stride x height bytes and reads only the data
// given; 0, or 1 when the data is short or does not hold together.
int R0PixelMapDecodeRLE(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t stride, uint32_t height);
// The most bytes the encoder writes for a map.
uint32_t R0PixelMapRLEBound(uint32_t stride, uint32_t height);

// Stored maps: kind 1 an empty map, kind 2 a private copy of a stored blob.
R0PixelMap* R0PixelMapLoad(uint32_t location, const R0String* path, uint32_t kind);
int         R0PixelMapBlockPrepare(void* blob, uint32_t length);  // 1 when prepared already, RS_BLOB_BAD refused
R0PixelMap* R0PixelMapFromResource(void* blob, bool copy = false);
// The map as a blob of type 14 (byte 1 the compressed flag); 0 or -1.
int R0PixelMapSave(R0PixelMap* map, uint32_t location, const R0String* path, uint32_t kind, uint32_t compress);
// The blob in memory: its bytes, 0 when it does not fit.
uint32_t R0PixelMapWriteBlob(const R0PixelMap* map, bool compress, uint8_t* out, uint32_t capacity);
uint32_t R0PixelMapGetBlobBound(const R0PixelMap* map, bool compress);
