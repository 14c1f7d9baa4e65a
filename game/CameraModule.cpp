// The main camera: its init callback, the camera modes and the free-camera,
// mouse and joypad steps that turn and move it.
#include "CameraModule.h"

#include "ObBase.h"

bool FrameRateDisplay = false;

// Stands in until the camera module is built.
void CameraObjectInit(ObBase*, uint32_t) {}

// Stands in until the camera module is built.
int FreeCameraKeysStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the camera module is built.
int MouseLookStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the camera module is built.
int JoypadLookStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the camera module is built.
int ApplyCameraTurnStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the camera module is built.
int ApplyCameraMoveStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
