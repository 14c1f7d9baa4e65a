// A level built with the archive builder run through the engine's own frame
// loop on the real device: a world, two cameras on the left and right
// halves of the window, lit boxes (a translucent one, a caster above a
// receiver) and a light. The frames are read back from the back buffer, and
// a change to a second level and back leaves nothing of either behind.
#include "GrDeviceFixture.h"
#include "ArcSceneLevel.h"
#include "EvEventManager.h"
#include "PR_Input.h"
#include "R0EngineFrame.h"
#include "ResourceTestSupport.h"
#include "RsLevelForms.h"
#include "ObCamera.h"
#include "SqTestDevice.h"

#include <memory>

using namespace archivetest;

namespace {

RsLevelRecord g_registry[] = {
    {1, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {2, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// The second level: one yellow box before a green clear.
constexpr std::array<float, 3> OTHER_CLEAR = {0, 0.25f, 0};
ArcChunk OtherLevel() {
  return ArcSceneLevel({ArcBoxObject(0x5201, 1, 1, 1, {255, 255, 0, 255})},
                       {ArcSceneCamera(ARC_SCENE_LEFT_CAMERA, {0, 0, -10}, 1, OTHER_CLEAR), ArcSceneLight(13),
                        ArcSceneDrawn(0, 20, {0, 0, 0})});
}

// The read-back helpers of the graphics tests.
struct Screen : GrDeviceFixture {
  using GrDeviceFixture::Pixel;
  using GrDeviceFixture::ReadBackBuffer;
  using GrDeviceFixture::SaveFrame;
};

HRESULT KeepPicture(IDirect3DDevice9*, const RECT*, const RECT*) { return D3D_OK; }
HRESULT Ready(IDirect3DDevice9*) { return D3D_OK; }
void NoWait(DWORD) {}
const R0GrPresentFunctions kKeepPicture = {KeepPicture, Ready, NoWait, nullptr};

struct Rgb {
  int r, g, b;
  explicit Rgb(uint32_t pixel) : r(int(pixel >> 16 & 0xFF)), g(int(pixel >> 8 & 0xFF)), b(int(pixel & 0xFF)) {}
};

// A pixel of a camera's clear colour, give or take the rounding of a quarter.
void ExpectClear(Rgb pixel, std::array<float, 3> clear) {
  const int want[3] = {int(clear[0] * 255), int(clear[1] * 255), int(clear[2] * 255)}, got[3] = {pixel.r, pixel.g, pixel.b};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1) << "channel " << i;
}

class LevelRenderTest : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    EvEventManager::ShutDown();
    R0EngineFrameReset();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    // Each channel's picture stays in the back buffer to be read back; the
    // loading display, drawn a frame a percent, would only slow the test.
    R0GrSetPresentFunctions(&kKeepPicture);
    RsResourceManager::SetShowProgress(0);
    g_R0SystemConfig.flags = 0;  // nothing waits in the background
    g_R0SystemState = {};
    PR_Input_SetApplicationActive(0);  // no window to bring back: the pump only paces
    R0SystemResetMinFrameTime();
    ASSERT_EQ(RsResourceManager::Init(g_registry, 3, 0), 0);
    WriteGame();
    ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), 0);
  }
  void TearDown() override {
    RsResourceManager::SetShowProgress(1);
    R0GrSetPresentFunctions(nullptr);
    EvEventManager::ShutDown();
    ResourceTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
  }

  void WriteGame() {
    Write("BFResource.bfr",
          Build(ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL), ArcLevelEntry(RS_LEVEL_START, {"Scene.bfr"}),
                                           ArcLevelEntry(0, {"Other.bfr"})})})));
    Write("Scene.bfr", Build(ArcDemoScene()));
    Write("Other.bfr", Build(OtherLevel()));
  }

  template <typename Work> static auto InLevel(Work work) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return work();
  }
  static ObCamera* LevelCamera(uint32_t id) {
    return InLevel([id] { return static_cast<ObCamera*>(RsResourceManager::GetObject(id)); });
  }
  // Where the camera shows a world point, read from the back buffer.
  static Rgb Seen(uint32_t cameraId, const MpVector3D& point) {
    int x = -1, y = -1;
    ObCamera* camera = LevelCamera(cameraId);
    EXPECT_NE(camera, nullptr);
    if (camera) {
      EXPECT_EQ(camera->WorldToScreen(&point, &x, &y, nullptr), 0);
    }
    return Rgb(Screen::Pixel(x, y));
  }
  // A frame of the loop, run as the program runs it: in the active level's
  // heap. A level change asked for is made at the end of the next frame.
  static void Frame() {
    {
      SqScopedHeapId level(RsLevelGetActiveHeap());
      ASSERT_EQ(R0EngineFrame(0), 0);
    }
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }
  static void ChangeLevel(uint16_t levelId) {
    ASSERT_EQ(RsResourceManager::LoadLevel(levelId, nullptr), 0);
    Frame();
  }

  // Between two levels: the level's state is new, no channel is handed out
  // yet, and the default viewport is the device's.
  static void ExpectFreshLevel(uint16_t levelId) {
    EXPECT_EQ(InLevel([] { return RsResourceManager::GetLevelID(); }), levelId);
    EXPECT_EQ(GrGraphicsManagerGetChannelCount(), 0u);
    EXPECT_EQ(R0GrGetViewport(), GrGraphicsManagerGetDefaultViewport());
  }

  std::unique_ptr<SqTestDevice> m_device;
};

