// Segments: building and moving them, nearest points, and the plane,
// triangle, sphere, box and oriented-box tests with touching, parallel,
// one-sided and start-inside cases and the contact data each flag asks for.
#include "MpTestSupport.h"
#include "R0GrViewport.h"

#include <cmath>

namespace {

MpSegment Segment(MpVector3D start, MpVector3D end) {
  MpSegment s;
  MpSegmentInit(&s, &start, &end);
  return s;
}

ClTriangle Triangle(MpVector3D a, MpVector3D b, MpVector3D c) {
  ClTriangle t;
  t.vertices[0] = a, t.vertices[1] = b, t.vertices[2] = c;
  MpPlaneEquationFromPoints(&t.plane, &a, &b, &c);
  for (int i = 0; i < 3; i++) {
    MpVector3D edge = t.vertices[(i + 1) % 3] - t.vertices[i], inward;
    MpVector3DCross(&t.plane.normal, &edge, &inward);
    MpPlaneEquationFromNormalPoint(&t.edges[i], &inward, &t.vertices[i]);
  }
  return t;
}

const MpPlaneEquation kGround = {{0, 1, 0}, 0};  // y = 0, front up

// A segment test against a shape with its expected hit, count and the data
// of the first contact and the second contact's point (kNone: unwritten).
struct ContactCase {
  MpVector3D start, end;
  uint32_t flags;
  uint8_t capacity;
  bool hit;
  int count;
  MpVector3D point0, normal0;
  float depth0;
  MpVector3D point1;
};

template <class Shape>
void ExpectContacts(bool (*test)(const MpSegment*, const Shape*, ClContactSet*), const Shape& shape,
                    const ContactCase& c) {
  SCOPED_TRACE(::testing::Message() << "from " << c.start.x << "," << c.start.y << " to " << c.end.x << ","
                                    << c.end.y << " flags " << c.flags);
  MpSegment s = Segment(c.start, c.end);
  Contacts out(c.flags, c.capacity);
  EXPECT_EQ(test(&s, &shape, &out.set), c.hit);
  EXPECT_EQ(out.set.count, c.count);
  ExpectNear(out.records[0].point, c.point0, 1e-4f);
  ExpectNear(out.records[0].normal, c.normal0, 1e-4f);
  EXPECT_NEAR(out.records[0].depth, c.depth0, 1e-4f);
  ExpectNear(out.records[1].point, c.point1, 1e-4f);
}

}  // namespace

