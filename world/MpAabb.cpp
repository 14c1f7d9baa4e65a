// Boxes and oriented boxes: corners, the empty box, widening, overlap and
// classification, bounding spheres, scaling, and projections on an axis.
#include "MpAabb.h"

#include "MpBoundSphere.h"

#include <algorithm>
#include <cmath>

// Does the box arithmetic that the collision tests build on. Oriented boxes are handled by working
// in their own space and placing the result with their matrix, so they reuse the axis-aligned
// corner and middle code. Growing a box starts from the empty mark, which the first added point
// replaces. Apart from that mark, the code expects each minimum to be no greater than its maximum.
int MpAabbGetCorners(const MpAabb* box, MpVector3D corners[8]) {
  const MpVector3D& lo = box->minimum;
  const MpVector3D& hi = box->maximum;
  for (int i = 0; i < 8; i++) corners[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
  return 0;
}

int MpObbGetCorners(const MpObb* box, MpVector3D corners[8]) {
  MpAabb local = {box->minimum, box->maximum};
  MpAabbGetCorners(&local, corners);
  return MpMatrix43TransformPoints(box->matrix, corners, 8, corners);
}

int MpAabbSetEmpty(MpAabb* box) {
  // The y and z values are left as they were, so an empty box must not be read before a point is
  // added.
  box->minimum.x = 99999.0f;
  box->maximum.x = -99999.0f;
  return 0;
}

bool MpAabbIsEmpty(const MpAabb* box) { return box->minimum.x > box->maximum.x; }

int MpAabbAddPoint(MpAabb* box, const MpVector3D* point) {
  if (MpAabbIsEmpty(box)) {
    // Both corners are replaced because y and z of an empty box may hold anything; a minimum and
    // maximum with them would keep stale values.
    box->minimum = box->maximum = *point;
    return 0;
  }
  MpVector3D& lo = box->minimum;
  MpVector3D& hi = box->maximum;
  lo = {std::min(lo.x, point->x), std::min(lo.y, point->y), std::min(lo.z, point->z)};
  hi = {std::max(hi.x, point->x), std::max(hi.y, point->y), std::max(hi.z, point->z)};
  return 0;
}

int MpAabbUnion(const MpAabb* a, const MpAabb* b, MpAabb* out) {
  MpAabb result = *a;
  // Adding the corners of an empty box would stretch the result to the 99999 mark. An empty a
  // needs no check, since the first corner added replaces it.
  if (!MpAabbIsEmpty(b)) {
    MpAabbAddPoint(&result, &b->minimum);
    MpAabbAddPoint(&result, &b->maximum);
  }
  *out = result;
  return 0;
}

bool MpAabbOverlaps(const MpAabb* a, const MpAabb* b) {
  return a->minimum.x <= b->maximum.x && b->minimum.x <= a->maximum.x && a->minimum.y <= b->maximum.y &&
         b->minimum.y <= a->maximum.y && a->minimum.z <= b->maximum.z && b->minimum.z <= a->maximum.z;
}

int MpAabbClassify(const MpAabb* a, const MpAabb* b) {
  if (!MpAabbOverlaps(a, b)) return -1;
  // Strict on all six sides, so a box sharing even one face with a, or equal to it, gives -3.
  bool inside = b->minimum.x > a->minimum.x && b->maximum.x < a->maximum.x && b->minimum.y > a->minimum.y &&
                b->maximum.y < a->maximum.y && b->minimum.z > a->minimum.z && b->maximum.z < a->maximum.z;
  return inside ? 1 : -3;
}

int MpAabbClassifySphere(const MpAabb* box, const MpBoundSphere* sphere) {
  MpAabb cube;
  // The cube reaches past the sphere at its corners: radius 1 at (1.9, 1.9, 0.5) counts against a
  // box from 0 to 1, though the nearest edge is about 1.27 away.
  MpBoundSphereGetBox(sphere, &cube);
  return MpAabbOverlaps(box, &cube) ? 1 : -1;
}

int ClAabbContainsPoint(const MpAabb* box, const MpVector3D* p) {
  const MpVector3D& lo = box->minimum;
  const MpVector3D& hi = box->maximum;
  bool inside = p->x >= lo.x && p->x <= hi.x && p->y >= lo.y && p->y <= hi.y && p->z >= lo.z && p->z <= hi.z;
  return inside ? 1 : -1;
}

static MpVector3D Middle(const MpAabb& box) {
  MpVector3D c = box.minimum;
  c += box.maximum;
  return c * 0.5f;
}

int MpAabbGetBoundingSphere(const MpAabb* box, MpVector3D* centre, float* radius) {
  *centre = Middle(*box);
  *radius = 0.5f * MpVector3DDistance(&box->minimum, &box->maximum);
  return 0;
}

int MpAabbGetExtentSphere(const MpAabb* box, MpVector3D* centre, float* radius) {
  MpVector3D size = box->maximum - box->minimum;
  *centre = Middle(*box);
  *radius = 0.5f * std::max(size.x, std::max(size.y, size.z));
  return 0;
}

// A negative scale reverses the order of the ends, so they are swapped to keep lo below hi: 1 and
// 3 times -2 become -6 and -2.
static void ScalePair(float lo, float hi, float s, float* outLo, float* outHi) {
  *outLo = s < 0.0f ? hi * s : lo * s;
  *outHi = s < 0.0f ? lo * s : hi * s;
}

int MpAabbScale(const MpAabb* box, const MpVector3D* scale, MpAabb* out) {
  // Working from a copy lets out be the same box.
  MpAabb b = *box;
  ScalePair(b.minimum.x, b.maximum.x, scale->x, &out->minimum.x, &out->maximum.x);
  ScalePair(b.minimum.y, b.maximum.y, scale->y, &out->minimum.y, &out->maximum.y);
  ScalePair(b.minimum.z, b.maximum.z, scale->z, &out->minimum.z, &out->maximum.z);
  return 0;
}

int MpObbGetCentre(const MpObb* box, MpVector3D* centre, MpVector3D* halfSizes) {
  MpAabb local = {box->minimum, box->maximum};
  MpVector3D middle = Middle(local);
  MpMatrix43TransformPoint(box->matrix, &middle, centre);
  *halfSizes = (box->maximum - box->minimum) * 0.5f;
  return 0;
}

int MpObbProject(const MpObb* box, const MpVector3D* axis, float* lo, float* hi) {
  MpVector3D centre, h;
  MpObbGetCentre(box, &centre, &h);
  const MpMatrix43& m = *box->matrix;
  float c = MpVector3DDot(&centre, axis);
  // Each half size counts by how far its box axis leans along the given one; the absolute value
  // picks the farther corner. The axis need not be of unit length: both ends scale with it, so
  // intervals on the same axis still compare.
  float r = h.x * std::fabs(MpVector3DDot(&m.right, axis)) + h.y * std::fabs(MpVector3DDot(&m.up, axis)) +
            h.z * std::fabs(MpVector3DDot(&m.at, axis));
  *lo = c - r;
  *hi = c + r;
  return 0;
}

int MpObbGetEdges(const MpObb* box, MpVector3D starts[12], MpVector3D ends[12]) {
  MpVector3D corners[8];
  MpObbGetCorners(box, corners);
  // Corners differing in one bit share an edge.
  int n = 0;
  for (int i = 0; i < 8; i++) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Skipping corners that have the bit set stops each edge from being listed a second time
      // from its other end, which would overrun the 12 entries.
      if (i & bit) continue;
      starts[n] = corners[i], ends[n] = corners[i | bit];
      n++;
    }
  }
  return 0;
}

int MpObbGetBounds(const MpObb* box, MpAabb* out) {
  MpVector3D corners[8];
  MpObbGetCorners(box, corners);
  // Has to come first, or the old contents of out would be widened instead of replaced.
  MpAabbSetEmpty(out);
  for (const MpVector3D& c : corners) MpAabbAddPoint(out, &c);
  return 0;
}
