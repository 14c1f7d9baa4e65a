// Light lists and the scene list: defaults, the setters, scene adds up to
// the scene's capacity, freeing by context, the camera transform and the
// per-segment lighting vectors.
#include "PR_DeviceFixture.h"
#include "PR_Entity.h"
#include "PR_Light.h"
#include "PR_TestSupport.h"

namespace {

// Tests the light functions on two lists: the fixture's own list of 20 lights and the library's
// scene list, to which SetUp gives 16 slots. Most tests switch lights on in the fixture's list,
// and those that pass it to a scene add or a transform first set inUse by hand, then read the
// result from the scene list. The scene list, the view matrix and the context callbacks outlive a
// test, so whatever a test changes there has to be put back, by the test itself or by TearDown.
class LightTest : public PR_MathFixture {
protected:
  void SetUp() override {
    PR_MathFixture::SetUp();
    PR_ResetLightState();
    PR_AllocLights(PR_GetSceneLights(), 16);
    PR_AllocLights(&list, 20);
  }
  void TearDown() override {
    // The callbacks go first. If an ASSERT stops the freeing test early, s_context stays 1, and
    // with TestContext still installed PR_FreeLights would only mark lights unused and keep the
    // array.
    PR_SetContextCallbacks(nullptr, nullptr);
    PR_FreeLights(&list);
    PR_FreeLights(PR_GetSceneLights());
    PR_ResetLightState();
    PR_MathFixture::TearDown();
  }
  PR_Light& Light(int n) { return list.lights[n]; }
  // A light that scene adds take.
  void Switch(int n, int type = PR_LIGHT_POINT) {
    PR_SetLightType(&list, n, type);
    PR_SetLightOn(&list, n);
    // The x position equals the slot number, so a light copied into the scene can be traced back
    // to its slot in the list.
    PR_SetLightPosition(&list, n, float(n), 0, 0);
  }

