// The software transform without a device: clip codes, projection onto the
// viewport, the order of parent and child matrices, culling, lights moved
// into the scene, and sprites.
#include "PR_DeviceFixture.h"
#include "PR_Keyframe.h"
#include "PR_ModelBuilder.h"
#include "PR_TestSupport.h"
#include "PR_Transform.h"

namespace {

// An identity view from a camera with near 10 and far 1000 onto a viewport
// of 201 x 101 pixels centred on (100, 50).
class TransformTest : public PR_MathFixture {
protected:
  // The shared hardware state is pointed at this fixture's own camera, so the saved pointer must
  // be put back before the fixture is destroyed. Only the three fields changed here are restored.
  void SetUp() override {
    PR_MathFixture::SetUp();
    PR_HardwareState* hw = PR_GetHardwareState();
    saved = *hw;
    camera.nearZ = 10, camera.farZ = 1000;
    hw->activeCamera = &camera;
    PR_MakeIdentityMatrix(&hw->viewMatrix);
    hw->currentViewport = PR_Viewport{200, 100, 100, 50, 0, 0, 200, 100, 100, 50, 0};
    PR_ResetLightState();
    PR_AllocLights(PR_GetSceneLights(), 4);
  }
  void TearDown() override {
    // The entity goes before the model it was created from. Both are still null in tests that
    // build neither, so the free calls must accept null.
    PR_FreeEntity(entity);
    PR_FreeObject(model);
    PR_FreeLights(PR_GetSceneLights());
    PR_ResetLightState();
    PR_HardwareState* hw = PR_GetHardwareState();
    hw->activeCamera = saved.activeCamera;
    hw->viewMatrix = saved.viewMatrix;
    hw->currentViewport = saved.currentViewport;
    PR_MathFixture::TearDown();
  }
  // Runs a single point through the bounding box transform. With the identity matrix the point is
  // already in camera space, and the 0xFFFF start value shows up if the call leaves the code
  // unwritten.
  uint32_t BoxCode(float x, float y, float z) {
    const float corner[1][3] = {{x, y, z}};
    float out[1][3];
    uint32_t code = 0xFFFF;
    PR_TransformBoundingBox(corner, out, &code, 1, &Identity());
    return code;
  }
  // Projects one vertex given in camera space. The output starts zeroed, so a vertex that is
  // rejected before projection can be recognised by its screen position staying 0.
  PR_ScreenVertex Project(float x, float y, float z) {
    PR_Vertex vertex{x, y, z, {}, nullptr, {}};
    PR_ScreenVertex screen{};
    PR_TransformVertexList(&vertex, &screen, 1, &Identity());
    return screen;
  }
  // The member function hides the global one of the same name, hence the scope operator. It
  // returns a reference to this member because the transforms take the matrix by address.
  PR_Matrix identity = ::Identity();
  const PR_Matrix& Identity() { return identity; }

