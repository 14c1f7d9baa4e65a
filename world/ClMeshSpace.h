// The space of a mesh shape, in which the shape tests query its tree or grid:
// world values are brought in through the inverse of the mesh's rigid
// matrix and the reciprocal of its scale, and contacts go back the other way.
#pragma once
#include "ClCollisionPair.h"

struct ClMeshSpace {
  ClAabbTree* tree = nullptr;
  ClGridMap* grid = nullptr;
  bool valid = false;
  MpMatrix43 matrix;   // the mesh's
  MpMatrix43 inverse;  // world to mesh space, the reciprocal scale included
  MpVector3D scale = {1, 1, 1};
  float radiusFactor = 1;  // the reciprocal's largest component

  ClMeshSpace(const ClCollisionShape* mesh, const MpMatrix43* meshMatrix, const MpVector3D* meshScale);
  MpVector3D Point(const MpVector3D& world) const;
  MpBoundSphere Sphere(const MpBoundSphere& world) const;
  MpObb Obb(const ClPlaced& placed, MpMatrix43* localMatrix) const;
  MpVector3D PointToWorld(const MpVector3D& local) const;
  MpVector3D VectorToWorld(const MpVector3D& local) const;  // normalised
  // Every record's point and sphere centre, and its normal, back in world space.
  void ContactsToWorld(ClContactSet* out) const;
};
