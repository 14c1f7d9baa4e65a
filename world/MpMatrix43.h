// MpMatrix43: a 4x4 affine matrix stored as its four rows of three floats
// (the fourth column is always 0, 0, 0, 1). Vectors are rows, so the rows
// are the object's axes and its position.
#pragma once
#include "MpVector3D.h"

#include <cstddef>
#include <type_traits>

struct MpMatrix43 {
  MpVector3D right;        // X axis
  MpVector3D up;           // Y axis
  MpVector3D at;           // Z axis, the facing direction
  MpVector3D translation;  // position
};
static_assert(sizeof(MpMatrix43) == 48);
static_assert(offsetof(MpMatrix43, right) == 0 && offsetof(MpMatrix43, up) == 12);
static_assert(offsetof(MpMatrix43, at) == 24 && offsetof(MpMatrix43, translation) == 36);
static_assert(std::is_trivial_v<MpMatrix43> && std::is_standard_layout_v<MpMatrix43>);
