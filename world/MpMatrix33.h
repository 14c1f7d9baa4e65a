// MpMatrix33: a rotation-and-scale matrix as its rows right, up and at, used
// with row vectors (p' = p x M). The functions take their inputs first and
// the output last; an output may be one of the inputs.
#pragma once
#include "MpVector3D.h"

struct MpMatrix43;
struct MpMatrix44;

struct MpMatrix33 {
  MpVector3D right;
  MpVector3D up;
  MpVector3D at;
};
static_assert(sizeof(MpMatrix33) == 36 && std::is_trivial_v<MpMatrix33>);

int MpMatrix33Identity(MpMatrix33* out);
int MpMatrix33Copy(const MpMatrix33* source, MpMatrix33* destination);
int MpMatrix33Multiply(const MpMatrix33* a, const MpMatrix33* b, MpMatrix33* out);  // a, then b
// The ordinary inverse; a singular matrix gives non-finite elements.
int MpMatrix33Invert(const MpMatrix33* source, MpMatrix33* destination);
int MpMatrix33Transpose(const MpMatrix33* source, MpMatrix33* destination);  // the inverse of a rotation
// up and at divided by their lengths, right = up x at; no length tested.
int MpMatrix33Orthonormalize(const MpMatrix33* source, MpMatrix33* destination);
int MpMatrix33ClearNaN(const MpMatrix33* source, MpMatrix33* destination);  // number of NaN elements made 0
int MpMatrix33CrossProduct(const MpVector3D* v, MpMatrix33* out);           // p x M = v x p
int MpMatrix33RotationX(float angle, MpMatrix33* out);                       // turns points by -angle
int MpMatrix33RotationY(float angle, MpMatrix33* out);
int MpMatrix33RotationZ(float angle, MpMatrix33* out);
int MpMatrix33AxisRotation(const MpVector3D* axis, float angle, MpMatrix33* out);  // turns points by +angle
int MpMatrix33RotateX(MpMatrix33* m, float angle);  // m = RotationX(angle) x m
int MpMatrix33RotateY(MpMatrix33* m, float angle);
int MpMatrix33RotateZ(MpMatrix33* m, float angle);
int MpMatrix33RotateAxis(MpMatrix33* m, const MpVector3D* axis, float angle);
int MpMatrix33Scaling(MpMatrix33* out, const MpVector3D* s);
int MpMatrix33FromAtUp(MpMatrix33* out, const MpVector3D* at, const MpVector3D* up);
int MpMatrix33GetAxes(const MpMatrix33* m, MpVector3D* at, MpVector3D* up, MpVector3D* right);  // right may be null
bool MpMatrix33HasScale(const MpMatrix33* m);
int MpMatrix33GetScale(const MpMatrix33* m, MpVector3D* out);
int MpMatrix33TransformVector(const MpMatrix33* m, const MpVector3D* v, MpVector3D* out);
int MpMatrix33TransformVectors(const MpMatrix33* m, const MpVector3D* in, int count, MpVector3D* out);
int MpMatrix33To44(const MpMatrix33* source, MpMatrix44* destination);  // fourth column all 0, [3][3] too
int MpMatrix33To43(const MpMatrix33* source, MpMatrix43* destination);  // translation 0

void MpSwapFloat(float* a, float* b);
