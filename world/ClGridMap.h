// ClGridMap: a height field over the X-Z plane kept for collision: nx by nz
// square cells of side size, a height per corner, two triangles per cell
// split along a diagonal the cell's flag chooses, and a colour word per
// triangle (0xRRGGBBAA, handed to the collision tests as the triangle's
// surface value). Built from a terrain mesh at run time, flattened into
// relocatable blobs (type 12, the same bytes as a grid-map file) and
// relocated in place when loaded.
//
// Corner (col, row) has the index col + row (nx + 1) and lies at origin +
// (col size, height, row size); cell (col, row) has the index col + row nx
// and the corners P0 (col, row), P1 (col + 1, row), P2 (col, row + 1), P3
// (col + 1, row + 1). Flag bit 0 set: triangles (P0, P3, P1) and (P0, P2,
// P3); clear: (P0, P2, P1) and (P1, P2, P3).
#pragma once
#include "ClTriangle.h"

#include <cstddef>
#include <cstdint>

struct ClContactSet;
struct MpSegment;
struct R0GrObject;

struct ClGridMap {
  MpAabb bounds;
  int32_t nx;  // cells along X
  int32_t nz;  // cells along Z
  MpVector3D origin;  // its y is added to every height
  float size;
  uint8_t* flags;   // a byte per cell (flat: offset from the header, 0 for none)
  uint32_t* words;  // two per cell (flat: offset, 0 for none)
  int32_t cornerCount;
  uint16_t* vertexCorners;  // the corner of each vertex of the source mesh (flat: offset, 0 for none)
  int32_t vertexCornerCount;
  float* heights;      // a height per corner (flat: offset)
  R0GrObject* owner;   // the draw object that took the grid as its collision shape
  void* tree;          // an embedded type-8 blob (flat: offset, 0 for none)
  float inverseSize;
  uint32_t* packed;    // the packed field (run time only)
  uint8_t packedBits;  // 0 to 4
  uint8_t ownsArrays;  // CL_GRID_*
  uint8_t padding[2];
};
static_assert(sizeof(ClGridMap) == 92 && offsetof(ClGridMap, owner) == 72 && offsetof(ClGridMap, ownsArrays) == 89);

enum : uint8_t {
  CL_GRID_RELOCATED = 0,  // lives in its resource's bytes and owns nothing but its packed field
  CL_GRID_CREATED = 1,    // owns the header and its arrays
  CL_GRID_LOADED = 2,     // loaded from a file: owns the one allocation it lies in
};

// The 40-byte vertex and 16-byte face records a grid is built from.
struct ClGridMapVertex {
  MpVector3D position;
  float rest[7];
};
static_assert(sizeof(ClGridMapVertex) == 40);

struct ClGridMapFace {
  int32_t vertices[3];
  uint16_t material;
};
static_assert(sizeof(ClGridMapFace) == 16);

typedef int (*ClGridMapTriangleCallback)(const ClGridMap* map, const ClTriangle* triangle, void* context);
typedef int (*ClGridMapCornerCallback)(const ClGridMap* map, const MpVector3D* corner, float distanceSquared,
                                       int32_t index, void* context);

// Null for counts below 1 or when the arrays cannot be made.
ClGridMap* ClGridMapCreate(const MpVector3D* origin, int32_t nx, int32_t nz, float size, const float* heights);
// Null when the spacing is below 0.00001 or a count below 1. The draw object
// may be null (colours then come from the material table).
ClGridMap* ClGridMapBuildFromMesh(const ClGridMapVertex* vertices, int32_t vertexCount, const ClGridMapFace* faces,
                                  int32_t faceCount, R0GrObject* drawObject);
int ClGridMapFreeContents(ClGridMap* map);
int ClGridMapFree(ClGridMap* map);

