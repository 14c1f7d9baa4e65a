// Quaternions: their matrices agree with the matrix rotations and products,
// matrices come back as the same turn (half turns too), and the inverse,
// log and exp, lerp, slerp, squad and Hermite blends keep their ends and
// degenerate cases. The world's and the 3D library's quaternions agree.
#include "MpTestSupport.h"
#include "PR_Math.h"

#include <cmath>

namespace {

// Angles are in radians, one per axis: Turn(0, 0, kPi / 2) is (0, 0, sin 45, cos 45), since a
// quaternion holds half the turn's angle.
MpQuaternion Turn(float ax, float ay, float az) {
  MpQuaternion q;
  MpQuaternionFromEuler(ax, ay, az, &q);
  return q;
}

MpMatrix43 MatrixOf(const MpQuaternion& q) {
  MpMatrix43 m;
  MpQuaternionToMatrix43(&q, &m);
  return m;
}

// The same turn: q or -q.
void ExpectSameTurn(const MpQuaternion& a, const MpQuaternion& b, float tolerance = 1e-5f) {
  // A negative dot product means the two lie on opposite sides, so b is negated before the
  // components are compared.
  float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
  ExpectNear(a, {sign * b.x, sign * b.y, sign * b.z, sign * b.w}, tolerance);
}

// Later tests pick entries by index as well as looping, so reordering them changes which ends and
// control turns the slerp and squad tests use.
const MpQuaternion kTurns[] = {
    Turn(0.3f, -0.7f, 1.1f), Turn(2.5f, 1.2f, -2.9f), Turn(0, 0, 0.2f), Turn(-1, 0.5f, 0), Turn(3.0f, 0.1f, 0.1f),
};

}  // namespace

TEST(MpQuaternionTest, EulerAnglesBuildTheMatrixTurn) {
  ExpectNear(Turn(0, 0, 0), {0, 0, 0, 1}, 0);
  ExpectNear(Turn(kPi, 0, 0), {1, 0, 0, 0}, 0);  // cos(pi/2) snaps to 0

  struct Angles {
    float x, y, z;
  } cases[] = {{0.3f, -0.7f, 1.1f}, {2.5f, 1.2f, -2.9f}, {0, 0.4f, 0}, {-1, 0, 0}};
  for (const Angles& c : cases) {
    MpMatrix43 m;
    MpMatrix43FromEulerAngles(c.x, c.y, c.z, &m);
    ExpectNear(MatrixOf(Turn(c.x, c.y, c.z)), m, 1e-5f);
    float ax, ay, az, bx, by, bz;
    MpQuaternion q = Turn(c.x, c.y, c.z);
    // The two extractions are compared with each other and not with the input angles, so the test
    // does not fix which triple must describe a turn.
    MpQuaternionToEulerAngles(&q, &ax, &ay, &az);
    MpMatrix43GetEulerAngles(&m, &bx, &by, &bz);
    EXPECT_NEAR(ax, bx, 1e-4f);
    EXPECT_NEAR(ay, by, 1e-4f);
    EXPECT_NEAR(az, bz, 1e-4f);
  }
}

TEST(MpQuaternionTest, SingleAxisTurnsGiveTheAxisRotationMatrices) {
  const float a = 0.9f;
  MpMatrix43 expected;
  MpMatrix43RotationX(a, &expected);
  // Half the angle goes into the quaternion: a = 0.9 gives sin 0.45 = 0.435 and cos 0.45 = 0.900,
  // and the matrix must turn by the full 0.9.
  ExpectNear(MatrixOf({std::sin(a / 2), 0, 0, std::cos(a / 2)}), expected);
  MpMatrix43RotationY(a, &expected);
  ExpectNear(MatrixOf({0, std::sin(a / 2), 0, std::cos(a / 2)}), expected);
  MpMatrix43RotationZ(a, &expected);
  ExpectNear(MatrixOf({0, 0, std::sin(a / 2), std::cos(a / 2)}), expected);
  // MatrixOf sets nothing in the matrix beforehand, so the conversion has to write the translation
  // itself.
  ExpectNear(MatrixOf({0.00000001f, 0, 0, 1}).translation, {0, 0, 0}, 0);
}

TEST(MpQuaternionTest, TheMatrixOfAProductIsTheProductOfTheMatrices) {
  for (const MpQuaternion& a : kTurns) {
    for (const MpQuaternion& b : kTurns) {
      MpQuaternion ab, inPlace = a;
      // The operands go in the same order as in the matrix product below; turns about different
      // axes do not commute, so a swapped order would fail.
      MpQuaternionMultiply(&a, &b, &ab);
      MpMatrix43 ma = MatrixOf(a), mb = MatrixOf(b), expected;
      MpMatrix43Multiply(&ma, &mb, &expected);
      ExpectNear(MatrixOf(ab), expected, 1e-4f);
      // The output is also the first operand. Writing a component before all the reads are done
      // would spoil the rest, hence the exact comparison with ab.
      MpQuaternionMultiply(&inPlace, &b, &inPlace);
      ExpectNear(inPlace, ab, 0);
    }
  }
  MpQuaternion tiny = {0.000001f, 0, 0, 1}, one = {0, 0, 0, 1}, out;
  MpQuaternionMultiply(&tiny, &one, &out);
  EXPECT_EQ(out.x, 0);  // snapped
}

