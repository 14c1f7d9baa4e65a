// MpBoundSphere: a bounding sphere and its sphere-sphere contact.
#pragma once
#include "MpAabb.h"

struct ClContactSet;

struct MpBoundSphere {
  MpVector3D centre;
  float radius;
};
static_assert(sizeof(MpBoundSphere) == 16);

int MpBoundSphereSet(MpBoundSphere* sphere, const MpVector3D* centre, float radius);
// Centre times the scale component-wise, radius times its x; nothing for a
// null scale.
int MpBoundSphereScale(MpBoundSphere* sphere, const MpVector3D* scale);
int MpBoundSphereGetBox(const MpBoundSphere* sphere, MpAabb* box);
int MpBoundSphereDebugDraw(const MpBoundSphere* sphere, int flags);
// Touching counts. The set (may be null) gets count 1 at once; with flags
// 0x1 or 0x4 the normal points from b towards a, with 0x4 the point is the
// middle of the overlap, with 0x2 the depth is the overlap.
bool MpBoundSphereIntersect(const MpBoundSphere* a, const MpBoundSphere* b, ClContactSet* set);
