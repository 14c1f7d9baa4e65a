// The particle pool and the emitter slots: births and deaths move indices
// between the free list and the live list of one fixed pool, so nothing is
// allocated per particle. Pool, slots and the quads' index array live in
// the global heap from the graphics services' start to their stop.
#include "R0ParticleInternal.h"

#include "R0Emitter.h"
#include "R0Memory.h"

#include <cstring>

R0ParticleSystem g_R0Particles;

static uint16_t* MakeIndices(uint32_t count) {
  auto* indices = static_cast<uint16_t*>(R0MemoryAllocFromHeap(count * 6 * sizeof(uint16_t), R0_HEAP_GLOBAL));
  if (!indices) return nullptr;
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t base = uint16_t(4 * k);
    const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 3),
                              uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
    memcpy(indices + 6 * k, quad, sizeof quad);
  }
  return indices;
}

// One particle fewer for its emitter, which never counts below 0.
static void CountOut(R0Emitter* emitter) {
  if (emitter && emitter->live) emitter->live--;
}

// Every particle free, chained in index order, each holding its own index.
static void ChainAllFree() {
  R0ParticleSystem& s = g_R0Particles;
  for (uint32_t i = 0; i < s.count; ++i) {
    R0Particle& p = s.pool[i];
    p.inUse = 0;
    p.slot = int16_t(i);
    p.previous = -1;
    p.next = i + 1 < s.count ? int32_t(i + 1) : -1;
  }
  s.freeHead = s.count ? 0 : -1;
  s.liveHead = -1;
}

int R0ParticleSystemInit(uint32_t count, uint32_t slots) {
  R0ParticleSystem& s = g_R0Particles;
  if (s.pool) return 0;
  // The quads' 16-bit indices reach 4 x count.
  if (count > 0x10000 / 4) count = 0x10000 / 4;
  s.pool = static_cast<R0Particle*>(R0MemoryAllocZeroedFromHeap(count * sizeof(R0Particle), R0_HEAP_GLOBAL));
  s.slots = static_cast<R0Particle*>(R0MemoryAllocZeroedFromHeap(slots * sizeof(R0Particle), R0_HEAP_GLOBAL));
  if (!s.indices) s.indices = MakeIndices(count);
  if (!s.pool || !s.slots || !s.indices) {
    R0MemoryFreeToHeap(s.pool, R0_HEAP_GLOBAL);
    R0MemoryFreeToHeap(s.slots, R0_HEAP_GLOBAL);
    R0MemoryFreeToHeap(s.indices, R0_HEAP_GLOBAL);
    s = {};
    return -4;
  }
  s.count = count;
  s.slotCount = slots;
  ChainAllFree();
  return 0;
}

// A level's end frees the particles of every emitter, the global ones'
// too: each is counted out of its emitter first, so that a stopped global
// emitter can still see its last particle gone.
static void CountOutLiveParticles() {
  R0ParticleSystem& s = g_R0Particles;
  for (int32_t i = s.liveHead; i >= 0; i = s.pool[i].next) CountOut(s.pool[i].emitter);
}

void R0ParticleSystemShutDown() {
  R0ParticleSystem& s = g_R0Particles;
  if (!s.pool) return;
  const bool global = R0MemoryGetHeapID() == R0_HEAP_GLOBAL;
  if (!global) {
    CountOutLiveParticles();
    ChainAllFree();
  }
  for (uint32_t i = 0; i < s.slotCount; ++i) R0EmitterSlotFree(int(i));
  if (!global) return;
  R0MemoryFreeToHeap(s.pool, R0_HEAP_GLOBAL);
  R0MemoryFreeToHeap(s.slots, R0_HEAP_GLOBAL);
  R0MemoryFreeToHeap(s.indices, R0_HEAP_GLOBAL);
  R0ParticleReleaseMaterial();
  s = {};
}

// Slots -------------------------------------------------------------------------------

R0Particle* R0EmitterSlotGetTemplate(int slot) {
  const R0ParticleSystem& s = g_R0Particles;
  return slot >= 0 && uint32_t(slot) < s.slotCount ? &s.slots[slot] : nullptr;
}

int R0EmitterSlotAlloc() {
  const R0ParticleSystem& s = g_R0Particles;
  for (uint32_t i = 0; i < s.slotCount; ++i)
    if (!s.slots[i].inUse) return int(i);
  return -1;
}

void R0EmitterSlotInit(int slot) {
  R0Particle* t = R0EmitterSlotGetTemplate(slot);
  if (!t) return;
  memset(t, 0, sizeof *t);
  t->inUse = 1;
  t->slot = int16_t(slot);
  t->material = -1;
  t->previous = t->next = -1;
  t->slotHeap = R0MemoryGetHeapID();
  PR_InitVertexList(&t->slotVertices, sizeof(PR_TexturedVertex), R0_PARTICLE_FVF, PR_GROW_DOUBLE, 512);
}

