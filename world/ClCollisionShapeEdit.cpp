// Collision shapes at run time: their geometry and parts by key, bounds,
// mesh shapes built from triangles, and the description they are exchanged
// in.
#include "ClCollisionShape.h"

#include "R0GrObjectGeometry.h"
#include "R0Memory.h"
#include "RsBlob.h"

#include <cstring>

// Parts -------------------------------------------------------------------------

ClCollisionPart* ClCollisionShapeFindPart(const ClCollisionShape* shape, int key) {
  // A linear walk in list order that answers the first match; the shape itself must not be null.
  for (ClCollisionPart* part = shape->parts; part; part = part->next) {
    if (part->key == key) return part;
  }
  return nullptr;
}

ClCollisionPart* ClCollisionShapeAddPart(ClCollisionShape* shape, uint8_t kind, int key) {
  // A key already present keeps its node and geometry and only changes kind, so adding twice never
  // makes a duplicate.
  ClCollisionPart* part = ClCollisionShapeFindPart(shape, key);
  if (!part) {
    // Zeroed memory gives the new node a null next, which ends the list, and zero geometry until
    // the caller fills it.
    part = static_cast<ClCollisionPart*>(R0MemoryAllocZeroed(sizeof(ClCollisionPart)));
    if (!part) return nullptr;
    // The node holds the key in 16 signed bits, so a key has to fit that range to be found again
    // by its full value.
    part->key = int16_t(key);
    ClCollisionPart** tail = &shape->parts;
    while (*tail) tail = &(*tail)->next;
    *tail = part;
  }
  part->kind = kind;
  return part;
}

int ClCollisionShapeRemovePart(ClCollisionShape* shape, int key) {
  // No parts at all counts as done and answers 0; 1 is kept for a list that has parts but not this
  // key.
  if (!shape->parts) return 0;
  // The walk holds the pointer that leads to each node, be it the shape's own or the previous
  // node's next, so removing the first part needs no case of its own.
  for (ClCollisionPart** link = &shape->parts; *link; link = &(*link)->next) {
    ClCollisionPart* part = *link;
    if (part->key != key) continue;
    *link = part->next;
    // The stored nodes of a resource shape lie inside its blob and cannot be freed singly, so
    // there the part is only unlinked.
    if (shape->owned) R0MemoryFree(part);
    return 0;
  }
  return 1;
}

int ClCollisionShapeGetPartKind(const ClCollisionShape* shape, int key) {
  if (key == -1) return shape->kind;
  const ClCollisionPart* part = ClCollisionShapeFindPart(shape, key);
  return part ? part->kind : 0;
}

// Key -1 sets the shape's kind and still looks for a part of key -1, which
// no shape has: so 1, as callers have always seen.
int ClCollisionShapeSetPartKind(ClCollisionShape* shape, int key, uint8_t kind) {
  if (key == -1) shape->kind = kind;
  ClCollisionPart* part = ClCollisionShapeFindPart(shape, key);
  if (!part) return 1;
  part->kind = kind;
  return 0;
}

// Geometry ----------------------------------------------------------------------

// The geometry fields the shape and a part share, at the same offsets.
struct Geometry {
  MpVector3D minimum, maximum, centre;
  float radius, secondRadius;
};
// Both structures are cast to Geometry, so their first five fields must stay in this order. The
// assert compares the last of them, at 12 + 12 + 12 + 4 = 40 bytes; a field put in front of it in
// only one structure stops the build.
static_assert(offsetof(ClCollisionShape, secondRadius) == offsetof(ClCollisionPart, secondRadius));

// Finds but never adds, unlike Target. An unknown key gives null, which the callers turn into 1.
static Geometry* GeometryOf(ClCollisionShape* shape, int key) {
  if (key == -1) return reinterpret_cast<Geometry*>(shape);
  return reinterpret_cast<Geometry*>(ClCollisionShapeFindPart(shape, key));
}

// The whole shape with its kind, or the part of that key added with it.
static Geometry* Target(ClCollisionShape* shape, int key, uint8_t kind) {
  // The cast keeps a null, so the setters see a failed allocation as a null target and answer -4.
  if (key != -1) return reinterpret_cast<Geometry*>(ClCollisionShapeAddPart(shape, kind, key));
  shape->kind = kind;
  return reinterpret_cast<Geometry*>(shape);
}

