// Debug drawing.
#include "R0GrDebugDraw.h"

// Stands in until the graphics services exist: no viewport is ever active.
int R0GrDrawLine(const UtVector3D*, const UtVector3D*) { return -1; }

// Stands in until the graphics services exist: nothing is drawn.
int R0GrDrawSphere(const UtVector3D*, float, int) { return 0; }

// Stands in until the graphics services exist: the outline, as lines.
int R0GrDrawTriangle(const UtVector3D* a, const UtVector3D* b, const UtVector3D* c, int) {
  R0GrDrawLine(a, b);
  R0GrDrawLine(b, c);
  return R0GrDrawLine(c, a);
}
