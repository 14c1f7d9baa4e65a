// Two collision shapes against each other: the contact output, shapes and
// parts placed as primitives, the pair table, the part lists, the test of a
// primitive against a mesh in the mesh's space, and the part callbacks.
#include "ClCollisionPair.h"

#include "ClCollisionManager.h"
#include "ClMeshSpace.h"
#include "ClPrimitive.h"
#include "R0GrObject.h"

#include <algorithm>

// Decides whether two collision shapes touch and hands the resulting contact records to the
// installed callback. A test first begins the shared output, then either moves a primitive into
// the mesh's space or places both shapes in the world and looks their kinds up in a pair table,
// going down to part lists on request. A hit ends in Report, which passes keys and record count to
// the caller's set and runs the callback. The output, the fallback records and the callback are
// file-wide state, so beginning another test overwrites the previous output.
enum : uint32_t { kInternalRecords = 16 };

// Used when the caller brings no record storage, so the pair tests have at least contacts[0] to
// write to.
static ClContact s_records[kInternalRecords];
static ClContactSet s_output;
// Null turns notification off; GetRayContactInfo relies on this while its ray runs and then puts
// the earlier callback back.
static ClPartTestCallback s_callback = nullptr;

int ClCollisionManager::SetPartTestCallback(ClPartTestCallback callback) {
  s_callback = callback;
  return 0;
}

ClPartTestCallback ClCollisionManager::GetPartTestCallback() { return s_callback; }

ClContactSet* ClCollisionBeginOutput(ClContactSet* set) {
  bool own = set && set->contacts && set->capacity;
  // Records go straight into the caller's array when it has one, but the count is kept in
  // s_output. Only the low 16 flag bits are carried over: 0x10001 becomes 0x0001.
  s_output = {set ? set->flags & 0xFFFF : 0u, uint8_t(own ? uint32_t(set->capacity) : uint32_t(kInternalRecords)), 0, -1, -1, nullptr,
              own ? set->contacts : s_records};
  return &s_output;
}

bool ClCollisionRunPartCallbacks(ClContactSet* set) {
  if (!set) return false;
  // The tests counted in s_output, so the caller's set learns its count here, on a hit; a miss
  // leaves the set's count as it was.
  set->count = s_output.count;
  ClContact* first = set->contacts;
  if (s_callback && first) {
    for (uint32_t i = 0; i < s_output.count; i++) {
      // The callback finds its record at set->contacts, so the pointer steps through the array:
      // with a count of 2 it sees first, then first + 1. It must be put back afterwards, or the
      // set would lose the start of its records.
      set->contacts = first + i;
      s_callback(set);
    }
  }
  set->contacts = first;
  return false;
}

float MpLargestComponent(const MpVector3D* scale) {
  return scale ? std::max(scale->x, std::max(scale->y, scale->z)) : 1.0f;
}

// A tree or grid shape without its mesh counts as no mesh here; placing it then fails, and the
// test ends as a miss.
bool ClCollisionHasMesh(const ClCollisionShape* shape) {
  return (shape->kind == CL_SHAPE_TREE || shape->kind == CL_SHAPE_GRID) && shape->mesh;
}

// Placing -------------------------------------------------------------------------

// The whole shape, or a part already in model space (bone null), or a part
// in the space of its bone, whose matrix places it in the model first.
static bool Place(int kind, int key, const MpVector3D& min, const MpVector3D& max, const MpVector3D& centre,
                  float radius, const MpMatrix43* matrix, const MpVector3D* scale, const MpMatrix43* bone,
                  ClPlaced* out) {
  out->kind = kind;
  out->key = key;
  MpAabb box = {min, max};
  switch (kind) {
    case CL_SHAPE_SPHERE: {
      MpVector3D c = centre;
      if (bone) MpMatrix43TransformPoint(bone, &centre, &c);
      // Scale applies along the model's axes, so it comes after the bone and before the matrix.
      // With no rotation, centre (1,0,0), scale (2,1,1) and translation (5,0,0) give (7,0,0).
      if (scale) c.ScaleBy(*scale);
      MpMatrix43TransformPoint(matrix, &c, &out->sphere.centre);
      // A sphere can't stretch unevenly, so the largest factor is used: radius 0.5 under scale
      // (1,2,3) becomes 1.5.
      out->sphere.radius = radius * MpLargestComponent(scale);
      return true;
    }
    case CL_SHAPE_BOX:
      if (scale) MpAabbScale(&box, scale, &box);
      // This kind stays aligned to the world axes: the matrix gives its translation but no
      // rotation. An unscaled x range of -1 to 1 at translation 5 becomes 4 to 6.
      box.minimum += matrix->translation;
      box.maximum += matrix->translation;
      if (bone) box.minimum += bone->translation, box.maximum += bone->translation;
      out->box = box;
      return true;
    case CL_SHAPE_ORIENTED_BOX:
      if (scale) MpAabbScale(&box, scale, &box);
      out->box = box;
      out->matrix = *matrix;
      if (bone) {
        MpMatrix43 b = *bone;
        // The box's extents are already scaled, so only the bone's offset is scaled here; scaling
        // its axes too would count the scale twice. The copy leaves the caller's bone unchanged.
        if (scale) b.translation.ScaleBy(*scale);
        MpMatrix43Multiply(&b, matrix, &out->matrix);
      }
      return true;
    // Kind 0 matches no entry of the pair table, so a failed placement can't hit anything.
    default: out->kind = 0; return false;
  }
}

