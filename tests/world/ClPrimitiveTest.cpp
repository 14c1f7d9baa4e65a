// Primitive and triangle tests: box against box and sphere, oriented boxes,
// the triangle's point, sphere, swept-sphere (face, edge and vertex) and box
// tests, and the small box and geometry helpers.
#include "ClPrimitive.h"
#include "MpGeometryUtil.h"
#include "MpTestSupport.h"

#include <cmath>
#include <random>

namespace {

// The vertex order picks the facing. The normal follows (b - a) x (c - a), so for kFloor (0, 0, 4)
// x (4, 0, 0) = (0, 16, 0) gives +y. Swapping two vertices turns the triangle over, and the
// one-sided sweeps then answer differently.
ClTriangle Triangle(MpVector3D a, MpVector3D b, MpVector3D c) {
  ClTriangle t;
  ClTriangleInit(&t, &a, &b, &c);
  return t;
}

// Normal (0, 1, 0); edge 0 along z at x = 0, edge 2 along x at z = 0.
const ClTriangle kFloor = Triangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0});

MpSegment Path(MpVector3D start, MpVector3D end) {
  MpSegment s;
  MpSegmentInit(&s, &start, &end);
  return s;
}

TEST(ClTriangle, InitFacesItsEdgePlanesInwards) {
  ExpectNear(kFloor.plane.normal, {0, 1, 0});
  EXPECT_FLOAT_EQ(kFloor.plane.d, 0.0f);
  // This point lies 1 from the edges at x = 0 and z = 0, and its x + z = 2 is short of the slanted
  // edge's 4, so each edge plane must give a value clearly above zero.
  MpVector3D inside = {1, 0, 1};
  for (const MpPlaneEquation& e : kFloor.edges) EXPECT_GT(MpVector3DDot(&e.normal, &inside) + e.d, 0.0f);
}

