// PR_Entity: one placed instance of a model, with one pose per segment and
// the matrices of its last transform.
#pragma once
#include "PR_Object.h"
#include "PR_SegmentState.h"

enum : uint32_t {
  PR_ENTITY_HIDDEN = 0x4,
  PR_ENTITY_NOT_DRAWN = 0x10,
  PR_ENTITY_CHANGED = 0x1000,
};

struct PR_Entity {
  char*            name;  // lower-cased copy, or null
  PR_SegmentState  placement;
  uint32_t         flags;
  PR_Object*       model;
  PR_SegmentState* segmentStates;
  uint32_t*        segmentFlags;  // 0x1000: rebuild the local matrix
  PR_Matrix*       segmentMatrices;
  PR_Matrix        worldMatrix;  // composed by the owner
};

PR_Entity* PR_CreateEntity(PR_Object* model, const char* name);
void       PR_FreeEntity(PR_Entity* entity);

// Placement; each marks the entity changed. Angles in degrees.
void PR_MoveEntity(PR_Entity* entity, float dx, float dy, float dz);
void PR_PositionEntity(PR_Entity* entity, float x, float y, float z);
void PR_RotateEntity(PR_Entity* entity, float ax, float ay, float az);
void PR_RotateEntityAbs(PR_Entity* entity, float ax, float ay, float az);
void PR_ScaleEntity(PR_Entity* entity, float sx, float sy, float sz);
void PR_ScaleEntityAbs(PR_Entity* entity, float sx, float sy, float sz);
// Mode 0 sets the bits, 1 clears them, 2 assigns the flags; others do nothing.
void     PR_SetEntityFlags(PR_Entity* entity, uint32_t bits, int mode);
uint32_t PR_GetEntityFlags(const PR_Entity* entity);

// Segment pose by index; each marks the segment's local matrix for rebuilding.
void PR_MoveSegment(PR_Entity* entity, int segment, float dx, float dy, float dz);
void PR_PositionSegment(PR_Entity* entity, int segment, float x, float y, float z);
void PR_RotateSegment(PR_Entity* entity, int segment, float ax, float ay, float az);
void PR_RotateSegmentAbs(PR_Entity* entity, int segment, float ax, float ay, float az);
void PR_ScaleSegmentAbs(PR_Entity* entity, int segment, float sx, float sy, float sz);

// "a then b": the matrix that applies a to a point first.
void PR_MatrixThen(const PR_Matrix* a, const PR_Matrix* b, PR_Matrix* out);
