// Emitter instances: the 15 ms emission clock with its carried fraction,
// the duration, and emission at a point, over a box spanned by three keys,
// or at every key. A definition takes its emitter slot with its first
// instance and keeps it until its last reference goes.
#include "R0Emitter.h"

#include "MpRandom.h"
#include "R0GrObject.h"
#include "R0Memory.h"
#include "R0Particle.h"

#include <algorithm>

// Creates, runs and deletes emitter instances that share a definition and its slot. Creation finds
// or prepares the slot, allocates the instance and adds a reference to the definition.
// R0EmitterUpdate turns elapsed milliseconds into whole ticks and each tick into a whole number of
// particles, carrying both remainders, and EmitByMode picks where they appear. Stopping ends
// emission but not the instance: the update reports it finished once its live count is zero, and
// deletion kills any particles left before freeing it.
static constexpr float kTicksPerSecond = 66.66667f;  // 15 ms ticks
static constexpr float kMostPerTick = 65536.0f;      // more than the pool holds

// The word holds two things: the upper 16 bits count instances, in steps of 0x10000, and flags
// such as R0_EMDEF_OWNS_DRAW_OBJECT share the rest. Change it by adding or masking, not by storing
// a plain count.
static uint32_t Owner(const R0EmitterDefinition* d) { return R0EmitterDefinitionGet<uint32_t>(d, R0_EMDEF_OWNER); }
static void SetOwner(R0EmitterDefinition* d, uint32_t v) { R0EmitterDefinitionPut<uint32_t>(d, R0_EMDEF_OWNER, v); }

// The quads' texture: a model's first slot's, else the sprite's own (a
// sprite without frames counts as no kind).
static int32_t TextureOf(const R0GrObject* object) {
  if (!object) return 0;
  return int32_t(object->model ? R0GrObjectGetTexture(object, 0) : object->spriteTexture);
}

static PR_Entity* EntityOf(const R0GrObject* object) {
  return object && R0GrObjectGetKind(object) == R0GROBJ_MODEL ? object->entity : nullptr;
}

// A slot the definition holds, or a free one to take; -1 when none is free.
static int SlotFor(const R0EmitterDefinition* d, bool* taken) {
  const int held = R0EmitterDefinitionGetSlot(d);
  const R0Particle* t = R0EmitterSlotGetTemplate(held);
  *taken = !(t && t->inUse);
  // *taken tells the caller that the slot is new and still needs PrepareSlot. A held slot is used
  // as it stands, so later instances share the template the first one set up.
  return *taken ? R0EmitterSlotAlloc() : held;
}

static void PrepareSlot(R0EmitterDefinition* d, int slot) {
  R0GrObject* object = R0EmitterDefinitionGetDrawObject(d);
  R0EmitterSlotInit(slot);
  R0Particle* t = R0EmitterSlotGetTemplate(slot);
  t->slotTexture = TextureOf(object);
  R0EmitterSlotSetLifeMode(slot, R0EmitterDefinitionGet<int32_t>(d, R0_EMDEF_LIFE));
  t->entity = EntityOf(object);
  // -1 stands for no material, used when the draw object is missing or is not a model.
  t->material = t->entity ? R0EmitterDefinitionGetModelMaterial(object) : -1;
  R0EmitterSlotSetSubmit(slot, R0ParticleSubmit);
  // Recording the slot is what lets SlotFor find it for the next instance, and what R0EmitterStart
  // tests.
  R0EmitterDefinitionPut<int16_t>(d, R0_EMDEF_SLOT, int16_t(slot));
}

R0Emitter* R0EmitterCreate(R0EmitterDefinition* definition) {
  if (!definition) return nullptr;
  bool take = false;
  const int slot = SlotFor(definition, &take);
  if (slot < 0) return nullptr;
  const uint32_t flags = R0EmitterDefinitionGetFlags(definition);
  const uint16_t keys = R0EmitterDefinitionGetKeyCount(definition);
  auto* emitter = static_cast<R0Emitter*>(R0MemoryAllocZeroed(sizeof(R0Emitter)));
  float* accumulators = nullptr;
  // One accumulator per key, needed just for per-key rates. If this allocation fails the emitter
  // is freed too, and the function returns before the definition's slot or reference count has
  // been changed.
  if (emitter && (flags & R0_EMIT_KEY_RATES) && keys) {
    accumulators = static_cast<float*>(R0MemoryAllocZeroed(keys * uint32_t(sizeof(float))));
    if (!accumulators) R0MemoryFree(emitter), emitter = nullptr;
  }
  if (!emitter) return nullptr;
  if (take) PrepareSlot(definition, slot);
  emitter->definition = definition;
  emitter->slotTemplate = R0EmitterSlotGetTemplate(slot);
  emitter->keyAccumulators = accumulators;
  emitter->tickLength = 1.0f;
  R0EmitterReset(emitter);
  R0EmitterSetRate(emitter, R0EmitterDefinitionGetFloat(definition, R0_EMDEF_RATE));
  // Counts this instance in the upper half of the word, after the last step that can fail.
  SetOwner(definition, Owner(definition) + 0x10000);
  return emitter;
}

