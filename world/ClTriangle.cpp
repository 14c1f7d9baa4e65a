// Triangle tests: building, point inside, nearest edge point, the two-sided
// sphere test, the one-sided swept sphere (face, edge and vertex cases),
// weights by area, and debug drawing.
#include "ClTriangle.h"

#include "ClContact.h"
#include "R0GrDebugDraw.h"
#include "R0GrDebugDraw.h"

#include <cmath>

// Builds triangles as a face plane with three inward edge planes and answers contact queries from
// them. Most queries follow one pattern: bring the point or sphere onto the face plane, check it
// against the edge planes, and fall back to the nearest edge or vertex when it lies outside. A
// triangle has to be built by ClTriangleInit first, since the queries rely on unit normals and on
// the edge planes facing inwards. The sweep also expects a unit path direction, because its
// distances are measured along it.
static constexpr float kEpsilon = 0.00001f;

static float Distance(const MpPlaneEquation& plane, const MpVector3D& p) {
  return MpVector3DDot(&plane.normal, &p) + plane.d;
}

int ClTriangleInit(ClTriangle* triangle, const MpVector3D* a, const MpVector3D* b, const MpVector3D* c) {
  // The corners are copied before anything is written, so the inputs may point into the triangle
  // itself.
  MpVector3D v[3] = {*a, *b, *c};
  MpVector3D e1 = v[1] - v[0], e2 = v[2] - v[0], n;
  MpVector3DCross(&e1, &e2, &n);
  MpVector3DNormalize(&n, &n);  // a degenerate triangle keeps its (near) zero normal
  triangle->plane = {n, -MpVector3DDot(&v[0], &n)};
  for (int i = 0; i < 3; i++) {
    triangle->vertices[i] = v[i];
    MpVector3D edge = v[(i + 1) % 3] - v[i], inward;
    // Normal cross edge points into the triangle: for (0,0,0), (1,0,0), (0,1,0) the normal is
    // (0,0,1), and the first edge (1,0,0) gives (0,1,0), towards the third vertex.
    MpVector3DCross(&n, &edge, &inward);
    MpVector3DNormalize(&inward, &inward);
    triangle->edges[i] = {inward, -MpVector3DDot(&v[i], &inward)};
  }
  return 0;
}

int ClTrianglePointInside(const ClTriangle* triangle, const MpVector3D* point) {
  for (const MpPlaneEquation& edge : triangle->edges) {
    if (Distance(edge, *point) < -kEpsilon) return 0;
  }
  return 1;
}

int ClTriangleClosestEdgePoint(const ClTriangle* triangle, const MpVector3D* point, MpVector3D* out,
                               MpVector3D* edgeStart, MpVector3D* edgeEnd) {
  float best = 0.0f;
  int bestEdge = 0, bestInside = 0;
  for (int i = 0; i < 3; i++) {
    MpSegment edge;
    MpSegmentInit(&edge, &triangle->vertices[i], &triangle->vertices[(i + 1) % 3]);
    MpVector3D q;
    int inside;
    float squared;
    MpSegmentClosestPoint(&edge, point, &q, &inside, nullptr, &squared);
    // The first edge seeds the result, so out is written even before any comparison is made.
    if (i == 0 || squared < best) best = squared, bestEdge = i, bestInside = inside, *out = q;
  }
  if (edgeStart) *edgeStart = triangle->vertices[bestEdge];
  if (edgeEnd) *edgeEnd = triangle->vertices[(bestEdge + 1) % 3];
  return bestInside;
}

bool ClTriangleSphereTest(const ClTriangle* triangle, const MpBoundSphere* sphere, MpVector3D* point) {
  float s = Distance(triangle->plane, sphere->centre);
  if (s > sphere->radius || s < -sphere->radius) return false;
  // Removing the signed distance along the normal gives the foot of the centre on the plane, from
  // either side.
  MpVector3D projected = sphere->centre - triangle->plane.normal * s;
  if (ClTrianglePointInside(triangle, &projected)) {
    *point = projected;
    return true;
  }
  // With the foot outside, the nearest point of the triangle lies on its boundary, so the edges
  // alone decide.
  MpVector3D q;
  ClTriangleClosestEdgePoint(triangle, &sphere->centre, &q, nullptr, nullptr);
  MpVector3D gap = sphere->centre - q;
  if (MpVector3DLengthSquared(&gap) > sphere->radius * sphere->radius) return false;
  *point = q;
  return true;
}

