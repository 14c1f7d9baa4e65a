// Box against box, sphere against box and oriented box, and a box against an
// oriented box by way of the oriented-box test.
#include "ClPrimitive.h"

#include "ClContact.h"

#include <cmath>

// Tests boxes and spheres in pairs by reducing the harder pairs to simpler ones. A sphere against
// an oriented box is solved in the box's own space by the axis-aligned test, and an axis-aligned
// box becomes an oriented one with an identity matrix. The tests that set the count do so before
// they know the result, so the return value tells whether there was contact. Sphere contact data
// goes into the first contact, and only when flags are set and a contact array exists.
static uint32_t Flags(const ClContactSet* set) { return set ? set->flags & 0xFFFF : 0; }

static void CountOne(ClContactSet* set) {
  if (set) set->count = 1;
}

int ClAabbAabbTest(const MpAabb* a, const MpAabb* b, ClContactSet* set) {
  CountOne(set);
  return MpAabbOverlaps(a, b) ? 1 : 0;
}

static float& Axis(MpVector3D& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

int ClSphereAabbTest(const MpAabb* box, const MpBoundSphere* sphere, ClContactSet* set) {
  CountOne(set);
  uint32_t flags = Flags(set);
  MpVector3D middle = box->minimum;
  middle += box->maximum;
  middle *= 0.5f;
  MpVector3D half = (box->maximum - box->minimum) * 0.5f;
  MpVector3D offset = sphere->centre - middle, clamped = offset;
  bool inside = true;
  for (int i = 0; i < 3; i++) {
    float& c = Axis(clamped, i);
    float h = Axis(half, i);
    // Both assignments belong to the if, so a component lying exactly on a face leaves inside
    // true.
    if (c > h || c < -h) c = c > h ? h : -h, inside = false;
  }
  ClContact* contact = set && set->contacts ? &set->contacts[0] : nullptr;
  if (inside) {
    if (!flags || !contact) return 1;
    contact->point = sphere->centre;
    if (!(flags & (CL_CONTACT_NORMAL | CL_CONTACT_DEPTH))) return 1;
    int axis = 0;
    for (int i = 1; i < 3; i++) {
      if (std::fabs(Axis(offset, i)) > std::fabs(Axis(offset, axis))) axis = i;
    }
    float o = Axis(offset, axis);
    // The way out through that face plus the radius: with radius 1, half size 2 and offset 1.5 the
    // depth is 1 + 0.5 = 1.5.
    contact->depth = sphere->radius + (Axis(half, axis) - std::fabs(o));
    if (flags & CL_CONTACT_NORMAL) {
      contact->normal = {0, 0, 0};
      Axis(contact->normal, axis) = o < 0.0f ? -1.0f : 1.0f;
    }
    return 1;
  }
  MpVector3D nearest = middle;
  nearest += clamped;
  float distance = MpVector3DDistance(&sphere->centre, &nearest);
  if (distance > sphere->radius) return 0;
  if (!flags || !contact) return 1;
  contact->depth = sphere->radius - distance;
  contact->point = nearest;
  if (flags & CL_CONTACT_NORMAL) {
    MpVector3D n = sphere->centre - nearest;
    MpVector3DNormalizeFast(&n, &n);  // the centre lies outside, so n is not zero
    contact->normal = n;
  }
  return 1;
}

int ClSphereObbTest(const MpObb* box, const MpBoundSphere* sphere, ClContactSet* set) {
  MpMatrix43 inverse;
  MpMatrix43Invert(box->matrix, &inverse);
  // The radius is carried over unchanged, so the matrix must keep lengths for the distances to
  // hold.
  MpBoundSphere local = *sphere;
  MpMatrix43TransformPoint(&inverse, &sphere->centre, &local.centre);
  MpAabb localBox = {box->minimum, box->maximum};
  if (!ClSphereAabbTest(&localBox, &local, set)) return 0;
  uint32_t flags = Flags(set);
  // Non-zero flags imply a set, so it can be read here without a null check.
  if (!flags || !set->contacts) return 1;
  ClContact& c = set->contacts[0];
  // The point is written whenever data was asked for, so it always goes back.
  MpMatrix43TransformPoint(box->matrix, &c.point, &c.point);
  if (flags & CL_CONTACT_NORMAL) {
    MpMatrix43TransformVector(box->matrix, &c.normal, &c.normal);
    MpVector3DNormalize(&c.normal, &c.normal);
  }
  return 1;
}

int ClAabbObbTest(const MpAabb* a, const MpObb* b, ClContactSet* set) {
  MpMatrix43 identity;
  MpMatrix43Identity(&identity);
  // The box holds only a pointer to the matrix, so identity has to live until the call returns.
  MpObb box = {a->minimum, a->maximum, &identity};
  return ClObbObbTest(&box, b, set);
}
