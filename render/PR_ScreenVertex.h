// PR_ScreenVertex: the 3D library's per-vertex work record: the projected
// screen position, the camera-space position and the clip code of the
// software transform.
#pragma once
#include <cstdint>

struct PR_ScreenVertex {
  float screenX;
  float screenY;
  float z;  // camera space
  uint16_t marker;
  uint16_t clipCode;
  float factor;  // projection factor 1 / z
  float factorCopy;
  float x;  // camera space
  float y;
};
static_assert(sizeof(PR_ScreenVertex) == 32);
