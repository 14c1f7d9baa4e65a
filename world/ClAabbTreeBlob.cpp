// A tree as a flat relocatable block (blob type 8) and as a file: writing,
// the checked preparation in place, saving and loading, and freeing what a
// tree owns.
#include "ClAabbTree.h"

#include "R0Debug.h"
#include "R0Memory.h"
#include "RsBlob.h"

#include <cstdio>
#include <cstring>

static constexpr uint32_t kHead = sizeof(RsBlobHeader);

// A node with a null list counts as zero words whatever its triangleCount says, matching the lists
// ClAabbTreeWrite copies. Lists of 2, 0 and 5 indices give 7 words, so 28 bytes.
static uint32_t ListWords(const ClAabbTree& tree) {
  uint32_t words = 0;
  for (uint32_t i = 0; i < tree.nodeCount; i++) words += tree.nodes[i].triangles ? tree.nodes[i].triangleCount : 0;
  return words;
}

// Returns 0 when the block would pass 32 bits, so callers must treat 0 as failure. Index lists are
// counted only together with the triangles they refer to. The sum must stay in step with what
// ClAabbTreeWrite lays out.
uint32_t ClAabbTreeGetFlatSize(const ClAabbTree* tree, uint32_t sections) {
  uint64_t size = kHead + sizeof(ClAabbTree) + uint64_t(tree->nodeCount) * sizeof(ClAabbTreeNode);
  if ((sections & CL_TREE_SECTION_TRIANGLES) && tree->triangles) {
    size += uint64_t(tree->triangleCount) * sizeof(ClAabbTreeTriangle) + uint64_t(ListWords(*tree)) * 4;
  }
  if ((sections & CL_TREE_SECTION_VERTICES) && tree->vertices) size += uint64_t(tree->vertexCount) * 12;
  return size > UINT32_MAX ? 0 : uint32_t(size);
}

// Returns the bytes needed when buffer is null, 0 when the block cannot be written, and otherwise
// the bytes written. The layout is blob header, tree header, triangles, vertices, nodes, then
// index lists. The source tree is left unchanged.
uint32_t ClAabbTreeWrite(const void* source, void* buffer, uint32_t bufferSize, uint32_t sections) {
  const ClAabbTree* tree = static_cast<const ClAabbTree*>(source);
  uint32_t size = ClAabbTreeGetFlatSize(tree, sections);
  if (!buffer) return size;
  if (size == 0 || bufferSize < size) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  RsBlobHeader head = {RS_BLOB_AABB_TREE, 80, 0, 0, size - kHead};
  memcpy(out, &head, kHead);
  ClAabbTree flat = *tree;
  flat.owner = 0, flat.build = nullptr, flat.reserved = 0, flat.depth = 0;
  uint8_t* header = out + kHead;
  // Offsets count from the tree header, not from the start of the blob. The first section lies
  // past that header, so no real offset is 0 and a zero pointer field can stand for an absent
  // section.
  uint32_t at = sizeof(ClAabbTree);
  bool withTriangles = (sections & CL_TREE_SECTION_TRIANGLES) && tree->triangles;
  bool withVertices = (sections & CL_TREE_SECTION_VERTICES) && tree->vertices;
  flat.triangles = nullptr;
  if (withTriangles) {
    // The pointer field holds an offset until ClAabbTreePrepare adds the header's address to it.
    flat.triangles = reinterpret_cast<ClAabbTreeTriangle*>(uintptr_t(at));
    memcpy(header + at, tree->triangles, tree->triangleCount * sizeof(ClAabbTreeTriangle));
    at += tree->triangleCount * sizeof(ClAabbTreeTriangle);
  }
  flat.vertices = nullptr;
  if (withVertices) {
    flat.vertices = reinterpret_cast<MpVector3D*>(uintptr_t(at));
    memcpy(header + at, tree->vertices, tree->vertexCount * 12);
    at += tree->vertexCount * 12;
  }
  flat.nodes = reinterpret_cast<ClAabbTreeNode*>(uintptr_t(at));
  ClAabbTreeNode* nodes = reinterpret_cast<ClAabbTreeNode*>(header + at);
  at += tree->nodeCount * sizeof(ClAabbTreeNode);
  for (uint32_t i = 0; i < tree->nodeCount; i++) {
    ClAabbTreeNode node = tree->nodes[i];
    node.user = nullptr;  // a run-time link means nothing in a stored block
    const uint32_t* list = node.triangles;
    node.triangles = nullptr;
    // A node written without a list keeps its triangleCount; BlockHolds skips it because its
    // offset is 0, and preparation then clears the count.
    if (withTriangles && list && node.triangleCount) {
      node.triangles = reinterpret_cast<uint32_t*>(uintptr_t(at));
      memcpy(header + at, list, node.triangleCount * 4);
      at += node.triangleCount * 4;
    }
    memcpy(&nodes[i], &node, sizeof node);
  }
  // The header goes in last because its section offsets are known only once the sections are
  // placed.
  memcpy(header, &flat, sizeof flat);
  return size;
}

