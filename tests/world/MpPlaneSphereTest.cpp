// Planes and spheres: building planes, classifying points, spheres and
// boxes around the epsilon, and the sphere-plane, box-plane and
// sphere-sphere contacts with touching and degenerate cases.
#include "MpTestSupport.h"

#include <cmath>

namespace {

// A point is on the plane when normal · p + d is 0 and in front when it is positive, so this is y
// = 0 with its front upwards. A ground at y = 2 would have d = -2.
const MpPlaneEquation kGround = {{0, 1, 0}, 0};

}  // namespace

TEST(MpPlaneTest, PlanesFromPointsNormalsAndEdges) {
  MpPlaneEquation plane;
  MpVector3D p0 = {0, 2, 0}, p1 = {0, 2, 1}, p2 = {1, 2, 0};
  // The normal is (p1 - p0) x (p2 - p0) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping p1 and p2
  // would turn the plane round.
  MpPlaneEquationFromPoints(&plane, &p0, &p1, &p2);
  ExpectNear(plane.normal, {0, 1, 0});
  EXPECT_FLOAT_EQ(plane.d, -2);

  MpVector3D normal = {0, 0, 2}, point = {1, 1, 3};
  // d is taken from the normalised normal: -(1 * 3) = -3. The raw normal of length 2 would give
  // -6.
  MpPlaneEquationFromNormalPoint(&plane, &normal, &point);
  ExpectNear(plane.normal, {0, 0, 1});
  EXPECT_FLOAT_EQ(plane.d, -3);
  MpVector3D zero = {0, 0, 0};
  MpPlaneEquationFromNormalPoint(&plane, &zero, &point);  // stays unnormalised
  ExpectNear(plane.normal, zero, 0);
  EXPECT_EQ(plane.d, 0);
  MpVector3D e1 = {2, 0, 0}, e2 = {0, 3, 0};
  MpPlaneEquationFromEdges(&plane, &e1, &e2, &point);
  ExpectNear(plane.normal, {0, 0, 1});

  // The normal may tilt by 0.002 and still count as equal, while d may differ by 0.000005 but not
  // by 0.0001.
  MpPlaneEquation p = {{0, 1, 0}, -2}, near = {{0, 1, 0.002f}, -2.000005f}, far = {{0, 1, 0}, -2.0001f};
  EXPECT_TRUE(MpPlaneEquationEqual(&p, &near));
  EXPECT_FALSE(MpPlaneEquationEqual(&p, &far));
  MpVector3D q = {3, 5, 7};
  // The point lies 5 - 2 = 3 in front, and that distance along the normal is taken off, in place.
  MpPlaneEquationProjectPoint(&p, &q, &q);
  ExpectNear(q, {3, 2, 7});
}

// For points the band counted as on the plane ends between 0.000005 and 0.00002 on either side.
// For spheres, 1 and -1 mean clear of the plane, 2 and -2 that it is touched or crossed with the
// centre in front or behind, and 0 that the centre is on it.
TEST(MpPlaneTest, PointsAndSpheresAreClassifiedWithTheEpsilon) {
  const MpPlaneEquation plane = {{0, 1, 0}, -2};
  struct PointCase {
    float y;
    int side;
  } points[] = {{2.000005f, 0}, {1.999995f, 0}, {2.00002f, 1}, {1.99998f, -1}, {9, 1}, {-9, -1}};
  for (const PointCase& c : points) {
    MpVector3D p = {5, c.y, -5};
    EXPECT_EQ(MpPlaneEquationClassifyPoint(&plane, &p), c.side) << c.y;
  }
  struct SphereCase {
    float y;
    int side;
  } spheres[] = {{5, 1}, {3, 2}, {2.5f, 2}, {2, 0}, {1.5f, -2}, {1, -2}, {-1, -1}};
  for (const SphereCase& c : spheres) {
    MpBoundSphere s = {{0, c.y, 0}, 1};
    EXPECT_EQ(MpPlaneEquationClassifySphere(&plane, &s), c.side) << c.y;
  }
}

