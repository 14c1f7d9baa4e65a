// Comparisons of the maths records for the world tests: element by element
// within a tolerance, with the failing element named.
#pragma once
#include "ClContact.h"
#include "MpMatrix33.h"
#include "MpMatrix43.h"
#include "MpMatrix44.h"
#include "MpQuaternion.h"

#include <gtest/gtest.h>

inline constexpr float kPi = 3.14159265f;
inline constexpr MpVector3D kNone = {99, 99, 99};  // the sentinel of unwritten contact fields

// A contact set over its own records, every point, normal and depth the
// sentinel and the count 77, so that what a test leaves unwritten shows.
struct Contacts {
  ClContact records[4];
  ClContactSet set;
  explicit Contacts(uint32_t flags, uint8_t capacity = 4) {
    for (ClContact& c : records) c.point = c.normal = kNone, c.depth = 99;
    set = {flags, capacity, 77, -2, -2, nullptr, records};
  }
};

inline void ExpectNear(const MpVector3D& a, const MpVector3D& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << "x";
  EXPECT_NEAR(a.y, b.y, tolerance) << "y";
  EXPECT_NEAR(a.z, b.z, tolerance) << "z";
}

inline void ExpectNear(const MpQuaternion& a, const MpQuaternion& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << "x";
  EXPECT_NEAR(a.y, b.y, tolerance) << "y";
  EXPECT_NEAR(a.z, b.z, tolerance) << "z";
  EXPECT_NEAR(a.w, b.w, tolerance) << "w";
}

inline void ExpectNear(const MpMatrix33& a, const MpMatrix33& b, float tolerance = 1e-5f) {
  ExpectNear(a.right, b.right, tolerance);
  ExpectNear(a.up, b.up, tolerance);
  ExpectNear(a.at, b.at, tolerance);
}

inline void ExpectNear(const MpMatrix43& a, const MpMatrix43& b, float tolerance = 1e-5f) {
  ExpectNear(a.right, b.right, tolerance);
  ExpectNear(a.up, b.up, tolerance);
  ExpectNear(a.at, b.at, tolerance);
  ExpectNear(a.translation, b.translation, tolerance);
}

inline void ExpectNear(const MpMatrix44& a, const MpMatrix44& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 4; k++) EXPECT_NEAR(a.m[i][k], b.m[i][k], tolerance) << "element " << i << k;
  }
}

// An affine matrix from Euler angles, per-axis scale and a translation.
inline MpMatrix43 Placement(float ax, float ay, float az, MpVector3D scale, MpVector3D translation) {
  MpMatrix43 m, s;
  MpMatrix43FromEulerAngles(ax, ay, az, &m);
  MpMatrix43Scaling(&s, &scale);
  MpMatrix43Multiply(&s, &m, &m);
  m.translation = translation;
  return m;
}
