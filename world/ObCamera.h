// ObCamera: the positioned object the scene is seen through. It owns a
// viewport of the graphics services, keeps a view frustum in step with its
// world matrix, holds the per-camera settings the render pass reads
// (channel, clear and debug colours, text attributes, a post-render
// callback, a camera module) and can keep itself out of the world's
// geometry. ObCameraModule is the set of hooks the render pass calls around
// a channel.
#pragma once
#include "MpFrustum.h"
#include "ObPosition.h"

#include <cstdint>

struct R0GrViewport;
struct R0D3DRenderTarget;
struct R0PrintSettings;
class ObCamera;
class UiInterface;

// Every hook does nothing: a module overrides what it needs.
class ObCameraModule {
public:
  virtual ~ObCameraModule() = default;
  virtual void Begin(ObCamera*) {}
  virtual void End(ObCamera*) {}
  virtual void PostScene(ObCamera*) {}
  virtual void PostInterfaces(ObCamera*) {}
  virtual void PreInterface(ObCamera*, UiInterface*) {}
  virtual void PostInterface(ObCamera*, UiInterface*) {}
};

typedef void (*ObCameraCallback)(ObCamera* camera);

enum : int {
  OB_RESULT_NO_RENDER_CAMERA = -1100,
  OB_RESULT_NO_RENDER_TARGET = -1000,
  OB_RESULT_PRINT_FAILED = -1600,
};

enum : uint16_t {
  OB_CAMERA_ON = 0x40,
  OB_CAMERA_FOG = 0x80,
  OB_CAMERA_ANCHOR_WHOLE = 0x400,
};

constexpr float OB_CAMERA_SPHERE_RADIUS = 1.8f;
constexpr float OB_CAMERA_LOOK_DISTANCE = 3.0f;

class ObCamera : public ObPosition {
public:
  // creation: 156 bytes, the positioned object's 76, then the requested
  // channel (76), the viewport rectangle (80), near and far (96), field of
  // view and ratio (104), anchor mode (112), fog colour (116), fog start and
  // end (132) and the clear colour (140).
  ObCamera(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObCamera() override;

  uint16_t GetClass() override;
  int Update(uint32_t argument) override;
  virtual int UpdateFrustum();

  int SetRequestedChannel(int32_t channel);
  int SetCameraOnOff(bool on);
  int SetAnchorOnOff(bool on);
  int SetAnchorMode(int mode);
  int SetFogOnOff(bool on);
  int SetFogColor(const float colour[4]);
  int SetFogRange(float start, float end);
  int SetViewport(int x, int y, int width, int height, float nearZ, float farZ);
  int SetFieldOfView(float fov, float ratio);
  int SetDebugColor(const float colour[4]);
  int SetClearColor(const float colour[4]);
  int SetPostRenderCallback(ObCameraCallback callback);
  int SetCameraModule(ObCameraModule* module);
  int SetWorldCollision(bool on);
  int SetFocusPoint(const MpVector3D* point);
  int SetRenderTarget(R0D3DRenderTarget* target);
  R0D3DRenderTarget* GetRenderTarget();
  int32_t GetChannel();
  int32_t GetRequestedChannel();
  int GetViewport(int* top, int* bottom, int* left, int* right);
  int GetClip(float* nearZ, float* farZ);
  int GetFieldOfView(float* fov, float* ratio);
  bool GetFogOnOff();
  int GetClearColor(float out[4]);
  ObCameraModule* GetCameraModule();
  MpFrustum* GetFrustum();
  int WorldToScreen(const MpVector3D* point, int* x, int* y, float* depth);
  int ScreenToWorld(float x, float y, float depth, MpVector3D* out);
  MpVector3D ScreenToWorldPoint(float x, float y, float depth);
  int CaptureToTexture(int x, int y, int width, int height, int toX, int toY, uint32_t texture, int toWidth,
                       int toHeight);
  int Print(const char* name, const R0PrintSettings* settings, uint32_t flags);
  int DrawDebugLine(const MpVector3D* a, const MpVector3D* b);
  int DrawDebugTriangle(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c);
  int DrawDebugQuad(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c, const MpVector3D* d);
  int DrawDebugBox(const MpVector3D corners[2], const MpVector3D* point);
  int DrawDebugSphere(const MpVector3D* centre, float radius);
  int SetTextColors(const float foreground[4], const float background[4]);
  int SetTextAttributes(const void* attributes);
  int AddText(const char* text, int x, int y);

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  uint8_t on;
  float debugColor[4];
  float clearColor[4];
  MpFrustum frustum;
  uint8_t textAttributes[52];  // foreground and background colours, then what the graphics manager reads
  uint32_t channelMask;        // written by the graphics manager
  int32_t requestedChannel;
  int32_t channelIndex;
  R0GrViewport* viewport;  // owned; null when it could not be made
  ObCameraCallback postRenderCallback;
  ObCameraModule* cameraModule;
  ClCollisionShape* sphere;  // owned; the collision step's
  uint8_t collisionMode;
  MpVector3D focusPoint;

private:
  int  Setup(const uint8_t* creation);
  bool CanDrawDebug();
  void KeepOutOfWorld(MpMatrix43* world);
};
