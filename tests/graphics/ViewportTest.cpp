// Viewports on the engine's device: anchors, activation with fog, the
// clear, conversions between screen and world, presentation through a
// lost device, a resize that resets the device, and the services that stay
// usable after a level's stop.
#include "GrDeviceFixture.h"
#include "PR_Light.h"
#include "PR_VertexList.h"
#include "R0GrFrame.h"
#include "R0GrLight.h"
#include "R0GrObject.h"
#include "R0GrObjectGeometry.h"
#include "R0GrViewport.h"
#include "R0Texture.h"

#include <cmath>
#include <vector>

namespace {

class ViewportTest : public GrDeviceFixture {};

TEST_F(ViewportTest, AnchorsPlaceTheViewportOnTheScreen) {
  struct Case {
    int mode, x1, y1, x2, y2;
  };
  const Case cases[] = {{1, 0, 0, 639, 479},   {2, 0, 0, 319, 479},   {3, 319, 0, 639, 479}, {4, 0, 0, 639, 239},
                        {5, 0, 239, 639, 479}, {6, 0, 0, 319, 239},   {7, 319, 0, 639, 239}, {8, 0, 239, 319, 479},
                        {9, 319, 239, 639, 479}};
  R0GrViewport* v = R0GrViewportCreate();
  ASSERT_NE(v, nullptr);
  for (const Case& c : cases) {
    ASSERT_EQ(R0GrViewportSetAnchor(v, c.mode), 0) << c.mode;
    int x1, x2, y1, y2;
    R0GrViewportGetEdges(v, &x1, &x2, &y1, &y2);
    EXPECT_EQ(x1, c.x1) << c.mode;
    EXPECT_EQ(y1, c.y1) << c.mode;
    EXPECT_EQ(x2, c.x2) << c.mode;
    EXPECT_EQ(y2, c.y2) << c.mode;
  }
  // Mode 0 keeps the rectangle given; a width of 0 keeps the old one but
  // still marks the viewport changed.
  R0GrViewportSetRect(v, 10, 20, 100, 50, 0, 0);
  ASSERT_EQ(R0GrViewportSetAnchor(v, 0), 0);
  int x1, x2, y1, y2;
  R0GrViewportGetEdges(v, &x1, &x2, &y1, &y2);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{10, 20, 109, 69}));
  v->flags = 0;
  R0GrViewportSetRect(v, 0, 0, 0, 50, 0, 0);
  R0GrViewportGetEdges(v, &x1, &x2, &y1, &y2);
  EXPECT_EQ(x2, 109);
  EXPECT_TRUE(R0GrViewportIsChanged(v));

  // Above 9 the placement fails and the active viewport stays.
  EXPECT_EQ(R0GrViewportSetAnchor(v, 10), -1);
  EXPECT_EQ(R0GrSetViewport(v), -1);
  EXPECT_EQ(R0GrGetViewport(), DefaultViewport());
  R0GrViewportDestroy(v);
}

TEST_F(ViewportTest, ClearWithoutColourIsOpaqueBlueOverTheViewport) {
  R0GrViewport* corner = R0GrViewportCreate();
  R0GrViewportSetAnchor(corner, 9);  // placing it moves the device's viewport
  DefaultViewport()->flags |= R0_VIEWPORT_RECT_CHANGED;
  ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);
  const float red[4] = {1, 0, 0, 1};
  ASSERT_EQ(R0GrClear(3, red), 0);
  ASSERT_EQ(R0GrSetViewport(corner), 0);
  ASSERT_EQ(R0GrClear(3, nullptr), 0);
  EXPECT_EQ(Pixel(319, 239), 0x0000FFu);  // the rectangle's corners are inside
  EXPECT_EQ(Pixel(639, 479), 0x0000FFu);
  EXPECT_EQ(Pixel(318, 239), 0xFF0000u);
  EXPECT_EQ(Pixel(319, 238), 0xFF0000u);
  R0GrSetViewport(DefaultViewport());
  R0GrViewportDestroy(corner);
}

