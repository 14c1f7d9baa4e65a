// Walking a tree (by box, by view frustum, every leaf, the leaf under a
// point), the mesh queries, which hand each triangle of the leaves they
// reach to the shared per-triangle steps, and debug drawing.
#include "ClAabbTree.h"

#include "ClMeshQuery.h"
#include "MpFrustum.h"
#include "R0GrDebugDraw.h"
#include "MpGeometryUtil.h"

// The walk follows the links rather than recursing, so a tree of any shape
// that preparation accepted is walked in constant stack, from a node down.
// test answers -1 (prune), 0 (look below) or 1 (everything below is
// inside); leaf returns false to stop.
template <class Test, class Leaf>
static bool Walk(const ClAabbTree* tree, int32_t start, Test test, Leaf leaf) {
  // An empty tree or a start out of range counts as a finished walk, so ClAabbTreeQueryBox returns
  // 1 for an empty tree.
  if (!tree->nodes || start < 0 || uint32_t(start) >= tree->nodeCount) return true;
  const ClAabbTreeNode* nodes = tree->nodes;
  int32_t i = start, within = -1;  // within: the node whose whole subtree is inside
  for (;;) {
    const ClAabbTreeNode& n = nodes[i];
    int answer = within >= 0 ? 1 : test(n);
    if (answer >= 0 && n.firstChild < 0 && !leaf(n, i)) return false;
    if (answer >= 0 && n.firstChild >= 0) {
      // Nothing below this node is tested until the walk leaves it. With node 3 inside and leaves
      // 4 and 5 under it, both are reported untested.
      if (answer == 1 && within < 0) within = i;
      i = n.firstChild;
      continue;
    }
    // Climbs to the nearest node with a next sibling, but no higher than start, so start's own
    // siblings are not walked.
    while (i != start && nodes[i].nextSibling < 0) {
      if (i == within) within = -1;
      i = nodes[i].parent;
    }
    // The climb can stop at the inside node itself when that has a sibling; without this line the
    // sibling would pass as inside too.
    if (i == within) within = -1;
    if (i == start) return true;
    i = nodes[i].nextSibling;
  }
}

// A classification (-1 outside, 1 inside, anything else across) as the
// walk's answer.
static int Descend(int classification) { return classification == -1 ? -1 : classification == 1 ? 1 : 0; }

// Returns 0 when the callback ended the walk by returning 0, and 1 when the walk ran to its end.
int ClAabbTreeQueryBox(const ClAabbTree* tree, const MpAabb* box, ClAabbTreeLeafCallback callback, void* context) {
  auto test = [box](const ClAabbTreeNode& n) { return Descend(MpAabbClassify(box, &n.box)); };
  auto leaf = [&](const ClAabbTreeNode& n, int32_t i) { return callback(tree, &n, i, context) != 0; };
  return Walk(tree, 0, test, leaf) ? 1 : 0;
}

// Unlike the box query, this ignores the callback's result, so a callback cannot end the walk
// early.
int ClAabbTreeQueryFrustum(const ClAabbTree* tree, const MpFrustum* frustum, ClAabbTreeLeafCallback callback,
                           void* context) {
  auto test = [frustum](const ClAabbTreeNode& n) { return Descend(MpFrustumTestBox(frustum, &n.box)); };
  auto leaf = [&](const ClAabbTreeNode& n, int32_t i) {
    callback(tree, &n, i, context);
    return true;
  };
  Walk(tree, 0, test, leaf);
  return 1;
}

// Scans the node array in index order instead of following links. A null callback just counts,
// which is how Compact renews leafCount.
int ClAabbTreeForEachLeaf(const ClAabbTree* tree, ClAabbTreeLeafCallback callback, void* context) {
  int leaves = 0;
  for (uint32_t i = 0; i < tree->nodeCount; i++) {
    if (tree->nodes[i].firstChild >= 0) continue;
    leaves++;
    if (callback) callback(tree, &tree->nodes[i], int32_t(i), context);
  }
  return leaves;
}

// Only the minimum corner is looked up, so the size of the box has no effect.
int32_t ClAabbTreeFindLeaf(const ClAabbTree* tree, const MpAabb* box) {
  const MpVector3D* p = &box->minimum;
  if (tree->nodeCount == 0 || ClAabbContainsPoint(&tree->nodes[0].box, p) != 1) return -1;
  int32_t i = 0;
  while (tree->nodes[i].firstChild >= 0) {
    int32_t c = tree->nodes[i].firstChild;
    while (c >= 0 && ClAabbContainsPoint(&tree->nodes[c].box, p) != 1) c = tree->nodes[c].nextSibling;
    // Refitted boxes can leave gaps, so a point inside a node may lie in none of its children. The
    // answer is then the root, even though that is not a leaf.
    if (c < 0) return 0;
    i = c;
  }
  return i;
}