// x = -0.000005 is within the tolerance and -0.00002 is past it. A corner counts as inside, while
// (3, 0, 3) fails on the slanted edge because 3 + 3 is more than 4.
TEST(ClTriangle, PointInsideAllowsOneHundredThousandthOutside) {
  struct Case {
    MpVector3D p;
    int inside;
  } cases[] = {
      {{1, 0, 1}, 1}, {{-0.000005f, 0, 1}, 1}, {{-0.00002f, 0, 1}, 0}, {{0, 0, 0}, 1}, {{3, 0, 3}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClTrianglePointInside(&kFloor, &c.p), c.inside) << c.p.x << " " << c.p.z;
}

// A result of 1 means the nearest point lies between an edge's ends, which are then written to a
// and b: (-1, 0, 2) drops onto edge 0 at z = 2. A result of 0 means a corner, and there the two
// end pointers may be null.
TEST(ClTriangle, ClosestEdgePointTellsEdgeFromCorner) {
  MpVector3D q, a, b;
  MpVector3D side = {-1, 0, 2};
  EXPECT_EQ(ClTriangleClosestEdgePoint(&kFloor, &side, &q, &a, &b), 1);
  ExpectNear(q, {0, 0, 2});
  ExpectNear(a, {0, 0, 0});
  ExpectNear(b, {0, 0, 4});
  MpVector3D corner = {-1, 0, -1};
  EXPECT_EQ(ClTriangleClosestEdgePoint(&kFloor, &corner, &q, nullptr, nullptr), 0);
  ExpectNear(q, {0, 0, 0});
}

TEST(ClTriangle, SphereTestIsTwoSidedAndSweepIsNot) {
  struct Case {
    MpVector3D centre;
    float radius;
    bool hit;
    MpVector3D point;
  } cases[] = {
      {{1, 0.5f, 1}, 1, true, {1, 0, 1}},
      {{1, -0.5f, 1}, 1, true, {1, 0, 1}},  // behind the plane
      {{1, 1.5f, 1}, 1, false, {}},
      {{-0.5f, 0, 2}, 1, true, {0, 0, 2}},  // beside an edge
      {{-1.5f, 0, 2}, 1, false, {}},
  };
  for (const Case& c : cases) {
    MpBoundSphere s = {c.centre, c.radius};
    MpVector3D p, n;
    float depth;
    ASSERT_EQ(ClTriangleSphereContact(&kFloor, &s, &p, &n, &depth), c.hit) << c.centre.x << " " << c.centre.y;
    if (!c.hit) continue;
    ExpectNear(p, c.point);
    // Depth is the radius less the distance from the centre to the contact point, whichever side
    // the centre is on: 0.5 above or below the plane gives 1 - 0.5 = 0.5.
    EXPECT_NEAR(depth, c.radius - MpVector3DDistance(&c.centre, &c.point), 1e-5f);
  }
  // The still test above hits with this very start, 0.5 behind the plane. The sweep must refuse it
  // although the sphere overlaps the triangle from the beginning.
  MpSegment fromBehind = Path({1, -0.5f, 1}, {1, -3, 1});
  MpVector3D centre, normal;
  float distance;
  EXPECT_FALSE(ClTriangleSweepSphere(&kFloor, &fromBehind, 1, &centre, &distance, &normal));
}

TEST(ClTriangle, SweepSphereFaceEdgeAndVertexCases) {
  // Heights of a radius 1 sphere's centre when it first touches. Beside the edge by 0.5 it is
  // sqrt(1 - 0.25) = 0.866; off the corner by 0.5 in x and z it is sqrt(1 - 0.25 - 0.25) = 0.707.
  // The expected normals run from the touched point to the centre, so with radius 1 they are
  // already unit length.
  const float edgeHeight = std::sqrt(0.75f), vertexHeight = std::sqrt(0.5f);
  struct Case {
    const char* name;
    MpVector3D start, end;
    bool hit;
    float distance;
    MpVector3D normal;
  } cases[] = {
      {"face", {1, 3, 1}, {1, -3, 1}, true, 2, {0, 1, 0}},
      {"edge", {-0.5f, 3, 2}, {-0.5f, -3, 2}, true, 3 - edgeHeight, {-0.5f, edgeHeight, 0}},
      {"vertex", {-0.5f, 3, -0.5f}, {-0.5f, -3, -0.5f}, true, 3 - vertexHeight, {-0.5f, vertexHeight, -0.5f}},
      {"overlap at the start", {1, 0.5f, 1}, {1, -3, 1}, true, -0.5f, {0, 1, 0}},
      {"past the edge", {-1.5f, 3, 2}, {-1.5f, -3, 2}, false, 0, {}},
      {"from the plane", {1, 0, 1}, {1, 3, 1}, false, 0, {}},
      {"moving away", {1, 3, 1}, {1, 6, 1}, false, 0, {}},
      {"too short", {1, 5, 1}, {1, 3, 1}, false, 0, {}},
  };
  for (const Case& c : cases) {
    MpSegment path = Path(c.start, c.end);
    MpVector3D centre, normal;
    float distance;
    ASSERT_EQ(ClTriangleSweepSphere(&kFloor, &path, 1, &centre, &distance, &normal), c.hit) << c.name;
    // A miss carries no expected centre, distance or normal, so only the return value is checked
    // for it.
    if (!c.hit) continue;
    EXPECT_NEAR(distance, c.distance, 1e-5f) << c.name;
    ExpectNear(normal, c.normal);
    MpVector3D expected;
    // A sphere that overlaps at the start reports a negative distance, 0.5 - 1 = -0.5, but its
    // centre is not moved back along the path. Clamping to zero therefore expects the start
    // itself.
    MpSegmentPointAt(&path, std::max(distance, 0.0f), &expected);
    ExpectNear(centre, expected);
  }
}

// A cube of side 1 centred on its matrix's translation.
struct Cube {
  MpMatrix43 matrix;
  MpObb box;
  explicit Cube(MpVector3D at, MpVector3D angles = {0, 0, 0}) {
    matrix = Placement(angles.x, angles.y, angles.z, {1, 1, 1}, at);
    // The box points at this object's own matrix, so a Cube must stay where it was built: a copy's
    // box would still refer to the first cube's matrix. Changing the matrix later moves the box
    // with it.
    box = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, &matrix};
  }
};