void R0EmitterSlotSetLifeMode(int slot, int32_t life) {
  if (R0Particle* t = R0EmitterSlotGetTemplate(slot))
    t->flags = (t->flags & ~uint32_t(R0_PARTICLE_ONE_UPDATE | R0_PARTICLE_LIFE)) |
               (life < 2 ? R0_PARTICLE_ONE_UPDATE : R0_PARTICLE_LIFE);
}

void R0EmitterSlotSetHook(int slot, R0ParticleFunction hook) {
  if (R0Particle* t = R0EmitterSlotGetTemplate(slot)) {
    t->hook = hook;
    t->flags = hook ? t->flags | R0_PARTICLE_HOOK : t->flags & ~uint32_t(R0_PARTICLE_HOOK);
  }
}

void R0EmitterSlotSetSubmit(int slot, R0ParticleFunction submit) {
  if (R0Particle* t = R0EmitterSlotGetTemplate(slot)) t->submit = submit;
}

void R0EmitterSlotFree(int slot) {
  R0Particle* t = R0EmitterSlotGetTemplate(slot);
  if (!t || !t->inUse) return;
  const R0HeapID caller = R0MemoryGetHeapID();
  if (caller != R0_HEAP_GLOBAL && caller != t->slotHeap) return;
  t->inUse = 0;
  t->entity = nullptr;
  t->callback = nullptr;
  t->emitter = nullptr;
  t->user = nullptr;
  t->flags = 0;
  PR_FreeVertexList(&t->slotVertices);
}

void R0EmitterSetParticleCallback(R0Emitter* emitter, R0ParticleCallback callback, void* user) {
  R0Particle* t = emitter ? emitter->slotTemplate : nullptr;
  if (!t) return;
  t->callback = callback;
  t->emitter = emitter;
  t->user = user;
  t->flags = callback ? t->flags | R0_PARTICLE_CALLBACK : t->flags & ~uint32_t(R0_PARTICLE_CALLBACK);
}

// The lists -----------------------------------------------------------------------------

R0Particle* R0ParticleGet(int32_t index) {
  const R0ParticleSystem& s = g_R0Particles;
  return index >= 0 && uint32_t(index) < s.count ? &s.pool[index] : nullptr;
}

int32_t R0ParticleGetLiveHead() { return g_R0Particles.liveHead; }

int R0ParticleFree(int32_t index) {
  R0ParticleSystem& s = g_R0Particles;
  R0Particle* p = R0ParticleGet(index);
  // A particle already free is left where it is: freeing it again would
  // tie the two lists together.
  if (!p || !p->inUse || index == s.freeHead) return 0;
  if (p->previous >= 0) s.pool[p->previous].next = p->next;
  else s.liveHead = p->next;
  if (p->next >= 0) s.pool[p->next].previous = p->previous;
  p->inUse = 0;
  p->previous = -1;
  p->next = s.freeHead;
  s.freeHead = index;
  return 1;
}

int R0ParticleKill(int32_t index) {
  R0Particle* p = R0ParticleGet(index);
  R0Emitter* emitter = p ? p->emitter : nullptr;
  if (!R0ParticleFree(index)) return 0;
  CountOut(emitter);
  return 1;
}

// Kills every live particle the test picks; the next link is read first.
template <class Test>
static void KillWhere(Test test) {
  for (int32_t i = g_R0Particles.liveHead; i >= 0;) {
    const int32_t next = g_R0Particles.pool[i].next;
    if (test(g_R0Particles.pool[i])) R0ParticleKill(i);
    i = next;
  }
}

void R0EmitterKillParticles(R0Emitter* emitter) {
  if (emitter) KillWhere([emitter](const R0Particle& p) { return p.emitter == emitter; });
}

void R0ParticleKillSlot(int slot) {
  KillWhere([slot](const R0Particle& p) { return p.slot == slot; });
}

// Births take the free head and put it at the head of the live list, a copy
// of its slot's template.
int32_t R0ParticleTake(const R0Particle* slotTemplate) {
  R0ParticleSystem& s = g_R0Particles;
  const int32_t index = s.freeHead;
  if (index < 0) return -1;
  s.freeHead = s.pool[index].next;
  R0Particle& p = s.pool[index];
  p = *slotTemplate;
  p.inUse = 1;
  p.previous = -1;
  p.next = s.liveHead;
  if (s.liveHead >= 0) s.pool[s.liveHead].previous = index;
  s.liveHead = index;
  return index;
}
