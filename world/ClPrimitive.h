// The primitive tests: boxes, oriented boxes and spheres against each other.
// Each writes into the contact set (may be null), reads its request flags
// and returns non-zero on contact; touching counts.
#pragma once
#include "MpAabb.h"
#include "MpBoundSphere.h"

struct ClContactSet;

// Count 1 at once; no contact data.
int ClAabbAabbTest(const MpAabb* a, const MpAabb* b, ClContactSet* set);
// Count 1 at once. A centre inside the box (or on it): the point is the
// centre, the depth and normal on the axis of the largest offset (ties x,
// then y); outside: the nearest point of the box and the direction from it.
int ClSphereAabbTest(const MpAabb* box, const MpBoundSphere* sphere, ClContactSet* set);
int ClSphereObbTest(const MpObb* box, const MpBoundSphere* sphere, ClContactSet* set);
int ClAabbObbTest(const MpAabb* a, const MpObb* b, ClContactSet* set);
// Separating axes over 15 axes; an edge pair gives one contact, a face up to
// max(1, min(capacity, 3)). Normals point from b towards a; points only with
// 0x4.
int ClObbObbTest(const MpObb* a, const MpObb* b, ClContactSet* set);
