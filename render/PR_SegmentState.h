// PR_SegmentState: one segment's pose in an entity (the entity's own
// placement uses the same layout).
#pragma once
#include "PR_Matrix.h"

#include <cstdint>

struct PR_SegmentState {
  float position[3];
  float scale[3];
  float angles[3];  // degrees, as the rotate operations accumulate them
  PR_Matrix rotation;
  int32_t orthonormalizeCountdown;
};
static_assert(sizeof(PR_SegmentState) == 104);
