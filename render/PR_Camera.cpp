// Cameras and viewports. Making a camera active builds three matrices for
// the library's own transforms (the view with the projection's x and y
// scale folded in, the plain view and that scale) and loads the Direct3D
// view and projection transforms.
#include "PR_Camera.h"

#include "PR_GFX.h"
#include "PR_Hardware.h"
#include "PR_Math.h"
#include "PR_Memory.h"

#include <cmath>
#include <cstring>
#include <numbers>

// Keeps camera settings and turns them into the matrices and viewport held in the shared hardware
// state. The setters only change the camera; PR_SetActiveCamera then derives the target if the
// camera is driven by its angles, builds the library's view matrices, loads the Direct3D
// transforms and refreshes the direction, in that order. Viewports work alike: PR_OpenViewport
// computes the figures and the clip, and PR_SetViewport makes them current.
static const float kPi = std::numbers::pi_v<float>;

// Zeroed memory gives a null name, no mode bits and zero angles, none of which PR_InitializeCamera
// sets.
PR_Camera* PR_AllocCamera() { return static_cast<PR_Camera*>(PR_MemAllocZeroed(sizeof(PR_Camera))); }

static void Set3(float v[3], float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z; }

void PR_InitializeCamera(PR_Camera* camera) {
  if (!camera) return;
  Set3(camera->source, 0.0f, 0.0f, 256.0f);
  Set3(camera->target, 0.0f, 0.0f, 0.0f);
  Set3(camera->up, 0.0f, 1.0f, 0.0f);
  // The direction points from the target back to the source, so it is +z for a camera at z = 256
  // looking at the origin.
  Set3(camera->direction, 0.0f, 0.0f, 1.0f);
  camera->distance = 500.0f;
  camera->aspect = 1.6f;
  // 60 degrees in radians.
  camera->fieldOfView = 1.0471976f;
  camera->nearZ = 10.0f;
  camera->farZ = 65535.0f;
}

void PR_FreeCamera(PR_Camera* camera) {
  if (!camera) return;
  // The active pointer is dropped before the memory goes, or PR_GetActiveCamera would return a
  // freed camera.
  if (PR_GetHardwareState()->activeCamera == camera) PR_GetHardwareState()->activeCamera = nullptr;
  PR_MemFree(camera->name);
  PR_MemFree(camera);
}

void PR_PositionCameraSource(PR_Camera* camera, float x, float y, float z) {
  if (camera) Set3(camera->source, x, y, z);
}

void PR_PositionCameraTarget(PR_Camera* camera, float x, float y, float z) {
  if (camera) Set3(camera->target, x, y, z);
}

void PR_SetCameraUp(PR_Camera* camera, float x, float y, float z) {
  if (camera) Set3(camera->up, x, y, z);
}

void PR_SetCameraMode(PR_Camera* camera, uint8_t mode) {
  if (camera) camera->mode = mode;
}

void PR_SetCameraName(PR_Camera* camera, const char* name) {
  if (!camera) return;
  PR_MemFree(camera->name);
  camera->name = nullptr;
  // At most 64 characters are kept, and a null or empty name just clears the old one. A failed
  // allocation also leaves the camera without a name.
  size_t length = name ? strnlen(name, 64) : 0;
  if (length == 0) return;
  camera->name = static_cast<char*>(PR_MemAlloc(uint32_t(length + 1)));
  if (!camera->name) return;
  memcpy(camera->name, name, length);
  camera->name[length] = '\0';
}

void PR_AttachCameraEntity(PR_Camera* camera, void* entity) {
  if (camera) camera->entity = entity;
}

void PR_DollyCamera(PR_Camera* camera, float amount) {
  if (!camera) return;
  for (int i = 0; i < 3; ++i) {
    // Since the direction points away from the target, a positive amount moves forward: from z =
    // 256 with direction (0, 0, 1), an amount of 10 gives 246. An aimed camera keeps its target;
    // otherwise the target moves along.
    camera->source[i] -= amount * camera->direction[i];
    if (!(camera->mode & PR_CAMERA_AIM)) camera->target[i] -= amount * camera->direction[i];
  }
}

