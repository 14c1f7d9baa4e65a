// The geometry family: point classification with its tolerances, the plane
// answers, boxes through their six inward planes, the transform from the
// reference values, and what an MpShape owns.
#include "MpGeometry.h"
#include "MpTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

MpBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  MpBox b;
  b.Set(x0, y0, z0, x1, y1, z1);
  return b;
}

MpSphere Sphere(MpVector3D c, float r) {
  MpSphere s;
  s.Set(&c, r);
  return s;
}

// Points p on the plane satisfy n . p + d = 0, so d is minus the distance along a unit normal:
// normal (0, 1, 0) with d = -1 is y = 1.
MpPlane Plane(MpVector3D n, float d) {
  MpPlane p;
  p.SetNormalDistance(&n, d);
  return p;
}

MpTriangle Triangle(MpVector3D a, MpVector3D b, MpVector3D c) {
  MpTriangle t;
  t.Set(&a, &b, &c);
  return t;
}

MpLine3D Line(MpVector3D a, MpVector3D b) {
  MpLine3D l;
  l.Set(&a, &b);  // b is the delta
  return l;
}

}  // namespace

TEST(MpGeometryTest, PointsAreClassifiedWithTheirTolerances) {
  MpBox box = Box(0, 0, 0, 2, 2, 2);
  MpSphere sphere = Sphere({0, 0, 0}, 2);
  MpPlane plane = Plane({0, 1, 0}, -1);  // y = 1
  MpTriangle triangle = Triangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  MpLine3D line = Line({0, 0, 0}, {1, 1, 1});
  struct Case {
    const MpGeometry* g;
    MpVector3D p;
    int expected;
  } cases[] = {
      {&box, {2, 1, 1}, 1},             // on a face counts as inside
      {&box, {2.001f, 1, 1}, -1},
      {&sphere, {2, 0, 0}, 0},          // at the radius
      {&sphere, {0, 2.000001f, 0}, 0},  // within 0.00001 of the squared radius
      {&sphere, {0, 1.9f, 0}, 1},
      {&sphere, {0, 2.01f, 0}, -1},
      {&plane, {5, 1, 5}, 0},
      {&plane, {0, 1.5f, 0}, 1},
      {&plane, {0, 0.5f, 0}, -1},
      {&triangle, {1, 1, 0}, 1},
      {&triangle, {0, 0, 0}, 1},        // a vertex
      {&triangle, {3, 3, 0}, -1},
      {&triangle, {1, 1, 1}, -1},       // off its plane
      {&line, {1, 1, 1}, 0},            // the end
      {&line, {0.5f, 0.5f, 0.5f}, 0},
      {&line, {2, 2, 2}, -1},
      {&line, {0, 0, 0}, -1},           // the start: a zero offset is not parallel
      {&line, {0.5f, 0.5f, 0.6f}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.g->ClassifyPoint(&c.p), c.expected) << c.g->GetType() << " " << c.p.x << "," << c.p.y << "," << c.p.z;
  }
}

// For corners, 1 and -1 mean one side only, 2 and -2 a majority in front or behind, 3 a tie and 0
// all on the plane. Corners on the plane count for neither side: the even triangle has one in
// front, one behind and one on it, so it ties. A sphere goes by its centre's distance, and one
// that just touches from behind is still -2 rather than -1. A line with ends on both sides gives
// -3.
TEST(MpGeometryTest, PlanesAnswerBySidesAndCounts) {
  MpPlane plane = Plane({0, 1, 0}, 0);  // y = 0, front above
  MpTriangle above = Triangle({0, 1, 0}, {1, 1, 0}, {0, 2, 0});
  MpTriangle flat = Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  MpTriangle twoUp = Triangle({0, 1, 0}, {1, 1, 0}, {0, -1, 0});
  MpTriangle twoDown = Triangle({0, -1, 0}, {1, -1, 0}, {0, 1, 0});
  MpTriangle even = Triangle({0, 1, 0}, {1, -1, 0}, {0, 0, 0});
  MpBox onTop = Box(0, 0, 0, 1, 1, 1);  // four corners on the plane, four in front
  MpBox across = Box(0, -1, 0, 1, 1, 1);
  MpBox below = Box(0, -3, 0, 1, -1, 1);
  MpSphere centred = Sphere({0, 0, 0}, 1);
  MpSphere cutAbove = Sphere({0, 0.5f, 0}, 1);
  MpSphere clearAbove = Sphere({0, 2, 0}, 1);
  MpSphere touchingBelow = Sphere({0, -1, 0}, 1);
  MpSphere clearBelow = Sphere({0, -2, 0}, 1);
  MpLine3D crossing = Line({0, -1, 0}, {0, 2, 0});
  MpLine3D fromThePlane = Line({0, 0, 0}, {0, -1, 0});
  MpLine3D alongIt = Line({0, 0, 0}, {1, 0, 0});
  const std::pair<const MpGeometry*, int> table[] = {
      {&above, 1},       {&flat, 0},          {&twoUp, 2},         {&twoDown, -2},    {&even, 3},
      {&onTop, 1},       {&across, 3},        {&below, -1},        {&centred, 3},     {&cutAbove, 2},
      {&clearAbove, 1},  {&touchingBelow, -2}, {&clearBelow, -1},  {&crossing, -3},   {&fromThePlane, -1},
      {&alongIt, 0},
  };
  for (size_t i = 0; i < sizeof table / sizeof table[0]; i++) {
    EXPECT_EQ(plane.Intersect(table[i].first), table[i].second) << "case " << i;
  }
}

