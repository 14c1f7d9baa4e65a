// Cameras: construction from the creation parameters, the viewport
// wrappers, the frustum kept in step with the world matrix, debug drawing
// and texts on the camera's channel, and the collision step that keeps a
// camera out of the world's geometry.
#include "ObCamera.h"

#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "ClContact.h"
#include "GrGraphicsManager.h"
#include "R0GrDebugDraw.h"
#include "R0GrViewport.h"
#include "R0Print.h"
#include "R0TextureCapture.h"
#include "RsResourceManager.h"

#include <cmath>
#include <cstring>

// Builds and runs a camera as a positioned object wrapped around a graphics viewport. The
// constructor unpacks the creation bytes and has Setup configure the viewport, the frustum and the
// collision sphere. Each Update then takes the world matrix from the base class, lets
// KeepOutOfWorld correct it when collision is on, and hands the same matrix to viewport and
// frustum. Most other calls are thin wrappers that return OB_RESULT_NO_RENDER_CAMERA when the
// viewport could not be made. Debug drawing and texts also need a non-zero channelMask, which the
// graphics manager writes.
struct ObCameraParameters {
  uint16_t flagWord;
  uint8_t position[74];
  int32_t requestedChannel;
  int32_t rect[4];
  float clip[2];
  float fov, ratio;
  uint8_t anchor[4];
  float fogColor[4];
  float fogRange[2];
  float clearColor[4];
};
// The constructor copies the creation bytes straight into this struct, so a shifted field would
// silently read its neighbour's data; these checks stop the build instead.
static_assert(sizeof(ObCameraParameters) == 156 && offsetof(ObCameraParameters, requestedChannel) == 76);
static_assert(offsetof(ObCameraParameters, fov) == 104 && offsetof(ObCameraParameters, anchor) == 112);
static_assert(offsetof(ObCameraParameters, fogColor) == 116 && offsetof(ObCameraParameters, clearColor) == 140);

static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

// Hides the base class's static of the same name, so a hook set through ObBase is not the one run
// here. Null turns the hook off, and cameras already built are not visited.
int ObCamera::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObCamera::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

// Reinterprets the pointer without converting anything, so both matrix types must keep the same
// memory layout.
static const R0GrMatrix43* AsViewMatrix(const MpMatrix43* m) { return reinterpret_cast<const R0GrMatrix43*>(m); }

ObCamera::ObCamera(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                   RsTableEntry** held)
    : ObPosition(typeId, record, creation, parts, held), on(0), debugColor{}, clearColor{}, frustum{},
      textAttributes{}, channelMask(0), requestedChannel(-1), channelIndex(-1), viewport(nullptr),
      postRenderCallback(nullptr), cameraModule(nullptr), sphere(nullptr), collisionMode(0), focusPoint{} {
  // Zeroed first, so a camera made without creation data gets zeros for its rectangle, clip range,
  // colours and flags. Otherwise all 156 bytes are read, and the source must be that long.
  ObCameraParameters p = {};
  if (creation) memcpy(&p, creation, sizeof p);
  memcpy(clearColor, p.clearColor, sizeof clearColor);
  // Zero could be taken for a request, so a camera without creation data asks for -1 instead.
  requestedChannel = creation ? p.requestedChannel : -1;
  viewport = R0GrViewportCreate();
  // Without a viewport the set-up is skipped, but the camera is made.
  if (viewport && Setup(reinterpret_cast<const uint8_t*>(&p)) != 0) return;
  // Also reached when no viewport could be made, so a hook has to test viewport before using it.
  // It runs inside the constructor, before any derived class's own members exist.
  if (s_createHook) s_createHook(this);
}

