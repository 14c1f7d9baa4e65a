// What drawn objects call of the draw objects' facing (0 none, 1 full, 2
// about the vertical axis).
#pragma once
#include "R0GrObject.h"

int R0GrObjectGetFacingMode(const R0GrObject* object);
int R0GrObjectSetFacingMode(R0GrObject* object, int mode);
