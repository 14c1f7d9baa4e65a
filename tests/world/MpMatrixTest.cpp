// Matrices: rotation signs, products (in place and separate), inverses and
// their singular case, axes and scale, the 4x4 divide by w, conversions,
// Euler angles, frames from at and up, and the matrix stacks. The 4x4 and
// 3x3 forms are checked against the 4x3 form they share their rules with.
#include "MpMatrixStack.h"
#include "MpTestSupport.h"

#include <cmath>
#include <limits>

namespace {

// The point is passed by value, so the transform can write its result over its own input and the
// caller's point stays as it was.
MpVector3D Apply(const MpMatrix43& m, MpVector3D p) {
  MpMatrix43TransformPoint(&m, &p, &p);
  return p;
}

MpMatrix43 Identity43() {
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  return m;
}

// Uses the conversion that sets the corner [3][3] to 1. MpMatrix43To44 leaves it 0, and a matrix
// built that way would not match the affine 4x4 results compared with this one.
MpMatrix44 Wide(const MpMatrix43& m) {
  MpMatrix44 w;
  MpMatrix43ToMatrix44(&w, &m);
  return w;
}

// Drops the translation, so a comparison made through this says nothing about the translation row.
MpMatrix33 Part(const MpMatrix43& m) {
  MpMatrix33 r;
  MpMatrix43To33(&m, &r);
  return r;
}

// Well-conditioned placements: rotations, uneven scale, translations.
const MpMatrix43 kPlacements[] = {
    Placement(0.3f, -0.7f, 1.1f, {1, 1, 1}, {4, -2, 7}),
    Placement(2.0f, 0.4f, -2.5f, {2, 0.5f, 3}, {-1, 0, 0.25f}),
    Placement(0, 0, 0, {-1, 1, 1}, {0, 9, 0}),
    Placement(-1.2f, 1.3f, 0.1f, {0.1f, 10, 1}, {100, 200, -300}),
};

}  // namespace

