// A keyed two-segment model animated at three times and transformed through
// the active camera; its projected edges are drawn into the back buffer and
// the frame is saved as model-frame.png next to the test program.
#include "PR_DeviceFixture.h"
#include "PR_GFX.h"
#include "PR_Keyframe.h"
#include "PR_ModelBuilder.h"
#include "PR_TestPng.h"
#include "PR_Transform.h"
#include "SqTestFiles.h"

namespace {

class ModelFrameTest : public PR_DeviceFixture {};

// A body cube sliding from x = -60 to 60 over 20 ticks, and an arm cube
// linked under it that turns a quarter about Z.
PR_Object* KeyedModel() {
  PR_Object* model = PR_BuildTestModel("walker", {PR_CubeSpec("body", 10), PR_CubeSpec("arm", 5)});
  PR_Segment& body = model->segments[0];
  PR_Segment& arm = model->segments[1];
  body.child = &arm;
  arm.flags = PR_SEGMENT_HIDDEN;  // reached through the link
  PR_MakeTranslationMatrix(&arm.baseMatrix, 0, 25, 0);
  body.positionKeyCount = 2;
  body.positionKeys = PR_TestArray<PR_VectorKeyframe>(2);
  body.positionKeys[0] = {0, 0, {}, {-60, 0, 0}, {}};
  body.positionKeys[1] = {20, PR_KEY_LINEAR, {}, {60, 0, 0}, {}};
  arm.rotationKeyCount = 2;
  arm.rotationKeys = PR_TestArray<PR_Keyframe>(2);
  arm.rotationKeys[0] = {0, 0, {}, {0, 0, 0, 1}, {}, {}};
  arm.rotationKeys[1] = {20, 0, {}, {}, {}, {}};
  PR_QuaternionFromAxisAngle(&arm.rotationKeys[1].relative, 0, 0, 1, 3.14159265f / 2);
  model->lastKeyTime = 20;
  PR_ObjectCalcBoundingBox(model);
  return model;
}

void DrawEdges(const PR_Segment& segment, uint32_t colour) {
  for (int f = 0; f < segment.faceCount; ++f) {
    const PR_Face& face = segment.faces[f];
    for (int k = 0; k < 3; ++k) {
      const PR_ScreenVertex* a = face.vertices[k]->screen;
      const PR_ScreenVertex* b = face.vertices[(k + 1) % 3]->screen;
      if (a->clipCode || b->clipCode) continue;
      PRGFX_DrawLine(int(a->screenX), int(a->screenY), int(b->screenX), int(b->screenY), colour);
    }
  }
}

TEST_F(ModelFrameTest, AnAnimatedModelsProjectedEdgesAreDrawnAndSaved) {
  PR_Object* model = KeyedModel();
  PR_Entity* entity = PR_CreateEntity(model, "walker");
  ASSERT_NE(entity, nullptr);
  PR_Camera* camera = PR_ActiveTestCamera(-200);
  ASSERT_NE(camera, nullptr);
  IDirect3DDevice9* device = Device();
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;

  PR_BeginFrame();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->EndScene();
  PR_SetDest(back);
  const struct { float time; uint32_t rgb; } frames[] = {{0, 0xFF4040}, {10, 0x40FF40}, {20, 0x4080FF}};
  float previousX = -1e9f;
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.time);
    PR_AnimateEntity(entity, frame.time);
    PR_TransformEntity(entity);
    for (int s = 0; s < 2; ++s) {
      ASSERT_NE(model->segments[s].flags & PR_SEGMENT_VISIBLE, 0u);
      ASSERT_NE(model->segments[s].flags & PR_SEGMENT_UNCLIPPED, 0u);
    }
    const uint32_t colour = PRGFX_MakeColor(uint8_t(frame.rgb >> 16), uint8_t(frame.rgb >> 8), uint8_t(frame.rgb));
    for (int s = 0; s < 2; ++s) DrawEdges(model->segments[s], colour);

    // Every corner is an end of drawn edges; the body moves right.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int s = 0; s < 2; ++s) {
      for (int v = 0; v < 8; ++v) {
        const PR_ScreenVertex& corner = model->segments[s].screenVertices[v];
        EXPECT_EQ(PR_Pixel32(locked.pBits, locked.Pitch, int(corner.screenX), int(corner.screenY)) & 0xFFFFFF,
                  frame.rgb)
            << "segment " << s << " corner " << v;
      }
    }
    back->UnlockRect();
    const float bodyX = model->segments[0].screenVertices[0].screenX;
    EXPECT_GT(bodyX, previousX);
    previousX = bodyX;
  }
  // At time 10 the body stands in the middle; the arm above it is turned by
  // half its key's quarter turn, which brings its corner 1 (5, -5, -5) onto
  // the vertical axis.
  PR_AnimateEntity(entity, 10);
  PR_TransformEntity(entity);
  const PR_ScreenVertex* arm = model->segments[1].screenVertices;
  const PR_ScreenVertex* body = model->segments[0].screenVertices;
  EXPECT_NEAR(body[0].screenX + body[1].screenX, 640.0f, 1.0f);  // symmetric about the centre column
  EXPECT_LT(arm[1].screenY, body[3].screenY);                     // above the body's top
  EXPECT_NEAR(arm[1].screenX, 320.0f, 1.0f);

  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const std::string path = SqProgramFolder() + "\\model-frame.png";
  EXPECT_TRUE(SavePng(path, locked, 640, 480)) << path;
  back->UnlockRect();
  device->Present(nullptr, nullptr, nullptr, nullptr);

  PR_FreeCamera(camera);
  PR_FreeEntity(entity);
  PR_FreeObject(model);
}

}  // namespace
