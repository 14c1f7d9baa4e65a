// What viewports draw into and what is copied out of them: a viewport on a
// render-target slot with text on it, captures into textures, the modal
// render's held screen and the paused window's repaint from it, and the
// window's size and state as presentation sees them.
#include "GrDeviceFixture.h"
#include "R0D3DRenderTarget.h"
#include "R0GrViewport.h"
#include "R0PixelFormat.h"
#include "R0String.h"
#include "R0SurfaceBlit.h"
#include "R0Texture.h"
#include "R0TextureCapture.h"
#include "R0Window.h"

namespace {

class ViewportCaptureTest : public GrDeviceFixture {
protected:
  // The active viewport cleared to one colour.
  static void ClearActive(const float colour[4]) {
    R0GrBeginRender();
    R0GrClear(3, colour);
    R0GrEndScene();
  }
  // The target (the screen when null) blue, with its top-left quarter red.
  static void PaintQuarters(R0D3DRenderTarget* target) {
    const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1};
    ClearActive(blue);
    R0GrViewport* quarter = R0GrViewportCreate();
    R0GrViewportSetRenderTarget(quarter, target);
    R0GrViewportSetAnchor(quarter, 6);  // the top-left quarter
    R0GrSetViewport(quarter);
    ClearActive(red);
    R0GrSetViewport(DefaultViewport());
    R0GrViewportDestroy(quarter);
  }
  static uint32_t TexturePixel(R0TextureHandle texture, int x, int y) {
    float c[4] = {};
    R0TextureGetPixel(texture, x, y, c);
    auto byte = [](float v) { return uint32_t(v * 255 + 0.5f); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
  }
  static R0TextureHandle Texture(const char* name, uint32_t width, uint32_t height, const float fill[4]) {
    R0String record;
    R0StringViewCString(&record, name);
    const R0TextureHandle texture = R0TextureCreate(&record, width, height, 8, 0);
    R0TextureFill(texture, fill);
    return texture;
  }
};

int Lit(const GrSnapshot& shot, int x1, int y1, int x2, int y2) {
  int lit = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) lit += shot(x, y) == 0xFFFFFF;
  return lit;
}

