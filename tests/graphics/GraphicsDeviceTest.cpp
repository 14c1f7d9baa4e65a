// The graphics device on a real Direct3D 9 device in a window: started in
// the configured mode with the engine's hooks, fitted to the desktop's
// depth, reset, and stopped. The device starts once for the suite: under
// emulation a start takes a minute.
#include "DisplayScript.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "R0D3DUtil.h"
#include "R0GrSystem.h"
#include "R0Memory.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "SqTestWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fatal handler is a plain function without a context argument, so its text goes through this
// static, which the tests read. An empty text means no fatal error was reported.
std::string& FatalText() {
  static std::string text;
  return text;
}
void RecordFatal(const char* text, const char*) { FatalText() = text; }

// The tests share one device, window and set of library settings, so what one test changes the
// following ones see unless it is put back.
class GraphicsDeviceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    R0SystemConfigReset();
    // With both flags off the start leaves the display's mode alone and the program keeps the
    // desktop's settings.
    g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN);
    desktop = {};
    // EnumDisplaySettingsA requires the structure's size to be filled in before the call.
    desktop.dmSize = sizeof desktop;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop);
    g_R0SystemState.desktopSettings = &desktop;
    window = new SqTestWindow(640, 480);
    PR_SetWindow(window->handle(), window->instance());
    PR_GetSettings()->windowed = 1;
    PR_SetFatalHandler(RecordFatal);
    // Only stored here; SetUp asserts on it, so after a failed start each test fails before its
    // body touches the device.
    started = R0GrSystemInitializeDevice(0, nullptr, nullptr, 640, 480, 0);
  }
  static void TearDownTestSuite() {
    // The last test has already shut the system down, so in a full run this is a second call. It
    // comes before the window is deleted because the device presents into that window.
    R0GrSystemShutDown();
    R0GrSystemResetDisplayState();
    PR_SetFatalHandler(nullptr);
    PR_SetWindow(nullptr, nullptr);
    PR_DeviceSelectHook = nullptr;
    delete window;
    window = nullptr;
    g_R0SystemState.desktopSettings = nullptr;
    R0SystemConfigReset();
  }
  void SetUp() override {
    ASSERT_EQ(started, 0);
    ASSERT_EQ(R0GrIsDeviceRunning(), 1);
    FatalText().clear();
  }

  // A frame cleared to the colour: one pixel of the back buffer, read
  // before the frame is presented.
  static uint32_t ClearReadAndPresent(D3DCOLOR colour, int x, int y) {
    IDirect3DDevice9* device = PR_GetHardwareState()->device;
    // The pixel is read before Present because a swap chain that discards its buffers leaves their
    // contents undefined afterwards.
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    if (!back || back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xBADBAD;
    // Pitch counts bytes, so the row is reached on a byte pointer and only then is x counted in
    // 32-bit pixels. This holds only for a back buffer of 32 bits per pixel.
    uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    back->UnlockRect();
    // The top byte is masked off, so a clear to 0xFF204080 compares as 0x204080. 0xBADBAD, the
    // answer on failure, is none of the colours the tests expect.
    return device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK ? pixel & 0xFFFFFF : 0xBADBAD;
  }

  static SqTestWindow* window;
  static DEVMODEA desktop;
  static int started;
};

SqTestWindow* GraphicsDeviceTest::window = nullptr;
DEVMODEA GraphicsDeviceTest::desktop;
// Stays at -1 until a start succeeds, so SetUp cannot take an unstarted device for a running one.
int GraphicsDeviceTest::started = -1;

TEST_F(GraphicsDeviceTest, StartsInTheConfiguredModeWithTheEngineHooks) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  ASSERT_NE(hw->device, nullptr);
  EXPECT_EQ(hw->currentMode.width, 640);
  EXPECT_EQ(hw->currentMode.height, 480);
  EXPECT_STREQ(hw->devices[hw->deviceRow].name, "HAL");

  // Windowed without resolution switching the program keeps the desktop's mode.
  R0DisplayMode mode;
  ASSERT_EQ(R0GrSystemGetDisplayMode(&mode), 0);
  EXPECT_EQ(mode.id, R0_DISPLAY_MODE_USER);
  EXPECT_EQ(mode.width, int(desktop.dmPelsWidth));
  EXPECT_EQ(mode.height, int(desktop.dmPelsHeight));
  ASSERT_NE(g_R0SystemState.programSettings, nullptr);
  EXPECT_EQ(g_R0SystemState.programSettings->dmPelsWidth, desktop.dmPelsWidth);

  // The library's records now come from the engine heap of the caller.
  void* record = PR_MemAlloc(24);
  // The record must lie in the heap that is current for the caller, which shows that the library
  // allocates through the engine.
  EXPECT_EQ(R0MemoryFindHeap(record), int(R0MemoryGetHeapID()));
  PR_MemFree(record);
  // The call answers the address of a window handle, not the handle itself, so it is dereferenced.
  EXPECT_EQ(*static_cast<HWND*>(R0GrSystemGetWindow(1)), window->handle());
  EXPECT_EQ(R0GrSystemGetWindow(3), nullptr);
  int width = 0, height = 0;
  R0GrSystemGetMaxTextureSize(&width, &height);
  EXPECT_EQ(width, PR_GetSettings()->maxTextureWidth);
  EXPECT_GT(height, 0);

  EXPECT_EQ(ClearReadAndPresent(0xFF204080, 320, 240), 0x204080u);
}

