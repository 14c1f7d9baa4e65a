// The 3D library's quaternion product, matrix conversions and slerp. The
// product, the rotation matrix and the slerp weights are the kernels the
// world's quaternions use too (PR_MathKernel.h).
#include "PR_Quaternion.h"

#include "PR_Math.h"
#include "PR_MathKernel.h"

#include <algorithm>

static constexpr float kEpsilon = 0.000001f;

static void Snap(PR_Quaternion* q) {
  q->x = PR_Snap(q->x, kEpsilon), q->y = PR_Snap(q->y, kEpsilon);
  q->z = PR_Snap(q->z, kEpsilon), q->w = PR_Snap(q->w, kEpsilon);
}

void PR_QuaternionMultiply(PR_Quaternion* out, PR_Quaternion* a, PR_Quaternion* b) {
  Snap(a);
  Snap(b);
  *out = PR_HamiltonProduct(*a, *b);
}

void PR_QuaternionToMatrix(PR_Quaternion* q, PR_Matrix* m) {
  Snap(q);
  float n = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
  float r[3][3];
  PR_QuaternionRotation(q->x, q->y, q->z, q->w, n > 0.0f ? 2.0f / n : 0.0f, 0.0f, r);
  PR_MakeIdentityMatrix(m);
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) m->m[i][k] = r[i][k];
  }
}

void PR_QuaternionSlerp(PR_Quaternion* out, PR_Quaternion* q1, PR_Quaternion* q2, float t, int spins) {
  Snap(q1);
  Snap(q2);
  float d = q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
  float k = PR_Math.Fabs(d);
  float w1 = 1.0f - t, w2 = t;
  if (1.0f - k >= kEpsilon) PR_SlerpWeights(k, t, spins, PR_Math.Acos, PR_Math.Sin, &w1, &w2);
  if (d < 0.0f) w2 = -w2;  // the shorter way
  *out = {w1 * q1->x + w2 * q2->x, w1 * q1->y + w2 * q2->y, w1 * q1->z + w2 * q2->z, w1 * q1->w + w2 * q2->w};
  Snap(out);
}

// The angle comes from the trace and the axis from the skew part. A half
// turn has no skew part; it takes the diagonal form of the extraction
// instead of falling back on the identity. The arc cosine's argument is kept
// within [-1, 1] so that rounding cannot make it undefined.
void PR_MatrixToQuaternion(const PR_Matrix* matrix, PR_Quaternion* q) {
  const float(*m)[4] = matrix->m;
  float trace = m[0][0] + m[1][1] + m[2][2];
  float angle = PR_Math.Acos(std::clamp((trace - 1.0f) / 2.0f, -1.0f, 1.0f));
  float axis[3] = {PR_Snap(m[2][1] - m[1][2], kEpsilon), PR_Snap(m[0][2] - m[2][0], kEpsilon),
                   PR_Snap(m[1][0] - m[0][1], kEpsilon)};
  float length = PR_Math.Sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (length >= kEpsilon) {
    float s = PR_Math.Sin(angle / 2.0f) / length;
    *q = {axis[0] * s, axis[1] * s, axis[2] * s, PR_Math.Cos(angle / 2.0f)};
  } else if (trace < 1.0f) {
    float rows[3][3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}};
    float r[4];
    PR_QuaternionFromRotation(rows, r);
    *q = {r[0], r[1], r[2], r[3]};
  } else {
    *q = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  Snap(q);
}

void PR_QuaternionFromAxisAngle(PR_Quaternion* out, float x, float y, float z, float angle) {
  float axis[3] = {x, y, z};
  PR_Math.Normalize(axis);
  float s = PR_Math.Sin(angle / 2.0f);
  *out = {axis[0] * s, axis[1] * s, axis[2] * s, PR_Math.Cos(angle / 2.0f)};
}
