// Building a grid map from a terrain mesh that lies on a regular grid: the
// spacing from the X direction, the counts with a quarter cell of slack,
// corner heights from the vertices, and each cell's diagonal and each face's
// colour word from the face's centroid.
#include "ClGridMap.h"

#include "R0GrObject.h"
#include "R0MaterialHandle.h"
#include "R0MaterialTable.h"
#include "R0Debug.h"
#include "R0Memory.h"

#include <algorithm>
#include <cmath>

static constexpr float kUnreached = 999.0f;
static constexpr int64_t kMostTableCorners = 65536;  // the vertex-corner table holds 16-bit indices
static constexpr int64_t kMostCells = 1 << 24;

struct Extent {
  float minX, maxX, minZ, maxZ, spacing;
};

static Extent Measure(const ClGridMapVertex* vertices, int32_t count) {
  const MpVector3D& first = vertices[0].position;
  Extent e = {first.x, first.x, first.z, first.z, 999999.0f};
  for (int32_t i = 1; i < count; i++) {
    const MpVector3D& p = vertices[i].position;
    float dx = std::fabs(p.x - first.x);
    if (dx > 0.01f && dx < e.spacing) e.spacing = dx;
    e.minX = std::min(e.minX, p.x), e.maxX = std::max(e.maxX, p.x);
    e.minZ = std::min(e.minZ, p.z), e.maxZ = std::max(e.maxZ, p.z);
  }
  return e;
}

// A material's colour on the 0 to 255 scale: the draw object's slot of that
// row (its own values when it has them), else the table's row as it stands;
// black for a row that does not exist.
static void MaterialColour(R0GrObject* drawObject, int material, float c[4]) {
  int slot = drawObject ? R0GrObjectFindMaterialByIndex(drawObject, material) : -1;
  if (slot >= 0) {
    const R0GrMaterialList* list = drawObject->privateList ? drawObject->privateList : drawObject->sharedList;
    R0MaterialHandleGetColor(&list->handles[slot], c);
    for (int i = 0; i < 4; i++) c[i] *= 255.0f;
  } else if (const R0Material* row = R0MaterialGetRow(material)) {
    for (int i = 0; i < 4; i++) c[i] = row->color[i];
  } else {
    for (int i = 0; i < 4; i++) c[i] = 0.0f;
  }
}

// The colour word of a material: its red, green and blue; alpha 0.
static uint32_t FaceWord(R0GrObject* drawObject, int material) {
  float c[4];
  MaterialColour(drawObject, material, c);
  uint32_t word = 0;
  for (int i = 0; i < 3; i++) word |= uint32_t(std::clamp(c[i], 0.0f, 255.0f)) << (24 - 8 * i);
  return word;
}

// Each vertex's height to its corner (a later vertex on the same corner
// wins), and the corner to the vertex's table entry.
static void PlaceCorners(int32_t nx, int32_t nz, const ClGridMapVertex* vertices, int32_t count, const Extent& e,
                         float* heights, uint16_t* table) {
  float inv = 1.0f / e.spacing, q = e.spacing * 0.25f;
  for (int32_t i = 0; i < count; i++) {
    const MpVector3D& p = vertices[i].position;
    int32_t col = int32_t(((p.x - e.minX) + q) * inv), row = int32_t(((p.z - e.minZ) + q) * inv);
    col = std::clamp(col, 0, nx), row = std::clamp(row, 0, nz);  // the counts came from the same sums
    int32_t corner = col + row * (nx + 1);
    heights[corner] = p.y;
    if (table) table[i] = uint16_t(corner);
  }
}

// The cell a face lies in and its centroid's offset inside it; false for a
// face with a vertex outside the mesh or a centroid outside the grid.
struct FacePlace {
  int32_t cell;
  float dx, dz;
};

static bool PlaceOf(const ClGridMap* map, const ClGridMapVertex* vertices, int32_t vertexCount,
                    const ClGridMapFace& face, float minX, float minZ, FacePlace* out) {
  for (int32_t v : face.vertices) {
    if (v < 0 || v >= vertexCount) return false;
  }
  MpVector3D g = vertices[face.vertices[0]].position;
  g += vertices[face.vertices[1]].position;
  g += vertices[face.vertices[2]].position;
  g *= 0.333333f;
  float size = map->size, inv = map->inverseSize;
  int32_t col = int32_t((g.x - minX) * inv), row = int32_t((g.z - minZ) * inv);
  if (col < 0 || col >= map->nx || row < 0 || row >= map->nz) return false;
  *out = {col + row * map->nx, g.x - float(col) * size - minX, g.z - float(row) * size - minZ};
  return true;
}