// Preparation ---------------------------------------------------------------

// True when count records of size bytes at offset lie within held bytes
// after the header, aligned to 4.
static bool Fits(uintptr_t offset, uint32_t count, uint32_t size, uint32_t held) {
  if (offset % 4 || offset < sizeof(ClAabbTree)) return false;
  // The product is taken in 64 bits: 0x40000001 records of 4 bytes make 4294967300, which would
  // wrap to 4 in 32 bits and seem to fit.
  return uint64_t(offset) + uint64_t(count) * size <= held;
}

// The links form one tree in depth-first order: parents before their
// children, siblings in increasing order, each child naming its parent.
static bool LinksHold(const ClAabbTreeNode* nodes, uint32_t count) {
  if (count && nodes[0].parent != -1) return false;
  for (uint32_t i = 0; i < count; i++) {
    const ClAabbTreeNode& n = nodes[i];
    if (i > 0 && (n.parent < 0 || uint32_t(n.parent) >= i)) return false;
    if (n.firstChild < -1 || n.nextSibling < -1) return false;
    if (n.nextSibling >= 0 && (uint32_t(n.nextSibling) >= count || uint32_t(n.nextSibling) <= i)) return false;
    if (n.firstChild >= 0 && (uint32_t(n.firstChild) >= count || uint32_t(n.firstChild) <= i)) return false;
    // A later sibling's own link is checked only when its turn comes, so
    // each step is bounded and made to go forward here.
    for (int32_t c = n.firstChild; c >= 0; c = nodes[c].nextSibling) {
      // The range test must come before nodes[c] is read. Under node 0 a chain 1, 5, 9, -1 can
      // pass, while 1, 5, 1 fails at 5 because its link goes back, so the loop cannot run for
      // ever.
      if (uint32_t(c) >= count || nodes[c].parent != int32_t(i)) return false;
      if (nodes[c].nextSibling >= 0 && nodes[c].nextSibling <= c) return false;
    }
  }
  return true;
}

// Checks every offset, count and index of the unprepared header against the
// bytes it holds.
static bool BlockHolds(const uint8_t* header, uint32_t held) {
  if (held < sizeof(ClAabbTree)) return false;
  ClAabbTree t;
  memcpy(&t, header, sizeof t);
  uintptr_t triangles = uintptr_t(t.triangles), vertices = uintptr_t(t.vertices), nodes = uintptr_t(t.nodes);
  // An absent section counts as empty whatever its stored count says. With no triangles the count
  // is 0, so a node that still carries a non-empty list is refused, as no index is below 0.
  uint32_t triangleCount = triangles ? t.triangleCount : 0, vertexCount = vertices ? t.vertexCount : 0;
  if (triangles && !Fits(triangles, triangleCount, sizeof(ClAabbTreeTriangle), held)) return false;
  if (vertices && !Fits(vertices, vertexCount, 12, held)) return false;
  if (t.nodeCount && !Fits(nodes, t.nodeCount, sizeof(ClAabbTreeNode), held)) return false;
  // Triangles without vertices (a block of section 0x1 alone) are kept but
  // never tested, so only present vertices bound the indices.
  for (uint32_t k = 0; vertices && k < triangleCount; k++) {
    ClAabbTreeTriangle tri;
    memcpy(&tri, header + triangles + k * sizeof tri, sizeof tri);
    for (int32_t v : tri.vertices) {
      if (v < 0 || uint32_t(v) >= vertexCount) return false;
    }
  }
  if (t.nodeCount == 0) return true;
  const ClAabbTreeNode* list = reinterpret_cast<const ClAabbTreeNode*>(header + nodes);
  for (uint32_t i = 0; i < t.nodeCount; i++) {
    uintptr_t offset = uintptr_t(list[i].triangles);
    if (!offset || !list[i].triangleCount) continue;
    if (!Fits(offset, list[i].triangleCount, 4, held)) return false;
    const uint32_t* indices = reinterpret_cast<const uint32_t*>(header + offset);
    for (uint32_t k = 0; k < list[i].triangleCount; k++) {
      if (indices[k] >= triangleCount) return false;
    }
  }
  return LinksHold(list, t.nodeCount);
}