void PR_MoveCameraSource(PR_Camera* camera, float dx, float dy, float dz) {
  if (!camera) return;
  camera->source[0] += dx, camera->source[1] += dy, camera->source[2] += dz;
}

void PR_MoveCameraTarget(PR_Camera* camera, float dx, float dy, float dz) {
  if (!camera) return;
  camera->target[0] += dx, camera->target[1] += dy, camera->target[2] += dz;
}

void PR_SetCameraFOV(PR_Camera* camera, float degrees) {
  if (camera) camera->fieldOfView = degrees * kPi / 180.0f;
}

void PR_SetCameraAspectRatio(PR_Camera* camera, float aspect) {
  if (camera) camera->aspect = aspect;
}

void PR_FindDirectionVector(float vector[3], float ax, float ay, float az) {
  PR_Matrix rotation;
  PR_MakeRotationMatrix(&rotation, ax, ay, az);
  PR_ScreenVertex out;
  PR_Math.TransformPoint(vector, &rotation, &out);
  Set3(vector, out.x, out.y, out.z);
}

// Turns and scales the source about the world origin, leaving target and up alone. The point
// travels through the global PR_SharedPoint, whose earlier contents are lost.
void PR_TransformCamera(PR_Camera* camera, float ax, float ay, float az, float scale) {
  if (!camera) return;
  PR_Matrix rotation, scaling, both;
  PR_MakeRotationMatrix(&rotation, ax, ay, az);
  PR_MakeScaleMatrix(&scaling, scale, scale, scale);
  PR_MultiplyMatrix(&scaling, &rotation, &both);  // rotation first
  memcpy(PR_SharedPoint, camera->source, sizeof PR_SharedPoint);
  PR_TransformPoint(&both);
  memcpy(camera->source, PR_SharedPoint, sizeof PR_SharedPoint);
}

// The target of a camera driven by its angles: (0, 0, -1) turned by the
// angles and scaled by the distance, from the source.
static void DeriveTarget(PR_Camera* camera) {
  // A scratch camera lets PR_TransformCamera turn a bare offset about the origin without moving
  // the real source. With zero angles, distance 500 and the source at (0, 0, 256), the target
  // becomes (0, 0, -244).
  PR_Camera scratch = {};
  Set3(scratch.source, 0.0f, 0.0f, -1.0f);
  Set3(scratch.up, 0.0f, 1.0f, 0.0f);
  PR_TransformCamera(&scratch, camera->angles[0], camera->angles[1], camera->angles[2], camera->distance);
  for (int i = 0; i < 3; ++i) camera->target[i] = camera->source[i] + scratch.source[i];
}

HRESULT PR_SetActiveCamera(PR_Camera* camera) {
  if (!camera) return D3DERR_INVALIDCALL;
  PR_GetHardwareState()->activeCamera = camera;
  // Deriving the target first shows this frame's target, not the last one.
  if (!(camera->mode & PR_CAMERA_AIM)) DeriveTarget(camera);
  PR_MakeViewMatrix(camera);
  // Must follow PR_MakeViewMatrix, whose plain view it loads. Without a device it returns an
  // error, but the matrices and the direction are still brought up to date.
  HRESULT result = PR_MakeD3DViewMatrix(camera);
  PR_CameraDirection(camera);
  return result;
}

PR_Camera* PR_GetActiveCamera() { return PR_GetHardwareState()->activeCamera; }

static void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Each entry is minus the dot product of the source and a matrix column, so the 3x3 part must be
// final before this runs. For a source at z = 256 looking down -z, the z entry is 256: the origin
// lies 256 ahead.
static void TranslationRow(PR_Matrix* m, const float source[3]) {
  for (int i = 0; i < 3; ++i)
    m->m[3][i] = -(source[0] * m->m[0][i] + source[1] * m->m[1][i] + source[2] * m->m[2][i]);
}

