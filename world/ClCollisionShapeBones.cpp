// Parts on the bones of a draw object: made from a bone's bounds, and
// placed by the bone's posed matrix when a shape is tested.
#include "ClCollisionShape.h"

#include "R0GrCharacter.h"
#include "R0GrObjectGeometry.h"

int ClCollisionShapeAddBonePart(ClCollisionShape* shape, R0GrObject* drawObject, uint8_t kind, int key) {
  if (!shape || kind == 0 || key < 0) return 0;
  ClCollisionPart* part = ClCollisionShapeAddPart(shape, kind, key);
  if (!part) return -4;
  if (!drawObject) return 0;
  switch (kind) {
    case CL_SHAPE_SPHERE:
      R0GrObjectGetBoneBoundingSphere(drawObject, key, &part->centre, &part->radius);
      part->secondRadius = part->radius;
      break;
    case CL_SHAPE_BOX:
    case CL_SHAPE_ORIENTED_BOX:
      R0GrObjectGetBoneBounds(drawObject, key, &part->maximum, &part->minimum);
      break;
    case CL_SHAPE_ELLIPSOID:
      R0GrObjectGetBoneSphere(drawObject, key, &part->centre, &part->radius, &part->secondRadius);
      break;
    default:
      break;
  }
  return 0;
}

bool ClCollisionShapeGetBoneMatrix(const ClCollisionShape* shape, int key, MpMatrix43* out) {
  if (!shape || !shape->drawObject || key < 0 || key >= R0GrObjectGetBoneCount(shape->drawObject)) return false;
  return R0GrObjectGetBoneMatrix(shape->drawObject, key, out) == 0;
}