// First the diagonals: a face in the cell's +X half and its -Z half marks
// the diagonal P0-P3. Then the words: across the diagonal P1-P2 the +X face
// is the second triangle; across P0-P3 the second triangle is the one on
// P2's side, so a face there goes to word 1 when it lies nearer +Z than +X.
static void PlaceFaces(ClGridMap* map, const ClGridMapVertex* vertices, int32_t vertexCount,
                       const ClGridMapFace* faces, int32_t faceCount, R0GrObject* drawObject, float minX,
                       float minZ) {
  float half = map->size / 2.0f;
  FacePlace at;
  for (int32_t f = 0; f < faceCount; f++) {
    if (PlaceOf(map, vertices, vertexCount, faces[f], minX, minZ, &at) && at.dx > half && at.dz < half) {
      map->flags[at.cell] = 1;
    }
  }
  uint32_t word = 0;
  for (int32_t f = 0; f < faceCount; f++) {
    const ClGridMapFace& face = faces[f];
    if (f == 0 || face.material != faces[f - 1].material) word = FaceWord(drawObject, face.material);
    if (!PlaceOf(map, vertices, vertexCount, face, minX, minZ, &at)) continue;
    int slot = map->flags[at.cell] ? (at.dz > at.dx ? 1 : 0) : (at.dx > half ? 1 : 0);
    map->words[2 * at.cell + slot] = word;
  }
}

ClGridMap* ClGridMapBuildFromMesh(const ClGridMapVertex* vertices, int32_t vertexCount, const ClGridMapFace* faces,
                                  int32_t faceCount, R0GrObject* drawObject) {
  if (!vertices || vertexCount < 1 || (faceCount > 0 && !faces)) return nullptr;
  Extent e = Measure(vertices, vertexCount);
  float size = e.spacing;
  if (size < 0.00001f) return nullptr;
  float inv = 1.0f / size, q = size * 0.25f;
  float fx = ((e.maxX - e.minX) + q) * inv, fz = ((e.maxZ - e.minZ) + q) * inv;
  if (!(fx >= 1.0f && fz >= 1.0f) || fx * fz > float(kMostCells)) return nullptr;
  int32_t nx = int32_t(fx), nz = int32_t(fz);
  int64_t corners = int64_t(nx + 1) * (nz + 1), cells = int64_t(nx) * nz;
  float* heights = static_cast<float*>(R0MemoryAlloc(uint32_t(corners * 4)));
  bool withTable = corners <= kMostTableCorners;
  if (!withTable) {
    R0DebugPrintf("WARNING - grid map of %d corners keeps no vertex-corner table\n", int(corners));
  }
  uint16_t* table = withTable ? static_cast<uint16_t*>(R0MemoryAlloc(uint32_t(vertexCount) * 2)) : nullptr;
  uint32_t* words = static_cast<uint32_t*>(R0MemoryAllocZeroed(uint32_t(cells * 8)));
  uint8_t* flags = static_cast<uint8_t*>(R0MemoryAllocZeroed(uint32_t(cells)));
  MpVector3D origin = {e.minX, 0.0f, e.minZ};
  ClGridMap* map = nullptr;
  if (heights && words && flags && (table || !withTable)) {
    std::fill(heights, heights + corners, kUnreached);
    PlaceCorners(nx, nz, vertices, vertexCount, e, heights, table);
    map = ClGridMapCreate(&origin, nx, nz, size, heights);
  }
  if (map) {
    map->vertexCorners = table, table = nullptr;
    map->vertexCornerCount = withTable ? vertexCount : 0;
    map->words = words, words = nullptr;
    map->flags = flags, flags = nullptr;
    PlaceFaces(map, vertices, vertexCount, faces, faceCount, drawObject, e.minX, e.minZ);
  }
  R0MemoryFree(heights);
  R0MemoryFree(table);
  R0MemoryFree(words);
  R0MemoryFree(flags);
  return map;
}
