// The view frustum: its axes and planes from a placement, and the four
// classifications at the planes' edges.
#include "MpFrustum.h"
#include "MpTestSupport.h"

#include <cmath>

namespace {

// At the origin looking along +z, a quarter turn wide and high, from 1 to 100.
MpFrustum Looking(float horizontal = kPi / 2, float vertical = kPi / 2) {
  MpFrustum f;
  const MpVector3D eye = {0, 0, 0}, at = {0, 0, 2}, up = {0, 3, 0.5f};
  MpFrustumSetup(&f, &eye, &at, &up, horizontal, vertical, 1, 100);
  return f;
}

TEST(MpFrustumTest, SetupMakesUnitAxesAndInwardPlanesInTheirOrder) {
  MpFrustum f = Looking();
  ExpectNear(f.at, {0, 0, 1});
  ExpectNear(f.up, {0, 1, 0});  // made square to at
  ExpectNear(f.right, {1, 0, 0});
  EXPECT_NEAR(f.horizontalTangent, 1, 1e-6f);
  EXPECT_NEAR(f.verticalSine, std::sqrt(0.5f), 1e-6f);
  const float h = std::sqrt(0.5f);
  const MpPlaneEquation planes[6] = {{{0, 0, 1}, -1}, {{0, 0, -1}, 100}, {{0, -h, h}, 0},
                                     {{0, h, h}, 0},  {{-h, 0, h}, 0},   {{h, 0, h}, 0}};
  for (int i = 0; i < 6; ++i) {
    ExpectNear(f.planes[i].normal, planes[i].normal);
    EXPECT_NEAR(f.planes[i].d, planes[i].d, 1e-4f) << i;
  }
}

TEST(MpFrustumTest, PointsAreInsideOnlyClearOfEveryPlane) {
  MpFrustum f = Looking();
  struct Case {
    MpVector3D point;
    int result;
  } cases[] = {
      {{0.99f, 0, 5}, 1},  {{5.01f, 0, 5}, -1}, {{5, 0, 5}, -3},  // on the right plane
      {{0, 0, 1}, -3},     {{0, 0, 0.5f}, -1},  {{0, -3, 50}, 1},  {{0, 0, 101}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MpFrustumTestPoint(&f, &c.point), c.result) << c.point.x << " " << c.point.y << " " << c.point.z;
  }
}

TEST(MpFrustumTest, SpheresAndBoxesTouchingAPlaneAreNeitherInsideNorOutside) {
  MpFrustum f = Looking();
  struct SphereCase {
    MpBoundSphere sphere;
    int result;
  } spheres[] = {
      {{{0, 0, 1}, 0.5f}, -3},    // centred on the near plane
      {{{0, 50, 1}, 0.5f}, -1},   // there too, but far above the top plane
      {{{0, 0, 10}, 2}, 1},
      {{{0, 0, 200}, 2}, -1},
  };
  for (const SphereCase& c : spheres) EXPECT_EQ(MpFrustumTestSphere(&f, &c.sphere), c.result) << c.sphere.centre.y;

  struct BoxCase {
    MpAabb box;
    int result;
  } boxes[] = {
      {{{-1, -1, 5}, {1, 1, 6}}, 1},
      {{{-1, -1, 1}, {1, 1, 1}}, -1},   // every corner on the near plane
      {{{-1, -1, 0.5f}, {1, 1, 2}}, -3},
      {{{20, -1, 5}, {30, 1, 6}}, -1},
  };
  for (const BoxCase& c : boxes) EXPECT_EQ(MpFrustumTestBox(&f, &c.box), c.result) << c.box.minimum.z;

  MpMatrix43 turn;
  MpMatrix43RotationY(kPi / 4, &turn);
  turn.translation = {0, 0, 10};
  MpObb inside = {{-1, -1, -1}, {1, 1, 1}, &turn}, crossing = {{-1, -1, -1}, {1, 1, 200}, &turn};
  EXPECT_EQ(MpFrustumTestOrientedBox(&f, &inside), 1);
  EXPECT_EQ(MpFrustumTestOrientedBox(&f, &crossing), -3);
}

TEST(MpFrustumTest, AScaledMatrixKeepsUnitPlanesButMovesTheNearAndFarPoints) {
  MpFrustum f = Looking();
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  const MpVector3D scale = {2, 2, 2};
  MpMatrix43Scaling(&m, &scale);
  m.translation = {0, 0, 3};
  EXPECT_EQ(MpFrustumSetMatrix(&f, &m), 0);
  ExpectNear(f.at, {0, 0, 2});  // as the matrix holds it
  for (const MpPlaneEquation& plane : f.planes) EXPECT_NEAR(MpVector3DLength(&plane.normal), 1, 1e-6f);
  EXPECT_NEAR(f.planes[MP_FRUSTUM_NEAR].d, -5, 1e-5f);   // 3 + 2 x 1
  EXPECT_NEAR(f.planes[MP_FRUSTUM_FAR].d, 203, 1e-3f);   // 3 + 2 x 100
  const MpVector3D justInside = {0, 0, 5.5f}, justOutside = {0, 0, 4.5f};
  EXPECT_EQ(MpFrustumTestPoint(&f, &justInside), 1);
  EXPECT_EQ(MpFrustumTestPoint(&f, &justOutside), -1);
}

}  // namespace