TEST(MpGeometryTest, ABoxTestsOtherGeometryThroughItsInwardPlanes) {
  // A box equal to this one is inside (1), so shared faces do not count as crossing. The plane y =
  // 1 does cut the box and yet gives -1, so for a plane that answer does not mean the two are
  // apart.
  MpBox box = Box(0, 0, 0, 2, 2, 2);
  MpBox same = box, inner = Box(0.5f, 0.5f, 0.5f, 1, 1, 1), apart = Box(5, 5, 5, 6, 6, 6);
  MpBox crossing = Box(1, 1, 1, 3, 3, 3);
  MpSphere inside = Sphere({1, 1, 1}, 0.5f), cutting = Sphere({2, 1, 1}, 0.5f), away = Sphere({9, 1, 1}, 0.5f);
  MpTriangle within = Triangle({0.5f, 0.5f, 1}, {1.5f, 0.5f, 1}, {0.5f, 1.5f, 1});
  MpPlane plane = Plane({0, 1, 0}, -1);
  const std::pair<const MpGeometry*, int> table[] = {
      {&same, 1},    {&inner, 1},   {&apart, -1}, {&crossing, -3}, {&inside, 1},
      {&cutting, -3}, {&away, -1},  {&within, 1}, {&plane, -1},  // planes have no handler
  };
  for (size_t i = 0; i < sizeof table / sizeof table[0]; i++) {
    EXPECT_EQ(box.Intersect(table[i].first), table[i].second) << "case " << i;
  }

  MpPlane planes[6];
  box.GetPlanes(planes);
  MpVector3D middle = {1, 1, 1};
  // The middle of a box of side 2 is 1 from each face, and the positive sign shows that it is in
  // front of all six.
  for (const MpPlane& p : planes) EXPECT_FLOAT_EQ(p.SignedDistance(&middle), 1.0f);  // each faces inwards
}

TEST(MpGeometryTest, BoxAgainstBoxAndSpheresAgainstTheirOthers) {
  MpBox box = Box(0, 0, 0, 2, 2, 2);
  struct Case {
    MpBox other;
    int expected;
  } boxes[] = {
      {Box(3, 0, 0, 4, 2, 2), -1},
      {Box(0.5f, 0.5f, 0.5f, 1, 1, 1), 1},
      {Box(1, 1, 1, 3, 3, 3), -3},
      {Box(-1, -1, -1, 3, 3, 3), -4},  // encloses this one: every corner outside
  };
  // IntersectBox goes by the other box's corners. It keeps -4 for an enclosing box, which has no
  // corner inside this one although the two overlap.
  for (const Case& c : boxes) EXPECT_EQ(box.IntersectBox(&c.other), c.expected);

  MpSphere sphere = Sphere({0, 0, 0}, 2);
  MpSphere touching = Sphere({4, 0, 0}, 2), overlapping = Sphere({3.9f, 0, 0}, 2);
  EXPECT_EQ(sphere.Intersect(&touching), -1);  // touching exactly is apart
  EXPECT_EQ(sphere.Intersect(&overlapping), -3);
  struct Corners {
    MpBox box;
    int expected;
  } corners[] = {
      {Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), 1},
      {Box(5, 5, 5, 6, 6, 6), -1},
      {Box(-1, -1, -1, 1.3f, 1.3f, 1), 2},  // six corners inside, the two at (1.3, 1.3) outside
      {Box(-1, -1, 1, 1, 1, 3), -2},  // four inside, four outside
  };
  for (const Corners& c : corners) EXPECT_EQ(sphere.Intersect(&c.box), c.expected);
  MpTriangle onSurface = Triangle({2, 0, 0}, {0, 2, 0}, {0, 0, 2});
  MpTriangle mixed = Triangle({0, 0, 0}, {1, 0, 0}, {5, 0, 0});
  // Only the vertices count: all three are at the radius, so the answer is 0 although the
  // triangle's middle is well inside the sphere.
  EXPECT_EQ(sphere.Intersect(&onSurface), 0);
  EXPECT_EQ(sphere.Intersect(&mixed), 2);
}

