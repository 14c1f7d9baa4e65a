// The 3D library's matrix builders, product, transforms, re-orthonormalisation,
// affine inverse and Euler extraction.
#include "PR_Matrix.h"

#include "PR_Math.h"
#include "PR_MathKernel.h"
#include "PR_SegmentState.h"

#include <cmath>
#include <cstring>
#include <numbers>

// The translation, scale and axis builders start from the identity and write just the elements
// they change. Rotation building, re-orthonormalisation, Euler extraction and PR_GetAngle call
// through PR_Math, so PR_InitializeMathTable must have run first. PR_TransformPoint takes its
// input from the global PR_SharedPoint and leaves its result there, so each call overwrites the
// previous point.
float PR_SharedPoint[3];

PR_Matrix* PR_ClearMatrix(PR_Matrix* m) {
  std::memset(m, 0, sizeof *m);
  return m;
}

PR_Matrix* PR_MakeIdentityMatrix(PR_Matrix* m) {
  PR_ClearMatrix(m);
  for (int i = 0; i < 4; i++) m->m[i][i] = 1.0f;
  return m;
}

PR_Matrix* PR_MakeTranslationMatrix(PR_Matrix* m, float x, float y, float z) {
  PR_MakeIdentityMatrix(m);
  m->m[3][0] = x, m->m[3][1] = y, m->m[3][2] = z;
  return m;
}

PR_Matrix* PR_MakeScaleMatrix(PR_Matrix* m, float x, float y, float z) {
  PR_MakeIdentityMatrix(m);
  m->m[0][0] = x, m->m[1][1] = y, m->m[2][2] = z;
  return m;
}

// The rotation about one axis (0 X, 1 Y, 2 Z) by degrees: with the two other
// axes i < j, elements (i, i) and (j, j) are cos, (i, j) sin and (j, i) -sin
// (for Y, whose other axes are X and Z, the signs turn round).
static void AxisRotation(int axis, float degrees, PR_Matrix* m) {
  float cosSin[2];
  PR_Math.SinCos(degrees * std::numbers::pi_v<float> / 180.0f, cosSin);
  // The pairs (i, j) are (1, 2) for X, (0, 2) for Y and (0, 1) for Z. A turn of 90 degrees about Z
  // sets m[0][1] = 1 and m[1][0] = -1, which takes (1, 0, 0) to (0, 1, 0).
  int i = axis == 0 ? 1 : 0, j = axis == 2 ? 1 : 2;
  float s = axis == 1 ? -cosSin[1] : cosSin[1];
  PR_MakeIdentityMatrix(m);
  m->m[i][i] = cosSin[0], m->m[j][j] = cosSin[0];
  m->m[i][j] = s, m->m[j][i] = -s;
}

PR_Matrix* PR_MakeRotationMatrix(PR_Matrix* m, float ax, float ay, float az) {
  PR_Matrix x, y, z;
  AxisRotation(0, ax, &x);
  AxisRotation(1, ay, &y);
  AxisRotation(2, az, &z);
  PR_Math.MultiplyMatrix(&y, &x, m);  // x, then y
  PR_Math.MultiplyMatrix(&z, m, m);   // then z
  return m;
}

// The operands are swapped because PR_Multiply44 applies its first argument first, while here b
// comes first.
void PR_MultiplyMatrix(const PR_Matrix* a, const PR_Matrix* b, PR_Matrix* out) { PR_Multiply44(b->m, a->m, out->m); }

void PR_TransposeMatrix(const PR_Matrix* source, PR_Matrix* destination) {
  // The temporary lets source and destination be the same matrix.
  PR_Matrix t;
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 4; k++) t.m[k][i] = source->m[i][k];
  }
  *destination = t;
}

void PR_TransformPoint(const PR_Matrix* matrix) {
  const float(*e)[4] = matrix->m;
  float x = PR_SharedPoint[0], y = PR_SharedPoint[1], z = PR_SharedPoint[2];
  for (int k = 0; k < 3; k++) PR_SharedPoint[k] = x * e[0][k] + y * e[1][k] + z * e[2][k] + e[3][k];
}

static void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void PR_OrthonormalizeState(PR_SegmentState* state) {
  float(*e)[4] = state->rotation.m;
  float k[3][3];  // the columns
  for (int c = 0; c < 3; c++) k[c][0] = e[0][c], k[c][1] = e[1][c], k[c][2] = e[2][c];
  // The order matters: k[2] alone keeps its direction, k[0] is replaced without being read, and
  // k[1] is then rebuilt from the other two.
  PR_Math.Normalize(k[2]);
  PR_Math.Normalize(k[1]);
  Cross(k[1], k[2], k[0]);
  Cross(k[2], k[0], k[1]);
  // The translation row and the fourth column stay as they were.
  for (int c = 0; c < 3; c++) e[0][c] = k[c][0], e[1][c] = k[c][1], e[2][c] = k[c][2];
}

void PR_InvertMatrix(const PR_Matrix* source, PR_Matrix* destination) {
  const float(*e)[4] = source->m;
  float m[3][3], t[3], inverse[3][3], inverseT[3];
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) m[i][k] = e[i][k];
    t[i] = e[3][i];
  }
  float det = PR_InvertAffine(m, t, inverse, inverseT);
  // The source is already copied into m and t, so destination may be the same matrix.
  PR_MakeIdentityMatrix(destination);
  // For a determinant of exactly 0 the computed inverse isn't finite, so the identity stands.
  if (det == 0.0f) return;
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) destination->m[i][k] = inverse[i][k];
    destination->m[3][i] = inverseT[i];
  }
}

void PR_MatrixToEuler(const float m[4][3], float* x, float* y, float* z) {
  float cy = PR_Math.Sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0]);
  *y = std::atan2(-m[2][0], cy);
  // When cy is near 0 the y angle is close to plus or minus 90 degrees and the x and z turns share
  // one axis, so z is set to 0 and x takes the whole turn.
  if (cy > 0.00001f) {
    *x = std::atan2(m[2][1], m[2][2]);
    *z = std::atan2(m[1][0], m[0][0]);
  } else {
    *x = std::atan2(-m[1][2], m[1][1]);
    *z = 0.0f;
  }
}

// The quotient loses the quadrant, so results lie from -90 to 90: from (0, 0), both (1, 1) and
// (-1, -1) give 45.
float PR_GetAngle(float x1, float y1, float x2, float y2) { return PR_Math.Atan((y2 - y1) / (x2 - x1)) * 57.29577f; }
