// The geometry family's dispatch, and its lines, triangles and spheres.
#include "MpGeometry.h"

#include "MpGeometryUtil.h"
#include "MpPointSet.h"
#include "R0GrDebugDraw.h"

#include <cmath>

// Routes an intersection to the receiver's handler for the other's type, and implements lines,
// triangles and spheres. The other's type code picks the handler and the virtual call picks the
// receiver's version, so swapping the two can change the answer. Each of these primitives has
// current values, which tests and drawing use, and reference values, from which Transform computes
// the current ones afresh.
static constexpr float kEpsilon = 0.00001f;

int MpGeometry::Intersect(const MpGeometry* other) const {
  // The casts below are unchecked and rely on GetType naming the real class. A plane as the other
  // geometry has no case and falls to -1.
  switch (other->GetType()) {
    case MP_GEOMETRY_LINE: return IntersectLine(static_cast<const MpLine3D*>(other));
    case MP_GEOMETRY_POINT_SET: return IntersectPointSet(static_cast<const MpPointSet*>(other));
    case MP_GEOMETRY_TRIANGLE: return IntersectTriangle(static_cast<const MpTriangle*>(other));
    case MP_GEOMETRY_BOX: return IntersectBox(static_cast<const MpBox*>(other));
    case MP_GEOMETRY_SPHERE: return IntersectSphere(static_cast<const MpSphere*>(other));
    default: return -1;
  }
}

// Lines ------------------------------------------------------------------------

void MpLine3D::Set(const MpVector3D* from, const MpVector3D* delta) {
  start = referenceStart = *from;
  end = *from;
  // The second argument is an offset, not an end: from (1, 0, 0) with (2, 0, 0) the line ends at
  // (3, 0, 0).
  end += *delta;
  referenceEnd = end;
}

void MpLine3D::SetEnds(const MpVector3D* from, const MpVector3D* to) {
  // The reference ends stay as they were, so a later Transform replaces these ends with the
  // transformed old ones.
  start = *from;
  end = *to;
}

// On the segment: parallel to it, not behind the start's plane, and behind
// or on the end's plane (both planes facing along the line).
int MpLine3D::ClassifyPoint(const MpVector3D* p) const {
  MpVector3D dir = end - start, v = *p - start;
  if (!CHR_VectorsParallel(&dir, &v)) return -1;
  MpPlane plane;
  // The two planes bracket the segment. On a line from x = 0 to 4, a point at 2 is in front of the
  // first and behind the second and gives 0; one at 5 is in front of the second and gives -1.
  plane.SetPointNormal(&start, &dir);
  if (plane.ClassifyPoint(p) == -1) return -1;
  plane.SetPointNormal(&end, &dir);
  return plane.ClassifyPoint(p) == 1 ? -1 : 0;
}

int MpLine3D::DebugDraw(int) const {
  R0GrDrawLine(&start, &end);
  return 0;
}

int MpLine3D::Transform(const MpMatrix43* m) {
  MpMatrix43TransformPoint(m, &referenceStart, &start);
  MpMatrix43TransformPoint(m, &referenceEnd, &end);
  return 0;
}

// Triangles --------------------------------------------------------------------

static float HeronArea(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c) {
  // Exact lengths: the maths' distance rounds short ones to 0.
  float x = std::sqrt(MpVector3DDistanceSquared(a, b)), y = std::sqrt(MpVector3DDistanceSquared(b, c)),
        z = std::sqrt(MpVector3DDistanceSquared(c, a));
  // Half the perimeter, for Heron's formula: sides 3, 4 and 5 give s = 6, q = 6 x 3 x 2 x 1 = 36
  // and area 6.
  float s = 0.5f * (x + y + z);
  float q = s * (s - x) * (s - y) * (s - z);
  // For points nearly in line rounding can push q below 0, where the square root would give NaN.
  return q > 0.0f ? std::sqrt(q) : 0.0f;
}

void MpTriangle::Set(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c) {
  p[0] = reference[0] = *a;
  p[1] = reference[1] = *b;
  p[2] = reference[2] = *c;
}

void MpTriangle::GetNormal(MpVector3D* out) const {
  MpVector3D e0 = GetEdge0(), e1 = GetEdge1(), n;
  MpVector3DCross(&e0, &e1, &n);
  *out = n;
  MpVector3DNormalize(&n, out);
}

float MpTriangle::GetArea() const { return HeronArea(&p[0], &p[1], &p[2]); }