TEST(ClTriangle, BoxTestStillAndMoving) {
  // The long edge runs along x + z = 0, right under a cube at the origin. Three of the cube's
  // bottom corners lie on or within it and the one at (0.5, 0.5) lies past it, which matches the
  // three contacts expected of the still cases.
  const ClTriangle ground = Triangle({-10, 0, -10}, {-10, 0, 10}, {10, 0, -10});
  struct Case {
    const char* name;
    MpVector3D at, motion;
    bool hit;
    int count;
    float sweep;
  } cases[] = {
      {"still, reaching in", {0, 0.4f, 0}, {0, 0, 0}, true, 3, 0},
      {"still, above", {0, 0.6f, 0}, {0, 0, 0}, false, 0, 0},
      {"a motion below the threshold is still", {0, 0.4f, 0}, {0, -0.000001f, 0}, true, 3, 0},
      {"falling onto it", {0, 2, 0}, {0, -3, 0}, true, 1, 1.5f},
      {"falling short", {0, 2, 0}, {0, -1, 0}, false, 0, 0},
      {"sliding beside it", {50, 0.4f, 0}, {5, 0, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    Cube cube(c.at);
    Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT);
    out.set.count = 0;
    // Only an exactly zero motion is passed as null. The 0.000001 motion goes in as a real vector,
    // so that row checks the test's own threshold for treating it as still.
    bool still = MpVector3DLength(&c.motion) == 0.0f;
    ASSERT_EQ(ClTriangleBoxTest(&ground, &cube.box, still ? nullptr : &c.motion, &out.set), c.hit) << c.name;
    if (!c.hit) continue;
    EXPECT_EQ(out.set.count, c.count) << c.name;
    ExpectNear(out.records[0].normal, {0, 1, 0});
    // In this table a count of 1 marks the moving hit. The cube's underside starts at 1.5, so it
    // travels 1.5 of its 3 and stops with its centre at 0.5; the reported point is the triangle's
    // centroid, x = (-10 - 10 + 10) / 3. Still hits are judged by depth instead: the underside at
    // 0.4 - 0.5 = -0.1 gives 0.1.
    if (c.count == 1) {
      EXPECT_NEAR(out.records[0].sweep, c.sweep, 1e-5f) << c.name;
      ExpectNear(out.records[0].sphereCentre, {0, 2 - c.sweep, 0});
      ExpectNear(out.records[0].point, {-10.0f / 3.0f, 0, -10.0f / 3.0f});
    } else {
      EXPECT_NEAR(out.records[0].depth, 0.1f, 1e-5f) << c.name;
    }
  }
}

TEST(ClPrimitive, AabbAabbCountsOneAndTouchingHits) {
  const MpAabb a = {{0, 0, 0}, {1, 1, 1}};
  struct Case {
    MpAabb b;
    int hit;
  } cases[] = {{{{1, 0, 0}, {2, 1, 1}}, 1}, {{{0.5f, 0.5f, 0.5f}, {3, 3, 3}}, 1}, {{{1.1f, 0, 0}, {2, 1, 1}}, 0}};
  for (const Case& c : cases) {
    Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_POINT);
    EXPECT_EQ(ClAabbAabbTest(&a, &c.b, &out.set), c.hit);
    // The count is 1 for the miss too, and no point is given although the flags ask for one, so
    // only the return value tells whether the boxes met.
    EXPECT_EQ(out.set.count, 1);
    ExpectNear(out.records[0].point, kNone);
  }
}

