// PR_Quaternion: the 3D library's rotation (x, y, z, w) for keyframe
// animation and the draw objects. Where a function snaps, a component
// strictly between -0.000001 and 0.000001 becomes 0; the functions snap
// their quaternion inputs in place before they use them, as the animation
// rows they are given expect.
#pragma once
#include "PR_Matrix.h"

struct PR_Quaternion {
  float x;
  float y;
  float z;
  float w;
};
static_assert(sizeof(PR_Quaternion) == 16);

// out = a (x) b (Hamilton product); out may be a or b.
void PR_QuaternionMultiply(PR_Quaternion* out, PR_Quaternion* a, PR_Quaternion* b);
// The rotation matrix of q divided by its squared length; the identity for
// (0, 0, 0, 0).
void PR_QuaternionToMatrix(PR_Quaternion* q, PR_Matrix* m);
// From q1 (t = 0) to q2 (t = 1) the shorter way, with extra half turns
// (spins); not normalised, each component snapped.
void PR_QuaternionSlerp(PR_Quaternion* out, PR_Quaternion* q1, PR_Quaternion* q2, float t, int spins);
// The rotation of the 3x3 part of m, with w >= 0.
void PR_MatrixToQuaternion(const PR_Matrix* m, PR_Quaternion* q);
// The turn by angle (radians) about the axis (x, y, z), normalised first.
void PR_QuaternionFromAxisAngle(PR_Quaternion* out, float x, float y, float z, float angle);
