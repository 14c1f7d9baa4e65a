// Texture copies and edits on the real device: copies between textures of
// two formats, rectangle fills, alpha edits, colour keys, hit tests, and
// pixel maps to and from textures.
#include "PR_DeviceFixture.h"
#include "PR_TextureFormat.h"
#include "R0Loc.h"
#include "R0PixelFormat.h"
#include "R0PixelMap.h"
#include "R0String.h"
#include "R0SurfaceBlit.h"
#include "R0Texture.h"
#include "R0TextureEdit.h"
#include "SqImageFixtures.h"
#include "SqTestFiles.h"

namespace {

class TextureEditTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA8888;
    R0TextureSystemInit(100);
    R0TextureSetPermanent(true);
    R0SurfaceResetBlitState();
  }
  void TearDown() override {
    R0SurfaceResetBlitState();
    R0TextureSystemInit(0);
  }

  static R0TextureHandle Make(const char* name, uint32_t width, uint32_t height, uint32_t format) {
    R0String* text = R0StringCreateFromCString(name, R0_STRING_ANSI);
    const R0TextureHandle handle = R0TextureCreate(text, width, height, format, 0);
    R0StringFree(text);
    return handle;
  }

  // Level 0 as raw values: 32-bit pixels, or 16-bit ones widened.
  static std::vector<uint32_t> Pixels(R0TextureHandle handle) {
    R0SurfaceLock lock;
    std::vector<uint32_t> out;
    if (R0TextureLock(handle, &lock) != 0) return out;
    for (int y = 0; y < lock.height; ++y)
      for (int x = 0; x < lock.width; ++x)
        out.push_back(R0PixelFormatGetBytes(lock.pixelFormat) == 4 ? PR_Pixel32(lock.bits, lock.pitch, x, y)
                                                                   : PR_Pixel16(lock.bits, lock.pitch, x, y));
    R0TextureUnlock(&lock);
    return out;
  }

  static void Store(R0TextureHandle handle, const std::vector<uint32_t>& pixels) {
    R0SurfaceLock lock;
    ASSERT_EQ(R0TextureLock(handle, &lock), 0);
    for (int y = 0; y < lock.height; ++y)
      for (int x = 0; x < lock.width; ++x)
        reinterpret_cast<uint32_t*>(lock.bits + y * lock.pitch)[x] = pixels[size_t(y * lock.width + x)];
    R0TextureUnlock(&lock);
  }
};

