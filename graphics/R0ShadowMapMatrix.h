// The 4x4 matrix operations of the shadow map's texture projection (row
// vectors, translation in the last row, as Direct3D's).
#pragma once
#include <windows.h>

#include "PR_Matrix.h"

// out = a x b, through a temporary, so out may be a or b.
void R0MatrixMultiply44(PR_Matrix* out, const PR_Matrix* a, const PR_Matrix* b);
// The orthographic projection of a rectangle; depth collapses to 0.
void R0MatrixOrtho(PR_Matrix* out, float left, float right, float bottom, float top);
// The inverse of an affine matrix: E_INVALIDARG (out untouched) when its last
// column is not (0, 0, 0, 1) within 0.001; the identity for a singular one.
HRESULT R0MatrixInvertAffine(PR_Matrix* out, const PR_Matrix* m);
