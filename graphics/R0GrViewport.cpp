// Viewports: creation, the anchors that place them on their target,
// activation (camera, fog), the rectangle, projection, camera placement,
// fog and ambient settings.
#include "R0GrViewport.h"

#include "PR_Hardware.h"
#include "PR_HardwareLight.h"
#include "R0D3DRenderTarget.h"
#include "R0Memory.h"

#include <cmath>
#include <cstring>

// Keeps viewports and the one that is active, and turns their stored settings into device state.
// Most setters only store values and raise flags; R0GrSetViewport then selects the render target,
// places the rectangle and hands the camera and fog to the 3D library, in that order. Ambient is
// the exception and reaches the device at once. The camera placement and its inverse, the view
// matrix, are kept side by side for the conversions between screen and world. The active pointer,
// the stored screen size and the last ambient colour are shared by all viewports.
static R0GrViewport* s_active = nullptr;
static int s_screenWidth = 0, s_screenHeight = 0;  // 0: the device's mode
static float s_ambient[4] = {0, 0, 0, 1};

// Colour channels to bytes: x 255, truncated, as every packing of the engine.
static uint32_t Channel(float value) { return uint32_t(int(value * 255.0f)) & 0xFF; }
// The input is RGBA and alpha moves to the top byte: {1, 0.5, 0, 1} gives 0xFFFF7F00. Channels are
// masked, not clamped, so 2.0 becomes 510 & 0xFF = 254; keep them within 0 to 1.
uint32_t R0GrPackColor(const float c[4]) {
  return Channel(c[3]) << 24 | Channel(c[0]) << 16 | Channel(c[1]) << 8 | Channel(c[2]);
}

void R0GrMatrixIdentity(R0GrMatrix43* m) { *m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}; }