TEST_F(TextureEditTest, CopiesBetweenTexturesOfTwoFormats) {
  const R0TextureHandle wide = Make("wide", 2, 1, 8), narrow = Make("narrow", 4, 1, 2), big = Make("big", 4, 1, 8);
  Store(wide, {0xFF000000, 0xFFFFFFFF});
  ASSERT_EQ(R0TextureStretchBlit(wide, 0, 0, 0, 0, big, 0, 0, 4, 1, nullptr, 0, 0), 0);
  EXPECT_EQ(Pixels(big), (std::vector<uint32_t>{0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF}));
  ASSERT_EQ(R0TextureBlit(big, 0, 0, 0, 0, narrow, 0, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(Pixels(narrow), (std::vector<uint32_t>{0x0000, 0x7BEF, 0xFFFF, 0xFFFF}));  // 127 in 5, 6 and 5 bits
  EXPECT_EQ(R0TextureBlit(wide, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0), 1);
  EXPECT_EQ(R0TextureBlit(wide, 0, 0, 1, 1, wide, 1, 0, nullptr, 0, 0), 0);  // within one texture
  EXPECT_EQ(Pixels(wide)[1], 0xFF000000u);
}

TEST_F(TextureEditTest, FillsAlphaEditsAndHitTests) {
  const R0TextureHandle handle = Make("edit", 4, 3, 8);
  const float red[4] = {1, 0, 0, 1};
  Store(handle, std::vector<uint32_t>(12, 0xFF000000));
  ASSERT_EQ(R0TextureFillRect(handle, -5, 1, 1, 9, red), 0);  // cut to columns 0-1, rows 1-2
  const std::vector<uint32_t> after = Pixels(handle);
  EXPECT_EQ(after[0], 0xFF000000u);
  EXPECT_EQ(after[4], 0xFFFF0000u);
  EXPECT_EQ(after[4 * 2 + 1], 0xFFFF0000u);
  EXPECT_EQ(after[4 * 2 + 2], 0xFF000000u);
  EXPECT_EQ(R0TextureFillRect(handle, 4, 9, 0, 2, red), 0);  // wholly right of it: nothing
  EXPECT_EQ(Pixels(handle), after);

  EXPECT_FALSE(R0TextureHasPartialAlpha(handle));
  ASSERT_EQ(R0TextureSetAlpha(handle, 6.5f / 255), 0);
  EXPECT_TRUE(R0TextureHasPartialAlpha(handle));
  EXPECT_EQ(Pixels(handle)[4], 0x06FF0000u);
  EXPECT_TRUE(R0TextureHitTest(handle, 0, 0));  // 6 is above the threshold 5
  ASSERT_EQ(R0TextureSetAlpha(handle, 5.5f / 255), 0);
  EXPECT_FALSE(R0TextureHitTest(handle, 0, 0));
  R0TextureSetAlphaThreshold(4.5f / 255);
  EXPECT_TRUE(R0TextureHitTestScaled(handle, 0.99f, 0.99f));
  EXPECT_FALSE(R0TextureHitTest(handle, 4, 0));  // outside
  EXPECT_FALSE(R0TextureHasPartialAlpha(Make("opaque", 2, 2, 2)));  // only 4-byte textures
  EXPECT_EQ(R0TextureSetAlpha(Make("rgb", 2, 2, 2), 1), 1);
  const R0TextureHandle oneBit = Make("onebit", 2, 1, 5);
  ASSERT_EQ(R0TextureSetAlpha(oneBit, 0.1f), 0);
  EXPECT_EQ(Pixels(oneBit)[0] & 0x8000, 0x8000u);
  ASSERT_EQ(R0TextureSetAlpha(oneBit, 0), 0);
  EXPECT_EQ(Pixels(oneBit)[0] & 0x8000, 0u);
}

TEST_F(TextureEditTest, MasksKeysAndPixelMaps) {
  const R0TextureHandle handle = Make("masked", 2, 2, 8);
  Store(handle, {0x80000000, 0x80000000, 0x80FFFFFF, 0x80000000});
  R0PixelMap* mask = R0PixelMapCreate(2, 1, 8);
  R0PixelMapSet(mask, 0, 0, 1);
  const float blue[4] = {0, 0, 1, 1};
  ASSERT_EQ(R0TextureBlendColorThroughMask(handle, blue, mask), 0);
  EXPECT_EQ(Pixels(handle), (std::vector<uint32_t>{0x800000FF, 0x80000000, 0x80FFFFFF, 0x80000000}));
  EXPECT_EQ(R0SurfaceGetBlitFlags(), uint32_t(R0_BLIT_DEFAULT));  // restored

  const float green[4] = {0, 1, 0, 1};
  ASSERT_EQ(R0TextureFillThroughMask(handle, 0, green), 0);  // alpha 255 - the former red
  EXPECT_EQ(Pixels(handle), (std::vector<uint32_t>{0xFF00FF00, 0xFF00FF00, 0x0000FF00, 0xFF00FF00}));

  // The key becomes transparent, the second colour opaque, others between.
  Store(handle, {0xFF000000, 0xFFFFFFFF, 0xFF640000, 0xFF000000});
  R0SurfaceLock lock;
  ASSERT_EQ(R0TextureLock(handle, &lock), 0);
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  EXPECT_EQ(R0SurfaceKeyToAlpha(&lock, black, white), 0);
  R0TextureUnlock(&lock);
  // Red 100 lies 100 / 441.67 of the way to white: alpha 57.
  EXPECT_EQ(Pixels(handle), (std::vector<uint32_t>{0x00FFFFFF, 0xFFFFFFFF, 0x39FFFFFF, 0x00FFFFFF}));

  // A map of grey values from a texture file, and back into a texture.
  const std::string folder = SqTestFolder("edit");
  CreateDirectoryA(folder.c_str(), nullptr);
  PngSpec spec{2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}};
  Append(spec.rows, {30, 60, 90, 255, 255, 255, 255, 255});
  const Bytes png = WritePng(spec);
  SqWriteFile(folder + "\\grey.png", std::string(png.begin(), png.end()));
  SqText path(folder + "\\grey.png");
  R0PixelMap* grey = R0PixelMapFromTexture(R0_LOC_NATIVEPATH_ID, path.get(), 1);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->data[0], 60);
  EXPECT_EQ(grey->data[1], 255);
  EXPECT_EQ(R0TextureFindByName("grey.png"), 0u);  // released again
  const R0TextureHandle target = Make("target", 2, 1, 8);
  Store(target, {0xFF102030, 0xFF102030});
  R0SurfaceSetBlitFlags(0x200);  // alpha from the map, colour kept
  ASSERT_EQ(R0PixelMapToTexture(grey, 0, 0, 0, 0, target, 1, 0), 0);
  EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{0xFF102030, 0x3C102030}));
  R0PixelMapDestroy(grey);
  R0PixelMapDestroy(mask);
  SqRemoveTree(folder);
}

}  // namespace
