// Segments: building and moving them, nearest points, and their contacts
// with planes, triangles, spheres, boxes and oriented boxes.
#include "MpSegment.h"

#include "ClContact.h"
#include "R0GrDebugDraw.h"

#include <algorithm>
#include <cmath>

// Keeps a segment's start, end, delta, unit direction and length side by side and intersects it
// with simple shapes. The tests walk from the start along the direction, so t is a distance and
// not a fraction. MpSegmentPlaneIntersect serves the plane, triangle and box tests, and the
// oriented box test carries the segment into the box's frame and reuses the axis-aligned one.
// Contact tests learn what to report from the set's flags; with a null set they give just the yes
// or no.
static constexpr float kEpsilon = 0.00001f;
// Request bit: plane and box faces are one-sided; a sphere reports both
// crossings.
static constexpr uint32_t kCrossings = 0x10;

static uint32_t Flags(const ClContactSet* set) { return set ? set->flags & 0xFFFF : 0; }

static float Component(const MpVector3D& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

static MpVector3D PointAt(const MpSegment& segment, float t) {
  MpVector3D p = segment.direction * t;
  return p += segment.start;
}

int MpSegmentInitDelta(MpSegment* segment, const MpVector3D* start, const MpVector3D* delta) {
  // Copied before any write, so start and delta may point into the segment being built.
  MpVector3D s = *start, d = *delta;
  segment->start = s;
  segment->delta = d;
  segment->end = s;
  segment->end += d;
  segment->length = MpVector3DLength(&d);
  // A delta of (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A near-zero delta is kept as it is,
  // which avoids a division by zero.
  segment->direction = segment->length > kEpsilon ? d * (1.0f / segment->length) : d;
  return 0;
}

int MpSegmentInit(MpSegment* segment, const MpVector3D* start, const MpVector3D* end) {
  MpVector3D delta = *end - *start;
  return MpSegmentInitDelta(segment, start, &delta);
}

float MpSegmentGetLength(const MpSegment* segment) { return segment->length; }

int MpSegmentPointAt(const MpSegment* segment, float t, MpVector3D* out) {
  *out = PointAt(*segment, t);
  return 0;
}

int MpSegmentGetBounds(const MpSegment* segment, MpAabb* box) {
  const MpVector3D& a = segment->start;
  const MpVector3D& b = segment->end;
  *box = {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
          {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
  return 0;
}

int MpSegmentDebugDraw(const MpSegment* segment) { return R0GrDrawLine(&segment->start, &segment->end); }

int MpSegmentTransform(MpSegment* segment, const MpMatrix43* matrix) {
  MpMatrix43TransformPoint(matrix, &segment->start, &segment->start);
  MpMatrix43TransformPoint(matrix, &segment->end, &segment->end);
  segment->delta = segment->end - segment->start;
  // Divides by the length from before the move, so the direction stays unit only under a matrix
  // without scale.
  if (segment->length > kEpsilon) segment->direction = segment->delta * (1.0f / segment->length);
  return 0;
}

int MpSegmentClosestPoint(const MpSegment* segment, const MpVector3D* point, MpVector3D* out, int* inside,
                          float* distance, float* distanceSquared) {
  MpVector3D offset = *point - segment->start;
  // The dot with the unit direction is the distance along the line, clamped to the ends below. For
  // a segment of length 10 along x and a point at (12, 3, 0) from its start, s is 12, the end is
  // taken and the squared distance is 4 + 9 = 13.
  float s = MpVector3DDot(&segment->direction, &offset);
  bool within = s >= 0.0f && s <= segment->length;
  *out = s < 0.0f ? segment->start : s > segment->length ? segment->end : PointAt(*segment, s);
  if (inside) *inside = within ? 1 : 0;
  // Reads the point again after out was written, so the two must not be the same object.
  MpVector3D gap = *point - *out;
  float squared = MpVector3DLengthSquared(&gap);
  if (distanceSquared) *distanceSquared = squared;
  if (distance) *distance = std::sqrt(squared);
  return 0;
}

int MpLineClosestPoint(const MpSegment* segment, const MpVector3D* point, MpVector3D* out) {
  MpVector3D offset = *point - segment->start;
  *out = PointAt(*segment, MpVector3DDot(&segment->direction, &offset));
  return 0;
}

bool MpSegmentPlaneIntersect(const MpSegment* segment, const MpPlaneEquation* plane, float* t, bool clamp,
                             bool oneSided) {
  // s is the start's signed height over the plane, and k below is the height gained per unit
  // travelled. A start 5 above the plane heading straight down has s = 5 and k = -1, so t = 5.
  float s = MpVector3DDot(&plane->normal, &segment->start) + plane->d;
  // The tolerance keeps a start that lies on the plane from counting as behind it.
  if (s < -kEpsilon && oneSided) return false;
  float k = MpVector3DDot(&segment->direction, &plane->normal);
  // A parallel segment misses, even one lying in the plane, since -s / k would have no usable
  // value.
  if (std::fabs(k) < kEpsilon) return false;
  *t = -s / k;
  // Unclamped, t may be negative or beyond the length. It has been written even when the clamp
  // turns the hit down.
  return !clamp || (*t >= 0.0f && *t <= segment->length);
}

bool MpSegmentTriangleTest(const MpSegment* segment, const ClTriangle* triangle, float* t) {
  if (!MpSegmentPlaneIntersect(segment, &triangle->plane, t, true, true)) return false;
  MpVector3D p = PointAt(*segment, *t);
  return ClTrianglePointInside(triangle, &p) == 1;
}

// The plane's contact at t for a set that asks for data: the normal always,
// point and depth (and count 1) when asked for.
static void PlaneContact(const MpSegment& segment, const MpPlaneEquation& plane, float t, ClContactSet* set) {
  uint32_t f = Flags(set);
  if (f == 0) return;
  ClContact* c = &set->contacts[0];
  c->normal = plane.normal;
  if ((f & 0x6) == 0) return;
  set->count = 1;
  c->point = PointAt(segment, t);
  // The stretch of segment past the plane: a length of 10 with t = 4 leaves 6. It is negative when
  // the line meets the plane beyond the end, which the unclamped callers let through.
  c->depth = segment.length - t;
}

bool MpSegmentPlaneContact(const MpSegment* segment, const MpPlaneEquation* plane, ClContactSet* set) {
  float t;
  if (!MpSegmentPlaneIntersect(segment, plane, &t, false, Flags(set) & kCrossings)) return false;
  PlaneContact(*segment, *plane, t, set);
  return true;
}

bool MpSegmentTriangleContact(const MpSegment* segment, const ClTriangle* triangle, ClContactSet* set) {
  float t;
  if (!MpSegmentPlaneIntersect(segment, &triangle->plane, &t, false, Flags(set) & kCrossings)) return false;
  MpVector3D p = PointAt(*segment, t);
  if (ClTrianglePointInside(triangle, &p) != 1) return false;
  PlaneContact(*segment, triangle->plane, t, set);
  return true;
}

bool MpSegmentSphereEntry(const MpSegment* segment, const MpBoundSphere* sphere, float* t) {
  *t = 0.0f;
  MpVector3D v = sphere->centre - segment->start;
  float squared = MpVector3DLengthSquared(&v);
  float b = MpVector3DDot(&v, &segment->direction);
  // By Pythagoras, squared - b * b is the squared distance of the centre from the line. A centre
  // 10 ahead and 3 aside with radius 5 gives 25 - (109 - 100) = 16, so the entry is at 10 - 4 = 6.
  float disc = sphere->radius * sphere->radius - (squared - b * b);
  if (disc < 0.0f) return false;
  *t = b - std::sqrt(disc);
  return true;
}

// A crossing of the sphere's surface at t as contact i.
static void SphereContact(const MpSegment& segment, const MpBoundSphere& sphere, float t, ClContactSet* set, int i) {
  ClContact* c = &set->contacts[i];
  c->point = PointAt(segment, t);
  c->depth = segment.length - t;
  if (Flags(set) & 0x1) {
    c->normal = c->point - sphere.centre;
    MpVector3DNormalize(&c->normal, &c->normal);
  }
}

static bool Within(float t, float length) { return t > -kEpsilon && t <= length; }

bool MpSegmentSphereContacts(const MpSegment* segment, const MpBoundSphere* sphere, ClContactSet* set) {
  uint32_t f = Flags(set);
  int capacity = set ? set->capacity : 0;
  float a = MpVector3DDot(&segment->direction, &segment->direction);
  // Stops a segment of almost no length, whose direction is not unit, before the divisions by a.
  if (a <= kEpsilon) return false;
  MpVector3D m = segment->start - sphere->centre;
  float b = 2.0f * MpVector3DDot(&segment->direction, &m);
  float q = MpVector3DDot(&m, &m) - sphere->radius * sphere->radius;
  // With the centre 10 ahead, radius 4 and a unit direction, b is -20 and q is 84, so disc is 400
  // - 336 = 64 and the crossings lie at 6 and 14.
  float disc = b * b - 4.0f * a * q;
  if (disc < 0.0f) return false;
  if (disc < kEpsilon) {  // touching
    float t = -b / (2.0f * a);
    if (t < -kEpsilon || t > segment->length) return false;
    if (set) set->count = 1;
    if (f != 0) SphereContact(*segment, *sphere, t, set, 0);
    return true;
  }
  float root = std::sqrt(disc);
  float tNear = (-b - root) / (2.0f * a), tFar = (-b + root) / (2.0f * a);
  int count = 0;
  if (Within(tNear, segment->length)) {
    if (f != 0) SphereContact(*segment, *sphere, tNear, set, 0);
    count = 1;
    // There is no room for a second contact, so the far crossing must not be written.
    if (capacity < 2) {
      if (set) set->count = 1;
      return true;
    }
  }
  // From well inside the sphere the near root is negative and was dropped, so the far crossing
  // becomes contact 0.
  if ((f & kCrossings) && Within(tFar, segment->length)) SphereContact(*segment, *sphere, tFar, set, count++);
  if (count == 0) return false;
  if (set) set->count = uint8_t(count);
  return true;
}

namespace {
// A crossing held aside until all faces are tested, so that the nearer one can be reported first.
struct FaceHit {
  float t;
  MpVector3D point;
  MpVector3D normal;
};
}  // namespace

// Fills all three fields whatever the flags ask for. Depth is t itself here, while plane and
// sphere contacts store the length left past the crossing.
static void WriteFaceHit(const FaceHit& hit, ClContact* c) {
  c->point = hit.point;
  c->normal = hit.normal;
  c->depth = hit.t;  // the distance travelled to the face
}

// The faces -X, +X, -Y, +Y, -Z, +Z that the segment crosses within the
// segment and within the face; returns how many.
static int BoxFaceHits(const MpSegment& segment, const MpAabb& box, bool oneSided, FaceHit hits[6]) {
  int count = 0;
  for (int face = 0; face < 6; face++) {
    int axis = face / 2;
    float sign = face % 2 ? 1.0f : -1.0f;
    // d is chosen so that normal · p + d is 0 on the face: a maximum of 5 gives normal +1 and d =
    // -5, a minimum of -2 gives normal -1 and d = -2.
    MpPlaneEquation plane = {{0, 0, 0}, face % 2 ? -Component(box.maximum, axis) : Component(box.minimum, axis)};
    (axis == 0 ? plane.normal.x : axis == 1 ? plane.normal.y : plane.normal.z) = sign;
    float t;
    if (!MpSegmentPlaneIntersect(&segment, &plane, &t, false, oneSided)) continue;
    MpVector3D p = PointAt(segment, t);
    bool onFace = true;
    for (int other = 0; other < 3; other++) {
      if (other == axis) continue;
      float c = Component(p, other);
      onFace = onFace && c >= Component(box.minimum, other) && c <= Component(box.maximum, other);
    }
    float depth = segment.length - t;
    if (onFace && depth >= 0.0f && depth <= segment.length) hits[count++] = {t, p, plane.normal};
  }
  return count;
}

bool MpSegmentBoxContacts(const MpSegment* segment, const MpAabb* box, ClContactSet* set) {
  uint32_t f = Flags(set);
  int capacity = std::clamp(set && set->capacity ? int(set->capacity) : 1, 1, 2);
  bool inside = true;
  for (int axis = 0; axis < 3; axis++) {
    float s = Component(segment->start, axis), d = Component(segment->direction, axis);
    float lo = Component(box->minimum, axis), hi = Component(box->maximum, axis);
    if ((s < lo && d <= 0.0f) || (s > hi && d >= 0.0f)) return false;  // outside and not heading in
    inside = inside && s > lo && s < hi;
  }
  if (inside && !(f & kCrossings)) return false;
  FaceHit hits[6];
  int count = BoxFaceHits(*segment, *box, f & kCrossings, hits);
  if (count == 0) return false;
  // The set may be null here, so this return has to come before any write to it.
  if (f == 0) return true;
  if (count == 1) {
    WriteFaceHit(hits[0], &set->contacts[0]);
    set->count = 1;
    return true;
  }
  bool firstNearer = hits[0].t < hits[1].t;
  WriteFaceHit(hits[firstNearer ? 0 : 1], &set->contacts[0]);
  if (capacity > 1) WriteFaceHit(hits[firstNearer ? 1 : 0], &set->contacts[1]);
  // At least two hits exist here, so the capacity, clamped to 1 or 2, is also the number of
  // contacts written.
  set->count = uint8_t(capacity);
  return true;
}

bool MpSegmentObbContacts(const MpSegment* segment, const MpObb* box, ClContactSet* set) {
  MpMatrix43 inverse;
  // Needs a box matrix without scale. Distances then are the same in both frames, so the depths
  // need no conversion afterwards.
  MpMatrix43InvertRigid(box->matrix, &inverse);
  MpVector3D start, end;
  MpMatrix43TransformPoint(&inverse, &segment->start, &start);
  MpMatrix43TransformPoint(&inverse, &segment->end, &end);
  MpSegment local;
  MpSegmentInit(&local, &start, &end);
  MpAabb localBox = {box->minimum, box->maximum};
  if (!MpSegmentBoxContacts(&local, &localBox, set)) return false;
  uint32_t f = Flags(set);
  if (f == 0) return true;
  // The box test wrote normals and points in the box's frame. Those asked for are turned back to
  // the segment's frame; the others stay local.
  for (int i = 0; i < set->count; i++) {
    ClContact* c = &set->contacts[i];
    if (f & 0x1) MpMatrix43TransformVector(box->matrix, &c->normal, &c->normal);
    if (f & 0x4) MpMatrix43TransformPoint(box->matrix, &c->point, &c->point);
  }
  return true;
}
