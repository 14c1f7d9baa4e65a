// The 2-, 3- and 4-component vector functions. The length, normalisation,
// equality and distance rules are one template each over the three records.
#include "MpRandom.h"
#include "MpVector2D.h"
#include "MpVector3D.h"
#include "MpVector4D.h"

#include <cmath>

// Does the component arithmetic of the three vector records and builds length, normalisation,
// distance and equality on it. Small overloads named alike for each record let one template serve
// all three, so a changed rule in a template reaches every size. The templates compare squared
// lengths with their thresholds, which spares a square root but makes the tolerance in plain units
// much wider than the constant looks. Results go to an output pointer, and normalising reports a
// vector that is too short by returning 1.
static constexpr float kEpsilon = 0.00001f;

// The per-record arithmetic the templates below stand on.
static float Dot(const MpVector2D* a, const MpVector2D* b) { return MpVector2DDot(a, b); }
static float Dot(const MpVector3D* a, const MpVector3D* b) { return MpVector3DDot(a, b); }
static float Dot(const MpVector4D* a, const MpVector4D* b) { return MpVector4DDot(a, b); }
static void Scale(const MpVector2D* v, float s, MpVector2D* out) { MpVector2DScale(v, s, out); }
static void Scale(const MpVector3D* v, float s, MpVector3D* out) { MpVector3DScale(v, s, out); }
static void Scale(const MpVector4D* v, float s, MpVector4D* out) { MpVector4DScale(v, s, out); }
static void Subtract(const MpVector2D* a, const MpVector2D* b, MpVector2D* out) { MpVector2DSubtract(a, b, out); }
static void Subtract(const MpVector3D* a, const MpVector3D* b, MpVector3D* out) { MpVector3DSubtract(a, b, out); }
static void Subtract(const MpVector4D* a, const MpVector4D* b, MpVector4D* out) { MpVector4DSubtract(a, b, out); }

template <class V>
static float Length(const V* v) {
  return std::sqrt(Dot(v, v));
}

// The threshold is compared with the squared length. A vector below it returns 1 and leaves the
// output as it was, so callers need their own fallback. A NaN component is not caught, because the
// comparison is then false.
template <class V>
static int Normalize(const V* v, V* out, float threshold) {
  float squared = Dot(v, v);
  if (squared < threshold) return 1;
  Scale(v, 1.0f / std::sqrt(squared), out);
  return 0;
}

template <class V>
static float DistanceSquared(const V* a, const V* b) {
  V d;
  Subtract(a, b, &d);
  return Dot(&d, &d);
}

// Squared distances up to kEpsilon count as 0, so the smallest distance above 0 is about 0.00316.
// Points 0.003 apart (squared 0.000009) give 0, while points 0.004 apart (squared 0.000016) give
// 0.004.
template <class V>
static float Distance(const V* a, const V* b) {
  float squared = DistanceSquared(a, b);
  return squared <= kEpsilon ? 0.0f : std::sqrt(squared);
}

// The same squared tolerance, but strict: points 0.003 apart are equal, points 0.004 apart are
// not. Being equal is therefore not transitive, as small gaps add up.
template <class V>
static bool Equal(const V* a, const V* b) {
  return DistanceSquared(a, b) < kEpsilon;
}

// 2D

MpVector2D* MpVector2DSet(MpVector2D* v, float x, float y) {
  v->x = x, v->y = y;
  return v;
}

float MpVector2DDot(const MpVector2D* a, const MpVector2D* b) { return a->x * b->x + a->y * b->y; }

// Each output component depends only on the same component of the input, so the output may be the
// input itself. The sum, difference and negation below allow this too.
int MpVector2DScale(const MpVector2D* v, float s, MpVector2D* out) {
  out->x = v->x * s, out->y = v->y * s;
  return 0;
}

int MpVector2DAdd(const MpVector2D* a, const MpVector2D* b, MpVector2D* out) {
  out->x = a->x + b->x, out->y = a->y + b->y;
  return 0;
}

int MpVector2DSubtract(const MpVector2D* a, const MpVector2D* b, MpVector2D* out) {
  out->x = a->x - b->x, out->y = a->y - b->y;
  return 0;
}

int MpVector2DNegate(const MpVector2D* v, MpVector2D* out) {
  out->x = -v->x, out->y = -v->y;
  return 0;
}

float MpVector2DLength(const MpVector2D* v) { return Length(v); }
float MpVector2DLengthSquared(const MpVector2D* v) { return Dot(v, v); }
int MpVector2DNormalize(const MpVector2D* v, MpVector2D* out) { return Normalize(v, out, kEpsilon); }

// Has no threshold and always returns 0. The vector must not have length 0, since the division
// would then give components that are not finite numbers.
int MpVector2DNormalizeFast(const MpVector2D* v, MpVector2D* out) {
  MpVector2DScale(v, 1.0f / Length(v), out);
  return 0;
}