// Returns 0 when this call prepared the block, 1 when it already was prepared, and RS_BLOB_BAD
// when it was refused. The checks run before the first write, so a refused block keeps its
// offsets.
int ClAabbTreePrepare(void* blob, uint32_t length) {
  if (!blob || length < kHead) return RS_BLOB_BAD;
  RsBlobHeader* head = static_cast<RsBlobHeader*>(blob);
  // Adding the base address to fields that already hold addresses would ruin them, so a prepared
  // block is left alone.
  if (head->prepared) return 1;
  uint8_t* header = static_cast<uint8_t*>(blob) + kHead;
  // The limit is the smaller of the bytes given and the bytes the header claims: 900 given and
  // 1000 claimed makes 900.
  uint32_t held = length - kHead < head->size ? length - kHead : head->size;
  if (uintptr_t(header) % 4 || !BlockHolds(header, held)) {
    R0DebugPrintf("ERROR - AABB tree blob does not hold together\n");
    return RS_BLOB_BAD;
  }
  head->prepared = 1;
  ClAabbTree* tree = reinterpret_cast<ClAabbTree*>(header);
  tree->triangles = tree->triangles ? reinterpret_cast<ClAabbTreeTriangle*>(header + uintptr_t(tree->triangles)) : nullptr;
  // The node loop below relies on this cleared count to drop index lists when there are no
  // triangles.
  if (!tree->triangles) tree->triangleCount = 0;
  tree->vertices = tree->vertices ? reinterpret_cast<MpVector3D*>(header + uintptr_t(tree->vertices)) : nullptr;
  if (!tree->vertices) tree->vertexCount = 0;
  tree->nodes = tree->nodeCount ? reinterpret_cast<ClAabbTreeNode*>(header + uintptr_t(tree->nodes)) : nullptr;
  for (uint32_t i = 0; i < tree->nodeCount; i++) {
    ClAabbTreeNode& n = tree->nodes[i];
    bool has = n.triangles && n.triangleCount && tree->triangleCount;
    n.triangles = has ? reinterpret_cast<uint32_t*>(header + uintptr_t(n.triangles)) : nullptr;
    if (!has) n.triangleCount = 0;
  }
  tree->owner = 0;
  tree->build = nullptr;
  return 0;
}

// The tree returned lies inside blob, so blob must outlive it. The length is taken from the blob's
// own header, so the caller must really hold that many bytes.
ClAabbTree* ClAabbTreeGet(void* blob) {
  const RsBlobHeader* head = static_cast<const RsBlobHeader*>(blob);
  if (head->size > UINT32_MAX - kHead) return nullptr;
  if (ClAabbTreePrepare(blob, head->size + kHead) < 0) return nullptr;
  return reinterpret_cast<ClAabbTree*>(static_cast<uint8_t*>(blob) + kHead);
}

// Files -----------------------------------------------------------------------

int ClAabbTreeSave(const ClAabbTree* tree, const char* path, uint32_t sections) {
  uint32_t size = ClAabbTreeGetFlatSize(tree, sections);
  // Failing here, before fopen, leaves an existing file at path untouched.
  void* block = size ? R0MemoryAlloc(size) : nullptr;
  if (!block) return RS_BLOB_NOT_WRITTEN;
  ClAabbTreeWrite(tree, block, size, sections);
  int result = RS_BLOB_NOT_OPENED;
  if (FILE* file = fopen(path, "wb")) {
    bool written = fwrite(&size, 4, 1, file) == 1 && fwrite(block, size, 1, file) == 1;
    // fclose is evaluated first, so the file is closed even after a failed write, and an error met
    // while flushing also counts as not written.
    result = fclose(file) == 0 && written ? 0 : RS_BLOB_NOT_WRITTEN;
  }
  R0MemoryFree(block);
  return result;
}