// The unit direction from a towards b, or the fallback when they coincide.
static MpVector3D DirectionOr(const MpVector3D& from, const MpVector3D& to, const MpVector3D& fallback) {
  MpVector3D d = to - from;
  // A zero return means the vector was normalised; otherwise the points are too close to give a
  // direction.
  return MpVector3DNormalize(&d, &d) == 0 ? d : fallback;
}

bool ClTriangleSphereContact(const ClTriangle* triangle, const MpBoundSphere* sphere, MpVector3D* point,
                             MpVector3D* normal, float* depth) {
  MpVector3D p;
  if (!ClTriangleSphereTest(triangle, sphere, &p)) return false;
  *point = p;
  *depth = sphere->radius - MpVector3DDistance(&sphere->centre, &p);
  *normal = DirectionOr(p, sphere->centre, triangle->plane.normal);
  return true;
}

static MpVector3D At(const MpSegment& path, float t) {
  MpVector3D p = path.direction * t;
  return p += path.start;
}

// The first distance at which a sphere moving from start along the unit
// direction touches the point: the point cast backwards against the sphere.
static bool SweepAgainstPoint(const MpVector3D& start, const MpVector3D& direction, float radius,
                              const MpVector3D& point, float* t) {
  MpVector3D w = point - start;
  float b = MpVector3DDot(&w, &direction);
  if (b <= 0.0f) return false;  // moving away
  // Solves |w - t * direction| = radius for a unit direction; the smaller root is the first touch.
  // A point 5 ahead and 3 aside with radius 5 gives 25 - (34 - 25) = 16, so t = 5 - 4 = 1.
  float disc = b * b - (MpVector3DLengthSquared(&w) - radius * radius);
  if (disc < 0.0f) return false;
  *t = b - std::sqrt(disc);
  return true;
}

// The first distance at which the sphere touches the line through a and b;
// false when its path passes farther than the radius or runs along it.
static bool SweepAgainstLine(const MpVector3D& start, const MpVector3D& direction, float radius,
                             const MpVector3D& a, const MpVector3D& b, float* t) {
  MpVector3D e = b - a, m = start - a;
  float ee = MpVector3DDot(&e, &e);
  if (ee <= kEpsilon * kEpsilon) return false;
  // Taking out the parts along the edge leaves a circle against a point in the plane across the
  // edge. The edge is not normalised, hence the division by its squared length.
  MpVector3D dPerp = direction - e * (MpVector3DDot(&direction, &e) / ee);
  MpVector3D mPerp = m - e * (MpVector3DDot(&m, &e) / ee);
  float qa = MpVector3DDot(&dPerp, &dPerp);
  // A path along the line leaves no motion across it, and the root below would divide by zero.
  if (qa < kEpsilon * kEpsilon) return false;
  float qb = 2.0f * MpVector3DDot(&mPerp, &dPerp);
  float qc = MpVector3DDot(&mPerp, &mPerp) - radius * radius;
  float disc = qb * qb - 4.0f * qa * qc;
  if (disc < 0.0f) return false;
  *t = (-qb - std::sqrt(disc)) / (2.0f * qa);
  return true;
}

// The edge or vertex case of a sweep whose leading point lands outside the
// triangle at hit: the contact distance and the touching point.
static bool SweepAgainstBoundary(const ClTriangle& triangle, const MpSegment& path, float radius,
                                 const MpVector3D& hit, float* t, MpVector3D* touch) {
  MpVector3D q, a, b;
  int withinEdge = ClTriangleClosestEdgePoint(&triangle, &hit, &q, &a, &b);
  if (withinEdge) {
    if (!SweepAgainstLine(path.start, path.direction, radius, a, b, t)) return false;
    MpVector3D centre = At(path, *t), e = b - a, offset = centre - a;
    // Where the contact falls along the edge, 0 at a and 1 at b. On an edge of length 4, a centre
    // level with 5 gives 1.25, so the line was met beyond b and the sphere is swept against b
    // instead.
    float k = MpVector3DDot(&offset, &e) / MpVector3DDot(&e, &e);
    if (k >= 0.0f && k <= 1.0f) {
      *touch = a;
      *touch += e * k;
      return true;
    }
    q = k < 0.0f ? a : b;  // the sphere meets an end of the edge first
  }
  // Reached when the nearest boundary point was a vertex from the start, or when the line was met
  // past an end.
  if (!SweepAgainstPoint(path.start, path.direction, radius, q, t)) return false;
  *touch = q;
  return true;
}