bool MpVector2DEqual(const MpVector2D* a, const MpVector2D* b) { return Equal(a, b); }
float MpVector2DDistanceSquared(const MpVector2D* a, const MpVector2D* b) { return DistanceSquared(a, b); }
float MpVector2DDistance(const MpVector2D* a, const MpVector2D* b) { return Distance(a, b); }

// 3D (the smallest operations are inline in the header)

float MpVector3DLength(const MpVector3D* v) { return Length(v); }
// Far finer than the 2D and 4D limit: 1e-10 squared is a length of 0.00001. A vector 0.003 long is
// normalised here but refused by the other two.
int MpVector3DNormalize(const MpVector3D* v, MpVector3D* out) { return Normalize(v, out, 1e-10f); }

// As in 2D, the length must not be 0, because nothing tests it.
int MpVector3DNormalizeFast(const MpVector3D* v, MpVector3D* out) {
  MpVector3DScale(v, 1.0f / Length(v), out);
  return 0;
}

bool MpVector3DEqual(const MpVector3D* a, const MpVector3D* b) { return Equal(a, b); }

// Here kEpsilon is a plain difference on each axis, not a squared distance, so this is much
// stricter than MpVector3DEqual: a gap of 0.003 on one axis is equal there and different here.
bool MpVector3DEqualPerAxis(const MpVector3D* a, const MpVector3D* b) {
  return std::fabs(a->x - b->x) < kEpsilon && std::fabs(a->y - b->y) < kEpsilon && std::fabs(a->z - b->z) < kEpsilon;
}
float MpVector3DDistanceSquared(const MpVector3D* a, const MpVector3D* b) { return DistanceSquared(a, b); }
float MpVector3DDistance(const MpVector3D* a, const MpVector3D* b) { return Distance(a, b); }

// Uses only the low 8 bits of the random number, in steps of 1/128: 128 gives 0 and 192 gives 0.5.
static float RandomComponent() { return float((MpRandom() & 0xFF) - 128) / 128.0f; }

int MpVector3DRandomUnit(MpVector3D* out) {
  float x = RandomComponent();
  float y = RandomComponent();
  MpVector3D v = {x, y, RandomComponent()};
  // Only three zero components fall back to the y axis. A single step of 1/128 already has a
  // squared length of about 0.00006, well above the limit of 1e-10.
  if (MpVector3DNormalize(&v, out) != 0) MpVector3DSet(out, 0.0f, 1.0f, 0.0f);
  return 0;
}

// 4D

MpVector4D* MpVector4DSet(MpVector4D* v, float x, float y, float z, float w) {
  v->x = x, v->y = y, v->z = z, v->w = w;
  return v;
}

MpVector4D* MpVector4DAssign(MpVector4D* v, float x, float y, float z, float w) { return MpVector4DSet(v, x, y, z, w); }

// The cross product of the x, y and z parts; both w are ignored and the result's w is 0. The
// inputs are copied first, so the output may be either of them.
int MpVector4DCross3(const MpVector4D* a, const MpVector4D* b, MpVector4D* out) {
  MpVector3D p = {a->x, a->y, a->z}, q = {b->x, b->y, b->z}, r;
  MpVector3DCross(&p, &q, &r);
  MpVector4DSet(out, r.x, r.y, r.z, 0.0f);
  return 0;
}

float MpVector4DDot(const MpVector4D* a, const MpVector4D* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// All components are computed before MpVector4DSet stores the first, so working in place is fine
// here and in the three functions below.
int MpVector4DScale(const MpVector4D* v, float s, MpVector4D* out) {
  MpVector4DSet(out, v->x * s, v->y * s, v->z * s, v->w * s);
  return 0;
}

int MpVector4DAdd(const MpVector4D* a, const MpVector4D* b, MpVector4D* out) {
  MpVector4DSet(out, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
  return 0;
}

int MpVector4DSubtract(const MpVector4D* a, const MpVector4D* b, MpVector4D* out) {
  MpVector4DSet(out, a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w);
  return 0;
}

int MpVector4DNegate(const MpVector4D* v, MpVector4D* out) {
  MpVector4DSet(out, -v->x, -v->y, -v->z, -v->w);
  return 0;
}

// Here w counts like the other components, as it does in the normalisation and equality below,
// unlike in MpVector4DCross3.
float MpVector4DLength(const MpVector4D* v) { return Length(v); }
float MpVector4DLengthSquared(const MpVector4D* v) { return Dot(v, v); }
int MpVector4DNormalize(const MpVector4D* v, MpVector4D* out) { return Normalize(v, out, kEpsilon); }
bool MpVector4DEqual(const MpVector4D* a, const MpVector4D* b) { return Equal(a, b); }
