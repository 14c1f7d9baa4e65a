// The graphics manager's start and shutdown: the graphics services and the
// default viewport, which is active whenever no channel is being rendered.
#pragma once
#include "R0GrViewport.h"

// singleChannel may be null; 0, or -4 when the default viewport cannot be made.
int           GrGraphicsManagerInit(const int* singleChannel);
void          GrGraphicsManagerShutDown();
R0GrViewport* GrGraphicsManagerGetDefaultViewport();
bool          GrGraphicsManagerIsSingleChannel();
