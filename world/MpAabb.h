// The box records of the primitive tests: an axis-aligned box by its two
// corners, and an oriented box by its corners in its own space and the
// matrix that places it.
#pragma once
#include "MpMatrix43.h"

struct MpBoundSphere;

struct MpAabb {
  MpVector3D minimum;
  MpVector3D maximum;
};
static_assert(sizeof(MpAabb) == 24);

struct MpObb {
  MpVector3D minimum;
  MpVector3D maximum;
  const MpMatrix43* matrix;
};

// The 8 corners; corner i takes the maximum on x when bit 0 of i is set, on
// y with bit 1 and on z with bit 2. The oriented box's corners are placed by
// its matrix.
int MpAabbGetCorners(const MpAabb* box, MpVector3D corners[8]);
int MpObbGetCorners(const MpObb* box, MpVector3D corners[8]);

// An empty box is marked on x alone: minimum x 99999, maximum x -99999.
int MpAabbSetEmpty(MpAabb* box);
bool MpAabbIsEmpty(const MpAabb* box);
// Widens the box to the point; an empty box becomes the point.
int MpAabbAddPoint(MpAabb* box, const MpVector3D* point);
int MpAabbUnion(const MpAabb* a, const MpAabb* b, MpAabb* out);  // an empty input adds nothing
bool MpAabbOverlaps(const MpAabb* a, const MpAabb* b);           // touching counts
// -1 apart, 1 when b lies strictly inside a, else -3.
int MpAabbClassify(const MpAabb* a, const MpAabb* b);
// Against the sphere's bounding cube: -1 apart, else 1 (touching counts).
int MpAabbClassifySphere(const MpAabb* box, const MpBoundSphere* sphere);
int ClAabbContainsPoint(const MpAabb* box, const MpVector3D* point);  // 1 inside (inclusive), else -1
// Centre and half the diagonal, or half the largest extent.
int MpAabbGetBoundingSphere(const MpAabb* box, MpVector3D* centre, float* radius);
int MpAabbGetExtentSphere(const MpAabb* box, MpVector3D* centre, float* radius);
// Corners times the scale; a negative component swaps that pair.
int MpAabbScale(const MpAabb* box, const MpVector3D* scale, MpAabb* out);

// The oriented box's centre (placed) and half sizes (in its own space).
int MpObbGetCentre(const MpObb* box, MpVector3D* centre, MpVector3D* halfSizes);
// The interval of the box on an axis: centre . axis +- the sum of the half
// sizes times the absolute axis components.
int MpObbProject(const MpObb* box, const MpVector3D* axis, float* lo, float* hi);
int MpObbGetEdges(const MpObb* box, MpVector3D starts[12], MpVector3D ends[12]);
int MpObbGetBounds(const MpObb* box, MpAabb* out);
