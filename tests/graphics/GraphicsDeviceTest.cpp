// The graphics device on a real Direct3D 9 device in a window: started in
// the configured mode with the engine's hooks, reset, and stopped; and the
// desktop depths a windowed program accepts.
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

std::string& FatalText() {
  static std::string text;
  return text;
}
void RecordFatal(const char* text, const char*) { FatalText() = text; }

class GraphicsDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemConfigReset();
    g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN);
    desktop = {};
    desktop.dmSize = sizeof desktop;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop);
    g_R0SystemState.desktopSettings = &desktop;
    PR_SetWindow(window.handle(), window.instance());
    PR_GetSettings()->windowed = 1;
    FatalText().clear();
    PR_SetFatalHandler(RecordFatal);
  }
  void TearDown() override {
    R0GrSystemShutDown();
    R0GrSystemResetDisplayState();
    PR_SetFatalHandler(nullptr);
    PR_SetWindow(nullptr, nullptr);
    PR_DeviceSelectHook = nullptr;
    g_R0SystemState.desktopSettings = nullptr;
    R0SystemConfigReset();
  }
  // A frame cleared to the colour and presented, then one back-buffer pixel.
  static uint32_t ClearPresentAndRead(D3DCOLOR colour, int x, int y) {
    IDirect3DDevice9* device = PR_GetHardwareState()->device;
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    device->EndScene();
    if (device->Present(nullptr, nullptr, nullptr, nullptr) != D3D_OK) return 0xBADBAD;
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    if (!back || back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xBADBAD;
    uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    back->UnlockRect();
    return pixel & 0xFFFFFF;
  }

  SqTestWindow window{640, 480};
  DEVMODEA desktop;
};

TEST_F(GraphicsDeviceTest, StartsInTheConfiguredModeWithTheEngineHooksAndStops) {
  ASSERT_EQ(R0GrSystemInitializeDevice(0, nullptr, nullptr, 640, 480, 0), 0);
  EXPECT_EQ(R0GrIsDeviceRunning(), 1);
  const PR_HardwareState* hw = PR_GetHardwareState();
  ASSERT_NE(hw->device, nullptr);
  EXPECT_EQ(hw->currentMode.width, 640);
  EXPECT_EQ(hw->currentMode.height, 480);
  EXPECT_STREQ(hw->devices[hw->deviceRow].name, "HAL");
  EXPECT_EQ(FatalText(), "");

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
  EXPECT_EQ(R0MemoryFindHeap(record), int(R0MemoryGetHeapID()));
  PR_MemFree(record);
  EXPECT_EQ(*static_cast<HWND*>(R0GrSystemGetWindow(1)), window.handle());
  EXPECT_EQ(R0GrSystemGetWindow(3), nullptr);
  int width = 0, height = 0;
  R0GrSystemGetMaxTextureSize(&width, &height);
  EXPECT_EQ(width, PR_GetSettings()->maxTextureWidth);
  EXPECT_GT(height, 0);

  EXPECT_EQ(ClearPresentAndRead(0xFF204080, 320, 240), 0x204080u);

  R0GrSystemShutDown();
  EXPECT_EQ(R0GrIsDeviceRunning(), 0);
  EXPECT_EQ(hw->device, nullptr);
  EXPECT_EQ(hw->d3d, nullptr);
}

TEST_F(GraphicsDeviceTest, AResetDeviceDrawsAgainInTheDefaultState) {
  ASSERT_EQ(R0GrSystemInitializeDevice(0, nullptr, nullptr, 640, 480, 0), 0);
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  PR_SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  PR_SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);

  ASSERT_EQ(R0D3DResetDevice(), D3D_OK);
  ASSERT_NE(PR_GetHardwareState()->backBuffer, nullptr);
  DWORD value;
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

  EXPECT_EQ(ClearPresentAndRead(0xFF00FF00, 0, 0), 0x00FF00u);
  EXPECT_EQ(ClearPresentAndRead(0xFF0000FF, 639, 479), 0x0000FFu);
}

TEST_F(GraphicsDeviceTest, AWindowedProgramTakesItsColourDepthFromTheDesktop) {
  const struct {
    int desktopBits;
    int color32;
    const char* fatal;
  } cases[] = {
    {16, 0, ""},
    {32, 1, ""},
    {24, -1, "Please set your desktop bit depth to 16 or 32 bit."},
  };
  for (const auto& c : cases) {
    DisplayScript::Scope scope;
    DisplayScript::Get().desktopBits = c.desktopBits;
    FatalText().clear();
    PR_GetSettings()->color32 = 7;
    PR_DeviceSelectHook = R0GrSystemEnumerateDevices;
    PR_InitializeLibrary();
    EXPECT_EQ(FatalText(), c.fatal) << c.desktopBits;
    if (c.color32 >= 0) {
      EXPECT_EQ(PR_GetSettings()->color32, c.color32) << c.desktopBits;
    }
    EXPECT_EQ(PR_GetHardwareState()->hardwareState, PR_HARDWARE_READY);
    PR_ShutdownLibrary();
  }
  PR_GetSettings()->color32 = 1;
}

}  // namespace
