// The hero's side view on the real device: a level of boxes built in code
// (a green floor and a red wall, each shaped by its draw object's own mesh,
// a blue platform), a yellow box standing for the hero that follows the
// hero's object along its spline, the main camera placed by the hero's move
// step, and the frame read back from the back buffer into
// hero-side-view.png beside the test program.
#include "ArcSceneLevel.h"
#include "ClCollisionShape.h"
#include "GameObjects.h"
#include "GrDeviceFixture.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MissionPlatforms.h"
#include "MpSpline.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObSpline.h"
#include "PR_Input.h"
#include "R0EngineFrame.h"
#include "R0GrFrame.h"
#include "R0Window.h"
#include "R0GrFrameCapture.h"
#include "RsEngineManager.h"
#include "SqHeapCheck.h"
#include "SqTestDevice.h"

#include "GameTestSupport.h"

#include <cmath>
#include <memory>

namespace {


uint32_t s_now = 0;
uint32_t Clock() { return s_now; }

constexpr uint32_t CAMERA = 10, FLOOR = 20, FIGURE = 21, WALL = 22, SPLINE = 0x500, HERO = 0x501;
constexpr float LENGTH = 1933, FIGURE_HALF_HEIGHT = 1.5f;

struct Screen : GrDeviceFixture {
  using GrDeviceFixture::Pixel;
};

class HeroDrawTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    HeroStateReset();
    LevelObjectsClear();
    g_MissionPositions = {};
  }
  void TearDown() override {
    R0EngineFrameReset();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    EvEventManager::SetTimeSource(nullptr);
    HeroStateReset();
    LevelObjectsClear();
    g_MissionPositions = {};
    R0GrSetPresentFunctions(nullptr);
    GameLevelTest::TearDown();
    m_device.reset();
  }
  std::unique_ptr<SqTestDevice> m_device;
};

