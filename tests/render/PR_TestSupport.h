// For the 3D library's maths tests: a fixture that fills the math table and
// puts it back to its start state, and element-wise comparisons.
#pragma once
#include "PR_Math.h"

#include <gtest/gtest.h>

class PR_MathFixture : public ::testing::Test {
protected:
  void SetUp() override { PR_InitializeMathTable(); }
  void TearDown() override { PR_ResetMathTable(); }
};

inline void ExpectNear(const PR_Matrix& a, const PR_Matrix& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 4; k++) EXPECT_NEAR(a.m[i][k], b.m[i][k], tolerance) << "element " << i << k;
  }
}

inline void ExpectNear(const PR_Quaternion& a, const PR_Quaternion& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << "x";
  EXPECT_NEAR(a.y, b.y, tolerance) << "y";
  EXPECT_NEAR(a.z, b.z, tolerance) << "z";
  EXPECT_NEAR(a.w, b.w, tolerance) << "w";
}

inline PR_Matrix Identity() {
  PR_Matrix m;
  return *PR_MakeIdentityMatrix(&m);
}