static float Dot(const UtVector3D& a, const UtVector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The inverse of a rotation and translation: the transposed axes and the
// position turned back by them.
void R0GrMatrixRigidInverse(const R0GrMatrix43* m, R0GrMatrix43* out) {
  // The copy lets m and out be the same matrix.
  const R0GrMatrix43 a = *m;
  out->right = {a.right.x, a.up.x, a.at.x};
  out->up = {a.right.y, a.up.y, a.at.y};
  out->at = {a.right.z, a.up.z, a.at.z};
  // With unturned axes a camera at (0, 0, -10) gives a view position of (0, 0, 10), so the
  // camera's own position maps to the origin.
  out->position = {-Dot(a.position, a.right), -Dot(a.position, a.up), -Dot(a.position, a.at)};
}

// Through the view matrix this takes a world point into camera space, through the camera matrix a
// camera-space point into the world.
UtVector3D R0GrTransformPoint(const R0GrMatrix43* m, const UtVector3D& p) {
  return {p.x * m->right.x + p.y * m->up.x + p.z * m->at.x + m->position.x,
          p.x * m->right.y + p.y * m->up.y + p.z * m->at.y + m->position.y,
          p.x * m->right.z + p.y * m->up.z + p.z * m->at.z + m->position.z};
}

R0GrViewport* R0GrViewportCreate() {
  // Zeroed memory already means free anchor, no flags, fog off and the back buffer as target; only
  // the defaults that are not zero are set below.
  auto* v = static_cast<R0GrViewport*>(R0MemoryAllocZeroed(sizeof(R0GrViewport)));
  if (!v) return nullptr;
  v->camera = PR_AllocCamera();
  if (!v->camera) {
    R0MemoryFree(v);
    return nullptr;
  }
  PR_InitializeCamera(v->camera);
  PR_SetCameraMode(v->camera, PR_CAMERA_AIM);
  for (int i = 0; i < 4; ++i) v->fogColor[i] = 1.0f;
  v->ambient[3] = 1.0f;
  R0GrMatrixIdentity(&v->view);
  R0GrMatrixIdentity(&v->cameraMatrix);
  return v;
}

void R0GrViewportDestroy(R0GrViewport* viewport) {
  if (!viewport) return;
  if (viewport == s_active) s_active = nullptr;  // never left pointing at freed memory
  PR_FreeCamera(viewport->camera);
  R0MemoryFree(viewport);
}

R0GrViewport* R0GrGetViewport() { return s_active; }

void R0GrGetScreenSize(int* width, int* height) {
  // Width and height fall back to the device's mode separately, each when its stored value is 0.
  const PR_CurrentMode& mode = PR_GetHardwareState()->currentMode;
  *width = s_screenWidth ? s_screenWidth : mode.width;
  *height = s_screenHeight ? s_screenHeight : mode.height;
}

void R0GrStoreScreenSize(int width, int height) {
  s_screenWidth = width;
  s_screenHeight = height;
}

void R0GrViewportReset() {
  s_active = nullptr;
  s_screenWidth = s_screenHeight = 0;
  const float black[4] = {0, 0, 0, 1};
  memcpy(s_ambient, black, sizeof s_ambient);
}

int R0GrViewportPlace(R0GrViewport* v) {
  // R0GrViewportSetAnchor stores 255 for a mode that does not fit a byte, and it ends here too.
  // The device viewport is left as it was.
  if (v->anchor > 9) {
    v->flags = 0;
    return -1;
  }
  int width = 0, height = 0;
  if (v->target) {
    width = int(v->target->width);
    height = int(v->target->height);
  } else {
    R0GrGetScreenSize(&width, &height);
  }
  // Corners are inclusive pixels: a 640 x 480 target gives W 639, H 479, w 319 and h 239, so
  // anchor 9 covers (319, 239) to (639, 479).
  const int W = width - 1, H = height - 1, w = W / 2, h = H / 2;
  static const struct {
    int x1, y1, x2, y2;  // 0 the origin, 1 the half, 2 the whole
  } kAnchors[10] = {{0, 0, 0, 0}, {0, 0, 2, 2}, {0, 0, 1, 2}, {1, 0, 2, 2}, {0, 0, 2, 1},
                    {0, 1, 2, 2}, {0, 0, 1, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
  // Anchor 0 keeps the rectangle that R0GrViewportSetRect opened.
  if (v->anchor) {
    const auto& a = kAnchors[v->anchor];
    const int xs[3] = {0, w, W}, ys[3] = {0, h, H};
    PR_OpenViewport(&v->viewport, xs[a.x1], ys[a.y1], xs[a.x2], ys[a.y2], 8);
  }
  PR_SetViewport(&v->viewport);
  return 0;
}

int R0GrViewportSetAnchor(R0GrViewport* viewport, int mode) {
  // Clamped before the cast, since 257 would otherwise wrap to the valid anchor 1.
  viewport->anchor = uint8_t(mode < 0 || mode > 255 ? 255 : mode);
  return R0GrViewportPlace(viewport);
}

static void ApplyFog(const R0GrViewport* v) {
  if (!v->fogOn) {
    PR_SetFogEnable(0);
    return;
  }
  PR_SetFogRange(v->fogStart, v->fogEnd);
  // The device colour is written here only when fogVertex is set, with alpha forced to 1 whatever
  // the viewport stores.
  if (PR_GetHardwareState()->fogVertex) {
    const float opaque[4] = {v->fogColor[0], v->fogColor[1], v->fogColor[2], 1.0f};
    PR_SetRenderState(D3DRS_FOGCOLOR, R0GrPackColor(opaque));  // the cache writes only a change
  }
  PR_SetFogEnable(1);
}

int R0GrSetViewport(R0GrViewport* v) {
  if (!v) {
    s_active = nullptr;
    R0D3DSelectRenderTarget(nullptr);
    return 0;
  }
  // Choosing the active viewport again costs nothing while no flag is raised.
  if (v == s_active && v->flags == 0) return 0;
  // Direct3D 9 resets the device viewport when a render target is set, so the target comes first
  // and the placement after it.
  R0D3DSelectRenderTarget(v->target);
  // A moved camera or changed fog alone skips the placement and goes straight to the camera and
  // fog below.
  if ((v->flags & R0_VIEWPORT_RECT_CHANGED) || v != s_active) {
    if (R0GrViewportPlace(v) != 0) {
      // s_active still names the previous viewport here, so its target can be selected again.
      R0D3DSelectRenderTarget(s_active ? s_active->target : nullptr);
      return -1;
    }
  }
  s_active = v;
  v->flags = 0;
  PR_SetActiveCamera(v->camera);
  ApplyFog(v);
  return 0;
}

int R0GrViewportSetRect(R0GrViewport* v, int x, int y, int width, int height, float nearZ, float farZ) {
  // The far corner is inclusive: x 0 with width 640 ends at 639. A zero width or height keeps the
  // old rectangle. With an anchor other than 0 the next placement replaces this rectangle.
  if (width && height) PR_OpenViewport(&v->viewport, x, y, x + width - 1, y + height - 1, 8);
  v->flags |= R0_VIEWPORT_RECT_CHANGED;
  // Both distances must be positive; otherwise neither is changed.
  if (nearZ > 0 && farZ > 0) {
    v->camera->nearZ = nearZ;
    v->camera->farZ = farZ;
  }
  return 0;
}

void R0GrViewportGetRectSize(R0GrViewport* v, int* x, int* y, int* width, int* height, float* nearZ, float* farZ) {
  if (x) *x = v->viewport.x1;
  if (y) *y = v->viewport.y1;
  if (width) *width = int(v->viewport.width);
  if (height) *height = int(v->viewport.height);
  if (nearZ) *nearZ = v->camera->nearZ;
  if (farZ) *farZ = v->camera->farZ;
}

void R0GrViewportGetRect(R0GrViewport* v, int* top, int* bottom, int* left, int* right) {
  if (top) *top = v->viewport.y1;
  if (bottom) *bottom = v->viewport.y2;
  if (left) *left = v->viewport.x1;
  if (right) *right = v->viewport.x2;
}

void R0GrViewportGetEdges(R0GrViewport* v, int* x1, int* x2, int* y1, int* y2) {
  // R0GrViewportGetRect takes the vertical pair first, hence the swapped order.
  R0GrViewportGetRect(v, y1, y2, x1, x2);
}

bool R0GrViewportIntersectsRect(R0GrViewport* v, int left, int right, int top, int bottom) {
  const PR_Viewport& p = v->viewport;
  // Touching counts differently by axis: for a viewport from (0, 0) to (639, 479) a rectangle
  // starting at x 639 misses, while one starting at y 479 still meets it.
  return !(p.x1 >= right || left >= p.x2 || bottom < p.y1 || p.y2 < top);
}

void R0GrViewportGetClip(R0GrViewport* v, float* nearZ, float* farZ) {
  if (nearZ) *nearZ = v->camera->nearZ;
  if (farZ) *farZ = v->camera->farZ;
}

// The camera keeps the field of view and, as its second value, the field of
// view over the aspect ratio.
void R0GrViewportSetFOV(R0GrViewport* v, float fov, float aspect) {
  v->camera->fieldOfView = fov;
  // A field of view of 1.0 with aspect 1.25 stores 0.8, and R0GrViewportGetFOV gets 1.25 back as
  // 1.0 / 0.8. The aspect must not be 0.
  v->camera->aspect = fov / aspect;
  v->flags |= R0_VIEWPORT_RECT_CHANGED;
}

void R0GrViewportGetFOV(R0GrViewport* v, float* fov, float* aspect) {
  if (fov) *fov = v->camera->fieldOfView;
  if (aspect) *aspect = v->camera->fieldOfView / v->camera->aspect;
}

bool R0GrViewportIsChanged(R0GrViewport* v) { return (v->flags & R0_VIEWPORT_RECT_CHANGED) != 0; }

// Points the library's camera along the placement.
static void PositionCamera(R0GrViewport* v) {
  const R0GrMatrix43& m = v->cameraMatrix;
  PR_PositionCameraSource(v->camera, m.position.x, m.position.y, m.position.z);
  PR_PositionCameraTarget(v->camera, m.position.x + m.at.x, m.position.y + m.at.y, m.position.z + m.at.z);
  PR_SetCameraUp(v->camera, m.up.x, m.up.y, m.up.z);
}

void R0GrViewportSetCameraMatrix(R0GrViewport* v, const R0GrMatrix43* placement) {
  v->cameraMatrix = *placement;
  // The inverse only transposes the axes, so the placement must have perpendicular axes of unit
  // length.
  R0GrMatrixRigidInverse(placement, &v->view);
  v->flags |= R0_VIEWPORT_CAMERA_MOVED;
  PositionCamera(v);
}

const R0GrMatrix43* R0GrViewportGetCameraMatrix(R0GrViewport* v) { return &v->cameraMatrix; }

void R0GrViewportSetViewMatrix(R0GrViewport* v, const R0GrMatrix43* matrix) {
  // Only the view changes: the placement and the library's camera stay. The next camera matrix,
  // position or look-at call computes the view anew and replaces this one.
  v->view = *matrix;
  v->flags |= R0_VIEWPORT_CAMERA_MOVED;
}

// The view matrix stays the inverse of the placement, so that the
// conversions follow the camera.
void R0GrViewportSetPosition(R0GrViewport* v, const UtVector3D* point) {
  // The axes keep their direction. When both change, set the position before R0GrViewportLookAt,
  // which aims from the stored position.
  PR_PositionCameraSource(v->camera, point->x, point->y, point->z);
  v->cameraMatrix.position = *point;
  R0GrMatrixRigidInverse(&v->cameraMatrix, &v->view);
}

static UtVector3D Cross(const UtVector3D& a, const UtVector3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static UtVector3D Normalized(const UtVector3D& a) {
  const float length = sqrtf(Dot(a, a));
  // A vector too short to scale is returned as it is rather than divided by nearly zero.
  return length > 0.00001f ? a * (1.0f / length) : a;
}

void R0GrViewportLookAt(R0GrViewport* v, const UtVector3D* point) {
  PR_PositionCameraTarget(v->camera, point->x, point->y, point->z);
  R0GrMatrix43& m = v->cameraMatrix;
  // Each axis builds on the one before. From the origin towards (0, 0, 5) with up (0, 1, 0), at is
  // (0, 0, 1), right (1, 0, 0) and up (0, 1, 0) again. The direction must not be parallel to the
  // old up, whose cross product would be zero.
  m.at = Normalized(*point - m.position);
  m.right = Normalized(Cross(m.up, m.at));
  m.up = Cross(m.at, m.right);
  R0GrMatrixRigidInverse(&m, &v->view);
}

void R0GrViewportGetPosition(R0GrViewport* v, UtVector3D* point) { *point = v->cameraMatrix.position; }
void R0GrViewportSetReferencePoint(R0GrViewport* v, const UtVector3D* point) { v->reference = *point; }
void R0GrViewportGetReferencePoint(R0GrViewport* v, UtVector3D* point) { *point = v->reference; }

void R0GrViewportSetFog(R0GrViewport* v, const float colour[4], float start, float end) {
  memcpy(v->fogColor, colour, sizeof v->fogColor);
  v->fogStart = start;
  v->fogEnd = end;
  v->flags |= R0_VIEWPORT_FOG_CHANGED;
}

// Raises no flag, so for a viewport already active the colour waits until some flag is raised or
// viewports are switched.
void R0GrViewportSetFogColor(R0GrViewport* v, const float colour[4]) { memcpy(v->fogColor, colour, sizeof v->fogColor); }

void R0GrViewportSetFogRange(R0GrViewport* v, float start, float end) {
  v->fogStart = start;
  v->fogEnd = end;
}

void R0GrViewportEnableFog(R0GrViewport* v, bool on) {
  v->fogOn = on;
  v->flags |= R0_VIEWPORT_FOG_CHANGED;
}

bool R0GrViewportIsFogEnabled(R0GrViewport* v) { return v->fogOn != 0; }

void R0GrViewportSetAmbient(R0GrViewport* v, const float colour[4]) {
  memcpy(v->ambient, colour, sizeof v->ambient);
  // The last colour set on any viewport, active or not, is what R0MaterialApply puts back after
  // the shadow passes.
  memcpy(s_ambient, colour, sizeof s_ambient);
  PR_SetRenderState(D3DRS_AMBIENT, R0GrPackColor(colour));
}

const float* R0GrGetAmbient() { return s_ambient; }

// The target is not owned: R0GrViewportDestroy leaves it alone, and R0GrViewportPlace reads its
// size, so it must outlive its use here.
void R0GrViewportSetRenderTarget(R0GrViewport* v, R0D3DRenderTarget* target) { v->target = target; }

R0D3DRenderTarget* R0GrViewportGetRenderTarget(R0GrViewport* v) {
  if (!v) v = s_active;
  return v && v->target ? v->target : R0D3DGetBackBufferTarget();
}