// Points are row vectors, so the image of an axis is that axis' row. With a = 0.6, RotationZ takes
// (1, 0, 0) to about (0.825, -0.565, 0), while the axis rotation about z by the same angle gives
// (0.825, 0.565, 0).
TEST(MpMatrixTest, AxisRotationsTurnPointsByMinusTheAngleAndTheAxisRotationByPlus) {
  const float a = 0.6f, cs = std::cos(a), sn = std::sin(a);
  MpMatrix43 x, y, z, axis;
  MpMatrix43RotationX(a, &x);
  MpMatrix43RotationY(a, &y);
  MpMatrix43RotationZ(a, &z);
  struct Case {
    const MpMatrix43& m;
    MpVector3D p, out;
  } cases[] = {
      {z, {1, 0, 0}, {cs, -sn, 0}}, {z, {0, 1, 0}, {sn, cs, 0}},  {x, {0, 1, 0}, {0, cs, -sn}},
      {x, {0, 0, 1}, {0, sn, cs}},  {y, {1, 0, 0}, {cs, 0, sn}},  {y, {0, 0, 1}, {-sn, 0, cs}},
      {x, {1, 0, 0}, {1, 0, 0}},    {y, {0, 1, 0}, {0, 1, 0}},    {z, {0, 0, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) ExpectNear(Apply(c.m, c.p), c.out);

  const MpVector3D axes[3] = {{2, 0, 0}, {0, 0.5f, 0}, {0, 0, 3}};  // any length
  const MpMatrix43* single[3] = {&x, &y, &z};
  for (int i = 0; i < 3; i++) {
    // The two families turn in opposite senses, so the angle is negated here to make them meet.
    MpMatrix43AxisRotation(&axes[i], -a, &axis);
    ExpectNear(axis, *single[i]);
  }
  MpVector3D zAxis = {0, 0, 1};
  MpMatrix43AxisRotation(&zAxis, a, &axis);
  ExpectNear(Apply(axis, {1, 0, 0}), {cs, sn, 0});
  MpVector3D slanted = {1, 1, 1};
  // The direction of the cycle matters: x goes to y. With the opposite sign it would go to z.
  MpMatrix43AxisRotation(&slanted, 2 * kPi / 3, &axis);  // a third of a turn cycles the axes
  ExpectNear(Apply(axis, {1, 0, 0}), {0, 1, 0});
}

// The 4x3 result is the reference: it is widened or cut down and compared with what the other two
// kinds built from the same arguments. The rotation axis is not of unit length, so the three must
// also agree on normalising it.
TEST(MpMatrixTest, TheThreeKindsAgreeOnRotationsScalingAndFrames) {
  MpVector3D axis = {1, -2, 0.5f}, s = {2, 3, 4}, at = {1, 1, 0}, up = {0, 1, 0};
  for (int op = 0; op < 6; op++) {
    MpMatrix43 m4;
    MpMatrix44 m16;
    MpMatrix33 m9;
    switch (op) {
      case 0: MpMatrix43RotationX(0.4f, &m4), MpMatrix44RotationX(0.4f, &m16), MpMatrix33RotationX(0.4f, &m9); break;
      case 1: MpMatrix43RotationY(0.4f, &m4), MpMatrix44RotationY(0.4f, &m16), MpMatrix33RotationY(0.4f, &m9); break;
      case 2: MpMatrix43RotationZ(0.4f, &m4), MpMatrix44RotationZ(0.4f, &m16), MpMatrix33RotationZ(0.4f, &m9); break;
      case 3:
        MpMatrix43AxisRotation(&axis, 1, &m4), MpMatrix44AxisRotation(&axis, 1, &m16);
        MpMatrix33AxisRotation(&axis, 1, &m9);
        break;
      case 4: MpMatrix43Scaling(&m4, &s), MpMatrix44Scaling(&m16, &s), MpMatrix33Scaling(&m9, &s); break;
      // The at vector (1, 1, 0) is neither of unit length nor perpendicular to up, so the frame
      // has to be normalised and straightened: right is up x at = (0, 0, -1), and up becomes about
      // (-0.707, 0.707, 0).
      default:
        MpMatrix43FromAtUp(&m4, &at, &up), MpMatrix44FromAtUp(&m16, &at, &up), MpMatrix33FromAtUp(&m9, &at, &up);
    }
    // The builders must write the translation too, since m4 starts uninitialised. The 4x4
    // comparison below then covers the fourth row as well.
    ExpectNear(m4.translation, {0, 0, 0});
    ExpectNear(m16, Wide(m4));  // affine: fourth column (0, 0, 0, 1)
    ExpectNear(m9, Part(m4));
  }
}

// Transforming by ab must equal transforming by a and then by b. The tolerance is loose because
// the last placement moves by 200 and scales by 10: products reach the order of 2000, where
// neighbouring floats are already about 0.0001 apart.
TEST(MpMatrixTest, ProductsApplyTheFirstMatrixFirstAndMayWriteIntoEitherInput) {
  for (const MpMatrix43& a : kPlacements) {
    for (const MpMatrix43& b : kPlacements) {
      MpMatrix43 ab;
      MpMatrix43Multiply(&a, &b, &ab);
      for (MpVector3D p : {MpVector3D{1, 2, 3}, MpVector3D{-4, 0, 0.5f}}) {
        ExpectNear(Apply(ab, p), Apply(b, Apply(a, p)), 1e-3f);
      }
      // The copies keep the shared placements intact. One call writes over its left input and the
      // other over its right, because a product that stored rows too early could survive one and
      // spoil the other.
      MpMatrix43 intoA = a, intoB = b;
      MpMatrix43Multiply(&intoA, &b, &intoA);
      MpMatrix43Multiply(&a, &intoB, &intoB);
      // Compared exactly: aliasing may not change even the last bit of the result.
      EXPECT_EQ(intoA != ab, 0);
      EXPECT_EQ(intoB != ab, 0);

      MpMatrix44 wa = Wide(a), wb = Wide(b), wab;
      MpMatrix44Multiply(&wa, &wb, &wab);
      ExpectNear(wab, Wide(ab), 1e-3f);
      // The 4x4 form is tried with its output on the left input, and the 3x3 form below with its
      // output on the right.
      MpMatrix44Multiply(&wa, &wb, &wa);
      ExpectNear(wa, wab, 0);
      MpMatrix33 pa = Part(a), pb = Part(b), pab;
      MpMatrix33Multiply(&pa, &pb, &pab);
      ExpectNear(pab, Part(ab), 1e-3f);
      MpMatrix33Multiply(&pa, &pb, &pb);
      ExpectNear(pb, pab, 0);
    }
  }
}

// The first matrix maps p to 2p + (4, 0, 0), so its inverse is p/2 - (2, 0, 0): the translation is
// negated and also scaled by the inverse axes, -4 * 0.5 = -2.
TEST(MpMatrixTest, InverseTimesMatrixIsTheIdentity) {
  MpMatrix43 m = Identity43();
  m.right.x = m.up.y = m.at.z = 2;
  m.translation = {4, 0, 0};
  MpMatrix43 inverse, product;
  MpMatrix43Invert(&m, &inverse);
  MpMatrix43 expected = Identity43();
  expected.right.x = expected.up.y = expected.at.z = 0.5f;
  expected.translation = {-2, 0, 0};
  ExpectNear(inverse, expected);

  for (const MpMatrix43& a : kPlacements) {
    MpMatrix43Invert(&a, &inverse);
    MpMatrix43Multiply(&inverse, &a, &product);
    ExpectNear(product, Identity43(), 1e-4f);
    // This order gets a wider tolerance. It sends the translation through the inverse axes, and
    // with a scale of 0.1 these multiply by 10, so terms in the thousands may have to cancel to
    // zero.
    MpMatrix43Multiply(&a, &inverse, &product);
    ExpectNear(product, Identity43(), 1e-3f);
    MpMatrix43 inPlace = a;
    MpMatrix43Invert(&inPlace, &inPlace);
    EXPECT_EQ(inPlace != inverse, 0);

    MpMatrix44 wide = Wide(a), wideInverse;
    MpMatrix44Invert(&wide, &wideInverse);
    // Comparing with the widened inverse also requires the 4x4 inverse to keep its fourth column
    // at (0, 0, 0, 1).
    ExpectNear(wideInverse, Wide(inverse), 1e-4f);
    MpMatrix33 part = Part(a), partInverse;
    MpMatrix33Invert(&part, &partInverse);
    // The axis rows of an inverse do not depend on the translation, so the 3x3 inverse must equal
    // the 3x3 part of the 4x3 one.
    ExpectNear(partInverse, Part(inverse), 1e-5f);
  }
}

TEST(MpMatrixTest, ASingularInverseIsNonFiniteUntilItsNaNsAreCleared) {
  MpMatrix43 flat = Placement(0.3f, 0.2f, 0.1f, {1, 0, 1}, {1, 2, 3});  // no extent along up
  MpMatrix43 inverse;
  MpMatrix43Invert(&flat, &inverse);
  // Reads the matrix as twelve consecutive floats from right.x on, which counts on the four
  // vectors lying one after another without padding.
  const float* e = &inverse.right.x;
  int nans = 0, finite = 0;
  // An infinite entry is counted in neither total, so the two need not add up to 12.
  for (int i = 0; i < 12; i++) nans += std::isnan(e[i]), finite += std::isfinite(e[i]);
  EXPECT_LT(finite, 12);
  // Without at least one NaN the clearing checks below would prove nothing, so the test stops
  // here.
  ASSERT_GT(nans, 0);

  MpMatrix43 cleaned;
  EXPECT_EQ(MpMatrix43ClearNaN(&inverse, &cleaned), nans);
  const float* c = &cleaned.right.x;
  // Only NaNs become 0. Infinities must come through unchanged, so a cleared singular inverse can
  // still hold non-finite entries.
  for (int i = 0; i < 12; i++) EXPECT_EQ(std::isnan(e[i]) ? 0.0f : e[i], c[i]) << i;
  // The member form clears in place and must come after the loop, because e points into this
  // matrix and the loop still needs its NaNs. The second call finds nothing left to count.
  EXPECT_EQ(inverse.ClearNaN(), nans);
  EXPECT_EQ(inverse.ClearNaN(), 0);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  MpMatrix44 w = Wide(Identity43());
  w.m[3][3] = w.m[0][2] = nan;
  EXPECT_EQ(MpMatrix44ClearNaN(&w, &w), 2);
  // The corner becomes 0, not 1: clearing does not restore an affine matrix.
  EXPECT_EQ(w.m[3][3], 0);
  MpMatrix33 p = Part(Identity43());
  p.up.y = nan;
  EXPECT_EQ(MpMatrix33ClearNaN(&p, &p), 1);
}

// With unit axes at right angles the transpose of the axes is their inverse, which is why the 3x3
// form can be checked with a plain transpose. A row of length 2 breaks this: transposing keeps its
// length 2 where the true inverse needs 1/2.
TEST(MpMatrixTest, TheRigidInverseMatchesTheGeneralOneOnlyWithoutScale) {
  MpMatrix43 general, rigid;
  const MpMatrix43& rotation = kPlacements[0];  // unscaled
  MpMatrix43Invert(&rotation, &general);
  MpMatrix43InvertRigid(&rotation, &rigid);
  ExpectNear(rigid, general, 1e-5f);
  MpMatrix44 wide = Wide(rotation), wideRigid;
  MpMatrix44InvertRigid(&wide, &wideRigid);
  ExpectNear(wideRigid, Wide(general), 1e-5f);
  MpMatrix33 part = Part(rotation), transposed;
  MpMatrix33Transpose(&part, &transposed);
  ExpectNear(transposed, Part(general), 1e-5f);
  MpMatrix33Transpose(&part, &part);
  ExpectNear(part, transposed, 0);

  MpMatrix43Invert(&kPlacements[1], &general);
  MpMatrix43InvertRigid(&kPlacements[1], &rigid);
  EXPECT_GT(std::fabs(rigid.right.x - general.right.x) + std::fabs(rigid.translation.y - general.translation.y), 0.1f);
}

// Up is scaled to (0, 1, 0) and at, of length 0.5, to (0, 0.6, 0.8). Their cross product is (0.8,
// 0, 0), so right comes out shorter than 1 when the two are not perpendicular. The old right row
// plays no part.
TEST(MpMatrixTest, OrthonormalizeRebuildsRightFromUpAndAt) {
  MpMatrix43 skewed = {{5, 5, 5}, {0, 3, 0}, {0, 0.3f, 0.4f}, {1, 2, 3}};
  // The nines and sevens are markers: the axes must all be overwritten, the translation left
  // alone.
  MpMatrix43 out = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {7, 7, 7}};
  MpMatrix43Orthonormalize(&skewed, &out);
  ExpectNear(out.up, {0, 1, 0});
  ExpectNear(out.at, {0, 0.6f, 0.8f});
  ExpectNear(out.right, {0.8f, 0, 0});  // up x at; up is not made perpendicular to at
  ExpectNear(out.translation, {7, 7, 7});  // not written
  MpMatrix33 part = Part(skewed);
  MpMatrix33Orthonormalize(&part, &part);
  ExpectNear(part, Part(out));

  MpMatrix44 wide = Wide(Placement(0.5f, 0.5f, 0.5f, {2, 3, 4}, {1, 2, 3})), normalised;
  // Unlike the orthonormalising above, this keeps each row's direction and the translation and
  // only brings the lengths to 1.
  MpMatrix44NormalizeAxes(&wide, &normalised);
  ExpectNear(normalised, Wide(Placement(0.5f, 0.5f, 0.5f, {1, 1, 1}, {1, 2, 3})));
}

// The check tolerates a squared length off by 0.000005 but not by 0.0001, in either direction, so
// rounding in a rotation does not count as scale.
TEST(MpMatrixTest, ScaleIsMeasuredOnTheRowsLengths) {
  EXPECT_FALSE(MpMatrix43HasScale(&kPlacements[0]));
  struct Case {
    float squaredLength;
    bool scaled;
  } cases[] = {{1.0f, false}, {1.000005f, false}, {1.0001f, true}, {0.9999f, true}, {4, true}};
  for (const Case& c : cases) {
    MpMatrix43 m = kPlacements[0];
    // Multiplying by the square root makes the row's squared length the value in the table. Only
    // the at row changes, so a check that looked at the right row alone would fail.
    m.at *= std::sqrt(c.squaredLength);
    EXPECT_EQ(MpMatrix43HasScale(&m), c.scaled) << c.squaredLength;
    MpMatrix44 w = Wide(m);
    EXPECT_EQ(MpMatrix44HasScale(&w), c.scaled);
    MpMatrix33 p = Part(m);
    EXPECT_EQ(MpMatrix33HasScale(&p), c.scaled);
  }
  MpVector3D scale;
  MpMatrix43GetScale(&kPlacements[1], &scale);
  ExpectNear(scale, {2, 0.5f, 3});
  MpMatrix44 w = Wide(kPlacements[3]);
  MpMatrix44GetScale(&w, &scale);
  ExpectNear(scale, {0.1f, 10, 1}, 1e-4f);
}

TEST(MpMatrixTest, PointsMoveVectorsOnlyTurnAndTheWideFormDividesByW) {
  MpMatrix43 m = Placement(0, 0, kPi / 2, {1, 1, 1}, {10, 0, 0});
  // A quarter turn about z takes x to -y, and the translation follows: (0, -1, 0) + (10, 0, 0).
  // The vector below gets the turn alone.
  ExpectNear(Apply(m, {1, 0, 0}), {10, -1, 0});
  MpVector3D v = {1, 0, 0};
  MpMatrix43TransformVector(&m, &v, &v);
  ExpectNear(v, {0, -1, 0});
  MpVector3D in[2] = {{1, 0, 0}, {0, 2, 0}}, out[2];
  MpMatrix43TransformPoints(&m, in, 2, out);
  ExpectNear(out[1], {12, 0, 0});
  // Writes over its own input array, so it has to follow the point transform that still reads the
  // original values.
  MpMatrix43TransformVectors(&m, in, 2, in);
  ExpectNear(in[1], {2, 0, 0});

  MpMatrix44 projective = Wide(Identity43());
  // With this fourth column (2, 4, 2) has w = 2 and becomes (1, 2, 1). At z = 0.000005 dividing
  // would give x = 400000, so the point is left as it is. The case with w = -3 shows that the
  // limit is on the size of w, not its sign.
  projective.m[2][3] = 1, projective.m[3][3] = 0;  // w = z
  struct Case {
    MpVector3D p, out;
  } cases[] = {
      {{2, 4, 2}, {1, 2, 1}},
      {{2, 4, 0.000005f}, {2, 4, 0.000005f}},  // w too small to divide by
      {{3, 3, -3}, {-1, -1, 1}},
  };
  for (const Case& c : cases) {
    MpVector3D r;
    MpMatrix44TransformPoint(&projective, &c.p, &r);
    ExpectNear(r, c.out);
  }
  MpMatrix44 wide = Wide(m);
  MpVector3D r, p = {1, 0, 0};
  MpMatrix44TransformPoint(&wide, &p, &r);
  ExpectNear(r, {10, -1, 0});
  MpMatrix44TransformVectors(&wide, &p, 1, &r);
  ExpectNear(r, {0, -1, 0});
}

// The two widening calls differ in the corner and also in argument order: To44 takes the source
// first, ToMatrix44 the destination first.
TEST(MpMatrixTest, ConversionsKeepTheirOwnFourthColumn) {
  const MpMatrix43& m = kPlacements[1];
  MpMatrix44 zeroCorner, oneCorner;
  MpMatrix43To44(&m, &zeroCorner);
  MpMatrix43ToMatrix44(&oneCorner, &m);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(zeroCorner.m[i][3], 0);
    EXPECT_EQ(oneCorner.m[i][3], 0);
  }
  EXPECT_EQ(zeroCorner.m[3][3], 0);
  EXPECT_EQ(oneCorner.m[3][3], 1);
  EXPECT_EQ(zeroCorner.m[3][1], m.translation.y);

  MpMatrix43 back;
  MpMatrix44To43(&oneCorner, &back);
  EXPECT_EQ(back != m, 0);
  // Narrowing ignores the fourth column, so the matrix with the zero corner gives back the same
  // 4x3 matrix, bit for bit.
  MpMatrix44ToMatrix43(&back, &zeroCorner);
  EXPECT_EQ(back != m, 0);
  MpMatrix33 part;
  MpMatrix44To33(&oneCorner, &part);
  MpMatrix33To43(&part, &back);
  // back still held the translation of m, so the zeros show that the conversion writes this row
  // itself.
  ExpectNear(back.translation, {0, 0, 0});
  ExpectNear(back.at, m.at, 0);
  MpMatrix33To44(&part, &zeroCorner);
  EXPECT_EQ(zeroCorner.m[3][3], 0);
  EXPECT_EQ(zeroCorner.m[3][0], 0);
}