// The codes differ from those for spheres. A box touching from the front is 1, not 2, and a
// crossing box gives 2 or -2 by the side holding its larger part, or 3 when it is split evenly. A
// flat box lying in the plane counts as behind.
TEST(MpPlaneTest, BoxesAreClassifiedByTheirCorners) {
  const MpPlaneEquation diagonal = {{0.70710677f, 0.70710677f, 0}, 0};
  struct Case {
    const MpPlaneEquation& plane;
    MpAabb box;
    int side;
  } cases[] = {
      {kGround, {{0, 0, 0}, {1, 0, 1}}, -1},  // every corner on the plane
      {kGround, {{0, 1, 0}, {1, 2, 1}}, 1},
      {kGround, {{0, 0, 0}, {1, 1, 1}}, 1},   // touching from the front
      {kGround, {{0, -2, 0}, {1, -1, 1}}, -1},
      {kGround, {{0, -1, 0}, {1, 1, 1}}, 3},
      {diagonal, {{-0.5f, -1, -1}, {1.5f, 1, 1}}, 2},
      {diagonal, {{-1.5f, -1, -1}, {0.5f, 1, 1}}, -2},
  };
  for (const Case& c : cases) EXPECT_EQ(MpPlaneEquationClassifyBox(&c.plane, &c.box), c.side) << c.box.minimum.y;

  MpMatrix43 low = Placement(0, 0, 0, {1, 1, 1}, {0, -0.5f, 0}), high = Placement(0, 0, kPi / 4, {1, 1, 1}, {0, 5, 0});
  MpObb box = {{0, 0, 0}, {1, 1, 1}, &low};
  EXPECT_EQ(MpPlaneEquationClassifyObb(&kGround, &box), 3);
  // The box only points at its matrix, so changing the pointer moves it, and the matrix has to
  // outlive the box.
  box.matrix = &high;
  EXPECT_EQ(MpPlaneEquationClassifyObb(&kGround, &box), 1);
}

// Depth is the radius minus the signed distance, so a centre at -3 gives 1 + 3 = 4: a sphere
// wholly behind the plane still hits. A miss must leave all three outputs at their markers.
TEST(MpPlaneTest, SphereContactsReachTheDeepestPoint) {
  struct Case {
    float y;
    bool hit;
    float depth;
  } cases[] = {{0.5f, true, 0.5f}, {1, true, 0}, {1.5f, false, 99}, {-3, true, 4}};
  for (const Case& c : cases) {
    MpBoundSphere s = {{1, c.y, 2}, 1};
    MpVector3D point = kNone, normal = kNone;
    float depth = 99;
    EXPECT_EQ(MpPlaneEquationSphereContact(&kGround, &s, &point, &normal, &depth), c.hit) << c.y;
    EXPECT_FLOAT_EQ(depth, c.depth);
    ExpectNear(point, c.hit ? MpVector3D{1, c.y - 1, 2} : kNone);
    ExpectNear(normal, c.hit ? MpVector3D{0, 1, 0} : kNone);
  }
}

TEST(MpPlaneTest, ABoxOnAPlaneGivesItsDeepestCornerAndItsNeighbours) {
  MpMatrix43 flat = Placement(0, 0, 0, {1, 1, 1}, {0, 0, 0});
  const MpObb resting = {{0, 0, 0}, {2, 1, 3}, &flat};
  struct Case {
    uint8_t capacity;
    int count;
  } cases[] = {{3, 3}, {8, 3}, {2, 2}, {1, 1}, {0, 1}};
  const MpVector3D corners[3] = {{2, 0, 3}, {0, 0, 3}, {2, 0, 0}};
  for (const Case& c : cases) {
    Contacts out(0x7, c.capacity);
    EXPECT_TRUE(MpPlaneEquationBoxContacts(&kGround, &resting, &out.set));
    ASSERT_EQ(out.set.count, c.count);
    for (int i = 0; i < c.count; i++) {
      ExpectNear(out.records[i].point, corners[i]);
      ExpectNear(out.records[i].normal, {0, 1, 0});
      EXPECT_NEAR(out.records[i].depth, 0, 1e-6f);
    }
    // The record after the last one must be untouched, which needs one more record than the count.
    ExpectNear(out.records[c.count].point, kNone, 0);
  }

  // Turned 45 degrees about z and lowered into the plane: the deepest edge
  // runs along z, so its second corner is the only other contact.
  MpMatrix43 tilted = Placement(0, 0, kPi / 4, {1, 1, 1}, {0, 1.2f, 0});
  const MpObb cube = {{-1, -1, -1}, {1, 1, 1}, &tilted};
  Contacts out(0x7, 3);
  EXPECT_TRUE(MpPlaneEquationBoxContacts(&kGround, &cube, &out.set));
  ASSERT_EQ(out.set.count, 2);
  // The lowest edge lies half a diagonal below the centre: 1.2 - 1.414 puts it at y = -0.214.
  const float depth = std::sqrt(2.0f) - 1.2f;
  ExpectNear(out.records[0].point, {0, -depth, 1}, 1e-5f);
  ExpectNear(out.records[1].point, {0, -depth, -1}, 1e-5f);
  EXPECT_NEAR(out.records[0].depth, depth, 1e-5f);
  EXPECT_NEAR(out.records[1].depth, depth, 1e-5f);

  // Deep in a slanted plane: x projects to nothing, y and z tie, and after
  // the x side the walk takes z; each side walked takes its depth off.
  MpMatrix43 centred = Placement(0, 0, 0, {1, 1, 1}, {0, 0, 0});
  const MpObb deep = {{-1, -1, -1}, {1, 1, 1}, &centred};
  const MpPlaneEquation slanted = {{0, 0.70710677f, 0.70710677f}, -0.5f};
  Contacts walk(0x7, 3);
  EXPECT_TRUE(MpPlaneEquationBoxContacts(&slanted, &deep, &walk.set));
  ASSERT_EQ(walk.set.count, 3);
  // The centre is 0.5 behind the plane and the corner another 1.414, about 1.914 in all. Crossing
  // the z side takes off 2 * 0.707, which leaves 0.5 for the third contact.
  const float deepest = std::sqrt(2.0f) + 0.5f;
  ExpectNear(walk.records[0].point, {1, -1, -1});
  ExpectNear(walk.records[1].point, {-1, -1, -1});
  ExpectNear(walk.records[2].point, {1, -1, 1});
  EXPECT_NEAR(walk.records[0].depth, deepest, 1e-5f);
  EXPECT_NEAR(walk.records[1].depth, deepest, 1e-5f);
  EXPECT_NEAR(walk.records[2].depth, 0.5f, 1e-5f);

  MpMatrix43 lifted = Placement(0, 0, kPi / 4, {1, 1, 1}, {0, 1.5f, 0});
  const MpObb above = {{-1, -1, -1}, {1, 1, 1}, &lifted};
  Contacts none(0x7, 3);
  EXPECT_FALSE(MpPlaneEquationBoxContacts(&kGround, &above, &none.set));
  // The lowest edge is 1.5 - 1.414 = 0.086 above the ground. On a miss the count keeps its preset
  // 77, unlike in the sphere test below, where it is set either way.
  EXPECT_EQ(none.set.count, 77);
}

