// The library's products, transposes, rotations, inverses and slerp
// against the platform's own D3DX 9 functions, which share the library's
// row-vector layout: an independent check of the multiply order.
#include "PR_TestSupport.h"

#include <d3dx9math.h>

namespace {

using PR_MathD3DXTest = PR_MathFixture;

// The comparisons below run over 4 x 4 elements. Equal sizes make sure that neither type holds
// more than the other.
static_assert(sizeof(PR_Matrix) == sizeof(D3DXMATRIX));

D3DXMATRIX AsD3DX(const PR_Matrix& m) {
  D3DXMATRIX d;
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 4; k++) d.m[i][k] = m.m[i][k];
  }
  return d;
}

// A tolerance of 0 asks for equal values. That suits the transpose, which moves elements without
// calculating.
void ExpectNear(const PR_Matrix& a, const D3DXMATRIX& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 4; k++) EXPECT_NEAR(a.m[i][k], b.m[i][k], tolerance) << "element " << i << k;
  }
}

// The uneven scale keeps the inverse from being just the transpose of the 3x3 part. s must not be
// zero. The translation is written into row 3 last, so neither rotation nor scale changes it.
PR_Matrix Placement(float ax, float ay, float az, float s, float tx) {
  PR_Matrix r, scale, m;
  PR_MakeRotationMatrix(&r, ax, ay, az);
  PR_MakeScaleMatrix(&scale, s, 1 / s, 1);
  PR_MultiplyMatrix(&r, &scale, &m);
  m.m[3][0] = tx, m.m[3][1] = -tx, m.m[3][2] = 0.5f;
  return m;
}

const float kDegrees = 3.14159265f / 180;

}  // namespace

TEST_F(PR_MathD3DXTest, ProductAndTransposeMatchD3DX) {
  const PR_Matrix a = Placement(10, 20, 30, 2, 1), b = Placement(-40, 5, 60, 0.5f, -3);
  PR_Matrix out;
  PR_MultiplyMatrix(&a, &b, &out);
  D3DXMATRIX da = AsD3DX(a), db = AsD3DX(b), expected;
  // PR_MultiplyMatrix(&a, &b) applies b first, hence the swapped arguments here.
  D3DXMatrixMultiply(&expected, &db, &da);  // D3DX's product applies its first matrix first
  ExpectNear(out, expected, 1e-5f);
  PR_TransposeMatrix(&a, &out);
  D3DXMatrixTranspose(&expected, &da);
  ExpectNear(out, expected, 0);
}

TEST_F(PR_MathD3DXTest, RotationsAndInversesMatchD3DX) {
  // Turns about a single axis check the signs, and the mixed ones check the order of the axes.
  struct Angles {
    float x, y, z;
  } cases[] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, -50, 70}, {200, 10, -120}};
  for (const Angles& c : cases) {
    PR_Matrix m;
    PR_MakeRotationMatrix(&m, c.x, c.y, c.z);
    D3DXMATRIX x, y, z, expected;
    D3DXMatrixRotationX(&x, c.x * kDegrees);
    D3DXMatrixRotationY(&y, c.y * kDegrees);
    D3DXMatrixRotationZ(&z, c.z * kDegrees);
    // The expected matrix turns about x, then y, then z. The library takes degrees and D3DX
    // radians.
    D3DXMatrixMultiply(&expected, &x, &y);
    D3DXMatrixMultiply(&expected, &expected, &z);
    ExpectNear(m, expected, 1e-5f);

    PR_Matrix placed = Placement(c.x, c.y, c.z, 2, 4), inverse;
    PR_InvertMatrix(&placed, &inverse);
    D3DXMATRIX d = AsD3DX(placed);
    D3DXMatrixInverse(&expected, nullptr, &d);
    ExpectNear(inverse, expected, 1e-5f);
  }
}

TEST_F(PR_MathD3DXTest, SlerpMatchesD3DXOnTheShortArc) {
  D3DXQUATERNION p, q, expected;
  D3DXVECTOR3 axis1(1, 2, 3), axis2(-1, 0, 2);
  D3DXQuaternionRotationAxis(&p, &axis1, 0.4f);
  // The two rotations have a positive dot product, about 0.74, so they already lie on the short
  // arc and neither needs its sign changed.
  D3DXQuaternionRotationAxis(&q, &axis2, 1.7f);
  // At 0 and 1 the result must be the two inputs themselves.
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    PR_Quaternion a = {p.x, p.y, p.z, p.w}, b = {q.x, q.y, q.z, q.w}, out;
    PR_QuaternionSlerp(&out, &a, &b, t, 0);
    D3DXQuaternionSlerp(&expected, &p, &q, t);
    EXPECT_NEAR(out.x, expected.x, 1e-5f) << t;
    EXPECT_NEAR(out.y, expected.y, 1e-5f);
    EXPECT_NEAR(out.z, expected.z, 1e-5f);
    EXPECT_NEAR(out.w, expected.w, 1e-5f);
  }
}
