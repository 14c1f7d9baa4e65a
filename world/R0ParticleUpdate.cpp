// The particles' frame: each live particle moves, ages through its life
// tables, runs its hook and callback, submits itself and dies when its life
// or its callback says so; and the default submit, a camera-facing quad or
// a posed model.
#include "R0ParticleInternal.h"

#include "MpMatrix43.h"
#include "PR_Entity.h"
#include "PR_Transform.h"
#include "R0Emitter.h"
#include "R0GrObject.h"
#include "R0GrViewport.h"
#include "R0MaterialTable.h"

#include <cmath>
#include <cstring>

// R0ParticleUpdateAll walks the pool's live list and hands each particle that has an emitter to
// Advance, which reads the emitter's definition by byte offset. Movement comes first, then the age
// picks a LifePlace, and Look turns that place into the alpha, colour and sizes which the hook,
// the callback and the submit then see. R0ParticleSubmit draws a model at once, while a quad is
// only appended to its slot's vertex list for R0ParticleRenderAll to draw. The pool and the slots
// are shared through g_R0Particles.
static float F(const R0EmitterDefinition* d, uint32_t offset) { return R0EmitterDefinitionGetFloat(d, offset); }

// Snaps tiny speeds to exact zero, so drag brings a particle to rest instead of shrinking its
// velocity forever.
static float Settle(float v) { return std::fabs(v) < 0.00001f ? 0.0f : v; }

// The drag factors over one update. A frame's particles mostly share their
// emitter's drag and the frame's time, and pow is slow (far slower where the
// processor's instructions are emulated): the last answer is kept for the
// same arguments.
struct DragFactors {
  uint32_t dragX, dragZ, ms;  // the arguments' bits
  float x, z;
};

static uint32_t Bits(float v) {
  uint32_t bits;
  memcpy(&bits, &v, sizeof bits);
  return bits;
}

// The result refers to the one static copy, so the next call with other arguments overwrites it.
// Comparing bits makes the match exact. A drag of 0.9 over 30 ms gives 0.9 squared, 0.81.
static const DragFactors& DragOver(float dragX, float dragZ, float ms) {
  static DragFactors last = {0, 0, 0, 1, 1};  // pow(0, 0) is 1
  if (Bits(dragX) != last.dragX || Bits(dragZ) != last.dragZ || Bits(ms) != last.ms)
    last = {Bits(dragX), Bits(dragZ), Bits(ms), std::pow(dragX, ms / 15.0f), std::pow(dragZ, ms / 15.0f)};
  return last;
}

// Velocity is changed first and position last, so a frame's gravity, growth and drag already count
// in that frame's step. Velocities are per millisecond: gravity -10 over 20 ms adds -0.0002 to y.
static void Move(R0Particle& p, const R0EmitterDefinition* d, uint32_t flags, float ms) {
  if (flags & R0_EMIT_GRAVITY) p.velocity.y = Settle(p.velocity.y + ms * F(d, R0_EMDEF_GRAVITY) * 0.000001f);
  if (flags & R0_EMIT_GROWTH) {
    float* v[3] = {&p.velocity.x, &p.velocity.y, &p.velocity.z};
    const uint32_t negative[3] = {R0_EMIT_GROWTH_NEGATIVE_X, R0_EMIT_GROWTH_NEGATIVE_Y, R0_EMIT_GROWTH_NEGATIVE_Z};
    for (int axis = 0; axis < 3; ++axis) {
      const float base = F(d, R0_EMDEF_GROWTH + 4 * axis);
      if (base == 0) continue;
      // Bases below 1 are read as 1.1, which keeps the logarithm positive; the direction comes
      // only from the flags. A base of 100 over 20 ms gives 2 * 20 * 0.000001 = 0.00004.
      const float step = ms * std::log10(base < 1 ? 1.1f : base) * 0.000001f;
      *v[axis] += flags & negative[axis] ? -step : step;
    }
  }
  // Drag keeps its factor of the velocity every 15 ms tick.
  if (flags & R0_EMIT_DRAG) {
    const DragFactors& drag = DragOver(F(d, R0_EMDEF_DRAG), F(d, R0_EMDEF_DRAG + 8), ms);
    p.velocity.x = Settle(p.velocity.x * drag.x);
    p.velocity.z = Settle(p.velocity.z * drag.z);
  }
  p.position.x += p.velocity.x * ms * F(d, R0_EMDEF_AXIS_SCALE);
  p.position.y += p.velocity.y * ms * F(d, R0_EMDEF_AXIS_SCALE + 4);
  p.position.z += p.velocity.z * ms * F(d, R0_EMDEF_AXIS_SCALE + 8);
}

