// PR_Matrix: the 3D library's matrix, 16 floats row by row, used with row
// vectors (a point times the matrix), translation in elements 12, 13 and 14
// (m[3][0..2]). Its layout is a Direct3D matrix's. The builders, the
// product and the transforms that the entity, camera and light code share;
// products, square roots and trigonometry go through the math table
// (PR_Math.h).
#pragma once
#include <type_traits>

struct PR_SegmentState;

struct PR_Matrix {
  float m[4][4];
};
static_assert(sizeof(PR_Matrix) == 64 && std::is_trivial_v<PR_Matrix>);

// The point PR_TransformPoint transforms in place.
extern float PR_SharedPoint[3];

PR_Matrix* PR_ClearMatrix(PR_Matrix* m);
PR_Matrix* PR_MakeIdentityMatrix(PR_Matrix* m);
PR_Matrix* PR_MakeTranslationMatrix(PR_Matrix* m, float x, float y, float z);
PR_Matrix* PR_MakeScaleMatrix(PR_Matrix* m, float x, float y, float z);
// Angles in degrees: about X by ax, then Y by ay, then Z by az (a point turns
// about X first), each counter-clockwise in a right-handed frame.
PR_Matrix* PR_MakeRotationMatrix(PR_Matrix* m, float ax, float ay, float az);
// out = B x A: the product that applies B first, then A. Element (r, k) of
// out is the sum over j of B(r, j) A(j, k). So with A a translation and B a
// scale, a point is scaled and then moved. out may be A or B.
void PR_MultiplyMatrix(const PR_Matrix* a, const PR_Matrix* b, PR_Matrix* out);
void PR_TransposeMatrix(const PR_Matrix* source, PR_Matrix* destination);
void PR_TransformPoint(const PR_Matrix* m);  // PR_SharedPoint = PR_SharedPoint x m
// Rebuilds the axes of the state's rotation matrix from its columns k0, k1,
// k2: k2 and k1 normalised, k0 = k1 x k2, k1 = k2 x k0.
void PR_OrthonormalizeState(PR_SegmentState* state);
// Inverse of an affine matrix; the identity when its 3x3 part is singular.
void PR_InvertMatrix(const PR_Matrix* source, PR_Matrix* destination);
// Euler angles in radians from a 4x3 matrix (rows of three).
void PR_MatrixToEuler(const float m[4][3], float* x, float* y, float* z);
// Arctangent of (y2 - y1) / (x2 - x1) in degrees.
float PR_GetAngle(float x1, float y1, float x2, float y2);
