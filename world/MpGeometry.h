// The geometry family: small primitives (line, plane, triangle, box, sphere;
// point sets in MpPointSet.h) behind one virtual interface, with a type
// code, point classification, pairwise intersection by double dispatch,
// debug drawing and a transform of stored reference values into current
// ones. MpShape holds one of them, owned or borrowed.
//
// Classification: 1 inside (or in front), -1 outside (or behind), 0 on the
// surface. Intersection: -1 apart, 1 the other wholly inside (in front of a
// plane), -3 overlapping, 0 the other on a plane, 2 and -2 straddling a plane
// with more points in front or behind, 3 straddling evenly. A receiver
// without a handler for the other's type answers -1.
#pragma once
#include "MpMatrix43.h"

#include <cstdint>

class MpLine3D;
class MpTriangle;
class MpPointSet;
class MpBox;
class MpSphere;

enum : int {
  MP_GEOMETRY_LINE = 0,
  MP_GEOMETRY_PLANE = 1,  // a code of its own: a plane is never read as a line
  MP_GEOMETRY_POINT_SET = 2,
  MP_GEOMETRY_TRIANGLE = 3,
  MP_GEOMETRY_BOX = 4,
  MP_GEOMETRY_SPHERE = 5,
  MP_GEOMETRY_NONE = 99,
};

class MpGeometry {
public:
  MpGeometry() = default;
  MpGeometry(const MpGeometry&) = default;
  MpGeometry& operator=(const MpGeometry&) = default;
  virtual ~MpGeometry() = default;
  virtual int GetType() const { return MP_GEOMETRY_NONE; }
  virtual int Intersect(const MpGeometry* other) const;  // by the other's type
  virtual int ClassifyPoint(const MpVector3D*) const { return -1; }
  virtual int IntersectLine(const MpLine3D*) const { return -1; }
  virtual int IntersectTriangle(const MpTriangle*) const { return -1; }
  virtual int IntersectPointSet(const MpPointSet*) const { return -1; }
  virtual int IntersectBox(const MpBox*) const { return -1; }
  virtual int IntersectSphere(const MpSphere*) const { return -1; }
  virtual int DebugDraw(int) const { return 0; }  // mode 2 lines, 1 solid
  // The current values from the reference values through the matrix.
  virtual int Transform(const MpMatrix43*) { return 0; }
};

class MpLine3D : public MpGeometry {
public:
  int GetType() const override { return MP_GEOMETRY_LINE; }
  // 0 on the segment, else -1 (the start itself included: a zero offset is
  // not parallel to the line).
  int ClassifyPoint(const MpVector3D* p) const override;
  int DebugDraw(int mode) const override;
  int Transform(const MpMatrix43* m) override;
  void Set(const MpVector3D* from, const MpVector3D* delta);         // current and reference
  void SetEnds(const MpVector3D* from, const MpVector3D* to);        // current only
  void GetDirection(MpVector3D* out) const { *out = end - start; }

  MpVector3D start{}, end{}, referenceStart{}, referenceEnd{};
};

// normal . p + d = 0 on the plane.
class MpPlane : public MpGeometry {
public:
  int GetType() const override { return MP_GEOMETRY_PLANE; }
  int ClassifyPoint(const MpVector3D* p) const override;
  int IntersectLine(const MpLine3D* line) const override;
  int IntersectTriangle(const MpTriangle* triangle) const override;
  int IntersectPointSet(const MpPointSet* set) const override;  // as a triangle's, over every point
  int IntersectBox(const MpBox* box) const override;
  int IntersectSphere(const MpSphere* sphere) const override;
  int Transform(const MpMatrix43* m) override;
  void SetPointNormal(const MpVector3D* point, const MpVector3D* normal);
  void SetNormalDistance(const MpVector3D* normal, float distance);
  void SetFromTriangle(const MpVector3D* p0, const MpVector3D* p1, const MpVector3D* p2);
  // From the first three points; 1 and nothing set when there are fewer.
  int SetFromPointSet(const MpPointSet* set);
  // The points in order into the front list (points on the plane included)
  // and the back list, each crossing between neighbours of different sides
  // into both, a point equal to the last one its list took left out; the
  // edge from the last point back to the first is not cut. 0, or -4 without
  // memory (a list that could not be made is left empty).
  int SplitPointSet(const MpPointSet* set, MpPointSet* front, MpPointSet* back) const;
  float SignedDistance(const MpVector3D* p) const { return MpVector3DDot(&normal, p) + d; }
  // 1 and the crossing of the unbounded line (out may be null); 0 when the
  // line runs along the plane, or meets a one-sided plane from behind.
  int IntersectSegmentPoint(const MpLine3D* line, MpVector3D* out) const;

  MpVector3D normal{};
  float d = 0;
  uint8_t oneSided = 0;
  MpVector3D referenceNormal{}, referencePoint{};
};