TEST_F(GraphicsDeviceTest, AWindowedProgramTakesItsColourDepthFromTheDesktop) {
  const struct {
    int desktopBits;
    int color32;
    const char* fatal;
  } cases[] = {
    {16, 0, ""},
    {32, 1, ""},
    {24, 9, "Please set your desktop bit depth to 16 or 32 bit."},  // left as it was
  };
  for (const auto& c : cases) {
    DisplayScript::Scope scope;
    DisplayScript::Get().desktopBits = c.desktopBits;
    FatalText().clear();
    // 9 is neither of the two values the call writes, so finding it afterwards proves that a
    // 24-bit desktop left the setting untouched.
    PR_GetSettings()->color32 = 9;
    int primary = -1, secondary = -1, row = -1;
    R0GrSystemEnumerateDevices(&primary, &secondary, &row);
    EXPECT_EQ(FatalText(), c.fatal) << c.desktopBits;
    EXPECT_EQ(PR_GetSettings()->color32, c.color32) << c.desktopBits;
    EXPECT_EQ(primary, 0);
    EXPECT_EQ(secondary, 0);
    EXPECT_EQ(row, 0);
    ASSERT_GE(PR_GetHardwareState()->deviceCount, 1);
    const PR_DeviceRecord& hal = PR_GetHardwareState()->devices[0];
    EXPECT_STREQ(hal.name, "HAL");
    // The device row reports 32 bits in every case, even when the scripted desktop has 16: only
    // the colour setting follows the script.
    EXPECT_EQ(hal.bitDepth, 32);
    EXPECT_EQ(hal.usable[2], 1);
  }
  // The last case leaves 9 in the shared settings, so a usable value is put back for the tests
  // that follow.
  PR_GetSettings()->color32 = 1;
}

TEST_F(GraphicsDeviceTest, AResetDeviceDrawsAgainInTheDefaultState) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  // Three states are moved off their defaults first; otherwise the checks after the reset would
  // pass without anything having been restored.
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  PR_SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  PR_SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);

  ASSERT_EQ(R0D3DResetDevice(), D3D_OK);
  // Direct3D 9 refuses a reset while the back buffer is still referenced, so the surface has to be
  // released before it and fetched again after it.
  ASSERT_NE(PR_GetHardwareState()->backBuffer, nullptr);
  DWORD value;
  // The values are read from the device itself, so a cache that merely believes in the defaults
  // would not pass.
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, DWORD(D3DCULL_NONE));
  device->GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(value, DWORD(D3DCMP_LESSEQUAL));
  device->GetSamplerState(2, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
  // The caches know the device again: a state set now reaches it.
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, DWORD(D3DCULL_CCW));

  EXPECT_EQ(ClearReadAndPresent(0xFF00FF00, 0, 0), 0x00FF00u);
  // With the pixel at 0, 0 above, this opposite corner shows that the buffer still spans 640 x
  // 480.
  EXPECT_EQ(ClearReadAndPresent(0xFF0000FF, 639, 479), 0x0000FFu);
}

// Last of the suite.
TEST_F(GraphicsDeviceTest, ShutdownStopsTheDeviceAndTheLibrary) {
  R0GrSystemShutDown();
  EXPECT_EQ(R0GrIsDeviceRunning(), 0);
  EXPECT_EQ(PR_GetHardwareState()->device, nullptr);
  EXPECT_EQ(PR_GetHardwareState()->d3d, nullptr);
  // Should another test run after this one, SetUp stops it at its first assertion instead of
  // letting it use the missing device.
  started = -1;
}

}  // namespace
