// The stand-in world-object classes' few operations.
#include "ObStandIn.h"

// Bone indices are ignored, so the object itself serves as every bone; leaving a sector only
// clears its flag.
int ObDraw::AttachChildToBone(ObBase* child, uint32_t) { return AddChild(child); }

int ObDraw::GetBoneWorldMatrix(int32_t, MpMatrix43* out) { return GetWorldMatrix(out); }

int ObWorld::RemoveFromSector(ObPosition* object) {
  object->flags &= ~uint32_t(OB_FLAG_IN_SECTOR);
  return 0;
}
