// Small geometry utilities: the parallel tests of the line geometry, the
// empty query hook, rounding a product and turning a point in the plane.
#pragma once
#include "MpVector2D.h"
#include "MpVector3D.h"

// Parallel within 0.00001: b times some factor gives a. The factor comes from
// the first axis on which either vector is not (near) zero; a vector that is
// zero there while the other is not is not parallel, so (0, 1, 0) and (0, 2,
// 0) are parallel and a zero vector against a non-zero one is not.
bool CHR_VectorsParallel(const MpVector3D* a, const MpVector3D* b);
bool CHR_VectorsParallel2D(const MpVector2D* a, const MpVector2D* b);
int R0ReturnZero();  // the queries' first call: does nothing
// a times b rounded to an integer, a fraction above one half away from zero.
int MpRoundProduct(float a, float b);
// The point turned about the centre by the angle (radians, counter-clockwise).
int MpRotatePoint2D(const MpVector2D* point, const MpVector2D* centre, float angle, MpVector2D* out);
