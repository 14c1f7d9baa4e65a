// Small geometry utilities.
#include "MpGeometryUtil.h"

#include <cmath>
#include <cstdint>

// Compares two vectors for parallelism one axis at a time, rounds a float product to an int
// without leaving its range, and turns a 2D point, with both public parallel tests copying their
// components into arrays for one shared loop.
static constexpr float kEpsilon = 0.00001f;

// The parallel test over n components.
static bool Parallel(const float* a, const float* b, int n) {
  for (int axis = 0; axis < n; axis++) {
    bool aZero = std::fabs(a[axis]) < kEpsilon, bZero = std::fabs(b[axis]) <= kEpsilon;
    if (aZero && bZero) continue;
    if (aZero != bZero) return false;
    float k = a[axis] / b[axis];
    // Every component is checked against the one factor, also those already passed: (2, 4) against
    // (1, 3) gives k = 2, and 4 - 6 fails.
    for (int other = 0; other < n; other++) {
      if (std::fabs(a[other] - k * b[other]) >= kEpsilon) return false;
    }
    return true;
  }
  return true;  // both (near) zero
}

bool CHR_VectorsParallel(const MpVector3D* a, const MpVector3D* b) {
  const float va[3] = {a->x, a->y, a->z}, vb[3] = {b->x, b->y, b->z};
  return Parallel(va, vb, 3);
}

bool CHR_VectorsParallel2D(const MpVector2D* a, const MpVector2D* b) {
  const float va[2] = {a->x, a->y}, vb[2] = {b->x, b->y};
  return Parallel(va, vb, 2);
}

int R0ReturnZero() { return 0; }

// A product that is no number is 0, one beyond the integers their nearest end.
int MpRoundProduct(float a, float b) {
  float p = a * b;
  if (std::isnan(p)) return 0;
  if (p >= 2147483648.0f) return INT32_MAX;
  if (p < -2147483648.0f) return INT32_MIN;
  // The limits above keep this cast defined. A fraction of exactly one half is dropped: 2.5 gives
  // 2, -2.6 gives -3.
  int whole = int(p);
  float fraction = p - float(whole);
  if (fraction > 0.5f) return whole + 1;
  if (fraction < -0.5f) return whole - 1;
  return whole;
}

int MpRotatePoint2D(const MpVector2D* point, const MpVector2D* centre, float angle, MpVector2D* out) {
  float c = std::cos(angle), s = std::sin(angle);
  float x = point->x - centre->x, y = point->y - centre->y;
  // Built in a local before the write, so out may be point or centre.
  MpVector2D r = {centre->x + x * c - y * s, centre->y + x * s + y * c};
  *out = r;
  return 0;
}
