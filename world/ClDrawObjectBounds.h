// A bounds record: a box and the world matrix it sits in, drawn as lines
// by the debug drawing of draw objects' segment boxes.
#pragma once
#include "MpMatrix43.h"

struct ClBounds {
  MpVector3D minimum;
  MpVector3D maximum;
  MpMatrix43 matrix;
};

// The box's twelve edges through the matrix, in the current draw colour.
int ClBoundsDebugDraw(const ClBounds* bounds, int flags);
