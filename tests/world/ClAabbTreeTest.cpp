// AABB trees: the build (leaves, splitting, depth limits, compaction, the
// refit and extra records), flat blocks (sections, short buffers, a
// hand-written block, every prefix and single-byte corruption), files and
// the walks.
#include "ClMeshFixture.h"
#include "MpTestSupport.h"
#include "RsBlob.h"
#include "SqTestFiles.h"
#include "SqTraceCapture.h"

#include <cstring>
#include <memory>

namespace {

// Builds small trees whose shape can be worked out by hand, then checks their nodes, their flat
// blocks and files, and the answers of their queries. Soup makes the triangles, Leaves lists what
// the leaves hold, and TreePtr frees a tree at the end of its scope, also when an assertion leaves
// the test early. OneLeafBlock is the fixed layout that the writer is compared with and the
// corruption test starts from. A block must be prepared before it is queried: until then its
// pointer fields hold offsets.
struct TreeFree {
  void operator()(ClAabbTree* tree) const { ClAabbTreeFree(tree); }
};
using TreePtr = std::unique_ptr<ClAabbTree, TreeFree>;

// A small soup: triangle i is the right triangle at corner[i] with legs 1
// along x and z, facing up.
struct Soup {
  std::vector<MpVector3D> points;
  std::vector<ClAabbTreeInputTriangle> triangles;
  explicit Soup(std::initializer_list<MpVector3D> corners) {
    for (const MpVector3D& c : corners) {
      int32_t base = int32_t(points.size());
      // The order corner, +z, +x makes the face point up: (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
      // Exchanging the last two would turn it down.
      points.push_back(c);
      points.push_back({c.x, c.y, c.z + 1});
      points.push_back({c.x + 1, c.y, c.z});
      // The user value is 100 plus the triangle's index, so it cannot be mistaken for the index
      // itself.
      triangles.push_back({{base, base + 1, base + 2}, uint16_t(100 + triangles.size())});
    }
  }
  TreePtr Build(uint32_t maxPerLeaf, uint32_t maxDepth, int type = CL_TREE_OCTREE, ClAabbTreeRecord* records = nullptr,
                uint32_t recordCount = 0) const {
    return TreePtr(ClAabbTreeBuild(points.data(), uint32_t(points.size()), triangles.data(),
                                   uint32_t(triangles.size()), maxPerLeaf, maxDepth, records, recordCount, type));
  }
};

// The triangle lists of the leaves in node order.
std::vector<std::vector<uint32_t>> Leaves(const ClAabbTree* tree) {
  std::vector<std::vector<uint32_t>> leaves;
  ClAabbTreeForEachLeaf(
      tree,
      [](const ClAabbTree*, const ClAabbTreeNode* leaf, int32_t, void* context) {
        auto* out = static_cast<std::vector<std::vector<uint32_t>>*>(context);
        // A leaf without triangles adds an empty list, so the size of the result is the number of
        // leaves.
        out->emplace_back(leaf->triangles, leaf->triangles + leaf->triangleCount);
        return 1;
      },
      &leaves);
  return leaves;
}

bool Contains(const MpAabb& box, const MpVector3D& p) { return ClAabbContainsPoint(&box, &p) == 1; }

TEST(ClAabbTreeBuild, LeavesSplitsAndDepthLimits) {
  const Soup three({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}});
  TreePtr tree = three.Build(4, 3);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->nodeCount, 1u);
  EXPECT_EQ(Leaves(tree.get()), (std::vector<std::vector<uint32_t>>{{0, 1, 2}}));
  EXPECT_EQ(tree->owner, 15u);

  const Soup four({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {4, 0, 4}});
  // A node stays a leaf only with fewer triangles than the maximum: three of at most 4 stayed
  // together above, four of 4 are divided.
  TreePtr split = four.Build(4, 3);  // exactly the maximum: split
  ASSERT_TRUE(split);
  EXPECT_GE(split->nodes[0].firstChild, 0);
  EXPECT_EQ(Leaves(split.get()).size(), 4u);
  TreePtr shallow = four.Build(1, 1);  // the root is always a leaf at depth 1
  ASSERT_TRUE(shallow);
  EXPECT_EQ(shallow->nodeCount, 1u);
  // The depth limit outranks the maximum: four triangles stay in a leaf meant for fewer than one.
  EXPECT_EQ(Leaves(shallow.get()).front().size(), 4u);

  SqTraceCapture trace;
  // The depth asked for decides, not the four triangles. A full octree has 37449 nodes at 6 levels
  // and 299593 at 7, a full quadtree 87381 at 9 and 349525 at 10.
  EXPECT_FALSE(four.Build(1, 7, CL_TREE_OCTREE));
  EXPECT_FALSE(four.Build(1, 10, CL_TREE_QUADTREE));
  EXPECT_EQ(SqTraceCapture::Count("would pass"), 2);
  EXPECT_TRUE(four.Build(1, 6, CL_TREE_OCTREE));
  EXPECT_TRUE(four.Build(1, 9, CL_TREE_QUADTREE));
  // No triangles means no tree, even with points given.
  EXPECT_FALSE(ClAabbTreeBuild(four.points.data(), 12, four.triangles.data(), 0, 4, 3, nullptr, 0, CL_TREE_OCTREE));
}

TEST(ClAabbTreeBuild, CompactionKeepsWhatLeadsToTrianglesAndRefitBoundsThem) {
  // Two far corners of the bounds: of the eight octants only two hold anything.
  const Soup corners({{0, 0, 0}, {9, 2, 9}});
  // Depth 2 allows the root and one level below it, nine nodes in all, of which compaction leaves
  // the root and two leaves.
  TreePtr tree = corners.Build(1, 2);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->leafCount, 2u);
  ASSERT_EQ(tree->nodeCount, 3u);
  // The links have to be renumbered with the nodes: the root leads to 1, 1 to 2, and -1 ends the
  // chain.
  EXPECT_EQ(tree->nodes[0].firstChild, 1);
  EXPECT_EQ(tree->nodes[1].nextSibling, 2);
  EXPECT_EQ(tree->nodes[2].nextSibling, -1);
  EXPECT_EQ(tree->nodes[2].parent, 0);
  // The bounds run from 0 to 10, 2 and 10, so the octant would reach to (5, 1, 5).
  ExpectNear(tree->nodes[1].box.maximum, {1, 0, 1});  // the triangle's box, not the octant's
  ExpectNear(tree->nodes[2].box.minimum, {9, 2, 9});
  ExpectNear(tree->nodes[0].box.maximum, {10, 2, 10});
  EXPECT_EQ(tree->build, nullptr);
}

TEST(ClAabbTreeBuild, CentroidOnADividingPlaneGoesToTheFirstChild) {
  // Bounds x 0 to 4; the third triangle's centroid lies on x = 2.
  Soup soup({{0, 0, 0}, {3, 0, 0}});
  // Taken before the points are added, so the new triangle refers to points 6, 7 and 8.
  int32_t base = int32_t(soup.points.size());
  // The centroid's x is (1.5 + 2 + 2.5) / 3 = 2. Its z is 1, clear of the other dividing plane at
  // 1.5, so only x is in question.
  soup.points.insert(soup.points.end(), {{1.5f, 0, 0}, {2, 0, 3}, {2.5f, 0, 0}});
  soup.triangles.push_back({{base, base + 1, base + 2}, 102});
  TreePtr tree = soup.Build(1, 2);
  ASSERT_TRUE(tree);
  std::vector<std::vector<uint32_t>> leaves = Leaves(tree.get());
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[0], (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(leaves[1], (std::vector<uint32_t>{1}));
}

TEST(ClAabbTreeBuild, QuadtreeChildrenSpanTheFullHeight) {
  const Soup stacked({{0, 0, 0}, {0, 8, 0}, {9, 0, 9}});
  TreePtr quad = stacked.Build(1, 2, CL_TREE_QUADTREE);
  TreePtr oct = stacked.Build(1, 2, CL_TREE_OCTREE);
  ASSERT_TRUE(quad && oct);
  EXPECT_EQ(quad->children, 4u);
  // Triangles 0 and 1 differ only in height, which a quadtree does not divide, so they share a
  // leaf although the maximum is 1. The octree divides at half height and parts them.
  EXPECT_EQ(Leaves(quad.get()), (std::vector<std::vector<uint32_t>>{{0, 1}, {2}}));
  EXPECT_EQ(Leaves(oct.get()).size(), 3u);
}

TEST(ClAabbTreeBuild, RecordsKeepTheirLeafAndWidenIt) {
  const Soup corners({{0, 0, 0}, {9, 2, 9}});
  // The first record's point lies at high x, low y and low z of bounds divided at (5, 1, 5), an
  // octant without triangles. The second, at x = 20, is beyond the bounds, which end at 10.
  ClAabbTreeRecord records[2] = {{{9, 0, 0.5f}, {{8, 0, 0}, {9.5f, 1, 1}}, 0}, {{20, 0, 0}, {}, 0}};
  TreePtr tree = corners.Build(1, 2, CL_TREE_OCTREE, records, 2);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->nodeCount, 4u);  // the empty octant the record lies in survives
  // The build writes the leaf's index into the caller's record, numbered as in the compacted tree,
  // so it can index nodes directly.
  ASSERT_GE(records[0].leaf, 0);
  const ClAabbTreeNode& leaf = tree->nodes[records[0].leaf];
  EXPECT_EQ(leaf.triangleCount, 0u);
  // With no triangles in the leaf, its box comes from the record's box alone.
  ExpectNear(leaf.box.minimum, {8, 0, 0});
  ExpectNear(tree->nodes[0].box.minimum, {0, 0, 0});
  EXPECT_EQ(records[1].leaf, -1);  // outside the bounds
}

// The hand-written block of a tree of one leaf holding one triangle,
// (0, 0, 0), (0, 0, 2), (2, 0, 0), user value 7, laid out byte by byte.
std::vector<uint8_t> OneLeafBlock() {
  std::vector<uint8_t> b(260, 0);
  auto u32 = [&](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
  auto f32 = [&](size_t at, std::initializer_list<float> values) {
    // The comma makes both expressions the loop's body, so at moves on by 4 after each float.
    for (float v : values) memcpy(&b[at], &v, 4), at += 4;
  };
  b[0] = 8, b[1] = 80;
  u32(4, 252);
  // Offsets count from here, behind the 8-byte blob header: tree header 0 to 84, triangle record
  // to 164, three vertices of 12 bytes to 200, node of 48 to 248, one triangle index to 252. With
  // the blob header that makes 260.
  const size_t h = 8;
  u32(h + 0, 200);  // nodes
  u32(h + 4, 1);
  f32(h + 8, {0, 0, 0, 2, 0, 2});
  u32(h + 36, 1);   // triangles
  u32(h + 40, 164);  // vertices
  u32(h + 44, 3);
  u32(h + 52, 84);
  u32(h + 56, 1);
  u32(h + 64, 4), u32(h + 68, 3), u32(h + 76, 1), u32(h + 80, 8);
  const size_t t = h + 84;
  f32(t, {0, 1, 0, 0});
  u32(t + 16, 0), u32(t + 20, 1), u32(t + 24, 2);
  // Three planes through the edges, facing inward, as normal and distance. At (0.5, 0, 0.5) they
  // give 0.5, about 0.707 and 0.5, all positive, so the point is inside. On the slanted edge,
  // where x + z = 2, the second gives 0.
  f32(t + 28, {1, 0, 0, 0, -0.70710677f, 0, -0.70710677f, 1.4142135f, 0, 0, 1, 0});
  u32(t + 76, 7);
  f32(h + 164, {0, 0, 0, 0, 0, 2, 2, 0, 0});
  const size_t n = h + 200;
  // The only node is root and leaf at once, so it has no parent, child or sibling and all three
  // links are -1.
  u32(n, 0xFFFFFFFF), u32(n + 4, 0xFFFFFFFF), u32(n + 8, 0xFFFFFFFF);
  f32(n + 12, {0, 0, 0, 2, 0, 2});
  u32(n + 40, 248), u32(n + 44, 1);
  u32(h + 248, 0);
  return b;
}

// What any tree answers must hold of this one's: the sphere and the ray at
// (0.5, 0.5) of the triangle.
void ExpectOneLeafAnswers(const ClAabbTree* tree) {
  // The centre is 0.3 above the triangle and the radius is 0.5, so the depth is 0.2 and the
  // contact point lies straight below the centre.
  MpBoundSphere sphere = {{0.5f, 0.3f, 0.5f}, 0.5f};
  Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT);
  ASSERT_EQ(ClAabbTreeSphereTest(tree, &sphere, &out.set), 1);
  ASSERT_EQ(out.set.count, 1);
  ExpectNear(out.records[0].point, {0.5f, 0, 0.5f});
  ExpectNear(out.records[0].normal, {0, 1, 0});
  EXPECT_NEAR(out.records[0].depth, 0.2f, 1e-5f);
  EXPECT_EQ(out.records[0].surface, 7);
  MpSegment ray;
  MpVector3D from = {0.5f, 1, 0.5f}, to = {0.5f, -1, 0.5f}, point, normal;
  MpSegmentInit(&ray, &from, &to);
  // Starts as an index the tree does not have, so the check for 0 shows that the query wrote it.
  int32_t leaf = 9;
  uint32_t surface = 0;
  ASSERT_EQ(ClAabbTreeRayTest(tree, &ray, &point, &normal, &leaf, &surface), 1);
  ExpectNear(point, {0.5f, 0, 0.5f});
  EXPECT_EQ(leaf, 0);
  EXPECT_EQ(surface, 7u);
}

TEST(ClAabbTreeBlob, HandWrittenBlockMatchesTheWriterAndAnswersAsTheBuiltTree) {
  Soup one({});
  one.points = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};
  one.triangles = {{{0, 1, 2}, 7}};
  TreePtr built = one.Build(4, 3);
  ASSERT_TRUE(built);
  ExpectOneLeafAnswers(built.get());

  // Byte for byte but for the triangle record's floats, which may differ in
  // the last bit (and in the sign of a zero).
  std::vector<uint8_t> fixture = OneLeafBlock(), written = TreeBlob(built.get());
  // Kept aside because preparation changes the fixture in place, and the clone is compared with
  // the flat form at the end.
  const std::vector<uint8_t> stored = fixture;
  ASSERT_EQ(written.size(), fixture.size());
  const size_t record = 8 + 84, recordEnd = record + 80;
  for (size_t at = 0; at < fixture.size(); at++) {
    // In the 80-byte record bytes 0 to 15 and 28 to 75 are floats. The vertex indices at 16 to 27
    // and the user value at 76 are not, and must match exactly.
    bool floats = at >= record && at < recordEnd && (at < record + 16 || (at >= record + 28 && at < record + 76));
    if (!floats) {
      EXPECT_EQ(fixture[at], written[at]) << at;
    } else if (at % 4 == 0) {
      float a, b;
      memcpy(&a, &fixture[at], 4), memcpy(&b, &written[at], 4);
      EXPECT_NEAR(a, b, 1e-6f) << at;
    }
  }

  EXPECT_EQ(RsResourcePrepare(fixture.data(), uint32_t(fixture.size())), 0);
  EXPECT_EQ(fixture[2], 1);
  // The block was prepared two lines up, and preparing it once more answers 1 and leaves it
  // usable.
  EXPECT_EQ(ClAabbTreePrepare(fixture.data(), uint32_t(fixture.size())), 1);
  ExpectOneLeafAnswers(ClAabbTreeGet(fixture.data()));
  void* copy = RsResourceClone(fixture.data());  // written back flat from the prepared tree
  ASSERT_TRUE(copy);
  EXPECT_EQ(memcmp(copy, stored.data(), stored.size()), 0);
  RsResourceFree(copy);
}

TEST(ClAabbTreeBlob, SectionsAndShortBuffers) {
  std::mt19937 random(3);
  TerrainMesh mesh(4, 3, 2, {0, 0, 0}, &random, 1);
  TreePtr tree(mesh.Tree(2, 3));
  ASSERT_TRUE(tree);
  std::vector<uint8_t> all = TreeBlob(tree.get());
  EXPECT_EQ(all[0], 8);
  EXPECT_EQ(all[1], 80);
  EXPECT_EQ(all[2], 0);
  uint32_t size;
  memcpy(&size, &all[4], 4);
  EXPECT_EQ(size, all.size() - 8);

  // One byte too few: the writer must answer 0 and leave the buffer untouched, not fill it as far
  // as it goes.
  std::vector<uint8_t> sentinel(all.size() - 1, 0xAB), buffer = sentinel;
  EXPECT_EQ(ClAabbTreeWrite(tree.get(), buffer.data(), uint32_t(buffer.size()), CL_TREE_SECTION_ALL), 0u);
  EXPECT_EQ(buffer, sentinel);

  std::vector<uint8_t> vertices = TreeBlob(tree.get(), CL_TREE_SECTION_VERTICES);
  const ClAabbTree* flat = reinterpret_cast<const ClAabbTree*>(&vertices[8]);
  EXPECT_EQ(flat->triangles, nullptr);
  EXPECT_NE(flat->vertices, nullptr);
  // In the flat block nodes is still an offset from the tree's header, so it is added to that
  // address by hand.
  const ClAabbTreeNode* nodes = reinterpret_cast<const ClAabbTreeNode*>(&vertices[8] + uintptr_t(flat->nodes));
  for (uint32_t i = 0; i < flat->nodeCount; i++) EXPECT_EQ(nodes[i].triangles, nullptr) << i;
  ClAabbTree* prepared = ClAabbTreeGet(vertices.data());
  ASSERT_TRUE(prepared);
  // Preparation sets the counts to 0 when the triangle section was left out, so a query finds
  // nothing to follow through the null pointers. The sphere that covers the mesh then reports no
  // contact.
  EXPECT_EQ(prepared->triangleCount, 0u);
  for (uint32_t i = 0; i < prepared->nodeCount; i++) EXPECT_EQ(prepared->nodes[i].triangleCount, 0u) << i;
  MpBoundSphere everything = {{4, 0, 3}, 20};
  Contacts out(CL_CONTACT_POINT);
  EXPECT_EQ(ClAabbTreeSphereTest(prepared, &everything, &out.set), 0);
}

// Runs every query over the whole of a tree that preparation accepted.
void Exercise(const ClAabbTree* tree) {
  ClContact records[16];
  ClContactSet set = {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, 16, 0, -1, -1, nullptr, records};
  MpBoundSphere sphere = {{1, 0, 1}, 3};
  ClAabbTreeSphereTest(tree, &sphere, &set);
  MpSegment path;
  MpVector3D from = {1, 3, 1}, to = {1, -3, 1};
  MpSegmentInit(&path, &from, &to);
  ClAabbTreeSweepSphere(tree, &path, 0.5f, &set);
  ClAabbTreeSphereContacts(tree, &sphere, &set);
  ClAabbTreeRayTest(tree, &path, nullptr, nullptr, nullptr, nullptr);
  MpMatrix43 m = Placement(0, 0, 0, {1, 1, 1}, {1, 0, 1}), end = m;
  end.translation.y = -2;
  MpObb box = {{-1, -1, -1}, {1, 1, 1}, &m};
  ClAabbTreeBoxTest(tree, &box, &set);
  ClAabbTreeSweepBox(tree, &box, &end, &set);
  ClAabbTreeSweepBoxContacts(tree, &box, &set);
  ClAabbTreeForEachLeaf(tree, nullptr, nullptr);
  MpAabb at = {{1, 0, 1}, {1, 0, 1}};
  ClAabbTreeFindLeaf(tree, &at);
}

TEST(ClAabbTreeBlob, EveryPrefixAndSingleByteCorruptionIsRefusedOrSafe) {
  const std::vector<uint8_t> whole = OneLeafBlock();
  ExpectRefusedOrSafe(whole, ClAabbTreePrepare, [](void* blob) { Exercise(ClAabbTreeGet(blob)); });
}

TEST(ClAabbTreeFile, SaveAndLoadOneLayoutBothWays) {
  std::string folder = SqTestFolder("cltree");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = folder + "\\mesh.tree";
  std::mt19937 random(5);
  TerrainMesh mesh(3, 3, 1, {0, 0, 0}, &random, 0.5f);
  TreePtr tree(mesh.Tree());
  ASSERT_TRUE(tree);
  ASSERT_EQ(ClAabbTreeSave(tree.get(), path.c_str(), CL_TREE_SECTION_ALL), 0);
  std::string bytes = SqReadFile(path);
  std::vector<uint8_t> blob = TreeBlob(tree.get());
  // The file is the blob behind a 4-byte size, but SqReadFile hands back at most 256 bytes. That
  // is why the whole file is put together below from size and blob, not from bytes.
  ASSERT_EQ(bytes.size(), std::min<size_t>(256, blob.size() + 4));
  uint32_t size;
  memcpy(&size, bytes.data(), 4);
  EXPECT_EQ(size, blob.size());
  EXPECT_EQ(memcmp(bytes.data() + 4, blob.data(), bytes.size() - 4), 0);

  TreePtr loaded(ClAabbTreeLoad(path.c_str()));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->owner, uint32_t(CL_TREE_IN_BLOB));
  EXPECT_EQ(TreeBlob(loaded.get()), blob);

  std::string whole(reinterpret_cast<const char*>(&size), 4);
  whole.append(reinterpret_cast<const char*>(blob.data()), blob.size());
  SqWriteFile(path, whole.substr(0, whole.size() - 1));
  EXPECT_FALSE(ClAabbTreeLoad(path.c_str()));
  std::string wrongType = whole;
  // Index 4 is the blob's first byte, its type, after the 4-byte size. A tree has 8 there.
  wrongType[4] = 12;
  SqWriteFile(path, wrongType);
  EXPECT_FALSE(ClAabbTreeLoad(path.c_str()));
  EXPECT_FALSE(ClAabbTreeLoad((folder + "\\missing.tree").c_str()));
  EXPECT_EQ(ClAabbTreeSave(tree.get(), (folder + "\\no\\such.tree").c_str(), CL_TREE_SECTION_ALL), RS_BLOB_NOT_OPENED);
  SqRemoveTree(folder);
}

TEST(ClAabbTreeWalk, QueryStopsWhenTheCallbackSaysSoAndFindLeafKeepsToTheRoot) {
  std::mt19937 random(9);
  TerrainMesh mesh(6, 6, 1, {0, 0, 0}, &random, 0.5f);
  TreePtr tree(mesh.Tree(2, 4));
  ASSERT_TRUE(tree);
  MpAabb all = {{-1, -5, -1}, {7, 5, 7}};
  int calls = 0;
  auto count = [](const ClAabbTree*, const ClAabbTreeNode*, int32_t, void* context) {
    ++*static_cast<int*>(context);
    return 1;
  };
  EXPECT_EQ(ClAabbTreeQueryBox(tree.get(), &all, count, &calls), 1);
  // The box covers the whole mesh, so the query must visit as many leaves as the plain walk
  // counts.
  EXPECT_EQ(calls, ClAabbTreeForEachLeaf(tree.get(), nullptr, nullptr));
  calls = 0;
  auto stop = [](const ClAabbTree*, const ClAabbTreeNode*, int32_t, void* context) {
    ++*static_cast<int*>(context);
    return 0;
  };
  // The query passes the stop on as 0, and the single call shows that no leaf is visited after it.
  EXPECT_EQ(ClAabbTreeQueryBox(tree.get(), &all, stop, &calls), 0);
  EXPECT_EQ(calls, 1);
  MpAabb outside = {{50, 0, 50}, {51, 1, 51}};
  EXPECT_EQ(ClAabbTreeFindLeaf(tree.get(), &outside), -1);
  MpAabb inside = {{2.5f, 0, 2.5f}, {2.5f, 0, 2.5f}};
  int32_t leaf = ClAabbTreeFindLeaf(tree.get(), &inside);
  ASSERT_GE(leaf, 0);
  EXPECT_TRUE(Contains(tree->nodes[leaf].box, inside.minimum) || leaf == 0);
}

// Rays aimed at the seams of a closed octahedron, from outside towards its
// centre, all hit it: none slips between two triangles.
TEST(ClAabbTreeWalk, RaysThroughTheSeamsOfAClosedMeshHit) {
  const std::vector<MpVector3D> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<ClAabbTreeInputTriangle> faces;
  for (int x : {0, 1}) {
    for (int y : {2, 3}) {
      for (int z : {4, 5}) {
        // The unflipped order faces outward in the all-positive octant. Each negative axis mirrors
        // the face and reverses its winding, so the order is exchanged when one or three axes are
        // negative.
        bool flip = (x == 1) ^ (y == 3) ^ (z == 5);  // keep every face facing out
        faces.push_back({{x, flip ? z : y, flip ? y : z}, uint16_t(faces.size())});
      }
    }
  }
  TreePtr tree(ClAabbTreeBuild(points.data(), 6, faces.data(), 8, 2, 3, nullptr, 0, CL_TREE_OCTREE));
  ASSERT_TRUE(tree);
  std::mt19937 random(21);
  std::uniform_real_distribution<float> along(0.01f, 0.99f);
  for (int q = 0; q < 400; q++) {
    // 8 and 3 have no common factor, so any 24 rays in a row cover each of the three edges of all
    // eight faces once.
    const ClAabbTreeInputTriangle& f = faces[q % 8];
    const MpVector3D& a = points[f.vertices[q % 3]];
    const MpVector3D& b = points[f.vertices[(q + 1) % 3]];
    MpVector3D onSeam = a;
    onSeam += (b - a) * along(random);
    // The ray starts at three times the seam point and ends inside, halfway to the opposite side,
    // so it crosses the surface once and the hit must be the seam point itself.
    MpVector3D from = onSeam * 3, to = onSeam * -0.5f;
    MpSegment ray;
    MpSegmentInit(&ray, &from, &to);
    MpVector3D point;
    ASSERT_EQ(ClAabbTreeRayTest(tree.get(), &ray, &point, nullptr, nullptr, nullptr), 1) << q;
    ExpectNear(point, onSeam, 1e-4f);
  }
}

}  // namespace
