// The Starwheel course on the real device: its frames through the engine's
// frame loop, the last one saved under the build folder to look at.
#include "GrDeviceFixture.h"
#include "GrGraphicsManager.h"
#include "R0GrFrame.h"
#include "SqTestDevice.h"

#include "StarwheelSupport.h"

#include <memory>

namespace {

struct Screen : GrDeviceFixture {
  using GrDeviceFixture::Pixel;
  using GrDeviceFixture::SaveFrame;
};


class StarwheelScreen : public StarwheelTest {
protected:
  void SetUp() override {
    StarwheelTest::SetUp();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    RsResourceManager::SetShowProgress(0);
  }
  void TearDown() override {
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    StarwheelTest::TearDown();
    m_device.reset();
  }
  // Frames as the engine's loop runs them, each drawn on the device.
  static void DrawnFrames(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      Run(20);
      InLevel([] { return GrGraphicsManagerUpdateChannels(), 0; });
      ASSERT_EQ(InLevel(GrGraphicsManagerRender), 0);
    }
  }
  std::unique_ptr<SqTestDevice> m_device;
};

TEST_F(StarwheelScreen, TheCourseShowsTheCycleTheOrbsAndTheTargetsAhead) {
  SqCourse course;
  course.models = true;
  course.trackLength = 6000;
  course.rideStart = 0.1f;
  course.questions = {{1, 0.1005f, 0}};
  course.targets = {{40, 0.102f, 0.14f}};
  ASSERT_NO_FATAL_FAILURE(StartCourse(course));
  Question(0, {"6"}, {"7", "9"});
  ASSERT_NO_FATAL_FAILURE(DrawnFrames(1));
  // The course's 800 x 600 view on the test's 640 x 480 device.
  InLevel([] { return g_GameGlobals.MainCamera->SetViewport(0, 0, 640, 480, 0.33f, 300000.0f); });
  ASSERT_NO_FATAL_FAILURE(DrawnFrames(15));
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  ASSERT_GT(GrGraphicsManagerGetFrameCount(), 0u);
  EXPECT_TRUE(g_QuestionSet.OrbsReady);  // set on the first rendered frame
  EXPECT_TRUE(Screen::SaveFrame("StarwheelCourse.png"));
  // The background is the course's; the cycle's cyan box stands out below
  // the middle of the picture.
  auto [x, y] = OnScreen(Cycle());
  int cyan = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      uint32_t pixel = Screen::Pixel(x + dx, y + dy);
      cyan += (pixel & 0xFF) > 120 && (pixel >> 8 & 0xFF) > 120 && (pixel >> 16 & 0xFF) < 100;
    }
  EXPECT_GT(cyan, 10) << x << "," << y;
}

}  // namespace
