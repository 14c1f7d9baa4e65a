// MpVector3D: the engine's 3-component single-precision vector, the core's
// plain record (UtVector3D.h) under the maths' name, and its free
// functions. Inputs come first and the output last; an output may be one of
// the inputs. The small operations are inline: they run thousands of times
// a frame.
#pragma once
#include "UtVector3D.h"

using MpVector3D = UtVector3D;

inline MpVector3D* MpVector3DSet(MpVector3D* v, float x, float y, float z) {
  v->x = x, v->y = y, v->z = z;
  return v;
}

// The sum and the difference return a, as their callers expect.
inline const MpVector3D* MpVector3DAdd(const MpVector3D* a, const MpVector3D* b, MpVector3D* out) {
  out->x = a->x + b->x, out->y = a->y + b->y, out->z = a->z + b->z;
  return a;
}

inline const MpVector3D* MpVector3DSubtract(const MpVector3D* a, const MpVector3D* b, MpVector3D* out) {
  out->x = a->x - b->x, out->y = a->y - b->y, out->z = a->z - b->z;
  return a;
}

inline int MpVector3DScale(const MpVector3D* v, float s, MpVector3D* out) {
  out->x = v->x * s, out->y = v->y * s, out->z = v->z * s;
  return 0;
}

inline int MpVector3DNegate(const MpVector3D* v, MpVector3D* out) {
  out->x = -v->x, out->y = -v->y, out->z = -v->z;
  return 0;
}

inline float MpVector3DDot(const MpVector3D* a, const MpVector3D* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

inline float MpVector3DLengthSquared(const MpVector3D* v) { return MpVector3DDot(v, v); }

inline int MpVector3DCross(const MpVector3D* a, const MpVector3D* b, MpVector3D* out) {
  MpVector3D r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return 0;
}

float MpVector3DLength(const MpVector3D* v);
// 1 (out untouched) when the squared length is below 1e-10, else out = v /
// length and 0.
int MpVector3DNormalize(const MpVector3D* v, MpVector3D* out);
int MpVector3DNormalizeFast(const MpVector3D* v, MpVector3D* out);  // no length test
bool MpVector3DEqual(const MpVector3D* a, const MpVector3D* b);     // squared distance below 0.00001
bool MpVector3DEqualPerAxis(const MpVector3D* a, const MpVector3D* b);  // every axis within 0.00001
float MpVector3DDistanceSquared(const MpVector3D* a, const MpVector3D* b);
float MpVector3DDistance(const MpVector3D* a, const MpVector3D* b);  // 0 up to a squared distance of 0.00001
// A direction drawn from the maths' random source (MpRandom.h); (0, 1, 0)
// when the draw cannot be normalised.
int MpVector3DRandomUnit(MpVector3D* out);