void MpTriangle::GetBounds(MpBox* box) const {
  // Starts from a vertex, not from the box's old extents, so nothing of those remains. The box's
  // reference corners are not set.
  box->minimum = box->maximum = p[0];
  box->AddPoint(&p[1]);
  box->AddPoint(&p[2]);
}

void MpTriangle::RotateVerticesLeft() {
  // Moving the vertices round in a cycle keeps the winding, and with it the side the normal faces.
  // The reference vertices keep their order, so a Transform brings the old order back.
  MpVector3D first = p[0];
  p[0] = p[1], p[1] = p[2], p[2] = first;
}

void MpTriangle::RotateVerticesRight() {
  MpVector3D last = p[2];
  p[2] = p[1], p[1] = p[0], p[0] = last;
}

void MpTriangle::CopyFrom(const MpTriangle* other) {
  for (int i = 0; i < 3; i++) p[i] = other->p[i], reference[i] = other->reference[i];
}

int MpTriangle::ClassifyPoint(const MpVector3D* q) const {
  // Inside the triangle or on its edge the three parts fill it exactly; outside they add up to
  // more. For (0, 0), (4, 0), (0, 4) with area 8, the point (1, 1) gives 2 + 4 + 2 = 8, but (5, 0)
  // gives 0 + 2 + 10 = 12.
  float parts = HeronArea(q, &p[0], &p[1]) + HeronArea(q, &p[1], &p[2]) + HeronArea(q, &p[2], &p[0]);
  return std::fabs(GetArea() - parts) <= kEpsilon ? 1 : -1;
}

int MpTriangle::DebugDraw(int mode) const {
  if (mode == 2) {
    R0GrDrawLine(&p[0], &p[1]);
    R0GrDrawLine(&p[0], &p[2]);
    R0GrDrawLine(&p[2], &p[1]);
  } else if (mode == 1) {
    R0GrDrawTriangle(&p[0], &p[1], &p[2], 0);
  }
  return 0;
}

int MpTriangle::Transform(const MpMatrix43* m) {
  MpMatrix43TransformPoints(m, reference, 3, p);
  return 0;
}

// Spheres ----------------------------------------------------------------------

void MpSphere::Set(const MpVector3D* c, float r) {
  centre = referenceCentre = *c;
  radius = r;
}

int MpSphere::ClassifyPoint(const MpVector3D* p) const {
  // Comparing squares avoids the root. The tolerance therefore applies to the squared distance,
  // and the band round the surface narrows as the radius grows: about 0.000005 either side at
  // radius 1, a tenth of that at radius 10.
  float d2 = MpVector3DDistanceSquared(p, &centre), r2 = radius * radius;
  if (r2 - kEpsilon > d2) return 1;
  if (d2 > r2 + kEpsilon) return -1;
  return 0;
}

// Points classified by the sphere: all outside -1, all inside 1, all on the
// surface 0; else 2 when fewer lie outside than inside, otherwise -2.
static int ClassifyPoints(const MpSphere* sphere, const MpVector3D* points, int n) {
  int inside = 0, outside = 0, on = 0;
  for (int i = 0; i < n; i++) {
    int c = sphere->ClassifyPoint(&points[i]);
    c > 0 ? inside++ : c < 0 ? outside++ : on++;
  }
  if (outside == n) return -1;
  if (inside == n) return 1;
  if (on == n) return 0;
  // Points on the surface count for neither side, so one inside and two on it give 2. A tie, such
  // as four corners in and four out, gives -2.
  return outside < inside ? 2 : -2;
}

int MpSphere::IntersectTriangle(const MpTriangle* triangle) const { return ClassifyPoints(this, triangle->p, 3); }

int MpSphere::IntersectBox(const MpBox* box) const {
  MpVector3D corners[8];
  box->GetCorners(corners);
  return ClassifyPoints(this, corners, 8);
}

int MpSphere::IntersectSphere(const MpSphere* other) const {
  float reach = radius + other->radius;
  // Radii 2 and 3 at distance 5 compare 25 < 25 and are apart. A sphere wholly inside the other
  // also gives -3; 1 is not among the answers here.
  return MpVector3DDistanceSquared(&centre, &other->centre) < reach * reach ? -3 : -1;
}

int MpSphere::DebugDraw(int mode) const {
  if (mode == 2) R0GrDrawSphere(&centre, radius, 1);
  return 0;  // mode 1 draws with flags 0, which draw nothing
}

int MpSphere::Transform(const MpMatrix43* m) {
  MpMatrix43TransformPoint(m, &referenceCentre, &centre);
  return 0;
}