class MpTriangle : public MpGeometry {
public:
  int GetType() const override { return MP_GEOMETRY_TRIANGLE; }
  // 1 when the three sub-areas add up to the area within 0.00001, else -1.
  int ClassifyPoint(const MpVector3D* p) const override;
  int DebugDraw(int mode) const override;
  int Transform(const MpMatrix43* m) override;
  void Set(const MpVector3D* a, const MpVector3D* b, const MpVector3D* c);
  int SetFromPointSet(const MpPointSet* set);  // its first three points; 1 and nothing set with fewer
  void GetNormal(MpVector3D* out) const;  // normalise((p1 - p0) x (p2 - p1))
  float GetArea() const;
  void GetBounds(MpBox* box) const;
  MpVector3D GetEdge0() const { return p[1] - p[0]; }
  MpVector3D GetEdge1() const { return p[2] - p[1]; }
  MpVector3D GetEdge2() const { return p[0] - p[2]; }
  void GetSide0(MpLine3D* out) const { out->SetEnds(&p[0], &p[1]); }
  void GetSide1(MpLine3D* out) const { out->SetEnds(&p[1], &p[2]); }
  void GetSide2(MpLine3D* out) const { out->SetEnds(&p[2], &p[0]); }
  void RotateVerticesLeft();   // (p0, p1, p2) becomes (p1, p2, p0)
  void RotateVerticesRight();  // (p2, p0, p1)
  void CopyFrom(const MpTriangle* other);

  MpVector3D p[3]{}, reference[3]{};
};

class MpBox : public MpGeometry {
public:
  int GetType() const override { return MP_GEOMETRY_BOX; }
  // Each of the six inward planes against the other: -1 at the first -1, 1
  // when all six answer 1, else -3.
  int Intersect(const MpGeometry* other) const override;
  int ClassifyPoint(const MpVector3D* p) const override;  // inclusive; never 0
  // -1 apart; else by the other's corners: 1 all inside, -4 all outside
  // (the other encloses or crosses this one), -3 mixed.
  int IntersectBox(const MpBox* other) const override;
  int DebugDraw(int mode) const override;
  // The two corners only: a rotated box is neither re-sorted nor enlarged.
  int Transform(const MpMatrix43* m) override;
  void Set(float x0, float y0, float z0, float x1, float y1, float z1);
  void AddPoint(const MpVector3D* p);
  // Corner 0 (min, min, min), 1 (min, min, max z), 2 (min x, max, max), 3
  // (min x, max y, min z), 4 (max x, min, min), 5 (max x, min y, max z), 6
  // (max, max, max), 7 (max, max, min z).
  void GetCorners(MpVector3D out[8]) const;
  void GetPlanes(MpPlane out[6]) const;
  void CopyFrom(const MpBox* other) { *this = *other; }
  // The part of the other inside this box into out: 1 and a copy of the
  // other when both its corners lie inside, -3 and the overlap when the two
  // only overlap, -1 (out untouched) when they are apart.
  int Clip(const MpBox* other, MpBox* out) const;

  MpVector3D minimum{}, maximum{}, referenceMinimum{}, referenceMaximum{};
};

class MpSphere : public MpGeometry {
public:
  int GetType() const override { return MP_GEOMETRY_SPHERE; }
  // Within 0.00001 of the squared radius: 0.
  int ClassifyPoint(const MpVector3D* p) const override;
  int IntersectTriangle(const MpTriangle* triangle) const override;
  int IntersectBox(const MpBox* box) const override;  // the triangle's rule over the eight corners
  int IntersectSphere(const MpSphere* other) const override;  // touching is apart
  int DebugDraw(int mode) const override;
  int Transform(const MpMatrix43* m) override;  // the centre; the radius stays
  void Set(const MpVector3D* c, float r);

  MpVector3D centre{};
  float radius = 0;
  MpVector3D referenceCentre{};
};

// The planes' joint verdict, as a box's or a frustum's: -1 at the first
// plane answering -1, 1 when every plane answers 1, else -3.
int MpPlanesIntersect(const MpPlane* planes, int count, const MpGeometry* other);
int MpPlanesClassifyPoint(const MpPlane* planes, int count, const MpVector3D* p);

// Holds one geometry, owned (deleted with the holder) or borrowed.
class MpShape {
public:
  MpShape() = default;
  explicit MpShape(const MpGeometry* geometry);  // a copy
  MpShape(const MpShape& other);
  MpShape& operator=(const MpShape& other);  // an empty other leaves this one as it is
  virtual ~MpShape() { Release(); }

  int GetType() const { return m_geometry ? m_geometry->GetType() : MP_GEOMETRY_NONE; }
  MpGeometry* GetGeometry() const { return m_geometry; }
  uintptr_t GetGeometryHandle() const { return reinterpret_cast<uintptr_t>(m_geometry); }
  bool Owns() const { return m_owner != 0; }
  void Attach(MpGeometry* geometry, bool owns);
  void Release();
  // Each releases what was held first; -4 (and empty) without memory.
  int MakeEmpty();
  int MakeSphere(const MpSphere* sphere);
  int MakeBox(const MpBox* box);
  int SetGeometryCopy(const MpGeometry* geometry);  // boxes and spheres; anything else empty

private:
  int32_t m_owner = 0;
  MpGeometry* m_geometry = nullptr;
};
