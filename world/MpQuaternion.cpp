// Quaternion products, conversions and interpolations. The product, the
// rotation matrix, the extraction from a matrix and the slerp weights are
// the kernels the 3D library uses too (PR_MathKernel.h).
#include "MpQuaternion.h"

#include "MpVector4D.h"
#include "PR_MathKernel.h"

#include <cmath>

// Implements quaternion algebra, conversions to and from matrices and Euler angles, and four ways
// of interpolating. Results are built in locals and written last, which lets an output share
// storage with an input. Most pass through Snapped, so tiny rounding residues become exact zeros.
// Euler angles are read by way of the matrix, Squad is three Slerps, and Lerp, Slerp and Hermite
// all end in Blend with different weights.
static constexpr float kEpsilon = 0.00001f;

static MpQuaternion Snapped(const MpQuaternion& q) {
  return {PR_Snap(q.x, kEpsilon), PR_Snap(q.y, kEpsilon), PR_Snap(q.z, kEpsilon), PR_Snap(q.w, kEpsilon)};
}

static MpVector4D AsVector(const MpQuaternion& q) { return {q.x, q.y, q.z, q.w}; }
static MpQuaternion AsQuaternion(const MpVector4D& v) { return {v.x, v.y, v.z, v.w}; }

static float Dot(const MpQuaternion& a, const MpQuaternion& b) {
  MpVector4D p = AsVector(a), q = AsVector(b);
  return MpVector4DDot(&p, &q);
}

// wa a + wb b.
static MpQuaternion Blend(const MpQuaternion& a, float wa, const MpQuaternion& b, float wb) {
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// std::acos and std::sin are overloaded; these wrappers give PR_SlerpWeights one definite float
// function each.
static float ArcCosine(float x) { return std::acos(x); }
static float Sine(float x) { return std::sin(x); }

// A negated quaternion stands for the same rotation, which lets Lerp and Slerp flip an input to
// take the shorter arc.
static MpQuaternion Negated(const MpQuaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

int MpQuaternionMultiply(const MpQuaternion* a, const MpQuaternion* b, MpQuaternion* out) {
  *out = Snapped(PR_HamiltonProduct(*a, *b));
  return 0;
}

int MpQuaternionConjugate(const MpQuaternion* q, MpQuaternion* out) {
  *out = {-q->x, -q->y, -q->z, q->w};
  return 0;
}

int MpQuaternionInverse(const MpQuaternion* q, MpQuaternion* out) {
  float n = Dot(*q, *q);
  MpQuaternion r = {-q->x, -q->y, -q->z, q->w};
  // Dividing by the squared length makes the product with q the identity: (0, 0, 0, 2) has n 4 and
  // gives (0, 0, 0, 0.5). The guard avoids dividing by almost zero.
  if (n >= kEpsilon) r = {r.x / n, r.y / n, r.z / n, r.w / n};
  *out = Snapped(r);
  return 0;
}

int MpQuaternionInvertSelf(MpQuaternion* q) { return MpQuaternionInverse(q, q); }

// The turn by angle about one coordinate axis (0 X, 1 Y, 2 Z).
static MpQuaternion AxisTurn(int axis, float angle) {
  MpQuaternion q = {0, 0, 0, 1};
  // A zero angle returns the exact identity without any trigonometry.
  if (angle == 0.0f) return q;
  float s = std::sin(angle / 2.0f);
  q.w = std::cos(angle / 2.0f);
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
  return q;
}

int MpQuaternionFromEuler(float ax, float ay, float az, MpQuaternion* out) {
  MpQuaternion qx = AxisTurn(0, ax), qy = AxisTurn(1, ay), qz = AxisTurn(2, az), r;
  // The product does not commute, so the order of these two multiplications is part of the angle
  // convention.
  MpQuaternionMultiply(&qz, &qy, &r);
  return MpQuaternionMultiply(&r, &qx, out);
}

int MpQuaternionToMatrix43(const MpQuaternion* q, MpMatrix43* out) {
  MpQuaternion s = Snapped(*q);
  float m[3][3];
  PR_QuaternionRotation(s.x, s.y, s.z, s.w, 2.0f, kEpsilon, m);
  *out = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}, {0, 0, 0}};
  return 0;
}

