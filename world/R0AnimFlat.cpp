// Controllers and sets as flat relocatable blocks. Every pointer is written
// as an offset from the block's start and every data part is padded to 4.
//
// Blocks come from resources, so relocation walks the block in its written
// order first (each part must start at or after the end of the one before,
// aligned and inside the bytes held) and only then turns offsets into
// pointers: a refused block is left byte for byte as it was, and no part
// can be relocated twice.
#include "ClResourceBlobs.h"
#include "R0Anim.h"
#include "R0AnimTrack.h"
#include "RsBlob.h"

#include <cstring>

static uint32_t Pad4(uint64_t n) { return uint32_t((n + 3) & ~uint64_t(3)); }

static bool HasData(const R0AnimKey* key) { return key && key->reference && key->size; }

static uint64_t KeySize(const R0AnimKey* key) { return sizeof(R0AnimKey) + (HasData(key) ? Pad4(key->size) : 0); }

static uint64_t FlatSize(const R0Anim* anim) {
  uint64_t size = sizeof(R0Anim);
  int32_t count = anim->keys && anim->keyCount > 0 ? anim->keyCount : 0;
  size += uint64_t(count) * 4;
  if (anim->defaultKey) size += KeySize(anim->defaultKey);
  for (int32_t i = 0; i < count; i++) size += KeySize(anim->keys[i]);
  return size;
}

// Writes a key and its data at `at`; returns the offset behind them.
static uint32_t WriteKey(uint8_t* out, uint32_t at, const R0AnimKey* key) {
  R0AnimKey flat{};
  if (key) flat = *key;
  flat.reference = nullptr;
  uint32_t data = at + sizeof(R0AnimKey);
  if (HasData(key)) {
    flat.reference = reinterpret_cast<void*>(uintptr_t(data));
    memset(out + data, 0, Pad4(key->size));
    memcpy(out + data, key->reference, key->size);
    data += Pad4(key->size);
  }
  memcpy(out + at, &flat, sizeof flat);
  return data;
}

uint32_t R0AnimSerialize(const R0Anim* anim, void* buffer, uint32_t bufferSize) {
  uint64_t size = FlatSize(anim);
  if (size > UINT32_MAX) return 0;
  if (!buffer) return uint32_t(size);
  if (bufferSize < size) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  R0Anim flat = *anim;
  int32_t count = anim->keys && anim->keyCount > 0 ? anim->keyCount : 0;
  flat.keyCount = count;
  flat.owner = nullptr;
  flat.trackSet = nullptr;  // track sets travel in their own blobs
  flat.keys = count ? reinterpret_cast<R0AnimKey**>(uintptr_t(sizeof(R0Anim))) : nullptr;
  uint32_t at = sizeof(R0Anim) + uint32_t(count) * 4;
  if (anim->defaultKey) {
    flat.defaultKey = reinterpret_cast<R0AnimKey*>(uintptr_t(at));
    at = WriteKey(out, at, anim->defaultKey);
  }
  for (int32_t i = 0; i < count; i++) {
    uint32_t offset = at;
    memcpy(out + sizeof(R0Anim) + 4 * i, &offset, 4);
    at = WriteKey(out, at, anim->keys[i]);
  }
  memcpy(out, &flat, sizeof flat);
  return uint32_t(size);
}

// Is a part of `size` bytes at `offset` in order (not before `cursor`),
// aligned to `align` and inside `held`? Moves the cursor behind it.
static bool Next(uint64_t offset, uint64_t size, uint32_t align, uint64_t held, uint64_t* cursor) {
  if (offset < *cursor || offset % align || offset + size > held) return false;
  *cursor = offset + size;
  return true;
}

static bool KeyHolds(const uint8_t* base, uint32_t at, uint64_t held, uint64_t* cursor) {
  if (!Next(at, sizeof(R0AnimKey), 4, held, cursor)) return false;
  R0AnimKey key;
  memcpy(&key, base + at, sizeof key);
  if (!key.reference) return true;
  if (key.size == 0) return false;  // a reference with nothing behind it
  return Next(uintptr_t(key.reference), key.size, 1, held, cursor);
}

