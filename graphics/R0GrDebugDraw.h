// Debug drawing: lines and simple shapes put into the current frame in one
// colour.
#pragma once
#include "MpVector3D.h"

// -1 without an active viewport.
int R0GrDrawLine(const MpVector3D* a, const MpVector3D* b);
// flags bit 0 a wire sphere, bit 1 a solid one.
int R0GrDrawSphere(const MpVector3D* centre, float radius, int flags);
// flags bit 0 the three edges as lines, bit 1 a solid triangle.
int R0GrDrawTriangle(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c, int flags);
