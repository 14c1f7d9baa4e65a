// A shape swept from its start placement to its current one against a still
// shape, and a segment against a shape.
#include "ClCollisionPair.h"

#include "ClMeshSpace.h"
#include "R0GrObjectGeometry.h"

#include <algorithm>
#include <cmath>

// Primitives: stepping ------------------------------------------------------------------

// Tests at positions one step apart, the last exactly at the end; at the
// first hit the shape goes one step back, but never behind its start.
static uint32_t StepSweep(const ClCollisionShape* a, const MpMatrix43* startA, MpMatrix43* matrixA,
                          const MpVector3D* scaleA, const ClCollisionShape* b, const MpMatrix43* matrixB,
                          const MpVector3D* scaleB, ClContactSet* set) {
  float step = std::fmin(a->radius, b->radius);
  MpVector3D from = startA->translation, to = matrixA->translation, delta = to - from;
  float distance = std::sqrt(MpVector3DLengthSquared(&delta));
  if (!(step >= 0.00001f) || !std::isfinite(step) || !std::isfinite(distance)) return 0;  // the walk would not end
  if (step > distance) {
    uint32_t code = ClCollisionShapeTestShape(a, matrixA, scaleA, b, matrixB, scaleB, set);
    if (code) matrixA->translation = from;
    return code;
  }
  MpVector3D direction = delta * (1.0f / distance);
  for (uint32_t k = 0;; k++) {
    float t = float(k) * step;
    bool last = t >= distance;
    if (last) t = distance;
    matrixA->translation = last ? to : from;
    if (!last) matrixA->translation += direction * t;
    uint32_t code = ClCollisionShapeTestShape(a, matrixA, scaleA, b, matrixB, scaleB, set);
    if (code) {
      matrixA->translation = from;
      if (t > step) matrixA->translation += direction * (t - step);
      return code;
    }
    if (last) return 0;
  }
}

// Against a mesh -------------------------------------------------------------------------

// The record with the smallest sweep parameter, the first on ties.
static const ClContact* Earliest(const ClContactSet* out) {
  const ClContact* best = nullptr;
  for (uint32_t i = 0; i < out->count; i++) {
    if (!best || out->contacts[i].sweep < best->sweep) best = &out->contacts[i];
  }
  return best;
}

// The end centre slid out along the averaged normal of the contacts, to the
// level of the earliest contact's centre.
static MpVector3D Slide(const ClContactSet* out, const MpVector3D& end) {
  MpVector3D normal = {0, 0, 0};
  for (uint32_t i = 0; i < out->count; i++) normal += out->contacts[i].plane.normal;
  if (out->count > 1) MpVector3DNormalize(&normal, &normal);
  MpVector3D offset = Earliest(out)->sphereCentre - end, centre = end;
  centre += normal * std::fabs(MpVector3DDot(&offset, &normal));
  return centre;
}

static int SweepSphereQuery(const ClMeshSpace& space, const MpSegment* path, float radius, ClContactSet* out) {
  return space.tree ? ClAabbTreeSweepSphere(space.tree, path, radius, out)
                    : ClGridMapSweepSphere(space.grid, path, radius, out);
}

static int SphereContacts(const ClMeshSpace& space, const MpBoundSphere* sphere, ClContactSet* out) {
  return space.tree ? ClAabbTreeSphereContacts(space.tree, sphere, out)
                    : ClGridMapSphereGatheredContacts(space.grid, sphere, out);
}

// A sphere of radius from start to end (mesh space), resolved by the slide
// from the contacts at the end. When the end touches none of the triangles
// the sweep met, nor lies behind any of their planes, the sphere did not go
// through: it only grazed them or moved away from one it touched at its
// start, so there is no contact and it keeps its end. Its centre, or false.
static bool ResolveSphere(const ClMeshSpace& space, const MpVector3D& start, const MpVector3D& end, float radius,
                          ClContactSet* out, MpVector3D* centre) {
  MpSegment path;
  MpSegmentInit(&path, &start, &end);
  if (!SweepSphereQuery(space, &path, radius, out) || out->count == 0) return false;
  MpBoundSphere atEnd = {end, radius};
  if (!SphereContacts(space, &atEnd, out) || out->count == 0) return false;
  *centre = Slide(out, end);
  return true;
}

