// Light lists, the scene list that each frame's transforms fill, and the
// per-segment lighting vectors.
#include "PR_Light.h"

#include "PR_Camera.h"
#include "PR_Entity.h"
#include "PR_Hardware.h"
#include "PR_Math.h"
#include "PR_Memory.h"

#include <cmath>

// Manages light lists and gathers the lit ones of a frame in one shared scene list. The scene list
// needs record storage from a caller, for example through PR_SetSceneLights. In each frame
// PR_BeginSceneLights empties it, then PR_TransformLights converts a list to view space and
// appends copies of its active lights. PR_SetSegmentLighting afterwards works on those copies,
// storing a direction and distance per segment. The setters change the source lists, so their
// effect reaches the scene with the next transform.
static PR_LightList s_scene;
static int s_lightsApplied;

PR_LightList* PR_GetSceneLights() { return &s_scene; }
int  PR_GetLightsApplied() { return s_lightsApplied; }
void PR_SetLightsApplied(int applied) { s_lightsApplied = applied; }

// Resets the count alone; the record storage and capacity stay for the next frame.
void PR_BeginSceneLights() {
  s_scene.inUse = 0;
  s_lightsApplied = 0;
}

// Drops the storage pointer as well and frees nothing, so the records must be released through
// whoever holds them.
void PR_ResetLightState() {
  s_scene = PR_LightList{};
  s_lightsApplied = 0;
}

// Without a callback the context is 0, which PR_FreeLights takes as permission to free the whole
// array.
static int CallerContext() {
  PR_GetContextProc get = PR_GetHardwareState()->getContext;
  return get ? get() : 0;
}

// Records the list already holds are not freed here. If the count is not positive or the
// allocation fails, the capacity stays 0 and the setters ignore every light number.
void PR_AllocLights(PR_LightList* list, int n) {
  list->inUse = 0;
  list->capacity = 0;
  list->lights = n > 0 ? static_cast<PR_Light*>(PR_MemAllocZeroed(uint32_t(n) * sizeof(PR_Light))) : nullptr;
  if (list->lights) list->capacity = n;
  PR_InitializeLights(list);
}

void PR_InitializeLights(PR_LightList* list) {
  for (int i = 0; i < list->capacity; ++i) {
    PR_Light& light = list->lights[i];
    light = PR_Light{};
    light.type = PR_LIGHT_UNUSED;
    light.color[0] = light.color[1] = light.color[2] = 1.0f;
    light.falloff = 1.0f;
    // Strength is kept divided by 1024, so this matches PR_SetLightStrength with 1024.
    light.strength = 1.0f;
    light.attenuation[0] = 1.0f;
    light.attenuation[1] = 0.0027f;
  }
}

void PR_FreeLights(PR_LightList* list) {
  int context = CallerContext();
  // A caller with its own context gives up just its own lights; the array stays in place for the
  // others.
  if (context != 0) {
    for (int i = 0; i < list->capacity; ++i)
      if (list->lights[i].ownerContext == context) list->lights[i].type = PR_LIGHT_UNUSED;
    return;
  }
  if (list->lights) PR_MemFree(list->lights);
  list->lights = nullptr;
  list->capacity = 0;
  list->inUse = 0;
}

// Light numbers come from callers; one outside the list is ignored rather
// than written past the records.
static PR_Light* At(PR_LightList* list, int n) {
  if (!list || !list->lights || n < 0 || n >= list->capacity) return nullptr;
  return &list->lights[n];
}

void PR_SetLightType(PR_LightList* list, int n, int type) {
  if (PR_Light* light = At(list, n)) light->type = type;
}

// Being on is not enough to reach the scene: the type must also differ from PR_LIGHT_UNUSED.
void PR_SetLightOn(PR_LightList* list, int n) {
  if (PR_Light* light = At(list, n)) light->on = 1;
}

void PR_SetLightOff(PR_LightList* list, int n) {
  if (PR_Light* light = At(list, n)) light->on = 0;
}

void PR_SetLightPosition(PR_LightList* list, int n, float x, float y, float z) {
  PR_Light* light = At(list, n);
  if (!light) return;
  // The transformed position starts as a copy and holds view-space values once PR_TransformLights
  // has run.
  light->position[0] = light->transformed[0] = x;
  light->position[1] = light->transformed[1] = y;
  light->position[2] = light->transformed[2] = z;
}

void PR_SetLightColor(PR_LightList* list, int n, float r, float g, float b) {
  PR_Light* light = At(list, n);
  if (!light) return;
  light->color[0] = r, light->color[1] = g, light->color[2] = b;
}

// A falloff of 0 leaves strength over falloff at 0 instead of dividing by it.
static float Over(float value, float falloff) { return falloff != 0.0f ? value / falloff : 0.0f; }

void PR_SetLightStrength(PR_LightList* list, int n, float strength) {
  PR_Light* light = At(list, n);
  if (!light) return;
  // The quotient uses the undivided strength: 512 with a falloff of 2 stores 0.5 and 256.
  light->strength = strength / 1024.0f;
  light->strengthOverFalloff = Over(strength, light->falloff);
}

void PR_SetLightFalloff(PR_LightList* list, int n, float falloff) {
  PR_Light* light = At(list, n);
  if (!light) return;
  light->falloff = falloff;
  // Multiplying by 1024 restores the caller's strength, so both setters agree in either order. A
  // stored 0.5 with a falloff of 4 gives 128.
  light->strengthOverFalloff = Over(light->strength * 1024.0f, falloff);
}

