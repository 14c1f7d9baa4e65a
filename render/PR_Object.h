// PR_Object: a model of the 3D library, a named list of segments (mesh parts
// with faces, vertices, pivot, bounding box, lights and keyframe tracks), and
// the operations on whole models and single segments.
#pragma once
#include "PR_Light.h"
#include "PR_Matrix.h"
#include "PR_Quaternion.h"
#include "PR_ScreenVertex.h"

#include <cstddef>
#include <cstdint>

struct PR_Entity;
struct PR_SegmentBuffer;  // hardware draw buffers, laid out with the buffer code

struct PR_BoundingBox {
  float minX, maxX, minY, maxY, minZ, maxZ;
  float corners[8][3];  // (min, min, min), (max, min, min), (max, max, min), (min, max, min), then at max z
  float center[3];
  float transformedCorners[8][3];
  float transformedCenter[3];
  float radius;  // the largest half-extent
};
static_assert(sizeof(PR_BoundingBox) == 244);
static_assert(offsetof(PR_BoundingBox, corners) == 24 && offsetof(PR_BoundingBox, center) == 120 &&
              offsetof(PR_BoundingBox, transformedCorners) == 132 && offsetof(PR_BoundingBox, radius) == 240);

struct PR_Vertex {
  float            x, y, z;
  int16_t          normal[3];  // unit normal x 1024
  PR_ScreenVertex* screen;
  int16_t          rotatedNormal[3];
};

struct PR_Face {
  uint16_t   material;
  uint16_t   material2;
  PR_Vertex* vertices[3];
  float      u[21];  // set s, corner k at 3s + k
  float      v[21];
  uint8_t    colors[3][4];  // red, green, blue, alpha
  int16_t    normal[3];     // unit normal x 1024
  uint8_t    flags;
  int32_t    indices[3];
};

// Keyframe rows. Rotation rows carry the turn from the previous key and the
// absolute turn; position and scale rows carry a value.
enum : uint16_t { PR_KEY_LINEAR = 0x80 };

struct PR_Keyframe {
  int32_t       time;
  uint16_t      flags;
  uint32_t      carried[5];
  PR_Quaternion relative;
  uint8_t       carried2[64];
  PR_Quaternion absolute;
};

struct PR_VectorKeyframe {
  int32_t  time;
  uint16_t flags;
  uint32_t carried[5];
  float    value[3];
  uint8_t  carried2[64];
};

enum : uint32_t {
  PR_SEGMENT_HIDDEN = 0x2,
  PR_SEGMENT_ROTATE_NORMALS = 0x20,
  PR_SEGMENT_VISIBLE = 0x40,
  PR_SEGMENT_NEVER_CULLED = 0x80,
  PR_SEGMENT_SPRITE = 0x100,
  PR_SEGMENT_LOOPING = 0x200,
  PR_SEGMENT_UNCLIPPED = 0x400,
  PR_SEGMENT_HARDWARE = 0x800,
  PR_SEGMENT_NEW = 0x1000,
  PR_SEGMENT_SKINNED = 0x2000,
};

struct PR_Segment {
  char*            name;
  int32_t          index;
  int32_t          faceCount, vertexCount;
  PR_Face*         faces;
  PR_Vertex*       vertices;
  PR_ScreenVertex* screenVertices;
  float*           layers[7];  // one row of six floats per face: u0 u1 u2 v0 v1 v2
  int32_t          layerCount;
  PR_Segment*      child;
  PR_Segment*      sibling;
  PR_Segment*      link3;
  PR_BoundingBox   box;
  PR_LightList     lights;
  PR_Matrix        worldMatrix;
  PR_Matrix        normalMatrix;
  uint32_t         flags;
  float            pivot[3];
  PR_Matrix        baseMatrix;
  int32_t            rotationKeyCount;
  PR_Keyframe*       rotationKeys;
  int32_t            positionKeyCount;
  PR_VectorKeyframe* positionKeys;
  int32_t            scaleKeyCount;
  PR_VectorKeyframe* scaleKeys;
};

struct PR_Object {
  char*             name;
  PR_Segment*       segments;
  int32_t           segmentCount;
  PR_BoundingBox    box;
  PR_SegmentBuffer* segmentBuffers;
  int32_t           lastKeyTime;  // -1: no keys
};

int   PR_GetObjectFaces(const PR_Object* model);
int   PR_GetObjectVertices(const PR_Object* model);
void  PR_InitializeFaceNormals(PR_Object* model);
void  PR_InitializeVertexNormals(PR_Object* model);
void  PR_FlipFaceNormals(PR_Object* model);
// Mode 0 sets the bits, 1 clears them, 2 assigns the byte; others do nothing.
void  PR_SetObjectFaceFlags(PR_Object* model, uint8_t bits, int mode);
void  PR_TranslateObjectVertices(PR_Object* model, float x, float y, float z);
void  PR_ObjectCalcBoundingBox(PR_Object* model);
float PR_CalcBoundingBoxRadius(const PR_BoundingBox* box);

void        PR_SegmentCalcBoundingBox(PR_Segment* segment);
void        PR_FreeSegment(PR_Segment* segment);
PR_Segment* PR_AllocSegment();
PR_Vertex*  PR_GetVertexPointer(PR_Vertex* vertices, int n);
int         PR_GetVertexNumber(const PR_Vertex* vertices, const PR_Vertex* vertex);

// Destroys a model and everything it owns; a null model does nothing.
void PR_FreeObject(PR_Object* model);

PR_Segment* PR_FindSegment(const PR_Entity* entity, const char* name);       // case-blind prefix
PR_Segment* PR_FindSegmentExact(const PR_Entity* entity, const char* name);  // case-blind whole name
int PR_SegmentCollideRadius(const PR_Segment* a, const PR_Segment* b);
int PR_EntityCollideRadius(const PR_Entity* a, const PR_Entity* b);
int PR_SphereInEntity(const PR_Entity* entity, float x, float y, float z, float radius);
