// The frustum of the geometry family: its inward planes from a placement,
// its answers for points and other geometry agreeing with the view
// frustum's over seeded placements, and its projection.
#include "MpFrustumGeometry.h"
#include "MpPointSet.h"
#include "MpTestSupport.h"

#include <cmath>
#include <cstring>
#include <random>

namespace {

// The axes, angles and distances are copied as the view frustum holds them, so both start from the
// same placement. BuildPlanes must come last because it derives the planes from these fields.
MpFrustumGeometry FromView(const MpFrustum& f) {
  MpFrustumGeometry g;
  g.position = f.position, g.at = f.at, g.up = f.up, g.right = f.right;
  g.horizontalAngle = f.horizontalAngle, g.verticalAngle = f.verticalAngle;
  g.nearDistance = f.nearDistance, g.farDistance = f.farDistance;
  g.BuildPlanes();
  return g;
}

TEST(MpFrustumGeometryTest, ItsPlanesFaceIntoTheVolumeInTheViewFrustumsOrder) {
  MpFrustumGeometry g;
  g.at = {0, 0, 1}, g.up = {0, 1, 0}, g.right = {1, 0, 0};
  g.horizontalAngle = g.verticalAngle = kPi / 2;
  // The position is left at its default, and the side planes' expected d of 0 places it at the
  // origin. Half of the quarter-turn angle is 45 degrees, so a side plane is x = z: at z = 5, x =
  // 0.99 is inside and 5.01 just outside.
  g.nearDistance = 1, g.farDistance = 100;
  ASSERT_EQ(g.BuildPlanes(), 0);
  const float h = std::sqrt(0.5f);
  const struct {
    MpVector3D normal;
    float d;
  } planes[6] = {{{0, 0, 1}, -1}, {{0, 0, -1}, 100}, {{0, -h, h}, 0}, {{0, h, h}, 0}, {{-h, 0, h}, 0}, {{h, 0, h}, 0}};
  for (int i = 0; i < 6; ++i) {
    ExpectNear(g.planes[i].normal, planes[i].normal);
    EXPECT_NEAR(g.planes[i].d, planes[i].d, 1e-4f) << i;
  }
  struct Case {
    MpVector3D point;
    int result;
  } points[] = {
      {{0.99f, 0, 5}, 1}, {{5.01f, 0, 5}, -1}, {{0, 0, 1}, -3},  // on the near plane
      {{0, 0, 0.5f}, -1}, {{0, -3, 50}, 1},    {{0, 0, 101}, -1},
  };
  for (const Case& c : points) EXPECT_EQ(g.ClassifyPoint(&c.point), c.result) << c.point.x << " " << c.point.z;

  MpPointSet inside, across;
  // One point of the second set, at z = 0.5, is in front of the near plane at 1, which is enough
  // to turn inside into across.
  const MpVector3D near[3] = {{0, 0, 2}, {1, 0, 3}, {0, 1, 4}}, through[3] = {{0, 0, 2}, {0, 0, 0.5f}, {1, 0, 3}};
  ASSERT_EQ(inside.Set(near, 3), 0);
  ASSERT_EQ(across.Set(through, 3), 0);
  EXPECT_EQ(g.Intersect(&inside), 1);
  EXPECT_EQ(g.Intersect(&across), -3);
}

TEST(MpFrustumGeometryTest, ItAnswersAsTheViewFrustumForSeededPlacementsAndShapes) {
  std::mt19937 random(65);
  std::uniform_real_distribution<float> coordinate(-20, 20), unit(-1, 1), angle(0.3f, 2.0f), size(0.1f, 6);
  int answers[3] = {};  // outside, inside, across
  for (int placement = 0; placement < 8; ++placement) {
    MpFrustum view;
    const MpVector3D eye = {coordinate(random), coordinate(random), coordinate(random)};
    // Halving y makes steep views rarer; a direction parallel to up would leave no right axis to
    // derive.
    const MpVector3D at = {unit(random), unit(random) * 0.5f, unit(random)}, up = {0, 1, 0};
    MpFrustumSetup(&view, &eye, &at, &up, angle(random), angle(random), 0.5f, 30);
    const MpFrustumGeometry g = FromView(view);
    for (int k = 0; k < 60; ++k) {
      const MpVector3D p = {coordinate(random), coordinate(random), coordinate(random)};
      const float r = size(random);
      const int point = MpFrustumTestPoint(&view, &p);
      EXPECT_EQ(g.ClassifyPoint(&p), point);
      MpBox box;
      // The box is the cube of half side r around the point, and the view frustum gets the same
      // corners, so any difference comes from the classification alone.
      box.Set(p.x - r, p.y - r, p.z - r, p.x + r, p.y + r, p.z + r);
      const MpAabb aabb = {box.minimum, box.maximum};
      const int boxAnswer = MpFrustumTestBox(&view, &aabb);
      EXPECT_EQ(g.Intersect(&box), boxAnswer);
      MpSphere sphere;
      sphere.Set(&p, r);
      const MpBoundSphere bound = {p, r};
      EXPECT_EQ(g.Intersect(&sphere), MpFrustumTestSphere(&view, &bound));
      // Only the box answers are tallied: -1 goes to the first slot, 1 to the second and
      // everything else to the third.
      answers[boxAnswer == -1 ? 0 : boxAnswer == 1 ? 1 : 2]++;
    }
  }
  for (int seen : answers) EXPECT_GT(seen, 0);  // every kind of answer was compared
}

TEST(MpFrustumGeometryTest, TheProjectionComesFromTheVerticalAngleAndTheDepthRange) {
  MpFrustumGeometry g;
  g.horizontalAngle = 1;
  g.verticalAngle = 2 * kPi / 3;
  g.nearDistance = 1, g.farDistance = 4;
  MpMatrix43 m;
  // Filling the matrix with a non-zero pattern exposes any element that GetProjection leaves
  // unwritten, since the expected ones are mostly zero.
  memset(&m, 0x7F, sizeof m);
  g.GetProjection(&m);
  // Half the vertical angle is 60 degrees, so x and y scale by its cosine, 0.5, and depth by its
  // sine over 1 - near / far = 1 - 1 / 4. The horizontal angle of 1 has no part in the expected
  // values.
  const float depth = std::sin(kPi / 3) / 0.75f;
  MpMatrix43 expected = {};
  expected.right.x = expected.up.y = 0.5f;
  expected.at.z = depth;
  expected.translation.z = -depth;
  ExpectNear(m, expected);
}

}  // namespace
