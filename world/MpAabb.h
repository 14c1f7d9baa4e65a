// The box records of the primitive tests: an axis-aligned box by its two
// corners, and an oriented box by its corners in its own space and the
// matrix that places it.
#pragma once
#include "MpMatrix43.h"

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