bool ClPlaceShape(const ClCollisionShape* s, const MpMatrix43* matrix, const MpVector3D* scale, ClPlaced* out) {
  return Place(s->kind, -1, s->minimum, s->maximum, s->centre, s->radius, matrix, scale, nullptr, out);
}

bool ClPlacePart(const ClCollisionShape* s, const ClCollisionPart* p, const MpMatrix43* matrix,
                 const MpVector3D* scale, ClPlaced* out) {
  MpMatrix43 bone;
  const bool onBone = ClCollisionShapeGetBoneMatrix(s, p->key, &bone);
  // The matrix is passed on only when the lookup succeeded; otherwise the part is taken to be in
  // model space already.
  return Place(p->kind, p->key, p->minimum, p->maximum, p->centre, p->radius, matrix, scale,
               onBone ? &bone : nullptr, out);
}

// The pair table --------------------------------------------------------------------

static bool PairTest(const ClPlaced& a, const ClPlaced& b, ClContactSet* out) {
  MpObb obbA = a.Obb(), obbB = b.Obb();
  bool hit = false, flip = false;
  // The tens digit is a's kind and the units digit b's: 1 sphere, 2 box, 3 oriented box. An
  // oriented box against a sphere is therefore 31.
  switch (a.kind * 10 + b.kind) {
    case 11: hit = MpBoundSphereIntersect(&a.sphere, &b.sphere, out); break;
    case 12: hit = ClSphereAabbTest(&b.box, &a.sphere, out); break;
    case 13: hit = ClSphereObbTest(&obbB, &a.sphere, out); break;
    case 21: hit = flip = ClSphereAabbTest(&a.box, &b.sphere, out); break;
    case 22: hit = ClAabbAabbTest(&a.box, &b.box, out); break;
    case 23: hit = ClAabbObbTest(&a.box, &obbB, out); break;
    case 31: hit = flip = ClSphereObbTest(&obbA, &b.sphere, out); break;
    case 32: hit = ClAabbObbTest(&b.box, &obbA, out); break;
    case 33: hit = ClObbObbTest(&obbA, &obbB, out); break;
    default: return false;
  }
  // Cases 21 and 31 call the same sphere tests as 12 and 13 with the sides exchanged, so the
  // normal is turned round to suit a's side. Without the normal flag there is nothing to turn.
  if (flip && (out->flags & CL_CONTACT_NORMAL)) MpVector3DNegate(&out->contacts[0].normal, &out->contacts[0].normal);
  if (hit) out->part = int16_t(a.key), out->otherPart = int16_t(b.key);
  return hit;
}

// A hit: the set learns the keys and hears of every record.
static uint32_t Report(ClContactSet* set, int keyA, int keyB) {
  // The set gets the keys before the callbacks run, because a callback may read them from it.
  if (set) set->part = int16_t(keyA), set->otherPart = int16_t(keyB);
  ClCollisionRunPartCallbacks(set);
  return ClCollisionPartCode(keyA, keyB);
}

// A placed primitive against each part of a shape (the primitive first when
// mirrored is false): the first part hit, or with every the last one; -3
// when none was hit.
static int TestParts(const ClPlaced& whole, const ClCollisionShape* shape, const MpMatrix43* matrix,
                     const MpVector3D* scale, bool mirrored, bool every, ClContactSet* out, ClContactSet* set) {
  // -3 stands for no hit because -1 is already the key of a whole shape.
  int last = -3;
  for (const ClCollisionPart* part = shape->parts; part; part = part->next) {
    ClPlaced placed;
    if (!ClPlacePart(shape, part, matrix, scale, &placed)) continue;
    // Mirrored means the parts belong to the test's first shape, so the part goes first here and
    // in the reported keys.
    bool hit = mirrored ? PairTest(placed, whole, out) : PairTest(whole, placed, out);
    if (!hit) continue;
    last = part->key;
    // Reporting inside the loop lets the callback hear of each part hit, although only the last
    // key is returned.
    Report(set, mirrored ? part->key : whole.key, mirrored ? whole.key : part->key);
    if (!every) break;
  }
  return last;
}

// The mesh test ---------------------------------------------------------------------

