// Viewports: the engine's view of the scene. A viewport holds a 3D-library
// camera, the pixel rectangle it covers on its render target (placed by an
// anchor mode), the camera placement and its inverse, fog and ambient. One
// viewport is active at a time; the frame calls and the conversions between
// screen and world work on it.
#pragma once
#include "PR_Camera.h"
#include "UtVector3D.h"

#include <cstddef>
#include <cstdint>

// A placement: rows right, up, at and position; points are rows (p x M).
// The world maths' 4x3 matrix has the same layout.
struct R0GrMatrix43 {
  UtVector3D right, up, at, position;
};
static_assert(sizeof(R0GrMatrix43) == 48);

// A segment as the world maths keeps it: start, delta, unit direction, end, length.
struct R0GrSegment {
  UtVector3D start, delta, direction, end;
  float length;
};
static_assert(sizeof(R0GrSegment) == 52);

struct R0D3DRenderTarget;

enum : uint32_t {
  R0_VIEWPORT_RECT_CHANGED = 0x1,  // re-placed at the next activation
  R0_VIEWPORT_CAMERA_MOVED = 0x2,
  R0_VIEWPORT_FOG_CHANGED = 0x4,
};

struct R0GrViewport {
  PR_Camera*   camera;
  PR_Viewport  viewport;
  uint8_t      anchor;  // 0 free, 1 .. 9 (see R0GrViewportSetAnchor)
  R0GrMatrix43 view;    // the inverse of the camera matrix
  R0GrMatrix43 cameraMatrix;
  uint32_t     flags;
  float        fogColor[4];
  float        ambient[4];
  float        fogStart, fogEnd;
  uint8_t      fogOn;
  UtVector3D   reference;
  R0D3DRenderTarget* target;  // null: the back buffer
};

R0GrViewport* R0GrViewportCreate();  // null when out of memory
void          R0GrViewportDestroy(R0GrViewport* viewport);

R0GrViewport* R0GrGetViewport();
// Null leaves no viewport active. -1 when the placement fails; the
// previous viewport then stays active.
int           R0GrSetViewport(R0GrViewport* viewport);

// Anchors on a target of W = width - 1, H = height - 1: 0 free, 1 whole,
// 2 left half, 3 right half, 4 top half, 5 bottom half, 6 top left,
// 7 top right, 8 bottom left, 9 bottom right. -1 above 9.
int  R0GrViewportSetAnchor(R0GrViewport* viewport, int mode);
int  R0GrViewportPlace(R0GrViewport* viewport);
int  R0GrViewportSetRect(R0GrViewport* viewport, int x, int y, int width, int height, float nearZ, float farZ);
void R0GrViewportGetRectSize(R0GrViewport* viewport, int* x, int* y, int* width, int* height, float* nearZ,
                             float* farZ);
void R0GrViewportGetRect(R0GrViewport* viewport, int* top, int* bottom, int* left, int* right);
void R0GrViewportGetEdges(R0GrViewport* viewport, int* x1, int* x2, int* y1, int* y2);
bool R0GrViewportIntersectsRect(R0GrViewport* viewport, int left, int right, int top, int bottom);

void R0GrViewportGetClip(R0GrViewport* viewport, float* nearZ, float* farZ);
void R0GrViewportSetFOV(R0GrViewport* viewport, float fov, float aspect);
void R0GrViewportGetFOV(R0GrViewport* viewport, float* fov, float* aspect);
bool R0GrViewportIsChanged(R0GrViewport* viewport);

void                R0GrViewportSetCameraMatrix(R0GrViewport* viewport, const R0GrMatrix43* placement);
const R0GrMatrix43* R0GrViewportGetCameraMatrix(R0GrViewport* viewport);
void                R0GrViewportSetViewMatrix(R0GrViewport* viewport, const R0GrMatrix43* matrix);
void                R0GrViewportSetPosition(R0GrViewport* viewport, const UtVector3D* point);
void                R0GrViewportLookAt(R0GrViewport* viewport, const UtVector3D* point);
void                R0GrViewportGetPosition(R0GrViewport* viewport, UtVector3D* point);
void                R0GrViewportSetReferencePoint(R0GrViewport* viewport, const UtVector3D* point);
void                R0GrViewportGetReferencePoint(R0GrViewport* viewport, UtVector3D* point);

void R0GrViewportSetFog(R0GrViewport* viewport, const float colour[4], float start, float end);
void R0GrViewportSetFogColor(R0GrViewport* viewport, const float colour[4]);
void R0GrViewportSetFogRange(R0GrViewport* viewport, float start, float end);
void R0GrViewportEnableFog(R0GrViewport* viewport, bool on);
bool R0GrViewportIsFogEnabled(R0GrViewport* viewport);

// Stored in the viewport and as the device's ambient colour; the device
// resize writes the last one again.
void         R0GrViewportSetAmbient(R0GrViewport* viewport, const float colour[4]);
const float* R0GrGetAmbient();

void               R0GrViewportSetRenderTarget(R0GrViewport* viewport, R0D3DRenderTarget* target);
R0D3DRenderTarget* R0GrViewportGetRenderTarget(R0GrViewport* viewport);  // null viewport: the active one

// The client size the anchors place viewports on without a render target.
void R0GrSetScreenSize(uint32_t width, uint32_t height);
void R0GrGetScreenSize(int* width, int* height);
// Back to the start state: no active viewport, no stored screen size.
void R0GrViewportReset();

// Screen and world. World to screen answers 1, leaving x and y as they
// were, for a point at or behind the camera.
int R0GrViewportScreenToWorld(R0GrViewport* viewport, float x, float y, float depth, UtVector3D* point);
int R0GrViewportWorldToScreen(R0GrViewport* viewport, const UtVector3D* point, int* x, int* y, float* depth);
int R0GrViewportWorldToScreenF(R0GrViewport* viewport, const UtVector3D* point, UtVector3D* result);
int R0GrViewportGetPickRay(R0GrViewport* viewport, float x, float y, R0GrSegment* segment);
int R0GrViewportGetScreenPlacement(R0GrViewport* viewport, R0GrMatrix43* matrix, float x, float y, float scale);
// mode true: the squared screen distance across the sphere, else the distance.
int R0GrViewportGetProjectedSize(R0GrViewport* viewport, const UtVector3D* centre, float radius, bool squared);

// RGBA floats to 0xAARRGGBB: each channel x 255, truncated.
uint32_t R0GrPackColor(const float colour[4]);

// Small helpers of the placement maths, shared by the debug drawing.
void R0GrMatrixIdentity(R0GrMatrix43* m);
void R0GrMatrixRigidInverse(const R0GrMatrix43* m, R0GrMatrix43* out);
UtVector3D R0GrTransformPoint(const R0GrMatrix43* m, const UtVector3D& p);
