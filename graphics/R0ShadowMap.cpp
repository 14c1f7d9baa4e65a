// The shadow map: its texture and camera, the caster and receiver passes,
// the settings, and the projection of the texture onto receivers.
#include "R0ShadowMap.h"

#include "PR_Camera.h"
#include "PR_Hardware.h"
#include "R0D3DRenderTarget.h"
#include "R0GrSystem.h"
#include "R0ShadowMapMatrix.h"
#include "R0SystemConfig.h"

#include <cmath>
#include <cstring>

namespace {
// Renders casters into a texture as seen from the light and sets the matrix that projects this
// texture onto receivers. All state lives in one static record, so there is a single shadow map.
// Create makes the camera, then the texture, and clears it; each frame BeginCasters saves the
// device state and moves the camera, the casters are drawn, and EndCasters restores what was
// saved. The receiver pass only sets a marker that is read through R0ShadowMapGetPass. The light,
// area and distances are settings that the next caster pass picks up.
struct ShadowMap {
  int size = 0;
  int slot = -1;
  uint8_t ready = 0;
  PR_Camera* camera = nullptr;
  int pass = R0_SHADOW_PASS_NONE;
  float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // Points from the light towards the focus. SetLight scales it to lightDistance, so source is
  // simply focus minus this vector.
  UtVector3D light = {0, -1, 0};
  UtVector3D source = {0, 100, 0};
  UtVector3D focus = {0, 0, 0};
  float depthOffset = 1.0f;
  float fieldOfView = 0.2617916762828827f;
  float lightDistance = 200.0f;
  float cameraDistance = 20.0f;
  float half = 50.0f;
  float cutoff = R0_SHADOW_NO_CUTOFF;
  uint32_t clearColor = 0xFFFFFFFF;
  PR_Viewport viewport = {};
  // What the caster pass puts back.
  PR_Camera* savedCamera = nullptr;
  PR_Viewport savedViewport = {};
  // A counted reference held from BeginCasters to EndCasters.
  IDirect3DSurface9* savedDepth = nullptr;
  D3DMATRIX savedView = {};
};
}  // namespace

static ShadowMap s;

static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }

// InitTexture keeps a texture that is ready, so Destroy has to come before a Create with another
// size.
int R0ShadowMapCreate(int size) {
  if ((g_R0SystemConfig.flags & R0_CONFIG_DISABLE_SHADOWS) || !g_R0GrMemoryInfo.projectedTextures) return -1;
  s.size = size;
  if (s.camera) PR_FreeCamera(s.camera);
  s.camera = PR_AllocCamera();
  if (!s.camera) return -1;
  PR_InitializeCamera(s.camera);
  s.camera->fieldOfView = s.fieldOfView;
  s.camera->aspect = 1;
  s.camera->ortho[0] = -s.half, s.camera->ortho[1] = s.half;
  s.camera->ortho[2] = -s.half, s.camera->ortho[3] = s.half;
  PR_PositionCameraSource(s.camera, 0, 0, 0);
  PR_PositionCameraTarget(s.camera, 0, 0, 0);
  PR_SetCameraMode(s.camera, PR_CAMERA_AIM | PR_CAMERA_ORTHOGRAPHIC);
  s.clearColor = 0xFFFFFFFF;
  // The camera must exist by now: clearing the new texture runs a caster pass, which does nothing
  // without one.
  if (R0ShadowMapInitTexture() != 0) {
    // No render target on a missing texture: keep nothing.
    PR_FreeCamera(s.camera);
    s.camera = nullptr;
    return -1;
  }
  return 0;
}

// The texture cleared through an empty caster pass, then the casters'
// viewport inside a border: a receiver beyond the area reads white.
static void ClearTexture() {
  // Clear only reaches the current viewport, so the whole texture is opened first. Later passes
  // clear and draw inside the smaller viewport, and the border keeps the clear colour.
  PR_OpenViewport(&s.viewport, 0, 0, s.size - 1, s.size - 1, 8);
  R0ShadowMapBeginCasters();
  R0ShadowMapEndCasters();
  PR_OpenViewport(&s.viewport, 2, 2, s.size - 4, s.size - 4, 8);
}

int R0ShadowMapInitTexture() {
  if (s.ready) return 0;
  s.slot = R0D3DCreateSlotTarget(uint32_t(s.size), uint32_t(s.size), 0, "R0_ShadowMap", false);
  if (s.slot < 0) return -1;
  s.ready = 1;
  ClearTexture();
  return 0;
}

