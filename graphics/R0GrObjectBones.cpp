// Bones of character draw objects: the skeleton of the first bones entity
// asked for counts, names, parents and matrices, orientation overrides, the
// bone callbacks the skeleton transform calls, the hooks through which the
// motion playback reaches all this, and the skeleton and the collision
// shapes attached to bones drawn for debugging.
#include "R0GrCharacter.h"
#include "R0GrObjectInternal.h"

#include "ClCollisionShape.h"
#include "R0GrObjectGeometry.h"
#include "PR_Keyframe.h"
#include "PR_Memory.h"
#include "R0CHR_Motion.h"
#include "R0GrDebugDraw.h"
#include "R0GrViewport.h"
#include "R0MemFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The first bones entity of the object's current instance.
static PR_Entity* BonesEntity(const R0GrObject* object) {
  const R0CHR_Instance* in = object ? object->character : nullptr;
  return in && in->bones && in->bones[0] && in->bones[0]->model ? in->bones[0] : nullptr;
}

// The pointer leads into the model of the current instance, so it must be fetched again after
// R0GrObjectSetLOD switches to another level.
static PR_Segment* Bone(const R0GrObject* object, int n) {
  PR_Entity* bones = BonesEntity(object);
  return bones && n >= 0 && n < bones->model->segmentCount ? &bones->model->segments[n] : nullptr;
}

int R0GrObjectGetBoneCount(R0GrObject* object) {
  PR_Entity* bones = BonesEntity(object);
  return bones ? bones->model->segmentCount : 0;
}

// The bone whose child, or a sibling of whose child, is bone n.
int R0GrObjectGetBoneParent(R0GrObject* object, int n) {
  const PR_Segment* bone = Bone(object, n);
  if (!bone) return -2;
  PR_Object* model = BonesEntity(object)->model;
  // The parent is found by walking the child list of each segment and comparing addresses. If 0
  // has child 1 and 1 has sibling 2, the parent of 2 is 0. A root gives -2, as does a missing
  // bone.
  for (int p = 0; p < model->segmentCount; ++p)
    for (const PR_Segment* c = model->segments[p].child; c; c = c->sibling)
      if (c == bone) return p;
  return -2;
}

// Ignores case and returns the lowest matching index. Not found is -2, which
// R0GrObjectDrawSkeleton takes as nothing to draw; -1 there means all bones.
int R0GrObjectFindBoneID(R0GrObject* object, const char* name) {
  PR_Entity* bones = BonesEntity(object);
  for (int b = 0; bones && name && b < bones->model->segmentCount; ++b) {
    const char* bone = bones->model->segments[b].name;
    if (bone && !R0CStrCompareNoCase(bone, name)) return b;
  }
  return -2;
}

const char* R0GrObjectGetBoneName(R0GrObject* object, int n) {
  const PR_Segment* bone = Bone(object, n);
  return bone ? bone->name : nullptr;
}

static MpMatrix43 ToRows(const PR_Matrix& m) {
  MpMatrix43 out;
  MpVector3D* rows[4] = {&out.right, &out.up, &out.at, &out.translation};
  for (int r = 0; r < 4; ++r) *rows[r] = {m.m[r][0], m.m[r][1], m.m[r][2]};
  return out;
}

// Reads the matrix as the last pose left it. Unlike the scale and matrix queries below, it does
// not bring the pose up to date first.
int R0GrObjectGetBonePosition(R0GrObject* object, int n, MpVector3D* out) {
  const PR_Segment* bone = Bone(object, n);
  if (!bone) return 1;
  *out = {bone->worldMatrix.m[3][0], bone->worldMatrix.m[3][1], bone->worldMatrix.m[3][2]};
  return 0;
}

