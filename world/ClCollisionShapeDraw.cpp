// Collision shapes and contact records drawn as lines and triangles, for a
// person looking at what collides with what.
#include "ClCollisionShape.h"
#include "ClContact.h"
#include "R0GrDebugDraw.h"
#include "R0GrObject.h"
#include "R0GrObjectGeometry.h"

// The matrix with the scale applied first; the matrix itself without one.
static MpMatrix43 Scaled(const MpMatrix43* matrix, const MpVector3D* scale) {
  MpMatrix43 out = *matrix;
  if (scale) {
    // With the scaling as the first factor a point is scaled in the shape's own space and the
    // translation stays as it is: scale 2 and translation x 10 take x 1 to 12, not 22.
    MpMatrix43 scaling;
    MpMatrix43Scaling(&scaling, scale);
    MpMatrix43Multiply(&scaling, matrix, &out);
  }
  return out;
}

// The draw object drawn with plain blending, its slots' own blend types
// given back afterwards.
static int DrawObjectPlain(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale) {
  enum { kKept = 64 };
  uint32_t kept[kKept];
  const uint32_t count = R0GrObjectGetMaterialCount(object);
  // The types must be read before the next call overwrites them in every slot.
  for (uint32_t i = 0; i < count && i < kKept; ++i) kept[i] = R0GrObjectGetBlendType(object, int(i));
  R0GrObjectSetAllBlendTypes(object, 1);
  R0GrObjectDraw(object, matrix, scale);
  R0GrObjectSetAllBlendTypes(object, 0);
  // After the reset to 0, a slot is written only where it now reads differently from its kept
  // value, so a slot that already reads right is given no blend type of its own.
  for (uint32_t i = 0; i < count && i < kKept; ++i)
    if (R0GrObjectGetBlendType(object, int(i)) != kept[i]) R0GrObjectSetOwnBlendType(object, int(i), kept[i]);
  return 0;
}

int ClCollisionShapeDebugDraw(const ClCollisionShape* shape, const MpMatrix43* matrix, const MpVector3D* scale,
                              int flags) {
  if (!shape || !matrix) return 0;
  switch (shape->kind) {
    case CL_SHAPE_DRAW_OBJECT: return shape->drawObject ? DrawObjectPlain(shape->drawObject, matrix, scale) : 0;
    case CL_SHAPE_GRID: {
      ClGridMap* map = ClCollisionShapeGetGridMap(shape);
      const MpMatrix43 m = Scaled(matrix, scale);
      return map ? ClGridMapDebugDraw(map, &m, flags) : 0;
    }
    case CL_SHAPE_TREE: {
      ClAabbTree* tree = ClCollisionShapeGetAabbTree(shape);
      if (!tree) return 0;
      const MpMatrix43 m = Scaled(matrix, scale);
      float colour[4];
      R0GrGetDrawColor(colour);
      return ClAabbTreeDebugDraw(tree, 0, colour, colour, &m, flags, !(flags & 1));
    }
    default:
      // The primitives take matrix and scale separately, where the mesh cases above merge them
      // first.
      return R0GrObjectDrawCollisionShape(shape->kind, &shape->centre, shape->radius, shape->secondRadius,
                                          &shape->minimum, &shape->maximum, matrix, scale, flags);
  }
}

int ClContactDebugDraw(const ClContact* contact) {
  if (!contact) return 0;
  MpSegmentDebugDraw(&contact->segment);
  // The normal is drawn from the contact point at its stored length: point (1, 0, 0) with normal
  // (0, 1, 0) gives a line to (1, 1, 0).
  MpVector3D tip = contact->point;
  tip += contact->normal;
  return R0GrDrawLine(&contact->point, &tip);
}

int ClContactSetDebugDraw(const ClContactSet* set) {
  // A null set or one without records ends the loop before its first pass.
  for (uint32_t i = 0; set && set->contacts && i < set->count; ++i) ClContactDebugDraw(&set->contacts[i]);
  return 0;
}
