// The birth of one particle: a copy of its slot's template given a
// direction and speed, a place, a life and its size scales, all drawn from
// one random value of the maths' source (and its random unit vectors).
#include "R0ParticleInternal.h"

#include "MpMatrix43.h"
#include "MpRandom.h"
#include "R0Emitter.h"
#include "R0Noise.h"

#include <cstring>
#include <initializer_list>

// (r mod range), or nothing for an empty range.
static int RandomPart(int r, uint32_t range) { return range ? int(uint32_t(r) % range) : 0; }

// Short forms for the packed fields, which are copied out by offset because some floats lie at
// 2-byte alignment.
static float F(const R0EmitterDefinition* d, uint32_t offset) { return R0EmitterDefinitionGetFloat(d, offset); }
static uint16_t U16(const R0EmitterDefinition* d, uint32_t offset) { return R0EmitterDefinitionGet<uint16_t>(d, offset); }
static MpVector3D V(const R0EmitterDefinition* d, uint32_t offset) { return {F(d, offset), F(d, offset + 4), F(d, offset + 8)}; }

// The unit direction of a moving particle, turned by the emitter's matrix.
static MpVector3D Direction(const R0Emitter* e, uint32_t flags, int r, const MpMatrix43* matrix) {
  const R0EmitterDefinition* d = e->definition;
  MpVector3D dir = e->direction;
  // A random direction replaces the emitter's own and leaves the cone unused.
  if (flags & R0_EMIT_RANDOM_POINT) {
    MpVector3DRandomUnit(&dir);
  } else if (const float spread = F(d, R0_EMDEF_CONE_SPREAD); spread != 0) {
    // The random part over 255, less the spread, is a share of a quarter turn: spread 1 with range
    // 511 gives -1 to 1, or -90 to 90 degrees.
    const float angle = (float(RandomPart(r, U16(d, R0_EMDEF_CONE_RANGE))) / 255.0f - spread) * 3.14159f * 0.5f;
    // Runs from 0.1 to 1.1 before the sign, so the up vector built from it is never zero.
    float c = float(r & 255) / 255.0f + 0.1f;
    if (r & 1) c = -c;
    const MpVector3D axis = {c, 0, c};
    MpMatrix43 frame;
    MpMatrix43FromAtUp(&frame, &dir, &axis);
    MpMatrix43RotateX(&frame, angle);
    dir = frame.at;
  }
  MpMatrix43TransformVector(matrix, &dir, &dir);
  // Normalized after the matrix, whose scale could otherwise change the particle's speed.
  MpVector3DNormalize(&dir, &dir);
  return dir;
}

static MpVector3D Velocity(const R0EmitterDefinition* d, uint32_t flags, int r, const MpVector3D& dir) {
  float speed = F(d, R0_EMDEF_SPEED);
  // The random part counts in 1/128 steps: variation 1 with range 257 changes the speed by -1 to
  // 1. A variation of 0 turns this off, whatever the range.
  if (const float variation = F(d, R0_EMDEF_SPEED_VARIATION); variation != 0)
    speed += float(RandomPart(r, U16(d, R0_EMDEF_SPEED_RANGE))) / 128.0f - variation;
  MpVector3D v;
  // The speed is given per second and the velocity kept per millisecond, hence the factor.
  MpVector3DScale(&dir, speed * 0.001f, &v);
  if (flags & R0_EMIT_TURBULENCE) {
    float frequencies[3], amplitudes[3];
    memcpy(frequencies, d->bytes + R0_EMDEF_TURBULENCE_FREQUENCIES, sizeof frequencies);
    memcpy(amplitudes, d->bytes + R0_EMDEF_TURBULENCE_AMPLITUDES, sizeof amplitudes);
    // Each component is the input to its own noise and is scaled by 1 plus the result, so a
    // component of 0 stays 0.
    for (float* c : {&v.x, &v.y, &v.z}) *c += *c * R0Turbulence(*c, frequencies, amplitudes);
  }
  return v;
}

