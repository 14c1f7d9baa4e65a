// Building a tree: triangle records, recursive subdivision of the bounds
// into octants or quadrants, compaction of the nodes that lead to nothing,
// and the refit that makes every box bound its contents.
#include "ClAabbTree.h"

#include "R0Debug.h"
#include "R0Memory.h"

#include <cstring>

static constexpr uint64_t kMostNodes = 1u << 20;

ClAabbTree* ClAabbTreeCreate() {
  ClAabbTree* tree = static_cast<ClAabbTree*>(R0MemoryAllocZeroed(sizeof(ClAabbTree)));
  // Setting the owner flags up front lets ClAabbTreeFree clean up a half-built tree, whose parts
  // not yet allocated are null from the zeroed block.
  if (tree) tree->owner = CL_TREE_OWNS_NODES | CL_TREE_OWNS_TRIANGLES | CL_TREE_OWNS_VERTICES | CL_TREE_OWNS_HEADER;
  return tree;
}

// 1 + b + ... + b^depth, or 0 when that passes the limit.
static uint32_t CompleteNodeCount(uint32_t children, uint32_t depth) {
  uint64_t total = 1, level = 1;
  for (uint32_t d = 0; d < depth; d++) {
    level *= children;
    total += level;
    if (total > kMostNodes) return 0;
  }
  return uint32_t(total);
}

static void* Allocate(uint64_t count, uint32_t size) {
  return count == 0 ? nullptr : R0MemoryAllocZeroed(uint32_t(count * size));
}

static void EmptyNode(ClAabbTreeNode* node) {
  memset(node, 0, sizeof *node);
  // Index 0 is the root, so a zeroed link would point there; -1 means no node.
  node->parent = node->firstChild = node->nextSibling = -1;
}

// Subdivision -----------------------------------------------------------

static uint32_t Filter(ClAabbTree* tree, const MpAabb& box, const uint32_t* candidates, uint32_t count,
                       uint32_t* out) {
  uint32_t n = 0;
  for (uint32_t k = 0; k < count; k++) {
    const ClAabbTreeBuildRecord& r = tree->build[candidates[k]];
    // Flag 1 marks a triangle already placed in a leaf. Without it a centroid accepted by two
    // neighbouring boxes would put the triangle in both; with it the child visited first keeps it.
    if (!(r.flags & 1) && ClAabbContainsPoint(&box, &r.centroid) == 1) out[n++] = candidates[k];
  }
  return n;
}

// Child i of the box: octants by the bits of i (x, y, z), quadrants by bits
// 0 (x) and 1 (z) over the full height.
static MpAabb ChildBox(const MpAabb& box, uint32_t i, uint32_t children) {
  MpVector3D centre = box.minimum;
  centre += box.maximum;
  centre *= 0.5f;
  MpAabb c = box;
  // In an octree child 5 takes the high x and z halves and the low y half. In a quadtree child 2
  // takes low x and high z, so z from 0 to 8 becomes 4 to 8.
  bool highX = i & 1, highY = children == 8 && (i & 2), highZ = children == 8 ? (i & 4) : (i & 2);
  (highX ? c.minimum.x : c.maximum.x) = centre.x;
  (highZ ? c.minimum.z : c.maximum.z) = centre.z;
  if (children == 8) (highY ? c.minimum.y : c.maximum.y) = centre.y;
  return c;
}

