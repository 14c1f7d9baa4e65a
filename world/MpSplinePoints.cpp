// A spline curve's control points one by one: position, rotation and
// parameter, read and changed in place.
#include "MpSpline.h"

// Reads and changes single control points through MpSplineGetPoint, whose null result becomes the
// return value 1. A position or rotation can be changed only where the point already has that
// block; none is added here. Each successful change ends by recomputing the tangents of the whole
// curve, so a run of changes pays for that every time.
int MpSplineGetPointPosition(const MpSpline* curve, uint32_t i, MpVector3D* out) {
  const MpSplinePoint* point = MpSplineGetPoint(curve, i);
  if (!point || !point->position) return 1;
  *out = point->position->position;
  return 0;
}

int MpSplineSetPointPosition(MpSpline* curve, uint32_t i, const MpVector3D* position) {
  MpSplinePoint* point = MpSplineGetPoint(curve, i);
  if (!point || !point->position) return 1;
  point->position->position = *position;
  MpSplineComputeTangents(curve);
  return 0;
}

int MpSplineGetPointRotation(const MpSpline* curve, uint32_t i, MpQuaternion* out) {
  const MpSplinePoint* point = MpSplineGetPoint(curve, i);
  if (!point || !point->rotation) return 1;
  *out = point->rotation->rotation;
  return 0;
}

int MpSplineSetPointRotation(MpSpline* curve, uint32_t i, const MpQuaternion* rotation) {
  MpSplinePoint* point = MpSplineGetPoint(curve, i);
  if (!point || !point->rotation) return 1;
  point->rotation->rotation = *rotation;
  MpSplineComputeTangents(curve);
  return 0;
}

int MpSplineGetPointParameter(const MpSpline* curve, uint32_t i, float* out) {
  const MpSplinePoint* point = MpSplineGetPoint(curve, i);
  if (!point) return 1;
  *out = point->parameter;
  return 0;
}

int MpSplineSetPointParameter(MpSpline* curve, uint32_t i, float parameter) {
  MpSplinePoint* point = MpSplineGetPoint(curve, i);
  if (!point) return 1;
  // Stored as given, neither clamped to the range 0 to 1 nor compared with the neighbouring
  // points, so their order is up to the caller.
  point->parameter = parameter;
  MpSplineComputeTangents(curve);
  return 0;
}