static MpVector3D SpawnOffset(const R0EmitterDefinition* d, uint32_t flags, int r, const MpVector3D& dir) {
  // Moving particles start further along their direction of flight. Others get a random direction
  // stretched per axis, which spreads them over an ellipsoid around the point.
  MpVector3D offset = dir;
  if (!(flags & R0_EMIT_MOVING)) {
    const MpVector3D axis = V(d, R0_EMDEF_AXIS_SCALE);
    MpVector3DRandomUnit(&offset);
    offset = {offset.x * axis.x, offset.y * axis.y, offset.z * axis.z};
  }
  // Distance 2 with range 256 gives 2 to 3; a range of 0 gives exactly 2.
  const float distance = float(RandomPart(r, U16(d, R0_EMDEF_SPAWN_RANGE))) / 255.0f + F(d, R0_EMDEF_SPAWN_DISTANCE);
  MpVector3DScale(&offset, distance, &offset);
  return offset;
}

// (r mod the integer part of a range) / 255; 0 for a range below 1.
static float RandomScale(int r, float range) {
  // The upper bound keeps the conversion to 32 bits defined, and a NaN fails the comparisons and
  // gives 0.
  return range >= 1 && range < 4.0e9f ? float(RandomPart(r, uint32_t(range))) / 255.0f : 0;
}

static void Sizes(const R0EmitterDefinition* d, uint32_t flags, int r, R0Particle& p) {
  p.sizeScale = p.secondSizeScale = 1;
  if (flags & R0_EMIT_RANDOM_SIZE) {
    // A draw of 0 keeps the scale at 1, so that no particle is born without size by chance. This
    // draw serves both sizes; the next one may replace the second.
    if (const float q = RandomScale(r, F(d, R0_EMDEF_SIZE_RANGE)); q != 0) p.sizeScale = p.secondSizeScale = q;
  }
  if (flags & R0_EMIT_RANDOM_SECOND_SIZE) {
    if (const float q = RandomScale(r, F(d, R0_EMDEF_SECOND_SIZE_RANGE)); q != 0) p.secondSizeScale = q;
  }
  if (flags & R0_EMIT_SIZE_FACTOR) p.sizeScale *= F(d, R0_EMDEF_SIZE_FACTOR);
  if (flags & R0_EMIT_SECOND_SIZE_FACTOR) p.secondSizeScale *= F(d, R0_EMDEF_SECOND_SIZE_FACTOR);
}

int R0EmitterEmit(R0Emitter* emitter, const MpVector3D* point, const MpMatrix43* matrix) {
  if (!emitter || !emitter->slotTemplate || !emitter->definition) return -1;
  // The copied template overwrites the whole record, so everything particular to this birth is set
  // after this call.
  const int32_t index = R0ParticleTake(emitter->slotTemplate);
  if (index < 0) return -1;
  R0Particle& p = g_R0Particles.pool[index];
  const R0EmitterDefinition* d = emitter->definition;
  const uint32_t flags = R0EmitterDefinitionGetFlags(d);
  // The one value feeds speed, distance, life and sizes, so these vary together within a particle.
  const int r = MpRandom();

  MpVector3D dir = {0, 0, 0};
  if (flags & R0_EMIT_MOVING) {
    dir = Direction(emitter, flags, r, matrix);
    p.velocity = Velocity(d, flags, r, dir);
  }
  p.position = *point;
  if (flags & R0_EMIT_SPAWN_OFFSET) {
    const MpVector3D offset = SpawnOffset(d, flags, r, dir);
    MpVector3DAdd(&p.position, &offset, &p.position);
  }
  p.life = R0EmitterDefinitionGet<int32_t>(d, R0_EMDEF_LIFE);
  // Life 1000 with variation 200 and range 401 gives 800 to 1200 ms.
  if (const int32_t variation = R0EmitterDefinitionGet<int32_t>(d, R0_EMDEF_LIFE_VARIATION); variation != 0)
    p.life += RandomPart(r, R0EmitterDefinitionGet<uint32_t>(d, R0_EMDEF_LIFE_RANGE)) - variation;
  // R0ParticleKill finds through this link the emitter whose live count it lowers.
  p.emitter = emitter;
  // Age walks the 32-entry tables: a life of 1000 ms gives 0.032 per ms and reaches 32 as the life
  // runs out.
  p.age = 0;
  // A life of 0 or less ends at the first update; its tables stand at their end.
  p.ageRate = p.life > 0 ? 32.0f / float(p.life) : 32.0f;
  p.slot = R0EmitterDefinitionGetSlot(d);
  memcpy(p.orientation, matrix, sizeof p.orientation);
  Sizes(d, flags, r, p);
  // Counted only after a particle was really taken; each kill takes one off again.
  emitter->live++;
  return 0;
}
