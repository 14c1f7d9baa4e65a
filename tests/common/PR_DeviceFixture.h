// For the tests of the 3D library on a real device: a suite fixture that
// starts the library in a 640 x 480 window, records the error codes and
// message boxes it reports and counts the blocks it holds through its
// memory hook; an active camera; pixels of locked surfaces.
#pragma once
#include "PR_Camera.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Math.h"
#include "PR_Memory.h"
#include "SqTestWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PR_Reported {
  std::vector<int> errors;
  std::vector<std::string> boxes;
  int liveBlocks = 0;
};

inline PR_Reported& PR_Reports() {
  static PR_Reported reports;
  return reports;
}

inline void PR_RecordError(int code) { PR_Reports().errors.push_back(code); }
inline int PR_RecordBox(int, const char* text, const char*) {
  PR_Reports().boxes.push_back(text ? text : "");
  return IDOK;
}
inline void* PR_CountedAlloc(uint32_t size) {
  void* block = malloc(size);
  if (block) ++PR_Reports().liveBlocks;
  return block;
}
inline void PR_CountedFree(void* block) {
  --PR_Reports().liveBlocks;
  free(block);
}

// Starting a device is slow where the tests run emulated, so the suites of
// a program share one, started by the first suite that needs it and
// stopped at the end of the program, or by PR_StopTestDevice before a
// suite that starts the library its own way.
struct PR_TestDevice {
  SqTestWindow* window = nullptr;
  bool ready = false;
};

inline PR_TestDevice& PR_SharedTestDevice() {
  static PR_TestDevice device;
  return device;
}

// The box hook the test program had before the device's tests took it
// (the quiet boxes of every test program), put back when the device stops.
inline PR_MessageBoxHook& PR_PreviousBoxHook() {
  static PR_MessageBoxHook hook = nullptr;
  return hook;
}

inline void PR_InstallTestHooks() {
  PR_SetErrorHandler(PR_RecordError);
  const PR_MessageBoxHook previous = PR_SetMessageBoxHook(PR_RecordBox);
  if (previous != PR_RecordBox) PR_PreviousBoxHook() = previous;
  PR_SetMemoryFunctions(PR_CountedAlloc, PR_CountedFree);
}

inline void PR_StopTestDevice() {
  PR_TestDevice& shared = PR_SharedTestDevice();
  if (!shared.window) return;
  PR_ShutdownLibrary();
  PR_SetWindow(nullptr, nullptr);
  PR_SetMemoryFunctions(nullptr, nullptr);
  PR_SetMessageBoxHook(PR_PreviousBoxHook());
  PR_SetErrorHandler(nullptr);
  delete shared.window;
  shared = {};
}

inline void PR_StartTestDevice() {
  PR_TestDevice& shared = PR_SharedTestDevice();
  if (shared.window) return;
  shared.window = new SqTestWindow(640, 480);
  PR_InstallTestHooks();
  PR_SetWindow(shared.window->handle(), shared.window->instance());
  PR_GetSettings()->windowed = 1;
  PR_GetSettings()->color32 = 1;
  PR_InitializeLibrary();
  shared.ready = PR_SetMode(640, 480, 60) == 1;
}

class PR_TestDeviceStop : public ::testing::Environment {
public:
  void TearDown() override { PR_StopTestDevice(); }
};
inline const bool kPR_TestDeviceStopRegistered = (::testing::AddGlobalTestEnvironment(new PR_TestDeviceStop), true);

class PR_DeviceFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { PR_StartTestDevice(); }
  void SetUp() override {
    ASSERT_TRUE(PR_SharedTestDevice().ready) << "no device";
    // Tests of other suites put the hooks and the math table back to none.
    PR_InstallTestHooks();
    PR_InitializeMathTable();
    PR_Reports().errors.clear();
    PR_Reports().boxes.clear();
  }
  static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }
};

// A camera at (0, 0, z) aiming at the origin, active over the whole 640 x
// 480 window; the caller frees it.
inline PR_Camera* PR_ActiveTestCamera(float z) {
  PR_Camera* camera = PR_AllocCamera();
  PR_InitializeCamera(camera);
  PR_SetCameraMode(camera, PR_CAMERA_AIM);
  PR_PositionCameraSource(camera, 0, 0, z);
  PR_PositionCameraTarget(camera, 0, 0, 0);
  camera->aspect = 4.0f / 3.0f;
  PR_Viewport vp;
  PR_OpenViewport(&vp, 0, 0, 639, 479, 0);
  PR_SetViewport(&vp);
  return PR_SetActiveCamera(camera) == D3D_OK ? camera : nullptr;
}

// The 32-bit pixel at (x, y) of locked bits.
inline uint32_t PR_Pixel32(const void* bits, int pitch, int x, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) + y * pitch)[x];
}
inline uint16_t PR_Pixel16(const void* bits, int pitch, int x, int y) {
  return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(bits) + y * pitch)[x];
}