TEST_F(ViewportCaptureTest, ViewportOnARenderTargetSlotDrawsIntoIt) {
  R0D3DRenderTarget* canvas = R0D3DCreateRenderTexture("canvas", 64, 32, 8, 0, true);
  ASSERT_NE(canvas, nullptr);
  ASSERT_GT(canvas->slot, 0);
  R0GrViewport* v = R0GrViewportCreate();
  R0GrViewportSetRenderTarget(v, canvas);
  ASSERT_EQ(R0GrViewportSetAnchor(v, 1), 0);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  const float black[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  ClearActive(black);
  // The bottom half of the target, not of the screen: 0, 15 .. 63, 31.
  ASSERT_EQ(R0GrViewportSetAnchor(v, 5), 0);
  EXPECT_EQ(v->viewport.y1, 15);
  EXPECT_EQ(v->viewport.x2, 63);
  EXPECT_EQ(v->viewport.y2, 31);
  ClearActive(red);
  R0GrSetTextColors(white, black);
  R0String hi;
  R0StringViewCString(&hi, "Hi!");
  ASSERT_EQ(R0GrDrawTextAt(nullptr, &hi, 2, 0, 0), 0);  // from the viewport's corner
  EXPECT_EQ(R0GrPresent(), 0);                          // a texture target presents nothing

  const GrSnapshot target = Read(canvas->surface);
  ASSERT_EQ(target.width, 64);
  EXPECT_EQ(target(5, 5), 0u);
  EXPECT_EQ(target(60, 14), 0u);
  EXPECT_EQ(target(60, 15), 0xFF0000u);
  EXPECT_EQ(target(60, 31), 0xFF0000u);
  EXPECT_GT(Lit(target, 0, 15, 64, 32), 5);
  EXPECT_EQ(Lit(target, 0, 0, 64, 15), 0);

  R0GrSetViewport(DefaultViewport());
  R0GrViewportDestroy(v);
  R0D3DDestroyRenderTarget(canvas);
}

// The copies' colour mode writes alpha 255 over what they copy.
TEST_F(ViewportCaptureTest, CapturesCopyARectangleOneToOneOrStretched) {
  PaintQuarters(nullptr);
  const float halfWhite[4] = {1, 1, 1, 0.5f};
  const R0TextureHandle plain = Texture("capture", 16, 16, halfWhite);
  const R0TextureHandle stretched = Texture("capture stretched", 16, 16, halfWhite);
  ASSERT_NE(plain, 0u);
  ASSERT_NE(stretched, 0u);
  R0SurfaceSetBlitFlags(R0_BLIT_MIRROR_X);  // the caller's state is neither used nor lost
  ASSERT_EQ(R0TextureCaptureActiveViewport(plain, 316, 0, 8, 8, 0, 0), 0);
  ASSERT_EQ(R0TextureCaptureViewport(stretched, DefaultViewport(), 318, 0, 4, 1, 0, 0, 8, 2), 0);
  EXPECT_EQ(R0SurfaceGetBlitFlags(), uint32_t(R0_BLIT_MIRROR_X));
  R0SurfaceResetBlitState();
  struct Case {
    const char* what;
    R0TextureHandle texture;
    int x, y;
    uint32_t argb;
  };
  const Case cases[] = {
      {"red side", plain, 0, 0, 0xFFFF0000},          {"red edge", plain, 3, 7, 0xFFFF0000},
      {"blue side", plain, 4, 0, 0xFF0000FF},         {"untouched", plain, 8, 0, 0x7FFFFFFF},
      {"stretched red", stretched, 2, 1, 0xFFFF0000}, {"stretched blue", stretched, 5, 0, 0xFF0000FF},
      {"stretched last", stretched, 7, 1, 0xFF0000FF}, {"beyond", stretched, 8, 0, 0x7FFFFFFF},
      {"below", stretched, 0, 2, 0x7FFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(TexturePixel(c.texture, c.x, c.y), c.argb) << c.what;

  R0GrSetViewport(nullptr);
  EXPECT_EQ(R0TextureCaptureActiveViewport(plain, 0, 0, 8, 8, 0, 0), 1);
  R0TextureRelease(plain);
  R0TextureRelease(stretched);
}

// The held screen is what the window shows while a modal loop keeps the
// frames from running.
TEST_F(ViewportCaptureTest, ModalRenderHoldsTheScreen) {
  R0GrSetViewport(nullptr);
  EXPECT_EQ(R0GrBeginModalRender(), -1);
  EXPECT_EQ(R0GrEndModalRender(), -1);
  ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);

  PaintQuarters(nullptr);
  ASSERT_EQ(R0GrBeginModalRender(), 0);
  const R0TextureHandle held = R0TextureFindByName("++ModalRenderTexture++");
  ASSERT_NE(held, 0u);
  EXPECT_EQ(R0TextureGetWidth(held), 1024u);
  EXPECT_EQ(R0TextureGetHeight(held), 512u);
  EXPECT_EQ(TexturePixel(held, 319, 239), 0xFFFF0000u);  // opaque
  EXPECT_EQ(TexturePixel(held, 320, 239), 0xFF0000FFu);
  EXPECT_TRUE(g_R0SystemState.flags & R0_SYSTEM_MODAL_TEXTURE);
  ASSERT_EQ(R0GrBeginModalRender(), 0);  // again: a fresh copy in place of the old
  EXPECT_EQ(R0GrEndModalRender(), 0);
  EXPECT_FALSE(g_R0SystemState.flags & R0_SYSTEM_MODAL_TEXTURE);
  EXPECT_EQ(R0TextureFindByName("++ModalRenderTexture++"), 0u);
  EXPECT_EQ(R0GrEndModalRender(), -1);
}

// The paused window's repaint draws the held copy over a cleared target.
// On a small lockable surface without a depth buffer, which the clear has
// to leave out: drawing a freshly made 1024 x 512 texture crashes the
// emulated machine's software rasteriser now and then.
TEST_F(ViewportCaptureTest, PausedWindowRepaintsTheHeldScreen) {
  R0D3DRenderTarget* surface = R0D3DCreateRenderSurface(64, 32, 8, D3DFMT_X8R8G8B8);
  ASSERT_NE(surface, nullptr);
  ASSERT_GT(surface->slot, 0);
  R0GrViewport* v = R0GrViewportCreate();
  R0GrViewportSetRenderTarget(v, surface);
  R0GrViewportSetAnchor(v, 1);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  PaintQuarters(surface);
  R0GrSetViewport(v);
  ASSERT_EQ(R0GrBeginModalRender(), 0);
  EXPECT_EQ(R0TextureGetWidth(R0TextureFindByName("++ModalRenderTexture++")), 64u);
  const float black[4] = {0, 0, 0, 1};
  ClearActive(black);

  // The copy is drawn 1:1, and the emulated renderer fails now and then
  // while it filters a fresh texture linearly: sampled by points, and read
  // one pixel inside each quarter, the picture does not depend on filtering.
  const PR_HardwareState* hw = PR_GetHardwareState();
  const DWORD minFilter = hw->samplerStates[0][D3DSAMP_MINFILTER], magFilter = hw->samplerStates[0][D3DSAMP_MAGFILTER];
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  R0SystemMainWindowProc(GrSharedTestDevice().window->handle(), WM_PAINT, 0, 0);
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, minFilter);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, magFilter);
  const GrSnapshot repainted = Read(surface->surface);
  struct Case {
    int x, y;
    uint32_t colour;
  };
  const Case cases[] = {{1, 1, 0xFF0000}, {30, 14, 0xFF0000}, {33, 1, 0x0000FF}, {1, 17, 0x0000FF}, {62, 30, 0x0000FF}};
  for (const Case& c : cases) EXPECT_EQ(repainted(c.x, c.y), c.colour) << c.x << ", " << c.y;

  // Without the held copy the window is left alone.
  EXPECT_EQ(R0GrEndModalRender(), 0);
  ClearActive(black);
  R0SystemMainWindowProc(GrSharedTestDevice().window->handle(), WM_PAINT, 0, 0);
  EXPECT_EQ(Read(surface->surface)(0, 0), 0u);

  R0GrSetViewport(DefaultViewport());
  R0GrViewportDestroy(v);
  R0D3DDestroyRenderTarget(surface);
}

}  // namespace
