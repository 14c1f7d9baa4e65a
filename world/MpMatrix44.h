// MpMatrix44: sixteen floats, four rows of four, used with row vectors
// (p' = p x M); rows 0 to 2 hold the axes in their first three columns, row 3
// the translation. The functions take their inputs first and the output last
// unless the line says otherwise; an output may be one of the inputs. The
// operations that build or invert affine matrices write the fourth column as
// (0, 0, 0, 1).
#pragma once
#include "MpVector3D.h"

struct MpMatrix33;
struct MpMatrix43;

struct MpMatrix44 {
  float m[4][4];
};
static_assert(sizeof(MpMatrix44) == 64 && std::is_trivial_v<MpMatrix44>);

int MpMatrix44Identity(MpMatrix44* out);
int MpMatrix44Copy(const MpMatrix44* source, MpMatrix44* destination);
int MpMatrix44Multiply(const MpMatrix44* a, const MpMatrix44* b, MpMatrix44* out);  // a, then b
int MpMatrix44Invert(const MpMatrix44* source, MpMatrix44* destination);           // affine inverse
int MpMatrix44InvertRigid(const MpMatrix44* source, MpMatrix44* destination);
int MpMatrix44NormalizeAxes(const MpMatrix44* source, MpMatrix44* destination);  // no length tested
int MpMatrix44ClearNaN(const MpMatrix44* source, MpMatrix44* destination);
int MpMatrix44CrossProduct(const MpVector3D* v, MpMatrix44* out);  // every other element 0, [3][3] too
int MpMatrix44RotationX(float angle, MpMatrix44* out);
int MpMatrix44RotationY(float angle, MpMatrix44* out);
int MpMatrix44RotationZ(float angle, MpMatrix44* out);
int MpMatrix44AxisRotation(const MpVector3D* axis, float angle, MpMatrix44* out);
int MpMatrix44RotateX(MpMatrix44* m, float angle);
int MpMatrix44RotateY(MpMatrix44* m, float angle);
int MpMatrix44RotateZ(MpMatrix44* m, float angle);
int MpMatrix44RotateAxis(MpMatrix44* m, const MpVector3D* axis, float angle);
int MpMatrix44Translation(MpMatrix44* out, const MpVector3D* v);
int MpMatrix44Translate(MpMatrix44* m, const MpVector3D* v);
int MpMatrix44MoveForward(MpMatrix44* m, float distance);
int MpMatrix44Scaling(MpMatrix44* out, const MpVector3D* s);
int MpMatrix44FromAtUp(MpMatrix44* out, const MpVector3D* at, const MpVector3D* up);
int MpMatrix44GetTranslation(const MpMatrix44* m, MpVector3D* out);
int MpMatrix44GetAxes(const MpMatrix44* m, MpVector3D* at, MpVector3D* up, MpVector3D* right);
bool MpMatrix44HasScale(const MpMatrix44* m);
int MpMatrix44GetScale(const MpMatrix44* m, MpVector3D* out);
// p x M with translation, divided by w = p.x m03 + p.y m13 + p.z m23 + m33
// when abs(w) is above 0.00001.
int MpMatrix44TransformPoint(const MpMatrix44* m, const MpVector3D* p, MpVector3D* out);
int MpMatrix44TransformVector(const MpMatrix44* m, const MpVector3D* v, MpVector3D* out);
int MpMatrix44TransformPoints(const MpMatrix44* m, const MpVector3D* in, int count, MpVector3D* out);
int MpMatrix44TransformVectors(const MpMatrix44* m, const MpVector3D* in, int count, MpVector3D* out);
int MpMatrix44To43(const MpMatrix44* source, MpMatrix43* destination);  // fourth column dropped
int MpMatrix44To33(const MpMatrix44* source, MpMatrix33* destination);
int MpMatrix44ToMatrix43(MpMatrix43* destination, const MpMatrix44* source);
