// Matrix operations of the shadow map's texture projection.
#include "R0ShadowMapMatrix.h"

#include <cmath>

// With row vectors the product applies a first and b second, so swapping the arguments changes the
// transform.
void R0MatrixMultiply44(PR_Matrix* out, const PR_Matrix* a, const PR_Matrix* b) {
  PR_Matrix product;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a->m[r][k] * b->m[k][c];
      product.m[r][c] = sum;
    }
  *out = product;
}

// Only the differences of the edges count and no translation is written, so a rectangle centred on
// the origin maps to -1..1: edges -10 and 10 take x = 10 to 1. Opposite edges must differ, as each
// difference is a divisor.
void R0MatrixOrtho(PR_Matrix* out, float left, float right, float bottom, float top) {
  *out = {};
  out->m[0][0] = 2 / (right - left);
  out->m[1][1] = -2 / (bottom - top);
  out->m[3][3] = 1;
}

HRESULT R0MatrixInvertAffine(PR_Matrix* out, const PR_Matrix* m) {
  const float tolerance = 0.001f;
  if (fabsf(m->m[3][3] - 1) > tolerance || fabsf(m->m[0][3]) > tolerance || fabsf(m->m[1][3]) > tolerance ||
      fabsf(m->m[2][3]) > tolerance)
    return E_INVALIDARG;
  const float(*a)[4] = m->m;
  // Cofactors of the upper-left block, transposed: its adjugate.
  float adj[3][3] = {
      {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][1] * a[1][2] - a[0][2] * a[1][1]},
      {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][2] * a[1][0] - a[0][0] * a[1][2]},
      {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1], a[0][0] * a[1][1] - a[0][1] * a[1][0]},
  };
  // Expansion along the first row reuses the adjugate's first column: a uniform scale of 2 gives 2
  // * 4 = 8, and 4 / 8 = 0.5 on the inverse's diagonal.
  const float d = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
  PR_Matrix result = {};
  // Only an exact zero counts as singular, and S_OK hides the substitution from the caller.
  if (d == 0) {
    for (int i = 0; i < 4; ++i) result.m[i][i] = 1;
    *out = result;
    return S_OK;
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) result.m[r][c] = adj[r][c] / d;
  // Needs the inverted block above: the old translation goes through it and is negated, so scale 2
  // with translation 6 gives -3.
  for (int c = 0; c < 3; ++c)
    result.m[3][c] = -(a[3][0] * result.m[0][c] + a[3][1] * result.m[1][c] + a[3][2] * result.m[2][c]);
  result.m[3][3] = 1;
  *out = result;
  return S_OK;
}
