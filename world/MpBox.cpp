// Planes of the geometry family, the joint verdict of a set of planes, and
// boxes, which test other geometry through their six inward planes and clip
// one another.
#include "MpGeometry.h"

#include "MpPointSet.h"

#include "R0GrDebugDraw.h"

#include <cmath>

// Sorts points and shapes to the sides of planes by signed distance, and merges the answers of
// several planes into one verdict. A box's Intersect turns its extents into six inward planes and
// hands them to that merging, while IntersectBox compares extents and corners directly, and Clip
// uses it to reject boxes that are apart before it forms an overlap. Planes and boxes hold
// reference values beside the current ones; Transform reads the former and writes the latter, so
// repeated calls do not accumulate.
static constexpr float kEpsilon = 0.00001f;

// Planes -----------------------------------------------------------------------

void MpPlane::SetPointNormal(const MpVector3D* point, const MpVector3D* n) {
  normal = *n;
  MpVector3DNormalize(n, &normal);
  // Solves normal . p + d = 0 for the given point, with the unit normal: point (0, 0, 5) and n (0,
  // 0, 2) give normal (0, 0, 1) and d = -5.
  d = -MpVector3DDot(point, &normal);
  referencePoint = *point;
  referenceNormal = normal;
}

void MpPlane::SetNormalDistance(const MpVector3D* n, float distance) {
  normal = *n;
  MpVector3DNormalize(n, &normal);
  // The distance is taken as it is and not rescaled by the length of n, so it must belong to the
  // unit normal.
  d = distance;
  referenceNormal = normal;
  // The plane's point nearest the origin: normal (1, 0, 0) with d = -3 gives (3, 0, 0), whose
  // signed distance is 3 - 3 = 0. Transform needs such a point to find the new d.
  referencePoint = normal * -distance;
}

void MpPlane::SetFromTriangle(const MpVector3D* p0, const MpVector3D* p1, const MpVector3D* p2) {
  MpTriangle triangle;
  // The order of the points decides which side is in front; swapping two of them turns the normal
  // round.
  triangle.Set(p0, p1, p2);
  triangle.GetNormal(&normal);
  d = -MpVector3DDot(p0, &normal);
  referencePoint = *p0;
  referenceNormal = normal;
}

int MpPlane::ClassifyPoint(const MpVector3D* p) const {
  float s = SignedDistance(p);
  // A band of 0.00001 on either side counts as the plane itself, so rounding does not throw a
  // point on the surface to one side.
  if (std::fabs(s) < kEpsilon) return 0;
  return s > 0.0f ? 1 : -1;
}

int MpPlane::IntersectLine(const MpLine3D* line) const {
  int a = ClassifyPoint(&line->start), b = ClassifyPoint(&line->end);
  // Also covers both ends on the plane, which gives 0. With one end on it the other end decides,
  // and only ends on opposite sides reach -3.
  if (a == b) return a;
  if (a == 0) return b;
  if (b == 0) return a;
  return -3;
}

// f in front, k behind, out of n points (the rest on the plane).
static int CountAnswer(int f, int k) {
  // Points on the plane have no vote: two in front and one on it give 1. With none in front the
  // answer is -1 even if none is behind, so a caller that wants 0 for that case must test it
  // first. Counts of 3 and 1 give 2, 1 and 2 give -2, 4 and 4 give 3.
  if (f == 0) return -1;
  if (k == 0) return 1;
  if (k < f) return 2;
  if (f < k) return -2;
  return 3;
}

static int ClassifyPoints(const MpPlane* plane, const MpVector3D* points, int n, bool allOnIsZero) {
  int f = 0, k = 0;
  for (int i = 0; i < n; i++) {
    int c = plane->ClassifyPoint(&points[i]);
    if (c > 0) f++;
    if (c < 0) k++;
  }
  // An empty point set also ends here and answers 0, since neither counter has moved.
  if (allOnIsZero && f == 0 && k == 0) return 0;
  return CountAnswer(f, k);
}

int MpPlane::IntersectTriangle(const MpTriangle* triangle) const { return ClassifyPoints(this, triangle->p, 3, true); }

