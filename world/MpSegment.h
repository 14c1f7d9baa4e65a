// MpSegment: a line segment as the collision code keeps it, and its tests
// against planes, triangles, spheres and boxes. A distance t along a segment
// is measured along the unit direction from the start (0 to length).
#pragma once
#include "MpAabb.h"
#include "MpBoundSphere.h"
#include "MpPlaneEquation.h"

struct ClContactSet;
struct ClTriangle;

struct MpSegment {
  MpVector3D start;
  MpVector3D delta;      // end - start
  MpVector3D direction;  // unit; equal to delta when the length is 0.00001 or less
  MpVector3D end;
  float length;
};
static_assert(sizeof(MpSegment) == 52);

int MpSegmentInit(MpSegment* segment, const MpVector3D* start, const MpVector3D* end);
int MpSegmentInitDelta(MpSegment* segment, const MpVector3D* start, const MpVector3D* delta);
float MpSegmentGetLength(const MpSegment* segment);
int MpSegmentPointAt(const MpSegment* segment, float t, MpVector3D* out);
int MpSegmentGetBounds(const MpSegment* segment, MpAabb* box);
int MpSegmentDebugDraw(const MpSegment* segment);
// Both ends moved by the matrix; the direction follows, the length is kept.
int MpSegmentTransform(MpSegment* segment, const MpMatrix43* matrix);
// The point of the segment nearest the point; inside is 1 when it lies
// between the ends. inside, distance and distanceSquared may be null.
int MpSegmentClosestPoint(const MpSegment* segment, const MpVector3D* point, MpVector3D* out, int* inside,
                          float* distance, float* distanceSquared);
int MpLineClosestPoint(const MpSegment* segment, const MpVector3D* point, MpVector3D* out);  // unbounded line

// The tests answer false for a miss. A contact set's flags ask for data:
// 0x1 normals, 0x2 depths, 0x4 points; 0x10 makes plane and box tests
// one-sided and asks the sphere test for both crossings.
bool MpSegmentPlaneIntersect(const MpSegment* segment, const MpPlaneEquation* plane, float* t, bool clamp,
                             bool oneSided);
bool MpSegmentTriangleTest(const MpSegment* segment, const ClTriangle* triangle, float* t);
bool MpSegmentPlaneContact(const MpSegment* segment, const MpPlaneEquation* plane, ClContactSet* set);
bool MpSegmentTriangleContact(const MpSegment* segment, const ClTriangle* triangle, ClContactSet* set);
// The distance along the unbounded ray to the first crossing of the sphere
// (negative from inside); false and t = 0 when the line misses.
bool MpSegmentSphereEntry(const MpSegment* segment, const MpBoundSphere* sphere, float* t);
bool MpSegmentSphereContacts(const MpSegment* segment, const MpBoundSphere* sphere, ClContactSet* set);
bool MpSegmentBoxContacts(const MpSegment* segment, const MpAabb* box, ClContactSet* set);
bool MpSegmentObbContacts(const MpSegment* segment, const MpObb* box, ClContactSet* set);
