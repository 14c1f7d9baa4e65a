// ClAabbTree: a triangle mesh kept for collision, its triangles in the
// leaves of an octree or a quadtree of axis-aligned boxes. Trees are built at
// run time, flattened into relocatable blobs (type 8) and files, prepared in
// place when loaded, and queried for rays, spheres, boxes and swept shapes.
#pragma once
#include "ClTriangle.h"

#include <cstddef>
#include <cstdint>

struct ClContactSet;
struct MpFrustum;
struct MpSegment;

struct ClAabbTreeNode {
  int32_t parent;       // -1 for the root
  int32_t firstChild;   // -1 for a leaf
  int32_t nextSibling;  // -1 for the last
  MpAabb box;
  void* user;           // the world's sector of this node
  uint32_t* triangles;  // flat: offset, 0 for none
  uint32_t triangleCount;
};
static_assert(sizeof(ClAabbTreeNode) == 48);

struct ClAabbTreeTriangle {
  MpPlaneEquation plane;
  int32_t vertices[3];
  MpPlaneEquation edges[3];
  uint32_t user;  // the 16-bit value given at build time
};
static_assert(sizeof(ClAabbTreeTriangle) == 80);

struct ClAabbTreeBuildRecord {
  uint32_t flags;  // bit 0: placed in a leaf
  MpVector3D centroid;
};

// Ownership flags.
enum : uint32_t {
  CL_TREE_OWNS_NODES = 0x1,  // the node array and every node's triangle list
  CL_TREE_OWNS_TRIANGLES = 0x2,
  CL_TREE_OWNS_VERTICES = 0x4,
  CL_TREE_OWNS_HEADER = 0x8,
  CL_TREE_IN_BLOB = 0x10,  // the header lies 8 bytes into an allocation it owns
};

// Build kinds and section bits of a flat block.
enum : int { CL_TREE_OCTREE = 10, CL_TREE_QUADTREE = 11 };
enum : uint32_t { CL_TREE_SECTION_TRIANGLES = 0x1, CL_TREE_SECTION_VERTICES = 0x2, CL_TREE_SECTION_ALL = 0xFFFF };

struct ClAabbTree {
  ClAabbTreeNode* nodes;  // flat: offset from the header
  uint32_t nodeCount;
  MpAabb bounds;
  uint32_t owner;  // CL_TREE_* ownership flags; 0 in a flat block
  uint32_t triangleCount;
  MpVector3D* vertices;  // flat: offset, 0 for none
  uint32_t vertexCount;
  ClAabbTreeBuildRecord* build;    // during the build only
  ClAabbTreeTriangle* triangles;  // flat: offset, 0 for none
  uint32_t nextNode;
  uint32_t reserved;
  uint32_t maxPerLeaf;  // a node that collects fewer becomes a leaf
  uint32_t maxDepth;    // the root has depth 1
  uint32_t depth;
  uint32_t leafCount;
  uint32_t children;  // per split: 8 or 4
};
static_assert(sizeof(ClAabbTree) == 84 && offsetof(ClAabbTree, triangles) == 52 && offsetof(ClAabbTree, children) == 80);

struct ClAabbTreeInputTriangle {
  int32_t vertices[3];
  uint16_t user;
};

// An extra build record: its point chooses a leaf that is kept even when
// empty, and its box widens that leaf.
struct ClAabbTreeRecord {
  MpVector3D point;
  MpAabb box;
  int32_t leaf;  // out: the leaf's index after compaction, -1 when dropped
};
static_assert(sizeof(ClAabbTreeRecord) == 40);

typedef int (*ClAabbTreeLeafCallback)(const ClAabbTree* tree, const ClAabbTreeNode* leaf, int32_t index,
                                      void* context);

ClAabbTree* ClAabbTreeCreate();
// Null without triangles, or when the node array of a complete tree of that
// depth would pass 2^20 nodes.
ClAabbTree* ClAabbTreeBuild(const MpVector3D* vertices, uint32_t vertexCount, const ClAabbTreeInputTriangle* triangles,
                            uint32_t triangleCount, uint32_t maxPerLeaf, uint32_t maxDepth, ClAabbTreeRecord* records,
                            uint32_t recordCount, int type);