// The construction's steps on the new viewport; a failing step leaves the
// camera without its collision sphere and without its create hook.
int ObCamera::Setup(const uint8_t* bytes) {
  ObCameraParameters p;
  memcpy(&p, bytes, sizeof p);
  on = (p.flagWord & OB_CAMERA_ON) != 0;
  int result = R0GrViewportSetRect(viewport, p.rect[0], p.rect[1], p.rect[2], p.rect[3], p.clip[0], p.clip[1]);
  if (result != 0) return result;
  // The whole-anchor flag wins over the stored mode: with the flag set the mode is 1 whatever
  // anchor[0] holds. The other three anchor bytes are not read here.
  result = R0GrViewportSetAnchor(viewport, (p.flagWord & OB_CAMERA_ANCHOR_WHOLE) ? 1 : p.anchor[0]);
  if (result != 0) return result;
  // A zero in either value leaves the viewport with the field of view it was created with, and
  // set-up carries on. SetFieldOfView refuses the same input with -3.
  if (p.fov != 0 && p.ratio != 0) R0GrViewportSetFOV(viewport, p.fov, p.ratio);
  if (p.flagWord & OB_CAMERA_FOG) {
    R0GrViewportSetFog(viewport, p.fogColor, p.fogRange[0], p.fogRange[1]);
    R0GrViewportEnableFog(viewport, true);
  }
  // Comes after the rectangle and field of view because it reads both back from the viewport.
  // Although virtual, the call made during construction runs this class's version, not an override
  // in a derived class.
  result = UpdateFrustum();
  if (result != 0) return result;
  sphere = ClCollisionShapeCreate();
  if (!sphere) return -4;
  const MpVector3D origin = {0, 0, 0};
  result = ClCollisionShapeSetSphere(sphere, &origin, OB_CAMERA_SPHERE_RADIUS, -1);
  if (result != 0) {
    // Freed and cleared together, so a non-null sphere is one whose shape was set. Update and the
    // destructor both rely on that.
    ClCollisionShapeFree(sphere);
    sphere = nullptr;
  }
  return result;
}

ObCamera::~ObCamera() {
  // Called before anything is released, so the hook can still use the viewport and sphere.
  if (s_destroyHook) s_destroyHook(this);
  // A non-zero mask means the graphics manager has given this camera a channel. It is told to drop
  // the camera while the viewport still exists.
  if (channelMask) GrGraphicsManagerRemoveCamera(this);
  if (viewport) R0GrViewportDestroy(viewport);
  if (sphere) ClCollisionShapeFree(sphere);
}

uint16_t ObCamera::GetClass() { return OB_CAMERA; }

// The frustum's vertical opening follows the projection the viewport draws
// with: tan(vertical / 2) = tan(fov / 2) / aspect, the aspect being the
// camera record's (the field of view over the ratio).
int ObCamera::UpdateFrustum() {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  MpMatrix43* m = GetWorldMatrixPtr();
  if (!m) return -1;
  // The frustum's shape is rebuilt only after a viewport change; its placement is refreshed on
  // every call below.
  if (R0GrViewportIsChanged(viewport)) {
    float fov = 0, ratio = 0, nearZ = 0, farZ = 0;
    R0GrViewportGetFOV(viewport, &fov, &ratio);
    R0GrViewportGetClip(viewport, &nearZ, &farZ);
    const float aspect = viewport->camera->aspect;
    // Angles are in radians. With a field of view of 1.571 (90 degrees) and an aspect of 4/3, tan
    // gives 1, the division 0.75, and the vertical opening is about 1.287, or 73.7 degrees. A zero
    // aspect would divide by zero, so the horizontal opening is used for both.
    const float vertical = aspect != 0 ? 2 * std::atan(std::tan(fov / 2) / aspect) : fov;
    const MpVector3D position = {0, 0, 0}, at = {0, 0, 1}, up = {0, 1, 0};
    // Built at the origin looking along +Z, because MpFrustumSetMatrix then places it with the
    // world matrix.
    int result = MpFrustumSetup(&frustum, &position, &at, &up, fov, vertical, nearZ, farZ);
    if (result < 0) return result;
  }
  R0GrViewportSetCameraMatrix(viewport, AsViewMatrix(m));
  return MpFrustumSetMatrix(&frustum, m);
}

int ObCamera::Update(uint32_t argument) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  // The base update runs first so that the matrix fetched below is this frame's.
  int result = ObPosition::Update(argument);
  if (result < 0) return result;
  MpMatrix43 w;
  result = GetWorldMatrix(&w);
  if (result < 0) return result;
  // Without its sphere (a failed construction) the camera has nothing to
  // keep out of the world with.
  if (collisionMode && sphere) KeepOutOfWorld(&w);
  // Must stay after KeepOutOfWorld, which reads the viewport's matrix as the camera's previous
  // placement. The matrix w may have been corrected by then, so viewport and frustum agree.
  R0GrViewportSetCameraMatrix(viewport, AsViewMatrix(&w));
  // Only the placement changes here. A new field of view or clip range reaches the frustum through
  // UpdateFrustum.
  return MpFrustumSetMatrix(&frustum, &w);
}