// Depth is the sum of the radii minus the distance. At 1.5 the surfaces lie at x = 1 and x = 0.5,
// giving depth 0.5 and the point 0.75. The flags choose what is written: 0x1 the normal, 0x2 the
// depth, 0x4 the point. With coinciding centres a hit comes with a zero normal, which callers must
// expect.
TEST(MpSphereTest, SpheresTouchAtTheSumOfTheirRadii) {
  const MpBoundSphere a = {{0, 0, 0}, 1};
  struct Case {
    float bx;
    uint32_t flags;
    bool hit;
    MpVector3D normal, point;
    float depth;
  } cases[] = {
      {2, 0x7, true, {-1, 0, 0}, {1, 0, 0}, 0},  // touching
      {2.0001f, 0x7, false, kNone, kNone, 99},
      {1.5f, 0x7, true, {-1, 0, 0}, {0.75f, 0, 0}, 0.5f},  // the middle of the overlap
      {1.5f, 0x1, true, {-1, 0, 0}, kNone, 99},
      {1.5f, 0x4, true, {-1, 0, 0}, {0.75f, 0, 0}, 99},
      {1.5f, 0x2, true, kNone, kNone, 0.5f},
      {1.5f, 0, true, kNone, kNone, 99},
      {-1, 0x3, true, {1, 0, 0}, kNone, 1},  // the normal points from b towards a
      {0, 0x7, true, {0, 0, 0}, {0, 0, 0}, 2},  // one centre: the normal stays zero
  };
  for (const Case& c : cases) {
    MpBoundSphere b = {{c.bx, 0, 0}, 1};
    Contacts out(c.flags);
    EXPECT_EQ(MpBoundSphereIntersect(&a, &b, &out.set), c.hit) << c.bx;
    EXPECT_EQ(out.set.count, 1);  // set at once, hit or not
    ExpectNear(out.records[0].normal, c.normal);
    ExpectNear(out.records[0].point, c.point);
    EXPECT_FLOAT_EQ(out.records[0].depth, c.depth);
  }
  MpBoundSphere b = {{1, 1, 1}, 1};
  // With no contact set only the answer is wanted: the distance is about 1.73, less than 2.
  EXPECT_TRUE(MpBoundSphereIntersect(&a, &b, nullptr));
}

TEST(MpSphereTest, ScalingBoundingAndDrawing) {
  MpBoundSphere s;
  MpVector3D centre = {1, 2, 3}, scale = {2, 3, 4};
  MpBoundSphereSet(&s, &centre, 0.5f);
  MpAabb box;
  MpBoundSphereGetBox(&s, &box);
  ExpectNear(box.minimum, {0.5f, 1.5f, 2.5f});
  ExpectNear(box.maximum, {1.5f, 2.5f, 3.5f});
  MpBoundSphereScale(&s, nullptr);
  ExpectNear(s.centre, centre, 0);
  // The centre is scaled about the origin, component by component, so the sphere moves as well as
  // grows.
  MpBoundSphereScale(&s, &scale);
  ExpectNear(s.centre, {2, 6, 12});
  EXPECT_EQ(s.radius, 1);  // by the x component
  EXPECT_EQ(MpBoundSphereDebugDraw(&s, 1), 0);
}
