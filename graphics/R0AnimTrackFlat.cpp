// Tracks and sets as flat relocatable blocks: every pointer written as an
// offset from the start of its track (or, inside a set, of the set record).
//
// Blocks come from resources. A relocation first walks the whole block in
// its written order (each part at or after the end of the one before,
// aligned and inside the bytes held, every count checked) and only then
// turns offsets into pointers: a refused block keeps every byte, and no part
// can be relocated twice.
#include "R0AnimTrack.h"

#include "PR_Memory.h"
#include "R0Material.h"
#include "RsBlob.h"

#include <cstring>

// Writes tracks and sets as blocks without live pointers, and turns such blocks back into usable
// records in place. The public writers measure when given no buffer, and otherwise write after
// checking the room. Reading runs through TrackHolds or SetHolds, which carry a cursor forward
// over the parts, and then RelocateChecked, which trusts the offsets they passed. Both sides must
// keep the same order of parts, or the check refuses what the writers made.
static constexpr uint32_t kHead = sizeof(RsBlobHeader);

// Does no bounds check: the caller must already know that the four bytes at `at` are held.
static uint32_t U32(const uint8_t* base, uint64_t at) {
  uint32_t v;
  memcpy(&v, base + at, 4);
  return v;
}

static void Put(uint8_t* out, uint32_t at, const void* from, uint32_t size) { memcpy(out + at, from, size); }

// Flat sizes and writers ---------------------------------------------------------

static uint64_t FlatSize(int32_t type, const void* track) {
  switch (type) {
    case R0TRACK_TEXTURE: {
      const R0AnimTextureTrack* t = static_cast<const R0AnimTextureTrack*>(track);
      // Summed in 64 bits so callers can compare it with UINT32_MAX. Three frames give 24 + 36 =
      // 60 bytes.
      return sizeof *t + uint64_t(t->frameCount > 0 ? t->frameCount : 0) * sizeof(R0AnimTextureFrame);
    }
    case R0TRACK_UV_SCROLL: return sizeof(R0AnimUVScrollTrack);
    case R0TRACK_KEYED_UV: {
      const R0AnimKeyedUVTrack* t = static_cast<const R0AnimKeyedUVTrack*>(track);
      auto n = [](int32_t c) { return uint64_t(c > 0 ? c : 0); };
      return sizeof *t + n(t->offsetCount) * sizeof(R0AnimUVKey) + n(t->turnCount) * sizeof(R0AnimAngleKey) +
             n(t->thirdCount) * sizeof(R0AnimUVKey);
    }
    default: return 0;
  }
}

static void WriteTexture(const R0AnimTextureTrack* t, uint8_t* out) {
  R0AnimTextureTrack flat = *t;
  flat.owned = 0;
  flat.frameCount = t->frameCount > 0 ? t->frameCount : 0;
  // The pointer field carries an offset here: the frames start right behind the 24-byte record.
  flat.frames = reinterpret_cast<R0AnimTextureFrame*>(uintptr_t(sizeof flat));
  Put(out, 0, &flat, sizeof flat);
  // Handles mean nothing in another run: a stored frame keeps its key.
  for (int32_t i = 0; i < flat.frameCount; ++i) {
    R0AnimTextureFrame frame = t->frames[i];
    frame.texture = 0;
    Put(out, sizeof flat + uint32_t(i) * sizeof frame, &frame, sizeof frame);
  }
}

template <class Key>
static uint32_t WriteKeys(uint8_t* out, uint32_t at, const Key* keys, int32_t count, Key** field) {
  *field = reinterpret_cast<Key*>(uintptr_t(at));
  // An empty array still gets an offset, which the reader ignores. Starting at 68, two offset keys
  // end at 92 and one turn key at 100, where the third array would begin.
  if (count <= 0) return at;
  Put(out, at, keys, uint32_t(count) * sizeof(Key));
  return at + uint32_t(count) * sizeof(Key);
}