// Runs the step over every triangle of the leaves the box reaches.
static void Visit(const ClAabbTree* tree, const MpAabb& box, bool (*step)(const ClTriangle*, uint32_t)) {
  R0ReturnZero();
  if (!tree->vertices || !tree->triangles) return;  // a block without its geometry holds nothing to test
  auto test = [&box](const ClAabbTreeNode& n) { return MpAabbOverlaps(&box, &n.box) ? 0 : -1; };
  auto leaf = [&](const ClAabbTreeNode& n, int32_t) {
    for (uint32_t k = 0; k < n.triangleCount; k++) {
      ClTriangle t;
      ClAabbTreeGetTriangle(tree, n.triangles[k], &t);
      if (!step(&t, tree->triangles[n.triangles[k]].user)) return false;
    }
    return true;
  };
  Walk(tree, 0, test, leaf);
}

// The Begin call is an argument, so it runs before the first step and supplies the box for the
// walk. The answer is read afterwards from g_ClMeshQuery, which the mesh queries share.
int ClAabbTreeSphereTest(const ClAabbTree* tree, const MpBoundSphere* sphere, ClContactSet* output) {
  Visit(tree, ClMeshQueryBeginSphere(sphere, output), ClMeshQuerySphere);
  return g_ClMeshQuery.found;
}

int ClAabbTreeBoxTest(const ClAabbTree* tree, const MpObb* box, ClContactSet* output) {
  Visit(tree, ClMeshQueryBeginBox(box, output), ClMeshQueryBox);
  return g_ClMeshQuery.found;
}

int ClAabbTreeSweepSphere(const ClAabbTree* tree, const MpSegment* segment, float radius, ClContactSet* output) {
  Visit(tree, ClMeshQueryBeginSweepSphere(segment, radius, output), ClMeshQuerySweepSphere);
  return ClMeshQueryFinishSweepSphere();
}

int ClAabbTreeSweepBox(const ClAabbTree* tree, const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output) {
  Visit(tree, ClMeshQueryBeginSweepBox(box, endMatrix, output), ClMeshQuerySweepBox);
  return ClMeshQueryFinishSweepBoxFirst();
}

// The tree is not walked here; the box goes straight to ClMeshQueryBoxGathered.
int ClAabbTreeSweepBoxContacts(const ClAabbTree*, const MpObb* box, ClContactSet* output) {
  return ClMeshQueryBoxGathered(box, output);
}

int ClAabbTreeSphereContacts(const ClAabbTree*, const MpBoundSphere* sphere, ClContactSet* output) {
  return ClMeshQuerySphereGathered(sphere, output);
}

int ClAabbTreeRayTest(const ClAabbTree* tree, const MpSegment* segment, MpVector3D* point, MpVector3D* normal,
                      int32_t* leaf, uint32_t* surface) {
  // This runs even for a tree without geometry, because ClMeshQueryFinishRay is called either way.
  MpAabb box = ClMeshQueryBeginRay(segment);
  int32_t hitLeaf = -1;
  R0ReturnZero();
  if (tree->vertices && tree->triangles) {
    auto test = [&box](const ClAabbTreeNode& n) { return MpAabbOverlaps(&box, &n.box) ? 0 : -1; };
    auto visit = [&](const ClAabbTreeNode& n, int32_t i) {
      for (uint32_t k = 0; k < n.triangleCount; k++) {
        ClTriangle t;
        ClAabbTreeGetTriangle(tree, n.triangles[k], &t);
        int before = g_ClMeshQuery.found;
        float best = g_ClMeshQuery.best;
        ClMeshQueryRay(&t, tree->triangles[n.triangles[k]].user);
        // A first hit or a changed best marks this leaf as the source. If leaf 7 moves best from
        // 0.6 to 0.4, hitLeaf becomes 7, and a later triangle that leaves 0.4 alone does not alter
        // it.
        if (g_ClMeshQuery.found && (!before || g_ClMeshQuery.best != best)) hitLeaf = i;
      }
      // Leaves come in link order, not in order along the ray, so the walk goes on after a hit.
      return true;
    };
    Walk(tree, 0, test, visit);
  }
  if (leaf) *leaf = hitLeaf;
  return ClMeshQueryFinishRay(point, normal, surface);
}

// Drawing ---------------------------------------------------------------------

int ClAabbTreeDebugDraw(const ClAabbTree* tree, int32_t node, const float colour[4], const float boxColour[4],
                        const MpMatrix43* matrix, int flags, int drawBoxes) {
  // Drawing is done in the walk's test so that inner nodes get a box as well as leaves. The answer
  // is 0 throughout, so nothing is pruned.
  auto box = [&](const ClAabbTreeNode& n) {
    if (!drawBoxes || MpAabbIsEmpty(&n.box)) return 0;
    R0GrSetDrawColor(boxColour);
    MpAabbDebugDraw(&n.box, matrix);
    return 0;
  };
  auto leaf = [&](const ClAabbTreeNode& n, int32_t) {
    R0GrSetDrawColor(colour);
    for (uint32_t k = 0; tree->vertices && tree->triangles && k < n.triangleCount; k++) {
      ClTriangle t;
      ClAabbTreeGetTriangle(tree, n.triangles[k], &t);
      // Only the corners of the local copy are transformed; its plane and edges stay as the tree
      // holds them.
      if (matrix) MpMatrix43TransformPoints(matrix, t.vertices, 3, t.vertices);
      ClTriangleDebugDraw(&t, flags);
    }
    return true;
  };
  // Node 0 draws the whole tree, another index just its subtree, and one out of range nothing.
  Walk(tree, node, box, leaf);
  return 0;
}
