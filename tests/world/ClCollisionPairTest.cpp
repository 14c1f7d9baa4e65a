// The shape-level tests: the pair table and its flips, part lists, scaled
// spheres, the stepped sweep and the sweep against a mesh, and rays.
#include "ClCollisionManager.h"
#include "MpTestSupport.h"
#include "R0Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// An owned shape, shared by its copies.
struct Shape {
  std::shared_ptr<ClCollisionShape> owner{ClCollisionShapeCreate(), ClCollisionShapeFree};
  ClCollisionShape* s = owner.get();
  Shape& Sphere(MpVector3D c, float r, int key = -1) {
    ClCollisionShapeSetSphere(s, &c, r, key);
    return *this;
  }
  Shape& Box(MpVector3D lo, MpVector3D hi, int key = -1, bool oriented = false) {
    ClCollisionShapeSetBox(s, &lo, &hi, key, oriented);
    return *this;
  }
  Shape& Ellipsoid(MpVector3D c, float r, float r2) {
    ClCollisionShapeSetEllipsoid(s, &c, r, r2, -1);
    return *this;
  }
};

MpMatrix43 At(float x, float y = 0, float z = 0) {
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  m.translation = {x, y, z};
  return m;
}

// The keys the part callback was handed, in order.
std::vector<int> g_reported;

class PairTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_reported.clear();
    ClCollisionManager::SetPartTestCallback([](ClContactSet* set) {
      g_reported.push_back(set->otherPart);
      return 0;
    });
  }
  void TearDown() override { ClCollisionManager::SetPartTestCallback(nullptr); }
  static uint32_t Test(const Shape& a, const MpMatrix43& ma, const Shape& b, const MpMatrix43& mb, ClContactSet* set,
                       const MpVector3D* scaleA = nullptr) {
    return ClCollisionShapeTestShape(a.s, &ma, scaleA, b.s, &mb, nullptr, set);
  }
};

// A wall in the plane x = 5, facing -x, as a tree mesh.
Shape Wall() {
  Shape wall;
  const MpVector3D v[4] = {{5, -10, -10}, {5, -10, 10}, {5, 10, -10}, {5, 10, 10}};
  const ClAabbTreeInputTriangle t[2] = {{{0, 1, 2}, 7}, {{3, 2, 1}, 7}};
  EXPECT_EQ(ClCollisionShapeBuildTree(wall.s, v, 4, t, 2, CL_TREE_OCTREE, 2, 4), 0);
  return wall;
}

const uint32_t kWhole = ClCollisionPartCode(-1, -1);

}  // namespace

TEST_F(PairTest, WholeShapesMeetThroughThePairTable) {
  Contacts touching(0);
  EXPECT_EQ(Test(Shape().Box({0, 0, 0}, {1, 1, 1}), At(0), Shape().Box({0, 0, 0}, {1, 1, 1}), At(1), &touching.set),
            kWhole);
  EXPECT_EQ(touching.set.count, 1);
  ExpectNear(touching.records[0].point, kNone, 0);  // hit or miss only: no data

  struct Case {
    const char* what;
    Shape a, b;
    float bx;
    uint32_t expected;
  } cases[] = {
      {"sphere, sphere", Shape().Sphere({0, 0, 0}, 1), Shape().Sphere({0, 0, 0}, 1), 1.9f, kWhole},
      {"sphere, sphere apart", Shape().Sphere({0, 0, 0}, 1), Shape().Sphere({0, 0, 0}, 1), 2.1f, 0},
      {"sphere, box", Shape().Sphere({0, 0, 0}, 1), Shape().Box({0, -1, -1}, {1, 1, 1}), 0.5f, kWhole},
      {"oriented box, sphere", Shape().Box({-1, -1, -1}, {1, 1, 1}, -1, true), Shape().Sphere({0, 0, 0}, 1), 1.9f,
       kWhole},
      {"oriented boxes apart", Shape().Box({-1, -1, -1}, {1, 1, 1}, -1, true),
       Shape().Box({-1, -1, -1}, {1, 1, 1}, -1, true), 2.5f, 0},
      {"ellipsoid: never", Shape().Ellipsoid({0, 0, 0}, 1, 1), Shape().Sphere({0, 0, 0}, 1), 0, 0},
      {"against an ellipsoid: never", Shape().Sphere({0, 0, 0}, 1), Shape().Ellipsoid({0, 0, 0}, 1, 1), 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Test(c.a, At(0), c.b, At(c.bx), nullptr), c.expected) << c.what;

  Shape tree = Wall(), grid;
  const MpVector3D origin = {0, 0, 0};
  ClGridMap* map = ClGridMapCreate(&origin, 2, 2, 5.0f, nullptr);  // flat, at y = 0
  ASSERT_NE(map, nullptr);
  std::vector<uint8_t> gridBlob(ClGridMapGetFlatSize(map));
  ClGridMapWrite(map, gridBlob.data(), uint32_t(gridBlob.size()));
  ClGridMapFree(map);
  void* owned = R0MemoryAlloc(uint32_t(gridBlob.size()));
  memcpy(owned, gridBlob.data(), gridBlob.size());
  ClCollisionShapeSetGridData(grid.s, owned);
  ClCollisionShapeUpdateBounds(grid.s);
  EXPECT_EQ(Test(tree, At(0), grid, At(0), nullptr), 0u);  // a mesh against a mesh: never
  EXPECT_EQ(Test(grid, At(0), tree, At(0), nullptr), 0u);
  EXPECT_EQ(Test(Shape().Sphere({0, 0, 0}, 1), At(5, 0.5f, 5), grid, At(0), nullptr), kWhole);
}

TEST_F(PairTest, TheSecondShapesNormalPointsTowardsTheFirstAfterAFlip) {
  Contacts box(CL_CONTACT_NORMAL), sphere(CL_CONTACT_NORMAL);
  ASSERT_EQ(Test(Shape().Box({0, 0, 0}, {2, 2, 2}), At(0), Shape().Sphere({0, 0, 0}, 1.5f), At(3, 1, 1), &box.set),
            kWhole);
  ExpectNear(box.records[0].normal, {-1, 0, 0});  // from the sphere towards the box
  ASSERT_EQ(Test(Shape().Sphere({0, 0, 0}, 1.5f), At(3, 1, 1), Shape().Box({0, 0, 0}, {2, 2, 2}), At(0), &sphere.set),
            kWhole);
  ExpectNear(sphere.records[0].normal, {1, 0, 0});  // from the box towards the sphere
}

TEST_F(PairTest, ASpheresRadiusFollowsTheLargestScaleComponent) {
  const MpVector3D tall = {1, 3, 1};
  Shape a, b;
  a.Sphere({0, 0, 0}, 1);
  b.Sphere({0, 0, 0}, 1);
  EXPECT_EQ(Test(a, At(0), b, At(3.5f), nullptr, &tall), kWhole);  // 3 + 1 reaches 3.5; x alone would not
  EXPECT_EQ(Test(a, At(0), b, At(4.5f), nullptr, &tall), 0u);
}

TEST_F(PairTest, PartListsReportTheFirstPartHitOrWithEveryPartTheLast) {
  Shape body;
  body.Box({-10, -1, -1}, {10, 1, 1});
  body.Sphere({0, 0, 0}, 0.5f, 3);  // every part sits at the object until bones move them
  body.Sphere({0, 0, 0}, 0.5f, 4).Box({5, 5, 5}, {6, 6, 6}, 4);
  body.Box({-1, -1, -1}, {1, 1, 1}, 5);
  Shape probe;
  probe.Sphere({0, 0, 0}, 1);
  struct Case {
    uint32_t flags;
    uint32_t expected;
    std::vector<int> reported;
  } cases[] = {
      {CL_CONTACT_PARTS | CL_CONTACT_EVERY_PART, ClCollisionPartCode(-1, 5), {3, 5}},
      {CL_CONTACT_PARTS, ClCollisionPartCode(-1, 3), {3}},  // part 5 is not tested
      {0, kWhole, {-1}},                                    // parts not asked for
  };
  for (const Case& c : cases) {
    g_reported.clear();
    Contacts out(c.flags);
    EXPECT_EQ(Test(probe, At(0), body, At(0), &out.set), c.expected) << c.flags;
    EXPECT_EQ(g_reported, c.reported) << c.flags;
    EXPECT_EQ(out.set.contacts, out.records);  // handed back at the first record
  }
  Contacts out(CL_CONTACT_PARTS);
  EXPECT_EQ(Test(body, At(0), probe, At(0), &out.set), ClCollisionPartCode(3, -1));  // the mirror
  EXPECT_EQ(Test(probe, At(0, 3), body, At(0), &out.set), 0u);                      // the whole shapes miss
}

TEST_F(PairTest, ASweepStepsByTheSmallerRadiusAndStopsOneStepBackButNeverBehindItsStart) {
  Shape mover, still;
  mover.Sphere({0, 0, 0}, 0.5f);
  still.Sphere({0, 0, 0}, 0.5f);
  // Over 2.25: positions 0, 0.5, 1, 1.5, 2 and 2.25 are tested, and each
  // still sphere is first touched at one of them.
  struct Case {
    float stillX, endX;
    uint32_t expected;
  } cases[] = {
      {3.25f, 1.75f, kWhole},  // touched at 2.25, the end
      {3.0f, 1.5f, kWhole},    // at 2.0
      {1.5f, 0.0f, kWhole},    // at 0.5
      {0.75f, 0.0f, kWhole},   // at the start: stays there, not a step behind it
      {3.5f, 2.25f, 0},
  };
  MpMatrix43 start = At(0);
  for (const Case& c : cases) {
    MpMatrix43 moving = At(2.25f);
    MpMatrix43 placed = At(c.stillX);
    EXPECT_EQ(ClCollisionShapeSweepShape(mover.s, &start, &moving, nullptr, still.s, &placed, nullptr, nullptr),
              c.expected)
        << c.stillX;
    EXPECT_NEAR(moving.translation.x, c.endX, 1e-5f) << c.stillX;
  }
  MpMatrix43 moving = At(0.3f);  // shorter than a step: one test at the end, and back to the start on a hit
  MpMatrix43 placed = At(1.2f);
  EXPECT_EQ(ClCollisionShapeSweepShape(mover.s, &start, &moving, nullptr, still.s, &placed, nullptr, nullptr), kWhole);
  EXPECT_EQ(moving.translation.x, 0.0f);
}

TEST_F(PairTest, AFastSphereStopsBeforeAThinWall) {
  Shape wall = Wall(), ball;
  ball.Sphere({0, 0, 0}, 0.5f);
  MpMatrix43 start = At(0, 1, 0), moving = At(20, 3, 0), still = At(0);
  Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT);
  ASSERT_EQ(ClCollisionShapeSweepShape(ball.s, &start, &moving, nullptr, wall.s, &still, nullptr, &out.set), kWhole);
  EXPECT_LT(moving.translation.x, 5.0f);  // never past the wall
  EXPECT_NEAR(moving.translation.x, 4.5f, 0.01f);
  EXPECT_GT(moving.translation.y, 1.0f);  // slid along it
  ASSERT_GE(out.set.count, 1);
  ExpectNear(out.records[0].normal, {-1, 0, 0}, 1e-4f);
  EXPECT_EQ(out.records[0].surface, 7);
  MpVector3D travelled = moving.translation - start.translation;
  EXPECT_LE(out.records[0].depth, MpVector3DLength(&travelled) + 0.05f + 1e-4f);

  // Touching the wall at the start and moving away: no contact, and the
  // sphere keeps its end.
  MpMatrix43 touching = At(4.75f), away = At(0, 2, 0);
  EXPECT_EQ(ClCollisionShapeSweepShape(ball.s, &touching, &away, nullptr, wall.s, &still, nullptr, nullptr), 0u);
  ExpectNear(away.translation, {0, 2, 0}, 0);

  // The wall moved and scaled: the test runs in the wall's space.
  MpMatrix43 shifted = At(10), from = At(0), to = At(30);
  const MpVector3D half = {0.5f, 0.5f, 0.5f};
  ASSERT_EQ(ClCollisionShapeSweepShape(ball.s, &from, &to, nullptr, wall.s, &shifted, &half, nullptr), kWhole);
  EXPECT_NEAR(to.translation.x, 12.0f, 0.01f);  // the wall at 10 + 5 x 0.5
}

TEST_F(PairTest, RaysReportTheKeyHitAndTheSegmentAsTheirPart) {
  Shape ball, parted;
  ball.Sphere({0, 0, 0}, 1);
  parted.Box({-5, -5, -5}, {5, 5, 5}).Sphere({3, 0, 0}, 0.5f, 6);
  MpMatrix43 here = At(0);
  MpVector3D from = {-5, 0, 0}, to = {5, 0, 0}, above = {-5, 3, 0}, aboveEnd = {5, 3, 0};
  Contacts out(CL_CONTACT_POINT);
  EXPECT_EQ(ClCollisionShapeTestRay(ball.s, &here, nullptr, &from, &to, &out.set, 0), kWhole);
  EXPECT_EQ(out.set.part, -2);
  EXPECT_EQ(out.set.otherPart, -1);
  ExpectNear(out.records[0].point, {-1, 0, 0});

  EXPECT_EQ(ClCollisionShapeTestRay(parted.s, &here, nullptr, &from, &to, &out.set, CL_CONTACT_PARTS),
            ClCollisionPartCode(-1, 6));
  EXPECT_EQ(out.set.flags & CL_CONTACT_PARTS, CL_CONTACT_PARTS);  // the extra flags stay in the set
  EXPECT_EQ(ClCollisionShapeTestRay(parted.s, &here, nullptr, &above, &aboveEnd, &out.set, 0), 0u);
  EXPECT_EQ(out.set.part, -2);  // its only part missed, with no whole-shape test first
  EXPECT_EQ(out.set.otherPart, -2);

  Shape wall = Wall();
  Contacts hit(0);
  MpVector3D a = {0, 2, 1}, b = {10, 2, 1};
  EXPECT_EQ(ClCollisionShapeTestRay(wall.s, &here, nullptr, &a, &b, &hit.set, 0), kWhole);
  EXPECT_EQ(hit.set.count, 1);
  ExpectNear(hit.records[0].point, {5, 2, 1});
  EXPECT_EQ(hit.records[0].surface, 7);
  EXPECT_EQ(g_reported, (std::vector<int>{-1, 6, -1}));  // once per record hit
}
