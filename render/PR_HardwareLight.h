// Scene lights handed to Direct3D as fixed-function lights, once per change
// of the scene list, and the fog switch and range through the state cache.
#pragma once
#include "PR_Entity.h"

void PR_UploadSceneLights();
void PRD3D_SetSegmentLighting(PR_Entity* entity, PR_Segment* segment, const float offset[3]);
void PR_SetFogEnable(int on);
void PR_SetFogRange(float start, float end);