// Entry i of a table of 32, blended f of the way to entry i + 1.
struct LifePlace {
  int i;
  float f;
};

static LifePlace Age(R0Particle& p, float ms) {
  p.age += ms * p.ageRate;
  // From age 31 on, the place is entry 30 blended fully into 31, so the i + 1 read stays inside
  // the 32 entries. The negated test sends a NaN age here too, before the cast to int.
  if (!(p.age < 31)) return {30, 1.0f};
  const int i = p.age > 0 ? int(p.age) : 0;
  return {i, p.age - float(i)};
}

static uint8_t ByteAt(const R0EmitterDefinition* d, uint32_t table, LifePlace at, bool overLife) {
  if (!overLife) return d->bytes[table];
  const int a = d->bytes[table + at.i];
  if (!(at.f > 0)) return uint8_t(a);
  // The difference is signed and its blend is cut toward zero: from 100 to 50 at 0.25 gives 100 +
  // int(-12.5) = 88.
  return uint8_t(a + int(at.f * float(d->bytes[table + at.i + 1] - a)));
}

static float SizeAt(const R0EmitterDefinition* d, uint32_t table, LifePlace at, bool overLife, float scale) {
  // Without the over-life flag the first entry is used as it is, and the particle's own scale is
  // not applied.
  if (!overLife) return F(d, table);
  const float first = F(d, table + 4 * at.i);
  if (!(at.f > 0)) return scale * first;
  return scale * (first + at.f * (F(d, table + 4 * (at.i + 1)) - first));
}

static void Look(R0Particle& p, const R0EmitterDefinition* d, uint32_t flags, LifePlace at) {
  p.alpha = ByteAt(d, R0_EMDEF_ALPHA, at, flags & R0_EMIT_ALPHA_OVER_LIFE);
  const bool colour = flags & R0_EMIT_COLOR_OVER_LIFE;
  p.red = ByteAt(d, R0_EMDEF_RED, at, colour);
  p.green = ByteAt(d, R0_EMDEF_GREEN, at, colour);
  p.blue = ByteAt(d, R0_EMDEF_BLUE, at, colour);
  p.size = SizeAt(d, R0_EMDEF_SIZES, at, flags & R0_EMIT_SIZE_OVER_LIFE, p.sizeScale);
  p.secondSize = SizeAt(d, R0_EMDEF_SECOND_SIZES, at, flags & R0_EMIT_SECOND_SIZE_OVER_LIFE, p.secondSizeScale);
}

// One particle's update; true when it is to die.
static bool Advance(R0Particle& p, uint32_t ms) {
  const R0EmitterDefinition* d = p.emitter->definition;
  const uint32_t flags = R0EmitterDefinitionGetFlags(d);
  // Only a particle with an entity touches a material row; the others leave this null and skip the
  // write below.
  R0Material* material = p.entity ? R0MaterialGetRow(p.material) : nullptr;
  uint32_t vertexColour = material ? material->vertexColor : 1;
  if (flags & R0_EMIT_MOVING) Move(p, d, flags, float(ms));
  const LifePlace at = Age(p, float(ms));
  if (flags & (R0_EMIT_ALPHA_OVER_LIFE | R0_EMIT_COLOR_OVER_LIFE)) vertexColour = 0;
  Look(p, d, flags, at);
  if (p.flags & R0_PARTICLE_HOOK) p.hook(&p);
  const int kill = p.flags & R0_PARTICLE_CALLBACK ? p.callback(&p, p.emitter, p.user) : 0;
  // Written after the hook and the callback, so this value replaces whatever they put in the row's
  // vertexColor, and before the submit that draws with it.
  if (material) material->vertexColor = vertexColour;
  if (p.submit) p.submit(&p);
  // Tested after the submit, so a particle that lives for one update is still shown once.
  if (p.flags & R0_PARTICLE_ONE_UPDATE || kill) return true;
  if (!(p.flags & R0_PARTICLE_LIFE)) return false;
  // Only particles with the life flag count down. With 20 ms left, a 16 ms update leaves 4 and the
  // next gives -12, which ends it.
  p.life = int32_t(double(p.life) - double(ms));
  return p.life <= 0;
}

