// What the draw objects call of the mesh queries and the bounds debug
// drawing. These stand in until the draw-object mesh queries and the bounds
// records exist: no model is hit, and a bounds record draws as its box.
#pragma once
#include "MpMatrix43.h"
#include "MpSegment.h"

#include <cstdint>

struct R0GrObject;

// The nearest face of the draw object's mesh that the segment hits; 0 for
// none. Stands in until the mesh queries exist: models are not hit.
int ClDrawObjectRayTest(R0GrObject* object, const MpSegment* segment, MpVector3D* point, MpVector3D* normal,
                        float* u, float* v, uint32_t* material);

// A box and the world matrix it sits in.
struct ClBounds {
  MpVector3D minimum;
  MpVector3D maximum;
  MpMatrix43 matrix;
};
// Stands in until the bounds records exist: the box's lines in the
// current draw colour.
int ClBoundsDebugDraw(const ClBounds* bounds, int flags);