static void WriteKeyed(const R0AnimKeyedUVTrack* t, uint8_t* out) {
  R0AnimKeyedUVTrack flat = *t;
  flat.owned = 0;
  flat.lastOffset[0] = flat.lastOffset[1] = flat.lastAngle = 0;  // a stored track has applied nothing
  flat.offsetCount = t->offsetCount > 0 ? t->offsetCount : 0;
  flat.turnCount = t->turnCount > 0 ? t->turnCount : 0;
  flat.thirdCount = t->thirdCount > 0 ? t->thirdCount : 0;
  uint32_t at = WriteKeys(out, sizeof flat, t->offsets, flat.offsetCount, &flat.offsets);
  at = WriteKeys(out, at, t->turns, flat.turnCount, &flat.turns);
  WriteKeys(out, at, t->third, flat.thirdCount, &flat.third);
  // The record goes out last because the WriteKeys calls fill in its three offsets.
  Put(out, 0, &flat, sizeof flat);
}

static void WriteTrack(int32_t type, const void* track, uint8_t* out) {
  if (type == R0TRACK_TEXTURE) WriteTexture(static_cast<const R0AnimTextureTrack*>(track), out);
  if (type == R0TRACK_KEYED_UV) WriteKeyed(static_cast<const R0AnimKeyedUVTrack*>(track), out);
  if (type == R0TRACK_UV_SCROLL) {
    R0AnimUVScrollTrack flat = *static_cast<const R0AnimUVScrollTrack*>(track);
    flat.owned = 0;
    Put(out, 0, &flat, sizeof flat);
  }
}

uint32_t R0AnimTrackFlatten(int32_t type, const void* track, void* buffer, uint32_t bufferSize) {
  const uint64_t size = track ? FlatSize(type, track) : 0;
  if (!size || size > UINT32_MAX) return 0;
  if (!buffer) return uint32_t(size);
  if (bufferSize < size) return 0;
  WriteTrack(type, track, static_cast<uint8_t*>(buffer));
  return uint32_t(size);
}

static void WriteHead(uint8_t* out, uint8_t kind, uint64_t size) {
  // The stored size leaves out the head itself, as R0AnimTrackPrepare expects, and the prepared
  // byte starts at 0.
  const RsBlobHeader head = {RS_BLOB_ANIM, kind, 0, 0, uint32_t(size - kHead)};
  Put(out, 0, &head, kHead);
}

uint32_t R0AnimTrackWriteBlob(int32_t type, const void* track, void* buffer, uint32_t bufferSize) {
  const uint64_t size = track && FlatSize(type, track) ? kHead + FlatSize(type, track) : 0;
  if (!size || size > UINT32_MAX) return 0;
  if (!buffer) return uint32_t(size);
  if (bufferSize < size) return 0;
  WriteHead(static_cast<uint8_t*>(buffer), uint8_t(type), size);
  // The track is written as if it began at 0, so its offsets count from behind the head.
  WriteTrack(type, track, static_cast<uint8_t*>(buffer) + kHead);
  return uint32_t(size);
}

static uint64_t SetFlatSize(const R0AnimTrackSet* set) {
  uint64_t size = kHead + sizeof(R0AnimTrackSet) + uint64_t(set->count > 0 ? set->count : 0) * sizeof(R0AnimTrackRow);
  for (int32_t i = 0; i < set->count; ++i)
    if (set->rows[i].track) size += FlatSize(set->rows[i].type, set->rows[i].track);
  return size;
}

uint32_t R0AnimGetTrackSetFlatSize(const R0AnimTrackSet* set) {
  const uint64_t size = set ? SetFlatSize(set) : 0;
  return size > UINT32_MAX ? 0 : uint32_t(size);
}