// Turning in place equals rotation times matrix: the rotation acts first, in local space, and the
// translation must not change at all. With the factors swapped, a matrix standing at (0, 9, 0)
// would swing around the origin.
TEST(MpMatrixTest, InPlaceRotationsTurnWithinTheMatrixOwnFrame) {
  MpVector3D axis = {0, 1, 1};
  for (const MpMatrix43& m : kPlacements) {
    MpMatrix43 turned = m, r, expected;
    turned.RotateY(0.8f);
    MpMatrix43RotationY(0.8f, &r);
    MpMatrix43Multiply(&r, &m, &expected);
    ExpectNear(turned, expected, 1e-4f);
    ExpectNear(turned.translation, m.translation, 0);

    turned = m;
    turned.RotateAxis(axis, -1.3f);
    MpMatrix43AxisRotation(&axis, -1.3f, &r);
    MpMatrix43Multiply(&r, &m, &expected);
    ExpectNear(turned, expected, 1e-4f);

    MpMatrix44 wide = Wide(m);
    MpMatrix44RotateX(&wide, 0.3f);
    MpMatrix43 narrow = m;
    MpMatrix43RotateX(&narrow, 0.3f);
    ExpectNear(wide, Wide(narrow), 1e-4f);
    MpMatrix33 part = Part(m);
    MpMatrix33RotateZ(&part, 0.3f);
    narrow = m;
    narrow.RotateZ(0.3f);
    ExpectNear(part, Part(narrow), 1e-4f);
  }
}

