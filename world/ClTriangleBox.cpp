// The triangle against an oriented box, still or moving: separating axes
// over the triangle's normal, the box's three axes and the nine cross
// products of their edges.
#include "ClTriangle.h"

#include "ClContact.h"

#include <algorithm>
#include <cmath>

static constexpr float kEpsilon = 0.00001f;
static constexpr float kNever = 100000000.0f;

struct Interval {
  float lo, hi;
};

// The axes to try; a cross product of (near) parallel edges is left out.
static int Axes(const ClTriangle& triangle, const MpMatrix43& m, MpVector3D axes[13]) {
  const MpVector3D boxAxes[3] = {m.right, m.up, m.at};
  int n = 0;
  axes[n++] = triangle.plane.normal;
  for (const MpVector3D& a : boxAxes) axes[n++] = a;
  for (int i = 0; i < 3; i++) {
    MpVector3D edge = triangle.vertices[(i + 1) % 3] - triangle.vertices[i];
    for (const MpVector3D& a : boxAxes) {
      MpVector3D c;
      MpVector3DCross(&edge, &a, &c);
      if (MpVector3DLengthSquared(&c) > 1e-10f) axes[n++] = c;
    }
  }
  return n;
}

static Interval TriangleOn(const ClTriangle& triangle, const MpVector3D& axis) {
  Interval r = {1e30f, -1e30f};
  for (const MpVector3D& v : triangle.vertices) {
    float p = MpVector3DDot(&v, &axis);
    r.lo = std::min(r.lo, p), r.hi = std::max(r.hi, p);
  }
  return r;
}

static Interval BoxOn(const MpObb& box, const MpVector3D& axis) {
  Interval r;
  MpObbProject(&box, &axis, &r.lo, &r.hi);
  return r;
}

static bool StillOverlap(const ClTriangle& triangle, const MpObb& box) {
  MpVector3D axes[13];
  int n = Axes(triangle, *box.matrix, axes);
  for (int i = 0; i < n; i++) {
    Interval t = TriangleOn(triangle, axes[i]), b = BoxOn(box, axes[i]);
    if (t.hi < b.lo || b.hi < t.lo) return false;
  }
  return true;
}

// Narrows [first, last], the distances along the unit direction at which the
// box overlaps the triangle on this axis; false when it never does within
// the length.
static bool NarrowOnAxis(const ClTriangle& triangle, const MpObb& box, const MpVector3D& axis,
                         const MpVector3D& direction, float length, float* first, float* last) {
  Interval t = TriangleOn(triangle, axis), b = BoxOn(box, axis);
  float v = MpVector3DDot(&direction, &axis);
  float enter = 0.0f, leave = kNever;
  if (t.hi < b.lo) {  // the triangle lies below the box on this axis
    if (v >= 0.0f) return false;
    enter = (t.hi - b.lo) / v, leave = (t.lo - b.hi) / v;
  } else if (b.hi < t.lo) {
    if (v <= 0.0f) return false;
    enter = (t.lo - b.hi) / v, leave = (t.hi - b.lo) / v;
  } else if (v > 0.0f) {
    leave = (t.hi - b.lo) / v;
  } else if (v < 0.0f) {
    leave = (t.lo - b.hi) / v;
  }
  if (enter > length) return false;
  *first = std::max(*first, enter);
  *last = std::min(*last, leave);
  return *first <= *last;
}

static bool MovingOverlap(const ClTriangle& triangle, const MpObb& box, const MpVector3D& direction, float length,
                          float* first) {
  MpVector3D axes[13];
  int n = Axes(triangle, *box.matrix, axes);
  float last = kNever;
  *first = 0.0f;
  for (int i = 0; i < n; i++) {
    if (!NarrowOnAxis(triangle, box, axes[i], direction, length, first, &last)) return false;
  }
  return true;
}

bool ClTriangleBoxTest(const ClTriangle* triangle, const MpObb* box, const MpVector3D* motion, ClContactSet* out) {
  float length = motion ? MpVector3DLength(motion) : 0.0f;
  if (length < kEpsilon) {
    if (!StillOverlap(*triangle, *box)) return false;
    if (out && out->contacts) MpPlaneEquationBoxContacts(&triangle->plane, box, out);
    return true;
  }
  MpVector3D direction = *motion * (1.0f / length);
  float first;
  if (!MovingOverlap(*triangle, *box, direction, length, &first)) return false;
  if (!out || !out->contacts || out->count > 0) return true;
  ClContact& c = out->contacts[0];
  ClTriangleCentroid(&triangle->vertices[0], &triangle->vertices[1], &triangle->vertices[2], &c.point);
  c.normal = triangle->plane.normal;
  c.sweep = first;
  c.sphereCentre = box->matrix->translation;
  c.sphereCentre += direction * first;
  out->count = 1;
  return true;
}
