// Bounds records drawn as their boxes.
#include "ClDrawObjectBounds.h"

#include "R0GrDebugDraw.h"

int ClBoundsDebugDraw(const ClBounds* bounds, int flags) {
  const MpVector3D corners[2] = {bounds->minimum, bounds->maximum};
  return R0GrDrawBox(corners, reinterpret_cast<const R0GrMatrix43*>(&bounds->matrix), flags);
}
