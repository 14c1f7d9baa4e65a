// What the graphics device's files share among themselves.
#pragma once
#include "R0GrSystem.h"

const R0GrDisplayFunctions* R0GrSystemDisplayFunctions();
// Chooses the program's mode, switching the display when the program runs
// windowed with resolution switching; 0 or -1.
int R0GrSystemChooseProgramMode(uint32_t width, uint32_t height);
// The services-started flag, cleared when the device starts.
void R0GrSystemClearServicesStarted();