int R0ShadowMapClear() {
  if (s.camera && s.ready) ClearTexture();
  return 0;
}

int R0ShadowMapDestroy() {
  if (!s.ready) return 1;
  PR_FreeCamera(s.camera);
  s.camera = nullptr;
  if (s.slot >= 0) R0D3DFreeSlot(s.slot, true);
  s.slot = -1;
  s.ready = 0;
  return 0;
}

void R0ShadowMapReset() {
  // Destroy comes first, since the assignment below overwrites the camera pointer and the slot
  // number they are freed by.
  R0ShadowMapDestroy();
  s = ShadowMap();
}

// The area follows the viewer. With the viewer at the origin looking along (0, 0, -1), distance 20
// and light (0, -200, 0), the focus is (0, 0, -20) and the source (0, 200, -20).
void R0ShadowMapPlaceCamera(const R0GrMatrix43* camera) {
  s.focus = camera->position;
  s.focus += camera->at * s.cameraDistance;
  s.source = s.focus - s.light;
}

int R0ShadowMapBeginCasters() {
  IDirect3DDevice9* device = Device();
  const R0D3DTextureSlot* slot = R0D3DGetSlot(s.slot);
  // With an active viewport this replaces the source that SetLight stored; without one the stored
  // source and focus are used.
  if (R0GrViewport* active = R0GrGetViewport()) R0ShadowMapPlaceCamera(&active->cameraMatrix);
  s.pass = R0_SHADOW_PASS_CASTERS;
  if (!device || !s.camera || !slot) return 0;
  s.savedCamera = PR_GetActiveCamera();
  // The viewer's view has to be read before the shadow camera becomes active, as the texture
  // matrix needs both.
  device->GetTransform(D3DTS_VIEW, &s.savedView);
  s.savedViewport = *PR_GetCurrentViewport();
  // Null beforehand, so EndCasters releases nothing if the call below fails.
  s.savedDepth = nullptr;
  device->GetDepthStencilSurface(&s.savedDepth);
  IDirect3DSurface9* target = nullptr;
  IDirect3DTexture9* texture = R0TextureGetD3DTexture(slot->texture);
  if (texture && texture->GetSurfaceLevel(0, &target) == D3D_OK) {
    device->SetRenderTarget(0, target);
    // GetSurfaceLevel added a reference and the device holds its own, so this one is given back at
    // once.
    target->Release();
  }
  device->SetDepthStencilSurface(slot->depth);
  // Setting a render target resets the viewport to the full surface, so this must come after it.
  PR_SetViewport(&s.viewport);
  PR_PositionCameraSource(s.camera, s.source.x, s.source.y, s.source.z);
  PR_PositionCameraTarget(s.camera, s.focus.x, s.focus.y, s.focus.z);
  // The up vector lies along z because a light straight down, as the default is, would be parallel
  // to y.
  PR_SetCameraUp(s.camera, 0, 0, -1);
  PR_SetActiveCamera(s.camera);
  R0ShadowMapSetTextureMatrix();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, s.clearColor, 1.0f, 0);
  PR_BeginFrame();
  return 0;
}

int R0ShadowMapEndCasters() {
  s.pass = R0_SHADOW_PASS_NONE;
  IDirect3DDevice9* device = Device();
  // The same conditions as in BeginCasters, so nothing is restored that was not saved.
  if (!device || !s.camera || !R0D3DGetSlot(s.slot)) return 0;
  device->EndScene();
  // The back buffer is always the target afterwards, whatever was set before the pass. The
  // viewport follows later because this call resets it.
  device->SetRenderTarget(0, PR_GetHardwareState()->backBuffer);
  device->SetDepthStencilSurface(s.savedDepth);
  if (s.savedDepth) s.savedDepth->Release();
  s.savedDepth = nullptr;
  if (s.savedCamera) PR_SetActiveCamera(s.savedCamera);
  PR_SetViewport(&s.savedViewport);
  return 0;
}

int R0ShadowMapBeginReceivers() {
  s.pass = R0_SHADOW_PASS_RECEIVERS;
  return 0;
}

int R0ShadowMapEndReceivers() {
  s.pass = R0_SHADOW_PASS_NONE;
  return 0;
}

int R0ShadowMapGetPass() { return s.pass; }

