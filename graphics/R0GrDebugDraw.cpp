// Debug drawing.
#include "R0GrDebugDraw.h"

// Stands in until the graphics services exist: no viewport is ever active.
int R0GrDrawLine(const MpVector3D*, const MpVector3D*) { return -1; }

// Stands in until the graphics services exist: nothing is drawn.
int R0GrDrawSphere(const MpVector3D*, float, int) { return 0; }

// Stands in until the graphics services exist: nothing is drawn.
int R0GrDrawTriangle(const MpVector3D*, const MpVector3D*, const MpVector3D*, int) { return 0; }
