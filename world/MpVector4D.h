// MpVector4D: four floats and their free functions (inputs first, output
// last; an output may be one of the inputs). Quaternions use the same
// arithmetic (MpQuaternion.h).
#pragma once
#include <cstddef>
#include <type_traits>

struct MpVector4D {
  float x;
  float y;
  float z;
  float w;
};
static_assert(sizeof(MpVector4D) == 16 && std::is_trivial_v<MpVector4D>);

MpVector4D* MpVector4DSet(MpVector4D* v, float x, float y, float z, float w);
MpVector4D* MpVector4DAssign(MpVector4D* v, float x, float y, float z, float w);
int MpVector4DCross3(const MpVector4D* a, const MpVector4D* b, MpVector4D* out);  // x, y, z crossed, w = 0
float MpVector4DDot(const MpVector4D* a, const MpVector4D* b);
int MpVector4DScale(const MpVector4D* v, float s, MpVector4D* out);
int MpVector4DAdd(const MpVector4D* a, const MpVector4D* b, MpVector4D* out);
int MpVector4DSubtract(const MpVector4D* a, const MpVector4D* b, MpVector4D* out);
int MpVector4DNegate(const MpVector4D* v, MpVector4D* out);
float MpVector4DLength(const MpVector4D* v);
float MpVector4DLengthSquared(const MpVector4D* v);
// 1 (out untouched) when the squared length is below 0.00001, else out =
// v / length and 0.
int MpVector4DNormalize(const MpVector4D* v, MpVector4D* out);
bool MpVector4DEqual(const MpVector4D* a, const MpVector4D* b);  // squared distance below 0.00001
