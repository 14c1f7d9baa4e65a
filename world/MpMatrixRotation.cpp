// Rotations, cross-product matrices, frames from at and up, and Euler
// angles for the three matrix kinds. Each rule builds a 3x3 part once; the
// 4x3 form adds a zero translation and the 4x4 form the affine fourth column
// and row. With row vectors the X, Y and Z rotations turn a point by minus
// the angle, the axis rotation by plus the angle.
#include "MpMatrixInternal.h"

#include <cmath>

static const MpVector3D kZero = {0, 0, 0};

static MpMatrix33 RotationX(float angle) {
  float cs = std::cos(angle), sn = std::sin(angle);
  return {{1, 0, 0}, {0, cs, -sn}, {0, sn, cs}};
}

static MpMatrix33 RotationY(float angle) {
  float cs = std::cos(angle), sn = std::sin(angle);
  return {{cs, 0, sn}, {0, 1, 0}, {-sn, 0, cs}};
}

static MpMatrix33 RotationZ(float angle) {
  float cs = std::cos(angle), sn = std::sin(angle);
  return {{cs, -sn, 0}, {sn, cs, 0}, {0, 0, 1}};
}

// The axis is normalised first (left as it is when too short to be).
static MpMatrix33 AxisRotation(const MpVector3D& axis, float angle) {
  MpVector3D a = axis;
  MpVector3DNormalize(&a, &a);
  float x = a.x, y = a.y, z = a.z;
  float cs = std::cos(angle), sn = std::sin(angle), k = 1.0f - cs;
  return {{cs + x * x * k, x * y * k + z * sn, x * z * k - y * sn},
          {x * y * k - z * sn, cs + y * y * k, y * z * k + x * sn},
          {x * z * k + y * sn, y * z * k - x * sn, cs + z * z * k}};
}

// p x M = v x p.
static MpMatrix33 CrossProduct(const MpVector3D& v) { return {{0, v.z, -v.y}, {-v.z, 0, v.x}, {v.y, -v.x, 0}}; }

// Rows right, up', at' from a facing direction and an up hint; a zero at or
// an up parallel to it leaves rows unnormalised.
static MpMatrix33 FromAtUp(const MpVector3D& at, const MpVector3D& up) {
  MpMatrix33 r;
  r.at = at;
  MpVector3DNormalize(&r.at, &r.at);
  MpVector3DCross(&up, &r.at, &r.right);
  MpVector3DNormalize(&r.right, &r.right);
  MpVector3DCross(&r.at, &r.right, &r.up);
  return r;
}

// The matrix of each kind made from a 3x3 part, and the in-place rotation
// m = R x m that turns m within its own frame.
static int Build(const MpMatrix33& r, MpMatrix33* out) { return MpMatrix33Copy(&r, out); }
static int Build(const MpMatrix33& r, MpMatrix43* out) { return MpMatrix33To43(&r, out); }

static int Build(const MpMatrix33& r, MpMatrix44* out) {
  MpAffine44(r, kZero, out);
  return 0;
}

static int Multiply(const MpMatrix33* a, const MpMatrix33* b, MpMatrix33* out) { return MpMatrix33Multiply(a, b, out); }
static int Multiply(const MpMatrix43* a, const MpMatrix43* b, MpMatrix43* out) { return MpMatrix43Multiply(a, b, out); }
static int Multiply(const MpMatrix44* a, const MpMatrix44* b, MpMatrix44* out) { return MpMatrix44Multiply(a, b, out); }

template <class M>
static int RotateBy(M* m, const MpMatrix33& r) {
  M rotation;
  Build(r, &rotation);
  return Multiply(&rotation, m, m);
}

int MpMatrix33RotationX(float angle, MpMatrix33* out) { return Build(RotationX(angle), out); }
int MpMatrix33RotationY(float angle, MpMatrix33* out) { return Build(RotationY(angle), out); }
int MpMatrix33RotationZ(float angle, MpMatrix33* out) { return Build(RotationZ(angle), out); }
int MpMatrix43RotationX(float angle, MpMatrix43* out) { return Build(RotationX(angle), out); }
int MpMatrix43RotationY(float angle, MpMatrix43* out) { return Build(RotationY(angle), out); }
int MpMatrix43RotationZ(float angle, MpMatrix43* out) { return Build(RotationZ(angle), out); }
int MpMatrix44RotationX(float angle, MpMatrix44* out) { return Build(RotationX(angle), out); }
int MpMatrix44RotationY(float angle, MpMatrix44* out) { return Build(RotationY(angle), out); }
int MpMatrix44RotationZ(float angle, MpMatrix44* out) { return Build(RotationZ(angle), out); }