// Nodes take their index from nextNode on entry, so a parent precedes its children and a whole
// subtree is numbered before the next sibling. The array was sized for a complete tree and does
// not move, so node pointers stay valid through the recursion.
static bool BuildNode(ClAabbTree* tree, const uint32_t* candidates, uint32_t count, int32_t parent) {
  int32_t index = int32_t(tree->nextNode++);
  tree->depth++;
  ClAabbTreeNode* node = &tree->nodes[index];
  node->parent = parent;
  uint32_t* collected = count ? static_cast<uint32_t*>(R0MemoryAlloc(count * 4)) : nullptr;
  if (count && !collected) return false;
  uint32_t n = Filter(tree, node->box, candidates, count, collected);
  bool ok = true;
  // The comparison is strict: with maxPerLeaf 8 a node of 7 triangles becomes a leaf and one of 8
  // is split. The root has depth 1, so maxDepth 3 allows at most three levels, and a leaf on the
  // last one takes however many triangles are left.
  if (n < tree->maxPerLeaf || tree->depth >= tree->maxDepth) {
    tree->leafCount++;
    if (n) {
      node->triangles = static_cast<uint32_t*>(R0MemoryAlloc(n * 4));
      ok = node->triangles != nullptr;
      if (ok) memcpy(node->triangles, collected, n * 4);
      node->triangleCount = ok ? n : 0;
      for (uint32_t k = 0; ok && k < n; k++) tree->build[collected[k]].flags |= 1;
    }
    node->firstChild = node->nextSibling = -1;
  } else {
    node->firstChild = int32_t(tree->nextNode);
    for (uint32_t i = 0; ok && i < tree->children; i++) {
      ClAabbTreeNode* child = &tree->nodes[tree->nextNode];
      int32_t childIndex = int32_t(tree->nextNode);
      child->box = ChildBox(node->box, i, tree->children);
      ok = BuildNode(tree, collected, n, index);
      // After the call nextNode is the index the next child will get. If child 1 splits into
      // leaves 2 to 5, its sibling is 6.
      tree->nodes[childIndex].nextSibling = i + 1 < tree->children ? int32_t(tree->nextNode) : -1;
    }
  }
  R0MemoryFree(collected);
  tree->depth--;
  return ok;
}

// Compaction --------------------------------------------------------------

static bool Survives(const ClAabbTree* tree, int32_t i, const uint8_t* inUse, uint8_t* keep) {
  const ClAabbTreeNode& n = tree->nodes[i];
  bool kept = false;
  if (n.firstChild < 0) {
    kept = n.triangleCount > 0 || n.user || inUse[i];
  } else {
    // The |= does not short-circuit, so each child is visited and its keep entry written even
    // after one has survived.
    for (int32_t c = n.firstChild; c >= 0; c = tree->nodes[c].nextSibling) kept |= Survives(tree, c, inUse, keep);
  }
  keep[i] = kept;
  return kept;
}

// Copies node i and its surviving descendants into out in depth-first order;
// map receives each old index's new one.
static int32_t CopyNode(const ClAabbTree* tree, int32_t i, int32_t parent, const uint8_t* keep, ClAabbTreeNode* out,
                        uint32_t* next, int32_t* map) {
  int32_t at = int32_t((*next)++);
  map[i] = at;
  // The copy takes over the triangle list, so Compact frees the old node array but not the lists
  // of the nodes it kept.
  out[at] = tree->nodes[i];
  out[at].parent = parent;
  out[at].nextSibling = -1;
  int32_t previous = -1;
  out[at].firstChild = -1;
  for (int32_t c = tree->nodes[i].firstChild; c >= 0; c = tree->nodes[c].nextSibling) {
    if (!keep[c]) {
      // A dropped child has no leaf with triangles below it, as such a leaf would have kept it, so
      // skipping its subtree leaves no list behind.
      R0MemoryFree(tree->nodes[c].triangles);
      continue;
    }
    int32_t copied = CopyNode(tree, c, at, keep, out, next, map);
    if (previous < 0) out[at].firstChild = copied;
    else out[previous].nextSibling = copied;
    previous = copied;
  }
  return at;
}

