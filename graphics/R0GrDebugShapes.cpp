// Debug shapes built from lines and triangles: boxes, axes, cones,
// cylinders, ellipsoids, spheres and the ground grid.
#include "R0GrDebugDraw.h"

#include <algorithm>
#include <cmath>

// Breaks simple shapes down into calls of R0GrDrawLine and R0GrDrawTriangle, so their lines wait
// for R0GrFlushLines while solid faces are drawn at once. The corner or ring points are mostly
// worked out first and then joined, with indices that wrap round to close a ring. Shapes take the
// current drawing colour, except the axes, which set their own and then restore it. The drawing
// functions return 0 even if the lines were refused.
static constexpr int kMaxSegments = 16;
static constexpr float kPi = 3.14159265f;

// Keeps the count within the fixed point arrays and above zero, as it is used as a divisor: 0
// becomes 1 and 40 becomes 16.
static int Segments(int n) { return std::clamp(n, 1, kMaxSegments); }

static UtVector3D Add(const UtVector3D& a, const UtVector3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static UtVector3D Cross(const UtVector3D& a, const UtVector3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged, which avoids dividing by zero.
static UtVector3D Unit(const UtVector3D& a) {
  const float length = sqrtf(a.x * a.x + a.y * a.y + a.z * a.z);
  return length > 0 ? a * (1.0f / length) : a;
}

static void Line(const UtVector3D& a, const UtVector3D& b) { R0GrDrawLine(&a, &b); }
// Flag value 2 asks for the solid triangle alone, so the inner edges of a split face are not
// queued as lines.
static void Solid(const UtVector3D& a, const UtVector3D& b, const UtVector3D& c) { R0GrDrawTriangle(&a, &b, &c, 2); }

int R0GrDrawBox(const UtVector3D corners[2], const R0GrMatrix43* matrix, int flags) {
  UtVector3D p[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner for x, y and z in turn: i = 5 (binary 101) takes x from
    // corners[1], y from corners[0] and z from corners[1].
    p[i] = {corners[i & 1].x, corners[(i >> 1) & 1].y, corners[(i >> 2) & 1].z};
    if (matrix) p[i] = R0GrTransformPoint(matrix, p[i]);
  }
  // Two corners share an edge when their indices differ in one bit. Starting where that bit is
  // clear draws each of the 12 edges once: corner 0 joins 1, 2 and 4, and corner 7 starts none.
  if (flags & 1)
    for (int i = 0; i < 8; ++i)
      for (int bit = 1; bit < 8; bit <<= 1)
        if (!(i & bit)) Line(p[i], p[i | bit]);
  if (flags & 2) {
    // Each face as two triangles: corners sharing one coordinate bit.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    // Each face is listed around its outline and split along its first and third corners. With
    // corners[0] as the lower corner and no matrix, the order makes the face normals point
    // outwards: 0, 2, 6 gives (-1, 0, 0).
    for (const auto& f : kFaces) {
      Solid(p[f[0]], p[f[1]], p[f[2]]);
      Solid(p[f[0]], p[f[2]], p[f[3]]);
    }
  }
  return 0;
}

int R0GrDrawBoxAt(const UtVector3D corners[2], int flags) { return R0GrDrawBox(corners, nullptr, flags); }

int R0GrDrawAxes(const R0GrMatrix43* placement, const UtVector3D* lengths) {
  // The drawing colour is shared state, so it is saved here and restored after the three lines.
  float saved[4];
  R0GrGetDrawColor(saved);
  // The placement's vectors are not normalised, so scale in the matrix lengthens the lines too.
  const UtVector3D axes[3] = {placement->right * lengths->x, placement->up * lengths->y, placement->at * lengths->z};
  for (int i = 0; i < 3; ++i) {
    // Colours x red, y green and z blue.
    const float colour[4] = {i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, 1.0f};
    R0GrSetDrawColor(colour);
    Line(placement->position, Add(placement->position, axes[i]));
  }
  R0GrSetDrawColor(saved);
  return 0;
}

// Points of a circle of the radius around the axis through the centre.
// The start direction comes from the axis and the y axis, or the z axis
// when the axis runs along y.
static void Ring(const UtVector3D& centre, const UtVector3D& axis, float radius, int segments, UtVector3D* out) {
  const UtVector3D a = Unit(axis);
  // An axis along y would give a zero cross product with the y axis, and so no start direction.
  // The test uses the axis before normalising, so the limit of 0.001 is an absolute length.
  const bool alongY = fabsf(axis.x) <= 0.001f && fabsf(axis.z) <= 0.001f;
  const UtVector3D start = Unit(Cross(a, alongY ? UtVector3D{0, 0, 1} : UtVector3D{0, 1, 0}));
  // Both factors are unit length and perpendicular, so the result needs no normalising. A zero
  // axis makes both directions zero and puts the whole ring on the centre.
  const UtVector3D side = Cross(a, start);
  for (int i = 0; i < segments; ++i) {
    // The first point is not repeated at the end: 4 segments give 0, 90, 180 and 270 degrees, and
    // the callers close the ring.
    const float angle = 2 * kPi * float(i) / float(segments);
    out[i] = Add(centre, Add(start * (radius * cosf(angle)), side * (radius * sinf(angle))));
  }
}

int R0GrDrawCone(const UtVector3D* base, const UtVector3D* apex, float radius, bool cap, int segments, int flags) {
  const int n = Segments(segments);
  UtVector3D rim[kMaxSegments];
  Ring(*base, *apex - *base, radius, n, rim);
  for (int i = 0; i < n; ++i) {
    // The remainder joins the last rim point to the first one.
    const UtVector3D& next = rim[(i + 1) % n];
    if (flags & 1) {
      Line(rim[i], *apex);
      Line(rim[i], next);
    }
    if (flags & 2) {
      // The corner order gives outward face normals on the sides and on the cap below. The cap
      // needs flag bit 1, so a wireframe cone never shows it.
      Solid(rim[i], *apex, next);
      if (cap) Solid(rim[i], next, *base);
    }
  }
  return 0;
}

int R0GrDrawCylinder(const UtVector3D* a, const UtVector3D* b, float radiusA, float radiusB, bool capA, bool capB,
                     int segments, int flags) {
  const int n = Segments(segments);
  UtVector3D ringA[kMaxSegments], ringB[kMaxSegments];
  const UtVector3D axis = *b - *a;
  Ring(*a, axis, radiusA, n, ringA);
  // Using the same axis for both rings lines up points of equal index, so the sides do not twist.
  // Different radii give a tapered shape.
  Ring(*b, axis, radiusB, n, ringB);
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    if (flags & 1) {
      Line(ringA[i], ringA[j]);
      Line(ringB[i], ringB[j]);
      Line(ringA[i], ringB[i]);
    }
    if (flags & 2) {
      // Each side panel is split along the diagonal from ringA[i] to ringB[j].
      Solid(ringA[i], ringB[i], ringB[j]);
      Solid(ringA[i], ringB[j], ringA[j]);
      if (capA) Solid(ringA[j], ringA[i], *a);
      if (capB) Solid(ringB[i], ringB[j], *b);
    }
  }
  return 0;
}

int R0GrDrawEllipsoidAt(const UtVector3D* centre, float rx, float ry, float rz, int segments,
                        const R0GrMatrix43* matrix) {
  const int n = Segments(segments);
  // The three axis ellipses: in the xy, yz and xz planes.
  for (int plane = 0; plane < 3; ++plane) {
    UtVector3D previous = {};
    for (int i = 0; i <= n; ++i) {
      // The last pass wraps to angle 0, so the ellipse ends on exactly the point where it began.
      // With n = 16 there are 17 passes and 16 lines.
      const float angle = 2 * kPi * float(i % n) / float(n), c = cosf(angle), s = sinf(angle);
      const UtVector3D offset = plane == 0 ? UtVector3D{rx * c, ry * s, 0}
                                : plane == 1 ? UtVector3D{0, ry * c, rz * s}
                                             : UtVector3D{rx * c, 0, rz * s};
      UtVector3D p = Add(*centre, offset);
      // The matrix moves the centre as well as the offset, so the centre is given in the matrix's
      // own space.
      if (matrix) p = R0GrTransformPoint(matrix, p);
      if (i > 0) Line(previous, p);
      previous = p;
    }
  }
  return 0;
}

int R0GrDrawEllipsoid(const UtVector3D* centre, float rx, float ry, float rz, int segments) {
  return R0GrDrawEllipsoidAt(centre, rx, ry, rz, segments, nullptr);
}

int R0GrDrawSphere(const UtVector3D* centre, float radius, int flags) {
  constexpr int kRings = 8, kPoints = 16;
  UtVector3D ring[kRings][kPoints];
  for (int r = 0; r < kRings; ++r) {
    // The rings lie at 20, 40 and so on to 160 degrees from the top. The poles at 0 and 180 are
    // single points, added below.
    const float polar = float(r + 1) * 20.0f * kPi / 180.0f;
    for (int i = 0; i < kPoints; ++i) {
      const float around = float(i) * 22.5f * kPi / 180.0f;
      ring[r][i] = Add(*centre, UtVector3D{sinf(polar) * cosf(around), cosf(polar), sinf(polar) * sinf(around)} *
                                    radius);
    }
  }
  const UtVector3D top = Add(*centre, UtVector3D{0, radius, 0}), bottom = Add(*centre, UtVector3D{0, -radius, 0});
  for (int i = 0; i < kPoints; ++i) {
    const int j = (i + 1) % kPoints;
    // Each of the 16 steps draws one piece of every ring and one full line from pole to pole, 17
    // lines in all and 272 for the sphere.
    if (flags & 1) {
      for (int r = 0; r < kRings; ++r) Line(ring[r][i], ring[r][j]);
      Line(top, ring[0][i]);
      for (int r = 0; r + 1 < kRings; ++r) Line(ring[r][i], ring[r + 1][i]);
      Line(ring[kRings - 1][i], bottom);
    }
    // Fans close the two poles, and the seven bands between rings take two triangles per step: 16
    // * (1 + 14 + 1) = 256 triangles.
    if (flags & 2) {
      Solid(top, ring[0][j], ring[0][i]);
      for (int r = 0; r + 1 < kRings; ++r) {
        Solid(ring[r][i], ring[r][j], ring[r + 1][j]);
        Solid(ring[r][i], ring[r + 1][j], ring[r + 1][i]);
      }
      Solid(bottom, ring[kRings - 1][i], ring[kRings - 1][j]);
    }
  }
  return 0;
}

// Both end lines are included: halfX = 2 and halfZ = 1 give 5 lines along z and 3 along x. A half
// size of zero or less draws nothing and still returns 0.
int R0GrDrawGrid(int halfX, int, int halfZ) {
  if (halfX <= 0 || halfZ <= 0) return 0;
  const float fx = float(halfX), fz = float(halfZ);
  for (int x = -halfX; x <= halfX; ++x) Line({float(x), 0, -fz}, {float(x), 0, fz});
  for (int z = -halfZ; z <= halfZ; ++z) Line({-fx, 0, float(z)}, {fx, 0, float(z)});
  return 0;
}
