// Light objects over the engine's lights: the graphics manager's list of
// eight held exactly while a light is on, the parameters applied at
// creation, lights kept off by the configuration, a full light table, the
// placement pushed only for a moved or new light, and a lit cube that the
// light brightens on the face toward it.
#include "GrGraphicsManager.h"
#include "ObLight.h"
#include "ObSceneFixture.h"
#include "PR_Light.h"
#include "R0GrLight.h"
#include "SqHeapCheck.h"

#include <vector>

namespace {

ObCreation LightCreation(uint16_t flagWord, const MpVector3D& position = {0, 0, 0}) {
  const float white[3] = {1, 1, 1};
  return ObCreation()
      .U16(0, flagWord)
      .Vector(40, position)
      .U32(76, 1)  // a point light
      .F32(80, 0.5f)
      .F32(84, 1)
      .F32(88, 100)
      .F32(92, 1)
      .Put(96, white, 12);
}

const PR_Light& Row(ObLight* light) { return R0GrGetLightList()->lights[light->lightNumber - 1]; }

// The level's light list is the graphics manager's: a level state made and
// unloaded in a level heap, so that the unload stops only that level.
class ObLightTest : public ObSceneTest {
protected:
  void SetUp() override {
    ObSceneTest::SetUp();
    SqScopedHeapId level(R0_HEAP_LEVEL1);
    ASSERT_EQ(GrGraphicsManagerActivateLevel(8, 0), 0);
  }
  void TearDown() override {
    ObLight::SetCreateHook(nullptr);
    g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_DISABLE_LIGHTS);
    ObSceneTest::TearDown();
    SqScopedHeapId level(R0_HEAP_LEVEL1);
    GrGraphicsManagerUnload();
  }
};

TEST_F(ObLightTest, TheManagersListHoldsALightOnceWhileItIsOnAndEightAtMost) {
  std::vector<ObLight*> lights;
  for (int i = 0; i < 9; ++i) lights.push_back(Make<ObLight>(LightCreation(0)));
  for (ObLight* light : lights) ASSERT_NE(light->lightNumber, 0u);

  EXPECT_EQ(lights[0]->SetLightOnOff(false), 0) << "off when off: the list is not asked";
  EXPECT_EQ(lights[0]->SetLightOnOff(true), 0);
  EXPECT_EQ(lights[0]->SetLightOnOff(true), 0) << "on when on: listed once";
  EXPECT_TRUE(lights[0]->GetFlags() & OB_FLAG_LIGHT_ON);
  EXPECT_EQ(Row(lights[0]).on, 1);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(lights[size_t(i)]->SetLightOnOff(true), 0) << i;
  EXPECT_EQ(lights[8]->SetLightOnOff(true), -6) << "a ninth";
  EXPECT_TRUE(lights[8]->GetFlags() & OB_FLAG_LIGHT_ON);
  EXPECT_EQ(Row(lights[8]).on, 1);

  EXPECT_EQ(lights[0]->SetLightOnOff(false), 0);
  EXPECT_FALSE(lights[0]->GetFlags() & OB_FLAG_LIGHT_ON);
  EXPECT_EQ(Row(lights[0]).on, 0);
  EXPECT_EQ(lights[8]->SetLightOnOff(false), -5) << "on, though never listed";
  EXPECT_EQ(lights[8]->SetLightOnOff(true), 0) << "the place the first left";

  // Deleting a light that is on takes it off the list and frees its engine light.
  const uint32_t number = lights[1]->lightNumber;
  lights[1]->Delete();
  EXPECT_EQ(R0GrGetLightList()->lights[number - 1].type, PR_LIGHT_UNUSED);

  // With every engine light taken a light object still exists, without a light.
  std::vector<ObLight*> more;
  while (more.size() < R0_GR_LIGHT_COUNT && (more.empty() || more.back()->lightNumber))
    more.push_back(Make<ObLight>(LightCreation(0)));
  ObLight* spare = more.back();
  ASSERT_EQ(spare->lightNumber, 0u);
  const float colour[3] = {1, 0, 0};
  EXPECT_EQ(spare->SetLightOnOff(true), OB_RESULT_NO_LIGHT);
  EXPECT_EQ(spare->SetColor(colour), OB_RESULT_NO_LIGHT);
  EXPECT_EQ(spare->Update(0), OB_RESULT_NO_LIGHT);
}

