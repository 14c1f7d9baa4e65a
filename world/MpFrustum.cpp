// The view frustum: set-up from a placement, the six planes, the four
// classifications and the debug drawing.
#include "MpFrustum.h"

#include "R0GrDebugDraw.h"

#include <cmath>

// Builds a camera's view volume and sorts shapes as inside, outside or partly inside it. Set-up
// stores the placement, then runs through MpFrustumPrepareAngles into MpFrustumBuildPlanes, so the
// planes are current when it returns. MpFrustumSetMatrix changes only the placement and goes
// straight to the planes, so the tangents and distances must have been set before it. The four
// tests read only the planes and share one loop, while the drawing works out its corners from the
// axes, tangents and distances.
int MpFrustumSetup(MpFrustum* frustum, const MpVector3D* position, const MpVector3D* at, const MpVector3D* up,
                   float horizontalAngle, float verticalAngle, float nearDistance, float farDistance) {
  frustum->position = *position;
  MpVector3DNormalize(at, &frustum->at);
  MpVector3DNormalize(up, &frustum->up);
  // Makes the axes perpendicular: up need only lean the right way, as it is rebuilt from at and
  // right, but it must not be parallel to at, which makes this product zero. With up (0, 1, 0) and
  // at (0, 0, 1), right is (1, 0, 0).
  MpVector3DCross(&frustum->up, &frustum->at, &frustum->right);
  MpVector3DCross(&frustum->at, &frustum->right, &frustum->up);
  MpVector3DNormalize(&frustum->up, &frustum->up);
  MpVector3DNormalize(&frustum->right, &frustum->right);
  frustum->horizontalAngle = horizontalAngle;
  frustum->verticalAngle = verticalAngle;
  frustum->farDistance = farDistance;
  frustum->nearDistance = nearDistance;
  return MpFrustumPrepareAngles(frustum);
}

int MpFrustumSetMatrix(MpFrustum* frustum, const MpMatrix43* matrix) {
  MpMatrix43GetTranslation(matrix, &frustum->position);
  MpMatrix43GetAxes(matrix, &frustum->at, &frustum->up, &frustum->right);
  return MpFrustumBuildPlanes(frustum);
}

int MpFrustumPrepareAngles(MpFrustum* frustum) {
  // The angles are full openings, so each is halved before the tangent. An opening of 90 degrees
  // gives tangent 1, a half width of 10 at distance 10. Openings must stay below 180 degrees,
  // where the cosine reaches 0.
  float h = frustum->horizontalAngle * 0.5f, v = frustum->verticalAngle * 0.5f;
  frustum->horizontalSine = std::sin(h);
  frustum->horizontalCosine = std::cos(h);
  frustum->verticalSine = std::sin(v);
  frustum->verticalCosine = std::cos(v);
  frustum->horizontalTangent = frustum->horizontalSine / frustum->horizontalCosine;
  frustum->verticalTangent = frustum->verticalSine / frustum->verticalCosine;
  return MpFrustumBuildPlanes(frustum);
}

static void sidePlane(MpPlaneEquation* plane, const MpVector3D& a, const MpVector3D& b, const MpVector3D& point) {
  MpVector3D normal;
  // The order of a and b picks the side the plane faces; callers must pass them so that the normal
  // points into the volume.
  MpVector3DCross(&a, &b, &normal);
  MpPlaneEquationFromNormalPoint(plane, &normal, &point);
}

