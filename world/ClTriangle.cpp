// Triangle point test.
#include "ClTriangle.h"

int ClTrianglePointInside(const ClTriangle* triangle, const MpVector3D* point) {
  for (const MpPlaneEquation& edge : triangle->edges) {
    if (MpVector3DDot(&edge.normal, point) + edge.d < -0.00001f) return 0;
  }
  return 1;
}