TEST(MpQuaternionTest, MatricesComeBackAsTheSameTurn) {
  for (const MpQuaternion& q : kTurns) {
    MpMatrix43 m = MatrixOf(q);
    MpMatrix33 part;
    MpMatrix43To33(&m, &part);
    MpQuaternion back;
    MpQuaternionFromMatrix33(&part, &back);
    // Both q and -q give this matrix, so the sign cannot be recovered and either is accepted.
    ExpectSameTurn(back, q);
  }
  // Half turns have a trace of -1 and take the diagonal branch.
  const MpVector3D axes[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}};
  for (const MpVector3D& axis : axes) {
    MpMatrix33 m;
    MpMatrix33AxisRotation(&axis, kPi, &m);
    MpQuaternion back;
    MpQuaternionFromMatrix33(&m, &back);
    ExpectSameTurn(back, {axis.x, axis.y, axis.z, 0}, 1e-5f);
  }
  // A scaled matrix still gives a unit quaternion.
  MpMatrix33 scaled = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  MpQuaternion back;
  MpQuaternionFromMatrix33(&scaled, &back);
  ExpectNear(back, {0, 0, 0, 1});
}

TEST(MpQuaternionTest, InversesUndoTheTurnAndTinyOnesAreConjugates) {
  // Squared length 1e-6: dividing by it would give w = 1000, but the value must come back as it
  // is.
  MpQuaternion tiny = {0, 0, 0, 0.001f}, out;
  MpQuaternionInverse(&tiny, &out);
  ExpectNear(out, {0, 0, 0, 0.001f}, 0);
  MpQuaternion skew = {0.001f, 0.002f, 0, 0.001f};  // squared length 6e-6
  MpQuaternionInverse(&skew, &out);
  ExpectNear(out, {-0.001f, -0.002f, 0, 0.001f}, 0);

  for (const MpQuaternion& q : kTurns) {
    // At length 2 the conjugate alone would give a product with w = 4; only dividing by the
    // squared length, 4, brings it to 1.
    MpQuaternion doubled = {2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w}, inverse, product;
    MpQuaternionInverse(&doubled, &inverse);
    MpQuaternionMultiply(&doubled, &inverse, &product);
    ExpectNear(product, {0, 0, 0, 1});
    // Overwrites doubled, so it has to follow the product that still needs the original.
    MpQuaternionInvertSelf(&doubled);
    ExpectNear(doubled, inverse, 0);
    MpQuaternion conjugate;
    MpQuaternionConjugate(&q, &conjugate);
    ExpectNear(conjugate, {-q.x, -q.y, -q.z, q.w}, 0);
  }
}

TEST(MpQuaternionTest, LogAndExpAreInverse) {
  MpQuaternion identity = {0, 0, 0, 1}, out;
  MpQuaternionLog(&identity, &out);
  ExpectNear(out, {0, 0, 0, 0}, 0);
  MpVector3D zero = {0, 0, 0};
  MpQuaternionExp(&zero, &out);
  ExpectNear(out, {0, 0, 0, 1}, 0);
  MpVector3D small = {0.000005f, 0, 0};  // below the epsilon: factor 1, then snapped
  MpQuaternionExp(&small, &out);
  ExpectNear(out, {0, 0, 0, 1}, 0);

  MpQuaternion quarter = Turn(kPi / 2, 0, 0);  // (sin 45, 0, 0, cos 45)
  MpQuaternionLog(&quarter, &out);
  // The log is the axis times half the angle, so a turn of pi/2 about x gives pi/4.
  ExpectNear(out, {kPi / 4, 0, 0, 0});
  for (const MpQuaternion& q : kTurns) {
    MpQuaternion log, back;
    MpQuaternionLog(&q, &log);
    // With w exactly 0 the other three components carry everything, and they can go to the
    // exponential as a vector.
    EXPECT_EQ(log.w, 0);
    MpVector3D v = {log.x, log.y, log.z};
    MpQuaternionExp(&v, &back);
    // Compared directly and not as the same turn: the round trip must keep the sign of q as well.
    ExpectNear(back, q, 2e-5f);
  }
}