int MpFrustumBuildPlanes(MpFrustum* frustum) {
  const MpVector3D& at = frustum->at;
  const MpVector3D& eye = frustum->position;
  // The sideways reach for one unit forward; at plus or minus this runs along a side face.
  MpVector3D hRight = frustum->right * frustum->horizontalTangent;
  MpVector3D vUp = frustum->up * frustum->verticalTangent;
  // The far plane takes the reversed direction, so that it faces the eye and the volume lies in
  // front of it.
  MpVector3D nearPoint = eye, farPoint = eye, back = at * -1.0f;
  nearPoint += at * frustum->nearDistance;
  farPoint += at * frustum->farDistance;
  MpPlaneEquationFromNormalPoint(&frustum->planes[MP_FRUSTUM_NEAR], &at, &nearPoint);
  MpPlaneEquationFromNormalPoint(&frustum->planes[MP_FRUSTUM_FAR], &back, &farPoint);
  MpVector3D atUp = at, atDown = at, atRight = at, atLeft = at;
  atUp += vUp;
  atDown -= vUp;
  atRight += hRight;
  atLeft -= hRight;
  // With right (1, 0, 0), up (0, 1, 0), at (0, 0, 1) and tangent 1, right x atUp is (0, -1, 1):
  // the point (0, 0, 5) gets a positive value, (0, 10, 5) a negative one. The opposite side swaps
  // its operands to face inwards as well.
  sidePlane(&frustum->planes[MP_FRUSTUM_TOP], frustum->right, atUp, eye);
  sidePlane(&frustum->planes[MP_FRUSTUM_BOTTOM], atDown, frustum->right, eye);
  sidePlane(&frustum->planes[MP_FRUSTUM_RIGHT], atRight, frustum->up, eye);
  sidePlane(&frustum->planes[MP_FRUSTUM_LEFT], frustum->up, atLeft, eye);
  return 0;
}

// The first plane that has the shape wholly behind it rejects it; inside
// only when every plane has it wholly in front.
template <typename Shape, typename Classify>
static int classify(const MpFrustum* frustum, const Shape* shape, Classify test) {
  int inFront = 0;
  for (const MpPlaneEquation& plane : frustum->planes) {
    int side = test(&plane, shape);
    if (side == -1) return MP_FRUSTUM_OUTSIDE;
    if (side == 1) ++inFront;
  }
  // Partly is also the answer for a shape outside the volume near an edge, where no single plane
  // has it wholly behind. The 6 must match the size of the planes array.
  return inFront == 6 ? MP_FRUSTUM_INSIDE : MP_FRUSTUM_PARTLY;
}

int MpFrustumTestBox(const MpFrustum* frustum, const MpAabb* box) {
  return classify(frustum, box, MpPlaneEquationClassifyBox);
}

int MpFrustumTestSphere(const MpFrustum* frustum, const MpBoundSphere* sphere) {
  return classify(frustum, sphere, MpPlaneEquationClassifySphere);
}

int MpFrustumTestPoint(const MpFrustum* frustum, const MpVector3D* point) {
  return classify(frustum, point, MpPlaneEquationClassifyPoint);
}

int MpFrustumTestOrientedBox(const MpFrustum* frustum, const MpObb* box) {
  return classify(frustum, box, MpPlaneEquationClassifyObb);
}

int MpFrustumDebugDraw(const MpFrustum* frustum, int flags) {
  MpVector3D hRight = frustum->right * frustum->horizontalTangent;
  MpVector3D vUp = frustum->up * frustum->verticalTangent;
  // Corners in the order top right, top left, bottom left, bottom right, so
  // that neighbours in the list share a side.
  const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  MpVector3D nearCorner[4], farCorner[4];
  for (int i = 0; i < 4; ++i) {
    // Left unnormalised on purpose of the scaling below: its part along at stays 1, so multiplying
    // by a distance lands on that plane. With both tangents 1 and near 2, the first corner lies 2
    // forward, 2 up and 2 right.
    MpVector3D direction = frustum->at;
    direction += vUp * signs[i][0];
    direction += hRight * signs[i][1];
    nearCorner[i] = farCorner[i] = frustum->position;
    nearCorner[i] += direction * frustum->nearDistance;
    farCorner[i] += direction * frustum->farDistance;
  }
  for (int i = 0; i < 4; ++i) {
    int next = (i + 1) % 4;
    if (flags & 1) {
      // Drawn from the eye rather than from the near corner, which lies on the same line.
      R0GrDrawLine(&frustum->position, &farCorner[i]);
      R0GrDrawLine(&farCorner[i], &farCorner[next]);
      R0GrDrawLine(&nearCorner[i], &nearCorner[next]);
    }
    if (flags & 2) {
      // The side face between two neighbouring corners, cut into two triangles along the diagonal
      // from near corner i to the next far corner.
      R0GrDrawTriangle(&nearCorner[i], &farCorner[i], &farCorner[next], 2);
      R0GrDrawTriangle(&nearCorner[i], &farCorner[next], &nearCorner[next], 2);
    }
  }
  return 0;
}