TEST(MpMatrixTest, TranslationsAndMovingForward) {
  MpVector3D v = {1, 2, 3};
  MpMatrix43 m;
  MpMatrix43Translation(&m, &v);
  ExpectNear(Apply(m, {1, 1, 1}), {2, 3, 4});
  MpMatrix43RotationY(-kPi / 2, &m);  // at row (-sin, 0, cos) = (1, 0, 0)
  // Has to follow the rotation builder, which fills the whole matrix and would clear it.
  m.SetTranslation({5, 0, 0});
  // Moves along the matrix's own at row: (5, 0, 0) + 2 * (1, 0, 0). Translate below adds its
  // vector in outer axes, without turning it by the matrix.
  MpMatrix43MoveForward(&m, 2);
  ExpectNear(m.translation, {7, 0, 0});
  MpMatrix43Translate(&m, &v);
  ExpectNear(m.translation, {8, 2, 3});

  MpMatrix44 w = Wide(m);
  MpMatrix44MoveForward(&w, -1);
  MpMatrix44Translate(&w, &v);
  MpVector3D t;
  MpMatrix44GetTranslation(&w, &t);
  ExpectNear(t, {8, 4, 6});
  // Translation builds a new matrix and discards the rotation, whereas Translate above adds to
  // what is there.
  MpMatrix44Translation(&w, &v);
  ExpectNear(w, Wide({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, v}));
}

