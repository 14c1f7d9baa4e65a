// Planes: building, projecting, classifying points, spheres and boxes, and
// the sphere and box contacts with a plane.
#include "MpPlaneEquation.h"

#include "ClContact.h"

#include <algorithm>
#include <cmath>

// Builds planes from points or edges, and measures everything else by the signed distance of a
// point from the plane. Side turns that distance into front, behind or on, and the sphere and box
// classifications build on it. The contact functions compare the distance of a shape's centre with
// the shape's reach along the normal. All of this relies on a unit normal, which the building
// functions provide unless their input is degenerate.
static constexpr float kEpsilon = 0.00001f;

static float Distance(const MpPlaneEquation& plane, const MpVector3D& p) {
  return MpVector3DDot(&plane.normal, &p) + plane.d;
}

int MpPlaneEquationFromNormalPoint(MpPlaneEquation* plane, const MpVector3D* normal, const MpVector3D* point) {
  MpVector3D n = *normal;
  MpVector3DNormalize(&n, &n);  // a zero normal stays as it is
  plane->normal = n;
  // Makes the given point satisfy the equation: normal (0, 2, 0) and point (5, 3, 1) give normal
  // (0, 1, 0) and d -3. A zero normal gives d 0, and every point then counts as on the plane.
  plane->d = -MpVector3DDot(point, &n);
  return 0;
}

int MpPlaneEquationFromEdges(MpPlaneEquation* plane, const MpVector3D* e1, const MpVector3D* e2,
                             const MpVector3D* point) {
  MpVector3D n;
  // The order of the edges decides which side is the front; swapping them turns the plane round.
  MpVector3DCross(e1, e2, &n);
  return MpPlaneEquationFromNormalPoint(plane, &n, point);
}

int MpPlaneEquationFromPoints(MpPlaneEquation* plane, const MpVector3D* p0, const MpVector3D* p1,
                              const MpVector3D* p2) {
  // The second edge starts at p1, which gives the same cross product as one from p0. Points on one
  // line give a zero normal.
  MpVector3D e1 = *p1 - *p0, e2 = *p2 - *p1, point = *p0;
  return MpPlaneEquationFromEdges(plane, &e1, &e2, &point);
}

// Facing counts: the same plane with normal and d both negated is not equal.
bool MpPlaneEquationEqual(const MpPlaneEquation* p, const MpPlaneEquation* q) {
  return MpVector3DEqual(&p->normal, &q->normal) && std::fabs(p->d - q->d) < kEpsilon;
}

int MpPlaneEquationProjectPoint(const MpPlaneEquation* plane, const MpVector3D* point, MpVector3D* out) {
  MpVector3D p = *point;
  p -= plane->normal * Distance(*plane, p);
  *out = p;
  return 0;
}

static int Side(float s) { return s > kEpsilon ? 1 : s < -kEpsilon ? -1 : 0; }

int MpPlaneEquationClassifyPoint(const MpPlaneEquation* plane, const MpVector3D* point) {
  return Side(Distance(*plane, *point));
}

int MpPlaneEquationClassifySphere(const MpPlaneEquation* plane, const MpBoundSphere* sphere) {
  float s = Distance(*plane, sphere->centre);
  // With radius 2, distance 3 gives 1, 1.5 gives 2 and -1.5 gives -2. A centre on the plane gives
  // 0 whatever the radius.
  switch (Side(s)) {
    case 1: return s > sphere->radius ? 1 : 2;
    case -1: return s < -sphere->radius ? -1 : -2;
    default: return 0;
  }
}

static int ClassifyCorners(const MpPlaneEquation& plane, const MpVector3D corners[8]) {
  int front = 0, behind = 0;
  for (int i = 0; i < 8; i++) {
    int side = Side(Distance(plane, corners[i]));
    front += side == 1;
    behind += side == -1;
  }
  // Tested first, so a flat box with all its corners on the plane is reported as behind.
  if (front == 0) return -1;
  if (behind == 0) return 1;
  // Corners on the plane count for neither side: two in front, two behind and four on it give 3.
  return behind < front ? 2 : front < behind ? -2 : 3;
}

