// Entities: creation and freeing, placement, and the per-segment poses that
// keyframes and callers set.
#include "PR_Entity.h"

#include "PR_Keyframe.h"
#include "PR_Math.h"
#include "PR_Memory.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

// Builds entities from a model and edits their poses. PR_CreateEntity allocates the entity and its
// per-segment arrays, seeds the poses from the model's base matrices and, for a model with keys,
// applies the animation at 0. The placement and segment setters share the same small helpers on
// PR_SegmentState and raise PR_ENTITY_CHANGED, on the entity or on the segment's own flags. They
// change poses and flags but leave worldMatrix and segmentMatrices as they are.
enum { PR_ORTHONORMALIZE_PERIOD = 2000 };

// The product is built in a local, so out may be the same matrix as a or b; Rotate relies on this
// when it accumulates into turn and state.rotation.
void PR_MatrixThen(const PR_Matrix* a, const PR_Matrix* b, PR_Matrix* out) {
  PR_Matrix product;
  PR_Math.MultiplyMatrix(b, a, &product);
  *out = product;
}

static void ResetState(PR_SegmentState& state) {
  state = PR_SegmentState{};
  PR_MakeIdentityMatrix(&state.rotation);
}

// The model must not be null. The entity keeps the pointer and PR_FreeEntity leaves the model
// alone, so the model has to outlive the entity.
PR_Entity* PR_CreateEntity(PR_Object* model, const char* name) {
  // Zeroed memory matters: when a later allocation fails, PR_FreeEntity tells from the null
  // pointers which blocks were not yet obtained.
  PR_Entity* entity = static_cast<PR_Entity*>(PR_MemAllocZeroed(sizeof(PR_Entity)));
  if (!entity) return nullptr;
  ResetState(entity->placement);
  PR_MakeIdentityMatrix(&entity->worldMatrix);
  entity->flags = PR_ENTITY_CHANGED;
  entity->model = model;
  if (name) {
    size_t length = strlen(name);
    entity->name = static_cast<char*>(PR_MemAlloc(uint32_t(length + 1)));
    if (!entity->name) return PR_FreeEntity(entity), nullptr;
    // The loop includes the terminating zero. The cast keeps characters above 127 from reaching
    // tolower as negative values, for which it is undefined.
    for (size_t i = 0; i <= length; ++i) entity->name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
  }
  const uint32_t count = uint32_t(model->segmentCount > 0 ? model->segmentCount : 0);
  if (count) {
    entity->segmentStates = static_cast<PR_SegmentState*>(PR_MemAllocZeroed(count * sizeof(PR_SegmentState)));
    entity->segmentFlags = static_cast<uint32_t*>(PR_MemAllocZeroed(count * sizeof(uint32_t)));
    entity->segmentMatrices = static_cast<PR_Matrix*>(PR_MemAllocZeroed(count * sizeof(PR_Matrix)));
    if (!entity->segmentStates || !entity->segmentFlags || !entity->segmentMatrices)
      return PR_FreeEntity(entity), nullptr;
  }
  for (uint32_t s = 0; s < count; ++s) {
    ResetState(entity->segmentStates[s]);
    // Row 3 of the base matrix holds its translation, which becomes the segment's starting
    // position.
    const float* base = model->segments[s].baseMatrix.m[3];
    PR_MoveSegment(entity, int(s), base[0], base[1], base[2]);
    PR_ScaleSegmentAbs(entity, int(s), 1, 1, 1);
  }
  PR_ScaleEntityAbs(entity, 1, 1, 1);
  // A negative lastKeyTime skips this, and the segments stay at their base positions. It must
  // follow the loop above, whose resets would otherwise wipe the animated pose.
  if (model->lastKeyTime >= 0) {
    PRKF_BuildRotMatrix(entity);
    PR_AnimateEntity(entity, 0.0f);
  }
  return entity;
}

void PR_FreeEntity(PR_Entity* entity) {
  if (!entity) return;
  for (void* block : {static_cast<void*>(entity->segmentFlags), static_cast<void*>(entity->segmentMatrices),
                      static_cast<void*>(entity->segmentStates), static_cast<void*>(entity->name)})
    if (block) PR_MemFree(block);
  PR_MemFree(entity);
}

static void Set3(float v[3], float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z; }
static void Add3(float v[3], float x, float y, float z) { v[0] += x, v[1] += y, v[2] += z; }

