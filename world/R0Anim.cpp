// Animation controllers and their sets in memory: creation, ownership,
// settings and the key lookup of a step.
#include "R0Anim.h"

#include "PR_Memory.h"
#include "R0Hash.h"

#include <cmath>
#include <cstring>

// Builds animation controllers, fills their key tables, gathers them into sets and finds the key
// that a step through time passes. The ownership mark decides what may be freed: an owned
// controller frees its keys, a copy only itself, and one in a block nothing. Setting the key count
// comes before setting keys, because it drops the old table and allocates empty slots. The range
// comes before the rate, because the length is computed from both only when the rate is set. Sets
// grow by making new controllers beside the existing ones, and are searched by the hash of a name.
R0Anim* R0AnimCreate(int32_t kind) {
  R0Anim* anim = static_cast<R0Anim*>(PR_MemAllocZeroed(sizeof(R0Anim)));
  if (!anim) return nullptr;
  anim->kind = kind;
  anim->ownership = R0ANIM_OWNED;
  anim->position = -1;
  return anim;
}

// Frees the key records and their table, but not what the keys' references point to.
static void FreeKeys(R0Anim* anim) {
  PR_MemFree(anim->defaultKey);
  for (int32_t i = 0; anim->keys && i < anim->keyCount; i++) PR_MemFree(anim->keys[i]);
  PR_MemFree(anim->keys);
  anim->defaultKey = nullptr;
  anim->keys = nullptr;
  anim->keyCount = 0;
}

void R0AnimFree(R0Anim* anim) {
  if (!anim || anim->ownership == R0ANIM_IN_BLOCK) return;
  if (anim->ownership == R0ANIM_OWNED) FreeKeys(anim);
  PR_MemFree(anim);
}

// A shallow copy: it points at the source's keys, and its ownership mark keeps R0AnimFree from
// freeing them, so the source's keys must outlive their use through the copy.
R0Anim* R0AnimCopy(const R0Anim* anim) {
  R0Anim* copy = static_cast<R0Anim*>(PR_MemAlloc(sizeof(R0Anim)));
  if (!copy) return nullptr;
  *copy = *anim;
  copy->owner = nullptr;
  copy->ownership = R0ANIM_COPY;
  return copy;
}

// Only bit 16 moves, so the mode byte and any other flag survive.
void R0AnimSetBlend(R0Anim* anim, bool on) {
  anim->flags = on ? anim->flags | R0ANIM_BLEND : anim->flags & ~R0ANIM_BLEND;
}

bool R0AnimIsBlending(const R0Anim* anim) { return anim->flags & R0ANIM_BLEND; }

// Unsigned: a mode of 0x80 stays in the low byte instead of spreading into
// the blend bit.
void R0AnimSetMode(R0Anim* anim, uint8_t mode) { anim->flags = (anim->flags & ~R0ANIM_MODE_MASK) | mode; }

void R0AnimSetRange(R0Anim* anim, uint32_t start, uint32_t end) {
  anim->start = float(start);
  anim->end = float(end);
}

void R0AnimSetName(R0Anim* anim, const char* name) {
  size_t length = name ? strlen(name) : 0;
  anim->key = length ? R0HashCRC32(name, int32_t(length)) : 0;
}

int32_t R0AnimGetKind(const R0Anim* anim) { return anim->kind; }
uint32_t R0AnimGetKey(const R0Anim* anim) { return anim->key; }
int32_t R0AnimGetKeyCount(const R0Anim* anim) { return anim->keyCount; }
uint32_t R0AnimGetFlags(const R0Anim* anim) { return anim->flags; }
int32_t R0AnimGetLength(const R0Anim* anim) { return anim->length; }
void R0AnimSetLength(R0Anim* anim, int32_t length) { anim->length = length; }
R0AnimKey* R0AnimGetDefaultKey(const R0Anim* anim) { return anim->defaultKey; }
int32_t R0AnimGetPosition(const R0Anim* anim) { return anim->position; }

float R0AnimGetRate(const R0Anim* anim) { return anim->rate * 1000.0f; }

// The length is (end - start - 1) / rate, truncated. A range of 0 to 31 at 500 thousandths gives
// 30 / 0.5 = 60.
void R0AnimSetRate(R0Anim* anim, float thousandths) {
  float rate = thousandths / 1000.0f;
  anim->rate = rate;
  // A rate of 0 (or a range that makes no number) has no frames rather than
  // an undefined conversion.
  float length = (anim->end - anim->start - 1.0f) / rate;
  if (rate == 0.0f || !std::isfinite(length)) {
    anim->length = 0;
  } else if (length >= 2147483647.0f || length <= -2147483648.0f) {
    // As a float the upper limit rounds to 2147483648, so each value that reaches the cast below
    // fits an int32_t.
    anim->length = length > 0 ? INT32_MAX : INT32_MIN;
  } else {
    anim->length = int32_t(length);
  }
}

void R0AnimSetKeyCount(R0Anim* anim, int32_t count) {
  // Keys of a block or of the copy's source are not this controller's to free.
  if (anim->ownership == R0ANIM_OWNED) {
    FreeKeys(anim);
  } else {
    anim->defaultKey = nullptr;
  }
  anim->ownership = R0ANIM_OWNED;
  anim->keys = nullptr;
  anim->keyCount = 0;
  if (count <= 0) return;
  anim->keys = static_cast<R0AnimKey**>(PR_MemAllocZeroed(uint32_t(count) * sizeof(R0AnimKey*)));
  // The count is set only once the table exists, so a failed allocation leaves a controller
  // without keys.
  if (anim->keys) anim->keyCount = count;
}

static void FillKey(R0AnimKey* key, uint32_t time, uint32_t selector, void* reference, uint32_t size) {
  key->time = time;
  key->selector = selector;
  key->reference = reference;
  key->size = size;
}

// The slot's record is made on first use and overwritten later. The reference is stored as a bare
// pointer, so its target must outlive the key.
int R0AnimSetKey(R0Anim* anim, int32_t i, uint32_t time, uint32_t selector, void* reference, uint32_t size) {
  if (i < 0 || i >= anim->keyCount || !anim->keys) return -1;
  if (!anim->keys[i]) anim->keys[i] = static_cast<R0AnimKey*>(PR_MemAllocZeroed(sizeof(R0AnimKey)));
  if (!anim->keys[i]) return -1;
  FillKey(anim->keys[i], time, selector, reference, size);
  return 0;
}

int R0AnimSetDefaultKey(R0Anim* anim, uint32_t selector, void* reference, uint32_t size) {
  if (!anim->defaultKey) anim->defaultKey = static_cast<R0AnimKey*>(PR_MemAllocZeroed(sizeof(R0AnimKey)));
  if (!anim->defaultKey) return -1;
  FillKey(anim->defaultKey, 0, selector, reference, size);
  return 0;
}

// An empty slot reads as -1; the wider type keeps large unsigned times from turning negative and
// looking empty.
static int64_t KeyTime(const R0Anim* anim, int32_t i) {
  return anim->keys[i] ? int64_t(anim->keys[i]->time) : -1;
}

// Finds the first key a step passes and sets next to where the following call should resume. With
// keys at 10, 20 and 30 and a length of 100, position 5 and step 20 give key 10 and next 20;
// position 20 and step 5 then give key 20 and next 25. The search relies on keys in ascending
// time.
R0AnimKey* R0AnimGetKeyAtTime(const R0Anim* anim, int32_t position, int32_t step, int32_t* next) {
  // Widened so that the sum, and the negation of the lowest step, cannot overflow.
  int64_t p = position;
  int64_t s = step;
  R0AnimKey* found = nullptr;
  int64_t bound = p;
  if (s > 0) {
    bound = p + s < anim->length ? p + s : anim->length;
    for (int32_t i = 0; i < anim->keyCount; i++) {
      int64_t time = KeyTime(anim, i);
      // Forward, a key at the position counts and one at the bound does not; it is left for the
      // step that starts there.
      if (time < p || time >= bound) continue;
      found = anim->keys[i];
      if (i + 1 < anim->keyCount && KeyTime(anim, i + 1) >= 0 && KeyTime(anim, i + 1) < bound) {
        bound = KeyTime(anim, i + 1);
      }
      break;
    }
  } else if (s < 0) {
    // Backward from 25 by -20 the bound is 5: key 20 is found and next becomes 10. A key exactly
    // at the bound is not passed yet.
    bound = -s > p ? 0 : p + s;
    for (int32_t i = anim->keyCount - 1; i >= 0; i--) {
      int64_t time = KeyTime(anim, i);
      if (time < 0 || time > p) continue;
      if (bound < time) {
        found = anim->keys[i];
        if (i > 0 && KeyTime(anim, i - 1) > bound) bound = KeyTime(anim, i - 1);
      }
      // The nearest key at or below the position settles the search, since the ones before it lie
      // further back.
      break;
    }
  }
  if (next) *next = int32_t(bound);
  return found;
}