TEST_F(LevelRenderTest, ALevelsCamerasDrawItsObjectsFrameByFrameAndALevelChangeThereAndBackLeavesNothing) {
  ChangeLevel(1);
  ExpectFreshLevel(1);
  Frame();
  ASSERT_EQ(GrGraphicsManagerGetChannelCount(), 2u);
  ObCamera* left = GrGraphicsManagerGetChannelCamera(0);
  ObCamera* right = GrGraphicsManagerGetChannelCamera(1);
  EXPECT_EQ(left, LevelCamera(ARC_SCENE_LEFT_CAMERA));
  EXPECT_EQ(right, LevelCamera(ARC_SCENE_RIGHT_CAMERA));
  EXPECT_EQ(GrGraphicsManagerGetFrameCount(), 1u);
  EXPECT_TRUE(Screen::SaveFrame("level-scene.png"));

  // Each half shows the boxes where its camera sees them, over its own
  // clear colour; the right camera stands one unit further right.
  for (uint32_t camera : {ARC_SCENE_LEFT_CAMERA, ARC_SCENE_RIGHT_CAMERA}) {
    SCOPED_TRACE(camera);
    Rgb red = Seen(camera, {-1.5f, 0, -0.5f}), blue = Seen(camera, {1.5f, 0, -0.5f});
    EXPECT_GT(red.r, 64);
    EXPECT_LT(red.g + red.b, red.r / 2);
    EXPECT_GT(blue.b, 64);
    EXPECT_LT(blue.r + blue.g, blue.b / 2);
    Rgb green = Seen(camera, {0, -1.5f, -3.5f});  // half over the floor behind it
    EXPECT_GT(green.g, green.r);
    EXPECT_GT(green.g, green.b);
    Rgb floor = Seen(camera, {2, -1.9f, -2});
    EXPECT_GT(floor.r, 16);
    EXPECT_EQ(floor.r, floor.g);
  }
  ExpectClear(Rgb(Screen::Pixel(2, 2)), ARC_SCENE_LEFT_CLEAR);
  ExpectClear(Rgb(Screen::Pixel(637, 2)), ARC_SCENE_RIGHT_CLEAR);
  const GrSnapshot scene = Screen::ReadBackBuffer();

  ChangeLevel(2);
  ExpectFreshLevel(2);
  EXPECT_EQ(GrGraphicsManagerGetFrameCount(), 0u);
  Frame();
  ASSERT_EQ(GrGraphicsManagerGetChannelCount(), 1u);
  EXPECT_TRUE(Screen::SaveFrame("level-other.png"));
  Rgb yellow = Seen(ARC_SCENE_LEFT_CAMERA, {0, 0, -1});
  EXPECT_GT(yellow.r, 64);
  EXPECT_EQ(yellow.r, yellow.g);
  EXPECT_LT(yellow.b, yellow.r / 2);
  ExpectClear(Rgb(Screen::Pixel(2, 2)), OTHER_CLEAR);
  ExpectClear(Rgb(Screen::Pixel(637, 2)), OTHER_CLEAR);

  ChangeLevel(1);
  ExpectFreshLevel(1);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL2).blocksInUse, 0u);
  Frame();
  EXPECT_EQ(GrGraphicsManagerGetChannelCount(), 2u);
  const GrSnapshot again = Screen::ReadBackBuffer();
  EXPECT_TRUE(again.pixels == scene.pixels) << "the scene's frame differs after the round trip";

  // Once every level has been seen, another round trip leaves the heaps
  // as they were.
  const R0HeapStats global = SqHeapStats(R0_HEAP_GLOBAL), level = SqHeapStats(R0_HEAP_LEVEL1);
  ChangeLevel(2);
  Frame();
  ChangeLevel(1);
  Frame();
  EXPECT_EQ(SqHeapStats(R0_HEAP_GLOBAL).blocksInUse, global.blocksInUse);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL1).blocksInUse, level.blocksInUse);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL2).blocksInUse, 0u);
}

}  // namespace
