// Cameras on the real device: what the creation parameters set up and what
// a failing step leaves, the member operations' refusals, the frustum that
// culls as the projection draws, and the collision step that keeps the
// camera out of the world's geometry.
#include "ClCollisionShape.h"
#include "MpTestSupport.h"
#include "ObSceneFixture.h"

namespace {

class ObCameraTest : public ObSceneTest {};

int g_cameraHooks = 0;

TEST_F(ObCameraTest, CreationSetsUpTheViewportAndAFailingStepEndsIt) {
  ObCamera::SetCreateHook([](ObBase*) { ++g_cameraHooks; });
  struct Case {
    const char* what;
    uint16_t flagWord;
    uint8_t anchor;
    int expectAnchor;
    bool complete;
  } cases[] = {
      {"0x400 anchors whole whatever the byte", OB_CAMERA_ON | OB_CAMERA_ANCHOR_WHOLE, 7, 1, true},
      {"the anchor byte without 0x400", OB_CAMERA_FOG, 3, 3, true},
      {"an anchor the viewport refuses", 0, 10, -1, false},
  };
  for (const Case& c : cases) {
    g_cameraHooks = 0;
    ObCreation creation = ObCameraCreation({0, 0, 0}, c.flagWord);
    creation.Put(112, &c.anchor, 1);
    const float fog[4] = {0, 1, 0, 1};
    creation.Put(116, fog, 16).F32(132, 2).F32(136, 9);
    ObCamera* camera = Camera(creation);
    ASSERT_NE(camera->viewport, nullptr) << c.what;
    EXPECT_EQ(camera->on, (c.flagWord & OB_CAMERA_ON) != 0) << c.what;
    EXPECT_EQ(camera->GetFogOnOff(), (c.flagWord & OB_CAMERA_FOG) != 0) << c.what;
    if (c.expectAnchor >= 0) {
      EXPECT_EQ(camera->viewport->anchor, c.expectAnchor) << c.what;
    }
    EXPECT_EQ(camera->sphere != nullptr, c.complete) << c.what;
    EXPECT_EQ(g_cameraHooks, c.complete ? 1 : 0) << c.what;
  }
  ObCamera::SetCreateHook(nullptr);
}

TEST_F(ObCameraTest, MembersRefuseWhatTheyCannotDo) {
  ObCamera* camera = Camera({0, 0, 0});
  float fov = 0, ratio = 0;
  camera->GetFieldOfView(&fov, &ratio);
  EXPECT_EQ(camera->SetFieldOfView(0, 1.33f), -3);
  EXPECT_EQ(camera->SetFieldOfView(1, 0), -3);
  float after = 0, afterRatio = 0;
  camera->GetFieldOfView(&after, &afterRatio);
  EXPECT_EQ(after, fov);
  EXPECT_FLOAT_EQ(afterRatio, ratio);

  const MpVector3D a = {0, 0, 0}, b = {1, 1, 1};
  EXPECT_EQ(camera->DrawDebugLine(&a, &b), 0);
  EXPECT_EQ(camera->AddText("score", 1, 2), -7001) << "no level is active: the graphics manager has no channel";
  camera->channelMask = 0;  // on, but no channel yet
  EXPECT_EQ(camera->DrawDebugLine(&a, &b), OB_RESULT_NO_RENDER_CAMERA);
  EXPECT_EQ(camera->AddText("score", 1, 2), OB_RESULT_NO_RENDER_CAMERA);

  // A camera whose viewport is gone answers -1100 and still exists.
  R0GrViewportDestroy(camera->viewport);
  camera->viewport = nullptr;
  const MpVector3D nowhere = camera->ScreenToWorldPoint(10, 10, 5);
  EXPECT_EQ(nowhere.x, -1100.0f);
  EXPECT_EQ(nowhere.y, 0.0f);
  EXPECT_EQ(camera->Update(0), OB_RESULT_NO_RENDER_CAMERA);
  EXPECT_EQ(camera->SetFieldOfView(1, 1), OB_RESULT_NO_RENDER_CAMERA);
  EXPECT_EQ(camera->GetChannel(), -1);
  EXPECT_EQ(camera->SetWorldCollision(true), 0);
}

// tan(23.41 degrees) x 20 = 8.66: the top edge of a 60-degree 4:3 view 20
// ahead. Taking the ratio as the vertical angle puts it at 8.28.
TEST_F(ObCameraTest, TheFrustumCullsAtTheTopEdgeThePictureHas) {
  ObCamera* camera = Camera({0, 0, 0});
  ASSERT_EQ(camera->UpdateFrustum(), 0);
  const MpVector3D edge = {0, 8.66f, 20};
  int x = 0, y = 99;
  ASSERT_EQ(camera->WorldToScreen(&edge, &x, &y, nullptr), 0);
  EXPECT_NEAR(y, 0, 2) << "the projection's top edge";
  const MpBoundSphere inside = {{0, 8.45f, 20}, 0.1f}, above = {{0, 8.9f, 20}, 0.1f};
  EXPECT_NE(MpFrustumTestSphere(camera->GetFrustum(), &inside), MP_FRUSTUM_OUTSIDE);
  EXPECT_EQ(MpFrustumTestSphere(camera->GetFrustum(), &above), MP_FRUSTUM_OUTSIDE);
}

// A wall across z from 8 to 9: the look point swept from 3 to 13 stops at a
// free point short of the wall (at most 6.2, the sphere's radius from it;
// the sweep steps by the radius), and the camera stands 3 behind it,
// looking at the focus.
TEST_F(ObCameraTest, TheCollisionStepKeepsTheCameraOutOfTheWorld) {
  ObPosition* world = Make(ObCreation());
  ClCollisionShape* wall = ClCollisionShapeCreate();
  const MpVector3D lo = {-50, -50, 8}, hi = {50, 50, 9};
  ClCollisionShapeSetBox(wall, &lo, &hi, -1, false);
  struct Case {
    const char* what;
    bool hasWorld, hasWall, hasSphere;
    MpVector3D focus, position, at;
    float tolerance;
  } cases[] = {
      {"no world object: unchanged", false, true, true, {0, 0, 20}, {0, 0, 10}, {0, 0, 1}, 0.001f},
      {"nothing in the way: turns to the focus", true, false, true, {10, 0, 10}, {0, 0, 10}, {1, 0, 0}, 0.001f},
      {"a wall: 3 from the blocked look point", true, true, true, {0, 0, 20}, {0, 0, 2.5f}, {0, 0, 1}, 0.71f},
      {"no sphere: skipped", true, true, false, {10, 0, 10}, {0, 0, 10}, {0, 0, 1}, 0.001f},
  };
  for (const Case& c : cases) {
    RsLevelGetCallerSlot()->world = c.hasWorld ? world : nullptr;
    world->SetCollisionShape(c.hasWall ? wall : nullptr);
    ObCamera* camera = Camera({0, 0, 0});
    if (!c.hasSphere) {
      ClCollisionShapeFree(camera->sphere);
      camera->sphere = nullptr;
    }
    camera->SetWorldCollision(true);
    camera->SetFocusPoint(&c.focus);
    camera->SetPositionXYZ(0, 0, 10, OB_SPACE_WORLD);
    ASSERT_EQ(camera->Update(0), 0) << c.what;
    MpMatrix43 m;
    camera->GetWorldMatrix(&m);
    ExpectNear(m.translation, c.position, c.tolerance);
    ExpectNear(m.at, c.at, 0.001f);
    ExpectNear(m.up, {0, 1, 0}, 0.001f);
    EXPECT_EQ(memcmp(R0GrViewportGetCameraMatrix(camera->viewport), &m, sizeof m), 0) << c.what;
    camera->Delete();
  }
  world->SetCollisionShape(nullptr);
  ClCollisionShapeFree(wall);
}

}  // namespace