TEST(MpSegmentTest, BuildingKeepsEveryField) {
  MpSegment s = Segment({1, 2, 3}, {1, 2, 7});
  ExpectNear(s.delta, {0, 0, 4}, 0);
  ExpectNear(s.direction, {0, 0, 1}, 0);
  EXPECT_EQ(MpSegmentGetLength(&s), 4);
  MpVector3D start = {1, 1, 1}, delta = {-2, 0, 0}, p;
  MpSegmentInitDelta(&s, &start, &delta);
  ExpectNear(s.end, {-1, 1, 1}, 0);
  MpSegmentPointAt(&s, 0.5f, &p);
  ExpectNear(p, {0.5f, 1, 1}, 0);
  MpAabb box;
  MpSegmentGetBounds(&s, &box);
  ExpectNear(box.minimum, {-1, 1, 1}, 0);
  ExpectNear(box.maximum, {1, 1, 1}, 0);

  MpSegment point = Segment({1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(point.length, 0);
  ExpectNear(point.direction, {0, 0, 0}, 0);
  float t = -1;
  EXPECT_FALSE(MpSegmentPlaneIntersect(&point, &kGround, &t, false, false));  // parallel
  MpSegment tiny = Segment({0, 0, 0}, {0.000005f, 0, 0});
  ExpectNear(tiny.direction, tiny.delta, 0);  // too short to normalise
  R0GrSetViewport(nullptr);                    // device tests before may leave one active
  EXPECT_EQ(MpSegmentDebugDraw(&tiny), -1);    // nothing to draw into
}

TEST(MpSegmentTest, TransformMovesTheEndsAndKeepsTheLength) {
  MpSegment s = Segment({1, 0, 0}, {3, 0, 0});
  MpMatrix43 m = Placement(0, 0, -kPi / 2, {1, 1, 1}, {0, 0, 5});  // (1, 0, 0) turns to (0, 1, 0)
  MpSegmentTransform(&s, &m);
  ExpectNear(s.start, {0, 1, 5});
  ExpectNear(s.end, {0, 3, 5});
  ExpectNear(s.delta, {0, 2, 0});
  ExpectNear(s.direction, {0, 1, 0});
  EXPECT_EQ(s.length, 2);
  MpMatrix43 doubling = Placement(0, 0, 0, {2, 2, 2}, {0, 0, 0});
  MpSegmentTransform(&s, &doubling);
  EXPECT_EQ(s.length, 2);  // not measured again, so the direction grows with the scale
  ExpectNear(s.direction, {0, 2, 0});
}

TEST(MpSegmentTest, ClosestPointsClampToTheEnds) {
  MpSegment s = Segment({0, 0, 0}, {4, 0, 0});
  struct Case {
    MpVector3D point, closest;
    int inside;
    float distance;
  } cases[] = {
      {{-2, 3, 0}, {0, 0, 0}, 0, std::sqrt(13.0f)},
      {{2, 0, -3}, {2, 0, 0}, 1, 3},
      {{7, 4, 0}, {4, 0, 0}, 0, 5},
      {{4, 1, 0}, {4, 0, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    MpVector3D out;
    int inside = -1;
    float distance = -1, squared = -1;
    MpSegmentClosestPoint(&s, &c.point, &out, &inside, &distance, &squared);
    ExpectNear(out, c.closest);
    EXPECT_EQ(inside, c.inside);
    EXPECT_FLOAT_EQ(distance, c.distance);
    EXPECT_FLOAT_EQ(squared, c.distance * c.distance);
    distance = -1;
    MpSegmentClosestPoint(&s, &c.point, &out, nullptr, &distance, nullptr);  // the distance alone: not squared
    EXPECT_FLOAT_EQ(distance, c.distance);
  }
  MpVector3D beyond = {9, 1, 0}, out;
  MpLineClosestPoint(&s, &beyond, &out);
  ExpectNear(out, {9, 0, 0});
}

TEST(MpSegmentTest, PlaneIntersectionsClampAndFaceOneWay) {
  struct Case {
    MpVector3D start, end;
    bool clamp, oneSided, hit;
    float t;
  } cases[] = {
      {{0, 4, 0}, {0, 0, 0}, true, true, true, 4},          // t exactly the length
      {{0, 4, 0}, {0, 0.001f, 0}, true, false, false, 4},   // the plane lies just beyond the end
      {{0, 4, 0}, {0, 0.001f, 0}, false, false, true, 4},
      {{0, -1, 0}, {0, 3, 0}, true, true, false, -99},      // starts behind a one-sided plane
      {{0, -1, 0}, {0, 3, 0}, true, false, true, 1},
      {{0, 2, 0}, {0, 6, 0}, false, false, true, -2},       // behind the start
      {{0, 2, 0}, {0, 6, 0}, true, false, false, -2},
      {{0, 2, 0}, {4, 2, 0}, false, false, false, -99},     // parallel
  };
  for (const Case& c : cases) {
    MpSegment s = Segment(c.start, c.end);
    float t = -99;
    EXPECT_EQ(MpSegmentPlaneIntersect(&s, &kGround, &t, c.clamp, c.oneSided), c.hit) << c.start.y << " " << c.end.y;
    EXPECT_NEAR(t, c.t, 1e-3f);
  }
}

TEST(MpSegmentTest, TrianglesAreHitFromTheFrontWithinTheirEdges) {
  ClTriangle tri = Triangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0});  // normal (0, 1, 0)
  ExpectNear(tri.plane.normal, {0, 1, 0});
  // The test is one-sided and clamped; the contact, without 0x10, neither.
  struct Case {
    MpVector3D start, end;
    bool hit, contact;
  } cases[] = {
      {{1, 2, 1}, {1, -2, 1}, true, true},
      {{3, 2, 3}, {3, -2, 3}, false, false},  // beyond the long edge
      {{1, -2, 1}, {1, 2, 1}, false, true},   // from behind
      {{1, 5, 1}, {1, 1, 1}, false, true},    // stops short
  };
  for (const Case& c : cases) {
    MpSegment s = Segment(c.start, c.end);
    float t = -1;
    EXPECT_EQ(MpSegmentTriangleTest(&s, &tri, &t), c.hit) << c.start.x;
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, 2);
    }
    Contacts out(0x6);
    EXPECT_EQ(MpSegmentTriangleContact(&s, &tri, &out.set), c.contact) << c.start.x;
    if (c.contact) {
      ExpectNear(out.records[0].point, {c.start.x, 0, c.start.z});
    }
  }
  MpSegment fromBehind = Segment({1, -2, 1}, {1, -1, 1});
  Contacts oneSided(0x16);
  EXPECT_FALSE(MpSegmentTriangleContact(&fromBehind, &tri, &oneSided.set));
}

