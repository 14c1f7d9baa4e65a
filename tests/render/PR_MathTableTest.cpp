// The math table: unfilled slots end the process, the filled slots compute
// what their rows say, and the small helpers beside the table.
#include "PR_TestSupport.h"

#include <cmath>

namespace {

using PR_MathTableTest = PR_MathFixture;

}  // namespace

// One process is ended for real (each costs a program start); the reserved
// slots are seen to hold the same trap.
TEST(PR_MathTableTrapTest, UnfilledSlotsEndTheProcess) {
  PR_ResetMathTable();
  EXPECT_EXIT(PR_Math.MultiplyMatrix(nullptr, nullptr, nullptr), ::testing::ExitedWithCode(1), "");
  PR_InitializeMathTable();
  EXPECT_EQ(PR_Math.Sqrt(4), 2);
  for (auto slot : PR_Math.Reserved) EXPECT_EQ(slot, &PR_UninitializedProcedure);
  PR_MathTable filled = PR_Math;
  PR_ResetMathTable();
  EXPECT_NE(PR_Math.Sqrt, filled.Sqrt);  // the reset put the trap back
}

TEST_F(PR_MathTableTest, ScalarSlots) {
  struct Case {
    float (*slot)(float);
    float x, result;
  } cases[] = {
      {PR_Math.Atan, 1, 0.78539819f},  {PR_Math.Acos, 0, 1.5707964f}, {PR_Math.Asin, -1, -1.5707964f},
      {PR_Math.Sqrt, 2, 1.4142135f},   {PR_Math.Fabs, -3.5f, 3.5f},   {PR_Math.Ceil, 1.2f, 2},
      {PR_Math.Ceil, -1.2f, -1},       {PR_Math.Floor, -1.2f, -2},    {PR_Math.Sin, 0.5f, 0.47942555f},
      {PR_Math.Cos, 0.5f, 0.87758255f}, {PR_Math.Tan, 0.5f, 0.54630249f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.slot(c.x), c.result) << c.x;

  float cosSin[2];
  PR_Math.SinCos(0, cosSin);
  EXPECT_EQ(cosSin[0], 1);
  EXPECT_EQ(cosSin[1], 0);
  PR_Math.SinCos(0.5f, cosSin);
  EXPECT_FLOAT_EQ(cosSin[0], 0.87758255f);
  EXPECT_FLOAT_EQ(cosSin[1], 0.47942555f);
  EXPECT_FLOAT_EQ(PR_Math.Distance2D(1, 1, 4, 5), 5);
  EXPECT_FLOAT_EQ(PR_Math.Distance3D(1, 2, 3, 3, 5, 9), 7);
}

TEST_F(PR_MathTableTest, ProductSlotsAreTheLibraryProducts) {
  EXPECT_EQ(PR_Math.MultiplyMatrix, &PR_MultiplyMatrix);
  EXPECT_EQ(PR_Math.MultiplyQuaternion, &PR_QuaternionMultiply);
  // A translation by (1, 0, 0) as a and a quarter turn about z as b: the
  // turn comes first.
  PR_Matrix a, b, out;
  PR_MakeTranslationMatrix(&a, 1, 0, 0);
  PR_MakeRotationMatrix(&b, 0, 0, 90);
  PR_Math.MultiplyMatrix(&a, &b, &out);
  PR_SharedPoint[0] = 1, PR_SharedPoint[1] = 0, PR_SharedPoint[2] = 0;
  PR_TransformPoint(&out);
  EXPECT_NEAR(PR_SharedPoint[0], 1, 1e-6f);
  EXPECT_NEAR(PR_SharedPoint[1], 1, 1e-6f);
}

TEST_F(PR_MathTableTest, NormalizeAndPointSlots) {
  float v[3] = {3, 0, -4};
  PR_Math.Normalize(v);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[2], -0.8f);
  float zero[3] = {0, 0, 0};
  PR_Math.Normalize(zero);
  EXPECT_EQ(zero[0], 0);
  EXPECT_FALSE(std::isnan(zero[1]));

  PR_Matrix m;
  PR_MakeRotationMatrix(&m, 0, 0, 90);
  m.m[3][0] = 10, m.m[3][1] = 20, m.m[3][2] = 30;
  PR_ScreenVertex s = {};
  s.screenX = 7, s.marker = 0xFBFF;
  const float p[3] = {1, 2, 3};
  PR_Math.TransformPoint(p, &m, &s);
  EXPECT_NEAR(s.x, 10 - 2, 1e-5f);  // (1, 0, 0) turns to (0, 1, 0), (0, 1, 0) to (-1, 0, 0)
  EXPECT_NEAR(s.y, 20 + 1, 1e-5f);
  EXPECT_NEAR(s.z, 33, 1e-5f);
  EXPECT_EQ(s.screenX, 7);
  EXPECT_EQ(s.marker, 0xFBFF);
}

TEST_F(PR_MathTableTest, BlendWeighsTheFirstByW1AndTheSecondByW0) {
  PR_ScreenVertex first = {1, 2, 3, 1, 2, 4, 5, 6, 7}, second = {11, 12, 13, 3, 4, 14, 15, 16, 17};
  PR_ScreenVertex out = {};
  out.marker = 9, out.clipCode = 8;
  PR_Math.BlendScreenVertex(&out, &first, &second, 0.25f, 0.75f);
  const float expected[7] = {3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f};
  const float got[7] = {out.screenX, out.screenY, out.z, out.factor, out.factorCopy, out.x, out.y};
  for (int i = 0; i < 7; i++) EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
  EXPECT_EQ(out.marker, 9);
  EXPECT_EQ(out.clipCode, 8);
}

TEST(PR_MathHelpersTest, FixedDivisionPushesSmallDivisorsTo4096) {
  struct Case {
    int32_t a, b, result;
  } cases[] = {
      {1 << 16, 2 << 16, 1 << 15},   // 1 / 2
      {-3 << 16, 2 << 16, -(3 << 15)},
      {1 << 16, 0, 1 << 20},         // 65536 / 4096, in 16.16
      {1 << 16, 100, 1 << 20},
      {1 << 16, -100, -(1 << 20)},
      {1 << 16, 8192, 1 << 19},
  };
  for (const Case& c : cases) EXPECT_EQ(PR_FixedDiv(c.a, c.b), c.result) << c.a << "/" << c.b;
}

TEST(PR_MathHelpersTest, BezierPathNegationAndTheProcessorWord) {
  EXPECT_FLOAT_EQ(PR_BezierPath(4, 100, 8, 12, 0), (4 * 1 + 8 * 1 + 12 * 2) / 4.0f);
  EXPECT_FLOAT_EQ(PR_BezierPath(4, 8, 12, 16, 1), (8 * 1 + 12 * 2 + 16 * 3) / 6.0f);
  float v[3] = {1, -2, 0};
  PR_NegateVector(v);
  EXPECT_EQ(v[0], -1);
  EXPECT_EQ(v[1], 2);

  uint32_t word = PR_ProbeCPU();
  EXPECT_EQ(word & 0x3, 0x3u);  // every processor that runs this answers CPUID leaf 1
  EXPECT_EQ(word & 0x20, 0x20u);  // and has MMX
  EXPECT_EQ(PR_ProbeCPU3DNow(), word & 0x80);
}
