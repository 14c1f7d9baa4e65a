// Oriented box against oriented box: the published separating-axis test
// over the three face normals of each box and the nine cross products of
// their edges, keeping the axis of least penetration. An edge pair touches
// at the closest points of the two edges; a face pair clips the incident
// face against the reference face.
#include "ClPrimitive.h"

#include "ClContact.h"

#include <algorithm>
#include <cmath>

namespace {

struct Box {
  MpVector3D centre;
  MpVector3D axis[3];  // unit
  float half[3];       // half sizes along the axes, the matrix's scale folded in
};

struct Candidate {
  MpVector3D point;
  float depth;
};

constexpr float kEpsilon = 0.00001f;
constexpr float kEdgeBias = 1.05f;  // an edge axis must beat a face axis clearly

Box Prepare(const MpObb& obb) {
  Box box;
  MpVector3D half;
  MpObbGetCentre(&obb, &box.centre, &half);
  const MpMatrix43& m = *obb.matrix;
  const MpVector3D rows[3] = {m.right, m.up, m.at};
  const float halves[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; i++) {
    float length = MpVector3DLength(&rows[i]);
    box.axis[i] = length > kEpsilon ? rows[i] * (1.0f / length) : rows[i];
    box.half[i] = std::fabs(halves[i]) * length;
  }
  return box;
}

float Radius(const Box& box, const MpVector3D& axis) {
  float r = 0.0f;
  for (int k = 0; k < 3; k++) r += box.half[k] * std::fabs(MpVector3DDot(&box.axis[k], &axis));
  return r;
}

// The best axis so far: its separation (negative: penetration), the normal
// pointing from a to b, and its code (0-2 faces of a, 3-5 faces of b, 6-14
// edge pairs, -1 none).
struct Separation {
  float best = -99999.0f;
  MpVector3D normal = {0, 0, 0};
  int code = -1;
};

// False when the axis separates the boxes.
bool TryAxis(const Box& a, const Box& b, const MpVector3D& d, MpVector3D axis, int code, Separation* s) {
  float length = MpVector3DLength(&axis);
  if (length < kEpsilon) return true;  // parallel edges
  axis *= 1.0f / length;
  float projection = MpVector3DDot(&d, &axis);
  float separation = std::fabs(projection) - (Radius(a, axis) + Radius(b, axis));
  if (separation > 0.0f) return false;
  float bias = code >= 6 ? kEdgeBias : 1.0f;
  if (separation * bias > s->best) {
    s->best = separation;
    s->normal = projection < 0.0f ? axis * -1.0f : axis;
    s->code = code;
  }
  return true;
}

bool Separate(const Box& a, const Box& b, Separation* s) {
  MpVector3D d = b.centre - a.centre;
  for (int i = 0; i < 3; i++) {
    if (!TryAxis(a, b, d, a.axis[i], i, s)) return false;
  }
  for (int j = 0; j < 3; j++) {
    if (!TryAxis(a, b, d, b.axis[j], 3 + j, s)) return false;
  }
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      MpVector3D c;
      MpVector3DCross(&a.axis[i], &b.axis[j], &c);
      if (!TryAxis(a, b, d, c, 6 + 3 * i + j, s)) return false;
    }
  }
  return s->code >= 0;
}

// The corner of the box farthest along the direction.
MpVector3D Support(const Box& box, const MpVector3D& direction) {
  MpVector3D p = box.centre;
  for (int k = 0; k < 3; k++) {
    float sign = MpVector3DDot(&direction, &box.axis[k]) > 0.0f ? 1.0f : -1.0f;
    p += box.axis[k] * (sign * box.half[k]);
  }
  return p;
}

// Closest approach of the lines pa + ua s and pb + ub t (unit directions);
// both parameters 0 when the lines are parallel.
void LineClosestApproach(const MpVector3D& pa, const MpVector3D& ua, const MpVector3D& pb, const MpVector3D& ub,
                         float* s, float* t) {
  MpVector3D p = pb - pa;
  float uaub = MpVector3DDot(&ua, &ub), q1 = MpVector3DDot(&ua, &p), q2 = -MpVector3DDot(&ub, &p);
  float d = 1.0f - uaub * uaub;
  if (d <= 0.0001f) {
    *s = *t = 0.0f;
    return;
  }
  *s = (q1 + uaub * q2) / d;
  *t = (uaub * q1 + q2) / d;
}

Candidate EdgeContact(const Box& a, const Box& b, const Separation& s) {
  int i = (s.code - 6) / 3, j = (s.code - 6) % 3;
  MpVector3D pa = Support(a, s.normal), pb = Support(b, s.normal * -1.0f);
  float alpha, beta;
  LineClosestApproach(pa, a.axis[i], pb, b.axis[j], &alpha, &beta);
  pa += a.axis[i] * alpha;
  pb += b.axis[j] * beta;
  pa += pb;
  return {pa * 0.5f, -s.best};
}

struct Point2 {
  float x, y;
};