static bool MeshTest(const ClCollisionShape* prim, const MpMatrix43* matrix, const MpVector3D* scale,
                     const ClCollisionShape* mesh, const MpMatrix43* meshMatrix, const MpVector3D* meshScale,
                     ClContactSet* out) {
  ClPlaced placed;
  if (!ClPlaceShape(prim, matrix, scale, &placed)) return false;
  // The primitive is brought into the mesh's space, so the tree or grid is searched without
  // transforming its contents.
  ClMeshSpace space(mesh, meshMatrix, meshScale);
  if (!space.valid) return false;
  bool hit = false;
  if (placed.kind == CL_SHAPE_SPHERE) {
    MpBoundSphere local = space.Sphere(placed.sphere);
    hit = space.tree ? ClAabbTreeSphereTest(space.tree, &local, out) : ClGridMapSphereTest(space.grid, &local, out);
  } else if (placed.kind == CL_SHAPE_ORIENTED_BOX) {
    MpMatrix43 localMatrix;
    MpObb local = space.Obb(placed, &localMatrix);
    hit = space.tree ? ClAabbTreeBoxTest(space.tree, &local, out) : ClGridMapBoxTest(space.grid, &local, out);
  }
  // The records were filled in mesh space and must be converted before the caller's Report shows
  // them to the callback.
  if (hit) space.ContactsToWorld(out);
  return hit;
}

// The pair test -----------------------------------------------------------------------

uint32_t ClCollisionShapeTestShape(const ClCollisionShape* a, const MpMatrix43* matrixA, const MpVector3D* scaleA,
                                   const ClCollisionShape* b, const MpMatrix43* matrixB, const MpVector3D* scaleB,
                                   ClContactSet* set) {
  ClContactSet* out = ClCollisionBeginOutput(set);
  // Read from the caller's set, since the copy in out has lost the bits above the low 16.
  uint32_t flags = set ? set->flags : 0;
  bool meshA = ClCollisionHasMesh(a), meshB = ClCollisionHasMesh(b);
  if (meshA && meshB) return 0;
  // A mesh is tested against the other shape as a whole, even when parts were asked for, so both
  // keys are -1.
  if (meshA) return MeshTest(b, matrixB, scaleB, a, matrixA, scaleA, out) ? Report(set, -1, -1) : 0;
  if (meshB) return MeshTest(a, matrixA, scaleA, b, matrixB, scaleB, out) ? Report(set, -1, -1) : 0;

  ClPlaced wholeA, wholeB;
  if (!ClPlaceShape(a, matrixA, scaleA, &wholeA) || !ClPlaceShape(b, matrixB, scaleB, &wholeB)) return 0;
  bool parts = (flags & CL_CONTACT_PARTS) && (a->parts || b->parts);
  bool every = (flags & CL_CONTACT_EVERY_PART) != 0;
  uint32_t realFlags = out->flags;
  if (parts) out->flags = 0;  // whole shapes first, hit or miss only
  bool hit = PairTest(wholeA, wholeB, out);
  // The part tests need the requested flags again to produce their records. Only the shared output
  // was changed, not the caller's set.
  out->flags = realFlags;
  if (!hit) return 0;
  if (!parts) return Report(set, -1, -1);

  if (!a->parts) {
    int key = TestParts(wholeA, b, matrixB, scaleB, false, every, out, set);
    // TestParts has already reported each hit, so only the code is built here.
    return key == -3 ? 0 : ClCollisionPartCode(-1, key);
  }
  if (!b->parts) {
    int key = TestParts(wholeB, a, matrixA, scaleA, true, every, out, set);
    return key == -3 ? 0 : ClCollisionPartCode(key, -1);
  }
  int lastB = -3;
  for (const ClCollisionPart* part = a->parts; part; part = part->next) {
    ClPlaced placedA;
    if (!ClPlacePart(a, part, matrixA, scaleA, &placedA)) continue;
    // Each part of a is first tried against the whole of b, without contact output, to avoid
    // walking b's list for parts that are nowhere near it.
    out->flags = 0;
    bool touches = PairTest(placedA, wholeB, out);
    out->flags = realFlags;
    if (!touches) continue;
    int key = TestParts(placedA, b, matrixB, scaleB, false, every, out, set);
    if (key == -3) continue;
    if (!every) return ClCollisionPartCode(part->key, key);
    lastB = key;
  }
  // Reached when no pair hit or when every part was wanted. If a's part 4 hits b's part 2 and a's
  // part 7 hits b's part 5, the code is made from -1 and 5; without every, it would have been 4
  // and 2 at once.
  return lastB == -3 ? 0 : ClCollisionPartCode(-1, lastB);
}

uint32_t ClCollisionShapeTestDrawObject(const ClCollisionShape* a, const MpMatrix43* matrixA, const MpVector3D* scaleA,
                                        R0GrObject* drawObject, const MpMatrix43* matrixB, const MpVector3D* scaleB,
                                        ClContactSet* set) {
  const ClCollisionShape* b = drawObject ? R0GrObjectGetOwner(drawObject) : nullptr;
  // A null draw object, a missing owner or a null a counts as a miss, and the set is left
  // untouched.
  return a && b ? ClCollisionShapeTestShape(a, matrixA, scaleA, b, matrixB, scaleB, set) : 0;
}
