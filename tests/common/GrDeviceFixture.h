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

#include <vector>

// Present functions that leave the back buffer's picture in place, so that
// a test reads back the very frame it drew.
inline HRESULT GrKeepPicture(IDirect3DDevice9*, const RECT*, const RECT*) { return D3D_OK; }
inline HRESULT GrDeviceReady(IDirect3DDevice9*) { return D3D_OK; }
inline void GrNoWait(DWORD) {}
inline const R0GrPresentFunctions GR_KEEP_PICTURE = {GrKeepPicture, GrDeviceReady, GrNoWait, nullptr};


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

// A render target's pixels as 0xRRGGBB; 0xBADBAD outside it.
struct GrSnapshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t operator()(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y * width + x)] : 0xBADBAD;
  }
};

class GrDeviceFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { GrStartTestDevice(); }
  void SetUp() override {
    ASSERT_TRUE(GrSharedTestDevice().ready) << "no device";
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0GrDebugDrawReset();
    R0GrTextReset();
    R0GrSetPresentFunctions(nullptr);
    ResetStages();
    // Placing another viewport moves the device's viewport: place it again.
    DefaultViewport()->flags |= R0_VIEWPORT_RECT_CHANGED;
    ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);
  }
  static R0GrViewport* DefaultViewport() { return GrGraphicsManagerGetDefaultViewport(); }
  // A test that applied materials (a projected shadow stage, point
  // sampling) leaves its stage states behind: every test starts from plain
  // texture coordinates, untransformed, linearly filtered.
  static void ResetStages() {
    IDirect3DDevice9* device = Device();
    if (!device) return;
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    for (DWORD stage = 0; stage < 8; ++stage) {
      PR_SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
      PR_SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      PR_SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
      PR_SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &identity);
    }
  }
  static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }

  // Reading a render target back is safe only once the scene has ended,
  // stage 0 holds no texture and the device has finished drawing: a target
  // read right after a large managed texture was uploaded and drawn crashed
  // Wine. Every read goes through here.
  static void SettleForReadBack() {
    Device()->SetTexture(0, nullptr);
    Device()->EndScene();  // refused harmlessly outside a scene
    IDirect3DQuery9* done = nullptr;
    if (Device()->CreateQuery(D3DQUERYTYPE_EVENT, &done) != D3D_OK) return;
    done->Issue(D3DISSUE_END);
    for (int i = 0; i < 1000 && done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE; ++i) Sleep(1);
    done->Release();
  }

  // The back buffer's pixel as 0xRRGGBB.
  static uint32_t Pixel(int x, int y) {
    SettleForReadBack();
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    if (!back || back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xBADBAD;
    const uint32_t pixel = PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF;
    back->UnlockRect();
    return pixel;
  }

  // A 32-bit render target's pixels, through a system-memory copy (a
  // render texture cannot be locked).
  static GrSnapshot Read(IDirect3DSurface9* target) {
    SettleForReadBack();
    GrSnapshot shot;
    D3DSURFACE_DESC desc = {};
    IDirect3DSurface9* copy = nullptr;
    if (!target || target->GetDesc(&desc) != D3D_OK ||
        Device()->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                              nullptr) != D3D_OK)
      return shot;
    D3DLOCKED_RECT locked;
    if (Device()->GetRenderTargetData(target, copy) == D3D_OK &&
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      shot.width = int(desc.Width), shot.height = int(desc.Height);
      for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) shot.pixels.push_back(PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF);
      copy->UnlockRect();
    }
    copy->Release();
    return shot;
  }
  static GrSnapshot ReadBackBuffer() { return Read(PR_GetHardwareState()->backBuffer); }

  // Saves the back buffer beside the test program, for a person to look at.
  static bool SaveFrame(const char* name) {
    SettleForReadBack();
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    if (!back || back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
    const bool saved = SavePng(SqProgramFolder() + "\\" + name, locked, 640, 480);
    back->UnlockRect();
    return saved;
  }
};
