// For the tests of the 3D library on a real device: a suite fixture that
// starts the library in a 640 x 480 window, records the error codes and
// message boxes it reports and counts the blocks it holds through its
// memory hook; an active camera; pixels of locked surfaces.
#pragma once
#include "PR_Camera.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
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

class PR_DeviceFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_window = new SqTestWindow(640, 480);
    PR_SetErrorHandler(PR_RecordError);
    PR_SetMessageBoxHandler(PR_RecordBox);
    PR_SetMemoryFunctions(PR_CountedAlloc, PR_CountedFree);
    PR_SetWindow(s_window->handle(), s_window->instance());
    PR_GetSettings()->windowed = 1;
    PR_GetSettings()->color32 = 1;
    PR_InitializeLibrary();
    s_ready = PR_SetMode(640, 480, 60) == 1;
  }
  static void TearDownTestSuite() {
    PR_ShutdownLibrary();
    PR_SetWindow(nullptr, nullptr);
    PR_SetMemoryFunctions(nullptr, nullptr);
    PR_SetMessageBoxHandler(nullptr);
    PR_SetErrorHandler(nullptr);
    delete s_window;
    s_window = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_ready) << "no device";
    PR_Reports().errors.clear();
    PR_Reports().boxes.clear();
  }
  static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }

  static inline SqTestWindow* s_window = nullptr;
  static inline bool s_ready = false;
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