static void SetEllipsoidGeometry(Geometry* g, const MpVector3D* centre, float radius, float secondRadius) {
  g->centre = *centre;
  g->radius = radius;
  g->secondRadius = secondRadius;
}

int ClCollisionShapeSetSphere(ClCollisionShape* shape, const MpVector3D* centre, float radius, int key) {
  Geometry* g = Target(shape, key, CL_SHAPE_SPHERE);
  if (!g) return -4;
  SetEllipsoidGeometry(g, centre, radius, radius);
  // Only the whole shape has its corners derived from the sphere. A part keeps whatever corners it
  // had, zero in a new node.
  return key == -1 ? ClCollisionShapeUpdateBounds(shape) : 0;
}

int ClCollisionShapeSetEllipsoid(ClCollisionShape* shape, const MpVector3D* centre, float radius, float secondRadius,
                                 int key) {
  Geometry* g = Target(shape, key, CL_SHAPE_ELLIPSOID);
  if (!g) return -4;
  SetEllipsoidGeometry(g, centre, radius, secondRadius);
  return key == -1 ? ClCollisionShapeUpdateBounds(shape) : 0;
}

int ClCollisionShapeSetBox(ClCollisionShape* shape, const MpVector3D* min, const MpVector3D* max, int key,
                           bool oriented) {
  Geometry* g = Target(shape, key, oriented ? CL_SHAPE_ORIENTED_BOX : CL_SHAPE_BOX);
  if (!g) return -4;
  // The corners are stored as given. Only the preparation of a stored blob puts reversed axes in
  // order, so min must not exceed max on any axis here.
  g->minimum = *min;
  g->maximum = *max;
  // For the whole shape this derives the centre and both radii from the new corners; a part's are
  // left as they were.
  return key == -1 ? ClCollisionShapeUpdateBounds(shape) : 0;
}

int ClCollisionShapeSetBoxBounds(ClCollisionShape* shape, int key, const MpVector3D* min, const MpVector3D* max) {
  Geometry* g = GeometryOf(shape, key);
  if (!g) return 1;
  g->minimum = *min;
  g->maximum = *max;
  // The sphere is worked out here and not through ClCollisionShapeUpdateBounds, which goes by the
  // kind: on a shape of kind sphere it would overwrite the new corners from the old radius.
  if (key == -1) {
    MpAabb box = {*min, *max};
    MpAabbGetBoundingSphere(&box, &g->centre, &g->radius);
    g->secondRadius = g->radius;
  }
  return 0;
}

static void EllipsoidCorners(Geometry* g) {
  // The second radius reaches along y, the first along x and z. Centre (1, 0, 0) with radii 2 and
  // 3 gives the corners (-1, -3, -2) and (3, 3, 2).
  MpVector3D reach = {g->radius, g->secondRadius, g->radius};
  g->minimum = g->centre - reach;
  g->maximum = g->centre;
  g->maximum += reach;
}

int ClCollisionShapeSetEllipsoidBounds(ClCollisionShape* shape, int key, float radius, float secondRadius,
                                       const MpVector3D* centre) {
  Geometry* g = GeometryOf(shape, key);
  if (!g) return 1;
  SetEllipsoidGeometry(g, centre, radius, secondRadius);
  // Called directly because the kind is not changed here and may be a box, for which
  // ClCollisionShapeUpdateBounds would replace the new centre and radii with ones from the old
  // corners.
  if (key == -1) EllipsoidCorners(g);
  return 0;
}

int ClCollisionShapeGetBox(const ClCollisionShape* shape, int key, MpVector3D* min, MpVector3D* max) {
  // The cast only lets the reader share GeometryOf with the setters; nothing is written through
  // it.
  const Geometry* g = GeometryOf(const_cast<ClCollisionShape*>(shape), key);
  if (!g) return 1;
  // Either output may be null when it is not wanted. For an unknown key both are left untouched.
  if (min) *min = g->minimum;
  if (max) *max = g->maximum;
  return 0;
}

int ClCollisionShapeGetSphere(const ClCollisionShape* shape, int key, float* radius, float* secondRadius,
                              MpVector3D* centre) {
  const Geometry* g = GeometryOf(const_cast<ClCollisionShape*>(shape), key);
  if (!g) return 1;
  if (radius) *radius = g->radius;
  if (secondRadius) *secondRadius = g->secondRadius;
  if (centre) *centre = g->centre;
  return 0;
}

