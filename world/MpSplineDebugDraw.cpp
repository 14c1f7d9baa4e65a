// A spline curve drawn with the debug lines: samples joined by lines, finer
// near the camera when no sample count is given, and a marker at every
// control point.
#include "MpSpline.h"
#include "R0GrDebugDraw.h"

#include <cmath>

static constexpr float kMarkerRadius = 0.1f;
static constexpr float kFinestStep = 0.0001f;  // so that the walk always ends

static MpVector3D Placed(MpVector3D p, const MpMatrix43* matrix, const MpVector3D* scale) {
  if (scale) p = {p.x * scale->x, p.y * scale->y, p.z * scale->z};
  if (matrix) MpMatrix43TransformPoint(matrix, &p, &p);
  return p;
}

static float Distance(const MpVector3D& a, const MpVector3D& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Far from the camera the steps grow with the distance; near it they cover
// half a unit of the curve.
static float StepAt(const MpSpline* curve, uint32_t samples, const MpVector3D& at, const MpVector3D* camera) {
  if (samples) return std::fmax(1.0f / float(samples), kFinestStep);
  float length = MpSplineGetLength(curve);
  if (!(length > 0) || !camera) return 0.02f;
  float d = Distance(at, *camera);
  float step = d > 2 ? 0.02f * d / length : 0.5f / length;
  return std::isfinite(step) && step > kFinestStep ? step : kFinestStep;
}

void MpSplineDebugDraw(const MpSpline* curve, uint32_t samples, const MpVector3D* camera, const MpMatrix43* matrix,
                       const MpVector3D* scale) {
  MpVector3D p;
  if (MpSplineGetPositionAt(curve, 0, &p) == 0) {
    MpVector3D last = Placed(p, matrix, scale);
    for (float t = StepAt(curve, samples, last, camera);; t += StepAt(curve, samples, last, camera)) {
      if (t > 1) t = 1;
      if (MpSplineGetPositionAt(curve, t, &p) != 0) break;
      MpVector3D next = Placed(p, matrix, scale);
      R0GrDrawLine(&last, &next);
      last = next;
      if (t >= 1) break;
    }
  }
  for (uint32_t i = 0; i < MpSplineGetPointCount(curve); i++) {
    if (MpSplineGetPointPosition(curve, i, &p) != 0) continue;
    MpVector3D marker = Placed(p, matrix, scale);
    R0GrDrawSphere(&marker, kMarkerRadius, 1);
  }
}