int MpPlane::IntersectPointSet(const MpPointSet* set) const {
  return ClassifyPoints(this, set->points, set->count, true);
}

int MpPlane::IntersectBox(const MpBox* box) const {
  MpVector3D corners[8];
  box->GetCorners(corners);
  return ClassifyPoints(this, corners, 8, false);
}

int MpPlane::IntersectSphere(const MpSphere* sphere) const {
  int a = ClassifyPoint(&sphere->centre);
  // A centre on the plane splits the sphere evenly, whatever the radius. Otherwise the centre's
  // side gives the sign: a centre 2 in front gives 2 with radius 3 and 1 with radius 1; exact
  // touching counts as straddling.
  if (a == 0) return 3;
  bool touches = std::fabs(SignedDistance(&sphere->centre)) <= sphere->radius;
  if (a == 1) return touches ? 2 : 1;
  return touches ? -2 : -1;
}

int MpPlane::IntersectSegmentPoint(const MpLine3D* line, MpVector3D* out) const {
  MpVector3D dir;
  line->GetDirection(&dir);
  float a = MpVector3DDot(&dir, &normal);
  // Guards the division by a below. The direction is not normalised, so a depends on the segment's
  // length as well as on its angle to the plane.
  if (std::fabs(a) < kEpsilon) return 0;
  if (oneSided && a < 0.0f) return 0;
  // Puts start + t x dir into the plane equation, so t = -(normal . start + d) / a. From the
  // origin along (0, 0, 2) to the plane z = 5, t = 5 / 2 and the point is (0, 0, 5). t is not
  // limited to 0..1, so the point may lie beyond the segment.
  if (out) {
    *out = dir * (-(MpVector3DDot(&line->start, &normal) + d) / a);
    *out += line->start;
  }
  return 1;
}

int MpPlane::Transform(const MpMatrix43* m) {
  MpMatrix43TransformVector(m, &referenceNormal, &normal);
  MpVector3D point;
  MpMatrix43TransformPoint(m, &referencePoint, &point);
  // Must follow both transforms, as d depends on the moved point and the moved normal. The normal
  // is not normalised again, so signed distances stay true lengths only under a matrix that keeps
  // lengths.
  d = -MpVector3DDot(&point, &normal);
  return 0;
}

// Sets of planes --------------------------------------------------------------

template <class Answer> static int PlanesVerdict(const MpPlane* planes, int count, Answer answer) {
  bool allInside = true;
  for (int i = 0; i < count; i++) {
    int a = answer(planes[i]);
    // One plane with everything behind it settles the matter, so the remaining planes are not
    // asked.
    if (a == -1) return -1;
    allInside = allInside && a == 1;
  }
  // Answers such as 0, 2, -2 and 3 all become -3 here. With a count of 0 the verdict is 1.
  return allInside ? 1 : -3;
}

// That dispatch has no case for a plane as the other geometry, so the verdict is then -1.
int MpPlanesIntersect(const MpPlane* planes, int count, const MpGeometry* other) {
  // The base dispatch: the plane's own handlers decide.
  return PlanesVerdict(planes, count, [other](const MpPlane& plane) { return plane.MpGeometry::Intersect(other); });
}

int MpPlanesClassifyPoint(const MpPlane* planes, int count, const MpVector3D* p) {
  return PlanesVerdict(planes, count, [p](const MpPlane& plane) { return plane.ClassifyPoint(p); });
}

// Boxes ------------------------------------------------------------------------

void MpBox::Set(float x0, float y0, float z0, float x1, float y1, float z1) {
  // The corners are not sorted: the first three values must be the smaller ones, or the inclusive
  // tests find no point inside.
  minimum = referenceMinimum = {x0, y0, z0};
  maximum = referenceMaximum = {x1, y1, z1};
}

// Grows the current extents only; a later Transform starts from the reference corners and drops
// the growth.
void MpBox::AddPoint(const MpVector3D* p) {
  minimum = {std::fmin(minimum.x, p->x), std::fmin(minimum.y, p->y), std::fmin(minimum.z, p->z)};
  maximum = {std::fmax(maximum.x, p->x), std::fmax(maximum.y, p->y), std::fmax(maximum.z, p->z)};
}

