// The 3D library on a real Direct3D 9 device in a window: start-up and its
// tables, the windowed mode, a cleared and presented frame read back, the
// default states, the state caches and shutdown.
#include "PR_DeviceFixture.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "SqTestWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace {

// Runs every test of the suite against one shared device, started once on a 640 x 480 window.
// Codes the library reports reach RecordError, which appends them to the list behind Errors();
// SetUp empties that list, so a test sees just the codes raised while it ran. The flag ready
// carries the outcome of the start to SetUp, which stops a test when there is no device. Device
// states and settings outlive a test, so a test that changes them puts them back, and the shutdown
// test has to come last.
std::vector<int>& Errors() {
  static std::vector<int> codes;
  return codes;
}
void RecordError(int code) { Errors().push_back(code); }

class DeviceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    PR_StopTestDevice();  // this suite starts the library its own way
    window = new SqTestWindow(640, 480);
    PR_SetErrorHandler(RecordError);
    // The window and the settings go in before the library starts. The mode asked for below
    // differs from the 640 x 480 client area, so a test can tell which of the two sizes was used.
    PR_SetWindow(window->handle(), window->instance());
    PR_GetSettings()->windowed = 1;
    PR_GetSettings()->color32 = 1;
    PR_InitializeLibrary();
    ready = PR_SetMode(800, 600, 60) == 1;
  }
  static void TearDownTestSuite() {
    // After the shutdown test this is a second call, so shutting down a stopped library has to
    // work. The window is deleted last, when the library no longer holds its handle.
    PR_ShutdownLibrary();
    PR_SetWindow(nullptr, nullptr);
    PR_SetErrorHandler(nullptr);
    delete window;
    window = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use a
    // null device.
    ASSERT_TRUE(ready) << "no device";
    Errors().clear();
  }
  static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }

  static SqTestWindow* window;
  static bool ready;
};

SqTestWindow* DeviceTest::window = nullptr;
bool DeviceTest::ready = false;

TEST_F(DeviceTest, StartUpFindsAHardwareDeviceAndSortedModes) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  EXPECT_EQ(hw->hardwareState, PR_HARDWARE_READY);
  ASSERT_GE(hw->deviceCount, 1);
  EXPECT_STREQ(hw->devices[0].name, "HAL");
  EXPECT_EQ(hw->devices[0].type, D3DDEVTYPE_HAL);
  EXPECT_GE(hw->adapterCount, 1);
  EXPECT_EQ(PR_GetSettings()->keepPalette, 1);

  std::set<std::tuple<int, int, int>> seen;
  int rows = 0;
  // The table has no separate count here: a row with index -1 ends it.
  for (const PR_ModeRecord* m = hw->modes; m->index != -1; ++m, ++rows) {
    EXPECT_GE(m->width, 640);
    EXPECT_GE(m->height, 400);
    EXPECT_EQ(m->bpp, PR_GetFormatBits(m->format));
    // insert() reports false for a key already present, so two rows may not share width, height
    // and format.
    EXPECT_TRUE(seen.insert({m->width, m->height, int(m->format)}).second) << m->width << "x" << m->height;
    if (m != hw->modes) {
      // The order is by area, with ties allowed: 640 x 480 (307200) must come before 800 x 600
      // (480000).
      EXPECT_LE(m[-1].width * m[-1].height, m->width * m->height);
    }
  }
  EXPECT_GT(rows, 0);
  EXPECT_LE(rows, PR_MAX_MODES);
}

TEST_F(DeviceTest, WindowedModeTakesTheClientSize) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  ASSERT_NE(Device(), nullptr);
  ASSERT_NE(hw->backBuffer, nullptr);
  EXPECT_EQ(hw->currentMode.width, 640);  // not the 800 x 600 asked for
  EXPECT_EQ(hw->currentMode.height, 480);
  EXPECT_EQ(hw->currentMode.bpp, 32);
  // A windowed mode belongs to no row of the mode table, hence -1.
  EXPECT_EQ(hw->currentMode.modeIndex, -1);
  EXPECT_EQ(hw->currentMode.refresh, 60);
  // The device's capabilities reached the settings.
  EXPECT_GT(PR_GetSettings()->maxTextureWidth, 0);
  EXPECT_GT(PR_GetSettings()->maxTextureHeight, 0);
  EXPECT_GT(PR_GetSettings()->maxActiveLights, 0);
  EXPECT_EQ(hw->hardwareTnL, 1);
  // The surface and the viewport are asked of Direct3D itself, so a wrong size cannot hide behind
  // a correct record in the library's state.
  D3DSURFACE_DESC desc;
  ASSERT_EQ(hw->backBuffer->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 640u);
  EXPECT_EQ(desc.Height, 480u);
  D3DVIEWPORT9 viewport;
  ASSERT_EQ(Device()->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, 640u);
  EXPECT_EQ(viewport.Height, 480u);
  EXPECT_TRUE(Errors().empty());
}

