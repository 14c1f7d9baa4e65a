// What the particle system's files share: the pool's state and the few
// steps one file does for another.
#pragma once
#include "R0Particle.h"

enum : int { R0_PARTICLE_FVF = 0x142 };  // position, diffuse colour, one texture coordinate pair

struct R0ParticleSystem {
  R0Particle* pool;
  uint32_t count;
  R0Particle* slots;
  uint32_t slotCount;
  // -1 ends a chain: a pool never started, or stopped (reset to {}),
  // has no particle to walk.
  int32_t freeHead = -1;
  int32_t liveHead = -1;
  uint16_t* indices;  // 6 per particle, made once
  uint32_t frameMs;
};
extern R0ParticleSystem g_R0Particles;

// The index of the born particle, -1 when the pool is full.
int32_t R0ParticleTake(const R0Particle* slotTemplate);
// Frees a live particle and counts it out of its emitter; 1 when it was live.
int  R0ParticleKill(int32_t index);
void R0ParticleReleaseMaterial();