uint32_t ClGridMapGetFlatSize(const ClGridMap* map);
// The block's size; 0 (nothing written) when the buffer is smaller.
uint32_t ClGridMapWrite(const void* map, void* buffer, uint32_t bufferSize);
int ClGridMapRelocate(ClGridMap* header);  // the header of a block already checked
// Relocates a type-12 blob of length bytes once: 0, 1 when prepared already,
// -3010 (the blob left as it was) when a section does not fit.
int ClGridMapPrepare(void* blob, uint32_t length);
ClGridMap* ClGridMapGet(void* blob);  // prepares; null when refused
ClGridMap* ClGridMapLoad(const char* path);  // null when missing or not a grid map
// 0, -10002 when the file cannot be made, -10004 when it cannot be written.
int ClGridMapSave(const ClGridMap* map, const char* path);

float ClGridMapGetHeight(const ClGridMap* map, int32_t corner);
int ClGridMapSetHeight(ClGridMap* map, int32_t corner, float height);
// The corner or cell under the point's x and z; -1 outside, and before the
// origin.
int32_t ClGridMapCornerIndexAt(const ClGridMap* map, const MpVector3D* point);
int32_t ClGridMapCellIndexAt(const ClGridMap* map, const MpVector3D* point);
int32_t ClGridMapCellIndex(const ClGridMap* map, int32_t col, int32_t row);
int32_t ClGridMapCellNumber(const ClGridMap* map, int32_t col, int32_t row);
// The first word of a cell (0 outside or without words); colours are 4
// floats 0 to 1, each byte truncated.
uint32_t ClGridMapGetCellWord(const ClGridMap* map, int32_t cell);
int ClGridMapSetCellColor(ClGridMap* map, int32_t cell, const float colour[4]);
uint32_t ClGridMapColorToWord(const float colour[4]);
int ClGridMapWordToColor(uint32_t word, float colour[4]);
uint32_t ClGridMapGetWordAt(const ClGridMap* map, const MpVector3D* point);  // 0 outside the cells
int ClGridMapSetColorAt(ClGridMap* map, const MpVector3D* point, const float colour[4]);  // nothing outside
int ClGridMapSetPackedBits(ClGridMap* map, int bits);
uint32_t ClGridMapGetPacked(const ClGridMap* map, int32_t cell);
int ClGridMapSetPacked(ClGridMap* map, int32_t cell, uint32_t value);
// Mode 2: only the position's y; else the position, and with any of the bits
// 0x38 also the normal.
int ClGridMapGetCornerVertex(const ClGridMap* map, int32_t corner, MpVector3D* position, MpVector3D* normal,
                             int mode);
int ClGridMapGetBounds(const ClGridMap* map, MpVector3D* min, MpVector3D* max);
int ClGridMapGetBoundingSphere(const ClGridMap* map, MpVector3D* centre, float* radius);

// Both triangles of every cell under the box; while the callback runs,
// g_ClMeshQuery.current holds the triangle's word.
int ClGridMapForEachTriangle(const ClGridMap* map, const MpAabb* box, ClGridMapTriangleCallback callback,
                             void* context);
int ClGridMapForEachCornerInSphere(const ClGridMap* map, const MpBoundSphere* sphere,
                                   ClGridMapCornerCallback callback, void* context);
int ClGridMapForEachCornerInCircle(const ClGridMap* map, const MpVector3D* centre, float radius,
                                   ClGridMapCornerCallback callback, void* context);

// Collision queries, sharing the module-level query state with the trees.
int ClGridMapRayTest(const ClGridMap* map, const MpSegment* segment, MpVector3D* point, MpVector3D* normal,
                     uint32_t* surface);
int ClGridMapSphereTest(const ClGridMap* map, const MpBoundSphere* sphere, ClContactSet* output);
int ClGridMapBoxTest(const ClGridMap* map, const MpObb* box, ClContactSet* output);
int ClGridMapSweepSphere(const ClGridMap* map, const MpSegment* segment, float radius, ClContactSet* output);
int ClGridMapSweepBox(const ClGridMap* map, const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output);
int ClGridMapBoxGatheredContacts(const ClGridMap* map, const MpObb* box, ClContactSet* output);
int ClGridMapSphereGatheredContacts(const ClGridMap* map, const MpBoundSphere* sphere, ClContactSet* output);

int ClGridMapDebugDraw(const ClGridMap* map, const MpMatrix43* matrix, int flags);
int ClGridMapUpdateDrawVertices(ClGridMap* map);