R0AnimSet* R0AnimSetCreate(uint32_t count) {
  R0AnimSet* set = static_cast<R0AnimSet*>(PR_MemAllocZeroed(sizeof(R0AnimSet)));
  if (!set) return nullptr;
  if (R0AnimSetGrow(set, count) != 0) {
    PR_MemFree(set);
    return nullptr;
  }
  // R0AnimSetGrow makes its new controllers with the frame kind, so a fresh set's are changed
  // here.
  for (uint32_t i = 0; i < count; i++) set->anims[i]->kind = R0ANIM_PLAIN;
  return set;
}

// Never shrinks a set. The new table is completed before the old one is replaced, so a failure
// leaves the set as it was.
int R0AnimSetGrow(R0AnimSet* set, uint32_t count) {
  if (count < set->count) return 0;
  // Keeps the table's size, with the extra byte that makes an empty request nonzero, within 32
  // bits.
  if (count > UINT32_MAX / sizeof(R0Anim*)) return -1;
  R0Anim** anims = static_cast<R0Anim**>(PR_MemAllocZeroed(count * sizeof(R0Anim*) + 1));
  if (!anims) return -1;
  for (uint32_t i = 0; i < count; i++) {
    anims[i] = i < set->count ? set->anims[i] : R0AnimCreate(R0ANIM_FRAME);
    if (!anims[i]) {
      // Only the controllers made by this call are freed; the earlier ones still belong to the
      // set.
      for (uint32_t j = set->count; j < i; j++) R0AnimFree(anims[j]);
      PR_MemFree(anims);
      return -1;
    }
    if (i >= set->count) anims[i]->index = uint16_t(i);
  }
  if (set->count) PR_MemFree(set->anims);
  set->anims = anims;
  set->count = count;
  return 0;
}

// A relocated set's table lies in its block right behind the set.
static bool InBlock(const R0AnimSet* set) {
  return reinterpret_cast<const uint8_t*>(set->anims) == reinterpret_cast<const uint8_t*>(set) + sizeof(R0AnimSet);
}

void R0AnimSetFree(R0AnimSet* set) {
  if (!set) return;
  for (uint32_t i = 0; i < set->count; i++) R0AnimFree(set->anims[i]);
  // A set inside a block goes with that block, so neither it nor its table is freed here.
  if (InBlock(set)) return;
  PR_MemFree(set->anims);
  PR_MemFree(set);
}

R0AnimSet* R0AnimSetCopy(const R0AnimSet* set) {
  R0AnimSet* copy = static_cast<R0AnimSet*>(PR_MemAllocZeroed(sizeof(R0AnimSet)));
  if (!copy) return nullptr;
  copy->anims = static_cast<R0Anim**>(PR_MemAllocZeroed(set->count * sizeof(R0Anim*) + 1));
  if (!copy->anims) {
    PR_MemFree(copy);
    return nullptr;
  }
  for (uint32_t i = 0; i < set->count; i++) {
    copy->anims[i] = R0AnimCopy(set->anims[i]);
    if (!copy->anims[i]) {
      R0AnimSetFree(copy);
      return nullptr;
    }
    // Counting up one by one lets R0AnimSetFree release just the copies made so far when a later
    // one fails.
    copy->count = i + 1;
  }
  return copy;
}

// The first match wins when several controllers share a key.
int32_t R0AnimSetFindByKey(const R0AnimSet* set, uint32_t key) {
  for (uint32_t i = 0; i < set->count; i++) {
    if (set->anims[i] && set->anims[i]->key == key) return int32_t(i);
  }
  return -1;
}

int32_t R0AnimSetFind(const R0AnimSet* set, const char* name) {
  R0Anim probe{};
  R0AnimSetName(&probe, name);
  return R0AnimSetFindByKey(set, probe.key);
}

void* R0AllocBlock268() { return PR_MemAllocZeroed(268); }
