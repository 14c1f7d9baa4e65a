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

#include <d3dx9.h>

namespace {

// Each test stores known pixels, runs one edit and reads the level back through Pixels, so edits
// are checked by raw value. SetUp gives every test a new texture table and default blit state.
class TextureEditTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    // Set anew for each test, because the format six test changes it to RGBA4444.
    PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA8888;
    R0TextureSystemInit(100);
    R0TextureSetPermanent(true);
    R0SurfaceResetBlitState();
  }
  void TearDown() override {
    // The pixel map test ends with its own blit flags still set, and this keeps them from later
    // tests.
    R0SurfaceResetBlitState();
    R0TextureSystemInit(0);
  }

  // The string is needed only during the create call. A name already in the table gives back the
  // existing texture with its old size, so names within a test must differ.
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
    // A failed lock gives an empty vector, which no list of expected pixels equals.
    if (R0TextureLock(handle, &lock) != 0) return out;
    // Rows are stepped by pitch, which may exceed the bytes of a row, but are packed without gaps
    // in the result: pixel (x, y) is at y * width + x.
    for (int y = 0; y < lock.height; ++y)
      for (int x = 0; x < lock.width; ++x)
        out.push_back(R0PixelFormatGetBytes(lock.pixelFormat) == 4 ? PR_Pixel32(lock.bits, lock.pitch, x, y)
                                                                   : PR_Pixel16(lock.bits, lock.pitch, x, y));
    R0TextureUnlock(&lock);
    return out;
  }

  // For 32-bit textures only, with at least width * height values. A failed lock is recorded as a
  // failure but returns only from here, and the calling test goes on.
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
  // A source rectangle of zero size means the whole texture. Two pixels over four gives steps of
  // half a pixel: black, halfway (127), white, and white again past the last source pixel.
  ASSERT_EQ(R0TextureStretchBlit(wide, 0, 0, 0, 0, big, 0, 0, 4, 1, nullptr, 0, 0), 0);
  EXPECT_EQ(Pixels(big), (std::vector<uint32_t>{0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF}));
  ASSERT_EQ(R0TextureBlit(big, 0, 0, 0, 0, narrow, 0, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(Pixels(narrow), (std::vector<uint32_t>{0x0000, 0x7BEF, 0xFFFF, 0xFFFF}));  // 127 in 5, 6 and 5 bits
  // The target is the null handle.
  EXPECT_EQ(R0TextureBlit(wide, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0), 1);
  // Copies the black pixel at column 0 over the white one at column 1.
  EXPECT_EQ(R0TextureBlit(wide, 0, 0, 1, 1, wide, 1, 0, nullptr, 0, 0), 0);  // within one texture
  EXPECT_EQ(Pixels(wide)[1], 0xFF000000u);
}

TEST_F(TextureEditTest, FillsAlphaEditsAndHitTests) {
  const R0TextureHandle handle = Make("edit", 4, 3, 8);
  const float red[4] = {1, 0, 0, 1};
  Store(handle, std::vector<uint32_t>(12, 0xFF000000));
  // The edges are given as left, right, top, bottom, with both ends included: columns -5 to 1 and
  // rows 1 to 9.
  ASSERT_EQ(R0TextureFillRect(handle, -5, 1, 1, 9, red), 0);  // cut to columns 0-1, rows 1-2
  const std::vector<uint32_t> after = Pixels(handle);
  EXPECT_EQ(after[0], 0xFF000000u);
  EXPECT_EQ(after[4], 0xFFFF0000u);
  // Index 9 is column 1 of row 2, the last corner filled; index 10 beside it is the first column
  // left alone.
  EXPECT_EQ(after[4 * 2 + 1], 0xFFFF0000u);
  EXPECT_EQ(after[4 * 2 + 2], 0xFF000000u);
  EXPECT_EQ(R0TextureFillRect(handle, 4, 9, 0, 2, red), 0);  // wholly right of it: nothing
  EXPECT_EQ(Pixels(handle), after);

  EXPECT_FALSE(R0TextureHasPartialAlpha(handle));
  // Alpha is cut to a whole number, so the extra half step gives 6 whatever the float rounding.
  // The colour stays.
  ASSERT_EQ(R0TextureSetAlpha(handle, 6.5f / 255), 0);
  EXPECT_TRUE(R0TextureHasPartialAlpha(handle));
  EXPECT_EQ(Pixels(handle)[4], 0x06FF0000u);
  EXPECT_TRUE(R0TextureHitTest(handle, 0, 0));  // 6 is above the threshold 5
  // Alpha 5 only equals the threshold, and a hit needs more.
  ASSERT_EQ(R0TextureSetAlpha(handle, 5.5f / 255), 0);
  EXPECT_FALSE(R0TextureHitTest(handle, 0, 0));
  R0TextureSetAlphaThreshold(4.5f / 255);
  // Scaled positions are fractions of the size: 0.99 of 4 columns and 3 rows is 3.96 and 2.97, the
  // last pixel.
  EXPECT_TRUE(R0TextureHitTestScaled(handle, 0.99f, 0.99f));
  EXPECT_FALSE(R0TextureHitTest(handle, 4, 0));  // outside
  EXPECT_FALSE(R0TextureHasPartialAlpha(Make("opaque", 2, 2, 2)));  // only 4-byte textures
  // R5G6B5 has no alpha bits to set, so the call fails.
  EXPECT_EQ(R0TextureSetAlpha(Make("rgb", 2, 2, 2), 1), 1);
  const R0TextureHandle oneBit = Make("onebit", 2, 1, 5);
  // With a single alpha bit, even 0.1 turns it on; only the top bit of 25 out of 255 would have
  // left it off.
  ASSERT_EQ(R0TextureSetAlpha(oneBit, 0.1f), 0);
  EXPECT_EQ(Pixels(oneBit)[0] & 0x8000, 0x8000u);
  ASSERT_EQ(R0TextureSetAlpha(oneBit, 0), 0);
  EXPECT_EQ(Pixels(oneBit)[0] & 0x8000, 0u);
}

// Format 6 is made as A4R4G4B4, the format the device start asks loaded
// images in: the engine's pixel reads, writes and hit tests agree with
// D3DX's conversions to and from A8R8G8B8. Channels are multiples of 17,
// exact in four bits.
TEST_F(TextureEditTest, FormatSixPixelsAreTheDevicesA4R4G4B4) {
  PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA4444;
  PngSpec spec{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}};
  // The file holds red, green, blue, alpha; the loaded pixel holds alpha first, one digit each,
  // hence 0xC147.
  Append(spec.rows, {0x11, 0x44, 0x77, 0xCC});
  const Bytes png = WritePng(spec);
  const R0TextureHandle loaded = R0TextureCreateFromMemory("loaded.png", png.data(), uint32_t(png.size()), false);
  ASSERT_NE(loaded, 0u);
  EXPECT_EQ(R0TextureGetPixelFormat(loaded), 6u);
  EXPECT_EQ(Pixels(loaded)[0], 0xC147u);

  const R0TextureHandle handle = Make("argb4444", 2, 1, 6);
  IDirect3DSurface9* surface = nullptr;
  // GetSurfaceLevel adds a reference, which the Release at the end of the test gives back.
  ASSERT_EQ(R0TextureGetD3DTexture(handle)->GetSurfaceLevel(0, &surface), D3D_OK);
  const uint32_t source[2] = {0x00FF88FF, 0xCC114477};  // A8R8G8B8: see-through magenta, then a translucent blue
  const RECT whole = {0, 0, 2, 1};
  // The source pitch is 8 bytes, two pixels of four. Point filtering at equal size keeps
  // neighbours from mixing, and a colour key of 0 turns keying off.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 8, nullptr, &whole,
                                      D3DX_FILTER_POINT, 0),
            D3D_OK);
  const int expected[2][4] = {{0xFF, 0x88, 0xFF, 0}, {0x11, 0x44, 0x77, 0xCC}};
  for (int x = 0; x < 2; ++x) {
    float colour[4];
    ASSERT_EQ(R0TextureGetPixel(handle, x, 0, colour), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(int(colour[i] * 255 + 0.5f), expected[x][i]) << x << " channel " << i;
  }
  // Blue is full here and sits in the lowest four bits, so a test that took alpha from there would
  // report a hit.
  EXPECT_FALSE(R0TextureHitTest(handle, 0, 0)) << "alpha 0, whatever the blue";
  EXPECT_TRUE(R0TextureHitTest(handle, 1, 0));

  // Written by the engine, read by D3DX (half a step up: writes truncate).
  const float written[4] = {(0x22 + 8) / 255.0f, (0x99 + 8) / 255.0f, 0, (0x55 + 8) / 255.0f};
  // Four-bit steps are 17 apart, so 8 is about half a step. For green, 161 / 255 * 15 is 9.47, cut
  // to 9, which widens back to 0x99.
  ASSERT_EQ(R0TextureSetPixel(handle, 0, 0, written), 0);
  IDirect3DSurface9* wide = nullptr;
  ASSERT_EQ(PR_GetHardwareState()->device->CreateOffscreenPlainSurface(2, 1, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &wide,
                                                                        nullptr),
            D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(wide, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_POINT, 0), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(wide->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(PR_Pixel32(locked.pBits, locked.Pitch, 0, 0), 0x55229900u);
  // The second pixel was not written by the engine, so it shows that SetPixel left its neighbour
  // alone.
  EXPECT_EQ(PR_Pixel32(locked.pBits, locked.Pitch, 1, 0), 0xCC114477u);
  wide->UnlockRect();
  wide->Release();
  surface->Release();
}

TEST_F(TextureEditTest, MasksKeysAndPixelMaps) {
  const R0TextureHandle handle = Make("masked", 2, 2, 8);
  Store(handle, {0x80000000, 0x80000000, 0x80FFFFFF, 0x80000000});
  // The mask covers only the top row, and only its first pixel is set, so one pixel turns blue. It
  // keeps its alpha of 0x80 rather than taking the colour's.
  R0PixelMap* mask = R0PixelMapCreate(2, 1, 8);
  R0PixelMapSet(mask, 0, 0, 1);
  const float blue[4] = {0, 0, 1, 1};
  ASSERT_EQ(R0TextureBlendColorThroughMask(handle, blue, mask), 0);
  EXPECT_EQ(Pixels(handle), (std::vector<uint32_t>{0x800000FF, 0x80000000, 0x80FFFFFF, 0x80000000}));
  EXPECT_EQ(R0SurfaceGetBlitFlags(), uint32_t(R0_BLIT_DEFAULT));  // restored

  const float green[4] = {0, 1, 0, 1};
  // Only the third pixel was white, with red 255, so it alone gets alpha 0. The former alpha plays
  // no part.
  ASSERT_EQ(R0TextureFillThroughMask(handle, 0, green), 0);  // alpha 255 - the former red
  EXPECT_EQ(Pixels(handle), (std::vector<uint32_t>{0xFF00FF00, 0xFF00FF00, 0x0000FF00, 0xFF00FF00}));

  // The key becomes transparent, the second colour opaque, others between.
  Store(handle, {0xFF000000, 0xFFFFFFFF, 0xFF640000, 0xFF000000});
  R0SurfaceLock lock;
  ASSERT_EQ(R0TextureLock(handle, &lock), 0);
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  // Every pixel takes the second colour, white, and only alpha tells them apart. The lock must be
  // released before Pixels locks the texture again.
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
  // 60 is the mean of 30, 60 and 90, and also the green value.
  EXPECT_EQ(grey->data[0], 60);
  EXPECT_EQ(grey->data[1], 255);
  EXPECT_EQ(R0TextureFindByName("grey.png"), 0u);  // released again
  const R0TextureHandle target = Make("target", 2, 1, 8);
  Store(target, {0xFF102030, 0xFF102030});
  R0SurfaceSetBlitFlags(0x200);  // alpha from the map, colour kept
  // Placed at column 1, the two-wide map has room for its first value only: 60 becomes alpha 0x3C,
  // and 255 falls past the edge.
  ASSERT_EQ(R0PixelMapToTexture(grey, 0, 0, 0, 0, target, 1, 0), 0);
  EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{0xFF102030, 0x3C102030}));
  // The map made from the texture belongs to the caller, like the one from R0PixelMapCreate.
  R0PixelMapDestroy(grey);
  R0PixelMapDestroy(mask);
  SqRemoveTree(folder);
}

}  // namespace
