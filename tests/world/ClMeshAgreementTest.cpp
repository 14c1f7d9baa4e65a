// Random spheres, segments, swept spheres and boxes against a random height
// field give the same contacts through its tree, through its grid map and
// through a plain loop over the triangle tests.
#include "ClMeshFixture.h"
#include "MpTestSupport.h"

#include <algorithm>
#include <memory>

namespace {

// Compares three routes to the same contacts over one random terrain. The fixture builds a tree, a
// grid and a list of plain triangles from one mesh; each test draws 300 queries, works out the
// expected contacts from the list and holds the other two against them. All results become Found
// records with the grid's colour word as the common surface key. They are sorted before comparing,
// since the order in which triangles are visited may differ.
struct Found {
  uint32_t surface;  // the grid's word of the triangle's material
  MpVector3D point, normal;
  float depth, sweep;
};

// The surface alone does not settle the order: materials repeat every 31 cells, so cells 0 and 31
// share theirs, and a box can give several contacts on one triangle. The contact point then
// decides.
bool Before(const Found& a, const Found& b) {
  if (a.surface != b.surface) return a.surface < b.surface;
  if (a.point.x != b.point.x) return a.point.x < b.point.x;
  return a.point.z < b.point.z;
}

// Takes copies because it sorts them. The size check has to end the function, as the loop indexes
// both lists with one counter.
void ExpectSame(std::vector<Found> a, std::vector<Found> b, const char* what, int query) {
  ASSERT_EQ(a.size(), b.size()) << what << " " << query;
  std::sort(a.begin(), a.end(), Before);
  std::sort(b.begin(), b.end(), Before);
  for (size_t k = 0; k < a.size(); k++) {
    EXPECT_EQ(a[k].surface, b[k].surface) << what << " " << query;
    ExpectNear(a[k].point, b[k].point, 1e-4f);
    ExpectNear(a[k].normal, b[k].normal, 1e-4f);
    EXPECT_NEAR(a[k].depth, b[k].depth, 1e-4f) << what << " " << query;
    EXPECT_NEAR(a[k].sweep, b[k].sweep, 1e-4f) << what << " " << query;
  }
}

// The output records as found contacts; tree surfaces are materials.
std::vector<Found> FromSet(const ClContactSet& set, bool materials, bool swept) {
  std::vector<Found> out;
  for (int k = 0; k < set.count; k++) {
    const ClContact& c = set.contacts[k];
    // The tree reports material numbers and the grid reports words, so the former are translated
    // to make the two comparable.
    uint32_t surface = materials ? MaterialWord(uint32_t(c.surface)) : uint32_t(c.surface);
    // For sweeps the point compared is the sphere's centre at the touch, which the expected side
    // computes from the path.
    out.push_back({surface, swept ? c.sphereCentre : c.point, c.normal, c.depth, swept ? c.sweep : 0});
  }
  return out;
}

class ClMeshAgreement : public ::testing::Test {
protected:
  void SetUp() override {
    // One seeded generator makes the terrain and then the queries. The fixture is built anew for
    // each test, so each starts from the same terrain, and an extra draw shifts all later ones.
    random.seed(1234);
    mesh = std::make_unique<TerrainMesh>(12, 10, 2, MpVector3D{-6, 0, -4}, &random, 1.5f);
    tree = mesh->Tree(4, 5);
    grid = mesh->Grid();
    ASSERT_TRUE(tree && grid);
    // loop and words grow together: words[i] belongs to triangle loop[i].
    for (const ClAabbTreeInputTriangle& t : mesh->triangles) {
      ClTriangle c;
      ClTriangleInit(&c, &mesh->points[t.vertices[0]], &mesh->points[t.vertices[1]], &mesh->points[t.vertices[2]]);
      loop.push_back(c);
      words.push_back(MaterialWord(t.user));
    }
  }
  void TearDown() override {
    ClAabbTreeFree(tree);
    ClGridMapFree(grid);
  }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
  // The terrain spans x from -6 to 18 and z from -4 to 16. Drawing one unit beyond each side also
  // gives queries that start off the mesh.
  MpVector3D Over(float lo, float hi) { return {Uniform(-7, 19), Uniform(lo, hi), Uniform(-5, 17)}; }

  // Empties the shared set, and must run before each tree or grid query so that no contacts of the
  // previous one are counted. The tests read the member and ignore the returned copy. All contacts
  // of a query have to fit in the 128 records, or the sizes would differ.
  ClContactSet Output(uint32_t flags) {
    set = {flags, 128, 0, -1, -1, nullptr, records};
    return set;
  }

  MaterialColours colours;  // before the grid, whose words it colours
  std::mt19937 random;
  std::unique_ptr<TerrainMesh> mesh;
  ClAabbTree* tree = nullptr;
  ClGridMap* grid = nullptr;
  std::vector<ClTriangle> loop;
  std::vector<uint32_t> words;
  ClContact records[128];
  ClContactSet set;
};

const uint32_t kAll = CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT;

TEST_F(ClMeshAgreement, Spheres) {
  int hits = 0;
  for (int q = 0; q < 300; q++) {
    MpBoundSphere sphere = {Over(-2, 3), Uniform(0.2f, 3)};
    std::vector<Found> expected;
    for (size_t i = 0; i < loop.size(); i++) {
      Found f = {words[i], {}, {}, 0, 0};
      if (ClTriangleSphereContact(&loop[i], &sphere, &f.point, &f.normal, &f.depth)) expected.push_back(f);
    }
    Output(kAll);
    EXPECT_EQ(ClAabbTreeSphereTest(tree, &sphere, &set), !expected.empty());
    ExpectSame(FromSet(set, true, false), expected, "tree", q);
    Output(kAll);
    EXPECT_EQ(ClGridMapSphereTest(grid, &sphere, &set), !expected.empty());
    ExpectSame(FromSet(set, false, false), expected, "grid", q);
    hits += !expected.empty();
  }
  // Queries that all miss would agree as well, so a fair number of hits is demanded.
  EXPECT_GT(hits, 100);
}

TEST_F(ClMeshAgreement, Segments) {
  int hits = 0;
  for (int q = 0; q < 300; q++) {
    MpVector3D from = Over(-1, 5), to = from;
    to += MpVector3D{Uniform(-4, 4), Uniform(-9, 3), Uniform(-4, 4)};
    MpSegment segment;
    MpSegmentInit(&segment, &from, &to);
    bool found = false;
    Found best = {};
    float bestT = 0;
    for (size_t i = 0; i < loop.size(); i++) {
      float t;
      // Keeps the nearest hit. Only a strictly smaller t replaces it, so on a tie the earlier
      // triangle stays.
      if (!MpSegmentTriangleTest(&segment, &loop[i], &t) || (found && !(t < bestT))) continue;
      found = true, bestT = t;
      best.surface = words[i], best.normal = loop[i].plane.normal;
      MpSegmentPointAt(&segment, t, &best.point);
    }
    Found tree_ = {}, grid_ = {};
    uint32_t material = 0;
    int32_t leaf;
    EXPECT_EQ(ClAabbTreeRayTest(tree, &segment, &tree_.point, &tree_.normal, &leaf, &material), found) << q;
    EXPECT_EQ(ClGridMapRayTest(grid, &segment, &grid_.point, &grid_.normal, &grid_.surface), found) << q;
    // After a miss the outputs mean nothing and are not compared.
    if (!found) continue;
    hits++;
    tree_.surface = MaterialWord(material);
    ExpectSame({tree_}, {best}, "tree", q);
    ExpectSame({grid_}, {best}, "grid", q);
  }
  EXPECT_GT(hits, 100);
}

TEST_F(ClMeshAgreement, SweptSpheres) {
  int hits = 0;
  for (int q = 0; q < 300; q++) {
    MpVector3D from = Over(2, 6), to = from;
    to += MpVector3D{Uniform(-3, 3), Uniform(-7, -2), Uniform(-3, 3)};
    float radius = Uniform(0.2f, 1.5f);
    MpSegment path;
    MpSegmentInit(&path, &from, &to);
    std::vector<Found> all;
    float best = 0;
    for (size_t i = 0; i < loop.size(); i++) {
      Found f = {words[i], {}, {}, 0, 0};
      if (!ClTriangleSweepSphere(&loop[i], &path, radius, &f.point, &f.sweep, &f.normal)) continue;
      // The first touch sets best even though it starts at 0, which would otherwise beat every
      // real sweep.
      if (all.empty() || f.sweep < best) best = f.sweep;
      // The tree and the grid report the plane's normal, so the one from the triangle sweep is
      // replaced.
      f.normal = loop[i].plane.normal;
      // Depth is measured at the end of the path: the radius less the centre's signed distance
      // from the plane.
      f.depth = radius - (MpVector3DDot(&loop[i].plane.normal, &path.end) + loop[i].plane.d);
      all.push_back(f);
    }
    std::vector<Found> expected;
    // Needs a second pass, as the best sweep is known only after all triangles. With a best of
    // 2.0, a touch at 2.005 stays and one at 2.5 goes.
    for (const Found& f : all) {
      if (f.sweep - best < 0.01f) expected.push_back(f);
    }
    // Replaces the touching point by the sphere's centre there, to match FromSet for sweeps.
    for (Found& f : expected) MpSegmentPointAt(&path, f.sweep, &f.point);
    Output(kAll);
    EXPECT_EQ(ClAabbTreeSweepSphere(tree, &path, radius, &set), !all.empty());
    ExpectSame(FromSet(set, true, true), expected, "tree", q);
    Output(kAll);
    EXPECT_EQ(ClGridMapSweepSphere(grid, &path, radius, &set), !all.empty());
    ExpectSame(FromSet(set, false, true), expected, "grid", q);
    hits += !all.empty();
  }
  EXPECT_GT(hits, 100);
}

TEST_F(ClMeshAgreement, Boxes) {
  int hits = 0;
  for (int q = 0; q < 300; q++) {
    MpMatrix43 m = Placement(Uniform(-kPi, kPi), Uniform(-kPi, kPi), Uniform(-kPi, kPi), {1, 1, 1}, Over(-1.5f, 2));
    float a = Uniform(0.1f, 1.5f), b = Uniform(0.1f, 1.5f), c = Uniform(0.1f, 1.5f);
    MpObb box = {{-a, -b, -c}, {a, b, c}, &m};
    std::vector<Found> expected;
    for (size_t i = 0; i < loop.size(); i++) {
      // One triangle can give several contacts with a box, up to the four records offered here;
      // each becomes an expected entry with the same word.
      ClContact local[4];
      ClContactSet one = {kAll, 4, 0, -1, -1, nullptr, local};
      if (!ClTriangleBoxTest(&loop[i], &box, nullptr, &one)) continue;
      for (int k = 0; k < one.count; k++) expected.push_back({words[i], local[k].point, local[k].normal, local[k].depth, 0});
    }
    Output(kAll);
    EXPECT_EQ(ClAabbTreeBoxTest(tree, &box, &set), !expected.empty());
    ExpectSame(FromSet(set, true, false), expected, "tree", q);
    Output(kAll);
    EXPECT_EQ(ClGridMapBoxTest(grid, &box, &set), !expected.empty());
    ExpectSame(FromSet(set, false, false), expected, "grid", q);
    hits += !expected.empty();
  }
  EXPECT_GT(hits, 100);
}

}  // namespace