// An oriented box: its own sweep finds whether it touches; the end is then
// resolved with a sphere of a quarter of its two smaller extents, falling
// back to the box's own contacts.
static bool ResolveBox(const ClMeshSpace& space, const ClPlaced& start, const ClPlaced& end, ClContactSet* out,
                       MpVector3D* centre, MpVector3D* startCentre) {
  MpMatrix43 startLocal, endLocal;
  MpObb box = space.Obb(start, &startLocal);
  space.Obb(end, &endLocal);
  int found = space.tree ? ClAabbTreeSweepBox(space.tree, &box, &endLocal, out)
                         : ClGridMapSweepBox(space.grid, &box, &endLocal, out);
  if (!found || out->count == 0) return false;
  ClContact boxContacts[16];
  uint32_t boxCount = out->count < 16 ? out->count : 16;
  for (uint32_t i = 0; i < boxCount; i++) boxContacts[i] = out->contacts[i];

  MpVector3D half, endCentre;
  MpObbGetCentre(&box, startCentre, &half);
  MpObb endBox = {box.minimum, box.maximum, &endLocal};
  MpObbGetCentre(&endBox, &endCentre, &half);
  float e[3] = {half.x, half.y, half.z};
  std::sort(e, e + 3);
  float radius = 0.25f * 2.0f * (e[0] + e[1]);
  if (ResolveSphere(space, *startCentre, endCentre, radius, out, centre)) return true;
  out->count = uint8_t(boxCount < out->capacity ? boxCount : out->capacity);
  for (uint32_t i = 0; i < out->count; i++) out->contacts[i] = boxContacts[i];
  *centre = Slide(out, endCentre);
  return true;
}

static uint32_t MeshSweep(const ClCollisionShape* a, const MpMatrix43* startA, MpMatrix43* matrixA,
                          const MpVector3D* scaleA, const ClCollisionShape* b, const MpMatrix43* matrixB,
                          const MpVector3D* scaleB, ClContactSet* set, ClContactSet* out) {
  ClMeshSpace space(b, matrixB, scaleB);
  ClPlaced start, end;
  if (!space.valid || (a->kind != CL_SHAPE_SPHERE && a->kind != CL_SHAPE_ORIENTED_BOX)) return 0;
  ClPlaceShape(a, startA, scaleA, &start);
  ClPlaceShape(a, matrixA, scaleA, &end);
  MpVector3D centre, from;  // mesh space
  MpVector3D offset;        // from the translation to the centre placed, in world space
  if (a->kind == CL_SHAPE_SPHERE) {
    from = space.Point(start.sphere.centre);
    if (!ResolveSphere(space, from, space.Point(end.sphere.centre), end.sphere.radius * space.radiusFactor, out,
                       &centre))
      return 0;
    offset = end.sphere.centre - matrixA->translation;
  } else {
    if (!ResolveBox(space, start, end, out, &centre, &from)) return 0;
    MpVector3D half, boxCentre;
    MpObb endBox = end.Obb();
    MpObbGetCentre(&endBox, &boxCentre, &half);
    offset = boxCentre - matrixA->translation;
  }
  // Depths are taken at the end of the motion: none is deeper than the way
  // travelled, with a little room.
  MpVector3D travelledVector = centre - from;
  float cap = std::sqrt(MpVector3DLengthSquared(&travelledVector)) + 0.05f;
  for (uint32_t i = 0; i < out->count; i++) out->contacts[i].depth = std::fmin(out->contacts[i].depth, cap);
  space.ContactsToWorld(out);
  matrixA->translation = space.PointToWorld(centre) - offset;
  if (set) set->part = -1, set->otherPart = -1;
  ClCollisionRunPartCallbacks(set);
  return ClCollisionPartCode(-1, -1);
}

uint32_t ClCollisionShapeSweepDrawObject(const ClCollisionShape* a, const MpMatrix43* startA, MpMatrix43* matrixA,
                                         const MpVector3D* scaleA, R0GrObject* drawObject, const MpMatrix43* matrixB,
                                         const MpVector3D* scaleB, ClContactSet* set) {
  const ClCollisionShape* b = drawObject ? R0GrObjectGetOwner(drawObject) : nullptr;
  return a && b ? ClCollisionShapeSweepShape(a, startA, matrixA, scaleA, b, matrixB, scaleB, set) : 0;
}

uint32_t ClCollisionShapeSweepShape(const ClCollisionShape* a, const MpMatrix43* startA, MpMatrix43* matrixA,
                                    const MpVector3D* scaleA, const ClCollisionShape* b, const MpMatrix43* matrixB,
                                    const MpVector3D* scaleB, ClContactSet* set) {
  if (ClCollisionHasMesh(b)) {
    if (ClCollisionHasMesh(a)) return 0;
    ClContactSet* out = ClCollisionBeginOutput(set);
    return MeshSweep(a, startA, matrixA, scaleA, b, matrixB, scaleB, set, out);
  }
  return StepSweep(a, startA, matrixA, scaleA, b, matrixB, scaleB, set);
}

// Rays ------------------------------------------------------------------------------