TEST(MpQuaternionTest, SlerpKeepsItsEndsAndTakesTheShortArc) {
  const MpQuaternion a = Turn(0, 0, 0), b = Turn(0, 0, kPi / 2), half = Turn(0, 0, kPi / 4);
  struct Case {
    float t;
    MpQuaternion out;
  } cases[] = {{0, a}, {0.5f, half}, {1, b}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    MpQuaternion out;
    MpQuaternionSlerp(&a, &b, c.t, &out);
    ExpectNear(out, c.out);
  }
  for (const MpQuaternion& q : kTurns) {
    MpQuaternion negated = {-q.x, -q.y, -q.z, -q.w}, out;
    // Without turning one end round, the halves would cancel to zero: 0.5 q - 0.5 q.
    MpQuaternionSlerp(&q, &negated, 0.5f, &out);
    ExpectNear(out, q);
    MpQuaternionSlerp(&q, &kTurns[0], 1, &out);
    // Taking the short arc may negate the far end, so at t = 1 only the turn is fixed, not the
    // sign.
    ExpectSameTurn(out, kTurns[0]);
  }
  // Within 0.00001 of each other the weights are linear: (1 - t) a + t b.
  MpQuaternion p = {0, 0, 0.003f, 1}, q = {0, 0, 0.004f, 1}, out;
  MpQuaternionSlerp(&p, &q, 0.25f, &out);
  EXPECT_FLOAT_EQ(out.z, 0.75f * 0.003f + 0.25f * 0.004f);
  EXPECT_FLOAT_EQ(out.w, 1);
  // Lerp also turns b round and does not normalise.
  MpQuaternion opposite = {-b.x, -b.y, -b.z, -b.w};
  // The expected result is (0, 0, 0.354, 0.854), whose length is 0.924 and not 1.
  MpQuaternionLerp(&a, &opposite, 0.5f, &out);
  ExpectNear(out, {0.5f * b.x, 0.5f * b.y, 0.5f * b.z, 0.5f + 0.5f * b.w});
}

TEST(MpQuaternionTest, SquadAndHermiteMeetTheirEnds) {
  const MpQuaternion& q0 = kTurns[0];
  const MpQuaternion& q1 = kTurns[2];
  const MpQuaternion& a0 = kTurns[1];
  const MpQuaternion& a1 = kTurns[3];
  MpQuaternion out;
  MpQuaternionSquad(&q0, &q1, &a0, &a1, 0, &out);
  ExpectNear(out, q0);
  MpQuaternionSquad(&q0, &q1, &a0, &a1, 1, &out);
  ExpectSameTurn(out, q1);
  MpQuaternion ends, inner, expected;
  MpQuaternionSlerp(&q0, &q1, 0.3f, &ends);
  MpQuaternionSlerp(&a0, &a1, 0.3f, &inner);
  // The outer blend's weight is 2t(1 - t), here 0.42. It is 0 at both t = 0 and t = 1, so the
  // control turns a0 and a1 drop out at the ends.
  MpQuaternionSlerp(&ends, &inner, 2 * 0.3f * 0.7f, &expected);
  MpQuaternionSquad(&q0, &q1, &a0, &a1, 0.3f, &out);
  ExpectNear(out, expected, 0);

  MpQuaternion doubled = {2 * q0.x, 2 * q0.y, 2 * q0.z, 2 * q0.w}, zero = {0, 0, 0, 0};
  MpQuaternionHermite(&doubled, &q1, &zero, &zero, 0, &out);
  ExpectNear(out, q0);  // normalised
  MpQuaternionHermite(&q0, &q1, &zero, &zero, 1, &out);
  ExpectNear(out, q1);
  MpQuaternion tangent = {0.001f, 0, 0, 0};
  // With both ends zero only the first tangent counts. Its weight t^3 - 2t^2 + t is 0.125 at t =
  // 0.5, which gives x = 0.000125.
  MpQuaternionHermite(&zero, &zero, &tangent, &zero, 0.5f, &out);  // too short to normalise: kept
  ExpectNear(out, {0.000125f, 0, 0, 0}, 1e-9f);
  // With real tangents only the unit length is checked, not the blended value.
  MpQuaternionHermite(&q0, &q1, &a0, &a1, 0.5f, &out);
  EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1, 1e-5f);
}

TEST(MpQuaternionTest, TheWorldAndTheLibraryAgree) {
  // A device started by an earlier test filled the table: put back what was
  // there, since emptying it makes the next device call end the program.
  const PR_MathTable before = PR_Math;
  PR_InitializeMathTable();
  for (const MpQuaternion& q : kTurns) {
    PR_Quaternion p = {q.x, q.y, q.z, q.w};
    PR_Matrix library;
    PR_QuaternionToMatrix(&p, &library);
    MpMatrix43 world = MatrixOf(q);
    // Row i of the library's matrix must match right, up and at in that order, with no transpose
    // between the two; the translation is not compared.
    const MpVector3D* rows[3] = {&world.right, &world.up, &world.at};
    for (int i = 0; i < 3; i++) ExpectNear({library.m[i][0], library.m[i][1], library.m[i][2]}, *rows[i], 1e-5f);

    MpQuaternion slerped;
    MpQuaternionSlerp(&q, &kTurns[1], 0.3f, &slerped);
    PR_Quaternion other = {kTurns[1].x, kTurns[1].y, kTurns[1].z, kTurns[1].w}, out;
    PR_QuaternionSlerp(&out, &p, &other, 0.3f, 0);
    // No sign is allowed for, so both slerps must settle on the same one of q and -q. When q is
    // kTurns[1] itself, the two ends coincide.
    ExpectNear({out.x, out.y, out.z, out.w}, slerped, 1e-5f);
  }
  // Has to stay after the last library call in the loop, which runs with the table filled above.
  PR_Math = before;
}
