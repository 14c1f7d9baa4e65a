// MpPointSet: an ordered list of points (a polygon's outline, say) in the
// geometry family, holding its own copies of the current and the reference
// points. Planes classify, cut and are made from point sets, triangles take
// their first three points.
#pragma once
#include "MpGeometry.h"

class MpPointSet : public MpGeometry {
public:
  MpPointSet() = default;
  // Both arrays are its own: a copy would free them twice.
  MpPointSet(const MpPointSet&) = delete;
  MpPointSet& operator=(const MpPointSet&) = delete;
  ~MpPointSet() override;

  int GetType() const override { return MP_GEOMETRY_POINT_SET; }
  // Mode 2 the outline, closed from the last point to the first; mode 1 a
  // triangle fan from the first point.
  int DebugDraw(int mode) const override;
  int Transform(const MpMatrix43* m) override;
  // Both arrays replaced by copies of the points (which may be its own);
  // 0, or -4 and no points without memory.
  int Set(const MpVector3D* from, int32_t n);
  void GetBounds(MpBox* box) const;  // both corners 0 without points

  MpVector3D* points = nullptr;
  int32_t count = 0;
  MpVector3D* referencePoints = nullptr;
};
