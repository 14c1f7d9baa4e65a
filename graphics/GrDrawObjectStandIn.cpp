// Draw objects that are empty: nothing to draw, nothing to hit, nothing owned.
#include "GrDrawObjectStandIn.h"

// Stands in until the draw objects exist: an object without content is empty.
int R0GrObjectGetKind(R0GrObject*) { return 3; }

// Stands in until the draw objects exist.
int R0GrObjectDraw(R0GrObject*, const R0GrMatrix43*, const UtVector3D*) { return 0; }

// Stands in until the draw objects exist: nothing is hit.
bool R0GrObjectDraw2D(R0GrObject*, const R0GrSegment*, int, int, const R0GrMatrix43*, const UtVector3D*, UtVector3D*,
                      uint32_t) {
  return false;
}

// Stands in until the draw objects exist: no object owns anything to free.
void R0GrObjectDestroy(R0GrObject*) {}
