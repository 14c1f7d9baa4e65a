// The front end: its set-up and the keys, pointer and camera of its screens.
#pragma once
#include <cstdint>

class ObBase;

void FrontEndInit();
int  FrontEndKeyStep(ObBase* object, uint32_t argument);
int  FrontEndPointerProbeStep(ObBase* object, uint32_t argument);
int  FrontEndCameraStep(ObBase* object, uint32_t argument);
