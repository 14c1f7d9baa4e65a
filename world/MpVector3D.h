// MpVector3D: the engine's 3-component single-precision vector, a plain
// record (stored by value in variants, table columns and resource blocks).
#pragma once
#include <cstddef>
#include <type_traits>

struct MpVector3D {
  float x;
  float y;
  float z;
};
static_assert(sizeof(MpVector3D) == 12);
static_assert(offsetof(MpVector3D, x) == 0 && offsetof(MpVector3D, y) == 4 && offsetof(MpVector3D, z) == 8);
static_assert(std::is_trivial_v<MpVector3D> && std::is_standard_layout_v<MpVector3D>);