TEST(MpGeometryTest, TransformStartsFromTheReferenceValues) {
  MpMatrix43 turn;
  MpMatrix43RotationY(kPi / 2, &turn);
  turn.translation = {10, 0, 0};
  // A quarter turn about y exchanges the x and z ranges and reverses one of them, so afterwards
  // one coordinate of the stored minimum must exceed that of the maximum.
  MpBox box = Box(1, 0, 0, 2, 1, 1);
  box.Transform(&turn);
  box.Transform(&turn);  // twice: from the reference again, not compounded
  MpVector3D rotatedMin, rotatedMax;
  MpVector3D refMin = {1, 0, 0}, refMax = {2, 1, 1};
  MpMatrix43TransformPoint(&turn, &refMin, &rotatedMin);
  MpMatrix43TransformPoint(&turn, &refMax, &rotatedMax);
  ExpectNear(box.minimum, rotatedMin);
  ExpectNear(box.maximum, rotatedMax);
  // Only the corners turn: a stored minimum may exceed its maximum.
  EXPECT_TRUE(box.minimum.x > box.maximum.x || box.minimum.z > box.maximum.z);

  MpSphere sphere = Sphere({1, 0, 0}, 3);
  sphere.Transform(&turn);
  EXPECT_FLOAT_EQ(sphere.radius, 3);
  // The sphere's centre equals the box's reference minimum, so the point worked out above serves
  // here too.
  ExpectNear(sphere.centre, rotatedMin);

  MpPlane plane = Plane({1, 0, 0}, -1);  // x = 1, through (1, 0, 0)
  plane.Transform(&turn);
  // The plane passed through (1, 0, 0), the sphere's old centre, so the moved centre must lie on
  // the moved plane. A turn about y keeps the plane upright, which is why adding 5 to y stays on
  // it, while adding the normal steps to its front.
  MpVector3D onIt = sphere.centre, inFront = sphere.centre;
  onIt.y += 5;
  inFront += plane.normal;
  EXPECT_EQ(plane.ClassifyPoint(&onIt), 0);
  EXPECT_EQ(plane.ClassifyPoint(&inFront), 1);
}

TEST(MpGeometryTest, AShapeOwnsItsCopiesAndKeepsWhatItHadForAnEmptySource) {
  MpBox box = Box(0, 0, 0, 1, 1, 1);
  MpShape shape(&box);
  ASSERT_EQ(shape.GetType(), MP_GEOMETRY_BOX);
  EXPECT_NE(shape.GetGeometry(), &box);
  EXPECT_TRUE(shape.Owns());

  MpShape empty;
  EXPECT_EQ(empty.GetType(), MP_GEOMETRY_NONE);
  MpGeometry* held = shape.GetGeometry();
  // The same pointer afterwards shows that the box was neither freed nor copied again.
  shape = empty;  // an empty source leaves the geometry in place
  EXPECT_EQ(shape.GetGeometry(), held);

  MpShape copy(shape);
  EXPECT_EQ(copy.GetType(), MP_GEOMETRY_BOX);
  EXPECT_NE(copy.GetGeometry(), held);

  MpTriangle triangle = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  // The call returns 0 even though nothing is held afterwards, and the box the shape had is gone.
  // Callers must check GetType to learn whether a copy was made.
  ASSERT_EQ(copy.SetGeometryCopy(&triangle), 0);
  EXPECT_EQ(copy.GetType(), MP_GEOMETRY_NONE);  // only boxes and spheres are copied

  MpSphere sphere = Sphere({0, 0, 0}, 1);
  MpShape borrowed;
  // The second argument decides ownership. This sphere is a local, so the shape must not own it,
  // and reading its radius after Release checks that it was left alone.
  borrowed.Attach(&sphere, false);
  EXPECT_FALSE(borrowed.Owns());
  borrowed.Release();  // a borrowed geometry is not deleted
  EXPECT_EQ(borrowed.GetGeometry(), nullptr);
  EXPECT_FLOAT_EQ(sphere.radius, 1);
  // Attaching null never makes the shape an owner, even when ownership is asked for.
  borrowed.Attach(nullptr, true);
  EXPECT_FALSE(borrowed.Owns());
}
