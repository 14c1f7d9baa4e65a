// R0Emitter: one running emitter definition. It keeps the emission clock
// (15 ms ticks, the fraction of a particle carried from tick to tick), the
// remaining duration and the count of its live particles, and emits into
// the shared particle pool (R0Particle.h).
#pragma once
#include "MpMatrix43.h"
#include "R0EmitterDefinition.h"

struct R0Particle;

struct R0Emitter {
  uint32_t flags;  // the definition's, plus R0_EMIT_STOPPED
  MpVector3D direction;
  float* keyAccumulators;  // one per key, with per-key rates
  void* pixelMap;          // nothing sets one
  float ratePerTick;
  float carried;  // the fraction of a particle owed
  float ticks;
  float tickLength;
  float remaining;  // ms of the duration
  R0Particle* slotTemplate;
  R0EmitterDefinition* definition;
  uint32_t live;
};

// The definition of a prepared emitter blob, its draw object made when it
// has none yet; null when the blob is not one or no slot is free.
R0Emitter* R0EmitterCreateFromResource(void* blob);
// Null when no emitter slot is free (nothing is allocated then) or without
// memory. Holds a reference on the definition until R0EmitterDelete.
R0Emitter* R0EmitterCreate(R0EmitterDefinition* definition);
void       R0EmitterReset(R0Emitter* emitter);
int        R0EmitterStart(R0Emitter* emitter, const MpMatrix43* matrix);  // 1 when the definition has no slot
void       R0EmitterStop(R0Emitter* emitter);
void       R0EmitterSetRate(R0Emitter* emitter, float rate);
R0EmitterDefinition* R0EmitterGetDefinition(const R0Emitter* emitter);
// Advances the clock by ms and emits; 1 when stopped with no particle left.
int        R0EmitterUpdate(R0Emitter* emitter, const MpMatrix43* matrix, const MpVector3D* scale, uint32_t ms);
// Kills its particles, releases the definition and frees the instance.
void       R0EmitterDelete(R0Emitter* emitter);
