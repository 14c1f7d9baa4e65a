// Debug drawing.
#include "R0GrDebugDraw.h"

// Stands in until the graphics services exist: no viewport is ever active.
int R0GrDrawLine(const UtVector3D*, const UtVector3D*) { return -1; }

// Stands in until the graphics services exist: nothing is drawn.
int R0GrDrawSphere(const UtVector3D*, float, int) { return 0; }
