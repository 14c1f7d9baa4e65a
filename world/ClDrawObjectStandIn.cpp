// Stands in until the draw-object mesh queries and the bounds records exist.
#include "ClDrawObjectStandIn.h"

#include "R0GrDebugDraw.h"

int ClDrawObjectRayTest(R0GrObject*, const MpSegment*, MpVector3D*, MpVector3D*, float*, float*, uint32_t*) {
  return 0;
}

int ClBoundsDebugDraw(const ClBounds* bounds, int flags) {
  const MpVector3D corners[2] = {bounds->minimum, bounds->maximum};
  return R0GrDrawBox(corners, reinterpret_cast<const R0GrMatrix43*>(&bounds->matrix), flags);
}