// Outside, the normal runs from the nearest box point to the centre and the depth is the radius
// less that distance; a depth of 0 still hits. Inside, the point is the centre itself, the normal
// follows the axis with the largest offset, and the depth adds the way out to the radius: from z =
// -0.5 the face is 0.5 away, so 0.5 + 0.5 = 1.
TEST(ClPrimitive, SphereAabbInsideOnFaceAndOutside) {
  const MpAabb box = {{-1, -1, -1}, {1, 1, 1}};
  const uint32_t all = CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT;
  struct Case {
    const char* name;
    MpVector3D centre;
    float radius;
    uint32_t flags;
    int hit;
    MpVector3D point, normal;
    float depth;
  } cases[] = {
      {"centre on a face", {1, 0, 0}, 0.5f, all, 1, {1, 0, 0}, {1, 0, 0}, 0.5f},
      {"inside, largest offset on -z", {0.2f, 0.1f, -0.5f}, 0.5f, all, 1, {0.2f, 0.1f, -0.5f}, {0, 0, -1}, 1.0f},
      {"inside, tie goes to x", {0.5f, 0.5f, 0}, 0.25f, all, 1, {0.5f, 0.5f, 0}, {1, 0, 0}, 0.75f},
      {"inside, no data asked", {0, 0, 0}, 1, 0, 1, kNone, kNone, 99},
      {"radius 2 at distance 2", {3, 0, 0}, 2, all, 1, {1, 0, 0}, {1, 0, 0}, 0},
      {"radius 1.9 at distance 2", {3, 0, 0}, 1.9f, all, 0, kNone, kNone, 99},
      {"near a corner", {2, 2, 1}, 1.5f, all, 1, {1, 1, 1}, {0.70710677f, 0.70710677f, 0}, 1.5f - std::sqrt(2.0f)},
  };
  for (const Case& c : cases) {
    Contacts out(c.flags);
    MpBoundSphere s = {c.centre, c.radius};
    ASSERT_EQ(ClSphereAabbTest(&box, &s, &out.set), c.hit) << c.name;
    EXPECT_EQ(out.set.count, 1) << c.name;
    ExpectNear(out.records[0].point, c.point);
    ExpectNear(out.records[0].normal, c.normal);
    EXPECT_NEAR(out.records[0].depth, c.depth, 1e-5f) << c.name;
  }
}

TEST(ClPrimitive, SphereObbWorksInTheBoxSpaceAndAnswersInTheWorld) {
  // A quarter turn maps the cube onto itself, so the world answer is easy to state: the face at z
  // = 0.5 is 0.25 from the centre, leaving a depth of 0.5 - 0.25. An answer left in box space
  // would show a point near the origin and a normal along x.
  Cube cube({10, 0, 0}, {0, kPi / 2, 0});
  MpBoundSphere s = {{10, 0, 0.75f}, 0.5f};
  Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT);
  ASSERT_EQ(ClSphereObbTest(&cube.box, &s, &out.set), 1);
  ExpectNear(out.records[0].point, {10, 0, 0.5f});
  ExpectNear(out.records[0].normal, {0, 0, 1});
  EXPECT_NEAR(out.records[0].depth, 0.25f, 1e-5f);
  s.centre.z = 1.1f;
  EXPECT_EQ(ClSphereObbTest(&cube.box, &s, &out.set), 0);
}

TEST(ClPrimitive, ObbObbFaceContactsAreClippedAndCapped) {
  Cube a({0, 0, 0}), b({0.9f, 0, 0});
  for (uint8_t capacity : {uint8_t(8), uint8_t(2), uint8_t(0)}) {
    ClContact records[8];
    ClContactSet set = {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, capacity, 0, -1, -1, nullptr, records};
    ASSERT_EQ(ClObbObbTest(&a.box, &b.box, &set), 1);
    // Capacity limits the contacts, but a capacity of 0 still yields one, so the record array
    // needs room for at least one entry. With ample room this face pair gives three.
    EXPECT_EQ(set.count, capacity == 8 ? 3 : capacity == 2 ? 2 : 1);
    for (int k = 0; k < set.count; k++) {
      ExpectNear(records[k].normal, {-1, 0, 0});
      EXPECT_NEAR(records[k].depth, 0.1f, 1e-5f);
      // The second cube's near face is at 0.9 - 0.5 = 0.4, which is 0.1 inside the first cube's
      // face at 0.5; the normal points from the second cube towards the first.
      EXPECT_NEAR(records[k].point.x, 0.4f, 1e-5f);
      EXPECT_NEAR(std::fabs(records[k].point.y), 0.5f, 1e-5f);
    }
  }
  Cube apart({1.1f, 0, 0});
  // A null set asks only for the yes or no answer.
  EXPECT_EQ(ClObbObbTest(&a.box, &apart.box, nullptr), 0);
  MpAabb plain = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  EXPECT_EQ(ClAabbObbTest(&plain, &b.box, nullptr), 1);
}