// Turns the matrix to look from its translation at the focus point.
static void LookAtFocus(MpMatrix43* m, MpVector3D from, const MpVector3D& focus) {
  MpVector3D towards = focus - from, at;
  const MpVector3D up = {0, 1, 0};
  // A camera standing on the focus point has no direction to normalise, so it keeps the way it was
  // already facing.
  if (MpVector3DNormalize(&towards, &at) < 0 || MpVector3DLengthSquared(&at) == 0) at = m->at;
  MpMatrix43FromAtUp(m, &at, &up);
  // Set last, after the rotation is rebuilt. The position arrives by value because a caller passes
  // the translation of this very matrix.
  m->translation = from;
}

// The look point 3 ahead of the last placement is swept to the look point 3
// ahead of the new one; the camera then stands 3 behind where the sweep
// stopped, looking at the focus point.
void ObCamera::KeepOutOfWorld(MpMatrix43* w) {
  MpMatrix43 from;
  // Still last frame's placement, since Update writes the new one only after this method returns.
  memcpy(&from, R0GrViewportGetCameraMatrix(viewport), sizeof from);
  MpMatrix43MoveForward(&from, OB_CAMERA_LOOK_DISTANCE);
  MpMatrix43 to = *w;
  MpMatrix43MoveForward(&to, OB_CAMERA_LOOK_DISTANCE);

  ObBase* found = nullptr;
  // With no positioned world object the matrix is left as it came, and the camera is not turned to
  // the focus point either.
  if (RsResourceManager::FindWorldObject(&found) < 0 || !ObIsPositioned(found)) return;
  ObPosition* world = static_cast<ObPosition*>(found);
  MpMatrix43* worldMatrix = world->GetWorldMatrixPtr();
  // The part test callback is shared by the whole collision manager. It is cleared for these
  // sweeps and must be put back on every path, so an early return added below would have to
  // restore it.
  const ClPartTestCallback saved = ClCollisionManager::GetPartTestCallback();
  ClCollisionManager::SetPartTestCallback(nullptr);
  const MpVector3D scale = GetScaleVector(), worldScale = world->GetScaleVector();
  auto sweep = [&](ClContactSet* set) {
    // A world without a shape or matrix counts as no hit.
    return world->collisionShape && worldMatrix &&
           ClCollisionShapeSweepShape(sphere, &from, &to, &scale, world->collisionShape, worldMatrix, &worldScale,
                                      set) != 0;
  };
  if (!sweep(nullptr)) {
    // Even with nothing in the way, the camera is turned towards the focus point; only its
    // position is kept.
    LookAtFocus(w, w->translation, focusPoint);
  } else {
    ClContact contacts[10];
    ClContactSet last = {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, 10, 0, -2, -2, nullptr, contacts};
    bool hit = true;
    // Up to three further sweeps follow the first hit, each aiming at the end point the previous
    // one left in the matrix to. The loop ends early once a sweep is clear.
    for (int repeat = 0; repeat < 3 && hit; ++repeat) hit = sweep(repeat == 2 ? &last : nullptr);
    const MpVector3D stop = to.translation;
    MpVector3D towards = focusPoint - stop, a;
    if (MpVector3DNormalize(&towards, &a) < 0 || MpVector3DLengthSquared(&a) == 0) a = to.at;
    // Stepping back keeps the usual look distance. If the sweep stops at (0, 2, 10) and the focus
    // is (0, 2, 20), the direction is (0, 0, 1) and the camera stands at (0, 2, 7).
    LookAtFocus(w, stop - a * OB_CAMERA_LOOK_DISTANCE, focusPoint);
  }
  ClCollisionManager::SetPartTestCallback(saved);
  // Stores the corrected placement in the object itself, so its own matrix matches what Update
  // passes to the viewport.
  SetWorldMatrix(w);
}

// Member operations ----------------------------------------------------------------

int ObCamera::SetRequestedChannel(int32_t channel) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  // Records a wish only; channelIndex and channelMask do not change here.
  requestedChannel = channel;
  return 0;
}

