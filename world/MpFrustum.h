// MpFrustum: a camera's view volume, six planes made from an eye point,
// its axes, two opening angles and the near and far distances, and the
// tests that classify boxes, spheres, points and oriented boxes against it:
// 1 wholly inside every plane, -1 wholly outside one, -3 neither.
#pragma once
#include "MpPlaneEquation.h"

enum : int { MP_FRUSTUM_INSIDE = 1, MP_FRUSTUM_OUTSIDE = -1, MP_FRUSTUM_PARTLY = -3 };
enum : int { MP_FRUSTUM_NEAR, MP_FRUSTUM_FAR, MP_FRUSTUM_TOP, MP_FRUSTUM_BOTTOM, MP_FRUSTUM_RIGHT, MP_FRUSTUM_LEFT };

struct MpFrustum {
  MpVector3D position;
  MpVector3D at;
  MpVector3D up;
  float verticalAngle;    // full opening angles in radians
  float horizontalAngle;
  float farDistance;
  float nearDistance;
  MpPlaneEquation planes[6];  // near, far, top, bottom, right, left; normals point inwards
  MpVector3D right;
  float horizontalTangent, verticalTangent;  // of the half angles
  float horizontalCosine, verticalCosine;
  float horizontalSine, verticalSine;
};
static_assert(sizeof(MpFrustum) == 184 && offsetof(MpFrustum, planes) == 52 && offsetof(MpFrustum, right) == 148);

int MpFrustumSetup(MpFrustum* frustum, const MpVector3D* position, const MpVector3D* at, const MpVector3D* up,
                   float horizontalAngle, float verticalAngle, float nearDistance, float farDistance);
// Position and axes from the matrix as they are (not normalised).
int MpFrustumSetMatrix(MpFrustum* frustum, const MpMatrix43* matrix);
int MpFrustumPrepareAngles(MpFrustum* frustum);
int MpFrustumBuildPlanes(MpFrustum* frustum);
int MpFrustumTestBox(const MpFrustum* frustum, const MpAabb* box);
int MpFrustumTestSphere(const MpFrustum* frustum, const MpBoundSphere* sphere);
int MpFrustumTestPoint(const MpFrustum* frustum, const MpVector3D* point);  // within 0.00001 of a plane: -3
int MpFrustumTestOrientedBox(const MpFrustum* frustum, const MpObb* box);
// Bit 0: the edges and the near and far rectangles as lines; bit 1: the
// four side faces as solid triangles.
int MpFrustumDebugDraw(const MpFrustum* frustum, int flags);