R0Emitter* R0EmitterCreateFromResource(void* blob) {
  R0EmitterDefinition* d = R0EmitterDefinitionFromResource(blob);
  if (!d) return nullptr;
  R0GrObject* made = nullptr;
  if (!R0EmitterDefinitionGetDrawObject(d)) {
    void* drawBlob = R0EmitterDefinitionGetDrawObjectBlob(blob);
    made = drawBlob ? R0GrObjectCreateFromResource(drawBlob, nullptr) : nullptr;
    if (made) {
      R0EmitterDefinitionPut<R0GrObject*>(d, R0_EMDEF_DRAW_OBJECT, made);
      R0EmitterDefinitionSetUpDrawObject(d, made);
      // Marks the draw object as made here, as opposed to one the definition already had.
      SetOwner(d, Owner(d) | R0_EMDEF_OWNS_DRAW_OBJECT);
    }
  }
  R0Emitter* emitter = R0EmitterCreate(d);
  // A draw object made for an instance that could not be made has no owner.
  if (!emitter && made && (Owner(d) >> 16) == 0) {
    R0GrObjectDestroy(made);
    R0EmitterDefinitionPut<R0GrObject*>(d, R0_EMDEF_DRAW_OBJECT, nullptr);
    SetOwner(d, Owner(d) & ~uint32_t(R0_EMDEF_OWNS_DRAW_OBJECT));
  }
  return emitter;
}

// The live count stays: it counts particles that are still in the pool.
void R0EmitterReset(R0Emitter* emitter) {
  const R0EmitterDefinition* d = emitter->definition;
  // Overwrites the instance's flags, which drops a stop bit set by R0EmitterStop or by an expired
  // duration unless the definition carries it. The rate and the carried fractions are left alone.
  emitter->flags = R0EmitterDefinitionGetFlags(d);
  emitter->direction = {R0EmitterDefinitionGetFloat(d, R0_EMDEF_DIRECTION),
                        R0EmitterDefinitionGetFloat(d, R0_EMDEF_DIRECTION + 4),
                        R0EmitterDefinitionGetFloat(d, R0_EMDEF_DIRECTION + 8)};
  // In milliseconds, since R0EmitterUpdate subtracts its ms from it.
  emitter->remaining = float(R0EmitterDefinitionGet<uint32_t>(d, R0_EMDEF_DURATION));
  emitter->ticks = 0;
}

int R0EmitterStart(R0Emitter* emitter, const MpMatrix43*) {
  if (R0EmitterDefinitionGetSlot(emitter->definition) < 0) return 1;
  R0EmitterReset(emitter);
  return 0;
}

void R0EmitterStop(R0Emitter* emitter) { emitter->flags |= R0_EMIT_STOPPED; }

// The rate is in particles per second: 100 gives about 1.5 per tick.
void R0EmitterSetRate(R0Emitter* emitter, float rate) { emitter->ratePerTick = rate / kTicksPerSecond; }

R0EmitterDefinition* R0EmitterGetDefinition(const R0Emitter* emitter) { return emitter->definition; }

void R0EmitterDelete(R0Emitter* emitter) {
  if (!emitter) return;
  // Particles point at their emitter: none may outlive it.
  R0EmitterKillParticles(emitter);
  R0EmitterDefinitionRelease(emitter->definition);
  R0MemoryFree(emitter->pixelMap);
  R0MemoryFree(emitter->keyAccumulators);
  R0MemoryFree(emitter);
}

// Emission ----------------------------------------------------------------------------

static R0EmitterKey KeyAt(const R0EmitterKey* keys, uint32_t i) {
  R0EmitterKey key;
  memcpy(&key, reinterpret_cast<const uint8_t*>(keys) + i * sizeof key, sizeof key);  // 2-byte aligned in blobs
  return key;
}

// min + (a random 0..254) / 255 of the way to max.
static float Between(float min, float max) { return min + float(uint32_t(MpRandom()) % 255) * (max - min) / 255.0f; }

