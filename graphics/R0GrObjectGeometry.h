// The geometry of draw objects: their vertices, normals, colours and
// texture coordinates read and written through one walk, triangles and
// faces, boxes and spheres, sprite picking and screen rectangles, generated
// box and sphere models and debug drawing of shapes and segment boxes.
//
// Selectors: segment -1 for all, slot -1 for every material slot (a slot
// filters hardware-buffer vertices by its material row), level -1 for the
// object's current model, 0 the base model, n the level min(n, count).
#pragma once
#include "R0D3DVertex.h"
#include "R0GrObject.h"

struct ClTriangle;
struct ClAabbTreeRecord;

// The vertex exchange record; a mask picks groups: 0x7 position, 0x38
// normal, 0x3C0 colour (any bit of a group picks all of it).
struct R0GrVertexData {
  float position[3];
  float normal[3];
  float color[4];  // red, green, blue, alpha, 0 to 1
};
static_assert(sizeof(R0GrVertexData) == 40);

enum : uint32_t { R0_VERTEX_POSITION = 0x7, R0_VERTEX_NORMAL = 0x38, R0_VERTEX_COLOR = 0x3C0 };

// The scratch record of R0GrObjectForEachVertex: filled from the vertex
// before each call; the callback's flags say which fields to store back
// (0x1-0x4 position x, y, z; 0x8-0x20 normal x, y, z; 0 ends the walk).
struct R0GrVertexRecord {
  MpVector3D position;
  MpVector3D normal;
  float rest[4];
};
typedef int (*R0GrVertexCallback)(int index, R0GrVertexRecord* record, void* user);
typedef int (*R0GrFaceCallback)(R0GrObject* object, const ClTriangle* triangle, const PR_Face* face);

int R0GrObjectWalkVertices(R0GrObject* object, int segment, int materialRow, R0D3DVertexCallback operation,
                           void* data, int preferOwn, int level);
int R0GrObjectGetVertexCount(R0GrObject* object, int segment, int slot, int level = -1);
int R0GrObjectGetUVCount(R0GrObject* object, int segment, int slot, int level = -1);
int R0GrObjectGetMeshVertexCount(R0GrObject* object, int segment, int slot);
int R0GrObjectGetVertices(R0GrObject* object, R0GrVertexData* buffer, uint32_t mask, int segment, int slot,
                          int level);
int R0GrObjectGetVertexPositions(R0GrObject* object, R0GrVertexData* buffer, int segment, int slot, int level);
int R0GrObjectGetMeshPositions(R0GrObject* object, R0GrVertexData* buffer, int segment, int slot);
int R0GrObjectSetVertices(R0GrObject* object, const R0GrVertexData* buffer, int segment, int slot, int level);
int R0GrObjectSetVertexFields(R0GrObject* object, const R0GrVertexData* buffer, uint32_t mask, int segment,
                              int slot, int level);
int R0GrObjectGetUVs(R0GrObject* object, float* pairs, int segment, int slot, int level);
int R0GrObjectSetUVs(R0GrObject* object, const float* pairs, int segment, int slot, int level);
int R0GrObjectScrollUV(R0GrObject* object, float du, float dv, int segment, int slot);
int R0GrObjectTransformUV(R0GrObject* object, const MpMatrix43* matrix, int segment, int slot);
int R0GrObjectRotateUV(R0GrObject* object, float angle, const float centre[2], int segment, int slot);
// The trackers of the last scroll: smallest u, v, then largest u, v.
void R0GrObjectGetScrollRange(float range[4]);

int R0GrObjectGetSegmentCount(const R0GrObject* object);
int R0GrObjectGetMaxSegmentCount(const R0GrObject* object);
int R0GrObjectGetFaceCount(R0GrObject* object, int segment);
int R0GrObjectGetTriangles(R0GrObject* object, R0GrTriangle* output, int segment);
int R0GrObjectGetIndexCount(R0GrObject* object, int segment);
int R0GrObjectForEachVertex(R0GrObject* object, R0GrVertexCallback callback, int unused, void* user, int segment);
int R0GrObjectForEachFace(R0GrObject* object, const void* region, R0GrFaceCallback callback);
uint32_t R0GrObjectGetCurrentFaceMaterial();
int R0GrObjectSetNoCull(R0GrObject* object, int on);
void R0D3DUploadVertices(R0GrObject* object);

int R0GrObjectGetBoneBounds(const R0GrObject* object, int bone, MpVector3D* max, MpVector3D* min);
int R0GrObjectGetBoneSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius,
                            float* halfHeight);
int R0GrObjectComputeSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius, int extent);
int R0GrObjectGetBoneBoundingSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius);
int R0GrObjectGetBoneExtentSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius);
int R0GrObjectGetBoundingSphere(const R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale,
                                MpVector3D* centre, float* radius);
int R0GrObjectGetWorldSphere(const R0GrObject* object, const MpMatrix43* matrix, MpVector3D* centre, float* radius);
float R0GrObjectGetCollisionRadius(const R0GrObject* object);

int R0GrObjectTestRay(R0GrObject* object, const MpSegment* segment, int x, int y, const MpMatrix43* matrix,
                      const MpVector3D* scale, ClContactSet* contacts, uint32_t flags);
int R0GrObjectGetScreenRect(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale, int* left,
                            int* top, int* right, int* bottom);
// A texture coordinate taken into the unit range: 2.5 gives 0.5, -0.25
// gives 0.75, -1 gives 1.
float R0GrObjectWrapUV(float value);

int R0GrObjectBuildCubeModel(PR_Object** model, const MpVector3D* min, const MpVector3D* max, int material);
int R0GrObjectBuildSphereModel(PR_Object** model, const MpVector3D* centre, float radius, int material);
int R0GrObjectDrawCollisionShape(int kind, const MpVector3D* centre, float radius, float secondRadius,
                                 const MpVector3D* min, const MpVector3D* max, const MpMatrix43* matrix,
                                 const MpVector3D* scale, int flags);
int R0GrObjectDrawSegmentBoxes(R0GrObject* object, const float colour[4]);

// Collision blocks from the object's own mesh, allocated for the caller (a
// collision shape takes them over): a grid map (null for a character), or
// an AABB tree written with the given sections (null unless the tree type
// is the octree's, or without a model or character). Null too when the
// mesh gives no triangles or a triangle names a vertex it does not have.
void* R0GrObjectBuildGridMap(R0GrObject* object);
void* R0GrObjectBuildCollisionMesh(R0GrObject* object, int treeType, uint32_t sections, uint32_t maxDepth,
                                   uint32_t maxPerLeaf, ClAabbTreeRecord* records, uint32_t recordCount);
