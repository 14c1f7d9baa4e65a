// Point sets: their copies of the points, bounds, transform and drawing,
// the planes and triangles made from their first points, and a plane's cut
// of a point set into the points in front of it and behind it.
#include "MpPointSet.h"

#include "R0GrDebugDraw.h"

#include <cstring>

MpPointSet::~MpPointSet() {
  delete[] points;
  delete[] referencePoints;
}

// A copy of n points; null for none, or without memory.
static MpVector3D* CopyOf(const MpVector3D* from, int32_t n) {
  if (n <= 0) return nullptr;
  MpVector3D* copy = new MpVector3D[uint32_t(n)];
  if (copy) memcpy(copy, from, uint32_t(n) * sizeof *copy);
  return copy;
}

int MpPointSet::Set(const MpVector3D* from, int32_t n) {
  // Copies first: the points may be this set's own.
  MpVector3D* current = CopyOf(from, n);
  MpVector3D* reference = CopyOf(from, n);
  const bool ok = n <= 0 || (current && reference);
  if (!ok) delete[] current, delete[] reference, current = reference = nullptr;
  delete[] points;
  delete[] referencePoints;
  points = current;
  referencePoints = reference;
  count = points ? n : 0;
  return ok ? 0 : -4;
}

void MpPointSet::GetBounds(MpBox* box) const {
  box->minimum = box->maximum = count > 0 ? points[0] : MpVector3D{0, 0, 0};
  for (int32_t i = 1; i < count; i++) box->AddPoint(&points[i]);
}

int MpPointSet::Transform(const MpMatrix43* m) {
  if (count > 0) MpMatrix43TransformPoints(m, referencePoints, count, points);
  return 0;
}

int MpPointSet::DebugDraw(int mode) const {
  if (mode == 2) {
    for (int32_t i = 1; i < count; i++) R0GrDrawLine(&points[i - 1], &points[i]);
    if (count > 1) R0GrDrawLine(&points[0], &points[count - 1]);
  } else if (mode == 1) {
    for (int32_t i = 2; i < count; i++) R0GrDrawTriangle(&points[0], &points[i - 1], &points[i], 0);
  }
  return 0;
}

// Made from point sets -----------------------------------------------------------

int MpPlane::SetFromPointSet(const MpPointSet* set) {
  if (set->count < 3) return 1;
  SetFromTriangle(&set->points[0], &set->points[1], &set->points[2]);
  return 0;
}

int MpTriangle::SetFromPointSet(const MpPointSet* set) {
  if (set->count < 3) return 1;
  Set(&set->points[0], &set->points[1], &set->points[2]);
  return 0;
}

// The cut ---------------------------------------------------------------------------

namespace {
// One side's points, a point equal to the last one taken left out.
struct SideList {
  MpVector3D* points;
  int32_t count;
  void Add(const MpVector3D& p) {
    if (count > 0 && MpVector3DEqualPerAxis(&points[count - 1], &p)) return;
    points[count++] = p;
  }
};
}  // namespace

int MpPlane::SplitPointSet(const MpPointSet* set, MpPointSet* front, MpPointSet* back) const {
  // Each side takes at most every point and a crossing between each pair.
  const int32_t room = set->count > 0 ? 2 * set->count : 0;
  MpVector3D* space = room ? new MpVector3D[2 * uint32_t(room)] : nullptr;
  if (room && !space) {
    front->Set(nullptr, 0);
    back->Set(nullptr, 0);
    return -4;
  }
  SideList lists[2] = {{space, 0}, {space + room, 0}};  // front, back
  int previous = 0;
  for (int32_t i = 0; i < set->count; i++) {
    const int side = ClassifyPoint(&set->points[i]) >= 0 ? 0 : 1;
    if (i > 0 && side != previous) {
      MpLine3D pair;
      MpVector3D crossing;
      pair.SetEnds(&set->points[i - 1], &set->points[i]);
      if (IntersectSegmentPoint(&pair, &crossing)) lists[0].Add(crossing), lists[1].Add(crossing);
    }
    lists[side].Add(set->points[i]);
    previous = side;
  }
  // The whole set is read before an output is replaced: either may be the set itself.
  const int frontResult = front->Set(lists[0].points, lists[0].count);
  const int backResult = back->Set(lists[1].points, lists[1].count);
  delete[] space;
  return frontResult < 0 || backResult < 0 ? -4 : 0;
}