// Bounds ------------------------------------------------------------------------

// Corners, centre and radius from the mesh's own bounds.
static void MeshBounds(const ClCollisionShape* shape, Geometry* g) {
  MpAabb box;
  // Each getter checks the kind and the blob type, so at most one of them gives a mesh. With
  // neither, the function returns and the earlier bounds stay.
  if (ClAabbTree* tree = ClCollisionShapeGetAabbTree(shape)) box = tree->bounds;
  else if (ClGridMap* map = ClCollisionShapeGetGridMap(shape)) box = map->bounds;
  else return;
  g->minimum = box.minimum;
  g->maximum = box.maximum;
  MpAabbGetBoundingSphere(&box, &g->centre, &g->radius);
  g->secondRadius = g->radius;
}

// The kind decides which fields are the source: centre and radii give the corners of spheres and
// ellipsoids, corners give the sphere of boxes, and a mesh's own box gives both. Call it after the
// source fields, the kind and the mesh are set.
int ClCollisionShapeUpdateBounds(ClCollisionShape* shape) {
  Geometry* g = reinterpret_cast<Geometry*>(shape);
  switch (shape->kind) {
    case CL_SHAPE_SPHERE:
      // Put in step first, since EllipsoidCorners takes the y reach from the second radius.
      g->secondRadius = g->radius;
      EllipsoidCorners(g);
      break;
    case CL_SHAPE_BOX:
    case CL_SHAPE_ORIENTED_BOX: {
      MpAabb box = {g->minimum, g->maximum};
      MpAabbGetBoundingSphere(&box, &g->centre, &g->radius);
      g->secondRadius = g->radius;
      break;
    }
    case CL_SHAPE_ELLIPSOID: EllipsoidCorners(g); break;
    case CL_SHAPE_TREE:
    case CL_SHAPE_GRID: MeshBounds(shape, g); break;
    // Kind 0 and the draw object kind have nothing here to derive bounds from and keep what they
    // hold.
    default: break;
  }
  return 0;
}

// The two end points span the box, then the reach widens it. A sphere of radius 1 centred on the
// origin and moved from x 0 to x 10 gives x from -1 to 11. Mind the order of the outputs, max
// before min.
int ClCollisionShapeSweepBounds(const ClCollisionShape* shape, const MpMatrix43* start, const MpMatrix43* end,
                                MpVector3D* max, MpVector3D* min) {
  MpVector3D p0 = start->translation, p1 = end->translation;
  p0 += shape->centre;
  p1 += shape->centre;
  MpVector3D reach = {shape->secondRadius, shape->radius, shape->secondRadius};
  MpAabb box;
  // From an empty box the first point sets both corners, so the result does not depend on the
  // direction of the motion.
  MpAabbSetEmpty(&box);
  MpAabbAddPoint(&box, &p0);
  MpAabbAddPoint(&box, &p1);
  *min = box.minimum - reach;
  *max = box.maximum;
  *max += reach;
  return 0;
}

// Mesh shapes -------------------------------------------------------------------

static void* MeshOfType(const ClCollisionShape* shape, uint8_t kind, uint8_t blobType) {
  // Kind and blob type must agree. ClCollisionShapeSetGridData stores a blob without looking at
  // its type, so this is where one of another type is turned away.
  if (shape->kind != kind || !shape->mesh) return nullptr;
  return static_cast<RsBlobHeader*>(shape->mesh)->type == blobType ? shape->mesh : nullptr;
}

ClAabbTree* ClCollisionShapeGetAabbTree(const ClCollisionShape* shape) {
  void* blob = MeshOfType(shape, CL_SHAPE_TREE, RS_BLOB_AABB_TREE);
  return blob ? ClAabbTreeGet(blob) : nullptr;
}

ClGridMap* ClCollisionShapeGetGridMap(const ClCollisionShape* shape) {
  void* blob = MeshOfType(shape, CL_SHAPE_GRID, RS_BLOB_GRID_MAP);
  return blob ? ClGridMapGet(blob) : nullptr;
}

static void FreeMesh(ClCollisionShape* shape) {
  // A resource shape's mesh is part of its own blob, so there the pointer is dropped and nothing
  // is freed.
  if (shape->owned && shape->mesh) RsResourceFree(shape->mesh);
  shape->mesh = nullptr;
}