TEST_F(ViewportTest, FogIsAppliedOnActivationOnlyWhenChanged) {
  R0GrViewport* v = R0GrViewportCreate();
  R0GrViewportSetAnchor(v, 1);
  const float colour[4] = {1, 0.5f, 0.25f, 0.5f};
  R0GrViewportSetFog(v, colour, 10, 100);
  R0GrViewportEnableFog(v, true);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  PR_Settings* settings = PR_GetSettings();
  EXPECT_EQ(settings->fogEnable, 1);
  EXPECT_EQ(settings->fogStart, 10.0f);
  EXPECT_EQ(settings->fogEnd, 100.0f);
  if (PR_GetHardwareState()->fogVertex) {
    EXPECT_EQ(PR_GetHardwareState()->renderStates[D3DRS_FOGCOLOR], 0xFFFF7F3Fu);  // opaque, truncated
  }

  settings->fogStart = -1;  // activating it again with no change re-applies nothing
  ASSERT_EQ(R0GrSetViewport(v), 0);
  EXPECT_EQ(settings->fogStart, -1.0f);

  R0GrViewportEnableFog(v, false);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  EXPECT_EQ(settings->fogEnable, 0);
  R0GrSetViewport(DefaultViewport());
  R0GrViewportDestroy(v);
}

// A camera turned and moved off the origin.
R0GrMatrix43 TurnedCamera() {
  const float c = cosf(0.5f), s = sinf(0.5f);
  return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {1, 2, -10}};
}

TEST_F(ViewportTest, ScreenToWorldAndBackAgree) {
  R0GrViewport* v = DefaultViewport();
  const R0GrMatrix43 camera = TurnedCamera();
  R0GrViewportSetCameraMatrix(v, &camera);
  R0GrViewportSetFOV(v, 1.0f, 0.75f);
  const float points[][3] = {{100, 50, 7.5f}, {320, 240, 1}, {600, 400, 20}, {0, 479, 3}};
  for (const auto& p : points) {
    UtVector3D world, back;
    R0GrViewportScreenToWorld(v, p[0], p[1], p[2], &world);
    ASSERT_EQ(R0GrViewportWorldToScreenF(v, &world, &back), 0);
    EXPECT_NEAR(back.x, p[0], 1e-4 * 640) << p[0];
    EXPECT_NEAR(back.y, p[1], 1e-4 * 480) << p[1];
    EXPECT_NEAR(back.z, p[2], 1e-4 * p[2]);
  }
  // The pick ray runs from the camera to depth 1000 through the point.
  R0GrSegment ray;
  R0GrViewportGetPickRay(v, 320, 240, &ray);
  EXPECT_NEAR(ray.start.x, 1, 1e-4);
  EXPECT_NEAR(ray.start.z, -10, 1e-4);
  EXPECT_NEAR(ray.length, 1000, 0.5f);

  // At or behind the camera there is no screen point: 1, outputs untouched.
  const UtVector3D behind = {1 - sinf(0.5f), 2, -10 - cosf(0.5f)}, level = {5, 1, 0};
  int x = -7, y = -8;
  EXPECT_EQ(R0GrViewportWorldToScreen(v, &behind, &x, &y, nullptr), 1);
  R0GrMatrix43 identity;
  R0GrMatrixIdentity(&identity);
  R0GrViewportSetCameraMatrix(v, &identity);
  EXPECT_EQ(R0GrViewportWorldToScreen(v, &level, &x, &y, nullptr), 1);  // in the camera's plane
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -8);
}

// A device that is lost at the first presentation and then asks for a reset.
struct LostScript {
  int presents = 0, tests = 0, waits = 0;
  HRESULT level = D3DERR_DEVICENOTRESET;
};
LostScript g_script;
HRESULT ScriptedPresent(IDirect3DDevice9* d, const RECT* source, const RECT* destination) {
  if (++g_script.presents == 1) return D3DERR_DEVICELOST;
  return d->Present(source, destination, nullptr, nullptr);
}
HRESULT ScriptedTest(IDirect3DDevice9*) {
  ++g_script.tests;
  return g_script.level;
}
void ScriptedWait(DWORD) { ++g_script.waits; }
const R0GrPresentFunctions kScripted = {ScriptedPresent, ScriptedTest, ScriptedWait, nullptr};