void PR_MakeViewMatrix(PR_Camera* camera) {
  PR_HardwareState* hw = PR_GetHardwareState();
  // In this mode only the position is renewed. Rotation, roll and projection scale stay as the
  // last full build left them, even if that was for another camera.
  if (camera->mode & PR_CAMERA_TRANSLATE) {
    TranslationRow(&hw->viewMatrix, camera->source);
    TranslationRow(&hw->plainViewMatrix, camera->source);
    return;
  }
  float f[3], u[3], r[3], v[3];
  for (int i = 0; i < 3; ++i) f[i] = camera->target[i] - camera->source[i];
  PR_Math.Normalize(f);
  // Looking straight up or down the up vector gives no right vector.
  if (f[0] == 0.0f && f[2] == 0.0f)
    Set3(u, -f[1], 0.0f, 0.0f);
  else
    memcpy(u, camera->up, sizeof u);
  // Up cross forward gives a left-handed right vector: up (0, 1, 0) and forward (0, 0, -1) give
  // (-1, 0, 0). Looking straight down, the replaced up (1, 0, 0) gives (0, 0, -1). It needs
  // normalizing because up is seldom perpendicular to forward.
  Cross(u, f, r);
  PR_Math.Normalize(r);
  Cross(f, r, v);
  PR_Math.Normalize(v);

  PR_Matrix rotation, roll;
  PR_MakeIdentityMatrix(&rotation);
  // The axes go into columns because points are row vectors, with the translation in row 3.
  for (int i = 0; i < 3; ++i) rotation.m[i][0] = r[i], rotation.m[i][1] = v[i], rotation.m[i][2] = f[i];
  float cosSin[2];
  // Roll is kept in degrees, unlike fieldOfView, which is in radians.
  PR_Math.SinCos(camera->roll * kPi / 180.0f, cosSin);
  PR_MakeIdentityMatrix(&roll);
  roll.m[0][0] = roll.m[1][1] = cosSin[0];
  roll.m[0][1] = cosSin[1];
  roll.m[1][0] = -cosSin[1];
  PR_MultiplyMatrix(&roll, &rotation, &hw->plainViewMatrix);  // rotation, then roll

  // Stays the identity for an orthographic camera, so its view matrix equals the plain view.
  PR_MakeIdentityMatrix(&hw->projectionScale);
  if (!(camera->mode & PR_CAMERA_ORTHOGRAPHIC)) {
    // At 60 degrees k is about 1.732, and an aspect of 1.6 makes the y scale about 2.771. A point
    // on the side edge of the field then has x equal to its depth.
    const float k = 1.0f / tanf(camera->fieldOfView * 0.5f);
    hw->projectionScale.m[0][0] = k;
    hw->projectionScale.m[1][1] = k * camera->aspect;
  }
  PR_MultiplyMatrix(&hw->projectionScale, &hw->plainViewMatrix, &hw->viewMatrix);
  // The translation comes after the scale is folded in, so that it is scaled like the axes.
  TranslationRow(&hw->viewMatrix, camera->source);
  TranslationRow(&hw->plainViewMatrix, camera->source);
}

// The projection is built whether or not a device takes it, so that the
// library's projection always belongs to the camera made active last.
HRESULT PR_MakeD3DViewMatrix(PR_Camera* camera) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (camera->mode & PR_CAMERA_ORTHOGRAPHIC)
    PR_MakeOrthoMatrix(&hw->projection, camera->ortho[0], camera->ortho[1], camera->ortho[2], camera->ortho[3]);
  else
    PRD3DUtil_SetProjectionMatrix(&hw->projection, camera->fieldOfView, camera->aspect, camera->nearZ, camera->farZ);
  if (!hw->device) return D3DERR_INVALIDCALL;
  // A copy, so that forcing the corner to 1 for Direct3D leaves the library's plain view alone.
  PR_Matrix view = hw->plainViewMatrix;
  view.m[3][3] = 1.0f;
  hw->device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&view));
  return hw->device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(&hw->projection));
}

void PR_CameraDirection(PR_Camera* camera) {
  // Derived again so that a direct call also works; after PR_SetActiveCamera's own derivation it
  // gives the same target.
  if (!(camera->mode & PR_CAMERA_AIM)) DeriveTarget(camera);
  for (int i = 0; i < 3; ++i) camera->direction[i] = camera->source[i] - camera->target[i];
  PR_Math.Normalize(camera->direction);
}

