// The 3D library's lights: plain records in light lists, the per-frame scene
// list that transforms fill, and the per-segment lighting vectors of the
// software path.
#pragma once
#include <cstdint>

struct PR_Entity;
struct PR_Segment;

enum : int32_t {
  PR_LIGHT_UNUSED = -1,
  PR_LIGHT_DIRECTIONAL = 0,
  PR_LIGHT_POINT = 1,
  PR_LIGHT_SPOT = 2,
};

struct PR_Light {
  int32_t type;
  float   position[3];
  float   transformed[3];  // camera space after a transform
  float   strength;        // as given / 1024
  float   falloff;
  float   strengthOverFalloff;
  int32_t segmentVector[3];  // unit direction from a segment x 1024
  float   segmentDistance;
  int32_t on;
  float   color[3];
  float   spotDirection[3];
  float   cone[2];
  float   target[3];
  float   attenuation[3];  // constant, linear, quadratic
  uint8_t ownerContext;
};

struct PR_LightList {
  int32_t   inUse;
  int32_t   capacity;
  PR_Light* lights;
};

void PR_AllocLights(PR_LightList* list, int n);
void PR_InitializeLights(PR_LightList* list);
void PR_FreeLights(PR_LightList* list);

// Indexes outside 0 .. capacity - 1 are ignored.
void PR_SetLightType(PR_LightList* list, int n, int type);
void PR_SetLightOn(PR_LightList* list, int n);
void PR_SetLightOff(PR_LightList* list, int n);
void PR_SetLightPosition(PR_LightList* list, int n, float x, float y, float z);
void PR_SetLightColor(PR_LightList* list, int n, float r, float g, float b);
void PR_SetLightStrength(PR_LightList* list, int n, float strength);
void PR_SetLightFalloff(PR_LightList* list, int n, float falloff);
void PR_SetLightAttenuation(PR_LightList* list, int n, float a, float b, float c);
void PR_SetLightTarget(PR_LightList* list, int n, float x, float y, float z);  // spot lights only
void PR_SetLightCone(PR_LightList* list, int n, float first, float second);     // spot lights only

void PR_TransformLights(PR_LightList* list);
void PR_AddLightsToScene(PR_LightList* list);
void PR_SetSegmentLighting(PR_Entity* entity, PR_Segment* segment, const float offset[3]);
void PR_SetSceneLights(PR_LightList* list);
void PR_CalcNormal(const float p1[3], const float p2[3], const float p3[3], int16_t* x, int16_t* y, int16_t* z);

// The scene list and the flag that says the device holds its lights.
PR_LightList* PR_GetSceneLights();
int  PR_GetLightsApplied();
void PR_SetLightsApplied(int applied);
// Frame start: the scene list is emptied and must be uploaded again.
void PR_BeginSceneLights();
// Back to the start state: no scene records, nothing applied.
void PR_ResetLightState();