// The matrix of v sends p to v x p, in that order. For v = (1, -2, 3) and p = (1, 0, 0) that is
// (0, 3, 2), which is therefore the right row.
TEST(MpMatrixTest, CrossProductMatricesMultiplyLikeTheCrossProduct) {
  MpVector3D v = {1, -2, 3};
  MpMatrix43 m;
  MpMatrix43CrossProduct(&v, &m);
  for (MpVector3D p : {MpVector3D{1, 0, 0}, MpVector3D{0.5f, 4, -1}}) {
    MpVector3D expected, turned;
    MpVector3DCross(&v, &p, &expected);
    MpMatrix43TransformVector(&m, &p, &turned);
    ExpectNear(turned, expected);
  }
  MpMatrix44 wide;
  MpMatrix44CrossProduct(&v, &wide);
  MpMatrix44 expected;
  MpMatrix43To44(&m, &expected);
  ExpectNear(wide, expected, 0);  // [3][3] stays 0
  MpMatrix33 part;
  MpMatrix33CrossProduct(&v, &part);
  ExpectNear(part, Part(m), 0);
}

// Right is up x at, and up is then rebuilt as at x right, which straightens a slanted up. When up
// is parallel to at the cross product is zero, and both rows stay zero instead of turning into
// NaNs.
TEST(MpMatrixTest, FramesFromAtAndUp) {
  struct Case {
    MpVector3D at, up, right, upOut, atOut;
  } cases[] = {
      {{0, 0, 2}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{1, 0, 0}, {0, 5, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // up need not be perpendicular
      {{0, 0, 1}, {0, 0, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},  // up along at: rows stay unnormalised
  };
  for (const Case& c : cases) {
    MpMatrix43 m;
    // Set beforehand so that the zero translation expected below must have been written.
    m.translation = {9, 9, 9};
    MpMatrix43FromAtUp(&m, &c.at, &c.up);
    ExpectNear(m.right, c.right);
    ExpectNear(m.up, c.upOut);
    ExpectNear(m.at, c.atOut);
    ExpectNear(m.translation, {0, 0, 0});
    MpVector3D at, up, right;
    MpMatrix43GetAxes(&m, &at, &up, &right);
    ExpectNear(right, c.right);
    MpMatrix43GetAxes(&m, &at, &up, nullptr);
    ExpectNear(at, c.atOut);
  }
}

TEST(MpMatrixTest, EulerAnglesComposeZThenYThenXAndComeBack) {
  float ax, ay, az;
  MpMatrix43 identity = Identity43();
  MpMatrix43GetEulerAngles(&identity, &ax, &ay, &az);
  EXPECT_EQ(ax, 0);
  EXPECT_EQ(ay, 0);
  // The second check keeps the first honest: the result has to be the small negative remainder,
  // not zero.
  EXPECT_NEAR(az, 3.14159f - kPi, 1e-7f);  // the short constant leaves about -0.0000027
  EXPECT_LT(az, -0.000002f);

  struct Angles {
    float x, y, z;
  } cases[] = {{0.3f, -0.7f, 1.1f}, {2.5f, 1.2f, -2.9f}, {-1.0f, 0.0f, 0.4f}, {0, 0, kPi / 2}};
  for (const Angles& c : cases) {
    MpMatrix43 m, rx, ry, rz, expected;
    MpMatrix43FromEulerAngles(c.x, c.y, c.z, &m);
    MpMatrix43RotationX(c.x, &rx);
    MpMatrix43RotationY(c.y, &ry);
    MpMatrix43RotationZ(c.z, &rz);
    MpMatrix43Multiply(&rz, &ry, &expected);
    MpMatrix43Multiply(&expected, &rx, &expected);
    ExpectNear(m, expected);

    // The matrices are compared, not the angles, because different triples can describe one
    // rotation and the z angle carries the small error of the short constant.
    MpMatrix43GetEulerAngles(&m, &ax, &ay, &az);
    MpMatrix43 again;
    MpMatrix43FromEulerAngles(ax, ay, az, &again);
    ExpectNear(again, m, 2e-5f);
  }

  // At this angle the x and z turns share one axis, so only their combination is fixed and z comes
  // back as the constant. The y tolerance is wide because the sine is flat here: an error of
  // 0.00000006 in it moves the angle by about 0.00035.
  MpMatrix43 gimbal;  // ay of a quarter turn: no z angle to recover
  MpMatrix43FromEulerAngles(0.5f, kPi / 2, 0, &gimbal);
  MpMatrix43GetEulerAngles(&gimbal, &ax, &ay, &az);
  EXPECT_FLOAT_EQ(az, 3.14159f);
  EXPECT_NEAR(ay, kPi / 2, 1e-3f);
}

// Init leaves the identity in entry 0. A push stores the old top times the new matrix, so points
// go through the matrices in the order they were pushed.
TEST(MpMatrixTest, StacksMultiplyOnPushAndStopAtSixtyFourEntries) {
  MpMatrix43Stack stack;
  MpMatrix43StackInit(&stack);
  MpMatrix43 top;
  MpMatrix43StackTop(&stack, &top);
  EXPECT_EQ(top != Identity43(), 0);

  MpMatrix43 a = kPlacements[0], b = kPlacements[1], ab;
  EXPECT_EQ(MpMatrix43StackPush(&stack, &a), 0);
  EXPECT_EQ(MpMatrix43StackPush(&stack, &b), 0);
  MpMatrix43Multiply(&a, &b, &ab);
  MpMatrix43StackTop(&stack, &top);
  ExpectNear(top, ab, 0);
  // Pop hands back the entry it removes, not the one that becomes the top. A null destination just
  // discards it.
  EXPECT_EQ(MpMatrix43StackPop(&stack, &top), 0);
  ExpectNear(top, ab, 0);
  EXPECT_EQ(MpMatrix43StackPop(&stack, nullptr), 0);
  EXPECT_EQ(stack.top, 0);

  MpMatrix43 shift = Identity43();
  shift.translation = {1, 0, 0};
  // Each push adds 1 to x, so the translation counts the pushes that took effect. The index runs
  // from 0 to 63, and the refused push must change neither.
  for (int i = 1; i < 64; i++) ASSERT_EQ(MpMatrix43StackPush(&stack, &shift), 0) << i;
  EXPECT_EQ(MpMatrix43StackPush(&stack, &shift), 1);  // the 64th push: all entries used
  EXPECT_EQ(stack.top, 63);
  MpMatrix43StackTop(&stack, &top);
  ExpectNear(top.translation, {63, 0, 0});

  // Popping the base keeps it.
  MpMatrix33Stack small;
  MpMatrix33StackInit(&small);
  MpMatrix33 base;
  // Returns 1 to report that nothing was removed, yet still copies out the base entry.
  EXPECT_EQ(MpMatrix33StackPop(&small, &base), 1);
  EXPECT_EQ(small.top, 0);
  ExpectNear(base, Part(Identity43()), 0);
  MpMatrix44Stack wide;
  MpMatrix44StackInit(&wide);
  MpMatrix44 wa = Wide(a), wideTop;
  MpMatrix44StackPush(&wide, &wa);
  MpMatrix44StackTop(&wide, &wideTop);
  // Multiplying by the identity adds no rounding, so the top must equal the pushed matrix exactly.
  ExpectNear(wideTop, wa, 0);
}

TEST(MpMatrixTest, InequalityComparesEveryFloatExactly) {
  MpMatrix43 a = kPlacements[2], b = a;
  EXPECT_EQ(a != b, 0);
  // One float step up from 0 is about 1.4e-45, which a comparison with any practical epsilon would
  // miss.
  b.translation.z = std::nextafter(b.translation.z, 1.0f);
  EXPECT_NE(a != b, 0);
  b = a;
  b.right.x = std::numeric_limits<float>::quiet_NaN();
  // A NaN is unequal to itself, so a matrix holding one differs even from itself. A comparison of
  // raw bytes would call the two equal.
  EXPECT_NE(b != b, 0);
}
