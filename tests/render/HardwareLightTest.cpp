// Scene lights and fog on the real device: what GetLight, GetLightEnable
// and GetRenderState read back after an upload.
#include "PR_DeviceFixture.h"
#include "PR_HardwareLight.h"
#include "PR_Light.h"

#include <cstring>

namespace {

// Fills the shared scene light list, sends it to the device and compares what the device reports
// afterwards; the fog states are checked the same way. Scene sets a light up through the list
// functions, PR_UploadSceneLights packs the lights that count into device indices from 0, and
// Enabled and Light read those indices back. The list, the applied flag and the light limit are
// shared state, so SetUp and TearDown reset them around each test. An upload after the first
// reaches the device once PR_SetLightsApplied(0) has been called.
class HardwareLightTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    savedLimit = PR_GetSettings()->maxActiveLights;
    PR_GetSettings()->maxActiveLights = 8;
    PR_ResetLightState();
    PR_AllocLights(PR_GetSceneLights(), 16);
    // Twelve indices reach past the limit of 8, so a light found on at 8 or 9 can only come from
    // the test itself.
    for (int i = 0; i < 12; ++i) Device()->LightEnable(DWORD(i), FALSE);
  }
  void TearDown() override {
    for (int i = 0; i < 12; ++i) Device()->LightEnable(DWORD(i), FALSE);
    PR_FreeLights(PR_GetSceneLights());
    PR_ResetLightState();
    PR_GetSettings()->maxActiveLights = savedLimit;
  }
  // Scene light n: on, of the type, at (n, 0, 0).
  PR_Light& Scene(int n, int type = PR_LIGHT_POINT) {
    PR_LightList* scene = PR_GetSceneLights();
    PR_SetLightType(scene, n, type);
    PR_SetLightOn(scene, n);
    PR_SetLightPosition(scene, n, float(n), 0, 0);
    // The upload goes by inUse, so it has to reach past n: Scene(9) makes it 10. It is not lowered
    // here, so setting light 0 later keeps the higher ones.
    if (scene->inUse <= n) scene->inUse = n + 1;
    return scene->lights[n];
  }
  static BOOL Enabled(int index) {
    BOOL on = FALSE;
    Device()->GetLightEnable(DWORD(index), &on);
    return on;
  }
  static D3DLIGHT9 Light(int index) {
    D3DLIGHT9 light{};
    Device()->GetLight(DWORD(index), &light);
    return light;
  }

  int savedLimit = 0;
};

TEST_F(HardwareLightTest, LightsThatCountArePackedBelowTheLimit) {
  // Ten lights with light 2 off leave nine for eight places: lights 0 and 1 keep their indices,
  // lights 3 to 8 move down to 2 to 7, and light 9 is dropped. Position x equals n, so it tells
  // which light landed where.
  for (int n = 0; n < 10; ++n) Scene(n);
  PR_SetLightOff(PR_GetSceneLights(), 2);  // off: takes no index
  PR_UploadSceneLights();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Enabled(i)) << i;
  EXPECT_EQ(Light(1).Position.x, 1.0f);
  EXPECT_EQ(Light(2).Position.x, 3.0f);
  EXPECT_EQ(Light(7).Position.x, 8.0f);
  EXPECT_FALSE(Enabled(8));
  EXPECT_FALSE(Enabled(9));
  EXPECT_EQ(Light(0).Type, D3DLIGHT_POINT);
  EXPECT_EQ(Light(0).Attenuation1, 0.0027f);

  // Fewer lights next time: what the last upload left on goes off.
  PR_GetSceneLights()->inUse = 2;
  PR_UploadSceneLights();
  // inUse is already 2, yet index 7 still shines from the upload of eight, which shows that this
  // call sent nothing.
  EXPECT_TRUE(Enabled(7)) << "uploaded again although the list did not change";
  PR_SetLightsApplied(0);
  PR_UploadSceneLights();
  EXPECT_TRUE(Enabled(0));
  EXPECT_TRUE(Enabled(1));
  EXPECT_FALSE(Enabled(2));
  EXPECT_FALSE(Enabled(7));
}

TEST_F(HardwareLightTest, EachTypeFillsItsLightFromZero) {
  PR_Light& spot = Scene(0, PR_LIGHT_SPOT);
  PR_SetLightTarget(PR_GetSceneLights(), 0, 0, 0, 10);
  PR_SetLightCone(PR_GetSceneLights(), 0, 0.5f, 1.0f);
  PR_SetLightColor(PR_GetSceneLights(), 0, 0.5f, 0.25f, 1);
  PR_SetLightStrength(PR_GetSceneLights(), 0, 2048);
  PR_SetLightFalloff(PR_GetSceneLights(), 0, 300);
  PR_UploadSceneLights();
  D3DLIGHT9 d = Light(0);
  EXPECT_EQ(d.Type, D3DLIGHT_SPOT);
  EXPECT_EQ(d.Diffuse.r, 1024.0f);  // colour x the strength as given
  EXPECT_EQ(d.Diffuse.b, 2048.0f);
  // Specular stays 1 although green is 0.25 and the strength 2048; it does not follow the colour.
  EXPECT_EQ(d.Specular.g, 1.0f);
  EXPECT_EQ(d.Range, 300.0f);
  EXPECT_EQ(d.Theta, 0.5f);
  EXPECT_EQ(d.Phi, 1.0f);
  EXPECT_EQ(d.Falloff, 1.0f);
  EXPECT_EQ(d.Direction.z, 10.0f);  // target - position, not normalised
  EXPECT_EQ(d.Direction.x, 0.0f);

  // Scene returned a reference into the list, so these writes change the uploaded light in place.
  spot.type = PR_LIGHT_DIRECTIONAL;
  spot.position[0] = 0, spot.position[1] = 4;
  PR_SetLightsApplied(0);
  PR_UploadSceneLights();
  d = Light(0);
  EXPECT_EQ(d.Type, D3DLIGHT_DIRECTIONAL);
  // A directional light points from its position towards the origin: (0, 4, 0) gives y -4, and z
  // is 0 although the target was set to z 10.
  EXPECT_EQ(d.Direction.y, -4.0f);
  EXPECT_EQ(d.Direction.z, 0.0f);
  EXPECT_EQ(d.Range, 0.0f);  // nothing left from the spot before it
  EXPECT_EQ(d.Theta, 0.0f);
  EXPECT_EQ(d.Attenuation1, 0.0f);
}

