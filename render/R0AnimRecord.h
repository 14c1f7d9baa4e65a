// The animation controller record: laid out here because the character
// motion playback and the material tracks below the world objects read the
// controller that drives them (its motion index, times, owner and track set);
// the world objects fill it (R0Anim.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct R0GrObject;
struct R0AnimTrackSet;

enum : int32_t {
  R0ANIM_PLAIN = 0,
  R0ANIM_SKINNED = 1,
  R0ANIM_MORPH = 2,
  R0ANIM_FRAME = 3,
  R0ANIM_ACCEPTED = 4,
  R0ANIM_TEXTURE = 5,
  R0ANIM_UV_SCROLL = 6,
  R0ANIM_KEYED_UV = 7,
  R0ANIM_TRACK_SET = 8,
};

enum : int16_t {
  R0ANIM_IN_BLOCK = 0,  // lies inside a resource block: nothing is freed
  R0ANIM_OWNED = 1,     // owns its keys and key array
  R0ANIM_COPY = 2,      // shares its source's keys: only the record is freed
};

constexpr uint32_t R0ANIM_MODE_MASK = 0xFF;
constexpr uint32_t R0ANIM_BLEND = 0x10000;

// Also the key's flat form.
struct R0AnimKey {
  uint32_t time;  // frame position
  uint32_t selector;  // public script function, when there is no reference
  void* reference;  // script reference run on the animated object
  uint32_t size;  // bytes behind the reference
};
static_assert(sizeof(R0AnimKey) == 16);

struct R0Anim {
  int32_t kind;
  uint16_t index;
  uint16_t unused;
  uint32_t key;  // CRC-32 of the name, 0 without one
  uint32_t flags;  // mode byte, R0ANIM_BLEND
  float blendDuration;
  float start;
  float end;
  float time;
  int32_t position;
  int32_t step;
  R0AnimTrackSet* trackSet;
  R0GrObject* owner;
  int16_t ownership;
  int16_t unused2;
  int32_t length;
  float rate;  // time units per frame
  R0AnimKey* defaultKey;
  int32_t keyCount;
  R0AnimKey** keys;  // ascending time
};
static_assert(sizeof(R0Anim) == 72);
static_assert(offsetof(R0Anim, trackSet) == 40 && offsetof(R0Anim, ownership) == 48);
static_assert(offsetof(R0Anim, defaultKey) == 60 && offsetof(R0Anim, keys) == 68);
