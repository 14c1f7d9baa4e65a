// Cameras made active while the library has no device: the projection is
// still built for the camera, perspective or orthographic.
#include "PR_Camera.h"
#include "PR_Hardware.h"
#include "PR_TestSupport.h"

namespace {

// Borrows the shared hardware state: the device and active camera are saved before the device is
// hidden, and put back afterwards.
class CameraWithoutDeviceTest : public PR_MathFixture {
protected:
  void SetUp() override {
    PR_MathFixture::SetUp();
    PR_HardwareState* hw = PR_GetHardwareState();
    device = hw->device, active = hw->activeCamera;
    hw->device = nullptr;  // a device other suites share stays theirs
  }
  // The test's cameras are locals and already gone here, so the active camera must not be left
  // pointing at one.
  void TearDown() override {
    PR_HardwareState* hw = PR_GetHardwareState();
    hw->device = device, hw->activeCamera = active;
    PR_MathFixture::TearDown();
  }
  IDirect3DDevice9* device = nullptr;
  PR_Camera* active = nullptr;
};

// Fills the matrix row by row and needs 16 values: fewer leave elements unset, more write past the
// end.
PR_Matrix Rows(std::initializer_list<float> values) {
  PR_Matrix m;
  std::copy(values.begin(), values.end(), &m.m[0][0]);
  return m;
}

// Going orthographic, perspective, orthographic shows that a switch in either direction replaces
// the projection, though the call itself reports failure.
TEST_F(CameraWithoutDeviceTest, EachActiveCameraGetsItsOwnProjection) {
  PR_Camera perspective = {};
  PR_InitializeCamera(&perspective);
  PR_SetCameraMode(&perspective, PR_CAMERA_AIM);
  perspective.fieldOfView = 1.5707964f;  // cot(45 degrees) = 1
  perspective.aspect = 2.0f;
  perspective.nearZ = 1.0f, perspective.farZ = 101.0f;
  PR_Camera ortho = perspective;
  PR_SetCameraMode(&ortho, PR_CAMERA_AIM | PR_CAMERA_ORTHOGRAPHIC);
  ortho.ortho[0] = -50, ortho.ortho[1] = 50, ortho.ortho[2] = -25, ortho.ortho[3] = 25;

  EXPECT_EQ(PR_SetActiveCamera(&ortho), D3DERR_INVALIDCALL) << "no device to take the transforms";
  // The scales are 2 / (50 + 50) = 0.02 and 2 / (25 + 25) = 0.04.
  ExpectNear(*PR_GetProjectionMatrix(), Rows({0.02f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  PR_SetActiveCamera(&perspective);
  // Depth scale is 101 / (101 - 1) = 1.01, its offset -1 x 1.01; the aspect of 2 doubles the y
  // scale.
  ExpectNear(*PR_GetProjectionMatrix(), Rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0}));
  PR_SetActiveCamera(&ortho);
  ExpectNear(*PR_GetProjectionMatrix(), Rows({0.02f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace
