// Point sets in the geometry family: their own copies of the points, the
// planes and triangles made from them, the plane's and the box's answers
// through the dispatch, a plane's cut of a set, and one box clipped by
// another.
#include "MpPointSet.h"
#include "MpTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Exact: every point these tests expect is exact in single precision. Here,
// beside the vector type, for the comparisons and messages to find them.
static bool operator==(const MpVector3D& a, const MpVector3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
static void PrintTo(const MpVector3D& v, std::ostream* out) { *out << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

namespace {

using Points = std::vector<MpVector3D>;

Points Of(const MpPointSet& set) { return Points(set.points, set.points + set.count); }

void Fill(MpPointSet* set, const Points& points) { ASSERT_EQ(set->Set(points.data(), int32_t(points.size())), 0); }

MpPlane Plane(MpVector3D n, float d) {
  MpPlane p;
  p.SetNormalDistance(&n, d);
  return p;
}

MpBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  MpBox b;
  b.Set(x0, y0, z0, x1, y1, z1);
  return b;
}

}  // namespace

TEST(MpPointSetTest, ASetHoldsItsOwnCopiesAndPlanesAndTrianglesTakeItsFirstThreePoints) {
  Points source = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 1, 2}};
  MpPointSet set;
  EXPECT_EQ(set.GetType(), MP_GEOMETRY_POINT_SET);
  Fill(&set, source);
  source[0] = {9, 9, 9};  // the caller's array is not the set's
  EXPECT_EQ(Of(set), (Points{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 1, 2}}));
  ASSERT_EQ(set.Set(set.points + 1, 2), 0);  // from its own points
  EXPECT_EQ(Of(set), (Points{{2, 0, 0}, {2, 0, 2}}));
  Fill(&set, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 1, 2}});

  MpBox bounds;
  set.GetBounds(&bounds);
  EXPECT_EQ(bounds.minimum, (MpVector3D{0, 0, 0}));
  EXPECT_EQ(bounds.maximum, (MpVector3D{2, 1, 2}));

  MpMatrix43 shift;
  MpMatrix43Identity(&shift);
  shift.translation = {1, 0, 0};
  set.Transform(&shift);
  set.Transform(&shift);  // from the reference points again, not compounded
  EXPECT_EQ(set.points[3], (MpVector3D{1, 1, 2}));
  EXPECT_EQ(set.referencePoints[3], (MpVector3D{0, 1, 2}));

  MpPlane plane;
  MpTriangle triangle;
  ASSERT_EQ(plane.SetFromPointSet(&set), 0);
  ASSERT_EQ(triangle.SetFromPointSet(&set), 0);
  ExpectNear(plane.normal, {0, -1, 0});  // (p1 - p0) x (p2 - p1) of (1,0,0), (3,0,0), (3,0,2)
  EXPECT_EQ(plane.d, 0.0f);
  EXPECT_EQ(triangle.p[2], (MpVector3D{3, 0, 2}));

  MpPointSet two;
  Fill(&two, {{5, 5, 5}, {6, 5, 5}});
  EXPECT_EQ(plane.SetFromPointSet(&two), 1);
  EXPECT_EQ(triangle.SetFromPointSet(&two), 1);
  ExpectNear(plane.normal, {0, -1, 0});  // nothing set
  EXPECT_EQ(triangle.p[0], (MpVector3D{1, 0, 0}));
  Fill(&two, {});
  EXPECT_EQ(two.count, 0);
  EXPECT_EQ(two.points, nullptr);
}

TEST(MpPointSetTest, PlanesCountItsPointsAndBoxesTestItThroughTheirPlanes) {
  const MpPlane plane = Plane({0, 1, 0}, 0);  // y = 0, front above
  const MpBox box = Box(0, 0, 0, 2, 2, 2);
  struct Case {
    const char* name;
    Points points;
    int plane, box;
  } cases[] = {
      // The box's floor has them all on it too and answers 0: not inside.
      {"all on the plane", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 0, -3},
      {"all in front", {{0, 1, 0}, {1, 1, 0}, {1, 2, 1}, {0, 1, 1}}, 1, 1},
      {"all behind", {{0, -1, 0}, {1, -1, 0}, {1, -2, 1}}, -1, -1},
      {"more in front", {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, -1, 1}}, 2, -3},
      {"more behind", {{0, -1, 0}, {1, -1, 0}, {1, 0, 1}, {0, 1, 1}}, -2, -3},
      {"as many each side", {{0, 1, 0}, {1, -1, 0}, {1, 0, 1}, {0, 1, 1}, {0, -1, 1}}, 3, -3},
      {"beyond the box", {{5, 1, 5}, {6, 1, 5}, {6, 1, 6}}, 1, -1},
  };
  for (const Case& c : cases) {
    MpPointSet set;
    Fill(&set, c.points);
    EXPECT_EQ(plane.Intersect(&set), c.plane) << c.name;  // through the dispatch
    EXPECT_EQ(box.Intersect(&set), c.box) << c.name;
  }
}

TEST(MpPointSetTest, APlaneCutsASetIntoItsSidesWithTheCrossingsInBoth) {
  const MpPlane plane = Plane({1, 0, 0}, -1);  // x = 1, front beyond
  struct Case {
    const char* name;
    Points points, front, back;
  } cases[] = {
      {"a square across: the closing edge is not cut",
       {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
       {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}},
      {"points on the plane are in front and a crossing on one is taken once",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
      {"a repeated point is taken once", {{2, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}, {}},
      {"no points", {}, {}, {}},
  };
  for (const Case& c : cases) {
    MpPointSet set, front, back;
    Fill(&set, c.points);
    Fill(&back, {{7, 7, 7}});  // replaced
    ASSERT_EQ(plane.SplitPointSet(&set, &front, &back), 0) << c.name;
    EXPECT_EQ(Of(front), c.front) << c.name;
    EXPECT_EQ(Of(back), c.back) << c.name;
    // Into the set itself: the cut reads all of it before it is replaced.
    ASSERT_EQ(plane.SplitPointSet(&set, &set, &back), 0) << c.name;
    EXPECT_EQ(Of(set), c.front) << c.name;
  }
}

TEST(MpPointSetTest, ABoxClipsAnotherToTheirOverlap) {
  const MpBox box = Box(0, 0, 0, 4, 4, 4);
  const MpBox untouched = Box(9, 9, 9, 9, 9, 9);
  struct Case {
    const char* name;
    MpBox other;
    int result;
    MpBox expected;
  } cases[] = {
      {"inside, touching a face", Box(1, 1, 1, 4, 2, 2), 1, Box(1, 1, 1, 4, 2, 2)},
      {"across a corner", Box(3, 3, 3, 6, 6, 6), -3, Box(3, 3, 3, 4, 4, 4)},
      {"around it", Box(-1, -1, -1, 5, 5, 5), -3, Box(0, 0, 0, 4, 4, 4)},
      {"through one side", Box(-2, 1, 1, 2, 3, 3), -3, Box(0, 1, 1, 2, 3, 3)},
      {"sharing a face only", Box(4, 0, 0, 6, 4, 4), -3, Box(4, 0, 0, 4, 4, 4)},
      {"apart", Box(5, 0, 0, 6, 4, 4), -1, untouched},
  };
  for (const Case& c : cases) {
    MpBox out = untouched;
    EXPECT_EQ(box.Clip(&c.other, &out), c.result) << c.name;
    EXPECT_EQ(out.minimum, c.expected.minimum) << c.name;
    EXPECT_EQ(out.maximum, c.expected.maximum) << c.name;
    EXPECT_EQ(out.referenceMaximum, c.expected.referenceMaximum) << c.name;
  }
}
