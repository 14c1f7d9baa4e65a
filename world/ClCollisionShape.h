// ClCollisionShape: what a positioned object collides with. One primitive
// (sphere, box, oriented box, ellipsoid) or a triangle mesh kept as a
// collision tree or a grid map, and an optional list of parts, one primitive
// per bone of the object's draw object. Shapes are resources (blob type 3,
// prepared in place) or are made at run time and owned by their holder.
//
// Part keys: -1 is the whole shape; a part's key is its bone id.
#pragma once
#include "ClAabbTree.h"
#include "ClGridMap.h"

#include <cstddef>
#include <cstdint>

struct R0String;
struct R0GrObject;

enum : uint8_t {
  CL_SHAPE_SPHERE = 1,
  CL_SHAPE_BOX = 2,           // axis-aligned: follows translation and scale, not rotation
  CL_SHAPE_ORIENTED_BOX = 3,  // follows the whole matrix
  CL_SHAPE_ELLIPSOID = 4,     // radius in x and z, second radius in y; no test handles it
  CL_SHAPE_TREE = 5,
  CL_SHAPE_GRID = 7,
  CL_SHAPE_DRAW_OBJECT = 8,   // the draw object's own mesh
};

// A part node (52 bytes, in memory as in the flat block).
struct ClCollisionPart {
  MpVector3D minimum;
  MpVector3D maximum;
  MpVector3D centre;
  float radius;
  float secondRadius;
  ClCollisionPart* next;  // flat: offset from this node, 0 at the end
  int16_t key;            // the bone id; never negative
  uint8_t padding;
  uint8_t kind;           // 1 to 4
};
static_assert(sizeof(ClCollisionPart) == 52 && offsetof(ClCollisionPart, next) == 44 &&
              offsetof(ClCollisionPart, kind) == 51);

// The shape (60 bytes, in memory as in the flat block).
class ClCollisionShape {
public:
  MpVector3D minimum;
  MpVector3D maximum;
  MpVector3D centre;
  float radius;        // sphere; an ellipsoid's in x and z; a box's or mesh's bounding sphere
  float secondRadius;  // an ellipsoid's in y; the radius for the other kinds
  void* mesh;          // the tree (kind 5) or grid (kind 7) blob; flat: offset from the record
  R0GrObject* drawObject;
  ClCollisionPart* parts;  // flat: offset from the record
  uint8_t owned;  // 1: the record, its mesh and its parts are freed with it
  uint8_t kind;
  uint8_t padding[2];
};
static_assert(sizeof(ClCollisionShape) == 60 && offsetof(ClCollisionShape, mesh) == 44 &&
              offsetof(ClCollisionShape, parts) == 52 && offsetof(ClCollisionShape, kind) == 57);

// The exchange form of a shape with the draw-object tools (72 bytes).
struct ClCollisionShapeDesc {
  uint8_t kind;
  uint8_t treeType;  // CL_TREE_OCTREE or CL_TREE_QUADTREE
  MpVector3D minimum;
  MpVector3D maximum;
  MpVector3D centre;
  float radius;
  float secondRadius;
  uint8_t build1;  // the tree's maximum depth, or the grid's first sizing parameter
  uint8_t build2;  // the tree's most triangles per leaf, or the grid's second
  uint32_t triangleCount;
  uint32_t vertexCount;
  ClAabbTreeInputTriangle* triangles;
  MpVector3D* vertices;
  uint32_t gridParameter;
};
static_assert(sizeof(ClCollisionShapeDesc) == 72);

ClCollisionShape* ClCollisionShapeCreate();  // zeroed, owned, kind 0; null without memory
// Turns a stored type-3 blob of length bytes into its shape in place, once:
// 0, 1 when prepared already, -3010 (the bytes left as they were) when the
// mesh or a part link does not fit the blob or the part chain does not run
// forward through it.
int ClCollisionShapePrepare(void* blob, uint32_t length);
ClCollisionShape* ClCollisionShapeGetResourceShape(void* blob);  // null unless a prepared type-3 blob
// An owned copy of a prepared blob's shape; null when not prepared.
ClCollisionShape* ClCollisionShapeClone(void* blob);
// A type-3 blob file, prepared and copied into an owned shape (the block
// read is freed); null when it cannot be read or is refused.
ClCollisionShape* ClCollisionShapeLoad(uint32_t location, const R0String* name);
int ClCollisionShapeFree(ClCollisionShape* shape);  // a resource shape is left alone; 0
// The flat block's size with its 8-byte head; with a buffer of at least that
// size it is written too (0 and nothing written when the buffer is smaller).
uint32_t ClCollisionShapeGetFlatSize(const ClCollisionShape* shape);
uint32_t ClCollisionShapeWrite(const ClCollisionShape* shape, void* buffer, uint32_t bufferSize);
int ClCollisionShapeSave(const ClCollisionShape* shape, const char* path);  // 1 when not all written, else 0

