// The frustum of the geometry family: its planes and drawing come from the
// view frustum's, so that both kinds cut the same volume.
#include "MpFrustumGeometry.h"

#include <cmath>

// Copies the placement, angles and distances into a temporary view frustum, whose set-up computes
// the planes. BuildPlanes stores those planes and must run again after a field changes, since
// ClassifyPoint and Intersect read only the stored ones, whereas DebugDraw starts from the fields.
static MpFrustum ViewFrustum(const MpFrustumGeometry& g) {
  MpFrustum f = {};
  f.position = g.position;
  f.at = g.at;
  f.up = g.up;
  f.right = g.right;
  f.horizontalAngle = g.horizontalAngle;
  f.verticalAngle = g.verticalAngle;
  f.nearDistance = g.nearDistance;
  f.farDistance = g.farDistance;
  MpFrustumPrepareAngles(&f);
  return f;
}

int MpFrustumGeometry::BuildPlanes() {
  const MpFrustum f = ViewFrustum(*this);
  for (int i = 0; i < 6; i++) planes[i].SetNormalDistance(&f.planes[i].normal, f.planes[i].d);
  return 0;
}

int MpFrustumGeometry::ClassifyPoint(const MpVector3D* p) const { return MpPlanesClassifyPoint(planes, 6, p); }

int MpFrustumGeometry::Intersect(const MpGeometry* other) const { return MpPlanesIntersect(planes, 6, other); }

void MpFrustumGeometry::GetProjection(MpMatrix43* out) const {
  const float half = verticalAngle * 0.5f;
  // Together with the translation this maps the near distance to 0 and the far distance to
  // sin(half) x far. The far distance must be neither 0 nor equal to near.
  const float depth = std::sin(half) / (1.0f - nearDistance / farDistance);
  *out = {};
  out->right.x = out->up.y = std::cos(half);
  out->at.z = depth;
  out->translation.z = -depth * nearDistance;
}

int MpFrustumGeometry::DebugDraw(int mode) const {
  if (mode != 2) return 0;
  const MpFrustum f = ViewFrustum(*this);
  return MpFrustumDebugDraw(&f, 1);
}
