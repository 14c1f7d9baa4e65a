// UtVector3D: the three-float vector record that variants, table columns and
// dictionary blocks hold by value (x, y, z, in this order, as blocks store
// them), with the component-wise arithmetic of a plain value. The maths in
// world/ knows it as MpVector3D and adds its functions there.
#pragma once
#include <cstddef>
#include <type_traits>

struct UtVector3D {
  float x;
  float y;
  float z;

  UtVector3D operator-(const UtVector3D& b) const { return {x - b.x, y - b.y, z - b.z}; }
  UtVector3D operator*(float s) const { return {x * s, y * s, z * s}; }
  UtVector3D& operator+=(const UtVector3D& b) { return x += b.x, y += b.y, z += b.z, *this; }
  UtVector3D& operator-=(const UtVector3D& b) { return x -= b.x, y -= b.y, z -= b.z, *this; }
  UtVector3D& operator*=(float s) { return x *= s, y *= s, z *= s, *this; }
  UtVector3D& ScaleBy(const UtVector3D& b) { return x *= b.x, y *= b.y, z *= b.z, *this; }  // component-wise
};
static_assert(sizeof(UtVector3D) == 12);
static_assert(offsetof(UtVector3D, x) == 0 && offsetof(UtVector3D, y) == 4 && offsetof(UtVector3D, z) == 8);
static_assert(std::is_trivial_v<UtVector3D> && std::is_standard_layout_v<UtVector3D>);
