// The particles' frame: 4096 live particles updated and submitted as
// sprite quads into their slot's vertex list for 1,000 frames (nothing is
// drawn), next to a plain loop doing the same integration, life tables and
// quads over an array of the same particles. Prints both rates and their
// ratio. Build with optimisation (a Release tree) for figures worth noting.
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "R0Emitter.h"
#include "R0GrViewport.h"
#include "R0Particle.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFrames = 1000;
constexpr uint32_t kMs = 16;
// Each flag here has its counterpart written by hand in PlainFrame, so a flag added or dropped
// must be matched there or the ratio compares different work.
constexpr uint32_t kFlags = R0_EMIT_MOVING | R0_EMIT_GRAVITY | R0_EMIT_DRAG | R0_EMIT_ALPHA_OVER_LIFE |
                            R0_EMIT_COLOR_OVER_LIFE | R0_EMIT_SIZE_OVER_LIFE;

// The age counts steps along the 32-entry life tables, not milliseconds, and the velocity is in
// units per millisecond.
struct Plain {
  MpVector3D position, velocity;
  float age, ageRate, size, sizeScale, secondSize;
  uint8_t alpha, red, green, blue;
};

R0EmitterDefinition Definition() {
  R0EmitterDefinition d = {};
  auto f32 = [&](uint32_t at, float v) { R0EmitterDefinitionPut<float>(&d, at, v); };
  R0EmitterDefinitionPut<uint32_t>(&d, R0_EMDEF_FLAGS, kFlags);
  R0EmitterDefinitionPut<int32_t>(&d, R0_EMDEF_LIFE, 100000000);
  R0EmitterDefinitionPut<int16_t>(&d, R0_EMDEF_SLOT, -1);
  // Drag fills the first and third floats of its group and leaves the second zero; the plain loop
  // likewise damps x and z only.
  f32(R0_EMDEF_SPEED, 1000), f32(R0_EMDEF_GRAVITY, -10), f32(R0_EMDEF_DRAG, 0.999f), f32(R0_EMDEF_DRAG + 8, 0.999f);
  f32(R0_EMDEF_AXIS_SCALE, 1), f32(R0_EMDEF_AXIS_SCALE + 4, 1), f32(R0_EMDEF_AXIS_SCALE + 8, 1);
  f32(R0_EMDEF_DIRECTION + 4, 1);
  // The tables run from 255 down to 224 for alpha, 0 to 248 for red and 1 to 4.1 for size. The
  // second size is 1 throughout, so the plain loop sets it without blending.
  for (int i = 0; i < 32; ++i) {
    d.bytes[R0_EMDEF_ALPHA + i] = uint8_t(255 - i), d.bytes[R0_EMDEF_RED + i] = uint8_t(8 * i);
    f32(R0_EMDEF_SIZES + 4 * i, 1 + 0.1f * float(i));
    f32(R0_EMDEF_SECOND_SIZES + 4 * i, 1);
  }
  return d;
}

// The table is a byte offset into the definition. Entry i + 1 is read too, so i may be at most 30.
// For the sizes, i = 2 and f = 0.5 blend 1.2 and 1.3 into 1.25.
float Blend(const R0EmitterDefinition& d, uint32_t table, int i, float f) {
  float a, b;
  memcpy(&a, d.bytes + table + 4 * i, 4);
  memcpy(&b, d.bytes + table + 4 * (i + 1), 4);
  return a + f * (b - a);
}