TEST(MpSegmentTest, PlaneContactsWriteWhatTheFlagsAskFor) {
  MpSegment s = Segment({0, 3, 0}, {0, -1, 0});
  Contacts none(0);
  EXPECT_TRUE(MpSegmentPlaneContact(&s, &kGround, &none.set));
  EXPECT_EQ(none.set.count, 77);
  ExpectNear(none.records[0].normal, {99, 99, 99}, 0);

  Contacts normalOnly(0x1);
  EXPECT_TRUE(MpSegmentPlaneContact(&s, &kGround, &normalOnly.set));
  ExpectNear(normalOnly.records[0].normal, {0, 1, 0}, 0);
  EXPECT_EQ(normalOnly.set.count, 77);  // the count comes with a point or a depth
  ExpectNear(normalOnly.records[0].point, {99, 99, 99}, 0);

  Contacts full(0x4);
  EXPECT_TRUE(MpSegmentPlaneContact(&s, &kGround, &full.set));
  EXPECT_EQ(full.set.count, 1);
  ExpectNear(full.records[0].point, {0, 0, 0});
  EXPECT_FLOAT_EQ(full.records[0].depth, 1);  // length - t
  MpSegment up = Segment({0, -1, 0}, {0, 3, 0});
  Contacts oneSided(0x14);
  EXPECT_FALSE(MpSegmentPlaneContact(&up, &kGround, &oneSided.set));
  EXPECT_TRUE(MpSegmentPlaneContact(&up, &kGround, nullptr));
}

TEST(MpSegmentTest, SphereEntryMeasuresAlongTheUnboundedRay) {
  MpBoundSphere sphere = {{0, 0, 10}, 2};
  struct Case {
    MpVector3D start, end;
    bool hit;
    float t;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, true, 8},     // the ray reaches past the segment's end
      {{0, 0, 10}, {0, 0, 11}, true, -2},  // from the centre: behind the start
      {{0, 3, 0}, {0, 3, 1}, false, 0},
      {{0, 2, 0}, {0, 2, 1}, true, 10},    // grazing
  };
  for (const Case& c : cases) {
    MpSegment s = Segment(c.start, c.end);
    float t = -99;
    EXPECT_EQ(MpSegmentSphereEntry(&s, &sphere, &t), c.hit);
    EXPECT_NEAR(t, c.t, 1e-4f);
  }
}

TEST(MpSegmentTest, SphereContactsCountEntryAndExitAsAsked) {
  const MpBoundSphere sphere = {{0, 0, 0}, 1};
  const ContactCase cases[] = {
      {{-5, 0, 0}, {5, 0, 0}, 0x7, 2, true, 1, {-1, 0, 0}, {-1, 0, 0}, 6, kNone},
      {{-5, 0, 0}, {5, 0, 0}, 0x17, 2, true, 2, {-1, 0, 0}, {-1, 0, 0}, 6, {1, 0, 0}},
      {{-5, 0, 0}, {5, 0, 0}, 0x17, 1, true, 1, {-1, 0, 0}, {-1, 0, 0}, 6, kNone},
      {{0, 0, 0}, {5, 0, 0}, 0x7, 2, false, 77, kNone, kNone, 99, kNone},         // starts inside
      {{0, 0, 0}, {5, 0, 0}, 0x17, 2, true, 1, {1, 0, 0}, {1, 0, 0}, 4, kNone},   // only the exit
      {{-1, 0, 0}, {5, 0, 0}, 0x7, 2, true, 1, {-1, 0, 0}, {-1, 0, 0}, 6, kNone}, // starts on it
      {{-5, 1, 0}, {5, 1, 0}, 0x7, 2, true, 1, {0, 1, 0}, {0, 1, 0}, 5, kNone},   // touching
      {{-5, 1.5f, 0}, {5, 1.5f, 0}, 0x7, 2, false, 77, kNone, kNone, 99, kNone},
      {{-5, 0, 0}, {-2, 0, 0}, 0x7, 2, false, 77, kNone, kNone, 99, kNone},       // ends short
      {{-5, 0, 0}, {5, 0, 0}, 0x6, 2, true, 1, {-1, 0, 0}, kNone, 6, kNone},      // no normal
      {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, 0x7, 2, false, 77, kNone, kNone, 99, kNone},
      {{-5, 0, 0}, {5, 0, 0}, 0, 2, true, 1, kNone, kNone, 99, kNone},            // counted, no data
  };
  for (const ContactCase& c : cases) ExpectContacts(MpSegmentSphereContacts, sphere, c);
}