TEST_F(ObLightTest, CreationAppliesTheParametersUnlessTheConfigurationDisablesLights) {
  ObCreation creation = LightCreation(0x100 | 0x4);
  const float orange[3] = {1, 0.5f, 0.25f};
  creation.F32(92, 2).Put(96, orange, 12);
  ObLight* light = Make<ObLight>(creation);
  EXPECT_EQ(light->GetFlags() & (OB_FLAG_LIGHT_ON | OB_FLAG_LIGHT_CASTS_SHADOW),
            uint32_t(OB_FLAG_LIGHT_ON | OB_FLAG_LIGHT_CASTS_SHADOW));
  EXPECT_EQ(Row(light).type, PR_LIGHT_POINT);
  float colour[4] = {};
  EXPECT_EQ(light->GetColor(colour), 0);
  EXPECT_FLOAT_EQ(colour[0], 1);
  EXPECT_FLOAT_EQ(colour[1], 0.5f);
  EXPECT_FLOAT_EQ(colour[2], 0.25f);
  EXPECT_FLOAT_EQ(colour[3], 1);

  g_R0SystemConfig.flags |= R0_CONFIG_DISABLE_LIGHTS;
  ObLight* dark = Make<ObLight>(LightCreation(0x100));
  ASSERT_NE(dark->lightNumber, 0u);
  EXPECT_FALSE(dark->GetFlags() & OB_FLAG_LIGHT_ON);
  EXPECT_EQ(Row(dark).on, 0);
  EXPECT_EQ(dark->SetLightOnOff(true), OB_RESULT_NO_LIGHT);
  EXPECT_EQ(Row(dark).on, 0);
  EXPECT_EQ(dark->SetLightOnOff(false), OB_RESULT_NO_LIGHT);
}

std::vector<ObBase*> g_hooked;

// The ninth light made switched on finds the manager's list full: it is on,
// but its construction ends there, before the shadow flag, the type, the
// colour and the create hook. Lights kept off by the configuration ignore
// the switch's answer and are made whole.
TEST_F(ObLightTest, ALightThatCannotJoinTheListEndsItsConstructionWithoutTheCreateHook) {
  g_hooked.clear();
  ObLight::SetCreateHook([](ObBase* light) { g_hooked.push_back(light); });
  std::vector<ObLight*> lights;
  for (int i = 0; i < 8; ++i) lights.push_back(Make<ObLight>(LightCreation(0x100)));
  EXPECT_EQ(g_hooked, std::vector<ObBase*>(lights.begin(), lights.end()));

  const float orange[3] = {1, 0.5f, 0.25f};
  ObCreation creation = LightCreation(0x100 | 0x4);
  creation.Put(96, orange, 12);
  ObLight* ninth = Make<ObLight>(creation);
  ASSERT_NE(ninth->lightNumber, 0u);
  EXPECT_EQ(g_hooked.size(), 8u) << "no create hook";
  EXPECT_TRUE(ninth->GetFlags() & OB_FLAG_LIGHT_ON);
  EXPECT_EQ(Row(ninth).on, 1);
  EXPECT_FALSE(ninth->GetFlags() & OB_FLAG_LIGHT_CASTS_SHADOW);
  EXPECT_EQ(Row(ninth).type, PR_LIGHT_DIRECTIONAL) << "the engine light's own type";
  float colour[4] = {};
  EXPECT_EQ(ninth->GetColor(colour), 0);
  EXPECT_FLOAT_EQ(colour[1], 1) << "the engine light's own colour";
  EXPECT_FLOAT_EQ(colour[2], 1);

  g_R0SystemConfig.flags |= R0_CONFIG_DISABLE_LIGHTS;
  ObLight* dark = Make<ObLight>(creation);
  ASSERT_EQ(g_hooked.size(), 9u);
  EXPECT_EQ(g_hooked.back(), dark);
  EXPECT_TRUE(dark->GetFlags() & OB_FLAG_LIGHT_CASTS_SHADOW);
  EXPECT_EQ(Row(dark).type, PR_LIGHT_POINT);
  EXPECT_EQ(dark->GetColor(colour), 0);
  EXPECT_FLOAT_EQ(colour[1], 0.5f);
}

TEST_F(ObLightTest, OnlyAMovedOrNewLightPushesItsPlacement) {
  ObLight* light = Make<ObLight>(LightCreation(0x100, {1, 2, 3}));
  light->RotateAroundY(1.5707964f);
  EXPECT_EQ(light->Update(0), 0);
  const PR_Light& row = Row(light);
  EXPECT_FLOAT_EQ(row.position[0], 1);
  EXPECT_FLOAT_EQ(row.position[2], 3);
  MpMatrix43 w;
  light->GetWorldMatrix(&w);
  EXPECT_NEAR(row.target[0] - row.position[0], w.at.x, 1e-6f) << "the forward axis";
  EXPECT_NEAR(row.target[2] - row.position[2], w.at.z, 1e-6f);

  // The frame after a move still counts as moved; the one after that does not.
  NextFrame();
  EXPECT_EQ(light->Update(0), 0);
  const MpVector3D elsewhere = {9, 9, 9};
  R0GrLightSetPosition(int(light->lightNumber), &elsewhere);
  NextFrame();
  EXPECT_EQ(light->Update(0), 0);
  EXPECT_FLOAT_EQ(row.position[0], 9) << "unmoved: nothing pushed";

  light->SetPositionXYZ(4, 5, 6, OB_SPACE_WORLD);
  NextFrame();
  EXPECT_EQ(light->Update(0), 0);
  EXPECT_FLOAT_EQ(row.position[0], 4);
  EXPECT_FLOAT_EQ(row.position[2], 6);
}

