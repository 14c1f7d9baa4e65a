// The particle system: one pool of particles shared by every emitter, kept
// on a free list and a live list by index, and the emitter slots, one per
// definition in use, each a template its particles are copied from and a
// vertex list their sprite quads are gathered in. Each frame every live
// particle moves, ages, takes its colour and size from its life tables and
// submits itself; then each slot's quads are drawn with one indexed call.
#pragma once
#include "MpVector3D.h"
#include "PR_VertexList.h"

#include <cstdint>

struct PR_Entity;
struct R0Emitter;
struct R0Particle;
struct MpMatrix43;

typedef int (*R0ParticleCallback)(R0Particle* particle, R0Emitter* emitter, void* user);
typedef void (*R0ParticleFunction)(R0Particle* particle);

// Particle flags.
enum : uint32_t {
  R0_PARTICLE_ONE_UPDATE = 0x8,
  R0_PARTICLE_LIFE = 0x10,
  R0_PARTICLE_HOOK = 0x200,
  R0_PARTICLE_CALLBACK = 0x800,
};

// A particle; the slot templates have the same layout (and the fields
// marked as theirs), so that a birth is one copy.
struct R0Particle {
  uint8_t inUse;  // templates: the slot is taken; particles: alive
  int16_t slot;   // born from; a free particle's own index before its first birth
  uint32_t flags;
  MpVector3D position;
  MpVector3D velocity;  // units per millisecond before the axis scale
  uint8_t alpha;
  int32_t life;  // milliseconds left
  float size, sizeScale;
  float secondSize, secondSizeScale;
  float age;      // place in the 32-entry life tables
  float ageRate;  // per millisecond
  R0ParticleCallback callback;
  R0Emitter* emitter;
  void* user;
  float orientation[9];  // right, up and at rows
  uint8_t red, green, blue;
  R0ParticleFunction hook;
  R0ParticleFunction submit;
  PR_Entity* entity;   // the definition's model; null for sprites
  int32_t material;    // the model's first segment's material row, -1 none
  int32_t previous, next;
  uint8_t slotHeap;            // templates: the heap id of the context that took the slot
  PR_VertexList slotVertices;  // templates: the slot's sprite quads
  int32_t slotTexture;         // templates: 0 none
};

enum : uint32_t { R0_PARTICLE_COUNT = 4096, R0_EMITTER_SLOT_COUNT = 64 };

// Allocates the pool and the slots in the global heap (once: a second call
// keeps them); 0, or -4 without memory.
int  R0ParticleSystemInit(uint32_t count, uint32_t slots);
// From a level context every particle goes back to the free list and the
// slots the level took are freed; from the global context everything goes.
void R0ParticleSystemShutDown();

int  R0EmitterSlotAlloc();  // the first free slot, -1 when all are taken
void R0EmitterSlotInit(int slot);
void R0EmitterSlotSetLifeMode(int slot, int32_t life);
void R0EmitterSlotSetHook(int slot, R0ParticleFunction hook);
void R0EmitterSlotSetSubmit(int slot, R0ParticleFunction submit);
// Only by the context that took it, or by the global one.
void R0EmitterSlotFree(int slot);
R0Particle* R0EmitterSlotGetTemplate(int slot);  // null outside the slots

// 1 when the particle was live and went to the free list, else 0.
int  R0ParticleFree(int32_t index);
void R0ParticleKillSlot(int slot);
R0Particle* R0ParticleGet(int32_t index);  // null outside the pool
int32_t     R0ParticleGetLiveHead();       // -1 when none lives

// Births: Emit takes one particle (-1 when the pool is full, else 0).
int  R0EmitterEmit(R0Emitter* emitter, const MpVector3D* point, const MpMatrix43* matrix);
void R0EmitterKillParticles(R0Emitter* emitter);
void R0EmitterSetParticleCallback(R0Emitter* emitter, R0ParticleCallback callback, void* user);

// The frame: the time step, then every particle advanced and submitted and
// every slot drawn.
void R0EmitterSetTime(uint32_t ms);
void R0EmitterUpdateAll();
void R0ParticleUpdateAll(uint32_t ms);
void R0ParticleRenderAll();
// The default submit: a posed and drawn model, or a camera-facing quad in
// the slot's vertex list.
void R0ParticleSubmit(R0Particle* particle);
