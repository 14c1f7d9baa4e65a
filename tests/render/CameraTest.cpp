// Cameras and viewports on a real device: the matrices against hand-worked
// ones, the transforms the device receives, and what a camera lets through.
#include "PR_Camera.h"
#include "PR_DeviceFixture.h"
#include "PR_GFX.h"
#include "PR_Math.h"
#include "PR_TestSupport.h"

#include <cmath>
#include <cstring>

namespace {

class CameraTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    camera = PR_AllocCamera();
    ASSERT_NE(camera, nullptr);
    PR_InitializeCamera(camera);
    PR_SetCameraMode(camera, PR_CAMERA_AIM);
  }
  void TearDown() override { PR_FreeCamera(camera); }

  static PR_Matrix Rows(std::initializer_list<float> values) {
    PR_Matrix m;
    std::copy(values.begin(), values.end(), &m.m[0][0]);
    return m;
  }
  static PR_Matrix DeviceMatrix(D3DTRANSFORMSTATETYPE which) {
    PR_Matrix m;
    Device()->GetTransform(which, reinterpret_cast<D3DMATRIX*>(&m));
    return m;
  }

  PR_Camera* camera = nullptr;
};

constexpr float kCot30 = 1.7320508f;  // 1 / tan(60 degrees / 2)