// One particle in the box the first three keys span; none with fewer keys.
static void EmitInBox(R0Emitter* e, const MpMatrix43* matrix, const MpVector3D* scale) {
  const R0EmitterDefinition* d = e->definition;
  const R0EmitterKey* keys = R0EmitterDefinitionGetKeys(d);
  if (!keys || R0EmitterDefinitionGetKeyCount(d) < 3) return;
  const R0EmitterKey k[3] = {KeyAt(keys, 0), KeyAt(keys, 1), KeyAt(keys, 2)};
  const float x = Between(std::min({k[0].x, k[1].x, k[2].x}), std::max({k[0].x, k[1].x, k[2].x})) * scale->x;
  const float z = Between(std::min({k[0].z, k[1].z, k[2].z}), std::max({k[0].z, k[1].z, k[2].z})) * scale->z;
  const uint16_t range = R0EmitterDefinitionGet<uint16_t>(d, R0_EMDEF_SPAWN_RANGE);
  // The height ignores the keys' y. A range of 511 takes 0 to 2 off the spawn distance, so a
  // distance of 5 gives 3 to 5 before scaling. A range of 0 must skip the modulo, which would
  // divide by zero.
  const float below = range ? float(uint32_t(MpRandom()) % range) / 255.0f : 0;
  const float y = (R0EmitterDefinitionGetFloat(d, R0_EMDEF_SPAWN_DISTANCE) - below) * scale->y;
  MpVector3D point = {x, y, z};
  MpMatrix43TransformPoint(matrix, &point, &point);
  R0EmitterEmit(e, &point, matrix);
}

static void EmitAtKeys(R0Emitter* e, const MpMatrix43* matrix) {
  const R0EmitterDefinition* d = e->definition;
  const R0EmitterKey* keys = R0EmitterDefinitionGetKeys(d);
  if (!keys || e->pixelMap) return;
  for (uint32_t i = 0; i < R0EmitterDefinitionGetKeyCount(d); ++i) {
    const R0EmitterKey key = KeyAt(keys, i);
    MpVector3D point = {key.x, key.y, key.z};
    MpMatrix43TransformPoint(matrix, &point, &point);
    int n = 1;
    // Without per-key rates each key emits one particle per call. With them, w is added per call
    // and whole particles are taken out: a w of 0.25 emits on every fourth call.
    if ((e->flags & R0_EMIT_KEY_RATES) && e->keyAccumulators) {
      float& owed = e->keyAccumulators[i];
      owed = std::min(owed + key.w, kMostPerTick);
      n = int(owed);
      owed -= float(n);
    }
    for (int j = 0; j < n; ++j) R0EmitterEmit(e, &point, matrix);
  }
}

static void EmitByMode(R0Emitter* e, int n, const MpMatrix43* matrix, const MpVector3D* scale) {
  // The tests run in order, so a point flag wins over box and keys. The count n applies to point
  // emission; the other two modes run once per tick that owes at least one particle.
  if (e->flags & (R0_EMIT_POINT | R0_EMIT_RANDOM_POINT)) {
    for (int i = 0; i < n; ++i) R0EmitterEmit(e, &matrix->translation, matrix);
  } else if (e->flags & R0_EMIT_BOX) {
    EmitInBox(e, matrix, scale);
  } else if (e->flags & R0_EMIT_KEYS) {
    EmitAtKeys(e, matrix);
  }
}

int R0EmitterUpdate(R0Emitter* e, const MpMatrix43* matrix, const MpVector3D* scale, uint32_t ms) {
  if ((e->flags & R0_EMIT_OVER_TIME) && !(e->flags & R0_EMIT_STOPPED)) {
    e->ticks += float(ms) * (1.0f / 15.0f);
    // 40 ms is about 2.67 ticks: two passes run and 0.67 stays for the next update. The test for a
    // positive tick length prevents an endless loop, as subtracting 0 would make no progress.
    while (e->tickLength > 0 && e->ticks >= e->tickLength) {
      e->ticks -= e->tickLength;
      // With 1.6 per tick, the first tick emits 1 and carries 0.6, the second has 2.2, emits 2 and
      // carries 0.2. The cap also keeps a huge rate within int range for the cast.
      const float owed = std::min(e->ratePerTick + e->carried, kMostPerTick);
      const int n = int(owed);
      e->carried = owed - float(n);
      if (n != 0) EmitByMode(e, n, matrix, scale);
    }
    // Checked after the ticks, so the update in which the duration runs out still emits its share.
    if (e->flags & R0_EMIT_DURATION) {
      e->remaining -= float(ms);
      if (e->remaining <= 0) e->flags |= R0_EMIT_STOPPED;
    }
  }
  // 1 tells the caller that the emitter is stopped and has no live particles; until then it has to
  // be kept and updated.
  return (e->flags & R0_EMIT_STOPPED) && e->live == 0 ? 1 : 0;
}
