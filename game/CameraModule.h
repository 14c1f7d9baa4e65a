// The main camera: its init callback, the camera modes, the free-camera,
// mouse and joypad steps that turn and move it, the game's camera module
// and the post-render callback with the developer overlay.
#pragma once
#include <cstdint>

#include "ObCamera.h"
#include "R0Texture.h"
#include "TallyAtoms.h"

class ObBase;

// The developer overlay's frame-rate line (the info and camera-position
// switches are in the game's global record).
extern bool FrameRateDisplay;

// The six rates in a camera's dictionary: units per second along the
// camera's own axes, radians per second about them.
inline constexpr uint32_t KEY_HORZ_MOVE = TallyAtom("dkHorzMove");
inline constexpr uint32_t KEY_VERT_MOVE = TallyAtom("dkVertMove");
inline constexpr uint32_t KEY_FRWD_MOVE = TallyAtom("dkFrwdMove");
inline constexpr uint32_t KEY_X_ROTATE = TallyAtom("dkXRotate");
inline constexpr uint32_t KEY_Y_ROTATE = TallyAtom("dkYRotate");
inline constexpr uint32_t KEY_Z_ROTATE = TallyAtom("dkZRotate");

// The game's camera module: draws its picture, when it has one, over the
// screen before the scene.
class MyCameraModule : public ObCameraModule {
public:
  void Begin(ObCamera* camera) override;
  R0TextureHandle picture = 0;
};
extern MyCameraModule g_CameraModule;

// The free camera's settings, which live for the whole run.
struct FreeCameraSettings {
  float moveRate = 80.0f;
  float turnRate = 0.7853975f;
  int32_t speedFactor = 1;  // 2 while a Ctrl key is down
  float mouseTurnFactor = 0.27925247f;
  float mouseMoveFactor = 20.0f;
  float joypadMoveRate = 40.0f;
  float joypadTurnRate = 0.13962623f;
};
extern FreeCameraSettings g_FreeCamera;
// The settings and the overlay's lines back to their start.
void CameraModuleReset();

// A rate of the camera's dictionary: 0 when missing (then made a float) or
// of another kind (traced).
float CameraRate(ObBase* camera, uint32_t key);
void  SetCameraRate(ObBase* camera, uint32_t key, float value);

void CameraObjectInit(ObBase* object, uint32_t argument);
void CameraDrawCallback(ObCamera* camera);
int  FreeCameraKeysStep(ObBase* object, uint32_t argument);
int  MouseLookStep(ObBase* object, uint32_t argument);
int  JoypadLookStep(ObBase* object, uint32_t argument);
int  ApplyCameraTurnStep(ObBase* object, uint32_t argument);
int  ApplyCameraMoveStep(ObBase* object, uint32_t argument);

// The overlay's two rebuilt lines as last built (for the frame-rate and
// information displays).
const char* CameraOverlayRateLine();
