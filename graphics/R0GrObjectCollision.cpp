// Collision blocks made from a draw object's own mesh: its positions (own
// vertex records preferred) and its triangles, built into a grid map or an
// AABB tree and flattened into one block the caller owns.
#include "ClAabbTree.h"
#include "ClGridMap.h"
#include "R0GrObjectGeometry.h"
#include "R0Memory.h"

#include <cstring>

namespace {

// The mesh copied out of the object; empty when it gives no triangles or a
// triangle's corner lies outside the positions read.
struct MeshCopy {
  R0GrVertexData* positions = nullptr;
  R0GrTriangle* triangles = nullptr;
  int vertexCount = 0, triangleCount = 0;

  // Either the whole mesh is read or nothing is kept, so Empty is the one test a caller needs.
  explicit MeshCopy(R0GrObject* object) {
    if (!Read(object)) Drop();
  }
  ~MeshCopy() { Drop(); }
  MeshCopy(const MeshCopy&) = delete;
  MeshCopy& operator=(const MeshCopy&) = delete;

  bool Empty() const { return !positions; }
  bool Read(R0GrObject* object) {
    vertexCount = R0GrObjectGetMeshVertexCount(object, -1, -1);
    triangleCount = R0GrObjectGetFaceCount(object, -1);
    // Also keeps a negative count from turning into a huge unsigned size below.
    if (vertexCount <= 0 || triangleCount <= 0) return false;
    positions = static_cast<R0GrVertexData*>(R0MemoryAllocZeroed(uint32_t(vertexCount) * sizeof(R0GrVertexData)));
    triangles = static_cast<R0GrTriangle*>(R0MemoryAllocZeroed(uint32_t(triangleCount) * sizeof(R0GrTriangle)));
    if (!positions || !triangles) return false;
    R0GrObjectGetMeshPositions(object, positions, -1, -1);
    // The array was sized by the earlier count, so a different number of triangles makes the mesh
    // unusable.
    if (R0GrObjectGetTriangles(object, triangles, -1) != triangleCount) return false;
    // The builders receive these indices along with the vertices. With 100 vertices, corners 0 to
    // 99 pass and a single 100 rejects the whole mesh.
    for (int t = 0; t < triangleCount; ++t)
      for (int32_t corner : triangles[t].vertices)
        if (corner < 0 || corner >= vertexCount) return false;
    return true;
  }
  void Drop() {
    R0MemoryFree(positions);
    R0MemoryFree(triangles);
    // Cleared because the destructor calls Drop again after a failed read has already done so.
    positions = nullptr, triangles = nullptr;
    vertexCount = triangleCount = 0;
  }
};

// A block of size bytes filled by write; null when there is nothing to write.
template <class Write> void* Block(uint32_t size, Write write) {
  void* block = size ? R0MemoryAlloc(size) : nullptr;
  // The writer must report exactly the size asked for; any other result frees the block and gives
  // null.
  if (block && write(block, size) != size) R0MemoryFree(block), block = nullptr;
  return block;
}

}  // namespace

// Gives null for a character, for a mesh that cannot be read and when memory runs out.
void* R0GrObjectBuildGridMap(R0GrObject* object) {
  if (!object || R0GrObjectGetKind(object) == R0GROBJ_CHARACTER) return nullptr;
  MeshCopy mesh(object);
  if (mesh.Empty()) return nullptr;
  static_assert(sizeof(ClGridMapVertex) == sizeof(R0GrVertexData) && offsetof(ClGridMapVertex, position) == 0);
  auto* vertices = static_cast<ClGridMapVertex*>(R0MemoryAllocZeroed(uint32_t(mesh.vertexCount) * sizeof(ClGridMapVertex)));
  auto* faces = static_cast<ClGridMapFace*>(R0MemoryAllocZeroed(uint32_t(mesh.triangleCount) * sizeof(ClGridMapFace)));
  void* block = nullptr;
  if (vertices && faces) {
    // Copies the three floats of the position; the rest of the vertex stays zero from the
    // allocation.
    for (int v = 0; v < mesh.vertexCount; ++v) memcpy(&vertices[v].position, mesh.positions[v].position, 12);
    for (int t = 0; t < mesh.triangleCount; ++t) {
      memcpy(faces[t].vertices, mesh.triangles[t].vertices, sizeof faces[t].vertices);
      faces[t].material = mesh.triangles[t].material;
    }
    // The map is a working form: it is flattened into the block and freed, and the input arrays
    // are released after it.
    if (ClGridMap* map = ClGridMapBuildFromMesh(vertices, mesh.vertexCount, faces, mesh.triangleCount, object)) {
      block = Block(ClGridMapGetFlatSize(map), [map](void* b, uint32_t n) { return ClGridMapWrite(map, b, n); });
      ClGridMapFree(map);
    }
  }
  R0MemoryFree(vertices);
  R0MemoryFree(faces);
  return block;
}

void* R0GrObjectBuildCollisionMesh(R0GrObject* object, int treeType, uint32_t sections, uint32_t maxDepth,
                                   uint32_t maxPerLeaf, ClAabbTreeRecord* records, uint32_t recordCount) {
  // Octree is the one tree type accepted. Unlike the grid map, a character will do here.
  if (!object || treeType != CL_TREE_OCTREE || (!object->model && !object->character)) return nullptr;
  MeshCopy mesh(object);
  if (mesh.Empty()) return nullptr;
  auto* points = static_cast<MpVector3D*>(R0MemoryAllocZeroed(uint32_t(mesh.vertexCount) * sizeof(MpVector3D)));
  auto* input = static_cast<ClAabbTreeInputTriangle*>(
      R0MemoryAllocZeroed(uint32_t(mesh.triangleCount) * sizeof(ClAabbTreeInputTriangle)));
  void* block = nullptr;
  if (points && input) {
    for (int v = 0; v < mesh.vertexCount; ++v) memcpy(&points[v], mesh.positions[v].position, 12);
    for (int t = 0; t < mesh.triangleCount; ++t) {
      memcpy(input[t].vertices, mesh.triangles[t].vertices, sizeof input[t].vertices);
      // The material travels in the user field of the triangle.
      input[t].user = mesh.triangles[t].material;
    }
    if (ClAabbTree* tree = ClAabbTreeBuild(points, uint32_t(mesh.vertexCount), input, uint32_t(mesh.triangleCount),
                                           maxPerLeaf, maxDepth, records, recordCount, treeType)) {
      // Size and write must use the same sections value, or the byte counts could differ and Block
      // would give null.
      block = Block(ClAabbTreeGetFlatSize(tree, sections),
                    [tree, sections](void* b, uint32_t n) { return ClAabbTreeWrite(tree, b, n, sections); });
      ClAabbTreeFree(tree);
    }
  }
  // Reached whether or not the build succeeded, with block still null if a step failed.
  R0MemoryFree(points);
  R0MemoryFree(input);
  return block;
}
