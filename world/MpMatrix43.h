// MpMatrix43: a 4x4 affine matrix stored as its four rows of three floats
// (the fourth column is always 0, 0, 0, 1). Vectors are rows (p' = p x M),
// so the rows are the object's axes and its position, and A x B applies A
// first: a child's world matrix is its local matrix times its parent's. The
// functions take their inputs first and the output last unless the line says
// otherwise; an output may be one of the inputs.
#pragma once
#include "MpVector3D.h"

#include <cstddef>
#include <type_traits>

struct MpMatrix33;
struct MpMatrix44;

struct MpMatrix43 {
  MpVector3D right;        // X axis
  MpVector3D up;           // Y axis
  MpVector3D at;           // Z axis, the facing direction
  MpVector3D translation;  // position

  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  void RotateAxis(const MpVector3D& axis, float angle);
  void SetTranslation(const MpVector3D& v);
  int ClearNaN();
  // 0 only when all twelve floats are exactly equal.
  int operator!=(const MpMatrix43& b) const;
};
static_assert(sizeof(MpMatrix43) == 48);
static_assert(offsetof(MpMatrix43, right) == 0 && offsetof(MpMatrix43, up) == 12);
static_assert(offsetof(MpMatrix43, at) == 24 && offsetof(MpMatrix43, translation) == 36);
static_assert(std::is_trivial_v<MpMatrix43> && std::is_standard_layout_v<MpMatrix43>);

int MpMatrix43Identity(MpMatrix43* out);
int MpMatrix43Copy(const MpMatrix43* source, MpMatrix43* destination);
int MpMatrix43Multiply(const MpMatrix43* a, const MpMatrix43* b, MpMatrix43* out);  // a, then b
// The ordinary inverse; a singular matrix gives non-finite elements, which
// callers that may meet one clean with MpMatrix43ClearNaN.
int MpMatrix43Invert(const MpMatrix43* source, MpMatrix43* destination);
// The inverse of a rotation with translation: the transposed 3x3 part.
int MpMatrix43InvertRigid(const MpMatrix43* source, MpMatrix43* destination);
// up and at divided by their lengths, right = up x at; the destination's
// translation is not written and no length is tested.
int MpMatrix43Orthonormalize(const MpMatrix43* source, MpMatrix43* destination);
int MpMatrix43ClearNaN(const MpMatrix43* source, MpMatrix43* destination);  // number of NaN elements made 0
int MpMatrix43CrossProduct(const MpVector3D* v, MpMatrix43* out);           // p x M = v x p
int MpMatrix43RotationX(float angle, MpMatrix43* out);                       // turns points by -angle
int MpMatrix43RotationY(float angle, MpMatrix43* out);
int MpMatrix43RotationZ(float angle, MpMatrix43* out);
int MpMatrix43AxisRotation(const MpVector3D* axis, float angle, MpMatrix43* out);  // turns points by +angle
int MpMatrix43RotateX(MpMatrix43* m, float angle);  // m = RotationX(angle) x m: turns m in its own frame
int MpMatrix43RotateY(MpMatrix43* m, float angle);
int MpMatrix43RotateZ(MpMatrix43* m, float angle);
int MpMatrix43RotateAxis(MpMatrix43* m, const MpVector3D* axis, float angle);
int MpMatrix43Translation(MpMatrix43* out, const MpVector3D* v);
int MpMatrix43Translate(MpMatrix43* m, const MpVector3D* v);  // translation += v
int MpMatrix43MoveForward(MpMatrix43* m, float distance);      // translation += at x distance
int MpMatrix43Scaling(MpMatrix43* out, const MpVector3D* s);
int MpMatrix43FromAtUp(MpMatrix43* out, const MpVector3D* at, const MpVector3D* up);
int MpMatrix43GetTranslation(const MpMatrix43* m, MpVector3D* out);
int MpMatrix43GetAxes(const MpMatrix43* m, MpVector3D* at, MpVector3D* up, MpVector3D* right);  // right may be null
bool MpMatrix43HasScale(const MpMatrix43* m);
int MpMatrix43GetScale(const MpMatrix43* m, MpVector3D* out);
int MpMatrix43TransformPoint(const MpMatrix43* m, const MpVector3D* p, MpVector3D* out);
int MpMatrix43TransformVector(const MpMatrix43* m, const MpVector3D* v, MpVector3D* out);  // no translation
int MpMatrix43TransformPoints(const MpMatrix43* m, const MpVector3D* in, int count, MpVector3D* out);
int MpMatrix43TransformVectors(const MpMatrix43* m, const MpVector3D* in, int count, MpVector3D* out);
int MpMatrix43To44(const MpMatrix43* source, MpMatrix44* destination);  // fourth column all 0, [3][3] too
int MpMatrix43To33(const MpMatrix43* source, MpMatrix33* destination);
int MpMatrix43ToMatrix44(MpMatrix44* destination, const MpMatrix43* source);  // fourth column 0, 0, 0, 1
// Angles in radians; az is 3.14159 - atan2(m10, -m00), so the identity gives
// az of about -0.0000027 rather than 0.
int MpMatrix43GetEulerAngles(const MpMatrix43* m, float* ax, float* ay, float* az);
// RotationX(ax), then RotateY(ay), then RotateZ(az): a point turns about Z
// first, then Y, then X.
int MpMatrix43FromEulerAngles(float ax, float ay, float az, MpMatrix43* out);

inline void MpMatrix43::RotateX(float angle) { MpMatrix43RotateX(this, angle); }
inline void MpMatrix43::RotateY(float angle) { MpMatrix43RotateY(this, angle); }
inline void MpMatrix43::RotateZ(float angle) { MpMatrix43RotateZ(this, angle); }
inline void MpMatrix43::RotateAxis(const MpVector3D& axis, float angle) { MpMatrix43RotateAxis(this, &axis, angle); }
inline void MpMatrix43::SetTranslation(const MpVector3D& v) { translation = v; }
inline int MpMatrix43::ClearNaN() { return MpMatrix43ClearNaN(this, this); }
