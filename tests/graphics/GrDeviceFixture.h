// For the tests of the graphics services on a real device: the engine's
// device started once for the program in a 640 x 480 window, the services
// and the default viewport started by the graphics manager, and read-back
// pixels and PNG files of the back buffer. The device stops at the end of
// the program; suites that start devices their own way run before these.
#pragma once
#include "GrGraphicsManager.h"
#include "PR_Hardware.h"
#include "R0GrDebugDraw.h"
#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "R0GrText.h"
#include "R0Memory.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "SqTestFiles.h"
#include "SqTestWindow.h"
#include "../render/PR_TestPng.h"

#include <gtest/gtest.h>

struct GrTestDevice {
  SqTestWindow* window = nullptr;
  DEVMODEA desktop = {};
  bool ready = false;
};

inline GrTestDevice& GrSharedTestDevice() {
  static GrTestDevice device;
  return device;
}

inline void GrStartTestDevice() {
  GrTestDevice& shared = GrSharedTestDevice();
  if (shared.window) return;
  R0SystemMemoryInit();
  R0SystemConfigReset();
  g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN);
  shared.desktop.dmSize = sizeof shared.desktop;
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &shared.desktop);
  g_R0SystemState.desktopSettings = &shared.desktop;
  shared.window = new SqTestWindow(640, 480);
  PR_SetWindow(shared.window->handle(), shared.window->instance());
  PR_GetSettings()->windowed = 1;
  shared.ready = R0GrSystemInitializeDevice(0, nullptr, nullptr, 640, 480, 0) == 0 &&
                 GrGraphicsManagerInit(nullptr) == 0;
}

inline void GrStopTestDevice() {
  GrTestDevice& shared = GrSharedTestDevice();
  if (!shared.window) return;
  GrGraphicsManagerShutDown();
  R0GrSystemShutDown();
  R0GrSystemResetDisplayState();
  PR_SetWindow(nullptr, nullptr);
  PR_DeviceSelectHook = nullptr;
  delete shared.window;
  g_R0SystemState.desktopSettings = nullptr;
  R0SystemConfigReset();
  shared = {};
}

class GrTestDeviceStop : public ::testing::Environment {
public:
  void TearDown() override { GrStopTestDevice(); }
};
inline const bool kGrTestDeviceStopRegistered = (::testing::AddGlobalTestEnvironment(new GrTestDeviceStop), true);

class GrDeviceFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { GrStartTestDevice(); }
  void SetUp() override {
    ASSERT_TRUE(GrSharedTestDevice().ready) << "no device";
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0GrDebugDrawReset();
    R0GrTextReset();
    R0GrSetPresentFunctions(nullptr);
    // Placing another viewport moves the device's viewport: place it again.
    DefaultViewport()->flags |= R0_VIEWPORT_RECT_CHANGED;
    ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);
  }
  static R0GrViewport* DefaultViewport() { return GrGraphicsManagerGetDefaultViewport(); }
  static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }

  // The back buffer's pixel as 0xRRGGBB.
  static uint32_t Pixel(int x, int y) {
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    if (!back || back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xBADBAD;
    const uint32_t pixel = PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF;
    back->UnlockRect();
    return pixel;
  }

  // Saves the back buffer beside the test program, for a person to look at.
  static bool SaveFrame(const char* name) {
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    if (!back || back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
    const bool saved = SavePng(SqProgramFolder() + "\\" + name, locked, 640, 480);
    back->UnlockRect();
    return saved;
  }
};