TEST_F(HardwareLightTest, SegmentLightingShinesDirectionalLightsOntoThePoint) {
  PR_Light& sun = Scene(0, PR_LIGHT_DIRECTIONAL);
  PR_SetLightPosition(PR_GetSceneLights(), 0, 0, 10, 0);
  Scene(1, PR_LIGHT_DIRECTIONAL);
  PR_SetLightPosition(PR_GetSceneLights(), 1, 0, 0, 0);  // exactly at the point: skipped
  Scene(2, PR_LIGHT_POINT);
  PR_Entity entity{};
  PR_Segment segment{};
  // The identity matrix and the zero offset put the lit point at the origin.
  PR_MakeIdentityMatrix(&segment.worldMatrix);
  const float offset[3] = {0, 0, 0};
  PRD3D_SetSegmentLighting(&entity, &segment, offset);
  D3DLIGHT9 d = Light(0);
  // Unlike in the upload, the direction is normalised here: from (0, 10, 0) to the origin is 10
  // long, so y is -10 / 10, and the length is kept in segmentDistance.
  EXPECT_EQ(d.Direction.y, -1.0f);
  EXPECT_EQ(sun.segmentDistance, 10.0f);
  EXPECT_EQ(Light(1).Type, D3DLIGHT_POINT);  // the skipped light takes no index
  EXPECT_EQ(Light(1).Specular.r, 0.0f);
  EXPECT_TRUE(Enabled(1));
  EXPECT_FALSE(Enabled(2));
}

TEST_F(HardwareLightTest, FogStatesPassThroughTheCacheOnce) {
  PR_HardwareState* hw = PR_GetHardwareState();
  const int savedFogVertex = hw->fogVertex;
  hw->fogVertex = 1;
  // The stored request must differ from the coming one, or the first call would count as a repeat.
  PR_GetSettings()->fogEnable = 0;
  PR_SetFogEnable(1);
  DWORD value = 0;
  Device()->GetRenderState(D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, DWORD(TRUE));
  Device()->SetRenderState(D3DRS_FOGENABLE, FALSE);  // behind the cache's back
  PR_SetFogEnable(1);
  Device()->GetRenderState(D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, DWORD(FALSE)) << "sent twice";

  PR_SetFogRange(100, 300);
  const float start = 100, end = 300;
  Device()->GetRenderState(D3DRS_FOGSTART, &value);
  // Float states travel as raw bits in a DWORD, so the bytes are compared and not the numbers.
  EXPECT_EQ(memcmp(&value, &start, 4), 0);
  Device()->GetRenderState(D3DRS_FOGEND, &value);
  EXPECT_EQ(memcmp(&value, &end, 4), 0);
  Device()->GetRenderState(D3DRS_FOGVERTEXMODE, &value);
  EXPECT_EQ(value, DWORD(D3DFOG_LINEAR));
  EXPECT_EQ(PR_GetSettings()->fogScale, 1.0f / 200.0f);
  Device()->SetRenderState(D3DRS_FOGSTART, 0);
  PR_SetFogRange(100, 300);
  Device()->GetRenderState(D3DRS_FOGSTART, &value);
  EXPECT_EQ(value, 0u) << "sent twice";

  // Without vertex fog the request is kept and nothing is sent.
  hw->fogVertex = 0;
  Device()->SetRenderState(D3DRS_FOGENABLE, TRUE);
  PR_SetFogEnable(0);
  EXPECT_EQ(PR_GetSettings()->fogEnable, 0);
  Device()->GetRenderState(D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, DWORD(TRUE));
  PR_SetFogRange(5, 5);
  EXPECT_EQ(PR_GetSettings()->fogScale, 0.0f);  // an empty range divides by nothing
  Device()->GetRenderState(D3DRS_FOGEND, &value);
  // The end is still 300 from the earlier call, so the range 5 to 5 did not reach the device.
  EXPECT_EQ(memcmp(&value, &end, 4), 0);
  hw->fogVertex = savedFogVertex;
  Device()->SetRenderState(D3DRS_FOGENABLE, FALSE);
  PR_SetRenderState(D3DRS_FOGENABLE, FALSE);
}

TEST_F(HardwareLightTest, AFrameStartEmptiesTheSceneAndAsksForANewUpload) {
  Scene(0);
  // Set first, so that the 0 below can only come from PR_BeginFrame.
  PR_SetLightsApplied(1);
  PR_BeginFrame();
  Device()->EndScene();
  EXPECT_EQ(PR_GetSceneLights()->inUse, 0);
  EXPECT_EQ(PR_GetLightsApplied(), 0);
}

}  // namespace