TEST_F(HeroDrawTest, TheCameraSeesTheHeroFromTheSideAsItRuns) {
  m_level5 = ArcSceneLevel({ArcBoxObject(0x5301, 60, 0.5f, 8, {60, 170, 70, 255}),
                            ArcBoxObject(0x5302, 0.75f, FIGURE_HALF_HEIGHT, 0.75f, {250, 210, 40, 255}),
                            ArcBoxObject(0x5303, 1, 4, 8, {200, 40, 40, 255}),
                            ArcBoxObject(0x5304, 4, 0.5f, 3, {60, 90, 220, 255})},
                           {ArcSceneCamera(CAMERA, {0, 5, -30}, 1, {0.55f, 0.75f, 0.95f}), ArcSceneLight(11),
                            ArcSceneDrawn(0, FLOOR, {60, -0.5f, 0}), ArcSceneDrawn(1, FIGURE, {0, 0, 0}),
                            ArcSceneDrawn(2, WALL, {52, 4, 0}), ArcSceneDrawn(3, 23, {44, 8, 0})});
  WriteArchives({});
  Start(5);
  EvEventManager::ClearReinitializeRequest();
  SqScopedHeapId level(RsLevelGetActiveHeap());

  ObSpline* spline = new ObSpline(0x00A00001, nullptr, nullptr, nullptr, nullptr);
  spline->objectId = int32_t(SPLINE);
  RsLevelGetActiveSlot()->objects.Put(SPLINE, spline);
  const MpVector3D line[2] = {{0, 0, 0}, {LENGTH, 0, 0}};
  spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, LENGTH);
  ObAnim* hero = new ObAnim(HERO_TYPE, nullptr, nullptr, nullptr, nullptr);
  hero->objectId = int32_t(HERO);
  RsLevelGetActiveSlot()->objects.Put(HERO, hero);
  ObDraw* figure = GetDrawObject(FIGURE);
  ObCamera* camera = dynamic_cast<ObCamera*>(RsResourceManager::GetObject(CAMERA));
  ASSERT_TRUE(figure && camera);
  g_GameGlobals.MainCamera = camera;

  // The floor is the level's world object and the wall a platform, both
  // shaped by their draw objects' own meshes.
  for (uint32_t id : {FLOOR, WALL}) {
    ObDraw* box = GetDrawObject(id);
    ASSERT_TRUE(box && box->GetDrawObject());
    ClCollisionShape* shape = ClCollisionShapeCreate();
    shape->kind = CL_SHAPE_DRAW_OBJECT;
    shape->drawObject = box->GetDrawObject();
    box->SetCollisionShape(shape);
  }
  g_LevelValues.WorldObjectId = FLOOR;
  ASSERT_TRUE(PlatformListAdd(WALL, PLATFORM_PLAIN));
  g_LevelValues.MissionKind = 0;
  g_LevelValues.FloorHeight = -100;
  g_MissionValues.CameraHeightOffset = 6.75f;
  HeroState& state = g_HeroState;
  state.heroId = HERO;
  state.heroMainSplineId = state.mainSplineId = state.currentSplineId = SPLINE;
  state.moveState = HERO_RUN_FORWARD;
  state.moving = state.onGround = 1;
  state.facing = 1;
  state.runSpeed = state.currentSpeed = 9.69e-6f;
  state.cameraDistance = 33;
  // The spline eases in and out: the place where x reaches 40.
  float low = 0, high = 1;
  for (int i = 0; i < 40; ++i) {
    float middle = (low + high) / 2;
    MpVector3D point = {};
    spline->GetPositionAt(middle, &point);
    (point.x < 40 ? low : high) = middle;
  }
  state.splinePos = low;
  g_MissionPositions.exitPos = g_MissionPositions.exitViewPos = g_MissionPositions.exitEndPos = 2;

  s_now = EvEventManager::GetMilliseconds() + 1000;
  EvEventManager::SetTimeSource(Clock);
  EvEventManager::UpdateClock(0);
  for (int frame = 0; frame < 150; ++frame) {
    s_now += 20;
    EvEventManager::UpdateClock(0);
    HeroMoveStep(hero, 0);
    MpVector3D at = {};
    hero->GetPosition(&at, OB_SPACE_WORLD);
    figure->SetPositionXYZ(at.x, at.y + FIGURE_HALF_HEIGHT, at.z, OB_SPACE_WORLD);
  }
  MpVector3D at = {}, eye = {};
  hero->GetPosition(&at, OB_SPACE_WORLD);
  camera->GetPosition(&eye, OB_SPACE_WORLD);
  EXPECT_GT(at.x, 48.0f) << "three seconds of running";
  EXPECT_LT(at.x, 51.0f) << "stopped by the wall's face at 51";
  EXPECT_EQ(state.onGround, 1);
  EXPECT_FLOAT_EQ(state.heightOnSpline, 0) << "on the floor's mesh";
  EXPECT_NEAR(eye.y, 6.75f, 1e-3f) << "raised by the height offset over the floor";
  EXPECT_NEAR(std::fabs(eye.z), 33, 0.5f) << "beside the run at the camera distance";

  // One frame of the engine: the level's objects update and are drawn.
  R0EngineFrameReset();
  g_R0SystemConfig.flags = 0;  // nothing waits in the background
  PR_Input_SetApplicationActive(0);
  R0SystemResetMinFrameTime();
  s_now += 20;
  ASSERT_EQ(R0EngineFrame(0), 0);
  ASSERT_EQ(R0GrSaveBackBuffer("hero-side-view.png"), 0);
  const MpVector3D middle = {at.x, at.y + FIGURE_HALF_HEIGHT, at.z};
  int x = 0, y = 0;
  ASSERT_EQ(camera->WorldToScreen(&middle, &x, &y, nullptr), 0);
  EXPECT_NEAR(x, 320, 60) << "the hero is near the middle of the picture";
  uint32_t pixel = Screen::Pixel(x, y);
  EXPECT_GT(int(pixel >> 16 & 0xFF), 110) << std::hex << pixel;
  EXPECT_GT(int(pixel >> 8 & 0xFF), 90) << std::hex << pixel;
  EXPECT_LT(int(pixel & 0xFF), 100) << "yellow: " << std::hex << pixel;
}

}  // namespace