// The controller's extent in bytes when it holds together, 0 otherwise.
static uint64_t AnimHolds(const uint8_t* base, uint64_t held) {
  if (uintptr_t(base) % 4 || held < sizeof(R0Anim)) return 0;
  R0Anim flat;
  memcpy(&flat, base, sizeof flat);
  if (flat.keyCount < 0 || flat.trackSet) return 0;
  uint64_t cursor = sizeof(R0Anim);
  if (flat.keyCount && !Next(uintptr_t(flat.keys), uint64_t(flat.keyCount) * 4, 4, held, &cursor)) return 0;
  if (flat.defaultKey && !KeyHolds(base, uint32_t(uintptr_t(flat.defaultKey)), held, &cursor)) return 0;
  for (int32_t i = 0; i < flat.keyCount; i++) {
    uint32_t at;
    memcpy(&at, base + uintptr_t(flat.keys) + 4 * i, 4);
    if (!KeyHolds(base, at, held, &cursor)) return 0;
  }
  return Pad4(cursor);
}

template <class T>
static T* At(uint8_t* base, T* offset) {
  return offset ? reinterpret_cast<T*>(base + uintptr_t(offset)) : nullptr;
}

static void RelocateKey(uint8_t* base, R0AnimKey* key) {
  key->reference = At(base, static_cast<uint8_t*>(key->reference));
}

// Only after AnimHolds has accepted the block.
static void RelocateChecked(R0Anim* flat) {
  uint8_t* base = reinterpret_cast<uint8_t*>(flat);
  flat->keys = flat->keyCount ? At(base, flat->keys) : nullptr;
  flat->defaultKey = At(base, flat->defaultKey);
  if (flat->defaultKey) RelocateKey(base, flat->defaultKey);
  for (int32_t i = 0; i < flat->keyCount; i++) {
    flat->keys[i] = At(base, flat->keys[i]);
    RelocateKey(base, flat->keys[i]);
  }
  flat->owner = nullptr;
  flat->ownership = R0ANIM_IN_BLOCK;
}

int R0AnimRelocate(R0Anim* flat, uint32_t held) {
  if (!flat || !AnimHolds(reinterpret_cast<uint8_t*>(flat), held)) return RS_BLOB_BAD;
  RelocateChecked(flat);
  return 0;
}

uint32_t R0AnimSetSerialize(const R0AnimSet* set, void* buffer, uint32_t bufferSize) {
  uint64_t size = sizeof(R0AnimSet) + uint64_t(set->count) * 4;
  for (uint32_t i = 0; i < set->count; i++) size += FlatSize(set->anims[i]);
  if (size > UINT32_MAX) return 0;
  if (!buffer) return uint32_t(size);
  if (bufferSize < size) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t head[2] = {set->count, sizeof(R0AnimSet)};
  memcpy(out, head, sizeof head);
  uint32_t at = sizeof(R0AnimSet) + set->count * 4;
  for (uint32_t i = 0; i < set->count; i++) {
    memcpy(out + sizeof(R0AnimSet) + 4 * i, &at, 4);
    at += R0AnimSerialize(set->anims[i], out + at, uint32_t(size - at));
  }
  return uint32_t(size);
}

int R0AnimSetRelocate(R0AnimSet* flat, uint32_t held) {
  uint8_t* base = reinterpret_cast<uint8_t*>(flat);
  if (!flat || uintptr_t(base) % 4 || held < sizeof(R0AnimSet)) return RS_BLOB_BAD;
  uint32_t head[2];
  memcpy(head, base, sizeof head);
  // The table sits right behind the set: freeing a relocated set knows it so.
  uint64_t cursor = sizeof(R0AnimSet);
  if (head[1] != sizeof(R0AnimSet) || !Next(head[1], uint64_t(head[0]) * 4, 4, held, &cursor)) return RS_BLOB_BAD;
  for (uint32_t i = 0; i < head[0]; i++) {
    uint32_t at;
    memcpy(&at, base + head[1] + 4 * i, 4);
    if (at < cursor || at % 4 || at >= held) return RS_BLOB_BAD;
    uint64_t extent = AnimHolds(base + at, held - at);
    if (!extent) return RS_BLOB_BAD;
    cursor = at + extent;
  }
  flat->anims = At(base, flat->anims);
  for (uint32_t i = 0; i < flat->count; i++) {
    flat->anims[i] = At(base, flat->anims[i]);
    RelocateChecked(flat->anims[i]);
  }
  return 0;
}

// A stored track or track set (blob type 16) names its kind in the head's
// second byte; the track code checks and prepares it.
int R0AnimPrepare(void* blob, uint32_t length) { return R0AnimTrackPrepare(blob, length); }
