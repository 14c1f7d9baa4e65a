// Into and out of a mesh shape's space.
#include "ClMeshSpace.h"

#include <cmath>

// Prepares the way between world space and the space of a mesh's tree or grid. The constructor
// picks the tree, or the grid without one, and builds the inverse that Point, Sphere and Obb use;
// the ToWorld methods take results back through scale and matrix.
ClMeshSpace::ClMeshSpace(const ClCollisionShape* mesh, const MpMatrix43* meshMatrix, const MpVector3D* meshScale) {
  tree = ClCollisionShapeGetAabbTree(mesh);
  grid = tree ? nullptr : ClCollisionShapeGetGridMap(mesh);
  matrix = *meshMatrix;
  if (meshScale) scale = *meshScale;
  // A zero scale flattens the mesh to nothing there is to test.
  valid = (tree || grid) && scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f;
  // The inverse is not set in this case, so valid must be checked before any conversion inward.
  if (!valid) return;
  MpVector3D reciprocal = {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z};
  // Scale (1, 2, 4) has reciprocals 1, 0.5 and 0.25; taking 1 keeps the local sphere from being
  // too small along any axis.
  radiusFactor = std::fabs(MpLargestComponent(&reciprocal));
  MpMatrix43 rigid, scaling;
  MpMatrix43InvertRigid(meshMatrix, &rigid);
  MpMatrix43Scaling(&scaling, &reciprocal);
  MpMatrix43Multiply(&rigid, &scaling, &inverse);
}

MpVector3D ClMeshSpace::Point(const MpVector3D& world) const {
  MpVector3D local;
  MpMatrix43TransformPoint(&inverse, &world, &local);
  return local;
}

MpBoundSphere ClMeshSpace::Sphere(const MpBoundSphere& world) const {
  return {Point(world.centre), world.radius * radiusFactor};
}

MpObb ClMeshSpace::Obb(const ClPlaced& placed, MpMatrix43* localMatrix) const {
  MpMatrix43Multiply(&placed.matrix, &inverse, localMatrix);
  // The box points at the caller's localMatrix, which must outlive it.
  return {placed.box.minimum, placed.box.maximum, localMatrix};
}

MpVector3D ClMeshSpace::PointToWorld(const MpVector3D& local) const {
  MpVector3D p = local, world;
  p.ScaleBy(scale);
  MpMatrix43TransformPoint(&matrix, &p, &world);
  return world;
}

MpVector3D ClMeshSpace::VectorToWorld(const MpVector3D& local) const {
  MpVector3D world;
  MpMatrix43TransformVector(&matrix, &local, &world);
  MpVector3DNormalize(&world, &world);
  return world;
}

void ClMeshSpace::ContactsToWorld(ClContactSet* out) const {
  for (uint32_t i = 0; i < out->count; i++) {
    ClContact& c = out->contacts[i];
    c.point = PointToWorld(c.point);
    c.sphereCentre = PointToWorld(c.sphereCentre);
    c.normal = VectorToWorld(c.normal);
  }
}
