// What the game draws on the real device: its loading picture over the
// window while a level loads, tried again after a failed load, label text
// on a texture in its colours, and the alpha of a drawn object's materials.
#include "ArcSceneLevel.h"
#include "GameObjects.h"
#include "GrDeviceFixture.h"
#include "ObDraw.h"
#include "ObjectText.h"
#include "R0GrObject.h"
#include "R0MaterialHandle.h"
#include "R0GrFrame.h"
#include "R0PixelFormat.h"
#include "R0SurfaceBlit.h"
#include "SqImageFixtures.h"
#include "SqTestDevice.h"

#include "GameTestSupport.h"

#include <memory>

namespace {

struct Screen : GrDeviceFixture {
  using GrDeviceFixture::Pixel;
};


// An 8 x 8 picture of one colour, 24 bits, rows of blue, green, red.
Bytes Picture(int r, int g, int b) {
  Bytes bytes = BmpHeader(8, 8, 24);
  for (int i = 0; i < 64; ++i) Append(bytes, {b, g, r});
  return bytes;
}

class GameDrawTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);  // the last frame stays in the back buffer
  }
  void TearDown() override {
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    RsResourceManager::SetProgressCallback(nullptr);
    GameLevelTest::TearDown();
    m_device.reset();
  }
  std::unique_ptr<SqTestDevice> m_device;
};

TEST_F(GameDrawTest, ALevelLoadShowsTheLoadingPictureOverTheWindow) {
  WriteArchives({});
  RsResourceManager::SetProgressCallback(DrawLoadProgress);
  LoadProgressPicture();  // no picture yet: nothing loaded
  EXPECT_EQ(LoadProgressGetPicture(), 0u);
  Write("LoadProgress.bmp", Picture(200, 40, 20));
  LoadProgressPicture();  // tried again
  R0TextureHandle picture = LoadProgressGetPicture();
  ASSERT_NE(picture, 0u);
  LoadProgressPicture();  // once loaded, kept
  EXPECT_EQ(LoadProgressGetPicture(), picture);

  Start(5);
  for (auto [x, y] : {std::pair{1, 1}, std::pair{320, 240}, std::pair{638, 478}}) {
    uint32_t pixel = Screen::Pixel(x, y);
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 200, 8) << x << "," << y;
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), 40, 8) << x << "," << y;
    EXPECT_NEAR(int(pixel & 0xFF), 20, 8) << x << "," << y;
  }
}

// Blue text on white, centred: the corners stay white, the middle row
// holds blue, and nothing else is drawn.
TEST_F(GameDrawTest, ObjectTextIsBlueOnWhiteOverTheWholeTexture) {
  UtString name("SqLabel", R0_STRING_ANSI), text("88", R0_STRING_ANSI);
  R0TextureHandle target = R0TextureCreate(name.GetRecord(), 64, 32, 8, 0);
  ASSERT_NE(target, 0u);
  uint32_t blitFlags = R0SurfaceGetBlitFlags();
  R0SurfaceSetBlitFlags(0x40000);
  DrawObjectText(text.GetRecord(), target, target, nullptr);
  EXPECT_EQ(R0SurfaceGetBlitFlags(), 0x40000u);  // put back
  R0SurfaceSetBlitFlags(blitFlags);

  R0SurfaceLock lock = {};
  ASSERT_EQ(R0TextureLock(target, &lock), 0);
  auto at = [&](int x, int y) {
    int r, g, b, a;
    R0PixelRead(lock.pixelFormat, lock.bits + y * lock.pitch + x * R0PixelFormatGetBytes(lock.pixelFormat), &r, &g,
                &b, &a);
    return std::array<int, 3>{r, g, b};
  };
  const std::array<int, 3> white = {255, 255, 255};
  EXPECT_EQ(at(0, 0), white);
  EXPECT_EQ(at(63, 31), white);
  int blue = 0, other = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      std::array<int, 3> c = at(x, y);
      if (c == white) continue;
      if (c[2] > c[0] + 100 && c[2] > c[1] + 100) ++blue;
      else if (c[2] < 200) ++other;  // antialiased edges stay bluish
    }
  R0TextureUnlock(&lock);
  EXPECT_GT(blue, 10);
  EXPECT_EQ(other, 0);
  R0TextureRelease(target);
}

TEST_F(GameDrawTest, ObjectAlphaSetsEveryOwnMaterialUpToAHundredPercent) {
  m_level5 = ArcSceneLevel({ArcBoxObject(0x5201, 1, 1, 1, {255, 0, 0, 255})}, {ArcSceneDrawn(0, 20, {0, 0, 0})});
  WriteArchives({});
  Start(5);
  SqScopedHeapId level(RsLevelGetActiveHeap());
  ObDraw* box = GetDrawObject(20);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->GetDrawObject(), nullptr);
  uint32_t count = R0GrObjectGetMaterialCount(box->GetDrawObject());
  ASSERT_GT(count, 0u);
  auto colour = [&](uint32_t i) {
    std::array<float, 4> rgba;
    R0MaterialHandleGetColor(box->GetOwnMaterialAt(int(i)), rgba.data());
    return rgba;
  };
  const std::array<float, 4> red = {1, 0, 0, 1}, halfRed = {1, 0, 0, 0.5f};
  SetObjectAlpha(box, 170);
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(colour(i), red) << i;
  SetObjectAlpha(box, 50);
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(colour(i), halfRed) << i;
  SetObjectAlpha(box, 100);
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(colour(i), red) << i;
}

}  // namespace
