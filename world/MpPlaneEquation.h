// MpPlaneEquation: a plane as its unit normal and distance d; a point p lies
// on it when normal . p + d = 0 and in front of it when that is positive.
// Classifications: 1 in front, -1 behind, 0 on the plane (within 0.00001);
// spheres add 2 and -2 for crossing with the centre in front or behind.
#pragma once
#include "MpAabb.h"
#include "MpBoundSphere.h"

struct ClContactSet;

struct MpPlaneEquation {
  MpVector3D normal;
  float d;
};
static_assert(sizeof(MpPlaneEquation) == 16);

int MpPlaneEquationFromNormalPoint(MpPlaneEquation* plane, const MpVector3D* normal, const MpVector3D* point);
int MpPlaneEquationFromEdges(MpPlaneEquation* plane, const MpVector3D* e1, const MpVector3D* e2,
                             const MpVector3D* point);
int MpPlaneEquationFromPoints(MpPlaneEquation* plane, const MpVector3D* p0, const MpVector3D* p1,
                              const MpVector3D* p2);
bool MpPlaneEquationEqual(const MpPlaneEquation* p, const MpPlaneEquation* q);
int MpPlaneEquationProjectPoint(const MpPlaneEquation* plane, const MpVector3D* point, MpVector3D* out);
int MpPlaneEquationClassifyPoint(const MpPlaneEquation* plane, const MpVector3D* point);
int MpPlaneEquationClassifySphere(const MpPlaneEquation* plane, const MpBoundSphere* sphere);
// By the corners: -1 none in front, 1 none behind, else 2 more in front, -2
// more behind, 3 as many in front as behind.
int MpPlaneEquationClassifyBox(const MpPlaneEquation* plane, const MpAabb* box);
int MpPlaneEquationClassifyObb(const MpPlaneEquation* plane, const MpObb* box);
// The sphere's deepest point, the plane's normal and the depth; false (and
// nothing written) when the sphere lies wholly in front.
bool MpPlaneEquationSphereContact(const MpPlaneEquation* plane, const MpBoundSphere* sphere, MpVector3D* point,
                                  MpVector3D* normal, float* depth);
// Up to 3 contacts (the set's capacity, 1 when 0): the deepest corner, then
// its neighbours along the sides of smallest projection while they reach
// the plane.
bool MpPlaneEquationBoxContacts(const MpPlaneEquation* plane, const MpObb* box, ClContactSet* set);