  PR_HardwareState saved;
  PR_Camera camera{};
  PR_Object* model = nullptr;
  PR_Entity* entity = nullptr;
};

TEST_F(TransformTest, ClipCodesOfCameraSpacePoints) {
  // A point is inside while |x| and |y| do not exceed z, so (10, -10, 10) on the edge gives 0. The
  // bits are 0x10 and 0x08 for high and low x, 0x04 and 0x02 for high and low y, 0x01 for far and
  // 0x20 for near. At z = -5 even x = 0 and y = 0 exceed z, which gives 0x10 | 0x04 | 0x20 = 0x34.
  const struct { float x, y, z; uint32_t code; } cases[] = {
      {5, 0, 10, 0},          {15, 0, 10, 0x10},      {-15, 0, 10, 0x08},   {0, -15, 10, 0x02},
      {0, 15, 10, 0x04},      {10, -10, 10, 0},       {0, 0, 2000, 0x01},   {0, 0, 5, 0x20},
      {0, 0, 0.0f, 0x21},     // depth +0: the clip test's 0x01 and the near test's 0x20
      {0, 0, -5, 0x34},       // behind the eye: outside a side plane on each axis, and near
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    EXPECT_EQ(BoxCode(c.x, c.y, c.z), c.code);
  }
  float factor = -1;
  EXPECT_EQ(PR_ClipCode(0, 0, 0.0f, 1000, &factor), 0x01);
  EXPECT_EQ(factor, -1.0f);  // no factor at depth +0
  // Depth 4 is nearer than the near distance of 10 yet gives 0: PR_ClipCode does not make the near
  // test. The factor is 1 / z, here 1 / 4.
  EXPECT_EQ(PR_ClipCode(0, 0, 4, 1000, &factor), 0);
  EXPECT_EQ(factor, 0.25f);
}

TEST_F(TransformTest, OrthographicBoxCodesUseTheCamerasRectangle) {
  camera.mode = PR_CAMERA_ORTHOGRAPHIC;
  // The first pair bounds x and the second bounds y. The vertical bits are the other way round
  // from the perspective table above: here y = 3 gives 0x02 and y = -3 gives 0x04.
  camera.ortho[0] = -5, camera.ortho[1] = 5, camera.ortho[2] = -2, camera.ortho[3] = 2;
  const struct { float x, y, z; uint32_t code; } cases[] = {
      {0, 0, 50, 0}, {6, 0, 50, 0x10}, {-6, 0, 50, 0x08}, {0, 3, 50, 0x02}, {0, -3, 50, 0x04},
      {0, 0, 5, 0x20}, {0, 0, 2000, 0x01}, {40, 0, 500, 0x10},  // no perspective cone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    EXPECT_EQ(BoxCode(c.x, c.y, c.z), c.code);
  }
}

TEST_F(TransformTest, VerticesProjectOntoTheViewportAndClampAtItsBorder) {
  // Screen x is 100 + x / z * 100 and screen y is 50 - y / z * 50, so (5, 5, 20) lands on 100 + 25
  // = 125 and 50 - 12.5 = 37.5. Camera y points up while screen y grows downwards.
  const struct { float x, y, z, screenX, screenY; } cases[] = {
      {0, 0, 20, 100, 50}, {5, 5, 20, 125, 37.5f}, {20, -20, 20, 200, 100},  // |x| = z: the border
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    PR_ScreenVertex v = Project(c.x, c.y, c.z);
    EXPECT_EQ(v.marker, PR_SCREEN_MARKER);
    EXPECT_EQ(v.clipCode, 0);
    EXPECT_EQ(v.screenX, c.screenX);
    EXPECT_EQ(v.screenY, c.screenY);
    EXPECT_EQ(v.factorCopy, v.factor);
    EXPECT_EQ(PR_GetClippedVertices(), 0u);
  }
  PR_ScreenVertex nearPoint = Project(0, 0, 5);
  EXPECT_EQ(nearPoint.clipCode, 0x20);
  EXPECT_EQ(PR_GetClippedVertices(), 0u);  // the near code does not count
  PR_ScreenVertex right = Project(30, 0, 20);
  EXPECT_EQ(right.clipCode, 0x10);
  EXPECT_EQ(right.screenX, 0.0f);  // not projected
  // The value holds clip bits rather than a number of vertices: one vertex outside the right plane
  // gives 0x10.
  EXPECT_EQ(PR_GetClippedVertices(), 0x10u);
}

// A parent segment placed at (0, 0, 50) whose child, reached only through
// its link, turns 90 degrees about Z; each holds one unit cube.
class HierarchyTest : public TransformTest {
protected:
  // The order matters: the link and the moved corner come before the bounding box is computed, or
  // culling would use a box that misses the corner at x = 2. The entity is created next, and its
  // segments are posed last, by index.
  void SetUp() override {
    TransformTest::SetUp();
    model = PR_BuildTestModel("pair", {PR_CubeSpec("parent"), PR_CubeSpec("child", 0.5f)});
    PR_Segment* segments = model->segments;
    segments[0].child = &segments[1];
    segments[1].flags = PR_SEGMENT_HIDDEN;  // reached through the link only
    segments[1].vertices[7].x = 2;          // a corner that shows the turn
    PR_ObjectCalcBoundingBox(model);
    entity = PR_CreateEntity(model, "pair");
    PR_PositionSegment(entity, 0, 0, 0, 50);
    PR_RotateSegmentAbs(entity, 1, 0, 0, 90);
  }
  const PR_ScreenVertex& Child(int v) { return model->segments[1].screenVertices[v]; }
};

TEST_F(HierarchyTest, TheChildTurnsInItsOwnSpaceBeforeTheParentMovesIt) {
  PR_TransformEntity(entity);
  // A completed transform clears the changed flag, and this is what lets the next call reuse the
  // cached matrices.
  EXPECT_EQ(entity->flags & PR_ENTITY_CHANGED, 0u);
  // Corner 7 (2, 0.5, 0.5) turns to (-0.5, 2, 0.5), then moves by (0, 0, 50).
  EXPECT_NEAR(Child(7).x, -0.5f, 1e-5f);
  EXPECT_NEAR(Child(7).y, 2.0f, 1e-5f);
  EXPECT_NEAR(Child(7).z, 50.5f, 1e-5f);
  // Translation sits in the fourth row of the matrix. The child has no offset of its own, so the
  // 50 comes entirely from its parent.
  EXPECT_NEAR(model->segments[1].worldMatrix.m[3][2], 50.0f, 1e-6f);
  EXPECT_NE(model->segments[0].flags & PR_SEGMENT_VISIBLE, 0u);
  EXPECT_NE(model->segments[1].flags & PR_SEGMENT_VISIBLE, 0u);
  EXPECT_NE(model->segments[1].flags & PR_SEGMENT_UNCLIPPED, 0u);
  EXPECT_EQ(model->segments[1].box.transformedCenter[2], 50.0f);

  // The cached local matrix is used until the pose changes.
  entity->segmentStates[0].position[2] = 70;
  // The position was written straight into the segment state, which marks nothing as changed, so
  // the corner stays at 50.5.
  PR_TransformEntity(entity);
  EXPECT_NEAR(Child(7).z, 50.5f, 1e-5f);
  // A move by zero leaves the position alone but marks the pose as changed, so the next transform
  // picks up the 70 written earlier and the corner reaches 70.5.
  PR_MoveSegment(entity, 0, 0, 0, 0);
  PR_TransformEntity(entity);
  EXPECT_NEAR(Child(7).z, 70.5f, 1e-5f);
}

TEST_F(HierarchyTest, BoxesWhollyOutsideOnePlaneAreCulledUnlessNeverCulled) {
  const struct { float x, z; uint32_t flags; bool visible; } cases[] = {
      {-200, 50, 0, false},                     // every corner left of the view
      {0, 50, 0, true},
      {0, -50, 0, false},                       // behind the eye
      {0, -50, PR_SEGMENT_NEVER_CULLED, true},  // kept all the same
      {-52, 50, 0, true},                       // straddles the left plane
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    // Assigning the flags also clears the visible bit left by the previous case, so the check sees
    // only what this transform sets.
    model->segments[0].flags = c.flags;
    PR_PositionSegment(entity, 0, c.x, 0, c.z);
    PR_TransformEntity(entity);
    EXPECT_EQ((model->segments[0].flags & PR_SEGMENT_VISIBLE) != 0, c.visible);
  }
}

TEST_F(HierarchyTest, HiddenEntitiesAreLeftAndSegmentLightsReachTheScene) {
  PR_AllocLights(&model->segments[0].lights, 2);
  PR_SetLightType(&model->segments[0].lights, 0, PR_LIGHT_POINT);
  PR_SetLightOn(&model->segments[0].lights, 0);
  PR_SetLightPosition(&model->segments[0].lights, 0, 1, 0, 0);
  // Two lights are declared in use but only the first was given a type and switched on, so the
  // transform has to skip the second one.
  model->segments[0].lights.inUse = 2;

  entity->flags |= PR_ENTITY_HIDDEN;
  PR_TransformEntity(entity);
  // A hidden entity is skipped before its changed flag is cleared, so the pending pose is still
  // applied once it is shown again.
  EXPECT_NE(entity->flags & PR_ENTITY_CHANGED, 0u);
  EXPECT_EQ(PR_GetSceneLights()->inUse, 0);

  entity->flags &= ~PR_ENTITY_HIDDEN;
  PR_TransformEntity(entity);
  ASSERT_EQ(PR_GetSceneLights()->inUse, 1);  // the second light is unused
  // The light sits at (1, 0, 0) in its segment, and the parent's offset of 50 along z carries it
  // into the scene.
  EXPECT_EQ(PR_GetSceneLights()->lights[0].transformed[2], 50.0f);
}

TEST_F(HierarchyTest, RotatedNormalsFollowTheEntityAndSegmentTurns) {
  PR_InitializeFaceNormals(model);
  PR_InitializeVertexNormals(model);
  model->segments[0].flags |= PR_SEGMENT_ROTATE_NORMALS;
  // A quarter turn about Z maps (x, y) to (-y, x), so (591, 591, 591) becomes (-591, 591, 591)
  // with z unchanged.
  PR_RotateSegmentAbs(entity, 0, 0, 0, 90);
  PR_TransformEntity(entity);
  const PR_Vertex& v = model->segments[0].vertices[7];  // normal (591, 591, 591)
  EXPECT_EQ(v.rotatedNormal[0], -591);
  EXPECT_EQ(v.rotatedNormal[1], 591);
  EXPECT_EQ(v.rotatedNormal[2], 591);
}

TEST_F(TransformTest, SpritesAreCulledByDepthWithTheirRadius) {
  model = PR_BuildTestModel("sprite", {{"glow", {{0, 0, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {}}});
  PR_Segment& sprite = model->segments[0];
  sprite.flags = PR_SEGMENT_SPRITE;
  // The radius is set by hand so that the depth limits can be worked out exactly, whatever the
  // size of the quad.
  sprite.box.radius = 10;
  entity = PR_CreateEntity(model, nullptr);
  // The sprite is kept while z + radius is beyond near and z - radius is short of far. With radius
  // 10, z = 5 reaches 15 and passes, while 0 only touches near at 10 and fails; 995 starts at 985
  // and passes, while 1010 starts exactly at 1000 and fails.
  const struct { float z; bool visible; } cases[] = {{5, true}, {0, false}, {995, true}, {1010, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    PR_PositionSegment(entity, 0, 0, 0, c.z);
    PR_TransformEntity(entity);
    EXPECT_EQ((sprite.flags & PR_SEGMENT_VISIBLE) != 0, c.visible);
  }
  PR_PositionSegment(entity, 0, 0, 0, 20);
  // The scale stretches the corners about the centre, vertex 0: corner 3 at (1, 1) becomes (4, 2),
  // and every corner keeps the centre's depth of 20.
  PR_ScaleSegmentAbs(entity, 0, 4, 2, 1);
  PR_TransformEntity(entity);
  const PR_ScreenVertex* screen = sprite.screenVertices;
  EXPECT_EQ(screen[0].z, 20.0f);
  EXPECT_NEAR(screen[3].x, 4.0f, 1e-5f);
  EXPECT_NEAR(screen[3].y, 2.0f, 1e-5f);
  EXPECT_EQ(screen[3].z, 20.0f);
  EXPECT_EQ(screen[3].marker, PR_SCREEN_MARKER);
  EXPECT_NEAR(screen[3].screenX, 120.0f, 1e-3f);  // 100 + 4 / 20 x 100
}

}  // namespace
