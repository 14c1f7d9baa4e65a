// ClTriangle: a triangle as the collision tests keep it. It begins with its
// plane, so it is accepted wherever a plane equation is read.
#pragma once
#include "MpPlaneEquation.h"

#include <cstddef>

struct ClTriangle {
  MpPlaneEquation plane;
  MpVector3D vertices[3];
  // Edge i runs from vertex i to vertex i + 1; its plane holds the edge and
  // the triangle's normal and faces inwards.
  MpPlaneEquation edges[3];
};
static_assert(sizeof(ClTriangle) == 100 && offsetof(ClTriangle, plane) == 0);

// Stands in until the triangle tests exist: 1 when the point lies within
// 0.00001 behind each edge plane or in front of it, else 0.
int ClTrianglePointInside(const ClTriangle* triangle, const MpVector3D* point);
