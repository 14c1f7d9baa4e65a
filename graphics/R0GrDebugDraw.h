// Debug drawing: lines and simple shapes put into the current frame in one
// colour.
#pragma once
#include "UtVector3D.h"

// -1 without an active viewport.
int R0GrDrawLine(const UtVector3D* a, const UtVector3D* b);
// flags bit 0 a wire sphere, bit 1 a solid one.
int R0GrDrawSphere(const UtVector3D* centre, float radius, int flags);
// flags bit 0 the three edges as lines, bit 1 a solid triangle.
int R0GrDrawTriangle(const UtVector3D* a, const UtVector3D* b, const UtVector3D* c, int flags);
