// ClTriangle: a triangle as the collision tests keep it, and its tests
// against a point, a sphere, a moving sphere and an oriented box. It begins
// with its plane, so it is accepted wherever a plane equation is read.
#pragma once
#include "MpPlaneEquation.h"

#include <cstddef>

struct ClContactSet;
struct MpSegment;

struct ClTriangle {
  MpPlaneEquation plane;
  MpVector3D vertices[3];
  // Edge i runs from vertex i to vertex i + 1; its plane holds the edge and
  // the triangle's normal and faces inwards.
  MpPlaneEquation edges[3];
};
static_assert(sizeof(ClTriangle) == 100 && offsetof(ClTriangle, plane) == 0);

// The plane (normal from the two edges leaving a) and the inward edge planes.
int ClTriangleInit(ClTriangle* triangle, const MpVector3D* a, const MpVector3D* b, const MpVector3D* c);
// 1 when the point lies within 0.00001 behind each edge plane or in front of
// it, else 0.
int ClTrianglePointInside(const ClTriangle* triangle, const MpVector3D* point);
// The point of the three edges nearest the point (a later edge only when
// strictly nearer), that edge's two vertices (either may be null), and 1 when
// the point lies within the edge rather than at one of its ends.
int ClTriangleClosestEdgePoint(const ClTriangle* triangle, const MpVector3D* point, MpVector3D* out,
                               MpVector3D* edgeStart, MpVector3D* edgeEnd);
// Two-sided: the touching point of the triangle nearest the centre.
bool ClTriangleSphereTest(const ClTriangle* triangle, const MpBoundSphere* sphere, MpVector3D* point);
// As the test, with the depth and the normal from the point towards the
// centre (the plane's normal for a centre on the triangle).
bool ClTriangleSphereContact(const ClTriangle* triangle, const MpBoundSphere* sphere, MpVector3D* point,
                             MpVector3D* normal, float* depth);
// One-sided: a sphere moving along the path from in front of the plane. The
// centre at the contact, the distance along the path (negative for an
// overlap at the start) and the contact normal.
bool ClTriangleSweepSphere(const ClTriangle* triangle, const MpSegment* path, float radius, MpVector3D* centre,
                           float* distance, MpVector3D* normal);
// Separating axes over 13 axes. Still (no motion, or one shorter than
// 0.00001): up to 3 contacts of the box against the plane. Moving: one
// contact at the first touch, unless the output holds some already.
bool ClTriangleBoxTest(const ClTriangle* triangle, const MpObb* box, const MpVector3D* motion, ClContactSet* out);

float ClTriangleArea(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c);
// The weights of the point by the three vertices; 1 and nothing written when
// the area is 0.00001 or less.
int ClTriangleBarycentric(const ClTriangle* triangle, const MpVector3D* point, float weights[3]);
float ClTriangleInterpolate(const float weights[3], float a, float b, float c);
int ClTriangleCentroid(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c, MpVector3D* out);
// Debug drawing in the current colour: the triangle (flags as the debug
// drawing takes them) and a box's twelve edges.
int ClTriangleDebugDraw(const ClTriangle* triangle, int flags);
int MpAabbDebugDraw(const MpAabb* box, const MpMatrix43* matrix);
