// The leaf count of a built tree after compaction: only the leaves that
// survive count, in the header and in the blocks written from it.
#include "ClMeshFixture.h"

#include <cstring>
#include <vector>

namespace {

// Right triangles with legs 1 along x and z at the given corners, facing up.
struct CornerCase {
  const char* name;
  std::vector<MpVector3D> corners;
  int type;
  uint32_t maxPerLeaf, maxDepth;
  std::vector<MpVector3D> recordPoints;  // each keeps the leaf it lies in
  uint32_t leaves;
};

TEST(ClAabbTreeLeafCount, OnlySurvivingLeavesCountInTheHeaderAndInWrittenBlocks) {
  const CornerCase cases[] = {
      {"one leaf, nothing dropped", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, CL_TREE_OCTREE, 4, 3, {}, 1},
      {"two of eight octants", {{0, 0, 0}, {9, 2, 9}}, CL_TREE_OCTREE, 1, 2, {}, 2},
      {"two of four quadrants", {{0, 0, 0}, {9, 0, 9}}, CL_TREE_QUADTREE, 1, 2, {}, 2},
      {"an empty octant a record keeps", {{0, 0, 0}, {9, 2, 9}}, CL_TREE_OCTREE, 1, 2, {{9, 0, 0.5f}}, 3},
      {"deeper: leaves dropped at two levels", {{0, 0, 0}, {9, 0, 9}, {9, 0, 0}}, CL_TREE_OCTREE, 1, 3, {}, 3},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MpVector3D> points;
    std::vector<ClAabbTreeInputTriangle> triangles;
    for (const MpVector3D& p : c.corners) {
      const int32_t base = int32_t(points.size());
      points.insert(points.end(), {p, {p.x, p.y, p.z + 1}, {p.x + 1, p.y, p.z}});
      triangles.push_back({{base, base + 1, base + 2}, 0});
    }
    std::vector<ClAabbTreeRecord> records;
    for (const MpVector3D& p : c.recordPoints) records.push_back({p, {p, p}, 0});
    ClAabbTree* tree = ClAabbTreeBuild(points.data(), uint32_t(points.size()), triangles.data(),
                                       uint32_t(triangles.size()), c.maxPerLeaf, c.maxDepth, records.data(),
                                       uint32_t(records.size()), c.type);
    ASSERT_TRUE(tree);
    EXPECT_EQ(ClAabbTreeForEachLeaf(tree, nullptr, nullptr), int(c.leaves));
    EXPECT_EQ(tree->leafCount, c.leaves);

    std::vector<uint8_t> block = TreeBlob(tree);
    uint32_t written = 0;
    memcpy(&written, &block[8 + offsetof(ClAabbTree, leafCount)], 4);
    EXPECT_EQ(written, c.leaves);
    const ClAabbTree* prepared = ClAabbTreeGet(block.data());
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->leafCount, uint32_t(ClAabbTreeForEachLeaf(prepared, nullptr, nullptr)));
    ClAabbTreeFree(tree);
  }
}

}  // namespace
