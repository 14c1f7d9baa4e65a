// The main camera: its init callback, the camera modes and the free-camera,
// mouse and joypad steps that turn and move it.
#pragma once
#include <cstdint>

class ObBase;

// The developer overlay's frame-rate line (the info and camera-position
// switches are in the game's global record).
extern bool FrameRateDisplay;

void CameraObjectInit(ObBase* object, uint32_t argument);
int  FreeCameraKeysStep(ObBase* object, uint32_t argument);
int  MouseLookStep(ObBase* object, uint32_t argument);
int  JoypadLookStep(ObBase* object, uint32_t argument);
int  ApplyCameraTurnStep(ObBase* object, uint32_t argument);
int  ApplyCameraMoveStep(ObBase* object, uint32_t argument);