// A box whose faces carry their own outward normals (x 1024), four vertices
// each. Corner normals along the diagonals, as in the shared box, are
// perpendicular to the way to a point light placed as far in front of a face
// as the face's half size on both other axes: such a light leaves the face
// unlit, which says nothing about the light.
std::string FaceNormalBox(float h) {
  struct Face {
    int corners[4];
    int normal[3];
  };
  const float corner[8][3] = {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h},
                              {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}};
  const Face faces[6] = {{{0, 1, 2, 3}, {0, 0, 1}},  {{1, 5, 6, 2}, {1, 0, 0}},  {{5, 4, 7, 6}, {0, 0, -1}},
                         {{4, 0, 3, 7}, {-1, 0, 0}}, {{4, 5, 1, 0}, {0, -1, 0}}, {{3, 2, 6, 7}, {0, 1, 0}}};
  std::string text = "model box\nmaterial 20481\nsegment body\n", triangles;
  char line[96];
  for (int f = 0; f < 6; ++f) {
    for (int c : faces[f].corners) {
      const int* n = faces[f].normal;
      snprintf(line, sizeof line, "vertex %g %g %g %d %d %d\n", corner[c][0], corner[c][1], corner[c][2], n[0] * 1024,
               n[1] * 1024, n[2] * 1024);
      text += line;
    }
    snprintf(line, sizeof line, "face %d %d %d\nface %d %d %d\n", 4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2,
             4 * f + 3);
    triangles += line;
  }
  return text + triangles + "buffers\n";
}

// A white box in a dim ambient light on a black ground, to the right of the
// camera's axis so that its front face (-z) and its left face (-x) show, with
// a point light level with the left face: switched off, on, and off again.
// The light reaches the device only while it is on; it brightens the face
// toward it and leaves the face turned away as the ambient light alone shows it.
TEST_F(ObLightTest, ALightSwitchedOnReachesTheDeviceAndBrightensTheFaceTowardIt) {
  ObBytes blob = ObDrawBlob(FaceNormalBox(2));
  ObCamera* camera = Camera({0, 0, 0});
  ObDraw* box = Drawn(blob, {4, 0, 12});
  ObLight* light = Make<ObLight>(LightCreation(0, {-3, 0, 12}));
  ASSERT_EQ(light->Update(0), 0);
  struct Seen {
    uint32_t toward, away;  // the left face's middle, the front face's
    int lights;             // enabled on the device after the draw
    D3DLIGHT9 first;
  };
  auto frame = [&] {
    const float black[4] = {0, 0, 0, 1}, dim[4] = {0.25f, 0.25f, 0.25f, 1};
    R0GrViewportSetAmbient(camera->viewport, dim);
    camera->viewport->flags |= R0_VIEWPORT_RECT_CHANGED;
    EXPECT_EQ(R0GrSetViewport(camera->viewport), 0);
    R0GrBeginRender();
    R0GrClear(3, black);
    box->Render(camera);
    R0GrEndScene();
    Seen seen = {ScreenPixel(camera, {2, 0, 12}), ScreenPixel(camera, {4, 0, 10}), 0, {}};
    for (DWORD i = 0; i < 8; ++i) {
      BOOL on = FALSE;
      if (Device()->GetLightEnable(i, &on) == D3D_OK && on && seen.lights++ == 0) Device()->GetLight(i, &seen.first);
    }
    return seen;
  };
  const Seen off = frame();
  ASSERT_EQ(light->SetLightOnOff(true), 0);
  const Seen on = frame();
  EXPECT_TRUE(SaveFrame("world-light-on.png"));
  ASSERT_EQ(light->SetLightOnOff(false), 0);
  const Seen offAgain = frame();

  EXPECT_EQ(off.lights, 0);
  EXPECT_EQ(offAgain.lights, 0);
  EXPECT_EQ(offAgain.toward, off.toward);
  EXPECT_EQ(on.lights, 1);
  EXPECT_EQ(on.first.Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(on.first.Diffuse.r, 1);
  EXPECT_FLOAT_EQ(on.first.Range, 100);
  EXPECT_FLOAT_EQ(on.first.Position.x, -3);
  EXPECT_FLOAT_EQ(on.first.Position.z, 12);

  auto brightness = [](uint32_t c) { return int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF); };
  EXPECT_GT(brightness(on.toward), brightness(off.toward) + 300) << std::hex << on.toward << " " << off.toward;
  EXPECT_GT(brightness(on.toward), brightness(on.away) + 300) << std::hex << on.toward << " " << on.away;
  EXPECT_NE(off.away, 0u) << "the face turned away is drawn";
  EXPECT_EQ(on.away, off.away) << "and gets nothing from the light";
}

}  // namespace