TEST_F(ViewportTest, LostDeviceIsResetOnceThenDraws) {
  g_script = {};
  R0GrSetPresentFunctions(&kScripted);
  EXPECT_EQ(R0GrPresent(), 0);
  EXPECT_EQ(g_script.presents, 1);
  EXPECT_EQ(g_script.tests, 1);
  EXPECT_EQ(g_script.waits, 0);

  ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);
  R0GrBeginRender();
  const float green[4] = {0, 1, 0, 1};
  ASSERT_EQ(R0GrClear(3, green), 0);
  R0GrEndScene();
  EXPECT_EQ(Pixel(320, 240), 0x00FF00u);
  EXPECT_EQ(R0GrPresent(), 0);
  EXPECT_EQ(g_script.presents, 2);
  EXPECT_EQ(g_script.tests, 1);
}

TEST_F(ViewportTest, DeviceThatStaysLostIsLeftForTheNextFrame) {
  g_script = {};
  g_script.level = D3DERR_DEVICELOST;
  R0GrSetPresentFunctions(&kScripted);
  EXPECT_EQ(R0GrPresent(), 0);  // returns: the wait is bounded
  EXPECT_EQ(g_script.tests, 10);
  EXPECT_EQ(g_script.waits, 10);
  g_script.presents = 0;  // the next frame is lost again and waits again
  EXPECT_EQ(R0GrPresent(), 0);
  EXPECT_EQ(g_script.tests, 20);
}

// A device whose reset keeps failing is tried three times a frame, then
// left for the next frame, which tries again.
int g_resets = 0;
HRESULT FailingReset() {
  ++g_resets;
  return D3DERR_DEVICELOST;
}
HRESULT AlwaysLost(IDirect3DDevice9*, const RECT*, const RECT*) { return D3DERR_DEVICELOST; }

TEST_F(ViewportTest, AResetThatKeepsFailingIsTriedThreeTimesAFrame) {
  g_script = {};
  g_resets = 0;
  const R0GrPresentFunctions failing = {AlwaysLost, ScriptedTest, ScriptedWait, FailingReset};
  R0GrSetPresentFunctions(&failing);
  EXPECT_EQ(R0GrPresent(), 0);
  EXPECT_EQ(g_resets, 3);
  EXPECT_EQ(g_script.tests, 3) << "asked before each try";
  EXPECT_EQ(R0GrPresent(), 0);
  EXPECT_EQ(g_resets, 6) << "the next frame tries again";
}

// The wait between polls of a lost device keeps the program's windows
// answering: a message posted before the frame is handled during its wait.
int g_handled = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP + 7) return ++g_handled, 0;
  return DefWindowProcA(window, message, w, l);
}

TEST_F(ViewportTest, TheWaitForALostDevicePumpsMessages) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LostDeviceWaitTest";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 8, 8, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  g_script = {};
  g_script.level = D3DERR_DEVICELOST;  // stays away: the whole bounded wait runs
  g_handled = 0;
  const R0GrPresentFunctions lost = {AlwaysLost, ScriptedTest, nullptr, nullptr};  // the device's own wait
  R0GrSetPresentFunctions(&lost);
  PostMessageA(window, WM_APP + 7, 0, 0);
  const DWORD start = GetTickCount();
  EXPECT_EQ(R0GrPresent(), 0);
  const DWORD waited = GetTickCount() - start;
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_script.tests, 10);
  EXPECT_GE(waited, 900u) << "ten polls a tenth of a second apart";
  EXPECT_LT(waited, 5000u) << "and no more";
  DestroyWindow(window);
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

int g_presents = 0;
HRESULT CountedPresent(IDirect3DDevice9*, const RECT*, const RECT*) {
  ++g_presents;
  return D3D_OK;
}

TEST_F(ViewportTest, NothingIsPresentedWhileTheWindowIsMinimised) {
  const R0GrPresentFunctions counted = {CountedPresent, ScriptedTest, ScriptedWait, nullptr};
  R0GrSetPresentFunctions(&counted);
  g_presents = 0;
  HWND window = GrSharedTestDevice().window->handle();
  ShowWindow(window, SW_MINIMIZE);
  SqTestWindow::Pump();
  RECT client = {};
  GetClientRect(window, &client);
  const bool minimised = client.bottom == 0;
  if (minimised) {
    EXPECT_EQ(R0GrPresent(), 0);
  }
  ShowWindow(window, SW_RESTORE);
  SqTestWindow::Pump();
  if (!minimised) GTEST_SKIP() << "this display keeps a minimised window's client area";
  EXPECT_EQ(g_presents, 0);
  EXPECT_EQ(R0GrPresent(), 0);
  EXPECT_EQ(g_presents, 1);
}