int R0ShadowMapSetLight(const R0GrMatrix43* light) {
  s.source = light->position;
  UtVector3D v = light->at;
  // A vector too short to have a direction is kept as it is.
  const float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length >= 1e-5f) v = v * (1.0f / length);
  // For example, at (0, -2, 0) is first brought to length 1 and then becomes (0, -200, 0) with the
  // distance of 200.
  s.light = v * s.lightDistance;
  return 0;
}

int R0ShadowMapSetDepthOffset(float offset) {
  s.depthOffset = offset;
  return 0;
}

int R0ShadowMapSetCameraDistance(float distance) {
  s.cameraDistance = distance;
  return 0;
}

int R0ShadowMapSetColor(const float rgba[4]) {
  for (int i = 0; i < 4; ++i) s.color[i] = rgba[i];
  return 0;
}

int R0ShadowMapGetColor(float rgba[4]) {
  for (int i = 0; i < 4; ++i) rgba[i] = s.color[i];
  return 0;
}

int R0ShadowMapSetAreaSize(float half) {
  // half must not exceed lightDistance, or asinf gives no number; 50 / 200 gives about 0.253
  // radians.
  s.fieldOfView = asinf(half / s.lightDistance);
  if (s.camera) s.camera->fieldOfView = s.fieldOfView;
  s.half = half;
  return 0;
}

void R0ShadowMapSetCutoff(float cutoff) { s.cutoff = cutoff; }
float R0ShadowMapGetCutoff() { return s.cutoff; }

int R0ShadowMapGetBounds(UtVector3D* min, UtVector3D* max) {
  // A cube around the focus of the latest placement: focus z -20 and half 50 give -70 to 30.
  const UtVector3D half = {s.half, s.half, s.half};
  *min = s.focus - half;
  *max = s.focus;
  *max += half;
  return 0;
}

R0TextureHandle R0ShadowMapGetTexture() {
  const R0D3DTextureSlot* slot = s.slot < 0 ? nullptr : R0D3DGetSlot(s.slot);
  return slot ? slot->texture : 0;
}

void R0ShadowMapGetProjection(PR_Matrix* out) {
  // The camera's bounds, filled from half in Create, come first; half itself serves only while
  // there is no camera.
  const float* r = s.camera ? s.camera->ortho : nullptr;
  if (r) R0MatrixOrtho(out, r[0], r[1], r[2], r[3]);
  else R0MatrixOrtho(out, -s.half, s.half, -s.half, s.half);
}

// Takes a position in the viewer's view space back to the world, then through the shadow camera's
// view and projection into texture space. It needs savedView filled and the shadow camera active,
// so BeginCasters calls it after both.
HRESULT R0ShadowMapSetTextureMatrix() {
  IDirect3DDevice9* device = Device();
  if (!device) return E_FAIL;
  PR_Matrix view, inverse, shadowView, projection, product;
  static_assert(sizeof(D3DMATRIX) == sizeof(PR_Matrix));
  memcpy(&view, &s.savedView, sizeof view);
  device->GetTransform(D3DTS_VIEW, reinterpret_cast<D3DMATRIX*>(&shadowView));
  R0ShadowMapGetProjection(&projection);
  // Clip space to texture space: x from -1..1 to 0..1, y from 1..-1 to 0..1.
  PR_Matrix bias = {};
  bias.m[0][0] = 0.5f;
  bias.m[1][1] = -0.5f;
  // The third row stays 0, so the third coordinate is depthOffset whatever the depth.
  bias.m[3][0] = 0.5f, bias.m[3][1] = 0.5f, bias.m[3][2] = s.depthOffset, bias.m[3][3] = 1;
  R0MatrixInvertAffine(&inverse, &view);
  R0MatrixMultiply44(&product, &inverse, &shadowView);
  // The product is input and output at once here and below, so R0MatrixMultiply44 has to allow
  // that.
  R0MatrixMultiply44(&product, &product, &projection);
  R0MatrixMultiply44(&product, &product, &bias);
  return device->SetTransform(D3DTS_TEXTURE0, reinterpret_cast<const D3DMATRIX*>(&product));
}

PR_Camera* R0ShadowMapGetCamera() { return s.camera; }
const PR_Viewport* R0ShadowMapGetViewport() { return &s.viewport; }
float R0ShadowMapGetFieldOfView() { return s.fieldOfView; }
// Not a unit vector: after SetLight its length is normally lightDistance.
const UtVector3D* R0ShadowMapGetLightVector() { return &s.light; }
