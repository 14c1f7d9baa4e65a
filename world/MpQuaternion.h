// MpQuaternion: a rotation as a unit quaternion, the vector part first. The
// rotation by angle t about the unit axis a is (a sin(t/2), cos(t/2)), and
// its matrix (MpQuaternionToMatrix43) is the matrix of the same turn. Where
// a function snaps its result, every component below 0.00001 in magnitude
// becomes 0. Inputs first, output last; an output may be an input.
#pragma once
#include "MpMatrix33.h"
#include "MpMatrix43.h"

struct MpQuaternion {
  float x;
  float y;
  float z;
  float w;
};
static_assert(sizeof(MpQuaternion) == 16 && std::is_trivial_v<MpQuaternion>);

int MpQuaternionMultiply(const MpQuaternion* a, const MpQuaternion* b, MpQuaternion* out);  // a (x) b, snapped
int MpQuaternionConjugate(const MpQuaternion* q, MpQuaternion* out);                         // not snapped
// The conjugate divided by the squared length; the plain conjugate when that
// is below 0.00001. Snapped.
int MpQuaternionInverse(const MpQuaternion* q, MpQuaternion* out);
int MpQuaternionInvertSelf(MpQuaternion* q);
// qz (x) qy (x) qx: the turn of MpMatrix43FromEulerAngles (ax, ay, az).
int MpQuaternionFromEuler(float ax, float ay, float az, MpQuaternion* out);
int MpQuaternionToMatrix43(const MpQuaternion* q, MpMatrix43* out);  // translation 0
int MpQuaternionFromMatrix33(const MpMatrix33* m, MpQuaternion* out);
int MpQuaternionToEulerAngles(const MpQuaternion* q, float* ax, float* ay, float* az);
int MpQuaternionLog(const MpQuaternion* q, MpQuaternion* out);
int MpQuaternionExp(const MpVector3D* v, MpQuaternion* out);
// (1 - t) a + t b along the shorter arc, not normalised.
int MpQuaternionLerp(const MpQuaternion* a, const MpQuaternion* b, float t, MpQuaternion* out);
int MpQuaternionSlerp(const MpQuaternion* a, const MpQuaternion* b, float t, MpQuaternion* out);
// Slerp (Slerp (q0, q1, t), Slerp (q2, q3, t), 2 t (1 - t)): q0 and q1 the
// ends, q2 and q3 their inner control points.
int MpQuaternionSquad(const MpQuaternion* q0, const MpQuaternion* q1, const MpQuaternion* q2, const MpQuaternion* q3,
                      float t, MpQuaternion* out);
// Cubic Hermite blend of the ends q0, q1 with the tangents q2, q3, normalised.
int MpQuaternionHermite(const MpQuaternion* q0, const MpQuaternion* q1, const MpQuaternion* q2, const MpQuaternion* q3,
                        float t, MpQuaternion* out);