void R0ParticleUpdateAll(uint32_t ms) {
  for (int32_t i = g_R0Particles.liveHead; i >= 0;) {
    R0Particle& p = g_R0Particles.pool[i];
    // Read before Advance and the kill, so the walk does not depend on this particle's link
    // afterwards.
    const int32_t next = p.next;
    if (p.emitter && Advance(p, ms)) R0ParticleKill(i);
    i = next;
  }
}

// Submission --------------------------------------------------------------------------

static void SubmitModel(R0Particle& p, const R0GrMatrix43* camera) {
  MpVector3D right = {p.orientation[0], p.orientation[1], p.orientation[2]};
  MpVector3D up = {p.orientation[3], p.orientation[4], p.orientation[5]};
  MpVector3D at = {p.orientation[6], p.orientation[7], p.orientation[8]};
  if (camera && (R0EmitterDefinitionGetFlags(p.emitter->definition) & R0_EMIT_FACE_CAMERA)) {
    MpVector3D toCamera;
    MpVector3DSubtract(&camera->position, &p.position, &toCamera);
    MpMatrix43 facing;
    MpMatrix43FromAtUp(&facing, &toCamera, &camera->up);
    right = facing.right, up = facing.up, at = facing.at;
    // Keeps the unscaled facing, so a later submit without a camera still has the last pose. The
    // copy relies on the matrix starting with right, up and at as nine packed floats.
    memcpy(p.orientation, &facing, sizeof p.orientation);
  }
  PR_Matrix& m = p.entity->worldMatrix;
  // The size scales the right and at axes, the second size only the up axis.
  const float rows[4][3] = {{right.x * p.size, right.y * p.size, right.z * p.size},
                            {up.x * p.secondSize, up.y * p.secondSize, up.z * p.secondSize},
                            {at.x * p.size, at.y * p.size, at.z * p.size},
                            {p.position.x, p.position.y, p.position.z}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
    m.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  PR_TransformEntity(p.entity);
  // Set just before the draw, because particles using the same row would otherwise show each
  // other's colour.
  if (R0Material* material = R0MaterialGetRow(p.material)) {
    material->color[3] = float(p.alpha);
    R0MaterialSetRGB(material, float(p.red), float(p.green), float(p.blue));
  }
  R0GrObjectDrawSegments(p.entity, nullptr, 0);
}

static void SubmitSprite(R0Particle& p, const R0GrMatrix43& camera) {
  PR_VertexList* list = &g_R0Particles.slots[p.slot].slotVertices;
  // The index array covers one quad per particle of the pool.
  if (uint32_t(list->count) >= 4 * g_R0Particles.count) return;
  MpVector3D r, u;
  // Half of each size goes to either side of the centre, so the sizes are the quad's full width
  // and height.
  MpVector3DScale(&camera.right, p.size * 0.5f, &r);
  MpVector3DScale(&camera.up, p.secondSize * 0.5f, &u);
  // Packed as alpha, red, green, blue from the top byte down: 255, 128, 0, 64 becomes 0xFF800040.
  const uint32_t colour = uint32_t(p.alpha) << 24 | uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
  const MpVector3D& c = p.position;
  PR_AddTexturedVertex(list, c.x - r.x + u.x, c.y - r.y + u.y, c.z - r.z + u.z, colour, 0, 0);
  PR_AddTexturedVertex(list, c.x + r.x + u.x, c.y + r.y + u.y, c.z + r.z + u.z, colour, 1, 0);
  PR_AddTexturedVertex(list, c.x + r.x - u.x, c.y + r.y - u.y, c.z + r.z - u.z, colour, 1, 1);
  PR_AddTexturedVertex(list, c.x - r.x - u.x, c.y - r.y - u.y, c.z - r.z - u.z, colour, 0, 1);
}

void R0ParticleSubmit(R0Particle* p) {
  R0GrViewport* viewport = R0GrGetViewport();
  const R0GrMatrix43* camera = viewport ? R0GrViewportGetCameraMatrix(viewport) : nullptr;
  // An entity wins over a slot, and a model is drawn even without a camera, in its stored
  // orientation.
  if (p->entity) return SubmitModel(*p, camera);
  // A quad faces a camera: without an active viewport there is none.
  if (camera && p->slot >= 0 && uint32_t(p->slot) < g_R0Particles.slotCount) SubmitSprite(*p, *camera);
}
