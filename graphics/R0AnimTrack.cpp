// Tracks and track sets in memory: making, copying, freeing, the setters,
// the lengths and the interpolation of keys.
#include "R0AnimTrack.h"

#include "PR_Memory.h"
#include "R0Hash.h"
#include "R0Material.h"
#include "R0MemFile.h"

#include <cstring>

// Makes, edits, copies and frees animation tracks and the sets that gather them, and works out
// what a track shows at a given frame. A type number travels beside each untyped track pointer and
// picks the record layout, while the owned word at its front decides whether it may be freed. A
// count setter must make the frame or key arrays before the setters fill them, and times must rise
// with the index. An owned set takes over the tracks placed in its rows.
template <class T>
static T* Zeroed(int64_t count) {
  // Zero or less gives null, so callers tell an empty request from a failure by the count. The
  // upper bound stops the byte size wrapping: with 12-byte records 357913941 is accepted, while
  // one more would wrap to 8 bytes.
  if (count <= 0 || uint64_t(count) > UINT32_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(PR_MemAllocZeroed(uint32_t(count * int64_t(sizeof(T)))));
}

template <class T>
static T* Duplicate(const T* from, int32_t count) {
  T* copy = Zeroed<T>(count);
  if (copy) memcpy(copy, from, size_t(count) * sizeof(T));
  return copy;
}

// Size 0 marks anything that is not a single track, R0TRACK_SET included; create, free, copy and
// the row setter refuse on it.
static size_t RecordSize(int32_t type) {
  switch (type) {
    case R0TRACK_TEXTURE: return sizeof(R0AnimTextureTrack);
    case R0TRACK_UV_SCROLL: return sizeof(R0AnimUVScrollTrack);
    case R0TRACK_KEYED_UV: return sizeof(R0AnimKeyedUVTrack);
    default: return 0;
  }
}

void* R0AnimTrackCreate(int32_t type) {
  const size_t size = RecordSize(type);
  if (!size) return nullptr;
  void* track = PR_MemAllocZeroed(uint32_t(size));
  // All three records begin with the int32_t owned word, so it can be set without knowing the
  // type.
  if (track) *static_cast<int32_t*>(track) = 1;
  return track;
}

// Clears pointers and counts too, because R0AnimSetKeyedUVCounts goes on using the track. The
// arrays must be separate allocations, which those inside a blob are not.
static void FreeKeyed(R0AnimKeyedUVTrack* t) {
  PR_MemFree(t->offsets), PR_MemFree(t->turns), PR_MemFree(t->third);
  t->offsets = nullptr, t->turns = nullptr, t->third = nullptr;
  t->offsetCount = t->turnCount = t->thirdCount = 0;
}

void R0AnimTrackFree(int32_t type, void* track) {
  // A track inside a blob has owned 0 and is left alone, since its memory is part of the blob's
  // block.
  if (!track || !RecordSize(type) || !*static_cast<int32_t*>(track)) return;
  if (type == R0TRACK_TEXTURE) PR_MemFree(static_cast<R0AnimTextureTrack*>(track)->frames);
  if (type == R0TRACK_KEYED_UV) FreeKeyed(static_cast<R0AnimKeyedUVTrack*>(track));
  PR_MemFree(track);
}

void* R0AnimTrackCopy(int32_t type, const void* track) {
  const size_t size = RecordSize(type);
  if (!track || !size) return nullptr;
  void* copy = PR_MemAlloc(uint32_t(size));
  if (!copy) return nullptr;
  // The copy still points at the source's arrays here, so the branches below must replace those
  // pointers before the copy may be freed.
  memcpy(copy, track, size);
  *static_cast<int32_t*>(copy) = 1;
  bool ok = true;
  if (type == R0TRACK_TEXTURE) {
    R0AnimTextureTrack* t = static_cast<R0AnimTextureTrack*>(copy);
    t->frames = t->frameCount > 0 ? Duplicate(t->frames, t->frameCount) : nullptr;
    ok = t->frames || t->frameCount <= 0;
  } else if (type == R0TRACK_KEYED_UV) {
    R0AnimKeyedUVTrack* t = static_cast<R0AnimKeyedUVTrack*>(copy);
    t->offsets = t->offsetCount > 0 ? Duplicate(t->offsets, t->offsetCount) : nullptr;
    t->turns = t->turnCount > 0 ? Duplicate(t->turns, t->turnCount) : nullptr;
    t->third = t->thirdCount > 0 ? Duplicate(t->third, t->thirdCount) : nullptr;
    // All three pointers now hold a new array or null, so freeing a half-made copy cannot reach
    // the source's keys.
    ok = (t->offsets || t->offsetCount <= 0) && (t->turns || t->turnCount <= 0) && (t->third || t->thirdCount <= 0);
  }
  if (!ok) {
    R0AnimTrackFree(type, copy);
    return nullptr;
  }
  return copy;
}

// Lengths --------------------------------------------------------------------

static uint32_t KeyedLength(const R0AnimKeyedUVTrack* t) {
  uint32_t length = 0;
  // Reads just the final key of each array, which is the latest one if times rise.
  const uint32_t last[3] = {t->offsetCount > 0 ? t->offsets[t->offsetCount - 1].time : 0,
                            t->turnCount > 0 ? t->turns[t->turnCount - 1].time : 0,
                            t->thirdCount > 0 ? t->third[t->thirdCount - 1].time : 0};
  for (uint32_t time : last) {
    // Dividing by the rate turns a key time into frames: with rate 0.5, last times 10 and 15 and
    // an empty third array give 20, 30 and 0, so the length is 30. Rate 0 gives no length.
    const float frames = t->rate != 0 ? float(time) / t->rate : 0.0f;
    if (frames > float(length) && frames < 4294967040.0f) length = uint32_t(frames);
  }
  return length;
}

uint32_t R0AnimTrackGetLength(int32_t type, const void* track) {
  if (!track) return 0;
  switch (type) {
    case R0TRACK_TEXTURE: return static_cast<const R0AnimTextureTrack*>(track)->length;
    case R0TRACK_UV_SCROLL: return static_cast<const R0AnimUVScrollTrack*>(track)->length;
    case R0TRACK_KEYED_UV: return KeyedLength(static_cast<const R0AnimKeyedUVTrack*>(track));
    default: return 0;
  }
}

// Texture tracks ---------------------------------------------------------------

int R0AnimSetTextureFrameCount(R0AnimTextureTrack* track, int32_t n) {
  // The track must own its frames, as they are freed whatever n is. Clearing pointer and count
  // first means a failed allocation leaves a valid empty track.
  PR_MemFree(track->frames);
  track->frames = nullptr;
  track->frameCount = 0;
  if (n <= 0) return 0;
  track->frames = Zeroed<R0AnimTextureFrame>(n);
  if (!track->frames) return -1;
  track->frameCount = n;
  return 0;
}

int R0AnimSetTextureFrame(R0AnimTextureTrack* track, int32_t i, R0TextureHandle texture, uint32_t time) {
  if (i < 0 || i >= track->frameCount) return -1;
  R0AnimTextureFrame& frame = track->frames[i];
  frame.texture = texture;
  frame.time = time;
  if (texture != 0) frame.key = R0TextureGetKey(texture);
  return 0;
}

void R0AnimSetTextureLength(R0AnimTextureTrack* track, uint32_t length) { track->length = length; }
// Stores key time per frame: 500 milliseconds give 0.5, so frame 12 stands at time 6.
void R0AnimSetTextureRate(R0AnimTextureTrack* track, float milliseconds) { track->rate = milliseconds * 0.001f; }

static void SetBit(uint32_t* flags, uint32_t bit, bool on) { *flags = on ? *flags | bit : *flags & ~bit; }

void R0AnimSetTextureLoop(R0AnimTextureTrack* track, bool on) { SetBit(&track->flags, R0TRACK_LOOP, on); }
bool R0AnimGetTextureLoop(const R0AnimTextureTrack* track) { return track->flags & R0TRACK_LOOP; }

// The last frame whose time is not above t x rate.
R0TextureHandle R0AnimGetTextureAtFrame(R0AnimTextureTrack* track, int32_t t) {
  if (track->frameCount <= 0) return 0;
  int32_t k = 0;
  // The length is in frames, so t is compared before scaling; past it the last frame shows
  // whatever its time. A negative t gives frame 0.
  if (t >= 0 && uint32_t(t) > track->length) {
    k = track->frameCount - 1;
  } else if (t >= 0) {
    // With times 0, 5 and 10 and rate 0.5, t = 12 gives 6, and the walk stops at frame 1.
    const float at = float(t) * track->rate;
    while (k + 1 < track->frameCount && float(track->frames[k + 1].time) <= at) ++k;
  }
  R0AnimTextureFrame& frame = track->frames[k];
  // The handle found is kept in the track, hence no const; while it stays 0 the lookup is repeated
  // on the next call.
  if (frame.texture == 0) frame.texture = R0TextureFindByKey(frame.key);
  return frame.texture;
}

// UV-scroll tracks ---------------------------------------------------------------

void R0AnimSetUVScroll(R0AnimUVScrollTrack* track, float du, float dv, float secondU, float secondV, float turnSpeed,
                       float centreU, float centreV, uint32_t length) {
  track->speed[0] = du, track->speed[1] = dv;
  track->second[0] = secondU, track->second[1] = secondV;
  track->turnSpeed = turnSpeed;
  track->centre[0] = centreU, track->centre[1] = centreV;
  track->length = length;
  track->flags = 0;
  if (du != 0 || dv != 0) track->flags |= R0SCROLL_MOVE;
  if (turnSpeed != 0) track->flags |= R0SCROLL_TURN;
  if (secondU != 0 || secondV != 0) track->flags |= R0SCROLL_SECOND_PAIR;
}

// Keyed UV tracks -----------------------------------------------------------------

int R0AnimSetKeyedUVCounts(R0AnimKeyedUVTrack* track, int32_t offsets, int32_t turns, int32_t third) {
  FreeKeyed(track);
  track->offsets = Zeroed<R0AnimUVKey>(offsets);
  track->turns = Zeroed<R0AnimAngleKey>(turns);
  track->third = Zeroed<R0AnimUVKey>(third);
  // Zeroed also gives null for a count of zero, so null is an error only beside a positive count.
  // One failure drops all three arrays.
  if ((offsets > 0 && !track->offsets) || (turns > 0 && !track->turns) || (third > 0 && !track->third)) {
    FreeKeyed(track);
    return -1;
  }
  track->offsetCount = offsets > 0 ? offsets : 0;
  track->turnCount = turns > 0 ? turns : 0;
  track->thirdCount = third > 0 ? third : 0;
  return 0;
}

void R0AnimSetKeyedUVRate(R0AnimKeyedUVTrack* track, float milliseconds) { track->rate = milliseconds * 0.001f; }
void R0AnimSetKeyedUVCentre(R0AnimKeyedUVTrack* track, float u, float v) { track->centre[0] = u, track->centre[1] = v; }

// Nothing here sorts the keys: the caller must give times that rise with i.
static int SetUVKey(R0AnimUVKey* keys, int32_t count, int32_t i, uint32_t time, float a, float b) {
  if (i < 0 || i >= count) return -1;
  keys[i] = {time, {a, b}};
  return 0;
}

int R0AnimSetKeyedUVOffsetKey(R0AnimKeyedUVTrack* track, int32_t i, uint32_t time, float u, float v) {
  return SetUVKey(track->offsets, track->offsetCount, i, time, u, v);
}

int R0AnimSetKeyedUVTurnKey(R0AnimKeyedUVTrack* track, int32_t i, uint32_t time, float angle) {
  if (i < 0 || i >= track->turnCount) return -1;
  track->turns[i] = {time, angle};
  return 0;
}

int R0AnimSetKeyedUVThirdKey(R0AnimKeyedUVTrack* track, int32_t i, uint32_t time, float a, float b) {
  return SetUVKey(track->third, track->thirdCount, i, time, a, b);
}

void R0AnimSetKeyedUVMode(R0AnimKeyedUVTrack* track, uint8_t mode) {
  // Replaces the low byte alone, so the loop bit at 0x10000 survives a change of mode.
  track->flags = (track->flags & ~R0TRACK_MODE_MASK) | mode;
}
uint8_t R0AnimGetKeyedUVMode(const R0AnimKeyedUVTrack* track) { return uint8_t(track->flags & R0TRACK_MODE_MASK); }
void R0AnimSetKeyedUVLoop(R0AnimKeyedUVTrack* track, bool on) { SetBit(&track->flags, R0TRACK_LOOP, on); }
bool R0AnimGetKeyedUVLoop(const R0AnimKeyedUVTrack* track) { return track->flags & R0TRACK_LOOP; }

// Before the first key its values, past the last the last's; between two
// keys mode 0 is linear and every other mode a step (the first key's values).
template <class Key, int N>
static bool Interpolate(const Key* keys, int32_t count, float t, uint8_t mode, float out[N],
                        void (*values)(const Key&, float*)) {
  if (count <= 0 || !keys) return false;
  int32_t i = 0;
  if (t > float(keys[count - 1].time)) {
    i = count - 1;
  } else if (t >= 0) {
    while (i + 1 < count && t > float(keys[i + 1].time)) ++i;
  }
  values(keys[i], out);
  // Covers step modes, the last key and times ahead of the first. In a step mode, t equal to the
  // next key's time still gives this key, since the walk moves on only when t is greater.
  if (mode != 0 || i + 1 >= count || t <= float(keys[i].time)) return true;
  float next[N];
  values(keys[i + 1], next);
  // The divisor is above zero even when keys share a time, because t lies past this key and not
  // past the next. Values 0 at time 10 and 4 at time 20 give w = 0.5 and 2 at t = 15.
  const float w = (t - float(keys[i].time)) / (float(keys[i + 1].time) - float(keys[i].time));
  for (int k = 0; k < N; ++k) out[k] += (next[k] - out[k]) * w;
  return true;
}

bool R0AnimInterpolateUV(const R0AnimUVKey* keys, int32_t count, float t, uint8_t mode, float out[2]) {
  return Interpolate<R0AnimUVKey, 2>(keys, count, t, mode, out, [](const R0AnimUVKey& k, float* v) {
    v[0] = k.value[0], v[1] = k.value[1];
  });
}

bool R0AnimInterpolateAngle(const R0AnimAngleKey* keys, int32_t count, float t, uint8_t mode, float* out) {
  return Interpolate<R0AnimAngleKey, 1>(keys, count, t, mode, out, [](const R0AnimAngleKey& k, float* v) {
    v[0] = k.angle;
  });
}

// Track sets ---------------------------------------------------------------------

R0AnimTrackSet* R0AnimTrackSetCreate() {
  R0AnimTrackSet* set = Zeroed<R0AnimTrackSet>(1);
  if (set) set->owned = 1;
  return set;
}

static void FreeRows(R0AnimTrackSet* set) {
  // R0AnimTrackFree passes over empty rows and tracks that are not owned, so rows may hold either.
  for (int32_t i = 0; i < set->count; ++i) R0AnimTrackFree(set->rows[i].type, set->rows[i].track);
  PR_MemFree(set->rows);
  set->rows = nullptr;
  set->count = 0;
}

void R0AnimTrackSetFree(R0AnimTrackSet* set) {
  if (!set || !set->owned) return;
  FreeRows(set);
  PR_MemFree(set);
}

int R0AnimTrackSetSetCount(R0AnimTrackSet* set, int32_t count) {
  if (!set->owned) return -1;
  // The old rows' tracks are freed too, even when the new count merely empties the set.
  FreeRows(set);
  set->length = 0;
  if (count <= 0) return 0;
  set->rows = Zeroed<R0AnimTrackRow>(count);
  if (!set->rows) return -1;
  for (int32_t i = 0; i < count; ++i) set->rows[i].materialIndex = -1;
  set->count = count;
  return 0;
}

static void Raise(R0AnimTrackSet* set, uint32_t length) {
  if (length != R0TRACK_LENGTH_IGNORED && length > set->length) set->length = length;
}

int R0AnimTrackSetSetTrack(R0AnimTrackSet* set, int32_t i, int32_t type, void* track, const char* material) {
  if (i < 0 || i >= set->count || !RecordSize(type)) return -1;
  R0AnimTrackRow& row = set->rows[i];
  row.type = type;
  // The pointer itself is stored and an owned set frees it with its rows, so the caller must not.
  row.track = track;
  row.materialIndex = -1;
  row.materialKey = 0;
  if (material && *material) {
    char upper[128];
    R0CStrCopyUpper(upper, material, sizeof upper - 1);
    // Ends the buffer by hand so strlen stops inside it; at most 127 characters reach the key.
    upper[sizeof upper - 1] = 0;
    row.materialKey = R0HashCRC32(upper, int32_t(strlen(upper)));
    // A material not found leaves -1, but the key stays in the row for copies and written blobs.
    const int found = R0MaterialFindByKey(row.materialKey);
    if (found >= 0) row.materialIndex = int16_t(found);
  }
  Raise(set, R0AnimTrackGetLength(type, track));
  return 0;
}

R0AnimTrackSet* R0AnimTrackSetCopy(const R0AnimTrackSet* set) {
  R0AnimTrackSet* copy = R0AnimTrackSetCreate();
  if (!copy || R0AnimTrackSetSetCount(copy, set->count) != 0) {
    R0AnimTrackSetFree(copy);
    return nullptr;
  }
  copy->length = set->length;
  for (int32_t i = 0; i < set->count; ++i) {
    // Takes over the material fields, then swaps the shared pointer for a copy of the track. A
    // failed copy leaves null there, so freeing the new set cannot free the source's track.
    copy->rows[i] = set->rows[i];
    copy->rows[i].track = R0AnimTrackCopy(set->rows[i].type, set->rows[i].track);
    if (!copy->rows[i].track && set->rows[i].track) {
      R0AnimTrackSetFree(copy);
      return nullptr;
    }
  }
  return copy;
}

// Questions about track n ----------------------------------------------------------

static const R0AnimTrackRow* Row(const R0AnimTrackSet* set, int32_t n) {
  // A row without a track counts as absent: the getters below give 0 or false, the setters -1.
  return set && n >= 0 && n < set->count && set->rows[n].track ? &set->rows[n] : nullptr;
}

uint32_t R0AnimGetTrackSetLength(const R0AnimTrackSet* set) { return set ? set->length : 0; }
int32_t R0AnimGetTrackCount(const R0AnimTrackSet* set) { return set ? set->count : 0; }
int32_t R0AnimGetTrackType(const R0AnimTrackSet* set, int32_t n) { return Row(set, n) ? set->rows[n].type : 0; }

uint32_t R0AnimGetTrackLength(const R0AnimTrackSet* set, int32_t n) {
  const R0AnimTrackRow* row = Row(set, n);
  return row ? R0AnimTrackGetLength(row->type, row->track) : 0;
}

int R0AnimSetTrackLength(R0AnimTrackSet* set, int32_t n, uint32_t length) {
  const R0AnimTrackRow* row = Row(set, n);
  if (!row) return -1;
  if (row->type == R0TRACK_TEXTURE) static_cast<R0AnimTextureTrack*>(row->track)->length = length;
  if (row->type == R0TRACK_KEYED_UV) static_cast<R0AnimKeyedUVTrack*>(row->track)->length = length;
  return 0;
}

float R0AnimGetTrackRate(const R0AnimTrackSet* set, int32_t n) {
  const R0AnimTrackRow* row = Row(set, n);
  if (!row) return 0;
  if (row->type == R0TRACK_TEXTURE) return static_cast<R0AnimTextureTrack*>(row->track)->rate * 1000.0f;
  if (row->type == R0TRACK_KEYED_UV) return static_cast<R0AnimKeyedUVTrack*>(row->track)->rate * 1000.0f;
  return 0;
}

int R0AnimSetTrackRate(R0AnimTrackSet* set, int32_t n, float milliseconds) {
  const R0AnimTrackRow* row = Row(set, n);
  if (!row) return -1;
  if (row->type == R0TRACK_TEXTURE) R0AnimSetTextureRate(static_cast<R0AnimTextureTrack*>(row->track), milliseconds);
  if (row->type == R0TRACK_KEYED_UV) R0AnimSetKeyedUVRate(static_cast<R0AnimKeyedUVTrack*>(row->track), milliseconds);
  return 0;
}

bool R0AnimIsTrackSetTrackLooping(const R0AnimTrackSet* set, int32_t n) {
  const R0AnimTrackRow* row = Row(set, n);
  if (!row || row->type == R0TRACK_UV_SCROLL) return false;
  // Texture and keyed records both hold their flags 4 bytes in, so one read serves both; a scroll
  // track's flags word holds R0SCROLL bits instead.
  return *static_cast<const uint32_t*>(static_cast<const void*>(static_cast<const uint8_t*>(row->track) + 4)) &
         R0TRACK_LOOP;
}