// An owned shape takes over the blob and later frees it with RsResourceFree. It must not be the
// mesh already held, since that is freed first. The bounds are not refreshed here.
int ClCollisionShapeSetGridData(ClCollisionShape* shape, void* gridBlob) {
  FreeMesh(shape);
  shape->mesh = gridBlob;
  shape->kind = CL_SHAPE_GRID;
  return 0;
}

// Takes a flat block of size bytes written by write into a new blob as the
// shape's mesh; 1 when there is none.
template <class Write> static int TakeMesh(ClCollisionShape* shape, uint8_t kind, uint32_t size, Write write) {
  // The old mesh goes and the kind changes before the new block is certain, so after a failure the
  // shape is of the new kind without a mesh.
  FreeMesh(shape);
  shape->kind = kind;
  // Size 0 is how the builders report that they have no tree or map.
  void* blob = size ? R0MemoryAlloc(size) : nullptr;
  if (!blob) return 1;
  write(blob, size);
  shape->mesh = blob;
  // Mesh and kind are both in place by now, as the bounds are read through the getters that check
  // them.
  return ClCollisionShapeUpdateBounds(shape);
}

int ClCollisionShapeBuildTree(ClCollisionShape* shape, const MpVector3D* vertices, uint32_t vertexCount,
                              const ClAabbTreeInputTriangle* triangles, uint32_t triangleCount, int treeType,
                              uint32_t maxDepth, uint32_t maxPerLeaf) {
  // The builder takes the leaf limit before the depth, the reverse of this function's own
  // parameters.
  ClAabbTree* tree =
      ClAabbTreeBuild(vertices, vertexCount, triangles, triangleCount, maxPerLeaf, maxDepth, nullptr, 0, treeType);
  uint32_t size = tree ? ClAabbTreeGetFlatSize(tree, CL_TREE_SECTION_ALL) : 0;
  int result = TakeMesh(shape, CL_SHAPE_TREE, size, [tree](void* blob, uint32_t n) {
    ClAabbTreeWrite(tree, blob, n, CL_TREE_SECTION_ALL);
  });
  // The shape keeps only the flat copy. The built tree is freed after TakeMesh because the writer
  // passed to it still reads the tree.
  if (tree) ClAabbTreeFree(tree);
  return result;
}

int ClCollisionShapeBuildGrid(ClCollisionShape* shape, const ClGridMapVertex* vertices, int32_t vertexCount,
                              const ClGridMapFace* faces, int32_t faceCount) {
  ClGridMap* map = ClGridMapBuildFromMesh(vertices, vertexCount, faces, faceCount, nullptr);
  uint32_t size = map ? ClGridMapGetFlatSize(map) : 0;
  int result = TakeMesh(shape, CL_SHAPE_GRID, size, [map](void* blob, uint32_t n) { ClGridMapWrite(map, blob, n); });
  if (map) ClGridMapFree(map);
  return result;
}

// A block the draw object built from its own mesh becomes the shape's.
static int TakeDrawObjectMesh(ClCollisionShape* shape, uint8_t kind, void* block) {
  FreeMesh(shape);
  shape->kind = kind;
  // Stored even when null, which leaves the shape without a mesh, as a failed TakeMesh does.
  shape->mesh = block;
  return block ? ClCollisionShapeUpdateBounds(shape) : 1;
}

int ClCollisionShapeBuildTree(ClCollisionShape* shape, R0GrObject* drawObject, int treeType, uint32_t maxDepth,
                              uint32_t maxPerLeaf) {
  // Here the depth goes before the leaf limit, unlike in the call to ClAabbTreeBuild.
  return TakeDrawObjectMesh(shape, CL_SHAPE_TREE,
                            R0GrObjectBuildCollisionMesh(drawObject, treeType, CL_TREE_SECTION_ALL, maxDepth,
                                                         maxPerLeaf, nullptr, 0));
}

int ClCollisionShapeBuildGrid(ClCollisionShape* shape, R0GrObject* drawObject) {
  return TakeDrawObjectMesh(shape, CL_SHAPE_GRID, R0GrObjectBuildGridMap(drawObject));
}

// The description ----------------------------------------------------------------

