// MpFrustumGeometry: a view volume in the geometry family's terms, six
// inward MpPlanes built from an eye point, its axes, the two opening angles
// and the near and far distances, that classify points and other geometry
// as a box's planes do, with the projection that goes with the volume.
#pragma once
#include "MpFrustum.h"
#include "MpGeometry.h"

class MpFrustumGeometry {
public:
  // From the placement and angles below (the axes as they are): near and
  // far planes at their distances along at, facing into the volume, and the
  // four sides through the eye; indexed by MP_FRUSTUM_NEAR and the rest.
  int BuildPlanes();
  // Per plane: -1 at the first -1, 1 when all six answer 1, else -3.
  int ClassifyPoint(const MpVector3D* p) const;
  int Intersect(const MpGeometry* other) const;
  // Rows right, up, at, translation: m00 = m11 = cos(v / 2), m22 = sin(v /
  // 2) / (1 - near / far), m32 = -m22 x near for the vertical angle v, the
  // rest 0.
  void GetProjection(MpMatrix43* out) const;
  int DebugDraw(int mode) const;  // mode 2 the edges; 0

  MpVector3D position{}, at{}, up{}, right{};
  float horizontalAngle = 0, verticalAngle = 0;  // full opening angles in radians
  float nearDistance = 0, farDistance = 0;
  MpPlane planes[6];
};
