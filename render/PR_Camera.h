// The 3D library's cameras and viewports: a camera record of eye, target,
// up, angles and projection values, the view and projection matrices that
// making it active builds and loads on the device, and the viewport record
// whose rectangle becomes the Direct3D viewport and the 2D clip rectangle.
#pragma once
#include "PR_Matrix.h"

#include <d3d9.h>

#include <cstdint>

enum : uint8_t {
  PR_CAMERA_AIM = 0x01,          // look at the target; else the angles give it
  PR_CAMERA_TRANSLATE = 0x02,    // only the translation of the view follows the source
  PR_CAMERA_ORTHOGRAPHIC = 0x10,
};

struct PR_Camera {
  char*   name;  // owned, freed with the camera
  float   source[3];
  float   target[3];
  float   roll;      // degrees about the viewing axis
  float   distance;  // source to target when the angles give the target
  float   up[3];
  float   direction[3];  // unit vector from the target to the source
  float   angles[3];     // degrees about X, Y and Z
  uint8_t mode;
  float   aspect;
  float   fieldOfView;  // radians
  float   nearZ, farZ;
  float   ortho[4];  // left, right, bottom, top
  void*   entity;    // attached entity; nothing reads it
};

struct PR_Viewport {
  float width, height;
  float centerX, centerY;
  int   x1, y1, x2, y2;  // inclusive
  float halfWidth, halfHeight;
  int   flag;  // kept for the caller
};

PR_Camera* PR_AllocCamera();
void       PR_InitializeCamera(PR_Camera* camera);
void       PR_FreeCamera(PR_Camera* camera);
void       PR_PositionCameraSource(PR_Camera* camera, float x, float y, float z);
void       PR_PositionCameraTarget(PR_Camera* camera, float x, float y, float z);
void       PR_SetCameraUp(PR_Camera* camera, float x, float y, float z);
void       PR_SetCameraMode(PR_Camera* camera, uint8_t mode);
void       PR_SetCameraName(PR_Camera* camera, const char* name);  // at most 64 characters kept
void       PR_AttachCameraEntity(PR_Camera* camera, void* entity);
void       PR_DollyCamera(PR_Camera* camera, float amount);
void       PR_MoveCameraSource(PR_Camera* camera, float dx, float dy, float dz);
void       PR_MoveCameraTarget(PR_Camera* camera, float dx, float dy, float dz);
void       PR_SetCameraFOV(PR_Camera* camera, float degrees);
void       PR_SetCameraAspectRatio(PR_Camera* camera, float aspect);
// Turns the vector in place by the rotation of the three angles (degrees).
void       PR_FindDirectionVector(float vector[3], float ax, float ay, float az);
// Moves the source by the rotation of the angles, then the uniform scale.
void       PR_TransformCamera(PR_Camera* camera, float ax, float ay, float az, float scale);

// Makes the camera active: a camera driven by its angles first derives its
// target, then the view matrices are built and loaded, and the direction
// kept. The result of loading the projection (D3D_OK when it took).
HRESULT    PR_SetActiveCamera(PR_Camera* camera);
PR_Camera* PR_GetActiveCamera();
void       PR_MakeViewMatrix(PR_Camera* camera);
HRESULT    PR_MakeD3DViewMatrix(PR_Camera* camera);
void       PR_CameraDirection(PR_Camera* camera);

// Perspective projection over Direct3D's depth range 0 (near) to 1 (far);
// left unchanged when far and near meet or the field of view is near 0.
void PRD3DUtil_SetProjectionMatrix(PR_Matrix* m, float fieldOfView, float aspect, float nearZ, float farZ);
void PR_MakeOrthoMatrix(PR_Matrix* m, float left, float right, float bottom, float top);

// The library's matrices of the active camera.
const PR_Matrix* PR_GetViewMatrix();        // with the projection's x and y scale
const PR_Matrix* PR_GetPlainViewMatrix();
const PR_Matrix* PR_GetProjectionScaleMatrix();
const PR_Matrix* PR_GetProjectionMatrix();  // the Direct3D projection last built

void    PR_OpenViewport(PR_Viewport* viewport, int x1, int y1, int x2, int y2, int flag);
HRESULT PR_SetViewport(const PR_Viewport* viewport);
HRESULT PR_ResizeViewport(PR_Viewport* viewport, int x1, int y1, int x2, int y2);
const PR_Viewport* PR_GetCurrentViewport();