// Turned boxes: near ones always touch, far ones never, and every contact
// point lies in both boxes (widened by its depth).
TEST(ClPrimitive, ObbObbContactsLieInBothBoxes) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(-kPi, kPi), offset(-1.6f, 1.6f);
  int hits = 0;
  for (int i = 0; i < 300; i++) {
    Cube a({0, 0, 0}, {angle(random), angle(random), angle(random)});
    Cube b({offset(random), offset(random), offset(random)}, {angle(random), angle(random), angle(random)});
    ClContact records[3];
    ClContactSet set = {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, 3, 0, -1, -1, nullptr, records};
    int hit = ClObbObbTest(&a.box, &b.box, &set);
    float distance = MpVector3DLength(&b.matrix.translation);
    // Each cube holds a sphere of radius 0.5, so centres closer than 1 must touch. Each also fits
    // in a sphere of radius sqrt(3) / 2, so centres further apart than sqrt(3) cannot. Between the
    // two limits either answer is accepted.
    EXPECT_TRUE(distance >= 1.0f || hit) << i;
    EXPECT_TRUE(distance <= std::sqrt(3.0f) || !hit) << i;
    if (!hit) continue;
    hits++;
    for (int k = 0; k < set.count; k++) {
      EXPECT_GE(records[k].depth, 0.0f);
      EXPECT_NEAR(MpVector3DLength(&records[k].normal), 1.0f, 1e-4f);
      for (const Cube* c : {&a, &b}) {
        MpMatrix43 inverse;
        MpMatrix43InvertRigid(&c->matrix, &inverse);
        MpVector3D local;
        MpMatrix43TransformPoint(&inverse, &records[k].point, &local);
        // A contact on one box's surface may stick out of the other by up to the depth, so a depth
        // of 0.1 allows 0.601 from the centre; the last 0.001 absorbs rounding.
        float reach = 0.5f + records[k].depth + 1e-3f;
        EXPECT_TRUE(std::fabs(local.x) <= reach && std::fabs(local.y) <= reach && std::fabs(local.z) <= reach) << i;
      }
    }
  }
  // Misses skip the contact checks, so without enough hits the loop would prove little.
  EXPECT_GT(hits, 50);
}

TEST(ClBox, EmptyWidenClassifyContainAndScale) {
  MpAabb box;
  MpAabbSetEmpty(&box);
  // The empty box is inside out, which makes the first added point become both its minimum and its
  // maximum. This holds for coordinates within 99999 of zero.
  EXPECT_FLOAT_EQ(box.minimum.x, 99999.0f);
  EXPECT_FLOAT_EQ(box.maximum.x, -99999.0f);
  MpVector3D p = {1, 2, 3}, q = {-1, 5, 0};
  MpAabbAddPoint(&box, &p);
  ExpectNear(box.minimum, p);
  ExpectNear(box.maximum, p);
  MpAabbAddPoint(&box, &q);
  ExpectNear(box.minimum, {-1, 2, 0});
  ExpectNear(box.maximum, {1, 5, 3});

  const MpAabb unit = {{0, 0, 0}, {4, 4, 4}};
  struct Case {
    MpAabb other;
    int classify;
  } cases[] = {{{{5, 0, 0}, {6, 1, 1}}, -1}, {{{1, 1, 1}, {2, 2, 2}}, 1}, {{{0, 1, 1}, {2, 2, 2}}, -3}, {{{4, 0, 0}, {5, 1, 1}}, -3}};
  // Inside (1) is strict: a box sharing a face from within gives -3, as does one touching from
  // outside. Points and spheres below differ, since a point on a face gives 1 and a sphere that
  // merely touches also gives 1.
  for (const Case& c : cases) EXPECT_EQ(MpAabbClassify(&unit, &c.other), c.classify);
  MpVector3D onFace = {4, 2, 2}, outside = {4.5f, 2, 2};
  EXPECT_EQ(ClAabbContainsPoint(&unit, &onFace), 1);
  EXPECT_EQ(ClAabbContainsPoint(&unit, &outside), -1);
  MpBoundSphere touching = {{5, 2, 2}, 1}, apart = {{5.5f, 2, 2}, 1};
  EXPECT_EQ(MpAabbClassifySphere(&unit, &touching), 1);
  EXPECT_EQ(MpAabbClassifySphere(&unit, &apart), -1);

  const MpAabb slab = {{1, -1, 0}, {3, 2, 1}};
  MpVector3D scale = {-2, 1, 0.5f};
  MpAabb scaled;
  // A negative factor swaps the ends: x from 1 to 3 times -2 gives -2 and -6, which must be stored
  // in order as -6 to -2.
  MpAabbScale(&slab, &scale, &scaled);
  ExpectNear(scaled.minimum, {-6, -1, 0});
  ExpectNear(scaled.maximum, {-2, 2, 0.5f});

  MpVector3D centre;
  float radius;
  MpAabbGetExtentSphere(&slab, &centre, &radius);
  ExpectNear(centre, {2, 0.5f, 0.5f});
  // Half the longest side, 3 / 2, and not half the diagonal, so the sphere does not reach the
  // box's corners.
  EXPECT_FLOAT_EQ(radius, 1.5f);
}

