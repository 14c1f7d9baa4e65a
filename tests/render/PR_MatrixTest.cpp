// The library's matrices: builders, the product's order (B first, then A),
// transpose, the shared point, re-orthonormalisation, the affine inverse
// with its singular case, Euler extraction and angles.
#include "PR_SegmentState.h"
#include "PR_TestSupport.h"

#include <cmath>

namespace {

using PR_MatrixTest = PR_MathFixture;

struct Point {
  float x, y, z;
};

// The point travels through the global PR_SharedPoint, which the library transforms in place, so
// each call overwrites the last result. Returning a copy is what lets calls nest, as in Apply(p,
// Apply(q, x)).
Point Apply(const PR_Matrix& m, Point p) {
  PR_SharedPoint[0] = p.x, PR_SharedPoint[1] = p.y, PR_SharedPoint[2] = p.z;
  PR_TransformPoint(&m);
  return {PR_SharedPoint[0], PR_SharedPoint[1], PR_SharedPoint[2]};
}

// The default tolerance absorbs rounding from sines and cosines. Callers pass 0 where the inputs
// are small whole numbers and the result must be exact.
void ExpectNear(Point a, Point b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << "x";
  EXPECT_NEAR(a.y, b.y, tolerance) << "y";
  EXPECT_NEAR(a.z, b.z, tolerance) << "z";
}

// Rotation, uneven scale and translation: scale, then turn, then move.
PR_Matrix Placement(float ax, float ay, float az, float s, float tx) {
  PR_Matrix r, scale, move, m;
  PR_MakeRotationMatrix(&r, ax, ay, az);
  PR_MakeScaleMatrix(&scale, s, 1 / s, 2 * s);
  PR_MakeTranslationMatrix(&move, tx, -tx, 2 * tx);
  // The product applies its second argument first, so this scales and then turns. The next call
  // writes into its own input m, which the library's product has to allow. s must not be 0: the
  // scales s, 1 / s and 2 * s multiply to 2 * s, so any other s leaves a matrix that can be
  // inverted. Placement(0, 0, 0, 3, 7) takes (1, 1, 1) to (10, -6.67, 20).
  PR_MultiplyMatrix(&r, &scale, &m);
  PR_MultiplyMatrix(&move, &m, &m);
  return m;
}

}  // namespace