void PR_SetLightAttenuation(PR_LightList* list, int n, float a, float b, float c) {
  PR_Light* light = At(list, n);
  if (!light) return;
  light->attenuation[0] = a, light->attenuation[1] = b, light->attenuation[2] = c;
}

void PR_SetLightTarget(PR_LightList* list, int n, float x, float y, float z) {
  PR_Light* light = At(list, n);
  // Target and cone are accepted for spot lights alone, so the type has to be set first.
  if (!light || light->type != PR_LIGHT_SPOT) return;
  light->target[0] = x, light->target[1] = y, light->target[2] = z;
}

void PR_SetLightCone(PR_LightList* list, int n, float first, float second) {
  PR_Light* light = At(list, n);
  if (!light || light->type != PR_LIGHT_SPOT) return;
  light->cone[0] = first, light->cone[1] = second;
}

// out = p x m for a row vector with w = 1.
static void TransformPoint(const float p[3], const PR_Matrix& m, float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = p[0] * m.m[0][i] + p[1] * m.m[1][i] + p[2] * m.m[2][i] + m.m[3][i];
}

void PR_TransformLights(PR_LightList* list) {
  const PR_Matrix& view = *PR_GetViewMatrix();
  // The count is also held to the capacity, since it may exceed the records that exist.
  for (int i = 0; i < list->inUse && i < list->capacity; ++i) {
    PR_Light& light = list->lights[i];
    TransformPoint(light.position, view, light.transformed);
    if (light.type != PR_LIGHT_SPOT) continue;
    float target[3];
    TransformPoint(light.target, view, target);
    // Both points are already in view space, so the direction from light to target is too.
    for (int k = 0; k < 3; ++k) light.spotDirection[k] = target[k] - light.transformed[k];
    PR_Math.Normalize(light.spotDirection);
  }
  // Copies are taken after the transform so that they carry the view-space values.
  PR_AddLightsToScene(list);
  s_lightsApplied = 0;
}

void PR_AddLightsToScene(PR_LightList* list) {
  for (int i = 0; i < list->inUse && i < list->capacity; ++i) {
    const PR_Light& light = list->lights[i];
    if (!light.on || light.type == PR_LIGHT_UNUSED) continue;
    // When the scene is full, the remaining lights are dropped silently.
    if (s_scene.inUse >= s_scene.capacity) return;
    s_scene.lights[s_scene.inUse++] = light;
  }
}

// Computes, for directional lights in the scene, the vector from the segment's point to the light
// in the segment's own axes. The results lie in the shared scene records, so they must be used
// before the next segment overwrites them.
void PR_SetSegmentLighting(PR_Entity* entity, PR_Segment* segment, const float offset[3]) {
  float q[3];
  for (int k = 0; k < 3; ++k) q[k] = entity->placement.position[k] + offset[k];
  const PR_Matrix& w = segment->worldMatrix;
  for (int i = 0; i < s_scene.inUse; ++i) {
    PR_Light& light = s_scene.lights[i];
    if (!light.on || light.type != PR_LIGHT_DIRECTIONAL) continue;
    float d[3], s[3];
    for (int k = 0; k < 3; ++k) d[k] = light.position[k] - q[k];
    // Multiplying by the rows applies the transposed matrix, which for a pure rotation turns a
    // world vector into segment space.
    for (int r = 0; r < 3; ++r) s[r] = w.m[r][0] * d[0] + w.m[r][1] * d[1] + w.m[r][2] * d[2];
    float squared = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
    // A light exactly at the point has no direction; skipping it avoids a division by zero and
    // leaves its earlier values.
    if (!(squared > 0.0f)) continue;
    float length = PR_Math.Sqrt(squared);
    light.segmentDistance = length;
    // Fixed point with 1024 for 1.0: a vector of (3, 0, 4) has length 5 and becomes (614, 0, 819).
    for (int k = 0; k < 3; ++k) light.segmentVector[k] = int32_t(std::lround(s[k] * 1024.0f / length));
  }
}

// Shares the records instead of copying them, so the list must keep them alive while the scene
// uses them. Later changes to either count do not reach the other.
void PR_SetSceneLights(PR_LightList* list) {
  s_scene.inUse = list->inUse;
  s_scene.capacity = list->capacity;
  s_scene.lights = list->lights;
}

// The normal is the cross product of the edges p1 to p2 and p2 to p3, so the point order sets its
// side. Points (0,0,0), (1,0,0) and (1,1,0) give (0, 0, 1024); the reverse order gives -1024 in z.
void PR_CalcNormal(const float p1[3], const float p2[3], const float p3[3], int16_t* x, int16_t* y, int16_t* z) {
  float a[3], b[3];
  for (int k = 0; k < 3; ++k) a[k] = p2[k] - p1[k], b[k] = p3[k] - p2[k];
  float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // Points on one line span no area and yield a zero normal instead of a division by zero.
  if (squared > 0.0f) {
    float length = PR_Math.Sqrt(squared);
    for (float& c : n) c /= length;
  } else {
    n[0] = n[1] = n[2] = 0.0f;
  }
  *x = int16_t(n[0] * 1024.0f);
  *y = int16_t(n[1] * 1024.0f);
  *z = int16_t(n[2] * 1024.0f);
}