static bool SegmentAgainst(const MpSegment* segment, const ClPlaced& placed, ClContactSet* out) {
  switch (placed.kind) {
    case CL_SHAPE_SPHERE: {
      MpBoundSphere sphere = {placed.sphere.centre, std::fabs(placed.sphere.radius)};
      return MpSegmentSphereContacts(segment, &sphere, out);
    }
    case CL_SHAPE_BOX: return MpSegmentBoxContacts(segment, &placed.box, out);
    case CL_SHAPE_ORIENTED_BOX: {
      MpObb box = placed.Obb();
      return MpSegmentObbContacts(segment, &box, out);
    }
    default: return false;
  }
}

static uint32_t MeshRay(const ClCollisionShape* shape, const MpMatrix43* matrix, const MpVector3D* scale,
                        const MpVector3D* start, const MpVector3D* end, ClContactSet* set, ClContactSet* out) {
  ClMeshSpace space(shape, matrix, scale);
  if (!space.valid) return 0;
  MpVector3D from = space.Point(*start), to = space.Point(*end), point, normal;
  MpSegment segment;
  MpSegmentInit(&segment, &from, &to);
  uint32_t surface = 0;
  int hit = space.tree ? ClAabbTreeRayTest(space.tree, &segment, &point, &normal, nullptr, &surface)
                       : ClGridMapRayTest(space.grid, &segment, &point, &normal, &surface);
  if (!hit) return 0;
  ClContact& c = out->contacts[0];
  c.point = point;
  c.normal = normal;
  c.surface = int32_t(surface);
  out->count = 1;
  space.ContactsToWorld(out);
  if (set) set->otherPart = -1;
  ClCollisionRunPartCallbacks(set);
  return ClCollisionPartCode(-1, -1);
}

// A shape of the draw object's own mesh: the draw object's segment test,
// which answers in the object's space; the contact is taken back into the
// world (the normal through the inverse scale, so it stays perpendicular to
// a stretched face). Sprites have no faces to hit.
static bool DrawObjectRay(const ClCollisionShape* shape, const MpMatrix43* matrix, const MpVector3D* scale,
                          const MpSegment* segment, ClContactSet* out) {
  R0GrObject* object = shape->drawObject;
  const int kind = object ? R0GrObjectGetKind(object) : 0;
  if (kind != R0GROBJ_MODEL && kind != R0GROBJ_CHARACTER) return false;
  if (!R0GrObjectTestRay(object, segment, 0, 0, matrix, scale, out, 0)) return false;
  ClContact& c = out->contacts[0];
  MpVector3D point = c.point, normal = c.normal;
  if (scale) point.ScaleBy(*scale), normal.ScaleBy({1 / scale->x, 1 / scale->y, 1 / scale->z});
  MpMatrix43TransformPoint(matrix, &point, &c.point);
  MpMatrix43TransformVector(matrix, &normal, &normal);
  MpVector3DNormalize(&normal, &c.normal);
  return true;
}

uint32_t ClCollisionShapeTestRay(const ClCollisionShape* shape, const MpMatrix43* matrix, const MpVector3D* scale,
                                 const MpVector3D* start, const MpVector3D* end, ClContactSet* set,
                                 uint32_t extraFlags) {
  if (set) set->flags |= extraFlags, set->part = -2, set->otherPart = -2;
  ClContactSet* out = ClCollisionBeginOutput(set);
  if (ClCollisionHasMesh(shape)) return MeshRay(shape, matrix, scale, start, end, set, out);
  MpSegment segment;
  MpSegmentInit(&segment, start, end);
  uint32_t flags = set ? set->flags : 0;
  if ((flags & CL_CONTACT_PARTS) && shape->parts) {
    int last = -3;
    for (const ClCollisionPart* part = shape->parts; part; part = part->next) {
      ClPlaced placed;
      if (!ClPlacePart(shape, part, matrix, scale, &placed) || !SegmentAgainst(&segment, placed, out)) continue;
      last = part->key;
      if (set) set->otherPart = int16_t(last);
      ClCollisionRunPartCallbacks(set);
      if (!(flags & CL_CONTACT_EVERY_PART)) break;
    }
    return last == -3 ? 0 : ClCollisionPartCode(-1, last);
  }
  ClPlaced whole;
  if (shape->kind == CL_SHAPE_DRAW_OBJECT) {
    if (!DrawObjectRay(shape, matrix, scale, &segment, out)) return 0;
  } else if (!ClPlaceShape(shape, matrix, scale, &whole) || !SegmentAgainst(&segment, whole, out)) {
    return 0;
  }
  if (set) set->otherPart = -1;
  ClCollisionRunPartCallbacks(set);
  return ClCollisionPartCode(-1, -1);
}
