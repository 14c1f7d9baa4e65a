// The library's quaternions: the product snaps its inputs, matrices of unit
// and non-unit quaternions, matrix and quaternion round trips (half turns
// too), and slerp's ends, short way and extra spins.
#include "PR_TestSupport.h"

#include <cmath>

namespace {

using PR_QuaternionTest = PR_MathFixture;

PR_Quaternion AxisAngle(float x, float y, float z, float angle) {
  PR_Quaternion q;
  PR_QuaternionFromAxisAngle(&q, x, y, z, angle);
  return q;
}

PR_Matrix MatrixOf(PR_Quaternion q) {
  PR_Matrix m;
  PR_QuaternionToMatrix(&q, &m);
  return m;
}

const float kPi = 3.14159265f;

}  // namespace

TEST_F(PR_QuaternionTest, MatricesOfQuaternions) {
  ExpectNear(MatrixOf({0, 0, 0, 1}), Identity(), 0);
  ExpectNear(MatrixOf({0, 0, 0, 0}), Identity(), 0);  // no length: the identity
  const PR_Quaternion q = AxisAngle(1, 2, -2, 1.1f);
  PR_Matrix unit = MatrixOf(q);
  ExpectNear(MatrixOf({3 * q.x, 3 * q.y, 3 * q.z, 3 * q.w}), unit);  // the length is divided out
  // A turn about x by a: rows (1, 0, 0), (0, cos, -sin), (0, sin, cos).
  PR_Matrix x = MatrixOf(AxisAngle(1, 0, 0, 0.5f));
  EXPECT_FLOAT_EQ(x.m[1][2], -std::sin(0.5f));
  EXPECT_FLOAT_EQ(x.m[2][1], std::sin(0.5f));
  EXPECT_EQ(x.m[3][3], 1);
  EXPECT_EQ(x.m[0][3], 0);
}

TEST_F(PR_QuaternionTest, TheProductSnapsItsInputsAndMatchesTheMatrices) {
  PR_Quaternion a = {0.0000005f, 0, 0, 1}, b = {0, 0, 0.5f, 0.8660254f}, out;
  PR_QuaternionMultiply(&out, &a, &b);
  EXPECT_EQ(a.x, 0);  // snapped in place
  ExpectNear(out, b, 0);

  const PR_Quaternion turns[] = {AxisAngle(1, 0, 0, 0.7f), AxisAngle(0, 1, 1, -1.3f), AxisAngle(3, -1, 2, 2.9f)};
  for (PR_Quaternion p : turns) {
    for (PR_Quaternion q : turns) {
      PR_Quaternion pq;
      PR_QuaternionMultiply(&pq, &p, &q);
      // The matrix of p (x) q turns by p's matrix first: the library's
      // product takes the first-applied matrix second.
      PR_Matrix mp = MatrixOf(p), mq = MatrixOf(q), expected;
      PR_MultiplyMatrix(&mq, &mp, &expected);
      ExpectNear(MatrixOf(pq), expected, 1e-5f);
      PR_Quaternion inPlace = p;
      PR_QuaternionMultiply(&inPlace, &inPlace, &q);
      ExpectNear(inPlace, pq, 0);
    }
  }
}

TEST_F(PR_QuaternionTest, MatricesComeBackAsTheSameQuaternion) {
  PR_Quaternion q;
  PR_Matrix identity = Identity();
  PR_MatrixToQuaternion(&identity, &q);
  ExpectNear(q, {0, 0, 0, 1}, 0);

  const PR_Quaternion turns[] = {AxisAngle(1, 0, 0, 0.7f), AxisAngle(0, 1, 1, -1.3f), AxisAngle(3, -1, 2, 2.9f),
                                 AxisAngle(0, 0, 1, 0.05f)};
  for (const PR_Quaternion& turn : turns) {
    PR_Matrix m = MatrixOf(turn);
    PR_MatrixToQuaternion(&m, &q);
    float sign = turn.w < 0 ? -1.0f : 1.0f;  // the result has w >= 0
    ExpectNear(q, {sign * turn.x, sign * turn.y, sign * turn.z, sign * turn.w}, 2e-5f);
  }
  // A half turn has no skew part to take the axis from.
  PR_Matrix half = Identity();
  half.m[0][0] = -1, half.m[2][2] = -1;  // about y
  PR_MatrixToQuaternion(&half, &q);
  EXPECT_NEAR(std::fabs(q.y), 1, 1e-6f);
  EXPECT_EQ(q.z, 0);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.w, 0);
}

TEST_F(PR_QuaternionTest, SlerpKeepsItsEndsTakesTheShortWayAndSpins) {
  PR_Quaternion a = AxisAngle(0, 0, 1, 0), b = AxisAngle(0, 0, 1, kPi / 2), out;
  struct Case {
    float t;
    PR_Quaternion out;
  } cases[] = {{0, a}, {0.5f, AxisAngle(0, 0, 1, kPi / 4)}, {1, b}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    PR_QuaternionSlerp(&out, &a, &b, c.t, 0);
    ExpectNear(out, c.out);
  }
  // With a negated end the weights turn round and the rotation is the same.
  PR_Quaternion negated = {-b.x, -b.y, -b.z, -b.w};
  PR_QuaternionSlerp(&out, &a, &negated, 0.5f, 0);
  ExpectNear(out, AxisAngle(0, 0, 1, kPi / 4));
  PR_Quaternion q = AxisAngle(1, 1, 0, 1), minusQ = {-q.x, -q.y, -q.z, -q.w};
  PR_QuaternionSlerp(&out, &q, &minusQ, 0.5f, 0);
  ExpectNear(out, q);
  // One extra spin: the end arrives as -b (the same turn) after a full turn more.
  PR_QuaternionSlerp(&out, &a, &b, 1, 1);
  ExpectNear(out, negated, 1e-5f);
  PR_QuaternionSlerp(&out, &a, &b, 0, 1);
  ExpectNear(out, a, 1e-5f);
  PR_QuaternionSlerp(&out, &a, &b, 0.5f, 1);
  ExpectNear(out, AxisAngle(0, 0, 1, kPi / 4 + kPi), 1e-5f);
}
