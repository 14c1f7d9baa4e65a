// What every positioned object does on a spline parent: its place on the
// curve, set and moved in fractions, distances or seconds, and the parent
// matrix that the place gives it.
#include "MpGeometryUtil.h"
#include "MpSpline.h"
#include "ObPosition.h"
#include "ObSpline.h"
#include "ObSplinePosition.h"

#include <cmath>

// The spline's matrix at the follower's place; a spline without a usable
// curve places its followers at itself.
int ObPosition::SplineParentMatrix(MpMatrix43* out) {
  ObSpline* spline = static_cast<ObSpline*>(parent);
  float fraction = ObSplinePositionGetFraction(this);
  if (spline->GetSpline() && spline->GetMatrixAt(fraction, out) == 0) return 0;
  return spline->GetWorldMatrix(out);
}

float ObPosition::GetPositionOnSpline(int mode) {
  MpSpline* curve = ObSplineCurveOf(parent);
  if (!curve) return 0;
  switch (mode) {
  case OB_MOVE_FRACTION: return ObSplinePositionGetFraction(this);
  case OB_MOVE_DISTANCE: return ObSplinePositionGetDistance(this);
  case OB_MOVE_SECONDS: return ObSplinePositionGetFraction(this) * float(MpSplineGetDuration(curve)) * 0.001f;
  default: return 0;
  }
}

int ObPosition::SetPositionOnSpline(float value, int mode) {
  MpSpline* curve = ObSplineCurveOf(parent);
  if (!curve) return OB_RESULT_NO_SPLINE;
  ObSplinePosition* position = ObSplinePositionGet(this);
  if (!position) return OB_RESULT_NO_SPLINE;
  switch (mode) {
  case OB_MOVE_FRACTION:
    // Rounded, so that 0.3 is 30000 steps whatever its float error.
    if (!(std::fabs(value) < 1.0e4f)) return -6;
    return ObSplinePositionSet(position, curve, MpRoundProduct(value, float(MP_SPLINE_STEPS)));
  case OB_MOVE_DISTANCE: return ObSplinePositionSetDistance(position, curve, value);
  case OB_MOVE_SECONDS:
    if (!std::isfinite(value)) return -6;
    return ObSplinePositionSet(position, curve, ObSplineToSteps(value, MpSplineGetDuration(curve) * 0.001));
  default: return -3;
  }
}

int ObPosition::SetSplineLoop(bool on) {
  flags = on ? flags | OB_FLAG_SPLINE_LOOP : flags & ~uint32_t(OB_FLAG_SPLINE_LOOP);
  return 0;
}

int ObPosition::MoveOnSpline(float value, int mode) {
  MpSpline* curve = ObSplineCurveOf(parent);
  if (!curve) return OB_RESULT_NO_SPLINE;
  ObSplinePosition* position = ObSplinePositionGet(this);
  if (!position) return OB_RESULT_NO_SPLINE;
  return ObSplinePositionMove(position, this, curve, value, mode, flags & OB_FLAG_SPLINE_LOOP);
}