static bool Compact(ClAabbTree* tree, const uint8_t* inUse, ClAabbTreeRecord* records, uint32_t recordCount) {
  uint32_t used = tree->nextNode;
  uint8_t* keep = static_cast<uint8_t*>(R0MemoryAllocZeroed(used));
  int32_t* map = static_cast<int32_t*>(R0MemoryAlloc(used * 4));
  bool ok = keep && map;
  uint32_t kept = 0;
  ClAabbTreeNode* out = nullptr;
  if (ok) {
    memset(map, 0xFF, used * 4);
    Survives(tree, 0, inUse, keep);
    // The root stays even when nothing survives, so the tree has at least one node; it then counts
    // as an empty leaf.
    keep[0] = 1;
    for (uint32_t i = 0; i < used; i++) kept += keep[i];
    out = static_cast<ClAabbTreeNode*>(R0MemoryAlloc(kept * sizeof(ClAabbTreeNode)));
    ok = out != nullptr;
  }
  if (ok) {
    uint32_t next = 0;
    CopyNode(tree, 0, -1, keep, out, &next, map);
    R0MemoryFree(tree->nodes);
    tree->nodes = out;
    tree->nodeCount = kept;
    // The dropped leaves leave the count with their nodes.
    tree->leafCount = uint32_t(ClAabbTreeForEachLeaf(tree, nullptr, nullptr));
    for (uint32_t r = 0; r < recordCount; r++) {
      if (records[r].leaf >= 0) records[r].leaf = map[records[r].leaf];
    }
  }
  R0MemoryFree(keep);
  R0MemoryFree(map);
  return ok;
}

// Refit -------------------------------------------------------------------

static void Refit(ClAabbTree* tree, int32_t i) {
  ClAabbTreeNode& n = tree->nodes[i];
  if (n.firstChild < 0) {
    for (uint32_t k = 0; k < n.triangleCount; k++) {
      const ClAabbTreeTriangle& t = tree->triangles[n.triangles[k]];
      // Triangles were placed by centroid, so their corners can lie outside the subdivision box.
      // Adding the corners makes the box cover the whole triangle.
      for (int32_t v : t.vertices) MpAabbAddPoint(&n.box, &tree->vertices[v]);
    }
    return;
  }
  for (int32_t c = n.firstChild; c >= 0; c = tree->nodes[c].nextSibling) {
    Refit(tree, c);
    MpAabbUnion(&n.box, &tree->nodes[c].box, &n.box);
  }
}

static void RefitAll(ClAabbTree* tree, const ClAabbTreeRecord* records, uint32_t recordCount) {
  // The subdivision boxes are lost here. ClAabbTreeFindLeaf needs them to place the records, which
  // is why Subdivide does that first.
  for (uint32_t i = 0; i < tree->nodeCount; i++) MpAabbSetEmpty(&tree->nodes[i].box);
  for (uint32_t r = 0; r < recordCount; r++) {
    // The record's box grows its leaf and each ancestor up to the root; a leaf of -1 skips the
    // loop. Refit only adds to these boxes, so it must come after the reset and keeps what is put
    // in here.
    for (int32_t i = records[r].leaf; i >= 0; i = tree->nodes[i].parent) {
      MpAabbUnion(&tree->nodes[i].box, &records[r].box, &tree->nodes[i].box);
    }
  }
  Refit(tree, 0);
}

// The build ------------------------------------------------------------------

static bool MakeTriangles(ClAabbTree* tree, const ClAabbTreeInputTriangle* input) {
  MpAabbSetEmpty(&tree->bounds);
  for (uint32_t v = 0; v < tree->vertexCount; v++) MpAabbAddPoint(&tree->bounds, &tree->vertices[v]);
  for (uint32_t k = 0; k < tree->triangleCount; k++) {
    const ClAabbTreeInputTriangle& in = input[k];
    for (int32_t v : in.vertices) {
      // One index out of range fails the whole build, before the vertex it names is read.
      if (v < 0 || uint32_t(v) >= tree->vertexCount) return false;
    }
    const MpVector3D* p = tree->vertices;
    ClTriangle t;
    ClTriangleInit(&t, &p[in.vertices[0]], &p[in.vertices[1]], &p[in.vertices[2]]);
    ClAabbTreeTriangle& out = tree->triangles[k];
    out.plane = t.plane;
    memcpy(out.vertices, in.vertices, sizeof out.vertices);
    memcpy(out.edges, t.edges, sizeof out.edges);
    out.user = in.user;
    tree->build[k].flags = 0;
    ClTriangleCentroid(&t.vertices[0], &t.vertices[1], &t.vertices[2], &tree->build[k].centroid);
  }
  return true;
}

