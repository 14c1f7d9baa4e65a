// Arithmetic that the 3D library's maths and the world's maths (world/Mp*)
// both need: one matrix product, one affine inverse, one quaternion rotation,
// one slerp weighting and one quaternion extraction, written once on plain
// float arrays so that either family's records can use them.
#pragma once
#include <cmath>
#include <cstring>
#include <numbers>

// A value strictly between -epsilon and epsilon becomes 0.
inline float PR_Snap(float value, float epsilon) { return value > -epsilon && value < epsilon ? 0.0f : value; }

// out = a x b for 4x4 row-major matrices used with row vectors: a point
// times out is the point times a, then times b. out may be a or b.
inline void PR_Multiply44(const float a[4][4], const float b[4][4], float out[4][4]) {
  float r[4][4];
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 4; k++) r[i][k] = a[i][0] * b[0][k] + a[i][1] * b[1][k] + a[i][2] * b[2][k] + a[i][3] * b[3][k];
  }
  std::memcpy(out, r, sizeof r);
}

// Inverse of the affine matrix with 3x3 part m and translation row t: the
// adjugate times 1 / det and the translation -t x that inverse. Returns the
// determinant; the reciprocal is formed without a test, so a determinant of
// 0 leaves non-finite elements (callers that must not see them test first).
inline float PR_InvertAffine(const float m[3][3], const float t[3], float inverse[3][3], float inverseT[3]) {
  float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  float r = 1.0f / det;
  float inv[3][3] = {
      {c00 * r, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r},
      {c01 * r, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r},
      {c02 * r, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r},
  };
  float x = t[0], y = t[1], z = t[2];
  for (int k = 0; k < 3; k++) inverseT[k] = -(x * inv[0][k] + y * inv[1][k] + z * inv[2][k]);
  std::memcpy(inverse, inv, sizeof inv);
  return det;
}

// Hamilton product a (x) b of any record with members x, y, z, w.
template <class Q>
inline Q PR_HamiltonProduct(const Q& a, const Q& b) {
  Q out;
  out.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  out.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  out.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  out.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  return out;
}

// Rotation part of the matrix of the quaternion (x, y, z, w) for row
// vectors. Every product is scaled by s (2 for a unit quaternion, 2 / |q|^2
// to take out its length) and snapped at epsilon (0 snaps nothing).
inline void PR_QuaternionRotation(float x, float y, float z, float w, float s, float epsilon, float m[3][3]) {
  float wx = PR_Snap(s * w * x, epsilon), wy = PR_Snap(s * w * y, epsilon), wz = PR_Snap(s * w * z, epsilon);
  float xx = PR_Snap(s * x * x, epsilon), xy = PR_Snap(s * x * y, epsilon), xz = PR_Snap(s * x * z, epsilon);
  float yy = PR_Snap(s * y * y, epsilon), yz = PR_Snap(s * y * z, epsilon), zz = PR_Snap(s * z * z, epsilon);
  m[0][0] = 1.0f - (yy + zz), m[0][1] = xy - wz, m[0][2] = xz + wy;
  m[1][0] = xy + wz, m[1][1] = 1.0f - (zz + xx), m[1][2] = yz - wx;
  m[2][0] = xz - wy, m[2][1] = yz + wx, m[2][2] = 1.0f - (yy + xx);
}

// The quaternion (x, y, z, w into q[0..3]) of a rotation matrix for row
// vectors: from the trace when it is positive, else from the largest
// diagonal element, which stays exact for half turns. Not normalised.
inline void PR_QuaternionFromRotation(const float m[3][3], float q[4]) {
  float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f);
    q[3] = s / 2.0f;
    s = 0.5f / s;
    q[0] = (m[2][1] - m[1][2]) * s, q[1] = (m[0][2] - m[2][0]) * s, q[2] = (m[1][0] - m[0][1]) * s;
    return;
  }
  int i = m[0][0] < m[1][1] ? 1 : 0;
  if (m[2][2] > m[i][i]) i = 2;
  int j = (i + 1) % 3, k = (j + 1) % 3;
  float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
  q[i] = s / 2.0f;
  s = 0.5f / s;
  q[3] = (m[k][j] - m[j][k]) * s;
  q[j] = (m[i][j] + m[j][i]) * s;
  q[k] = (m[i][k] + m[k][i]) * s;
}

// Spherical weights for two unit quaternions whose dot product is k (made
// non-negative by the caller) at t, with extra half turns: w1 for the first,
// w2 for the second. The caller falls back on 1 - t and t when k is near 1,
// and passes the arc cosine and sine it computes with.
inline void PR_SlerpWeights(float k, float t, int spins, float (*acosine)(float), float (*sine)(float), float* w1,
                            float* w2) {
  float theta = acosine(k);
  float phi = theta + float(spins) * std::numbers::pi_v<float>;
  float s = sine(theta);
  *w1 = sine(theta - t * phi) / s;
  *w2 = sine(t * phi) / s;
}