int ClAabbTreeFree(ClAabbTree* tree);

uint32_t ClAabbTreeGetFlatSize(const ClAabbTree* tree, uint32_t sections);
// The block's size, or 0 (nothing written) when the buffer is smaller.
uint32_t ClAabbTreeWrite(const void* tree, void* buffer, uint32_t bufferSize, uint32_t sections);
// Relocates a type-8 blob of length bytes in place, once: 0, 1 when prepared
// already, -3010 (the blob left as it was) when an offset, count or index
// does not fit the bytes held.
int ClAabbTreePrepare(void* blob, uint32_t length);
ClAabbTree* ClAabbTreeGet(void* blob);  // prepares; null when refused
// The size word, then the whole flat block: 0, -10002 when the file cannot be
// made, -10004 when it cannot be written.
int ClAabbTreeSave(const ClAabbTree* tree, const char* path, uint32_t sections);
ClAabbTree* ClAabbTreeLoad(const char* path);  // null when missing or not a tree

const ClAabbTreeNode* ClAabbTreeGetNode(const ClAabbTree* tree, int32_t index);
int ClAabbTreeGetBounds(const ClAabbTree* tree, MpVector3D* min, MpVector3D* max);
int ClAabbTreeGetBoundingSphere(const ClAabbTree* tree, MpVector3D* centre, float* radius);
// The triangle's collision record, rebuilt from the tree's vertices.
int ClAabbTreeGetTriangle(const ClAabbTree* tree, uint32_t index, ClTriangle* out);

// Every leaf whose box overlaps the box; a callback returning 0 stops the
// walk (the result is then 0, else 1).
int ClAabbTreeQueryBox(const ClAabbTree* tree, const MpAabb* box, ClAabbTreeLeafCallback callback, void* context);
// Every leaf whose box the frustum does not have wholly outside, below a
// node wholly inside without further tests; the callback's result is
// ignored. 1.
int ClAabbTreeQueryFrustum(const ClAabbTree* tree, const MpFrustum* frustum, ClAabbTreeLeafCallback callback,
                           void* context);
int ClAabbTreeForEachLeaf(const ClAabbTree* tree, ClAabbTreeLeafCallback callback, void* context);  // the leaf count
// The leaf reached through the first child containing the box's minimum
// corner; -1 outside the root, 0 when an inner node has no containing child.
int32_t ClAabbTreeFindLeaf(const ClAabbTree* tree, const MpAabb* box);

// Mesh queries: non-zero on contact. They share the module-level query state
// with the grid maps; queries do not nest.
int ClAabbTreeSphereTest(const ClAabbTree* tree, const MpBoundSphere* sphere, ClContactSet* output);
int ClAabbTreeBoxTest(const ClAabbTree* tree, const MpObb* box, ClContactSet* output);
int ClAabbTreeSweepSphere(const ClAabbTree* tree, const MpSegment* segment, float radius, ClContactSet* output);
int ClAabbTreeSweepBox(const ClAabbTree* tree, const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output);
int ClAabbTreeSweepBoxContacts(const ClAabbTree* tree, const MpObb* box, ClContactSet* output);
int ClAabbTreeSphereContacts(const ClAabbTree* tree, const MpBoundSphere* sphere, ClContactSet* output);
// The nearest hit; every output may be null (leaf -1 on a miss).
int ClAabbTreeRayTest(const ClAabbTree* tree, const MpSegment* segment, MpVector3D* point, MpVector3D* normal,
                      int32_t* leaf, uint32_t* surface);

// From a node (0 the root) down: the leaves' triangles in the first colour,
// the node boxes in the second when asked; points through the matrix when
// one is given.
int ClAabbTreeDebugDraw(const ClAabbTree* tree, int32_t node, const float colour[4], const float boxColour[4],
                        const MpMatrix43* matrix, int flags, int drawBoxes);