// Key -1 sets the whole shape (and its bounds); another key adds or updates
// that part, the whole shape's bounds unchanged.
int ClCollisionShapeSetSphere(ClCollisionShape* shape, const MpVector3D* centre, float radius, int key);
int ClCollisionShapeSetEllipsoid(ClCollisionShape* shape, const MpVector3D* centre, float radius, float secondRadius,
                                 int key);
int ClCollisionShapeSetBox(ClCollisionShape* shape, const MpVector3D* min, const MpVector3D* max, int key,
                           bool oriented);
// The geometry without the kind: 1 for an unknown key, else 0.
int ClCollisionShapeSetBoxBounds(ClCollisionShape* shape, int key, const MpVector3D* min, const MpVector3D* max);
int ClCollisionShapeSetEllipsoidBounds(ClCollisionShape* shape, int key, float radius, float secondRadius,
                                       const MpVector3D* centre);
// The node of that key with the kind set, or a new one appended; null
// without memory.
ClCollisionPart* ClCollisionShapeAddPart(ClCollisionShape* shape, uint8_t kind, int key);
// A part of that kind on bone `key` of the draw object, filled from the
// bone's bounds (sphere, boxes, ellipsoid); nothing for a null shape, kind
// 0 or a negative key.
int ClCollisionShapeAddBonePart(ClCollisionShape* shape, R0GrObject* drawObject, uint8_t kind, int key);
// The posed model matrix of bone `key` of the shape's draw object; false
// when the shape has no draw object or that has no such bone.
bool ClCollisionShapeGetBoneMatrix(const ClCollisionShape* shape, int key, MpMatrix43* out);
int ClCollisionShapeRemovePart(ClCollisionShape* shape, int key);  // 1 when not found
ClCollisionPart* ClCollisionShapeFindPart(const ClCollisionShape* shape, int key);
int ClCollisionShapeGetPartKind(const ClCollisionShape* shape, int key);  // -1 the shape's; 0 unknown
int ClCollisionShapeSetPartKind(ClCollisionShape* shape, int key, uint8_t kind);
int ClCollisionShapeGetBox(const ClCollisionShape* shape, int key, MpVector3D* min, MpVector3D* max);
int ClCollisionShapeGetSphere(const ClCollisionShape* shape, int key, float* radius, float* secondRadius,
                              MpVector3D* centre);
// The mesh of a kind-5 or kind-7 shape, prepared on first use; null for
// other kinds, for a shape without one, or for a mesh of the other form.
ClAabbTree* ClCollisionShapeGetAabbTree(const ClCollisionShape* shape);
ClGridMap* ClCollisionShapeGetGridMap(const ClCollisionShape* shape);
int ClCollisionShapeSetGridData(ClCollisionShape* shape, void* gridBlob);
// Mesh shapes from triangles: 1 when no mesh results, else 0.
int ClCollisionShapeBuildTree(ClCollisionShape* shape, const MpVector3D* vertices, uint32_t vertexCount,
                              const ClAabbTreeInputTriangle* triangles, uint32_t triangleCount, int treeType,
                              uint32_t maxDepth, uint32_t maxPerLeaf);
int ClCollisionShapeBuildGrid(ClCollisionShape* shape, const ClGridMapVertex* vertices, int32_t vertexCount,
                              const ClGridMapFace* faces, int32_t faceCount);
// Mesh shapes from a draw object's own mesh (a grid map, or a tree of the
// given build): 1 when it gives none, the shape left of that kind without.
int ClCollisionShapeBuildTree(ClCollisionShape* shape, R0GrObject* drawObject, int treeType, uint32_t maxDepth,
                              uint32_t maxPerLeaf);
int ClCollisionShapeBuildGrid(ClCollisionShape* shape, R0GrObject* drawObject);
// Null when a mesh build fails. With a draw object its mesh is built, not
// the description's triangles.
ClCollisionShape* ClCollisionShapeFromDesc(const ClCollisionShapeDesc* desc, R0GrObject* drawObject = nullptr);
int ClCollisionShapeGetDesc(const ClCollisionShape* shape, ClCollisionShapeDesc* desc);
int ClCollisionShapeDescFree(ClCollisionShapeDesc* desc);
int ClCollisionShapeUpdateBounds(ClCollisionShape* shape);
// The box the shape sweeps between the two matrices' translations: x and z
// widened by the second radius, y by the radius (the centre not rotated).
int ClCollisionShapeSweepBounds(const ClCollisionShape* shape, const MpMatrix43* start, const MpMatrix43* end,
                                MpVector3D* max, MpVector3D* min);
// Debug drawing in the current draw colour: kind 8 draws the draw object
// itself (every slot with blend type 1 meanwhile), a grid map and a tree
// their triangles (the tree's node boxes too unless flag bit 0 is set),
// the primitives their outlines.
int ClCollisionShapeDebugDraw(const ClCollisionShape* shape, const MpMatrix43* matrix, const MpVector3D* scale,
                              int flags);
