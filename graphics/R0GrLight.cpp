// The engine's lights over the 3D library's light list.
#include "R0GrLight.h"

#include "PR_Light.h"
#include "R0Memory.h"

static PR_LightList s_lights = {};

PR_LightList* R0GrGetLightList() { return &s_lights; }

// The row of light n, or null outside 1 .. 16 or before the lights start.
static PR_Light* Row(int n) {
  return n >= 1 && n <= s_lights.capacity && s_lights.lights ? &s_lights.lights[n - 1] : nullptr;
}

int R0GrLightsInit() {
  PR_AllocLights(&s_lights, R0_GR_LIGHT_COUNT);
  // The second list is the 3D library's scene list, which each frame fills
  // from the lights that are on: without room there no light reaches the
  // device and lit materials draw black.
  PR_AllocLights(PR_GetSceneLights(), R0_GR_LIGHT_COUNT);
  s_lights.inUse = s_lights.capacity;
  for (int i = 0; i < s_lights.capacity; ++i) PR_SetLightOff(&s_lights, i);
  return 0;
}

void R0GrLightsShutDown() {
  PR_FreeLights(&s_lights);
  PR_FreeLights(PR_GetSceneLights());
  s_lights = {};
}

void R0GrLightsFreeContext() {
  const int heap = R0MemoryGetHeapID();
  for (int n = 1; n <= s_lights.capacity; ++n)
    if (Row(n)->type != PR_LIGHT_UNUSED && Row(n)->ownerContext == heap) R0GrLightDestroy(n);
}

void R0GrLightsTransform() {
  if (s_lights.lights) PR_TransformLights(&s_lights);
}

int R0GrLightCreate() {
  for (int n = 1; n <= s_lights.capacity; ++n) {
    PR_Light* light = Row(n);
    if (light->type != PR_LIGHT_UNUSED) continue;
    const int i = n - 1;
    PR_SetLightColor(&s_lights, i, 1, 1, 1);
    PR_SetLightFalloff(&s_lights, i, 1);
    PR_SetLightOff(&s_lights, i);
    PR_SetLightPosition(&s_lights, i, 0, 0, 0);
    PR_SetLightStrength(&s_lights, i, 1);
    PR_SetLightAttenuation(&s_lights, i, 1, 0.0027f, 0);
    light->ownerContext = uint8_t(R0MemoryGetHeapID());
    PR_SetLightType(&s_lights, i, PR_LIGHT_DIRECTIONAL);
    return n;
  }
  return 0;
}

int R0GrLightDestroy(int n) {
  if (!Row(n)) return 0;
  PR_SetLightOff(&s_lights, n - 1);
  PR_SetLightType(&s_lights, n - 1, PR_LIGHT_UNUSED);
  return 0;
}

int R0GrLightEnable(int n, int on) {
  if (on == 1) PR_SetLightOn(&s_lights, n - 1);
  else PR_SetLightOff(&s_lights, n - 1);
  return 0;
}

int R0GrLightSetType(int n, int type) {
  PR_SetLightType(&s_lights, n - 1, type == PR_LIGHT_POINT || type == PR_LIGHT_SPOT ? type : PR_LIGHT_DIRECTIONAL);
  return 0;
}

int R0GrLightSetCone(int n, float inner, float outer) {
  PR_SetLightCone(&s_lights, n - 1, inner, outer);
  return 0;
}

int R0GrLightSetFalloff(int n, float value) {
  PR_SetLightFalloff(&s_lights, n - 1, value <= 0.00001f ? 10000.0f : value);
  return 0;
}

int R0GrLightSetStrength(int n, float value) {
  PR_SetLightStrength(&s_lights, n - 1, value);
  return 0;
}

int R0GrLightSetPosition(int n, const UtVector3D* p) {
  PR_SetLightPosition(&s_lights, n - 1, p->x, p->y, p->z);
  return 0;
}

// A directional light keeps its direction as the negated vector in its
// position; the others aim at their position plus the vector.
int R0GrLightSetDirection(int n, const UtVector3D* d) {
  PR_Light* light = Row(n);
  if (!light) return 0;
  if (light->type == PR_LIGHT_DIRECTIONAL) {
    PR_SetLightPosition(&s_lights, n - 1, -d->x, -d->y, -d->z);
    return 0;
  }
  light->target[0] = light->position[0] + d->x;
  light->target[1] = light->position[1] + d->y;
  light->target[2] = light->position[2] + d->z;
  return 0;
}

int R0GrLightSetColor(int n, const float colour[3]) {
  PR_SetLightColor(&s_lights, n - 1, colour[0], colour[1], colour[2]);
  return 0;
}

int R0GrLightGetColor(int n, float colour[4]) {
  const PR_Light* light = Row(n);
  if (!light) return 0;
  colour[0] = light->color[0], colour[1] = light->color[1], colour[2] = light->color[2], colour[3] = 1.0f;
  return 0;
}
