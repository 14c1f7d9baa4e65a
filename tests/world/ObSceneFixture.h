// For the tests of cameras, drawn objects and the world on the real
// device: the shared device of the graphics tests, the world objects'
// scripted clock and clean-up, draw-object resources made by the project's
// writers, and cameras placed from their creation parameters.
#pragma once
#include "GrDeviceFixture.h"
#include "DrawObjectWriter.h"
#include "ObCamera.h"
#include "ObDraw.h"
#include "ObTestSupport.h"
#include "ObWorld.h"
#include "EvEventQueue.h"
#include "R0GrObjectGeometry.h"
#include "ProDescription.h"
#include "RsEngineManager.h"
#include "RsObjectRecords.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using ObBytes = std::vector<uint8_t>;

// A box model centred on the origin: 8 corners, 12 faces, material 0.
inline std::string ObBoxDescription(float hx, float hy, float hz) {
  std::string text = "model box\nmaterial 20481\nsegment body\n";
  const char* signs[8] = {"- - +", "+ - +", "+ + +", "- + +", "- - -", "+ - -", "+ + -", "- + -"};
  const int n = 591;  // each corner's normal out along its diagonal (x 1024), so directional lights reach the faces (a point light level with a face can meet them at right angles)
  for (const char* s : signs) {
    char line[96];
    snprintf(line, sizeof line, "vertex %g %g %g %d %d %d\n", s[0] == '-' ? -hx : hx, s[2] == '-' ? -hy : hy,
             s[4] == '-' ? -hz : hz, s[0] == '-' ? -n : n, s[2] == '-' ? -n : n, s[4] == '-' ? -n : n);
    text += line;
  }
  text += "face 0 1 2\nface 0 2 3\nface 1 5 6\nface 1 6 2\nface 5 4 7\nface 5 7 6\n"
          "face 4 0 3\nface 4 3 7\nface 4 5 1\nface 4 1 0\nface 3 2 6\nface 3 6 7\nbuffers\n";
  return text;
}

// A draw-object resource over a model description, with two white materials.
inline ObBytes ObDrawBlob(const std::string& description) {
  PwModel model;
  std::string error;
  EXPECT_TRUE(PwParseDescription(description, &model, &error)) << error;
  DwModel drawModel;
  drawModel.pro = PwWriteModel(model);
  drawModel.blocks.materials = {{"WHITE", 20481, {255, 255, 255, 255}, 1}, {"PALE", 20482, {255, 255, 255, 255}, 1}};
  return DwWriteModel(drawModel);
}

// An object record with its resource handles: the draw object is the
// second part, the sector tree the third.
struct ObRecord {
  RsObjectRecord head = {};
  RsObjectHandle parts[3] = {};
  explicit ObRecord(void* drawBlob, void* tree = nullptr) {
    head.handleCount = tree ? 3 : 2;
    parts[1].data = drawBlob;
    parts[2].data = tree;
  }
};

// A camera on: the whole target, clip 1 to 1000, a 60-degree view of a 4:3
// picture (the ratio is the field of view over the aspect).
inline ObCreation ObCameraCreation(const MpVector3D& position, uint16_t flagWord = OB_CAMERA_ON | OB_CAMERA_ANCHOR_WHOLE) {
  const float fov = 1.0471976f;
  return ObCreation()
      .U16(0, flagWord)
      .Vector(40, position)
      .U32(76, 0)
      .U32(88, 640)
      .U32(92, 480)
      .F32(96, 1)
      .F32(100, 1000)
      .F32(104, fov)
      .F32(108, fov * 0.75f);
}

class ObSceneTest : public GrDeviceFixture {
protected:
  void SetUp() override {
    GrDeviceFixture::SetUp();
    ObTestBegin();
  }
  void TearDown() override {
    RsLevelGetCallerSlot()->world = nullptr;
    ObTestEnd();
  }

  template <typename T = ObPosition> static T* Make(const ObCreation& creation = {}) { return ObMake<T>(creation); }
  static MpVector3D WorldPosition(ObPosition* object) { return ObWorldPosition(object); }

  // A camera given channel 0, as the graphics manager would.
  static ObCamera* Camera(const ObCreation& creation) {
    ObCamera* camera = new ObCamera(0x40100004, nullptr, creation.bytes, nullptr, nullptr);
    camera->channelMask = 1;
    camera->channelIndex = 0;
    return camera;
  }
  static ObCamera* Camera(const MpVector3D& position) { return Camera(ObCameraCreation(position)); }

  // A drawn object over the blob, visible in channel 0.
  static ObDraw* Drawn(ObBytes& blob, const MpVector3D& position, uint16_t flagWord = 0x1) {
    ObRecord record(blob.data());
    ObCreation creation = ObCreation().U16(0, flagWord).Vector(40, position).U32(76, 1).U32(80, 1);
    return new ObDraw(0x40100002, &record.head, creation.bytes, record.parts, nullptr);
  }

  // One frame of the camera's view under a white ambient: cleared black,
  // then what draw draws.
  static void DrawFrame(ObCamera* camera, const std::function<void()>& draw) {
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    R0GrViewportSetAmbient(camera->viewport, white);
    camera->viewport->flags |= R0_VIEWPORT_RECT_CHANGED;
    ASSERT_EQ(R0GrSetViewport(camera->viewport), 0);
    R0GrBeginRender();
    R0GrClear(3, black);
    draw();
    R0GrEndScene();
  }
  // The same with the objects drawn.
  static void DrawFrame(ObCamera* camera, std::initializer_list<ObDraw*> objects) {
    DrawFrame(camera, [&] {
      for (ObDraw* object : objects) object->Render(camera);
    });
  }

  static uint32_t ScreenPixel(ObCamera* camera, const MpVector3D& point) {
    int x = 0, y = 0;
    if (camera->WorldToScreen(&point, &x, &y, nullptr) != 0) return 0xBADBAD;
    return Pixel(x, y);
  }

  // The next frame of the scripted clock.
  static void NextFrame() {
    g_obNow += 10;
    EvEventManager::UpdateClock(0);
  }
};