int MpMatrix33AxisRotation(const MpVector3D* axis, float angle, MpMatrix33* out) {
  return Build(AxisRotation(*axis, angle), out);
}
int MpMatrix43AxisRotation(const MpVector3D* axis, float angle, MpMatrix43* out) {
  return Build(AxisRotation(*axis, angle), out);
}
int MpMatrix44AxisRotation(const MpVector3D* axis, float angle, MpMatrix44* out) {
  return Build(AxisRotation(*axis, angle), out);
}

int MpMatrix33RotateX(MpMatrix33* m, float angle) { return RotateBy(m, RotationX(angle)); }
int MpMatrix33RotateY(MpMatrix33* m, float angle) { return RotateBy(m, RotationY(angle)); }
int MpMatrix33RotateZ(MpMatrix33* m, float angle) { return RotateBy(m, RotationZ(angle)); }
int MpMatrix43RotateX(MpMatrix43* m, float angle) { return RotateBy(m, RotationX(angle)); }
int MpMatrix43RotateY(MpMatrix43* m, float angle) { return RotateBy(m, RotationY(angle)); }
int MpMatrix43RotateZ(MpMatrix43* m, float angle) { return RotateBy(m, RotationZ(angle)); }
int MpMatrix44RotateX(MpMatrix44* m, float angle) { return RotateBy(m, RotationX(angle)); }
int MpMatrix44RotateY(MpMatrix44* m, float angle) { return RotateBy(m, RotationY(angle)); }
int MpMatrix44RotateZ(MpMatrix44* m, float angle) { return RotateBy(m, RotationZ(angle)); }

int MpMatrix33RotateAxis(MpMatrix33* m, const MpVector3D* axis, float angle) {
  return RotateBy(m, AxisRotation(*axis, angle));
}
int MpMatrix43RotateAxis(MpMatrix43* m, const MpVector3D* axis, float angle) {
  return RotateBy(m, AxisRotation(*axis, angle));
}
int MpMatrix44RotateAxis(MpMatrix44* m, const MpVector3D* axis, float angle) {
  return RotateBy(m, AxisRotation(*axis, angle));
}

int MpMatrix33CrossProduct(const MpVector3D* v, MpMatrix33* out) { return Build(CrossProduct(*v), out); }
int MpMatrix43CrossProduct(const MpVector3D* v, MpMatrix43* out) { return Build(CrossProduct(*v), out); }

// Unlike the rotations, the 4x4 cross-product matrix keeps [3][3] at 0.
int MpMatrix44CrossProduct(const MpVector3D* v, MpMatrix44* out) {
  MpMatrix33 r = CrossProduct(*v);
  return MpMatrix33To44(&r, out);
}

int MpMatrix33FromAtUp(MpMatrix33* out, const MpVector3D* at, const MpVector3D* up) {
  return Build(FromAtUp(*at, *up), out);
}
int MpMatrix43FromAtUp(MpMatrix43* out, const MpVector3D* at, const MpVector3D* up) {
  return Build(FromAtUp(*at, *up), out);
}
int MpMatrix44FromAtUp(MpMatrix44* out, const MpVector3D* at, const MpVector3D* up) {
  return Build(FromAtUp(*at, *up), out);
}

int MpMatrix43GetEulerAngles(const MpMatrix43* m, float* ax, float* ay, float* az) {
  const float pi = 3.14159f;  // this float, not a fuller pi
  float h = std::sqrt(m->right.x * m->right.x + m->up.x * m->up.x);
  *ay = std::atan2(-m->at.x, h);
  if (h > 0.00001f) {
    *ax = std::atan2(m->at.y, m->at.z);
    *az = pi - std::atan2(m->up.x, -m->right.x);
  } else {
    *ax = std::atan2(-m->up.z, -m->up.y);
    *az = pi;
  }
  return 0;
}

int MpMatrix43FromEulerAngles(float ax, float ay, float az, MpMatrix43* out) {
  MpMatrix43RotationX(ax, out);
  MpMatrix43RotateY(out, ay);
  return MpMatrix43RotateZ(out, az);
}
