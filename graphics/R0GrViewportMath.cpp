// Conversions between a viewport's screen and the world: a point at a depth
// along the camera's view, the screen point of a world point, pick rays,
// placements at a screen point and the projected size of a sphere.
#include "R0GrViewport.h"

#include <cmath>

static float HalfTan(const R0GrViewport* v) { return tanf(v->camera->fieldOfView * 0.5f); }

int R0GrViewportScreenToWorld(R0GrViewport* v, float x, float y, float depth, UtVector3D* point) {
  const PR_Viewport& p = v->viewport;
  const float t = HalfTan(v), q = v->camera->aspect;
  const UtVector3D local = {((x - p.centerX) * 2.0f / p.width) * t * depth,
                            -(((y - p.centerY) * 2.0f / p.height) * t) * depth / q, depth};
  *point = R0GrTransformPoint(&v->cameraMatrix, local);
  return 0;
}

// A point at or behind the camera has no screen position: 1, with the
// outputs untouched, rather than a division by zero or a mirrored point.
int R0GrViewportWorldToScreenF(R0GrViewport* v, const UtVector3D* point, UtVector3D* result) {
  const UtVector3D local = R0GrTransformPoint(&v->view, *point);
  if (!(local.z > 0)) return 1;
  const PR_Viewport& p = v->viewport;
  const float s = local.z * HalfTan(v);
  result->x = (local.x / s) * p.width * 0.5f + p.centerX;
  result->y = (-local.y / s * v->camera->aspect) * p.height * 0.5f + p.centerY;
  result->z = local.z;
  return 0;
}

int R0GrViewportWorldToScreen(R0GrViewport* v, const UtVector3D* point, int* x, int* y, float* depth) {
  UtVector3D screen;
  if (R0GrViewportWorldToScreenF(v, point, &screen) != 0) return 1;
  *x = int(screen.x);
  *y = int(screen.y);
  if (depth) *depth = screen.z;
  return 0;
}

int R0GrViewportGetPickRay(R0GrViewport* v, float x, float y, R0GrSegment* segment) {
  R0GrViewportScreenToWorld(v, x, y, 0.0f, &segment->start);
  R0GrViewportScreenToWorld(v, x, y, 1000.0f, &segment->end);
  segment->delta = segment->end - segment->start;
  const UtVector3D& d = segment->delta;
  segment->length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
  segment->direction = segment->length > 0.00001f ? d * (1.0f / segment->length) : d;
  return 0;
}

int R0GrViewportGetScreenPlacement(R0GrViewport* v, R0GrMatrix43* matrix, float x, float y, float scale) {
  *matrix = v->cameraMatrix;
  return R0GrViewportScreenToWorld(v, x, y, v->viewport.width * scale, &matrix->position);
}

int R0GrViewportGetProjectedSize(R0GrViewport* v, const UtVector3D* centre, float radius, bool squared) {
  if (!v) v = R0GrGetViewport();
  if (!v) return 0;
  const UtVector3D offset = v->cameraMatrix.up * radius;
  UtVector3D a = *centre, b = *centre;
  a += offset;
  b -= offset;
  int ax = 0, ay = 0, bx = 0, by = 0;
  R0GrViewportWorldToScreen(v, &a, &ax, &ay, nullptr);
  R0GrViewportWorldToScreen(v, &b, &bx, &by, nullptr);
  const float dx = float(ax - bx), dy = float(ay - by), d2 = dx * dx + dy * dy;
  return int(squared ? d2 : sqrtf(d2));
}