int ObCamera::SetCameraOnOff(bool value) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  on = value;
  return 0;
}

int ObCamera::SetAnchorOnOff(bool value) { return SetAnchorMode(value ? 1 : 0); }

int ObCamera::SetAnchorMode(int mode) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  return R0GrViewportSetAnchor(viewport, mode);
}

int ObCamera::SetFogOnOff(bool value) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrViewportEnableFog(viewport, value);
  return 0;
}

int ObCamera::SetFogColor(const float colour[4]) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrViewportSetFogColor(viewport, colour);
  return 0;
}

int ObCamera::SetFogRange(float start, float end) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrViewportSetFogRange(viewport, start, end);
  return 0;
}

int ObCamera::SetViewport(int x, int y, int width, int height, float nearZ, float farZ) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  return R0GrViewportSetRect(viewport, x, y, width, height, nearZ, farZ);
}

int ObCamera::SetFieldOfView(float fov, float ratio) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  // Either value at zero is refused and the viewport keeps its present projection.
  if (fov == 0 || ratio == 0) return -3;
  R0GrViewportSetFOV(viewport, fov, ratio);
  return 0;
}

int ObCamera::SetDebugColor(const float colour[4]) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  memcpy(debugColor, colour, sizeof debugColor);
  return 0;
}

int ObCamera::SetClearColor(const float colour[4]) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  memcpy(clearColor, colour, sizeof clearColor);
  return 0;
}

int ObCamera::SetPostRenderCallback(ObCameraCallback callback) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  postRenderCallback = callback;
  return 0;
}

int ObCamera::SetCameraModule(ObCameraModule* module) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  // Only the pointer is kept and the destructor does not delete it, so the module must outlive its
  // use by the camera.
  cameraModule = module;
  return 0;
}

// Takes effect at the next Update, and only if the sphere exists. Turning it on also makes the
// camera face the focus point, so set that first.
int ObCamera::SetWorldCollision(bool value) {
  collisionMode = value;
  return 0;
}

// Copies the point, which must not be null. Until the first call the focus is the world origin.
int ObCamera::SetFocusPoint(const MpVector3D* point) {
  focusPoint = *point;
  return 0;
}

int ObCamera::SetRenderTarget(R0D3DRenderTarget* target) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrViewportSetRenderTarget(viewport, target);
  // Success is judged by reading the target back, since the setter's own result is not used.
  return R0GrViewportGetRenderTarget(viewport) == target ? 0 : OB_RESULT_NO_RENDER_TARGET;
}

R0D3DRenderTarget* ObCamera::GetRenderTarget() { return viewport ? R0GrViewportGetRenderTarget(viewport) : nullptr; }

int32_t ObCamera::GetChannel() { return viewport ? channelIndex : -1; }

int32_t ObCamera::GetRequestedChannel() { return viewport ? requestedChannel : -1; }

int ObCamera::GetViewport(int* x, int* y, int* width, int* height) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrViewportGetRectSize(viewport, x, y, width, height, nullptr, nullptr);
  return 0;
}

int ObCamera::GetClip(float* nearZ, float* farZ) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrViewportGetClip(viewport, nearZ, farZ);
  return 0;
}

int ObCamera::GetFieldOfView(float* fov, float* ratio) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrViewportGetFOV(viewport, fov, ratio);
  return 0;
}

bool ObCamera::GetFogOnOff() { return viewport && R0GrViewportIsFogEnabled(viewport); }

int ObCamera::GetClearColor(float out[4]) {
  memcpy(out, clearColor, sizeof clearColor);
  return 0;
}

ObCameraModule* ObCamera::GetCameraModule() { return cameraModule; }

// Points into the camera, so it is valid only while the camera lives, and its contents change with
// each update.
MpFrustum* ObCamera::GetFrustum() { return &frustum; }

int ObCamera::WorldToScreen(const MpVector3D* point, int* x, int* y, float* depth) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  return R0GrViewportWorldToScreen(viewport, point, x, y, depth);
}

int ObCamera::ScreenToWorld(float x, float y, float depth, MpVector3D* out) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  return R0GrViewportScreenToWorld(viewport, x, y, depth, out);
}

