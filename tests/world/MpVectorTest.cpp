// Vectors: the normalisation thresholds of each size, the distance and
// equality cut-offs, cross products in place, the inline members, and the
// random direction drawn from an injected source.
#include "MpRandom.h"
#include "MpTestSupport.h"
#include "MpVector2D.h"
#include "MpVector4D.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// Checks the vector functions against small tables of hand-worked values, mostly chosen on either
// side of a cut-off. Outputs that a refused call must not touch start at 7, and several calls
// write into one of their own inputs to show that this is allowed. The random direction test
// replaces the global source of MpRandom with a scripted list and must put the default back at its
// end, or later tests would draw from the script.
TEST(MpVectorTest, NormalizeRefusesShortVectorsAndLeavesTheOutput) {
  const MpVector3D sentinel = {7, 7, 7};
  struct Case {
    MpVector3D v;
    int result;
    MpVector3D out;
  } cases[] = {
      {{0, 0, 0}, 1, sentinel},
      {{0.000005f, 0, 0}, 1, sentinel},  // squared 2.5e-11, below 1e-10
      {{0.00002f, 0, 0}, 0, {1, 0, 0}},  // squared 4e-10
      {{3, 0, -4}, 0, {0.6f, 0, -0.8f}},
  };
  for (const Case& c : cases) {
    MpVector3D out = sentinel;
    EXPECT_EQ(MpVector3DNormalize(&c.v, &out), c.result) << c.v.x;
    ExpectNear(out, c.out);
  }

  // 2D and 4D refuse below a squared length of 0.00001.
  MpVector2D v2 = {0.001f, 0}, out2 = {7, 7};
  // 0.001 squared is 0.000001, below the limit, while the 0.01 tried next gives 0.0001 and passes.
  EXPECT_EQ(MpVector2DNormalize(&v2, &out2), 1);
  EXPECT_EQ(out2.x, 7);
  v2 = {0.01f, 0};
  EXPECT_EQ(MpVector2DNormalize(&v2, &out2), 0);
  EXPECT_FLOAT_EQ(out2.x, 1);
  MpVector4D v4 = {0.001f, 0.001f, 0, 0}, out4 = {7, 7, 7, 7};
  EXPECT_EQ(MpVector4DNormalize(&v4, &out4), 1);
  EXPECT_EQ(out4.w, 7);
  v4 = {0, 0, 0, -2};
  EXPECT_EQ(MpVector4DNormalize(&v4, &v4), 0);
  EXPECT_FLOAT_EQ(v4.w, -1);
}

TEST(MpVectorTest, DistanceAndEqualityCutOffNearTheEpsilon) {
  MpVector3D a = {1, 2, 3};
  // The cut-off is on the squared gap, near 0.00001: 0.003 squared is 0.000009 and counts as no
  // distance, 0.004 squared is 0.000016 and counts in full.
  struct Case {
    float gap;
    float distance;
    bool equal;
  } cases[] = {{0.003f, 0, true}, {0.004f, 0.004f, false}, {2, 2, false}};
  for (const Case& c : cases) {
    MpVector3D b = {1, 2, 3 + c.gap};
    EXPECT_NEAR(MpVector3DDistance(&a, &b), c.distance, 1e-6f) << c.gap;
    // The squared distance has no cut-off: for the gap of 0.003 it still gives 0.000009, where the
    // distance gives 0.
    EXPECT_NEAR(MpVector3DDistanceSquared(&a, &b), c.gap * c.gap, 1e-6f);
    EXPECT_EQ(MpVector3DEqual(&a, &b), c.equal) << c.gap;
    MpVector2D p = {1, 2}, q = {1 + c.gap, 2};
    EXPECT_NEAR(MpVector2DDistance(&p, &q), c.distance, 1e-6f) << c.gap;
    EXPECT_EQ(MpVector2DEqual(&p, &q), c.equal) << c.gap;
  }
  MpVector4D p = {1, 1, 1, 1}, q = {1, 1, 1, 1.004f};
  EXPECT_FALSE(MpVector4DEqual(&p, &q));
}

