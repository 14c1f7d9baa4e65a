// Device lights and fog. The lights that count are packed into Direct3D
// indexes 0 .. limit - 1, so that every index that may be on is switched
// off again by the next upload, and each light is filled from zero.
#include "PR_HardwareLight.h"

#include "PR_Hardware.h"
#include "PR_Light.h"
#include "PR_Math.h"

#include <cstring>

static D3DVECTOR Vector(const float v[3]) { return D3DVECTOR{v[0], v[1], v[2]}; }

// The unit vector from -> to and its length; false when they meet.
static bool Direction(const float from[3], const float to[3], float out[3], float* length) {
  for (int k = 0; k < 3; ++k) out[k] = to[k] - from[k];
  const float squared = out[0] * out[0] + out[1] * out[1] + out[2] * out[2];
  if (!(squared > 0.0f)) return false;
  *length = PR_Math.Sqrt(squared);
  for (int k = 0; k < 3; ++k) out[k] /= *length;
  return true;
}

// A Direct3D light from a scene light, from zero. For one point of an
// entity (q set) directional lights shine from the light to q and spots
// along their unit direction; otherwise directional lights shine along the
// negated position and spots towards their target. False: the light counts
// for nothing.
static bool Describe(PR_Light& light, const float* q, D3DLIGHT9& d) {
  d = D3DLIGHT9{};
  const float strength = light.strength * 1024.0f;
  d.Diffuse = {light.color[0] * strength, light.color[1] * strength, light.color[2] * strength, 0.0f};
  if (!q || light.type != PR_LIGHT_POINT) d.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
  if (light.type == PR_LIGHT_DIRECTIONAL) {
    d.Type = D3DLIGHT_DIRECTIONAL;
    if (!q) {
      d.Direction = {-light.position[0], -light.position[1], -light.position[2]};
      return true;
    }
    if (!Direction(light.position, q, light.spotDirection, &light.segmentDistance)) return false;
    d.Direction = Vector(light.spotDirection);
    return true;
  }
  if (light.type != PR_LIGHT_POINT && light.type != PR_LIGHT_SPOT) return false;
  d.Position = Vector(light.position);
  d.Range = light.falloff;
  d.Attenuation0 = light.attenuation[0];
  d.Attenuation1 = light.attenuation[1];
  d.Attenuation2 = light.attenuation[2];
  if (light.type == PR_LIGHT_POINT) {
    d.Type = D3DLIGHT_POINT;
    return true;
  }
  d.Type = D3DLIGHT_SPOT;
  d.Theta = light.cone[0];
  d.Phi = light.cone[1];
  d.Falloff = 1.0f;
  if (!q) {
    const float* t = light.target;
    d.Direction = {t[0] - light.position[0], t[1] - light.position[1], t[2] - light.position[2]};
  } else if (Direction(light.position, light.target, light.spotDirection, &light.segmentDistance)) {
    d.Direction = Vector(light.spotDirection);
  }
  return true;
}

// Switches off every index below the limit, then sets the scene lights that
// are on and count at indexes 0, 1, 2 ... up to the limit.
static void SetDeviceLights(IDirect3DDevice9* device, const float* q) {
  const int limit = PR_GetSettings()->maxActiveLights;
  for (int i = 0; i < limit; ++i) device->LightEnable(DWORD(i), FALSE);
  PR_LightList* scene = PR_GetSceneLights();
  int set = 0;
  for (int j = 0; j < scene->inUse && set < limit; ++j) {
    D3DLIGHT9 d;
    if (!scene->lights[j].on || !Describe(scene->lights[j], q, d)) continue;
    device->SetLight(DWORD(set), &d);
    device->LightEnable(DWORD(set), TRUE);
    ++set;
  }
}

void PR_UploadSceneLights() {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (PR_GetLightsApplied() || !device) return;
  PR_SetLightsApplied(1);
  SetDeviceLights(device, nullptr);
}

void PRD3D_SetSegmentLighting(PR_Entity* entity, PR_Segment* segment, const float offset[3]) {
  PR_SetSegmentLighting(entity, segment, offset);
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  float q[3];
  for (int k = 0; k < 3; ++k) q[k] = entity->placement.position[k] + offset[k];
  SetDeviceLights(device, q);
}

static DWORD FloatBits(float f) {
  DWORD d;
  memcpy(&d, &f, sizeof d);
  return d;
}

void PR_SetFogEnable(int on) {
  PR_Settings* settings = PR_GetSettings();
  if (settings->fogEnable == uint8_t(on)) return;
  settings->fogEnable = uint8_t(on);
  if (PR_GetHardwareState()->fogVertex) PR_SetRenderState(D3DRS_FOGENABLE, DWORD(on));
}

void PR_SetFogRange(float start, float end) {
  PR_Settings* settings = PR_GetSettings();
  settings->fogStart = start;
  settings->fogEnd = end;
  settings->fogScale = end != start ? 1.0f / (end - start) : 0.0f;  // no division by an empty range
  if (!PR_GetHardwareState()->fogVertex) return;
  PR_SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  PR_SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  PR_SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
  PR_SetRenderState(D3DRS_FOGSTART, FloatBits(start));
  PR_SetRenderState(D3DRS_FOGEND, FloatBits(end));
}