TEST(ClGeometryUtil, WeightsCentroidParallelAndRounding) {
  const ClTriangle t = Triangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0});
  MpVector3D p = {1, 0, 2};
  float w[3];
  ASSERT_EQ(ClTriangleBarycentric(&t, &p, w), 0);
  // The weights follow the vertex order. Here they are 0.25, 0.5 and 0.25, so feeding in the
  // vertices' x values gives 0.25 x 4 = 1 and their z values 0.5 x 4 = 2, the point again.
  EXPECT_NEAR(ClTriangleInterpolate(w, 0, 0, 4), p.x, 1e-5f);
  EXPECT_NEAR(ClTriangleInterpolate(w, 0, 4, 0), p.z, 1e-5f);
  const ClTriangle sliver = Triangle({0, 0, 0}, {0, 0, 0.01f}, {0.001f, 0, 0});  // area 0.000005
  float untouched[3] = {7, 7, 7};
  // A triangle this small is refused with 1, and the caller's weights stay as they were.
  EXPECT_EQ(ClTriangleBarycentric(&sliver, &p, untouched), 1);
  EXPECT_EQ(untouched[0], 7.0f);

  MpVector3D a = {1, 0, 0}, zero = {0, 0, 0}, g;
  ClTriangleCentroid(&a, &zero, &zero, &g);
  EXPECT_EQ(g.x, 0.33333334f);

  struct Parallel {
    MpVector3D a, b;
    bool parallel;
  } pairs[] = {{{2, 4, 6}, {1, 2, 3}, true}, {{0, 1, 0}, {1, 0, 0}, false}, {{0, 1, 0}, {0, 2, 0}, true},
               {{1, 1, 1}, {0, 0, 0}, false}, {{1, 2, 3}, {1, 2, 4}, false}};
  // A zero vector is parallel to nothing here, while zero components shared by both vectors do not
  // stop a match.
  for (const Parallel& c : pairs) EXPECT_EQ(CHR_VectorsParallel(&c.a, &c.b), c.parallel) << c.a.x << c.a.y << c.a.z;

  // The half in 2.5 goes down to 2. NaN becomes 0, and products outside the 32-bit range stop at
  // its ends instead of wrapping.
  EXPECT_EQ(MpRoundProduct(2.5f, 1), 2);
  EXPECT_EQ(MpRoundProduct(1.3f, 2), 3);
  EXPECT_EQ(MpRoundProduct(-2.6f, 1), -3);
  EXPECT_EQ(MpRoundProduct(NAN, 100000), 0);
  EXPECT_EQ(MpRoundProduct(1e30f, 100000), INT32_MAX);
  EXPECT_EQ(MpRoundProduct(-INFINITY, 1), INT32_MIN);
  MpVector2D point = {2, 1}, centre = {1, 1}, turned;
  // The offset (1, 0) from the centre turns to (0, 1), so positive angles go from x towards y.
  MpRotatePoint2D(&point, &centre, kPi / 2, &turned);
  EXPECT_NEAR(turned.x, 1, 1e-5f);
  EXPECT_NEAR(turned.y, 2, 1e-5f);
}

}  // namespace