void PRD3DUtil_SetProjectionMatrix(PR_Matrix* m, float fieldOfView, float aspect, float nearZ, float farZ) {
  // Guards the divisions below. When the planes nearly meet or the field is under about 1.15
  // degrees, the matrix keeps its former contents.
  if (fabsf(farZ - nearZ) < 0.01f || fabsf(sinf(fieldOfView * 0.5f)) < 0.01f) return;
  const float cot = 1.0f / tanf(fieldOfView * 0.5f);
  const float depth = farZ / (farZ - nearZ);
  PR_ClearMatrix(m);
  m->m[0][0] = cot;
  m->m[1][1] = aspect * cot;
  m->m[2][2] = depth;
  m->m[2][3] = 1.0f;
  // Depth runs from 0 at nearZ to 1 at farZ after the division by w, which is the view z. With
  // planes 10 and 65535, depth is about 1.00015 and this entry about -10.0015, so z = 10 gives 0.
  m->m[3][2] = -nearZ * depth;
}

void PR_MakeOrthoMatrix(PR_Matrix* m, float left, float right, float bottom, float top) {
  PR_ClearMatrix(m);
  // Bounds of -320 and 320 give 0.003125, taking x = 320 to 1. Opposite bounds must differ.
  m->m[0][0] = 2.0f / (right - left);
  m->m[1][1] = 2.0f / (top - bottom);
  m->m[3][3] = 1.0f;
}

// These getters return pointers into the shared state, so the contents change when another camera
// is made active.
const PR_Matrix* PR_GetViewMatrix() { return &PR_GetHardwareState()->viewMatrix; }
const PR_Matrix* PR_GetPlainViewMatrix() { return &PR_GetHardwareState()->plainViewMatrix; }
const PR_Matrix* PR_GetProjectionScaleMatrix() { return &PR_GetHardwareState()->projectionScale; }
const PR_Matrix* PR_GetProjectionMatrix() { return &PR_GetHardwareState()->projection; }

void PR_OpenViewport(PR_Viewport* viewport, int x1, int y1, int x2, int y2, int flag) {
  // The corners are inclusive: x from 0 to 639 gives width 640 and centre 320.
  viewport->width = float(x2 - x1 + 1);
  viewport->height = float(y2 - y1 + 1);
  viewport->halfWidth = viewport->width / 2.0f;
  viewport->halfHeight = viewport->height / 2.0f;
  viewport->centerX = float(x1) + viewport->halfWidth;
  viewport->centerY = float(y1) + viewport->halfHeight;
  viewport->x1 = x1, viewport->y1 = y1, viewport->x2 = x2, viewport->y2 = y2;
  viewport->flag = flag;
  PRGFX_SetClip(x1, y1, x2, y2);
}

HRESULT PR_SetViewport(const PR_Viewport* viewport) {
  PR_HardwareState* hw = PR_GetHardwareState();
  // Stored by value, so later changes to the caller's viewport have no effect until it is set
  // again. This and the adapter's copy are updated even when there is no device.
  hw->currentViewport = *viewport;
  D3DVIEWPORT9& d3d = hw->adapters[hw->currentAdapter].viewport;
  d3d.X = DWORD(viewport->x1);
  d3d.Y = DWORD(viewport->y1);
  d3d.Width = DWORD(viewport->width);
  d3d.Height = DWORD(viewport->height);
  d3d.MinZ = 0.0f;
  d3d.MaxZ = 1.0f;
  if (!hw->device) return D3DERR_INVALIDCALL;
  return hw->device->SetViewport(&d3d);
}

HRESULT PR_ResizeViewport(PR_Viewport* viewport, int x1, int y1, int x2, int y2) {
  PR_OpenViewport(viewport, x1, y1, x2, y2, viewport->flag);
  return PR_SetViewport(viewport);
}

const PR_Viewport* PR_GetCurrentViewport() { return &PR_GetHardwareState()->currentViewport; }