bool ClTriangleSweepSphere(const ClTriangle* triangle, const MpSegment* path, float radius, MpVector3D* centre,
                           float* distance, MpVector3D* normal) {
  const MpPlaneEquation& plane = triangle->plane;
  if (Distance(plane, path->start) <= 0.0f) return false;
  MpBoundSphere sphere = {path->start, radius};
  MpVector3D touch;
  // An overlap at the start is reported without moving: radius 1 and a touching point 0.4 away
  // give a distance of -0.6.
  if (ClTriangleSphereTest(triangle, &sphere, &touch)) {
    *distance = MpVector3DDistance(&path->start, &touch) - radius;
    *normal = DirectionOr(touch, path->start, plane.normal);
    *centre = path->start;
    return true;
  }
  float approach = MpVector3DDot(&path->direction, &plane.normal);
  if (approach >= 0.0f) return false;  // parallel to the plane or leaving it
  // The point of the sphere that reaches the plane first when approaching from the front.
  MpVector3D leading = path->start - plane.normal * radius;
  // From 5 above the plane with radius 1 and approach -0.5, the leading point is 4 above and t =
  // 8. It comes out negative when the sphere already cuts the plane beside the triangle.
  float t = -Distance(plane, leading) / approach;
  MpVector3D hit = leading;
  hit += path->direction * t;
  MpVector3D n = plane.normal;
  // A hit inside is a face contact and keeps the plane's normal; otherwise the boundary case
  // replaces both t and the normal.
  if (!ClTrianglePointInside(triangle, &hit)) {
    if (!SweepAgainstBoundary(*triangle, *path, radius, hit, &t, &touch)) return false;
    n = DirectionOr(touch, At(*path, t), plane.normal);
  }
  // A slightly negative t is kept, down to one radius back. A contact past the end of the path, or
  // whose normal does not oppose the motion, is dropped before any output is written.
  if (t < -radius || t > path->length || MpVector3DDot(&n, &path->direction) >= 0.0f) return false;
  *distance = t;
  *normal = n;
  *centre = At(*path, t);
  return true;
}

float ClTriangleArea(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c) {
  MpVector3D e1 = *b - *a, e2 = *c - *a, n;
  MpVector3DCross(&e1, &e2, &n);
  // The cross product's length is the area of the parallelogram, twice the triangle's.
  return 0.5f * MpVector3DLength(&n);
}

int ClTriangleBarycentric(const ClTriangle* triangle, const MpVector3D* point, float weights[3]) {
  const MpVector3D* v = triangle->vertices;
  float area = ClTriangleArea(&v[0], &v[1], &v[2]);
  if (area <= kEpsilon) return 1;
  // Each weight is the share of the area opposite its vertex. Areas carry no sign, so the weights
  // sum to 1 only for a point in the triangle: (1,1,0) against (0,0,0), (1,0,0), (0,1,0) gives 1,
  // 1 and 1.
  weights[0] = ClTriangleArea(point, &v[1], &v[2]) / area;
  weights[1] = ClTriangleArea(point, &v[2], &v[0]) / area;
  weights[2] = ClTriangleArea(point, &v[0], &v[1]) / area;
  return 0;
}

float ClTriangleInterpolate(const float weights[3], float a, float b, float c) {
  return weights[0] * a + weights[1] * b + weights[2] * c;
}

int ClTriangleCentroid(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c, MpVector3D* out) {
  // Summing into a local lets out be one of the inputs.
  MpVector3D sum = *a;
  sum += *b;
  sum += *c;
  *out = sum * 0.33333334f;
  return 0;
}

int ClTriangleDebugDraw(const ClTriangle* triangle, int flags) {
  const MpVector3D* v = triangle->vertices;
  return R0GrDrawTriangle(&v[0], &v[1], &v[2], flags);
}

int MpAabbDebugDraw(const MpAabb* box, const MpMatrix43* matrix) {
  MpVector3D corners[8];
  MpAabbGetCorners(box, corners);
  if (matrix) MpMatrix43TransformPoints(matrix, corners, 8, corners);
  for (int i = 0; i < 8; i++) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Corners whose indices differ in one bit share an edge; drawing only from the corner with
      // the bit clear gives each edge once, 8 * 3 / 2 = 12.
      if (!(i & bit)) R0GrDrawLine(&corners[i], &corners[i | bit]);
    }
  }
  return 0;
}