// A smaller window resets the device to its client area: the back buffer,
// the screen size and what is drawn afterwards follow, and a model's
// hardware buffers keep their vertices through the reset. A reset that fails
// leaves the device lost, so the resize runs in a child process of its own
// and the shared device of the later tests is never at stake; the child's
// exit code names the first check that failed.
TEST_F(ViewportTest, ResizingTheWindowResetsTheDeviceToItsClientArea) {
  auto resize = [] {
    const MpVector3D min = {-2, -1, -3}, max = {2, 1, 3};
    R0GrObject* box = R0GrObjectCreateCube(&min, &max);
    if (!box) exit(10);
    auto positions = [box] {
      std::vector<R0GrVertexData> v(R0GrObjectGetVertexCount(box, -1, -1));
      R0GrObjectGetVertices(box, v.data(), R0_VERTEX_POSITION, -1, -1, -1);
      std::vector<float> p;
      for (const R0GrVertexData& d : v) p.insert(p.end(), d.position, d.position + 3);
      return p;
    };
    const std::vector<float> before = positions();
    if (before.empty()) exit(11);
    HWND window = GrSharedTestDevice().window->handle();
    RECT outer = {}, client = {};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    SetWindowPos(window, nullptr, 0, 0, (outer.right - outer.left) - client.right + 320,
                 (outer.bottom - outer.top) - client.bottom + 240, SWP_NOMOVE | SWP_NOZORDER);
    SqTestWindow::Pump();
    GetClientRect(window, &client);
    if (client.right != 320 || client.bottom != 240) exit(2);
    if (R0GrSetViewport(DefaultViewport()) != 0) exit(3);
    R0GrResizeDevice(320, 240);
    PR_HardwareState* hw = PR_GetHardwareState();
    D3DSURFACE_DESC desc = {};
    if (!hw->backBuffer || hw->backBuffer->GetDesc(&desc) != D3D_OK) exit(4);
    if (desc.Width != 320 || desc.Height != 240) exit(5);
    int width = 0, height = 0;
    R0GrGetScreenSize(&width, &height);
    if (width != 320 || height != 240) exit(6);
    const float green[4] = {0, 1, 0, 1};
    R0GrBeginRender();
    if (R0GrClear(1, green) != 0) exit(7);
    R0GrEndScene();
    if (Pixel(319, 239) != 0x00FF00) exit(8);
    if (positions() != before) exit(9);
    exit(0);
  };
  EXPECT_EXIT(resize(), ::testing::ExitedWithCode(0), "");
}

// A level's stop frees that level's lights and textures and leaves the
// services running: lights are made, lines queued and textures loaded.
TEST_F(ViewportTest, LevelStopLeavesTheServicesUsable) {
  const int global = R0GrLightCreate();
  ASSERT_NE(global, 0);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  const int level = R0GrLightCreate();
  ASSERT_NE(level, 0);
  R0String name;
  R0StringViewCString(&name, "level texture");
  const R0TextureHandle texture = R0TextureCreate(&name, 8, 8, 8, 0);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(R0GrShutDown(), 0);

  EXPECT_EQ(R0GrSystemServicesStarted(), 1);
  EXPECT_EQ(R0TextureGetEntry(texture), nullptr);
  PR_LightList* lights = R0GrGetLightList();
  EXPECT_EQ(lights->lights[global - 1].type, PR_LIGHT_DIRECTIONAL);
  EXPECT_EQ(lights->lights[level - 1].type, PR_LIGHT_UNUSED);
  EXPECT_EQ(R0GrLightCreate(), level);

  ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);
  const UtVector3D a = {0, 0, 0}, b = {1, 1, 1};
  EXPECT_EQ(R0GrDrawLine(&a, &b), 0);
  EXPECT_EQ(PR_GetVertexListCount(R0GrGetLineList()), 2);
  R0GrDebugListsEmpty();
  const R0TextureHandle again = R0TextureCreate(&name, 8, 8, 8, 0);
  EXPECT_NE(again, 0u);
  R0TextureRelease(again);
  R0GrLightDestroy(level);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0GrLightDestroy(global);
}

}  // namespace