TEST(MpSegmentTest, BoxContactsFindTheFacesCrossed) {
  const MpAabb box = {{-1, -1, -1}, {1, 1, 1}};
  const ContactCase cases[] = {
      {{-5, 0, 0}, {5, 0, 0}, 0x4, 2, true, 2, {-1, 0, 0}, {-1, 0, 0}, 4, {1, 0, 0}},  // nearer first
      {{5, 0, 0}, {-5, 0, 0}, 0x4, 2, true, 2, {1, 0, 0}, {1, 0, 0}, 4, {-1, 0, 0}},
      {{-5, 0, 0}, {5, 0, 0}, 0x4, 1, true, 1, {-1, 0, 0}, {-1, 0, 0}, 4, kNone},      // room for the entry
      {{-5, 0, 0}, {5, 0, 0}, 0x4, 0, true, 1, {-1, 0, 0}, {-1, 0, 0}, 4, kNone},      // capacity 0 counts as 1
      {{-5, 0, 0}, {5, 0, 0}, 0x14, 2, true, 1, {-1, 0, 0}, {-1, 0, 0}, 4, kNone},     // one-sided: entry only
      {{-5, 0, 0}, {0, 0, 0}, 0x4, 2, true, 1, {-1, 0, 0}, {-1, 0, 0}, 4, kNone},
      {{0, 0, 0}, {5, 0, 0}, 0x4, 2, false, 77, kNone, kNone, 99, kNone},              // starts inside
      {{0, 0, 0}, {5, 0, 0}, 0x14, 2, false, 77, kNone, kNone, 99, kNone},             // no face in front
      {{-5, 0, 0}, {-9, 0, 0}, 0x4, 2, false, 77, kNone, kNone, 99, kNone},            // heading away
      {{-5, 3, 0}, {5, 3, 0}, 0x4, 2, false, 77, kNone, kNone, 99, kNone},             // passes above
      {{-5, 0, 0}, {-3, 0, 0}, 0x4, 2, false, 77, kNone, kNone, 99, kNone},            // ends short
      // Through the edge x = -1, y = -1: both faces at the same t, the second face first.
      {{-2, -2, 0}, {2, 2, 0}, 0x14, 2, true, 2, {-1, -1, 0}, {0, -1, 0}, 1.4142135f, {-1, -1, 0}},
      {{-5, 0, 0}, {5, 0, 0}, 0, 2, true, 77, kNone, kNone, 99, kNone},                // hit or miss only
  };
  for (const ContactCase& c : cases) ExpectContacts(MpSegmentBoxContacts, box, c);
}

TEST(MpSegmentTest, OrientedBoxContactsComeBackInWorldSpace) {
  // A box long in its own y, turned so that its y runs along the world's -x
  // ... and moved to x = 10: it spans x 8 to 12.
  MpMatrix43 m = Placement(0, 0, kPi / 2, {1, 1, 1}, {10, 0, 0});
  const MpObb box = {{-1, -2, -1}, {1, 2, 1}, &m};
  MpSegment s = Segment({0, 0, 0}, {20, 0, 0});
  Contacts out(0x5, 2);
  EXPECT_TRUE(MpSegmentObbContacts(&s, &box, &out.set));
  EXPECT_EQ(out.set.count, 2);
  ExpectNear(out.records[0].point, {8, 0, 0}, 1e-4f);
  ExpectNear(out.records[0].normal, {-1, 0, 0}, 1e-5f);
  EXPECT_NEAR(out.records[0].depth, 8, 1e-4f);
  ExpectNear(out.records[1].point, {12, 0, 0}, 1e-4f);
  ExpectNear(out.records[1].normal, {1, 0, 0}, 1e-5f);

  Contacts local(0x2, 2);  // neither normals nor points asked back into the world
  EXPECT_TRUE(MpSegmentObbContacts(&s, &box, &local.set));
  ExpectNear(local.records[0].normal, {0, -1, 0}, 1e-5f);
  ExpectNear(local.records[0].point, {0, -2, 0}, 1e-5f);
  MpSegment above = Segment({0, 1.5f, 0}, {20, 1.5f, 0});
  EXPECT_FALSE(MpSegmentObbContacts(&above, &box, &out.set));
}
