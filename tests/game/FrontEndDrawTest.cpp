// What the front end draws on the real device: the track choice with a
// track's description, then the exit question over it, through the main
// camera of the front end; both frames are saved for a person to look at.
#include "GrDeviceFixture.h"
#include "R0GrFrame.h"
#include "R0GrViewport.h"
#include "SqTestDevice.h"

#include "FrontEndSupport.h"

#include <memory>

using namespace frontend;

namespace {

struct Screen : GrDeviceFixture {
  using GrDeviceFixture::ReadBackBuffer;
  using GrDeviceFixture::SaveFrame;
};


class FrontEndDrawTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
  }
  void TearDown() override {
    R0GrSetPresentFunctions(nullptr);
    FrontEndTest::TearDown();
    m_device.reset();
  }
  // The interfaces over the menu's background, back to front, as the render
  // pass draws them; two frames, since reading right after an upload is not safe.
  static void Draw(std::initializer_list<UiInterface*> back_to_front) {
    ObCamera* camera = g_GameGlobals.MainCamera;
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->viewport, nullptr);
    camera->viewport->flags |= R0_VIEWPORT_RECT_CHANGED;
    ASSERT_EQ(R0GrSetViewport(camera->viewport), 0);
    const float background[4] = {0.25f, 0.3f, 0.2f, 1.0f};
    for (int frame = 0; frame < 2; ++frame) {
      InLevel([&] {
        for (UiInterface* ui : back_to_front) ui->Update(camera);
        R0GrBeginRender();
        R0GrClear(3, background);
        for (UiInterface* ui : back_to_front) ui->Draw(camera);
        return R0GrEndScene();
      });
    }
  }
  std::unique_ptr<SqTestDevice> m_device;
};

// Texts are dark blue on white; the dialog's message stands on pale yellow.
TEST_F(FrontEndDrawTest, TheTrackChoiceAndTheExitQuestionOverItAreDrawn) {
  WriteFrontEnd({{4, {"Times tables up to five", "3 x 4 = 12", "12 / 3 = 4", "br", "Next page"}}});
  Enter(FRONT_END_TRACK_CHOICE);
  UiInterface* tracks = Shown(TRACK_CHOICE_INTERFACE);
  UiInterface* exit = Shown(EXIT_BUTTON_INTERFACE);
  ASSERT_TRUE(tracks && exit);
  Click(tracks, TRACK_FIRST_BUTTON_ITEM + 4);
  ASSERT_EQ(TextOf(tracks, TRACK_TITLE_ITEM), "Multiplication Division 1");
  Draw({exit, tracks});
  EXPECT_TRUE(Screen::SaveFrame("frontend-track-choice.png"));
  auto looksLike = [](uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 24) return false;
    return true;
  };
  // Pixels of a colour in a rectangle: a text's background shows around its letters.
  GrSnapshot shot;
  auto count = [&](uint32_t colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += looksLike(shot(x, y), colour);
    return n;
  };
  shot = Screen::ReadBackBuffer();
  EXPECT_TRUE(looksLike(shot(630, 100), 0x404C33)) << std::hex << shot(630, 100);  // the menu's background
  EXPECT_GT(count(0xFFFFFF, 200, 90, 380, 108), 1000);  // the title on white
  EXPECT_GT(count(0xFFFFFF, 200, 180, 280, 198), 300);  // "3 x 4 = 12" on white
  EXPECT_EQ(count(0xFFFF99, 100, 370, 540, 400), 0);

  Click(exit, EXIT_ITEM);
  ASSERT_TRUE(DialogState.open);
  Draw({exit, tracks, DialogState.dialog});
  EXPECT_TRUE(Screen::SaveFrame("frontend-exit-question.png"));
  shot = Screen::ReadBackBuffer();
  EXPECT_GT(count(0xFFFF99, 120, 380, 320, 398), 1000);  // the message on pale yellow
}

}  // namespace
