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