static float Length(const MpVector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

int R0GrObjectGetBoneScale(R0GrObject* object, int n, MpVector3D* out) {
  if (!Bone(object, n)) return 1;
  R0GrObjectApplyAnimation(object, 0);
  // The first three rows of the matrix are the bone's axes, so their lengths are its scale: a row
  // of (0, 2, 0) gives 2.
  const MpMatrix43 m = ToRows(Bone(object, n)->worldMatrix);
  *out = {Length(m.right), Length(m.up), Length(m.at)};
  return 0;
}

int R0GrObjectGetBoneMatrix(R0GrObject* object, int n, MpMatrix43* out) {
  if (!Bone(object, n)) return 1;
  R0GrObjectApplyAnimation(object, 0);
  const MpMatrix43 m = ToRows(Bone(object, n)->worldMatrix);
  MpMatrix43Orthonormalize(&m, out);
  // Orthonormalizing takes the scale out of the axes; the translation is written again from the
  // posed matrix, unaltered.
  out->translation = m.translation;
  return 0;
}

// Orientation overrides -----------------------------------------------------------

// Bones of the main instance: the override arrays hold one entry each.
int R0GrObjectGetOverrideCount(const R0GrObject* object) {
  const R0CHR_Instance* in = object->mainCharacter;
  return in && in->bones && in->bones[0] && in->bones[0]->model ? in->bones[0]->model->segmentCount : 0;
}

// The object's per-bone override arrays, made with the first override.
static bool OverrideArrays(R0GrObject* object) {
  // The flags pointer tells whether the arrays exist, so the four are made together or not at all:
  // a partial set is released below and a later override tries again.
  if (object->boneOverrideFlags) return true;
  const uint32_t n = uint32_t(R0GrObjectGetOverrideCount(object));
  object->boneRotations = PR_AllocArray<PR_Quaternion>(n);
  object->bonePositions = PR_AllocArray<PR_PoseVector>(n);
  object->boneScales = PR_AllocArray<PR_PoseVector>(n);
  object->boneOverrideFlags = PR_AllocArray<uint8_t>(n);
  if (object->boneRotations && object->bonePositions && object->boneScales && object->boneOverrideFlags) {
    // Neutral values matter because TakeOverrides copies rotation, position and scale together,
    // even for a bone with one of them overridden.
    for (uint32_t b = 0; b < n; ++b) object->boneRotations[b].w = 1, std::fill_n(object->boneScales[b], 3, 1.0f);
    return true;
  }
  R0GrObjectFreeBoneOverrides(object);
  return false;
}

void R0GrObjectFreeBoneOverrides(R0GrObject* object) {
  PR_MemFree(object->boneRotations), PR_MemFree(object->bonePositions), PR_MemFree(object->boneScales);
  PR_MemFree(object->boneOverrideFlags);
  object->boneRotations = nullptr, object->bonePositions = object->boneScales = nullptr;
  object->boneOverrideFlags = nullptr;
}

// Returns 1 for a missing bone or placement and 0 otherwise, even when nothing was stored. The
// stored values are copied into the pose when an animation is started.
int R0GrObjectOrientBone(R0GrObject* object, int bone, const float placement[4][3], uint32_t flags) {
  if (!Bone(object, bone) || !placement) return 1;
  if (bone >= R0GrObjectGetOverrideCount(object)) return 0;  // a level's bone the main instance lacks
  if (!(flags & (R0GROBJ_OVERRIDE_POSITION | R0GROBJ_OVERRIDE_ROTATION)) || !OverrideArrays(object)) return 0;
  MpMatrix43 m;
  // Relies on MpMatrix43 being twelve floats in the order right, up, at, translation.
  memcpy(&m, placement, sizeof m);
  const int parent = R0GrObjectGetBoneParent(object, bone);
  if (parent >= 0) {
    MpMatrix43 frame, inverse;
    // The override is kept relative to the parent bone. The parent's matrix comes back without
    // scale, as a rigid inverse needs. With an unturned parent at (5, 0, 0), a placement at (7, 1,
    // 0) is stored as (2, 1, 0). A root bone has no parent and keeps the placement as given.
    R0GrObjectGetBoneMatrix(object, parent, &frame);
    MpMatrix43InvertRigid(&frame, &inverse);
    MpMatrix43Multiply(&m, &inverse, &m);
  }
  if (flags & R0GROBJ_OVERRIDE_POSITION) {
    const float p[3] = {m.translation.x, m.translation.y, m.translation.z};
    std::copy_n(p, 3, object->bonePositions[bone]);
  }
  if (flags & R0GROBJ_OVERRIDE_ROTATION) {
    PR_Matrix rotation;
    PR_MakeIdentityMatrix(&rotation);
    const MpVector3D* rows[3] = {&m.right, &m.up, &m.at};
    for (int r = 0; r < 3; ++r) rotation.m[r][0] = rows[r]->x, rotation.m[r][1] = rows[r]->y, rotation.m[r][2] = rows[r]->z;
    PR_MatrixToQuaternion(&rotation, &object->boneRotations[bone]);
  }
  // Bits are added to those of earlier calls, so a position and a rotation can be set one after
  // the other.
  object->boneOverrideFlags[bone] |= uint8_t(flags & (R0GROBJ_OVERRIDE_POSITION | R0GROBJ_OVERRIDE_ROTATION));
  return 0;
}

// Bone callbacks ------------------------------------------------------------------

R0GrBoneCallbackNode* R0GrObjectGetBoneCallbacks(const R0GrObject* object) {
  return object ? static_cast<R0GrBoneCallbackNode*>(object->boneCallbacks) : nullptr;
}

int R0GrObjectSetBoneCallback(R0GrObject* object, uint32_t bone, R0CHR_BoneCallback callback, uint32_t user) {
  if (!object || !object->character) return 1;
  // The list is sorted by bone with one node per bone. link points at the pointer to change, so
  // the head and later nodes are handled alike: with bones 2, 5 and 9, a search for 7 stops at the
  // next pointer of 5.
  auto** link = reinterpret_cast<R0GrBoneCallbackNode**>(&object->boneCallbacks);
  while (*link && (*link)->bone < bone) link = &(*link)->next;
  R0GrBoneCallbackNode* node = *link && (*link)->bone == bone ? *link : nullptr;
  // A null callback removes the bone's node; removing one that is not there also succeeds.
  if (!callback) {
    if (node) *link = node->next, PR_MemFree(node);
    return 0;
  }
  if (!node) {
    node = static_cast<R0GrBoneCallbackNode*>(PR_MemAllocZeroed(sizeof *node));
    if (!node) return 0;
    node->bone = bone, node->next = *link, *link = node;
  }
  node->callback = callback, node->user = user;
  return 0;
}

void R0GrObjectFreeBoneCallbacks(R0GrObject* object) {
  // The head moves on before its node is freed; a null object gives no node and ends the loop.
  while (R0GrBoneCallbackNode* node = R0GrObjectGetBoneCallbacks(object)) {
    object->boneCallbacks = node->next;
    PR_MemFree(node);
  }
}

static R0CHR_BoneCallback FindBoneCallback(R0GrObject* object, uint32_t bone, uint32_t* user) {
  // The sorted order lets the search stop at the first higher bone. user is written when a node
  // matches and left alone otherwise.
  for (R0GrBoneCallbackNode* node = R0GrObjectGetBoneCallbacks(object); node && node->bone <= bone; node = node->next)
    if (node->bone == bone) return *user = node->user, node->callback;
  return nullptr;
}

// A blended pose is stored into the object's override arrays.
static bool PoseArrays(R0GrObject* object, PR_Quaternion** r, PR_PoseVector** p, PR_PoseVector** s) {
  // Without overrides the object has no arrays to lend, and the outputs are left untouched.
  if (!object || !object->boneOverrideFlags) return false;
  *r = object->boneRotations, *p = object->bonePositions, *s = object->boneScales;
  return true;
}

void R0GrObjectInstallCharacterHooks() {
  // The entries are positional and must follow the order of the fields in R0CHR_DrawObjectHooks.
  const R0CHR_DrawObjectHooks hooks = {FindBoneCallback, PoseArrays, R0GrObjectSetBoneMotion,
                                       R0GrObjectSetKeyframeMotion, R0GrObjectSetModelParams, R0GrObjectOrientBone};
  R0CHR_SetDrawObjectHooks(&hooks);
}

// Debug drawing --------------------------------------------------------------------

int R0GrObjectDrawSkeleton(R0GrObject* object, const MpMatrix43* placement, float scale, int bone, int axes) {
  const int count = R0GrObjectGetBoneCount(object);
  if (bone == -2 || !count) return 0;
  const MpVector3D s = {scale, scale, scale};
  MpMatrix43 scaled;
  MpMatrix43Scaling(&scaled, &s);
  // Scaling comes before the placement, so the bones spread out around the object's origin while
  // its position stays put.
  MpMatrix43Multiply(&scaled, placement, &scaled);
  // A negative bone runs through all of them; bone 3 starts at 3 and stops after one round.
  for (int b = bone < 0 ? 0 : bone; b < count && (bone < 0 || b == bone); ++b) {
    MpMatrix43 m = ToRows(Bone(object, b)->worldMatrix);
    MpMatrix43Multiply(&m, &scaled, &m);
    const int parent = R0GrObjectGetBoneParent(object, b);
    if (parent >= 0) {
      MpVector3D from;
      MpMatrix43TransformPoint(&scaled, reinterpret_cast<const MpVector3D*>(Bone(object, parent)->worldMatrix.m[3]),
                               &from);
      R0GrDrawLine(&m.translation, &from);
    }
    if (axes) {
      const UtVector3D lengths = {0.8f, 1.2f, 0.8f};
      R0GrDrawAxes(reinterpret_cast<const R0GrMatrix43*>(&m), &lengths);
    }
  }
  return 0;
}

// A part rides on its bone: the bone's posed matrix, its translation
// stretched by the scale, then the placement. A part whose bone the draw
// object does not have (or a shape without a character) stays at the
// placement.
static MpMatrix43 PartMatrix(const ClCollisionShape* shape, int bone, const MpMatrix43* placement,
                             const MpVector3D* scale) {
  MpMatrix43 m = *placement, b;
  if (!shape->drawObject || R0GrObjectGetBoneMatrix(shape->drawObject, bone, &b) != 0) return m;
  if (scale) b.translation.ScaleBy(*scale);
  MpMatrix43Multiply(&b, placement, &m);
  return m;
}

int R0GrObjectDrawAttachments(const ClCollisionShape* shape, const MpMatrix43* placement, const MpVector3D* scale,
                              int part, int flags) {
  if (!shape || !placement) return 0;
  // -1 draws the shape itself and each of its parts; another value draws the parts with that key.
  if (part == -1)
    R0GrObjectDrawCollisionShape(shape->kind, &shape->centre, shape->radius, shape->secondRadius, &shape->minimum,
                                 &shape->maximum, placement, scale, flags);
  for (const ClCollisionPart* p = shape->parts; p; p = p->next) {
    if (part != -1 && p->key != part) continue;
    // The key of a part doubles as the index of the bone it rides on.
    const MpMatrix43 m = PartMatrix(shape, p->key, placement, scale);
    R0GrObjectDrawCollisionShape(p->kind, &p->centre, p->radius, p->secondRadius, &p->minimum, &p->maximum, &m, scale,
                                 flags);
  }
  return 0;
}