void MpBox::GetCorners(MpVector3D out[8]) const {
  const MpVector3D &a = minimum, &b = maximum;
  out[0] = {a.x, a.y, a.z}, out[1] = {a.x, a.y, b.z}, out[2] = {a.x, b.y, b.z}, out[3] = {a.x, b.y, a.z};
  out[4] = {b.x, a.y, a.z}, out[5] = {b.x, a.y, b.z}, out[6] = {b.x, b.y, b.z}, out[7] = {b.x, b.y, a.z};
}

void MpBox::GetPlanes(MpPlane out[6]) const {
  const MpVector3D normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  // With normal (-1, 0, 0) and d = maximum.x the signed distance is maximum.x - p.x. For x from 0
  // to 4, a point at 1 gets 3 from that plane and 1 from the opposite one, both positive and so
  // inside.
  const float distances[6] = {maximum.x, -minimum.x, maximum.y, -minimum.y, maximum.z, -minimum.z};
  for (int i = 0; i < 6; i++) out[i].SetNormalDistance(&normals[i], distances[i]);
}

int MpBox::Intersect(const MpGeometry* other) const {
  MpPlane planes[6];
  // Built afresh for each call, because the public extents can change at any time. Another box is
  // judged by these planes too, not by IntersectBox: one that encloses this box gives -3 here but
  // -4 there.
  GetPlanes(planes);
  return MpPlanesIntersect(planes, 6, other);
}

int MpBox::ClassifyPoint(const MpVector3D* p) const {
  bool inside = minimum.x <= p->x && p->x <= maximum.x && minimum.y <= p->y && p->y <= maximum.y &&
                minimum.z <= p->z && p->z <= maximum.z;
  return inside ? 1 : -1;
}

int MpBox::IntersectBox(const MpBox* other) const {
  // Strict comparisons, so boxes that share just a face, edge or corner are not apart.
  if (maximum.x < other->minimum.x || minimum.x > other->maximum.x || maximum.y < other->minimum.y ||
      minimum.y > other->maximum.y || maximum.z < other->minimum.z || minimum.z > other->maximum.z)
    return -1;
  MpVector3D corners[8];
  other->GetCorners(corners);
  int first = ClassifyPoint(&corners[0]);
  for (int i = 1; i < 8; i++) {
    if (ClassifyPoint(&corners[i]) != first) return -3;
  }
  // Past the separation test, all corners outside still means contact: a long bar through this box
  // has no corner in it and gives -4.
  return first == 1 ? 1 : -4;
}

int MpBox::Clip(const MpBox* other, MpBox* out) const {
  if (IntersectBox(other) == -1) return -1;
  // The box is aligned to the axes, so two opposite corners inside put the whole of the other
  // inside.
  if (ClassifyPoint(&other->minimum) == 1 && ClassifyPoint(&other->maximum) == 1) {
    out->CopyFrom(other);
    return 1;
  }
  // The larger minimum and the smaller maximum on each axis: 0..4 against 2..6 leaves 2..4. Set
  // also makes the overlap the reference of out.
  out->Set(std::fmax(minimum.x, other->minimum.x), std::fmax(minimum.y, other->minimum.y),
           std::fmax(minimum.z, other->minimum.z), std::fmin(maximum.x, other->maximum.x),
           std::fmin(maximum.y, other->maximum.y), std::fmin(maximum.z, other->maximum.z));
  return -3;
}

int MpBox::DebugDraw(int mode) const {
  if (mode != 2) return 0;  // mode 1 draws with flags 0, which draw nothing
  // Four edges round the minimum x face, four round the maximum x face, then four joining them;
  // the indices depend on the corner order of GetCorners.
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  MpVector3D corners[8];
  GetCorners(corners);
  for (const auto& edge : kEdges) R0GrDrawLine(&corners[edge[0]], &corners[edge[1]]);
  return 0;
}

int MpBox::Transform(const MpMatrix43* m) {
  MpMatrix43TransformPoint(m, &referenceMinimum, &minimum);
  MpMatrix43TransformPoint(m, &referenceMaximum, &maximum);
  return 0;
}