// A grid is built from the description's plain vertices and triangles, given
// the records the grid builder reads.
static int BuildGridFromDesc(ClCollisionShape* shape, const ClCollisionShapeDesc* desc) {
  // Keeps both byte sizes within INT32_MAX, so the products below cannot overflow and the counts
  // survive the casts to int32_t. Too large a count answers 1 with the shape's mesh untouched.
  if (desc->vertexCount > INT32_MAX / sizeof(ClGridMapVertex) ||
      desc->triangleCount > INT32_MAX / sizeof(ClGridMapFace))
    return 1;
  // Zeroed, because only the position of a vertex and the indices and material of a face are
  // filled in below.
  auto* vertices = static_cast<ClGridMapVertex*>(R0MemoryAllocZeroed(desc->vertexCount * sizeof(ClGridMapVertex)));
  auto* faces = static_cast<ClGridMapFace*>(R0MemoryAllocZeroed(desc->triangleCount * sizeof(ClGridMapFace)));
  // Stands as the answer when either allocation fails.
  int result = 1;
  if (vertices && faces) {
    for (uint32_t i = 0; i < desc->vertexCount; i++) vertices[i].position = desc->vertices[i];
    for (uint32_t i = 0; i < desc->triangleCount; i++) {
      memcpy(faces[i].vertices, desc->triangles[i].vertices, sizeof faces[i].vertices);
      // The triangle's user value travels on as the face's material.
      faces[i].material = desc->triangles[i].user;
    }
    result = ClCollisionShapeBuildGrid(shape, vertices, int32_t(desc->vertexCount), faces, int32_t(desc->triangleCount));
  }
  R0MemoryFree(vertices);
  R0MemoryFree(faces);
  return result;
}

// The kind and geometry a shape and its description share.
template <class From, class To> static void CopyGeometry(const From& from, To* to) {
  // Serves both directions, since the fields have the same names in both types. Mesh, parts and
  // draw object are not carried over.
  to->kind = from.kind;
  to->minimum = from.minimum;
  to->maximum = from.maximum;
  to->centre = from.centre;
  to->radius = from.radius;
  to->secondRadius = from.secondRadius;
}

ClCollisionShape* ClCollisionShapeFromDesc(const ClCollisionShapeDesc* desc, R0GrObject* drawObject) {
  ClCollisionShape* shape = ClCollisionShapeCreate();
  if (!shape) return nullptr;
  CopyGeometry(*desc, shape);
  // Stays 0 for the kinds that need no build; those keep the description's bounds as given, while
  // a mesh build replaces them with the mesh's own.
  int failed = 0;
  if (drawObject && desc->kind == CL_SHAPE_TREE)
    failed = ClCollisionShapeBuildTree(shape, drawObject, desc->treeType, desc->build1, desc->build2);
  else if (drawObject && desc->kind == CL_SHAPE_GRID)
    failed = ClCollisionShapeBuildGrid(shape, drawObject);
  else if (desc->kind == CL_SHAPE_TREE)
    failed = ClCollisionShapeBuildTree(shape, desc->vertices, desc->vertexCount, desc->triangles, desc->triangleCount,
                                       desc->treeType, desc->build1, desc->build2);
  else if (desc->kind == CL_SHAPE_GRID)
    failed = BuildGridFromDesc(shape, desc);
  if (!failed) return shape;
  // The shape came from ClCollisionShapeCreate and is owned, so this also releases whatever the
  // failed build left in it.
  ClCollisionShapeFree(shape);
  return nullptr;
}

int ClCollisionShapeGetDesc(const ClCollisionShape* shape, ClCollisionShapeDesc* desc) {
  // Clears counts and array pointers too, so the result describes a mesh shape without its
  // triangles. Arrays the description still holds must be freed beforehand, or their addresses are
  // lost.
  memset(desc, 0, sizeof *desc);
  CopyGeometry(*shape, desc);
  if (ClAabbTree* tree = ClCollisionShapeGetAabbTree(shape)) {
    // The description has one byte for each limit, so values up to 255 come through unchanged.
    desc->build1 = uint8_t(tree->maxDepth);
    desc->build2 = uint8_t(tree->maxPerLeaf);
  }
  return 0;
}

int ClCollisionShapeDescFree(ClCollisionShapeDesc* desc) {
  // Frees the two arrays but not the description itself, so they must be blocks from R0MemoryAlloc
  // or its zeroed form. The counts stay as they were and no longer match the null pointers.
  R0MemoryFree(desc->triangles);
  R0MemoryFree(desc->vertices);
  desc->triangles = nullptr;
  desc->vertices = nullptr;
  return 0;
}