static bool Subdivide(ClAabbTree* tree, uint32_t nodeSpace, ClAabbTreeRecord* records, uint32_t recordCount) {
  tree->nodes = static_cast<ClAabbTreeNode*>(Allocate(nodeSpace, sizeof(ClAabbTreeNode)));
  uint32_t* all = static_cast<uint32_t*>(Allocate(tree->triangleCount, 4));
  uint8_t* inUse = static_cast<uint8_t*>(Allocate(nodeSpace, 1));
  bool ok = tree->nodes && all && inUse;
  if (ok) {
    tree->nodeCount = nodeSpace;
    for (uint32_t i = 0; i < nodeSpace; i++) EmptyNode(&tree->nodes[i]);
    for (uint32_t k = 0; k < tree->triangleCount; k++) all[k] = k;
    tree->nodes[0].box = tree->bounds;
    ok = BuildNode(tree, all, tree->triangleCount, -1);
    tree->nodeCount = tree->nextNode;
  }
  for (uint32_t r = 0; ok && r < recordCount; r++) {
    MpAabb at = {records[r].point, records[r].point};
    // A point outside the tree's bounds gets -1. Otherwise the leaf is marked, so that compaction
    // keeps it even without triangles and can give the record its new index.
    records[r].leaf = ClAabbTreeFindLeaf(tree, &at);
    if (records[r].leaf >= 0) inUse[records[r].leaf] = 1;
  }
  ok = ok && Compact(tree, inUse, records, recordCount);
  if (ok) RefitAll(tree, records, recordCount);
  R0MemoryFree(all);
  R0MemoryFree(inUse);
  return ok;
}

// Vertices and triangles are copied, so the caller may release them, and must pass the result to
// ClAabbTreeFree. Empty input, a bad index, too great a depth or a failed allocation gives null.
// Each record's leaf is filled in on success, and a type other than CL_TREE_QUADTREE makes an
// octree.
ClAabbTree* ClAabbTreeBuild(const MpVector3D* vertices, uint32_t vertexCount, const ClAabbTreeInputTriangle* triangles,
                            uint32_t triangleCount, uint32_t maxPerLeaf, uint32_t maxDepth, ClAabbTreeRecord* records,
                            uint32_t recordCount, int type) {
  if (!triangles || triangleCount == 0 || !vertices || vertexCount == 0) return nullptr;
  uint32_t children = type == CL_TREE_QUADTREE ? 4 : 8;
  uint32_t nodeSpace = CompleteNodeCount(children, maxDepth);
  if (nodeSpace == 0) {
    R0DebugPrintf("ERROR - AABB tree of depth %u would pass %u nodes\n", maxDepth, unsigned(kMostNodes));
    return nullptr;
  }
  ClAabbTree* tree = ClAabbTreeCreate();
  if (!tree) return nullptr;
  tree->maxPerLeaf = maxPerLeaf;
  tree->maxDepth = maxDepth;
  tree->children = children;
  tree->vertexCount = vertexCount;
  tree->triangleCount = triangleCount;
  tree->vertices = static_cast<MpVector3D*>(Allocate(vertexCount, sizeof(MpVector3D)));
  tree->triangles = static_cast<ClAabbTreeTriangle*>(Allocate(triangleCount, sizeof(ClAabbTreeTriangle)));
  tree->build = static_cast<ClAabbTreeBuildRecord*>(Allocate(triangleCount, sizeof(ClAabbTreeBuildRecord)));
  bool ok = tree->vertices && tree->triangles && tree->build;
  if (ok) memcpy(tree->vertices, vertices, vertexCount * sizeof(MpVector3D));
  ok = ok && MakeTriangles(tree, triangles) && Subdivide(tree, nodeSpace, records, recordCount);
  R0MemoryFree(tree->build);
  // ClAabbTreeFree releases build too, so the pointer must be null before the failure path below
  // or it would be freed twice.
  tree->build = nullptr;
  if (!ok) {
    ClAabbTreeFree(tree);
    return nullptr;
  }
  return tree;
}