// The same work on a plain array, the camera's right and up fixed.
void PlainFrame(std::vector<Plain>& ps, const R0EmitterDefinition& d, std::vector<PR_TexturedVertex>& out) {
  // The drag factor applies per 15 ms, so a 16 ms frame raises it to the power 16/15.
  const float ms = float(kMs), drag = std::pow(0.999f, ms / 15.0f);
  PR_TexturedVertex* v = out.data();
  for (Plain& p : ps) {
    // The factor 0.000001 turns gravity per second squared into per millisecond squared: a 16 ms
    // frame adds -0.00016 to the velocity.
    p.velocity.y += ms * -10 * 0.000001f;
    p.velocity.x *= drag, p.velocity.z *= drag;
    p.position.x += p.velocity.x * ms, p.position.y += p.velocity.y * ms, p.position.z += p.velocity.z * ms;
    p.age += ms * p.ageRate;
    // An age of 2.5 gives i = 2 and f = 0.5. From 31 on, i = 30 and f = 1 hold the last entry
    // without reading past the table.
    const int i = p.age < 31 ? int(p.age) : 30;
    const float f = p.age < 31 ? p.age - float(i) : 1;
    // The cast truncates towards zero, so halfway from 253 to 252 alpha is still 253.
    p.alpha = uint8_t(d.bytes[R0_EMDEF_ALPHA + i] + int(f * float(d.bytes[R0_EMDEF_ALPHA + i + 1] - d.bytes[R0_EMDEF_ALPHA + i])));
    p.red = uint8_t(d.bytes[R0_EMDEF_RED + i] + int(f * float(d.bytes[R0_EMDEF_RED + i + 1] - d.bytes[R0_EMDEF_RED + i])));
    p.size = p.sizeScale * Blend(d, R0_EMDEF_SIZES, i, f);
    p.secondSize = 1;
    const float r = p.size * 0.5f, u = p.secondSize * 0.5f;
    const uint32_t c = uint32_t(p.alpha) << 24 | uint32_t(p.red) << 16;
    const MpVector3D& q = p.position;
    *v++ = {q.x - r, q.y + u, q.z, c, 0, 0};
    *v++ = {q.x + r, q.y + u, q.z, c, 1, 0};
    *v++ = {q.x + r, q.y - u, q.z, c, 1, 1};
    *v++ = {q.x - r, q.y - u, q.z, c, 0, 1};
  }
}

}  // namespace

int main() {
  HWND window = BenchWindow("ParticleBench");
  if (!BenchStartDevice(window, "ParticleBench")) return 1;
  R0GrSetScreenSize(320, 240);
  R0GrViewport* viewport = R0GrViewportCreate();
  if (!viewport || R0GrViewportSetAnchor(viewport, 1) != 0 || R0GrSetViewport(viewport) != 0) {
    printf("ParticleBench: no viewport\n");
    return 1;
  }
  if (R0ParticleSystemInit(R0_PARTICLE_COUNT, R0_EMITTER_SLOT_COUNT) != 0) return 1;
  R0EmitterDefinition definition = Definition();
  R0Emitter* emitter = R0EmitterCreate(&definition);
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  for (uint32_t i = 0; i < R0_PARTICLE_COUNT; ++i) {
    // The grid is 64 wide: particle 130 starts at (2, 2, 10).
    const MpVector3D at = {float(i % 64), float(i / 64), 10};
    R0EmitterEmit(emitter, &at, &m);
  }
  std::vector<Plain> plain(R0_PARTICLE_COUNT);
  for (uint32_t i = 0; i < R0_PARTICLE_COUNT; ++i) {
    // Copied after emission and before the first update, so both sides start from the same
    // positions, velocities and age rates.
    const R0Particle* p = R0ParticleGet(int32_t(i));
    plain[i] = {p->position, p->velocity, 0, p->ageRate, 0, 1, 0, 0, 0, 0, 0};
  }
  // PlainFrame writes four vertices per particle through a raw pointer with no bounds check, so
  // this size must follow the particle count.
  std::vector<PR_TexturedVertex> quads(4 * R0_PARTICLE_COUNT);
  PR_VertexList* list = &emitter->slotTemplate->slotVertices;

  printf("%u live particles, %d frames of %u ms\n", emitter->live, kFrames, kMs);
  const double pool = BenchMsPerRun(kFrames, [&] {
    R0ParticleUpdateAll(kMs);
    list->count = 0;  // submitted, not drawn
  });
  const double loop = BenchMsPerRun(kFrames, [&] { PlainFrame(plain, definition, quads); });
  // Particles times 1000 ms, so dividing by milliseconds a frame gives particles a second: 2 ms
  // would give 2,048,000.
  const double perSecond = double(R0_PARTICLE_COUNT) * 1000.0;
  printf("  particle system  %8.3f ms a frame  %12.0f particles/s\n", pool, perSecond / pool);
  printf("  plain loop       %8.3f ms a frame  %12.0f particles/s\n", loop, perSecond / loop);
  // Printing values from the plain loop's arrays keeps its work from being optimised away.
  printf("  ratio (particle system / plain loop time): %.2f  (checks %u, %.1f)\n", pool / loop, emitter->live,
         double(plain[17].position.y + quads[5].x));
  R0EmitterDelete(emitter);
  R0ParticleSystemShutDown();
  return 0;
}