TEST_F(CameraTest, DefaultsAndTheirViewAndProjectionMatchHandWorkedMatrices) {
  EXPECT_EQ(camera->source[2], 256.0f);
  EXPECT_EQ(camera->distance, 500.0f);
  EXPECT_EQ(camera->fieldOfView, 1.0471976f);
  EXPECT_EQ(camera->aspect, 1.6f);
  EXPECT_EQ(camera->nearZ, 10.0f);
  EXPECT_EQ(camera->farZ, 65535.0f);
  EXPECT_EQ(camera->up[1], 1.0f);

  ASSERT_EQ(PR_SetActiveCamera(camera), D3D_OK);
  EXPECT_EQ(PR_GetActiveCamera(), camera);
  // Looking down -z from z = 256: right is -x, up is +y, forward is -z.
  const PR_Matrix plain = Rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 256, 1});
  ExpectNear(*PR_GetPlainViewMatrix(), plain);
  ExpectNear(*PR_GetViewMatrix(), Rows({-kCot30, 0, 0, 0, 0, 1.6f * kCot30, 0, 0, 0, 0, -1, 0, 0, 0, 256, 1}));
  ExpectNear(*PR_GetProjectionScaleMatrix(), Rows({kCot30, 0, 0, 0, 0, 1.6f * kCot30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

  ExpectNear(DeviceMatrix(D3DTS_VIEW), plain);
  // Direct3D's depth range: 0 at the near plane, 1 at the far plane.
  const float q = 65535.0f / 65525.0f;
  ExpectNear(DeviceMatrix(D3DTS_PROJECTION),
             Rows({kCot30, 0, 0, 0, 0, 1.6f * kCot30, 0, 0, 0, 0, q, 1, 0, 0, -10.0f * q, 0}));
  EXPECT_FLOAT_EQ(camera->direction[2], 1.0f);
}

TEST_F(CameraTest, EdgeCasesOfTheLookAtView) {
  // Straight down: the up vector (0, 1, 0) is parallel to the view, so
  // (-f.y, 0, 0) = (1, 0, 0) serves instead.
  PR_PositionCameraSource(camera, 0, 100, 0);
  PR_PositionCameraTarget(camera, 0, 0, 0);
  PR_SetActiveCamera(camera);
  ExpectNear(*PR_GetPlainViewMatrix(), Rows({0, 1, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 100, 1}));

  // Roll 90 turns the picture a quarter turn: +x lands on -y.
  PR_InitializeCamera(camera);
  camera->roll = 90.0f;
  PR_SetActiveCamera(camera);
  ExpectNear(*PR_GetPlainViewMatrix(), Rows({0, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 256, 1}));

  // Source on the target: no direction at all.
  camera->roll = 0.0f;
  PR_PositionCameraSource(camera, 5, 5, 5);
  PR_PositionCameraTarget(camera, 5, 5, 5);
  PR_SetActiveCamera(camera);
  EXPECT_EQ(camera->direction[0], 0.0f);
  EXPECT_EQ(camera->direction[1], 0.0f);
  EXPECT_EQ(camera->direction[2], 0.0f);
}

TEST_F(CameraTest, AFieldOfViewOfZeroKeepsThePreviousProjection) {
  PR_SetActiveCamera(camera);
  const PR_Matrix before = *PR_GetProjectionMatrix();
  camera->fieldOfView = 0.0f;
  PR_SetActiveCamera(camera);
  ExpectNear(*PR_GetProjectionMatrix(), before, 0.0f);
  camera->fieldOfView = 1.0f;
  camera->farZ = camera->nearZ + 0.001f;  // no depth range either
  PR_SetActiveCamera(camera);
  ExpectNear(*PR_GetProjectionMatrix(), before, 0.0f);
}

TEST_F(CameraTest, OrthographicModeHasNoPerspectiveScale) {
  PR_SetCameraMode(camera, PR_CAMERA_AIM | PR_CAMERA_ORTHOGRAPHIC);
  camera->ortho[0] = -50, camera->ortho[1] = 50, camera->ortho[2] = -25, camera->ortho[3] = 25;
  PR_SetActiveCamera(camera);
  ExpectNear(*PR_GetProjectionScaleMatrix(), Identity());
  ExpectNear(*PR_GetViewMatrix(), *PR_GetPlainViewMatrix());
  ExpectNear(DeviceMatrix(D3DTS_PROJECTION), Rows({0.02f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// A camera driven by its angles shows the target they give at once, not
// the target of the call before.
TEST_F(CameraTest, ACameraDrivenByItsAnglesViewsItsNewTarget) {
  PR_SetCameraMode(camera, 0);
  PR_PositionCameraSource(camera, 10, 0, 0);
  PR_PositionCameraTarget(camera, 0, 0, -500);
  camera->angles[1] = 90.0f;
  camera->distance = 100.0f;
  PR_SetActiveCamera(camera);

  PR_Camera offset = {};
  offset.source[2] = -1.0f;
  PR_TransformCamera(&offset, 0, 90, 0, 100);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(camera->target[i], camera->source[i] + offset.source[i], 1e-3) << i;
  EXPECT_NEAR(std::fabs(offset.source[0]), 100.0f, 1e-3);  // turned a quarter from -z

  PR_Matrix seen = *PR_GetPlainViewMatrix();
  PR_Camera* aiming = PR_AllocCamera();
  PR_InitializeCamera(aiming);
  PR_SetCameraMode(aiming, PR_CAMERA_AIM);
  std::memcpy(aiming->source, camera->source, sizeof aiming->source);
  std::memcpy(aiming->target, camera->target, sizeof aiming->target);
  PR_SetActiveCamera(aiming);
  ExpectNear(seen, *PR_GetPlainViewMatrix(), 1e-4f);
  PR_FreeCamera(aiming);
}

TEST_F(CameraTest, FurtherOperations) {
  PR_SetCameraName(camera, std::string(80, 'c').c_str());
  ASSERT_NE(camera->name, nullptr);
  EXPECT_EQ(std::strlen(camera->name), 64u);
  PR_SetCameraName(camera, "");
  EXPECT_EQ(camera->name, nullptr);
  PR_SetCameraName(camera, "eye");  // freed with the camera

  PR_SetActiveCamera(camera);  // direction (0, 0, 1)
  PR_DollyCamera(camera, 56.0f);
  EXPECT_FLOAT_EQ(camera->source[2], 200.0f);
  EXPECT_FLOAT_EQ(camera->target[2], 0.0f);  // aiming: the target stays
  PR_MoveCameraTarget(camera, 1, 2, 3);
  PR_MoveCameraSource(camera, -1, 0, 0);
  EXPECT_FLOAT_EQ(camera->target[1], 2.0f);
  EXPECT_FLOAT_EQ(camera->source[0], -1.0f);
  PR_SetCameraFOV(camera, 90.0f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 1.5707964f);

  float v[3] = {1, 0, 0};
  PR_FindDirectionVector(v, 0, 0, 180);
  EXPECT_NEAR(v[0], -1.0f, 1e-5);
  EXPECT_NEAR(v[1], 0.0f, 1e-5);

  PR_PositionCameraSource(nullptr, 1, 2, 3);  // ignored
}

TEST_F(CameraTest, ViewportsFillTheRecordTheClipAndTheDevice) {
  PR_Viewport vp;
  PR_OpenViewport(&vp, 0, 0, 799, 599, 7);
  EXPECT_EQ(vp.width, 800.0f);
  EXPECT_EQ(vp.height, 600.0f);
  EXPECT_EQ(vp.centerX, 400.0f);
  EXPECT_EQ(vp.centerY, 300.0f);
  EXPECT_EQ(vp.halfWidth, 400.0f);
  EXPECT_EQ(vp.flag, 7);
  const PR_Clip clip = PRGFX_GetClip();
  EXPECT_EQ(clip.x2, 799);
  EXPECT_EQ(clip.y2, 599);

  ASSERT_EQ(PR_ResizeViewport(&vp, 10, 20, 109, 69), D3D_OK);
  D3DVIEWPORT9 d3d;
  Device()->GetViewport(&d3d);
  EXPECT_EQ(d3d.X, 10u);
  EXPECT_EQ(d3d.Y, 20u);
  EXPECT_EQ(d3d.Width, 100u);
  EXPECT_EQ(d3d.Height, 50u);
  EXPECT_EQ(d3d.MaxZ, 1.0f);
  EXPECT_EQ(PR_GetCurrentViewport()->flag, 7);
  PR_OpenViewport(&vp, 0, 0, 639, 479, 0);
  PR_SetViewport(&vp);
}

// A quad 15 units in front of the eye, past the near plane at 10, is drawn;
// a -1..1 depth range would clip everything nearer than about 20.
TEST_F(CameraTest, AQuadJustPastTheNearPlaneIsDrawn) {
  PR_Camera* eye = PR_ActiveTestCamera(-15);
  ASSERT_NE(eye, nullptr);

  struct Vertex {
    float x, y, z;
    DWORD colour;
  };
  const Vertex quad[] = {{-5, -5, 0, 0xFF00FF00}, {5, -5, 0, 0xFF00FF00}, {-5, 5, 0, 0xFF00FF00}, {5, 5, 0, 0xFF00FF00}};
  IDirect3DDevice9* device = Device();
  PR_BeginFrame();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->SetVertexShader(nullptr);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  PR_SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTexture(0, nullptr);
  PR_SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  PR_SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  device->EndScene();
  D3DLOCKED_RECT locked;
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(PR_Pixel32(locked.pBits, locked.Pitch, 320, 240) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(PR_Pixel32(locked.pBits, locked.Pitch, 2, 2) & 0xFFFFFF, 0u);
  back->UnlockRect();
  PR_FreeCamera(eye);
}

}  // namespace
