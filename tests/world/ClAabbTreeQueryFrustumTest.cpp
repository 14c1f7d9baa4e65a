// The view-frustum walk of a tree against brute force over a seeded
// terrain: for octrees and quadtrees and frusta that see all of it, none of
// it and parts of it, the tree reaches exactly the leaves the frustum does
// not have wholly outside, and through them every triangle that testing
// each triangle on its own finds.
#include "ClMeshFixture.h"
#include "MpFrustum.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

struct TreeFree {
  void operator()(ClAabbTree* tree) const { ClAabbTreeFree(tree); }
};

// A triangle's own verdict: its bounding box not wholly outside.
bool Seen(const MpFrustum& f, const MpVector3D* points, const ClAabbTreeInputTriangle& t) {
  MpAabb box;
  MpAabbSetEmpty(&box);
  for (int32_t v : t.vertices) MpAabbAddPoint(&box, &points[v]);
  return MpFrustumTestBox(&f, &box) != MP_FRUSTUM_OUTSIDE;
}

std::vector<int32_t> Reached(const ClAabbTree* tree, const MpFrustum& f) {
  std::vector<int32_t> leaves;
  EXPECT_EQ(ClAabbTreeQueryFrustum(
                tree, &f,
                [](const ClAabbTree*, const ClAabbTreeNode*, int32_t index, void* context) {
                  static_cast<std::vector<int32_t>*>(context)->push_back(index);
                  return 0;  // ignored: the walk goes on
                },
                &leaves),
            1);
  return leaves;
}

MpFrustum Frustum(MpVector3D eye, MpVector3D at, float h, float v, float nearDistance, float farDistance) {
  MpFrustum f;
  const MpVector3D up = {0, 1, 0};
  MpFrustumSetup(&f, &eye, &at, &up, h, v, nearDistance, farDistance);
  return f;
}

TEST(ClAabbTreeQueryFrustum, ReachesWhatTestingEveryLeafAndEveryTriangleFinds) {
  std::mt19937 random(65);
  const TerrainMesh mesh(12, 10, 2, {-12, 0, -10}, &random, 1.5f);
  const uint32_t total = uint32_t(mesh.triangles.size());

  std::vector<MpFrustum> frusta = {
      Frustum({0, 80, 0}, {0, -1, 0.01f}, 2.0f, 2.0f, 1, 200),  // from high above: all of it
      Frustum({0, 5, 0}, {0, 1, 0.01f}, 1.0f, 1.0f, 1, 100),    // looking up: none of it
      Frustum({-30, 3, 0}, {1, -0.1f, 0}, 0.6f, 0.4f, 1, 25),   // the near half, low across it
  };
  std::uniform_real_distribution<float> around(-16, 16), height(1, 12), turn(-1, 1), angle(0.3f, 1.6f);
  for (int k = 0; k < 12; ++k) {
    frusta.push_back(Frustum({around(random), height(random), around(random)},
                             {turn(random), -0.2f - 0.5f * std::abs(turn(random)), turn(random)}, angle(random),
                             angle(random), 0.5f, 8 + 3 * height(random)));
  }

  for (int type : {CL_TREE_OCTREE, CL_TREE_QUADTREE}) {
    std::unique_ptr<ClAabbTree, TreeFree> tree(mesh.Tree(4, 4, type));
    ASSERT_TRUE(tree);
    std::vector<uint32_t> counts;
    for (size_t n = 0; n < frusta.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", frustum " << n);
      const MpFrustum& f = frusta[n];
      std::vector<int32_t> reached = Reached(tree.get(), f);

      std::vector<int32_t> expectedLeaves;
      for (uint32_t i = 0; i < tree->nodeCount; ++i) {
        const ClAabbTreeNode& node = tree->nodes[i];
        if (node.firstChild < 0 && MpFrustumTestBox(&f, &node.box) != MP_FRUSTUM_OUTSIDE)
          expectedLeaves.push_back(int32_t(i));
      }
      std::vector<int32_t> sorted = reached;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, expectedLeaves);  // each once, none left out

      std::set<uint32_t> fromTree, everyTriangle;
      for (int32_t leaf : reached) {
        const ClAabbTreeNode& node = tree->nodes[leaf];
        for (uint32_t t = 0; t < node.triangleCount; ++t)
          if (Seen(f, mesh.points.data(), mesh.triangles[node.triangles[t]])) fromTree.insert(node.triangles[t]);
      }
      for (uint32_t t = 0; t < total; ++t)
        if (Seen(f, mesh.points.data(), mesh.triangles[t])) everyTriangle.insert(t);
      EXPECT_EQ(fromTree, everyTriangle);
      counts.push_back(uint32_t(everyTriangle.size()));
    }
    EXPECT_EQ(counts[0], total);
    EXPECT_EQ(counts[1], 0u);
    const auto partly = std::count_if(counts.begin(), counts.end(), [&](uint32_t c) { return c > 0 && c < total; });
    EXPECT_GE(partly, 6) << "the seeded frusta should mostly see parts of the terrain";
  }
}

}  // namespace