// The back buffer is read before it is presented: a discarding swap leaves
// nothing defined in it afterwards.
TEST_F(DeviceTest, AClearedFrameIsReadBackAndPresented) {
  IDirect3DDevice9* device = Device();
  PR_BeginFrame();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);  // the frame start began the scene

  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  D3DSURFACE_DESC desc;
  ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
  // Both formats keep red, green and blue in the low 24 bits of a 32-bit pixel, which the reading
  // below relies on.
  ASSERT_TRUE(desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) << desc.Format;
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The four corners and the middle show that the clear covered the whole client area.
  const POINT points[] = {{0, 0}, {639, 0}, {320, 240}, {0, 479}, {639, 479}};
  for (POINT p : points) {
    // Pitch counts bytes and may exceed 640 * 4, so the row is found on a byte pointer before the
    // cast to pixels.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + p.y * locked.Pitch);
    // The top byte is masked off because X8R8G8B8 does not define it: 0xFF336699 becomes 0x336699.
    EXPECT_EQ(row[p.x] & 0xFFFFFF, 0x336699u) << p.x << "," << p.y;
  }
  back->UnlockRect();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, TheDeviceStartsInTheLibrarysDefaultState) {
  IDirect3DDevice9* device = Device();
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } states[] = {
    {D3DRS_DITHERENABLE, TRUE}, {D3DRS_CULLMODE, D3DCULL_NONE},     {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, FALSE},    {D3DRS_ZENABLE, TRUE},              {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_AMBIENT, 0},
    {D3DRS_WRAP0, 0},           {D3DRS_WRAP7, 0},                   {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
  };
  for (const auto& s : states) {
    // The result of the query is not checked, so the value starts at one that no row expects; a
    // stale match is impossible.
    DWORD value = 0xFFFFFFFF;
    device->GetRenderState(s.state, &value);
    EXPECT_EQ(value, s.value) << "render state " << s.state;
  }
  // Magnification depends on what the device can do, while the mip filter is expected to be point
  // either way.
  const DWORD filter = PR_GetHardwareState()->bilinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  for (DWORD stage = 0; stage < 8; ++stage) {
    DWORD index, u, mag, mip;
    device->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
    device->GetSamplerState(stage, D3DSAMP_ADDRESSU, &u);
    device->GetSamplerState(stage, D3DSAMP_MAGFILTER, &mag);
    device->GetSamplerState(stage, D3DSAMP_MIPFILTER, &mip);
    EXPECT_EQ(index, stage);
    EXPECT_EQ(u, DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(mag, filter);
    EXPECT_EQ(mip, DWORD(D3DTEXF_POINT));
  }
  D3DMATRIX projection;
  ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  // These terms describe a left-handed projection with the near plane at 10 and the far plane at
  // 65535: _33 is far / (far - near) and _43 is -near * _33. Depth 10 gives 10 * _33 + _43 = 0,
  // and depth 65535 gives 65535, which divided by w = 65535 is 1.
  EXPECT_NEAR(projection._11, 1.7320508f, 1e-5);
  EXPECT_NEAR(projection._22, 1.6f * 1.7320508f, 1e-5);
  EXPECT_NEAR(projection._33, 65535.0f / 65525.0f, 1e-6);
  EXPECT_FLOAT_EQ(projection._34, 1.0f);
  EXPECT_NEAR(projection._43, -10.0f * 65535.0f / 65525.0f, 1e-5);
  EXPECT_FLOAT_EQ(projection._44, 0.0f);
}

// A state changed behind the cache's back shows whether the cached setter
// called the device.
TEST_F(DeviceTest, AStateSetTwiceReachesTheDeviceOnce) {
  IDirect3DDevice9* device = Device();
  DWORD value;

  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, DWORD(D3DCULL_CW));
  // This direct write leaves the cache at CW and the device at CCW. The repeated cached set then
  // finds its value unchanged and skips the device, so CCW is read back.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, DWORD(D3DCULL_CCW)) << "the second set reached the device";

  // Stage and sampler states get the same three steps, since each setter has to filter repeats for
  // itself.
  PR_SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE);
  PR_SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
  device->GetTextureStageState(3, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));

  PR_SetSamplerState(5, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetSamplerState(5, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  PR_SetSamplerState(5, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->GetSamplerState(5, D3DSAMP_ADDRESSV, &value);
  EXPECT_EQ(value, DWORD(D3DTADDRESS_MIRROR));

  // Once the caches are marked unknown every setter reaches the device.
  PR_ResetStateCaches();
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  PR_SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
  PR_SetSamplerState(5, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, DWORD(D3DCULL_CW));
  device->GetTextureStageState(3, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_ADD));
  device->GetSamplerState(5, D3DSAMP_ADDRESSV, &value);
  EXPECT_EQ(value, DWORD(D3DTADDRESS_CLAMP));
  // The device is shared, so the states changed above would otherwise carry over into later tests.
  PR_SetDefaultRenderStates();
}

TEST_F(DeviceTest, AFullScreenSizeOutsideTheTableIsRefusedAndKeepsTheDevice) {
  IDirect3DDevice9* before = Device();
  PR_GetSettings()->windowed = 0;
  // The first test requires table rows to be at least 640 x 400, so 123 x 45 cannot match one.
  EXPECT_EQ(PR_SetMode(123, 45, 60), -1);
  // Windowed mode is restored before the checks, as the settings are shared by the suite.
  PR_GetSettings()->windowed = 1;
  EXPECT_EQ(Errors(), std::vector<int>{PR_ERROR_NO_MODES});
  EXPECT_EQ(Device(), before);
}

// Last of the suite: the device goes away with the library.
TEST_F(DeviceTest, ShutdownReleasesEverythingButTheWindow) {
  PR_ShutdownLibrary();
  // Should another test follow in the same suite run, SetUp now fails it instead of letting it use
  // the released device.
  ready = false;
  const PR_HardwareState* hw = PR_GetHardwareState();
  EXPECT_EQ(hw->device, nullptr);
  EXPECT_EQ(hw->d3d, nullptr);
  EXPECT_EQ(hw->backBuffer, nullptr);
  EXPECT_EQ(hw->adapters[0].device, nullptr);
  EXPECT_EQ(hw->window, window->handle());  // kept for the next start
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