// Keeps the part of the polygon where sign * (coordinate) <= limit.
int ClipSide(const Point2* in, int n, Point2* out, bool onY, float sign, float limit) {
  int m = 0;
  for (int k = 0; k < n; k++) {
    const Point2& p = in[k];
    const Point2& q = in[(k + 1) % n];
    float dp = sign * (onY ? p.y : p.x) - limit, dq = sign * (onY ? q.y : q.x) - limit;
    if (dp <= 0.0f) out[m++] = p;
    if ((dp < 0.0f) != (dq < 0.0f) && dp != 0.0f && dq != 0.0f) {
      float f = dp / (dp - dq);
      out[m++] = {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
    }
  }
  return m;
}

int ClipToRectangle(Point2* polygon, int n, float ex, float ey) {
  Point2 scratch[16];
  n = ClipSide(polygon, n, scratch, false, 1.0f, ex);
  n = ClipSide(scratch, n, polygon, false, -1.0f, ex);
  n = ClipSide(polygon, n, scratch, true, 1.0f, ey);
  return ClipSide(scratch, n, polygon, true, -1.0f, ey);
}

// The face case: the incident box's face most opposed to the reference
// face, clipped to it; the points that reach into the reference box.
int FaceContacts(const Box& a, const Box& b, const Separation& s, Candidate* out) {
  bool referenceIsA = s.code < 3;
  const Box& ref = referenceIsA ? a : b;
  const Box& inc = referenceIsA ? b : a;
  MpVector3D n = referenceIsA ? s.normal : s.normal * -1.0f;  // from the reference box outwards
  int axis = s.code % 3, u = (axis + 1) % 3, v = (axis + 2) % 3;
  MpVector3D faceCentre = ref.centre;
  faceCentre += n * ref.half[axis];

  int l = 0;
  float best = -1.0f;
  for (int k = 0; k < 3; k++) {
    float c = std::fabs(MpVector3DDot(&inc.axis[k], &n));
    if (c > best) best = c, l = k;
  }
  MpVector3D incNormal = inc.axis[l];
  MpVector3D incCentre = inc.centre;
  incCentre += incNormal * (MpVector3DDot(&incNormal, &n) < 0.0f ? inc.half[l] : -inc.half[l]);
  int p = (l + 1) % 3, q = (l + 2) % 3;
  const float corners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  Point2 polygon[16];
  for (int k = 0; k < 4; k++) {
    MpVector3D c = incCentre;
    c += inc.axis[p] * (corners[k][0] * inc.half[p]);
    c += inc.axis[q] * (corners[k][1] * inc.half[q]);
    MpVector3D rel = c - faceCentre;
    polygon[k] = {MpVector3DDot(&rel, &ref.axis[u]), MpVector3DDot(&rel, &ref.axis[v])};
  }
  int count = ClipToRectangle(polygon, 4, ref.half[u], ref.half[v]);
  float across = MpVector3DDot(&n, &incNormal);
  int found = 0;
  for (int k = 0; k < count; k++) {
    MpVector3D x = faceCentre;
    x += ref.axis[u] * polygon[k].x;
    x += ref.axis[v] * polygon[k].y;
    MpVector3D toPlane = incCentre - x;
    float depth = -MpVector3DDot(&toPlane, &incNormal) / across;  // how far the point lies inside
    if (depth < -kEpsilon) continue;
    x += n * -depth;
    out[found++] = {x, std::max(depth, 0.0f)};
  }
  if (found == 0) out[found++] = {incCentre, -s.best};
  return found;
}

// Keeps at most room candidates: the deepest, then each time the one
// farthest from those kept, so the contacts spread over the face.
int Cull(Candidate* c, int n, int room) {
  if (n <= room) return n;
  int deepest = 0;
  for (int k = 1; k < n; k++) {
    if (c[k].depth > c[deepest].depth) deepest = k;
  }
  std::swap(c[0], c[deepest]);
  for (int kept = 1; kept < room; kept++) {
    int pick = kept;
    float farthest = -1.0f;
    for (int k = kept; k < n; k++) {
      float sum = 0.0f;
      for (int j = 0; j < kept; j++) sum += MpVector3DDistance(&c[k].point, &c[j].point);
      if (sum > farthest) farthest = sum, pick = k;
    }
    std::swap(c[kept], c[pick]);
  }
  return room;
}

}  // namespace

int ClObbObbTest(const MpObb* obbA, const MpObb* obbB, ClContactSet* set) {
  Box a = Prepare(*obbA), b = Prepare(*obbB);
  Separation s;
  if (!Separate(a, b, &s)) return 0;
  if (!set || !set->contacts) return 1;
  Candidate candidates[16];
  int n = s.code >= 6 ? (candidates[0] = EdgeContact(a, b, s), 1) : FaceContacts(a, b, s, candidates);
  n = Cull(candidates, n, std::max(1, std::min(int(set->capacity), 3)));
  uint32_t flags = set->flags;
  for (int k = 0; k < n; k++) {
    ClContact& c = set->contacts[k];
    if (flags & CL_CONTACT_NORMAL) c.normal = s.normal * -1.0f;
    if (flags & CL_CONTACT_DEPTH) c.depth = candidates[k].depth;
    if (flags & CL_CONTACT_POINT) c.point = candidates[k].point;
  }
  set->count = uint8_t(n);
  return 1;
}