static long FileSize(FILE* file) {
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  long size = ftell(file);
  return fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

ClAabbTree* ClAabbTreeLoad(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return nullptr;
  long fileSize = FileSize(file);
  uint32_t size = 0;
  void* blob = nullptr;
  // The stored size must match the file exactly: a file of 1004 bytes has to begin with 1000. A
  // cut or padded file is turned away before anything is allocated.
  if (fileSize >= 4 + long(kHead) && fread(&size, 4, 1, file) == 1 && size == uint32_t(fileSize - 4)) {
    blob = R0MemoryAlloc(size);
    if (blob && fread(blob, size, 1, file) != 1) R0MemoryFree(blob), blob = nullptr;
  }
  fclose(file);
  if (!blob) return nullptr;
  const RsBlobHeader* head = static_cast<const RsBlobHeader*>(blob);
  // A file that claims to be prepared is refused, since preparation would skip its checks and
  // leave stored offsets to be used as addresses.
  bool tree = head->type == RS_BLOB_AABB_TREE && !head->prepared && head->size == size - kHead;
  if (!tree || ClAabbTreePrepare(blob, size) != 0) {
    R0DebugPrintf("ERROR - %s is not an AABB tree file\n", path);
    R0MemoryFree(blob);
    return nullptr;
  }
  ClAabbTree* header = reinterpret_cast<ClAabbTree*>(static_cast<uint8_t*>(blob) + kHead);
  // This flag makes ClAabbTreeFree release the whole blob, starting kHead bytes before the tree.
  header->owner = CL_TREE_IN_BLOB;
  return header;
}

// Apart from build, only what the owner flags name is released, so a tree that ClAabbTreeGet
// prepared, with flags of 0, leaves its memory with the caller.
int ClAabbTreeFree(ClAabbTree* tree) {
  if (!tree) return 0;
  if (tree->owner & CL_TREE_OWNS_NODES) {
    // Each list is a separate allocation made by BuildNode and is reached through its node, so the
    // lists go before the array.
    for (uint32_t i = 0; tree->nodes && i < tree->nodeCount; i++) R0MemoryFree(tree->nodes[i].triangles);
    R0MemoryFree(tree->nodes);
  }
  if (tree->owner & CL_TREE_OWNS_TRIANGLES) R0MemoryFree(tree->triangles);
  if (tree->owner & CL_TREE_OWNS_VERTICES) R0MemoryFree(tree->vertices);
  R0MemoryFree(tree->build);
  if (tree->owner & CL_TREE_IN_BLOB) R0MemoryFree(reinterpret_cast<uint8_t*>(tree) - kHead);
  else if (tree->owner & CL_TREE_OWNS_HEADER) R0MemoryFree(tree);
  return 0;
}

// Reading -------------------------------------------------------------------

const ClAabbTreeNode* ClAabbTreeGetNode(const ClAabbTree* tree, int32_t index) {
  return index >= 0 && uint32_t(index) < tree->nodeCount ? &tree->nodes[index] : nullptr;
}

int ClAabbTreeGetBounds(const ClAabbTree* tree, MpVector3D* min, MpVector3D* max) {
  *min = tree->bounds.minimum;
  *max = tree->bounds.maximum;
  return 0;
}

int ClAabbTreeGetBoundingSphere(const ClAabbTree* tree, MpVector3D* centre, float* radius) {
  return MpAabbGetBoundingSphere(&tree->bounds, centre, radius);
}

// The index is not checked and both sections must be present; the mesh queries and the drawing
// code test for the sections first.
int ClAabbTreeGetTriangle(const ClAabbTree* tree, uint32_t index, ClTriangle* out) {
  const ClAabbTreeTriangle& t = tree->triangles[index];
  out->plane = t.plane;
  for (int i = 0; i < 3; i++) out->vertices[i] = tree->vertices[t.vertices[i]], out->edges[i] = t.edges[i];
  return 0;
}