// Relative turn: about Z, then X, then Y, then the old orientation. Rounding
// drifts the axes, so they are rebuilt every so many turns.
static void Rotate(PR_SegmentState& state, float ax, float ay, float az) {
  // The angles are plain running sums. Turns about different axes depend on their order, so after
  // several of them the sums need not rebuild state.rotation.
  Add3(state.angles, ax, ay, az);
  PR_Matrix x, y, z, turn;
  PR_MakeRotationMatrix(&x, ax, 0, 0);
  PR_MakeRotationMatrix(&y, 0, ay, 0);
  PR_MakeRotationMatrix(&z, 0, 0, az);
  PR_MatrixThen(&z, &x, &turn);
  PR_MatrixThen(&turn, &y, &turn);
  PR_MatrixThen(&turn, &state.rotation, &state.rotation);
  // Once the countdown is set to 2000, the 2000th further turn brings it to 0 and triggers the
  // next rebuild.
  if (--state.orthonormalizeCountdown < 1) {
    PR_OrthonormalizeState(&state);
    state.orthonormalizeCountdown = PR_ORTHONORMALIZE_PERIOD;
  }
}

// Replaces angles and matrix together, so the two agree again after relative turns. The countdown
// is left as it is.
static void RotateAbs(PR_SegmentState& state, float ax, float ay, float az) {
  Set3(state.angles, ax, ay, az);
  PR_MakeRotationMatrix(&state.rotation, ax, ay, az);
}

void PR_MoveEntity(PR_Entity* e, float dx, float dy, float dz) {
  Add3(e->placement.position, dx, dy, dz);
  e->flags |= PR_ENTITY_CHANGED;
}

void PR_PositionEntity(PR_Entity* e, float x, float y, float z) {
  Set3(e->placement.position, x, y, z);
  e->flags |= PR_ENTITY_CHANGED;
}

void PR_RotateEntity(PR_Entity* e, float ax, float ay, float az) {
  Rotate(e->placement, ax, ay, az);
  e->flags |= PR_ENTITY_CHANGED;
}

void PR_RotateEntityAbs(PR_Entity* e, float ax, float ay, float az) {
  RotateAbs(e->placement, ax, ay, az);
  e->flags |= PR_ENTITY_CHANGED;
}

// Factors multiply up: 2 and then 3 gives 6. A factor of 0 can be undone only by
// PR_ScaleEntityAbs.
void PR_ScaleEntity(PR_Entity* e, float sx, float sy, float sz) {
  float* s = e->placement.scale;
  Set3(s, s[0] * sx, s[1] * sy, s[2] * sz);
  e->flags |= PR_ENTITY_CHANGED;
}

void PR_ScaleEntityAbs(PR_Entity* e, float sx, float sy, float sz) {
  Set3(e->placement.scale, sx, sy, sz);
  e->flags |= PR_ENTITY_CHANGED;
}

// Mode 2 also drops PR_ENTITY_CHANGED unless bits contains it.
void PR_SetEntityFlags(PR_Entity* e, uint32_t bits, int mode) {
  if (mode == 0) e->flags |= bits;
  else if (mode == 1) e->flags &= ~bits;
  else if (mode == 2) e->flags = bits;
}

uint32_t PR_GetEntityFlags(const PR_Entity* e) { return e->flags; }

// Marks the segment before handing out its state for writing. The index is not checked: it must
// lie from 0 to the model's segmentCount - 1.
static PR_SegmentState& Pose(PR_Entity* e, int segment) {
  e->segmentFlags[segment] |= PR_ENTITY_CHANGED;
  return e->segmentStates[segment];
}

void PR_MoveSegment(PR_Entity* e, int segment, float dx, float dy, float dz) {
  Add3(Pose(e, segment).position, dx, dy, dz);
}

void PR_PositionSegment(PR_Entity* e, int segment, float x, float y, float z) {
  Set3(Pose(e, segment).position, x, y, z);
}

void PR_RotateSegment(PR_Entity* e, int segment, float ax, float ay, float az) {
  Rotate(Pose(e, segment), ax, ay, az);
}

void PR_RotateSegmentAbs(PR_Entity* e, int segment, float ax, float ay, float az) {
  RotateAbs(Pose(e, segment), ax, ay, az);
}

void PR_ScaleSegmentAbs(PR_Entity* e, int segment, float sx, float sy, float sz) {
  Set3(Pose(e, segment).scale, sx, sy, sz);
}