int MpQuaternionFromMatrix33(const MpMatrix33* m, MpQuaternion* out) {
  float rows[3][3] = {{m->right.x, m->right.y, m->right.z}, {m->up.x, m->up.y, m->up.z}, {m->at.x, m->at.y, m->at.z}};
  float q[4];
  PR_QuaternionFromRotation(rows, q);
  MpVector4D v = {q[0], q[1], q[2], q[3]};
  // Normalised only when the squared length is off by more than the tolerance, so a good result is
  // not disturbed by further rounding.
  if (std::fabs(MpVector4DLengthSquared(&v) - 1.0f) > kEpsilon) MpVector4DNormalize(&v, &v);
  *out = Snapped(AsQuaternion(v));
  return 0;
}

int MpQuaternionToEulerAngles(const MpQuaternion* q, float* ax, float* ay, float* az) {
  MpMatrix43 m;
  MpQuaternionToMatrix43(q, &m);
  return MpMatrix43GetEulerAngles(&m, ax, ay, az);
}

int MpQuaternionLog(const MpQuaternion* q, MpQuaternion* out) {
  MpVector3D v = {q->x, q->y, q->z};
  float length = MpVector3DLength(&v);
  MpQuaternion r = {0, 0, 0, 0};
  if (length > kEpsilon) {
    // atan2 gives half the rotation angle, from 0 to pi, also when w is negative. For (0, 0, 1, 0)
    // the length is 1 and the result is (0, 0, 1.5708, 0).
    float k = std::atan2(length, q->w) / length;
    r = {v.x * k, v.y * k, v.z * k, 0.0f};
  }
  *out = Snapped(r);
  return 0;
}

int MpQuaternionExp(const MpVector3D* v, MpQuaternion* out) {
  float length = MpVector3DLength(v);
  // sin(length) / length tends to 1, which stands in near zero where the division would fail. This
  // undoes the logarithm of a unit quaternion: (0, 0, 1.5708) gives (0, 0, 1, 0).
  float k = length > kEpsilon ? std::sin(length) / length : 1.0f;
  *out = Snapped({v->x * k, v->y * k, v->z * k, std::cos(length)});
  return 0;
}

int MpQuaternionLerp(const MpQuaternion* a, const MpQuaternion* b, float t, MpQuaternion* out) {
  // A negative dot product means that -b is nearer to a than b is.
  MpQuaternion other = Dot(*a, *b) < 0.0f ? Negated(*b) : *b;
  *out = Snapped(Blend(*a, 1.0f - t, other, t));
  return 0;
}

int MpQuaternionSlerp(const MpQuaternion* a, const MpQuaternion* b, float t, MpQuaternion* out) {
  float k = Dot(*a, *b);
  MpQuaternion other = *b;
  // k changes sign together with the quaternion, since the weights must match the pair that is
  // blended.
  if (k < 0.0f) other = Negated(other), k = -k;
  float k1 = 1.0f - t, k2 = t;
  // Nearly equal inputs keep the linear weights, because the sine of their angle is close to 0. A
  // k rounded above 1 also stays out of the arc cosine.
  if (1.0f - k > kEpsilon) PR_SlerpWeights(k, t, 0, ArcCosine, Sine, &k1, &k2);
  *out = Snapped(Blend(*a, k1, other, k2));
  return 0;
}

int MpQuaternionSquad(const MpQuaternion* q0, const MpQuaternion* q1, const MpQuaternion* q2, const MpQuaternion* q3,
                      float t, MpQuaternion* out) {
  MpQuaternion ends, inner;
  MpQuaternionSlerp(q0, q1, t, &ends);
  MpQuaternionSlerp(q2, q3, t, &inner);
  // The inner curve's share is 0 at t = 0 and t = 1 and peaks at 0.5 halfway, so the result starts
  // at q0 and finishes at q1.
  return MpQuaternionSlerp(&ends, &inner, 2.0f * t * (1.0f - t), out);
}

int MpQuaternionHermite(const MpQuaternion* q0, const MpQuaternion* q1, const MpQuaternion* q2, const MpQuaternion* q3,
                        float t, MpQuaternion* out) {
  float t2 = t * t, t3 = t2 * t;
  // At t = 0.5 the ends weigh 0.5 each and the tangents 0.125 and -0.125. The signs of q0 and q1
  // are taken as given, with no flip to the shorter arc.
  MpQuaternion ends = Blend(*q0, 2 * t3 - 3 * t2 + 1, *q1, 3 * t2 - 2 * t3);
  MpQuaternion tangents = Blend(*q2, t3 - 2 * t2 + t, *q3, t3 - t2);
  MpVector4D v = AsVector(Blend(ends, 1.0f, tangents, 1.0f));
  MpVector4DNormalize(&v, &v);
  *out = Snapped(AsQuaternion(v));
  return 0;
}