TEST(MpVectorTest, CrossProductsFollowTheRightHandAndMayWriteIntoAnInput) {
  struct Case {
    MpVector3D a, b, cross;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
  };
  for (const Case& c : cases) {
    MpVector3D out, inPlace = c.a;
    MpVector3DCross(&c.a, &c.b, &out);
    ExpectNear(out, c.cross);
    // Each component of the product needs two components of both inputs, so writing x before y and
    // z are worked out would spoil them.
    MpVector3DCross(&inPlace, &c.b, &inPlace);
    ExpectNear(inPlace, c.cross);
    // The fourth components 5 and 6 take no part in the product, and the result's must come out as
    // 0.
    MpVector4D a4 = {c.a.x, c.a.y, c.a.z, 5}, b4 = {c.b.x, c.b.y, c.b.z, 6};
    MpVector4DCross3(&a4, &b4, &a4);
    ExpectNear({a4.x, a4.y, a4.z}, c.cross);
    EXPECT_EQ(a4.w, 0);
  }
}

TEST(MpVectorTest, ArithmeticAndTheMembers) {
  MpVector3D a = {1, 2, 3}, b = {4, 5, 6}, out;
  EXPECT_EQ(MpVector3DAdd(&a, &b, &out), &a);  // the sum returns its first input
  ExpectNear(out, {5, 7, 9});
  EXPECT_EQ(MpVector3DSubtract(&a, &b, &out), &a);
  ExpectNear(out, {-3, -3, -3});
  EXPECT_FLOAT_EQ(MpVector3DDot(&a, &b), 32);
  EXPECT_FLOAT_EQ(MpVector3DLength(&a), std::sqrt(14.0f));

  ExpectNear(b - a, {3, 3, 3});
  ExpectNear(a * 2, {2, 4, 6});
  MpVector3D v = a;
  v += b;
  ExpectNear(v, {5, 7, 9});
  // The steps build on each other: (5, 7, 9) less a is b again, and half of that is what ScaleBy
  // then works on.
  v -= a;
  ExpectNear(v, b);
  v *= 0.5f;
  ExpectNear(v, {2, 2.5f, 3});
  v.ScaleBy({2, 0, -1});
  ExpectNear(v, {4, 0, -3});

  MpVector2D p = {3, 4}, q;
  MpVector2DNegate(&p, &q);
  EXPECT_EQ(q.x, -3);
  EXPECT_FLOAT_EQ(MpVector2DLength(&p), 5);
  MpVector2DNormalizeFast(&p, &q);
  EXPECT_FLOAT_EQ(q.y, 0.8f);
  MpVector4D r = {1, 2, 3, 4}, s;
  MpVector4DScale(&r, 2, &s);
  // Twice r less r is r again, with the output also the first input.
  MpVector4DSubtract(&s, &r, &s);
  EXPECT_EQ(s.w, 4);
  EXPECT_FLOAT_EQ(MpVector4DLengthSquared(&r), 30);
}

namespace {
// Kept at namespace scope because the injected source is a plain function without arguments.
std::vector<int> draws;
size_t next;
// The index wraps, so a draw too many stays inside the list; the check that next is 3 is what
// reports it. The list must not be empty.
int Scripted() { return draws[next++ % draws.size()]; }
}  // namespace

TEST(MpVectorTest, RandomUnitDrawsFromTheInjectedSource) {
  // A low byte of 0x80 stands for 0 and each 128 away from it for 1: 0xC0 gives 64 / 128 = 0.5.
  // The vector is then normalised, so (0, -0.5, 0.5) becomes (0, -0.7071, 0.7071).
  struct Case {
    std::vector<int> draws;
    MpVector3D out;
  } cases[] = {
      {{0x1C0, 0x80, 0x380}, {1, 0, 0}},       // only the low byte counts: (0.5, 0, 0)
      {{0x80, 0x80 - 64, 0x80 + 64}, {0, -0.70710677f, 0.70710677f}},
      {{0x80, 0x80, 0x80}, {0, 1, 0}},         // the zero vector falls back on up
  };
  for (const Case& c : cases) {
    draws = c.draws, next = 0;
    MpRandomSetSource(Scripted);
    MpVector3D out;
    MpVector3DRandomUnit(&out);
    ExpectNear(out, c.out);
    EXPECT_EQ(next, 3u);
  }
  // A null source brings back std::rand, shown by seeding twice alike and expecting the same first
  // number.
  MpRandomSetSource(nullptr);
  std::srand(5);
  int expected = std::rand();
  std::srand(5);
  EXPECT_EQ(MpRandom(), expected);
}
