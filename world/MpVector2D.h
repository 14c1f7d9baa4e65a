// MpVector2D: two floats and their free functions (inputs first, output
// last; an output may be one of the inputs).
#pragma once
#include <cstddef>
#include <type_traits>

struct MpVector2D {
  float x;
  float y;
};
static_assert(sizeof(MpVector2D) == 8 && std::is_trivial_v<MpVector2D>);

MpVector2D* MpVector2DSet(MpVector2D* v, float x, float y);
float MpVector2DDot(const MpVector2D* a, const MpVector2D* b);
int MpVector2DScale(const MpVector2D* v, float s, MpVector2D* out);
int MpVector2DAdd(const MpVector2D* a, const MpVector2D* b, MpVector2D* out);
int MpVector2DSubtract(const MpVector2D* a, const MpVector2D* b, MpVector2D* out);
int MpVector2DNegate(const MpVector2D* v, MpVector2D* out);
float MpVector2DLength(const MpVector2D* v);
float MpVector2DLengthSquared(const MpVector2D* v);
// 1 (out untouched) when the squared length is below 0.00001, else out =
// v / length and 0.
int MpVector2DNormalize(const MpVector2D* v, MpVector2D* out);
int MpVector2DNormalizeFast(const MpVector2D* v, MpVector2D* out);  // no length test
bool MpVector2DEqual(const MpVector2D* a, const MpVector2D* b);     // squared distance below 0.00001
float MpVector2DDistanceSquared(const MpVector2D* a, const MpVector2D* b);
float MpVector2DDistance(const MpVector2D* a, const MpVector2D* b);  // 0 up to a squared distance of 0.00001