uint32_t R0AnimFlattenTrackSet(const R0AnimTrackSet* set, void* buffer, uint32_t bufferSize) {
  const uint32_t size = R0AnimGetTrackSetFlatSize(set);
  if (!size || !buffer) return size;
  if (bufferSize < size) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  WriteHead(out, R0TRACK_SET, size);
  uint8_t* record = out + kHead;
  const int32_t count = set->count > 0 ? set->count : 0;
  // The rows follow the 16-byte record directly; SetHolds refuses a set with another rows offset.
  R0AnimTrackSet flat = {0, count, set->length, reinterpret_cast<R0AnimTrackRow*>(uintptr_t(sizeof flat))};
  Put(record, 0, &flat, sizeof flat);
  // The first track starts behind all the rows: with two rows at 16 + 32 = 48, and after a 40-byte
  // scroll track the next one at 88.
  uint32_t at = sizeof flat + uint32_t(count) * sizeof(R0AnimTrackRow);
  for (int32_t i = 0; i < count; ++i) {
    const R0AnimTrackRow& row = set->rows[i];
    // The material index is dropped and the key kept, so that relocation finds the index anew.
    R0AnimTrackRow written = {row.type, nullptr, row.materialKey, -1, 0};
    if (row.track) {
      // Offset 0 is free to mean no track, since the set record itself lies there.
      written.track = reinterpret_cast<void*>(uintptr_t(at));
      WriteTrack(row.type, row.track, record + at);
      at += uint32_t(FlatSize(row.type, row.track));
    }
    Put(record, sizeof flat + uint32_t(i) * sizeof written, &written, sizeof written);
  }
  return size;
}

// Checking ----------------------------------------------------------------------

// Is a part of `size` bytes at `offset` in order (not before `cursor`),
// aligned to 4 and inside `held`? Moves the cursor behind it.
static bool Next(uint64_t offset, uint64_t size, uint64_t held, uint64_t* cursor) {
  // 64-bit sums keep offset + size from wrapping. With the cursor at 24, a part of 36 bytes at 24
  // passes when 60 bytes are held and moves the cursor to 60; with 56 held it fails.
  if (offset < *cursor || offset % 4 || offset + size > held) return false;
  *cursor = offset + size;
  return true;
}

// An array of count keys whose offset is at `field` of the record.
static bool ArrayHolds(const uint8_t* base, uint32_t countField, uint32_t field, uint32_t size, uint64_t held,
                       uint64_t* cursor) {
  const int32_t count = int32_t(U32(base, countField));
  if (count < 0) return false;
  // With no records the offset is not looked at, and At later turns it into null.
  return count == 0 || Next(U32(base, field), uint64_t(count) * size, held, cursor);
}

// The extent of the flat track at base when it holds together, else 0.
static uint64_t TrackHolds(int32_t type, const uint8_t* base, uint64_t held) {
  uint64_t cursor = 0;
  switch (type) {
    case R0TRACK_TEXTURE:
      // The record must fit before ArrayHolds may read its count and offset fields.
      if (!Next(0, sizeof(R0AnimTextureTrack), held, &cursor)) return 0;
      // 8 and 12 are the byte positions of frameCount and frames in the record; the keyed case
      // below uses 24/28, 40/44 and 52/56 in the same way.
      if (!ArrayHolds(base, 8, 12, sizeof(R0AnimTextureFrame), held, &cursor)) return 0;
      return cursor;
    case R0TRACK_UV_SCROLL: return Next(0, sizeof(R0AnimUVScrollTrack), held, &cursor) ? cursor : 0;
    case R0TRACK_KEYED_UV:
      if (!Next(0, sizeof(R0AnimKeyedUVTrack), held, &cursor)) return 0;
      if (!ArrayHolds(base, 24, 28, sizeof(R0AnimUVKey), held, &cursor)) return 0;
      if (!ArrayHolds(base, 40, 44, sizeof(R0AnimAngleKey), held, &cursor)) return 0;
      if (!ArrayHolds(base, 52, 56, sizeof(R0AnimUVKey), held, &cursor)) return 0;
      return cursor;
    default: return 0;
  }
}