MpVector3D ObCamera::ScreenToWorldPoint(float x, float y, float depth) {
  // Without a viewport the caller gets (-1100, 0, 0), the error code in x. The conversion's own
  // result is dropped; ScreenToWorld returns it.
  MpVector3D point = {float(OB_RESULT_NO_RENDER_CAMERA), 0, 0};
  if (viewport) R0GrViewportScreenToWorld(viewport, x, y, depth, &point);
  return point;
}

int ObCamera::CaptureToTexture(int x, int y, int width, int height, int toX, int toY, uint32_t texture, int toWidth,
                               int toHeight) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  // Both target sizes must be non-zero for the sized capture. If either is zero, only the target
  // position is passed on.
  const int result = toWidth && toHeight
                         ? R0TextureCaptureViewport(texture, viewport, x, y, width, height, toX, toY, toWidth, toHeight)
                         : R0TextureCaptureViewportAt(texture, viewport, x, y, width, height, toX, toY);
  return result ? -3 : 0;
}

int ObCamera::Print(const char* name, const R0PrintSettings* settings, uint32_t flags) {
  if (!viewport) return OB_RESULT_NO_RENDER_CAMERA;
  // Having no printers and a print that fails give the same code, and the print is not attempted
  // without a printer.
  return R0PrintHasPrinters() && R0PrintViewport(viewport, name, settings, flags) ? 0 : OB_RESULT_PRINT_FAILED;
}

// Debug drawing and texts go to the camera's channel: none before the
// graphics manager has given it one.
bool ObCamera::CanDrawDebug() {
  if (!viewport || !channelMask) return false;
  // A side effect the drawing methods depend on: the draw colour is set anew before each shape, so
  // each camera draws in its own.
  R0GrSetDrawColor(debugColor);
  return true;
}

int ObCamera::DrawDebugLine(const MpVector3D* a, const MpVector3D* b) {
  if (!CanDrawDebug()) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrDrawLine(a, b);
  return 0;
}

int ObCamera::DrawDebugTriangle(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c) {
  if (!CanDrawDebug()) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrDrawTriangle(a, b, c, 1);
  return 0;
}

int ObCamera::DrawDebugQuad(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c, const MpVector3D* d) {
  if (!CanDrawDebug()) return OB_RESULT_NO_RENDER_CAMERA;
  // Only the outline is drawn, so the corners must be given in order around the edge.
  R0GrDrawLine(a, b);
  R0GrDrawLine(b, c);
  R0GrDrawLine(c, d);
  R0GrDrawLine(d, a);
  return 0;
}

int ObCamera::DrawDebugBox(const MpVector3D corners[2], const MpVector3D* point) {
  if (!CanDrawDebug()) return OB_RESULT_NO_RENDER_CAMERA;
  // The corners are offsets from the point, moved in a copy so the caller's stay unchanged.
  // Corners (-1, -1, -1) and (1, 1, 1) at point (5, 0, 0) become (4, -1, -1) and (6, 1, 1).
  MpVector3D placed[2] = {corners[0], corners[1]};
  placed[0] += *point;
  placed[1] += *point;
  R0GrDrawBoxAt(placed, 1);
  return 0;
}

int ObCamera::DrawDebugSphere(const MpVector3D* centre, float radius) {
  if (!CanDrawDebug()) return OB_RESULT_NO_RENDER_CAMERA;
  R0GrDrawSphere(centre, radius, 1);
  return 0;
}

int ObCamera::SetTextColors(const float foreground[4], const float background[4]) {
  // Fills the first 32 of the 52 attribute bytes and leaves the last 20 as they were.
  memcpy(textAttributes, foreground, 16);
  memcpy(textAttributes + 16, background, 16);
  return 0;
}

int ObCamera::SetTextAttributes(const void* attributes) {
  // Replaces all 52 bytes, including colours from SetTextColors, so the source must be at least
  // that long.
  memcpy(textAttributes, attributes, sizeof textAttributes);
  return 0;
}

int ObCamera::AddText(const char* text, int x, int y) {
  // Tests the same conditions as CanDrawDebug without calling it, so adding text leaves the draw
  // colour alone.
  if (!viewport || !channelMask) return OB_RESULT_NO_RENDER_CAMERA;
  return GrGraphicsManagerAddCameraText(this, text, textAttributes, x, y);
}