int MpPlaneEquationClassifyBox(const MpPlaneEquation* plane, const MpAabb* box) {
  MpVector3D corners[8];
  MpAabbGetCorners(box, corners);
  return ClassifyCorners(*plane, corners);
}

int MpPlaneEquationClassifyObb(const MpPlaneEquation* plane, const MpObb* box) {
  MpVector3D corners[8];
  MpObbGetCorners(box, corners);
  return ClassifyCorners(*plane, corners);
}

bool MpPlaneEquationSphereContact(const MpPlaneEquation* plane, const MpBoundSphere* sphere, MpVector3D* point,
                                  MpVector3D* normal, float* depth) {
  // Radius 2 at distance 1.5 gives depth 0.5. Touching gives 0 and is still a contact.
  float d = sphere->radius - Distance(*plane, sphere->centre);
  if (d < 0.0f) return false;
  *depth = d;
  *normal = plane->normal;
  *point = sphere->centre - plane->normal * sphere->radius;
  return true;
}

// The side walked after side j (0 to 2) for the third contact.
static int NextSide(int j, const float b[3]) {
  if (j == 0) return b[1] < b[2] ? 1 : 2;
  if (j == 1) return b[2] <= b[0] ? 2 : 0;
  return b[1] <= b[0] ? 1 : 0;
}

bool MpPlaneEquationBoxContacts(const MpPlaneEquation* plane, const MpObb* box, ClContactSet* set) {
  const MpMatrix43& m = *box->matrix;
  MpVector3D side = box->maximum - box->minimum;
  MpVector3D middle = box->minimum, centre;
  middle += box->maximum;
  middle *= 0.5f;
  MpMatrix43TransformPoint(&m, &middle, &centre);
  const MpVector3D axes[3] = {m.right, m.up, m.at};
  const float lengths[3] = {side.x, side.y, side.z};
  float a[3], b[3];
  for (int i = 0; i < 3; i++) a[i] = lengths[i] * MpVector3DDot(&plane->normal, &axes[i]), b[i] = std::fabs(a[i]);
  // Half the summed projections is the box's reach along the normal. An upright box 4 high over a
  // level plane reaches 2, so a centre at height 1.5 gives depth 0.5.
  float depth = (b[0] + b[1] + b[2]) / 2.0f - Distance(*plane, centre);
  if (depth < -kEpsilon) return false;
  // Without a set the call is a plain overlap test.
  if (!set) return true;
  int room = std::clamp(int(set->capacity), 1, 3);
  MpVector3D p = centre;  // the deepest corner
  // Half a side against the normal on each axis leads from the centre to the deepest corner.
  for (int i = 0; i < 3; i++) p += axes[i] * (a[i] > 0.0f ? -lengths[i] / 2.0f : lengths[i] / 2.0f);
  ClContact* c = set->contacts;
  c[0].point = p, c[0].normal = plane->normal, c[0].depth = depth;
  int count = 1;
  // Starts with the side of smallest projection, whose far end rises least. For b = {0, 4, 0} this
  // is side 0 and NextSide then gives 2, so the contacts stay on the bottom face.
  int j = b[1] <= b[0] ? (b[2] < b[1] ? 2 : 1) : (b[0] <= b[2] ? 0 : 2);
  while (count < room) {
    depth -= b[j];
    if (depth < 0.0f) break;
    c[count].point = p;
    // The sign is opposite to that used for the deepest corner, and the full length leads to the
    // other end of the side.
    c[count].point += axes[j] * (a[j] > 0.0f ? lengths[j] : -lengths[j]);
    c[count].normal = plane->normal, c[count].depth = depth;
    count++;
    j = NextSide(j, b);
  }
  set->count = uint8_t(count);
  return true;
}
