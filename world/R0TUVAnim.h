// Frame lists of texture and UV animations: entries that each name a
// texture (by the key of its name, resolved to a handle when the list is
// prepared) and four frame values the draw object reads. Lists are made in
// code or come as resource blobs of type 13, prepared in place.
#pragma once
#include "R0Texture.h"

#include <cstdint>

struct R0String;

struct R0TUVAnimEntry {
  R0TextureHandle texture;
  uint32_t values[4];
  uint32_t key;  // of the texture's name
};
static_assert(sizeof(R0TUVAnimEntry) == 24);

struct R0TUVAnim {
  uint32_t count;
  uint32_t owned;  // 1 when made by R0TUVAnimCreate, 0 inside a blob
  R0TUVAnimEntry* entries;
};
static_assert(sizeof(R0TUVAnim) == 12);

enum : uint8_t { R0TUVANIM_BLOB = 13 };

R0TUVAnim* R0TUVAnimCreate(uint32_t count);  // zeroed entries; null without memory
void R0TUVAnimFree(R0TUVAnim* list);  // only an owned list
R0TUVAnimEntry* R0TUVAnimGetEntry(R0TUVAnim* list, uint32_t i);  // null past the count

// The whole blob (head, list, entries): its size without a buffer, 0 when
// the buffer is smaller.
uint32_t R0TUVAnimSerialize(const R0TUVAnim* list, void* buffer, uint32_t bufferSize);
// Prepares a blob of `length` bytes in place: 0, or -3010 for a blob that
// does not hold together (left as it was).
int R0TUVAnimRelocate(void* blob, uint32_t length);
// The list of a blob, prepared once; null when it does not hold together.
R0TUVAnim* R0TUVAnimGet(void* blob, uint32_t length);

// Through the resource files: the loaded list is an owned copy; saving
// gives the resource manager's result.
R0TUVAnim* R0TUVAnimLoad(uint32_t location, const R0String* path);
int R0TUVAnimSave(const R0TUVAnim* list, uint32_t location, const R0String* path);
