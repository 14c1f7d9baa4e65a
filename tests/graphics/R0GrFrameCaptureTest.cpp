// Frames saved as PNG files from the lockable back buffer: the buffer as it
// stands, and the picture a present showed while a capture ran.
#include "GrDeviceFixture.h"
#include "R0GrFrameCapture.h"
#include "SqPngFile.h"

#include <string>
#include <vector>

namespace {

class FrameCaptureTest : public GrDeviceFixture {
protected:
  void SetUp() override {
    GrDeviceFixture::SetUp();
    m_path = SqTestFolder("sqcapture") + ".png";
  }
  void TearDown() override {
    R0GrSetPresentFunctions(nullptr);
    DeleteFileA(m_path.c_str());
  }
  // The back buffer cleared to one colour, a 20-pixel square of another at (100, 50).
  static void Paint(D3DCOLOR background, D3DCOLOR square) {
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    const D3DRECT area = {100, 50, 120, 70};
    Device()->Clear(1, &area, D3DCLEAR_TARGET, square, 1.0f, 0);
  }
  std::string m_path;
};

TEST_F(FrameCaptureTest, TheBackBufferIsSavedAsAnRgbPng) {
  Paint(0x204080, 0xFF0000);
  ASSERT_EQ(R0GrSaveBackBuffer(m_path.c_str()), 0);
  const SqPngPixels frame = SqReadPngFile(m_path);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  EXPECT_EQ(frame.At(0, 0), 0x204080u);
  EXPECT_EQ(frame.At(639, 479), 0x204080u);
  EXPECT_EQ(frame.At(100, 50), 0xFF0000u);  // rows top down, the square where it was drawn
  EXPECT_EQ(frame.At(119, 69), 0xFF0000u);
  EXPECT_EQ(frame.At(120, 50), 0x204080u);
  EXPECT_EQ(R0GrSaveBackBuffer("Z:\\no such folder\\frame.png"), -1);
}

// What was drawn after the frame was presented is not the frame.
TEST_F(FrameCaptureTest, ACaptureKeepsThePresentedPictureOrTheBufferWhenNothingWasPresented) {
  R0GrFrameCaptureBegin(m_path.c_str());
  Paint(0x00FF00, 0x0000FF);
  R0GrPresent();
  Paint(0x808080, 0x808080);
  ASSERT_EQ(R0GrFrameCaptureEnd(), 0);
  SqPngPixels frame = SqReadPngFile(m_path);
  ASSERT_EQ(frame.width, 640);
  EXPECT_EQ(frame.At(5, 5), 0x00FF00u);
  EXPECT_EQ(frame.At(110, 60), 0x0000FFu);

  R0GrFrameCaptureBegin(m_path.c_str());
  Paint(0x102030, 0x102030);
  ASSERT_EQ(R0GrFrameCaptureEnd(), 0);
  frame = SqReadPngFile(m_path);
  ASSERT_EQ(frame.width, 640);
  EXPECT_EQ(frame.At(5, 5), 0x102030u);
  // Presents after the capture save nothing.
  DeleteFileA(m_path.c_str());
  R0GrPresent();
  EXPECT_FALSE(SqExists(m_path));
}

}  // namespace
