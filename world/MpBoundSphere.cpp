// Bounding spheres and the sphere-sphere contact.
#include "MpBoundSphere.h"

#include "ClContact.h"
#include "R0GrDebugDraw.h"

#include <cmath>

// Keeps spheres as a centre and radius, and tests two of them by comparing the squared centre
// distance with the squared sum of radii. The root is taken only when contact data is wanted, and
// each part of that data is written only as the flags ask.
int MpBoundSphereSet(MpBoundSphere* sphere, const MpVector3D* centre, float radius) {
  sphere->centre = *centre;
  sphere->radius = radius;
  return 0;
}

int MpBoundSphereScale(MpBoundSphere* sphere, const MpVector3D* scale) {
  if (!scale) return 0;
  sphere->centre.ScaleBy(*scale);
  // The radius follows x alone, so the result fits only a scale equal on all three axes.
  sphere->radius *= scale->x;
  return 0;
}

int MpBoundSphereGetBox(const MpBoundSphere* sphere, MpAabb* box) {
  const MpVector3D& c = sphere->centre;
  float r = sphere->radius;
  *box = {{c.x - r, c.y - r, c.z - r}, {c.x + r, c.y + r, c.z + r}};
  return 0;
}

int MpBoundSphereDebugDraw(const MpBoundSphere* sphere, int flags) {
  return R0GrDrawSphere(&sphere->centre, sphere->radius, flags);
}

bool MpBoundSphereIntersect(const MpBoundSphere* a, const MpBoundSphere* b, ClContactSet* set) {
  uint32_t f = set ? set->flags & 0xFFFF : 0;
  // Set even when the spheres turn out to be apart, so callers must go by the return value.
  if (set) set->count = 1;
  MpVector3D v = a->centre - b->centre;
  float reach = a->radius + b->radius;
  float squared = MpVector3DLengthSquared(&v);
  if (squared > reach * reach) return false;
  // Zero flags also cover a null set, which keeps the accesses below from reaching it.
  if (f == 0) return true;
  float distance = std::sqrt(squared);
  ClContact* c = &set->contacts[0];
  // The point is found along the normal, so asking for the point writes the normal too.
  if (f & 0x5) {
    c->normal = v;  // from b towards a; stays as it is when too short to normalise
    MpVector3DNormalize(&c->normal, &c->normal);
    if (f & 0x4) {
      // Midway between the two facing surfaces, measured from a's centre: radii 2 and 1 at
      // distance 2.5 give 0.5 * (1 - 2 - 2.5) = -1.75, between a's surface at -2 and b's at -1.5.
      c->point = c->normal * (0.5f * (b->radius - a->radius - distance));
      c->point += a->centre;
    }
  }
  if (f & 0x2) c->depth = reach - distance;
  return true;
}