  PR_LightList list{};
};

TEST_F(LightTest, NewListsHoldUnusedWhiteLightsWithTheDefaultAttenuation) {
  EXPECT_EQ(list.capacity, 20);
  EXPECT_EQ(list.inUse, 0);
  // The first and the last slot stand for the whole array.
  for (int n : {0, 19}) {
    const PR_Light& light = Light(n);
    EXPECT_EQ(light.type, PR_LIGHT_UNUSED);
    EXPECT_EQ(light.on, 0);
    EXPECT_EQ(light.strength, 1.0f);
    EXPECT_EQ(light.falloff, 1.0f);
    EXPECT_EQ(light.color[2], 1.0f);
    EXPECT_EQ(light.attenuation[0], 1.0f);
    EXPECT_EQ(light.attenuation[1], 0.0027f);
    EXPECT_EQ(light.attenuation[2], 0.0f);
    EXPECT_EQ(light.ownerContext, 0);
  }
}

TEST_F(LightTest, StrengthAndFalloffKeepStrengthOverFalloffCurrent) {
  // The strength is stored divided by 1024, so 2048 becomes 2, but the quotient uses the value as
  // passed: 2048 / 4 = 512, and 2048 / 8 = 256 after the falloff changes.
  const struct { float falloff, strength, laterFalloff, stored, over, laterOver; } cases[] = {
      {4, 2048, 8, 2, 512, 256},
      {0, 2048, 0, 2, 0, 0},    // no division by a zero falloff
      {2, 1024, 0, 1, 512, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.falloff);
    PR_SetLightFalloff(&list, 3, c.falloff);
    PR_SetLightStrength(&list, 3, c.strength);
    EXPECT_EQ(Light(3).strength, c.stored);
    EXPECT_EQ(Light(3).strengthOverFalloff, c.over);
    // The falloff is set again after the strength, because both setters must renew the quotient,
    // whichever is called last.
    PR_SetLightFalloff(&list, 3, c.laterFalloff);
    EXPECT_EQ(Light(3).falloff, c.laterFalloff);
    EXPECT_EQ(Light(3).strengthOverFalloff, c.laterOver);
  }
}

TEST_F(LightTest, IndexesOutsideTheListAreIgnored) {
  // One light with a neighbour on each side, where unchecked writes would land.
  PR_Light records[3] = {};
  PR_LightList one{1, 1, records + 1};
  PR_InitializeLights(&one);
  // Index 1 equals the capacity and is the first one past the end. Unchecked, -1 and 1 would write
  // into the two neighbours, and 1000 far outside the array.
  for (int n : {-1, 1, 1000}) {
    PR_SetLightType(&one, n, PR_LIGHT_SPOT);
    PR_SetLightOn(&one, n);
    PR_SetLightPosition(&one, n, 1, 2, 3);
    PR_SetLightStrength(&one, n, 5);
    PR_SetLightFalloff(&one, n, 5);
    PR_SetLightColor(&one, n, 0, 0, 0);
    PR_SetLightAttenuation(&one, n, 0, 0, 0);
    PR_SetLightTarget(&one, n, 1, 1, 1);
  }
  const PR_Light untouched{};
  // The neighbours must still be all zero, which covers PR_InitializeLights as well as the
  // setters.
  EXPECT_EQ(memcmp(&records[0], &untouched, sizeof untouched), 0);
  EXPECT_EQ(memcmp(&records[2], &untouched, sizeof untouched), 0);
  EXPECT_EQ(records[1].type, PR_LIGHT_UNUSED);
  EXPECT_EQ(records[1].on, 0);
}

TEST_F(LightTest, TargetAndConeAreKeptOnlyForSpotLights) {
  PR_SetLightType(&list, 0, PR_LIGHT_DIRECTIONAL);
  PR_SetLightTarget(&list, 0, 1, 2, 3);
  PR_SetLightCone(&list, 0, 10, 20);
  EXPECT_EQ(Light(0).target[0], 0.0f);
  EXPECT_EQ(Light(0).cone[0], 0.0f);
  // The type has to be set before the target and the cone. The same two calls that were dropped
  // for the directional light now take effect.
  PR_SetLightType(&list, 0, PR_LIGHT_SPOT);
  PR_SetLightTarget(&list, 0, 1, 2, 3);
  PR_SetLightCone(&list, 0, 10, 20);
  EXPECT_EQ(Light(0).target[2], 3.0f);
  EXPECT_EQ(Light(0).cone[1], 20.0f);
}

TEST_F(LightTest, SceneAddsTakeLightsThatAreOnAndUsedUntilTheSceneIsFull) {
  for (int n = 0; n < 20; ++n) Switch(n);
  PR_SetLightType(&list, 1, PR_LIGHT_UNUSED);  // on but unused
  PR_SetLightOff(&list, 2);
  list.inUse = 20;
  PR_AddLightsToScene(&list);
  PR_LightList* scene = PR_GetSceneLights();
  ASSERT_EQ(scene->inUse, 16);
  // Without lights 1 and 2, 18 of the 20 qualify: 0 and 3 to 19. The 16 slots take them in list
  // order, so 18 and 19 are left out.
  const float expected[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(scene->lights[i].position[0], expected[i]) << "slot " << i;

  PR_AddLightsToScene(&list);  // full: nothing more
  EXPECT_EQ(scene->inUse, 16);
  PR_BeginSceneLights();
  EXPECT_EQ(scene->inUse, 0);
}

int s_context = 0;
// Serves as the context callback, so a test picks the current context by writing s_context.
int TestContext() { return s_context; }

TEST_F(LightTest, FreeingInALevelContextMarksOnlyThatContextsLightsUnused) {
  Switch(0), Switch(1), Switch(2);
  Light(1).ownerContext = 1;
  Light(2).ownerContext = 2;
  s_context = 1;
  PR_SetContextCallbacks(TestContext, nullptr);
  // In context 1 the array must survive, because lights of other contexts live in it. Light 0
  // keeps its default owner 0 and light 2 belongs to context 2, so light 1 alone is marked.
  PR_FreeLights(&list);
  ASSERT_NE(list.lights, nullptr);
  EXPECT_EQ(list.capacity, 20);
  EXPECT_EQ(Light(0).type, PR_LIGHT_POINT);
  EXPECT_EQ(Light(1).type, PR_LIGHT_UNUSED);
  EXPECT_EQ(Light(2).type, PR_LIGHT_POINT);

  // Context 0 releases the array itself and clears the list, which TearDown then passes to
  // PR_FreeLights once more.
  s_context = 0;
  PR_FreeLights(&list);
  EXPECT_EQ(list.lights, nullptr);
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.inUse, 0);
}

TEST_F(LightTest, TransformingMovesLightsIntoCameraSpaceAndTheScene) {
  PR_HardwareState* hw = PR_GetHardwareState();
  const PR_Matrix savedView = hw->viewMatrix;
  PR_MakeTranslationMatrix(&hw->viewMatrix, 0, 0, 10);
  Switch(0);
  PR_SetLightPosition(&list, 0, 1, 2, 3);
  Switch(1, PR_LIGHT_SPOT);
  PR_SetLightPosition(&list, 1, 0, 0, 0);
  PR_SetLightTarget(&list, 1, 0, 3, 4);
  list.inUse = 2;
  // Set to 1 beforehand so that the reset to 0 by PR_TransformLights can be seen.
  PR_SetLightsApplied(1);

  PR_TransformLights(&list);
  // The view matrix is shared state. It is restored before the checks, since a failing ASSERT
  // would leave the test at once.
  hw->viewMatrix = savedView;
  // The view moves z by 10, so 3 becomes 13 in transformed, while position keeps the world value.
  EXPECT_EQ(Light(0).transformed[2], 13.0f);
  EXPECT_EQ(Light(0).position[2], 3.0f);
  // The direction runs from the position to the target: (0, 3, 4) has length 5, which gives (0,
  // 0.6, 0.8). The view's translation does not affect it.
  EXPECT_NEAR(Light(1).spotDirection[1], 0.6f, 1e-6f);
  EXPECT_NEAR(Light(1).spotDirection[2], 0.8f, 1e-6f);
  EXPECT_EQ(PR_GetLightsApplied(), 0);
  ASSERT_EQ(PR_GetSceneLights()->inUse, 2);
  EXPECT_EQ(PR_GetSceneLights()->lights[0].transformed[2], 13.0f);
}

TEST_F(LightTest, SegmentLightingTurnsDirectionalLightsIntoTheSegmentsSpace) {
  PR_Entity entity{};
  entity.placement.position[0] = 1;
  PR_Segment segment{};
  PR_MakeIdentityMatrix(&segment.worldMatrix);
  // Rows of the 3x3 part: the segment's x axis is world y, its y axis world -x.
  segment.worldMatrix.m[0][0] = 0, segment.worldMatrix.m[0][1] = 1;
  segment.worldMatrix.m[1][0] = -1, segment.worldMatrix.m[1][1] = 0;
  Switch(0, PR_LIGHT_DIRECTIONAL);
  PR_SetLightPosition(&list, 0, 1, 3, 4);  // (0, 3, 4) from Q = (1, 0, 0)
  Switch(1, PR_LIGHT_POINT);
  Switch(2, PR_LIGHT_DIRECTIONAL);
  PR_SetLightPosition(&list, 2, 1, 0, 0);  // at Q: left alone
  list.inUse = 3;
  PR_AddLightsToScene(&list);
  const float offset[3] = {0, 0, 0};
  PR_SetSegmentLighting(&entity, &segment, offset);

  const PR_Light* scene = PR_GetSceneLights()->lights;
  // The unit vector from Q is (0, 0.6, 0.8). Its product with each row gives 0.6 on the segment's
  // x axis, 0 on y and 0.8 on z. Times 1024 and truncated, that is 614, 0 and 819.
  EXPECT_EQ(scene[0].segmentDistance, 5.0f);
  EXPECT_EQ(scene[0].segmentVector[0], 614);  // 0.6 x 1024 = 614.4
  EXPECT_EQ(scene[0].segmentVector[1], 0);
  EXPECT_EQ(scene[0].segmentVector[2], 819);
  EXPECT_EQ(scene[1].segmentDistance, 0.0f);  // point lights take no vector
  // A light at Q has no direction to normalise, so its distance stays 0.
  EXPECT_EQ(scene[2].segmentDistance, 0.0f);
}

TEST_F(LightTest, TheSceneCanBorrowAnotherList) {
  Switch(0);
  list.inUse = 1;
  // While the scene borrows, both lists point to the same array. Putting this copy back at the end
  // lets TearDown free each array once.
  PR_LightList ownScene = *PR_GetSceneLights();
  PR_SetSceneLights(&list);
  EXPECT_EQ(PR_GetSceneLights()->lights, list.lights);
  EXPECT_EQ(PR_GetSceneLights()->inUse, 1);
  EXPECT_EQ(PR_GetSceneLights()->capacity, 20);
  *PR_GetSceneLights() = ownScene;
}

}  // namespace