TEST_F(PR_MatrixTest, BuildersAndRotationSigns) {
  PR_Matrix m;
  PR_ClearMatrix(&m);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i / 4][i % 4], 0);
  EXPECT_EQ(PR_MakeTranslationMatrix(&m, 1, 2, 3), &m);
  ExpectNear(Apply(m, {1, 1, 1}), {2, 3, 4}, 0);
  PR_MakeScaleMatrix(&m, 2, 3, 4);
  ExpectNear(Apply(m, {1, 1, 1}), {2, 3, 4}, 0);

  // The single-axis rows fix the sign of each turn, and the last two fix the order x, y, z. In the
  // final row (0, 0, 1) goes to (1, 0, 0) about y and then to (0, 1, 0) about z; with z first the
  // point would end at (1, 0, 0).
  struct Case {
    float ax, ay, az;
    Point p, out;
  } cases[] = {
      {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
      {0, 90, 0, {0, 0, 1}, {1, 0, 0}},
      {90, 90, 0, {0, 1, 0}, {1, 0, 0}},  // about x first: (0, 0, 1), then about y
      {0, 90, 90, {0, 0, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    PR_MakeRotationMatrix(&m, c.ax, c.ay, c.az);
    ExpectNear(Apply(m, c.p), c.out);
  }
}

TEST_F(PR_MatrixTest, TheProductAppliesBFirstAndMayWriteIntoEitherInput) {
  PR_Matrix a, b, out;
  PR_MakeTranslationMatrix(&a, 1, 0, 0);
  PR_MakeScaleMatrix(&b, 2, 2, 2);
  PR_MultiplyMatrix(&a, &b, &out);
  // Moving first would give (1 + 1) * 2 = 4 instead of 1 * 2 + 1 = 3.
  ExpectNear(Apply(out, {1, 0, 0}), {3, 0, 0});  // scaled, then moved

  const PR_Matrix p = Placement(10, 20, 30, 2, 1), q = Placement(-40, 5, 60, 0.5f, -3);
  PR_MultiplyMatrix(&p, &q, &out);
  for (Point x : {Point{1, 2, 3}, Point{-1, 0, 0.5f}}) ExpectNear(Apply(out, x), Apply(p, Apply(q, x)), 1e-4f);
  // p and q stay untouched as references, so the copies take the overwriting. The tolerance of 0
  // below demands the same elements as the product with a separate output; a product that read
  // elements it had already written would differ.
  PR_Matrix intoA = p, intoB = q;
  PR_MultiplyMatrix(&intoA, &q, &intoA);
  PR_MultiplyMatrix(&p, &intoB, &intoB);
  ExpectNear(intoA, out, 0);
  ExpectNear(intoB, out, 0);
}

TEST_F(PR_MatrixTest, TransposeSwapsRowsAndColumns) {
  PR_Matrix m, t;
  for (int i = 0; i < 16; i++) m.m[i / 4][i % 4] = float(i);
  PR_TransposeMatrix(&m, &t);
  for (int i = 0; i < 16; i++) EXPECT_EQ(t.m[i % 4][i / 4], float(i));
  // Transposing in place must undo the first transpose, so swapped pairs may not be overwritten
  // before both are read.
  PR_TransposeMatrix(&t, &t);
  ExpectNear(t, m, 0);
}

TEST_F(PR_MatrixTest, InverseTimesMatrixIsTheIdentityAndSingularGivesTheIdentity) {
  // The inverse is checked on both sides, with uneven scale and translation present, so a
  // transposed rotation alone would not pass.
  for (const PR_Matrix& m : {Placement(10, 20, 30, 2, 1), Placement(-40, 5, 60, 0.5f, -3), Placement(0, 0, 0, 3, 7)}) {
    PR_Matrix inverse, product;
    PR_InvertMatrix(&m, &inverse);
    PR_MultiplyMatrix(&m, &inverse, &product);
    ExpectNear(product, Identity(), 1e-5f);
    PR_MultiplyMatrix(&inverse, &m, &product);
    ExpectNear(product, Identity(), 1e-4f);
  }
  // A y scale of 0 makes the determinant 1 * 0 * 1 = 0. The 5 in the translation row shows that
  // the fallback is the whole identity, with no translation carried over.
  PR_Matrix flat, inverse;
  PR_MakeScaleMatrix(&flat, 1, 0, 1);
  flat.m[3][0] = 5;
  PR_InvertMatrix(&flat, &inverse);
  ExpectNear(inverse, Identity(), 0);
}

TEST_F(PR_MatrixTest, OrthonormalizeRebuildsTheAxesFromTheColumns) {
  PR_SegmentState state = {};
  PR_MakeIdentityMatrix(&state.rotation);
  // Columns k0 = (5, 5, 5), k1 = (0, 3, 0), k2 = (0, 0, 2); translation kept.
  for (int r = 0; r < 3; r++) state.rotation.m[r][0] = 5;
  // k0 leans away from the x axis, yet the expected x axis is (1, 0, 0). That is the direction of
  // k1 x k2 = (6, 0, 0), so the skew in k0 must not reach the result.
  state.rotation.m[1][1] = 3, state.rotation.m[2][2] = 2, state.rotation.m[3][0] = 9;
  PR_OrthonormalizeState(&state);
  PR_Matrix expected = Identity();
  expected.m[3][0] = 9;
  ExpectNear(state.rotation, expected, 1e-6f);

  PR_Matrix rotation;
  PR_MakeRotationMatrix(&rotation, 30, -50, 70);
  state.rotation = rotation;
  // Stretching two columns changes their lengths but not their directions, so the original
  // rotation must come back.
  for (int r = 0; r < 3; r++) state.rotation.m[r][1] *= 1.01f, state.rotation.m[r][2] *= 0.98f;
  PR_OrthonormalizeState(&state);
  ExpectNear(state.rotation, rotation, 1e-6f);
}

TEST_F(PR_MatrixTest, EulerAnglesAndAngles) {
  const float identity[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}};
  // Starting at 9 proves that the zeros below were written. The fourth row of 5s stands where the
  // translation is and must not affect the angles.
  float x = 9, y = 9, z = 9;
  PR_MatrixToEuler(identity, &x, &y, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  // m10 = sin z, m00 = cos z for a turn about z alone.
  const float turned[4][3] = {{0.6f, -0.8f, 0}, {0.8f, 0.6f, 0}, {0, 0, 1}, {0, 0, 0}};
  // These angles are in radians (here about 0.927), while PR_MakeRotationMatrix takes degrees.
  PR_MatrixToEuler(turned, &x, &y, &z);
  EXPECT_FLOAT_EQ(z, std::atan2(0.8f, 0.6f));
  EXPECT_EQ(x, 0);
  // With m00 and m10 zero the x angle comes from m12 and m11, z is 0.
  const float upright[4][3] = {{0, 0, -1}, {0, 0.6f, -0.8f}, {1, 0, 0}, {0, 0, 0}};
  // z still holds 0.927 from the call before, so the check for 0 shows that this branch writes it
  // too. x comes out as atan2(0.8, 0.6), with the sign of m12 turned, and y as minus a quarter
  // turn.
  PR_MatrixToEuler(upright, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, std::atan2(0.8f, 0.6f));
  EXPECT_FLOAT_EQ(y, std::atan2(-1.0f, 0.0f));
  EXPECT_EQ(z, 0);

  // The result is in degrees. In the second call the steps are -1 and 1, and the expected angle is
  // -45, not the 135 that atan2(1, -1) would give.
  EXPECT_NEAR(PR_GetAngle(0, 0, 1, 1), 45, 1e-4f);
  EXPECT_NEAR(PR_GetAngle(2, 1, 1, 2), -45, 1e-4f);
}