static bool SetHolds(const uint8_t* base, uint64_t held) {
  uint64_t cursor = 0;
  if (!Next(0, sizeof(R0AnimTrackSet), held, &cursor)) return false;
  const int32_t count = int32_t(U32(base, 4));
  if (count < 0 || U32(base, 12) != sizeof(R0AnimTrackSet)) return false;
  // The whole row table is known to be held before the loop reads from it.
  if (!Next(sizeof(R0AnimTrackSet), uint64_t(count) * sizeof(R0AnimTrackRow), held, &cursor)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t row = sizeof(R0AnimTrackSet) + uint64_t(i) * sizeof(R0AnimTrackRow);
    const int32_t type = int32_t(U32(base, row));
    const uint32_t at = U32(base, row + 4);
    // Sets cannot hold sets, and an empty row must still name a track type.
    if (type < R0TRACK_TEXTURE || type > R0TRACK_KEYED_UV) return false;
    if (at == 0) continue;  // a row without a track
    // Testing at against held first keeps held - at from wrapping. Starting no earlier than the
    // cursor keeps tracks from overlapping, so no bytes are relocated for two rows.
    if (at < cursor || at % 4 || at >= held) return false;
    const uint64_t extent = TrackHolds(type, base + at, held - at);
    if (!extent) return false;
    // The extent includes the track's arrays, so the next track must start behind them too.
    cursor = at + extent;
  }
  return true;
}

// Relocating (only after the check) ---------------------------------------------------

template <class T>
static T* At(uint8_t* base, T* offset, int32_t count) {
  // The offset sits in a pointer field, so it is read as a number and added to the base.
  return count > 0 ? reinterpret_cast<T*>(base + uintptr_t(offset)) : nullptr;
}

static void RelocateChecked(int32_t type, void* track) {
  uint8_t* base = static_cast<uint8_t*>(track);
  *static_cast<int32_t*>(track) = 0;
  if (type == R0TRACK_TEXTURE) {
    R0AnimTextureTrack* t = static_cast<R0AnimTextureTrack*>(track);
    t->frames = At(base, t->frames, t->frameCount);
    // Replaces whatever handle was stored; a frame left at 0 is looked up again by
    // R0AnimGetTextureAtFrame.
    for (int32_t i = 0; i < t->frameCount; ++i) t->frames[i].texture = R0TextureFindByKey(t->frames[i].key);
  } else if (type == R0TRACK_KEYED_UV) {
    R0AnimKeyedUVTrack* t = static_cast<R0AnimKeyedUVTrack*>(track);
    t->offsets = At(base, t->offsets, t->offsetCount);
    t->turns = At(base, t->turns, t->turnCount);
    t->third = At(base, t->third, t->thirdCount);
  }
}

int R0AnimRelocateTrackSet(R0AnimTrackSet* flat, uint32_t held) {
  uint8_t* base = reinterpret_cast<uint8_t*>(flat);
  // The check tests offsets for alignment, which gives aligned addresses only if the base is
  // aligned too.
  if (!flat || uintptr_t(base) % 4 || !SetHolds(base, held)) return RS_BLOB_BAD;
  flat->owned = 0;
  flat->rows = reinterpret_cast<R0AnimTrackRow*>(base + sizeof(R0AnimTrackSet));
  for (int32_t i = 0; i < flat->count; ++i) {
    R0AnimTrackRow& row = flat->rows[i];
    row.track = row.track ? base + uintptr_t(row.track) : nullptr;
    // Runs once the row holds a real address, because the track's own offsets count from there.
    if (row.track) RelocateChecked(row.type, row.track);
    const int found = row.materialKey ? R0MaterialFindByKey(row.materialKey) : -1;
    // The field is 16 bits wide, so an index above 32767 is stored as -1 instead of being cut.
    row.materialIndex = int16_t(found >= 0 && found <= INT16_MAX ? found : -1);
  }
  return 0;
}

int R0AnimRelocateTrack(int32_t type, void* track, uint32_t held) {
  if (type == R0TRACK_SET) return R0AnimRelocateTrackSet(static_cast<R0AnimTrackSet*>(track), held);
  // TrackHolds gives 0 for an unknown type as well, so RelocateChecked sees just the three track
  // types.
  if (!track || uintptr_t(track) % 4 || !TrackHolds(type, static_cast<uint8_t*>(track), held)) return RS_BLOB_BAD;
  RelocateChecked(type, track);
  return 0;
}
