// Corners of boxes and oriented boxes.
#include "MpAabb.h"

int MpAabbGetCorners(const MpAabb* box, MpVector3D corners[8]) {
  const MpVector3D& lo = box->minimum;
  const MpVector3D& hi = box->maximum;
  for (int i = 0; i < 8; i++) corners[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
  return 0;
}

int MpObbGetCorners(const MpObb* box, MpVector3D corners[8]) {
  MpAabb local = {box->minimum, box->maximum};
  MpAabbGetCorners(&local, corners);
  return MpMatrix43TransformPoints(box->matrix, corners, 8, corners);
}
