// Grid maps: making and freeing them, heights, cells and their colour words,
// the packed field, corner positions and normals, bounds.
#include "ClGridMap.h"

#include "R0Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a height field in flat arrays indexed row by row and translates between world points,
// corner or cell indices and the values stored there. ClGridMapCreate makes the header and heights
// and fits the bounds; the packed field comes and goes separately through ClGridMapSetPackedBits.
// Lookups by point pass through ColumnRow to an index, with -1 for outside, and the cell accessors
// turn that index away in IsCell. What freeing releases depends on ownsArrays, since a loaded or
// relocated grid's arrays lie inside a larger block.
static bool Allocated(void** out, uint64_t count, uint32_t size) {
  *out = nullptr;
  // The product is taken in 64 bits and capped at 2147483647 bytes, so narrowing it for the
  // allocator cannot wrap: 600000000 items of 4 bytes are refused.
  if (count * size > UINT32_MAX / 2) return false;
  *out = count ? R0MemoryAllocZeroed(uint32_t(count * size)) : nullptr;
  // A count of 0 succeeds with a null pointer; only a failed allocation returns false.
  return count == 0 || *out;
}

// The box of every corner the heights reach.
static void FitBounds(ClGridMap* map) {
  // The header starts zeroed, so without this the box would also take in the world origin.
  MpAabbSetEmpty(&map->bounds);
  for (int32_t row = 0; row <= map->nz; row++) {
    for (int32_t col = 0; col <= map->nx; col++) {
      MpVector3D p;
      // Mode 0 asks for the position alone, so no normal is needed. The index is checked against
      // cornerCount, which must be set by now or p stays unset.
      ClGridMapGetCornerVertex(map, col + row * (map->nx + 1), &p, nullptr, 0);
      MpAabbAddPoint(&map->bounds, &p);
    }
  }
}

ClGridMap* ClGridMapCreate(const MpVector3D* origin, int32_t nx, int32_t nz, float size, const float* heights) {
  // Written as a negation so that a NaN size is refused too.
  if (nx < 1 || nz < 1 || !(size > 0.0f)) return nullptr;
  uint64_t corners = uint64_t(nx + 1) * uint64_t(nz + 1);
  // Corner indices and cornerCount are signed 32-bit values.
  if (corners > INT32_MAX) return nullptr;
  ClGridMap* map = static_cast<ClGridMap*>(R0MemoryAllocZeroed(sizeof(ClGridMap)));
  void* copy;
  if (!map || !Allocated(&copy, corners, 4)) {
    R0MemoryFree(map);
    return nullptr;
  }
  map->heights = static_cast<float*>(copy);
  // Without heights the zeroed array stands, a flat grid at the origin's y.
  if (heights) memcpy(map->heights, heights, size_t(corners) * 4);
  map->nx = nx, map->nz = nz;
  map->origin = *origin;
  map->size = size;
  map->inverseSize = 1.0f / size;
  map->cornerCount = int32_t(corners);
  map->ownsArrays = CL_GRID_CREATED;
  // Must come last: it reads the counts, origin, size, heights and cornerCount set above.
  FitBounds(map);
  return map;
}

int ClGridMapFreeContents(ClGridMap* map) {
  if (map->ownsArrays == CL_GRID_CREATED) {
    R0MemoryFree(map->heights);
    R0MemoryFree(map->vertexCorners);
    R0MemoryFree(map->words);
    R0MemoryFree(map->flags);
    // Cleared because the header outlives this call, and stale pointers would be freed again by a
    // second one.
    map->heights = nullptr, map->vertexCorners = nullptr, map->words = nullptr, map->flags = nullptr;
  }
  // The packed field is an allocation of its own for every kind of grid, so it goes whatever
  // ownsArrays says.
  R0MemoryFree(map->packed);
  map->packed = nullptr;
  map->packedBits = 0;
  return 0;
}

int ClGridMapFree(ClGridMap* map) {
  if (!map) return 0;
  ClGridMapFreeContents(map);
  // A created header is its own allocation. A loaded one lies 8 bytes into its block, so the
  // pointer steps back to the block's start; a relocated one belongs to its resource and stays.
  if (map->ownsArrays == CL_GRID_CREATED) R0MemoryFree(map);
  else if (map->ownsArrays == CL_GRID_LOADED) R0MemoryFree(reinterpret_cast<uint8_t*>(map) - 8);
  return 0;
}

// The index is not checked, and the height is relative to the origin's y.
float ClGridMapGetHeight(const ClGridMap* map, int32_t corner) { return map->heights[corner]; }

int ClGridMapSetHeight(ClGridMap* map, int32_t corner, float height) {
  map->heights[corner] = height;
  return 0;
}

// Column and row under the point; floor, so that a point before the origin
// lies before cell 0.
static void ColumnRow(const ClGridMap* map, const MpVector3D* p, int64_t* col, int64_t* row) {
  // The results are clamped to one step outside the grid before the integer conversion, so far
  // points stay in range yet still count as outside; a NaN or infinity becomes -1.
  float fx = std::floor((p->x - map->origin.x) * map->inverseSize);
  float fz = std::floor((p->z - map->origin.z) * map->inverseSize);
  *col = std::isfinite(fx) ? int64_t(std::clamp(fx, -1.0f, float(map->nx) + 1.0f)) : -1;
  *row = std::isfinite(fz) ? int64_t(std::clamp(fz, -1.0f, float(map->nz) + 1.0f)) : -1;
}

int32_t ClGridMapCornerIndexAt(const ClGridMap* map, const MpVector3D* point) {
  int64_t col, row;
  ColumnRow(map, point, &col, &row);
  if (col < 0 || col > map->nx || row < 0 || row > map->nz) return -1;
  return int32_t(col + row * (map->nx + 1));
}

int32_t ClGridMapCellIndexAt(const ClGridMap* map, const MpVector3D* point) {
  int64_t col, row;
  ColumnRow(map, point, &col, &row);
  if (col < 0 || col >= map->nx || row < 0 || row >= map->nz) return -1;
  return int32_t(col + row * map->nx);
}

int32_t ClGridMapCellIndex(const ClGridMap* map, int32_t col, int32_t row) { return col + row * map->nx; }
// One above the cell index, so numbers start at 1.
int32_t ClGridMapCellNumber(const ClGridMap* map, int32_t col, int32_t row) { return col + row * map->nx + 1; }

static bool IsCell(const ClGridMap* map, int32_t cell) {
  return cell >= 0 && int64_t(cell) < int64_t(map->nx) * map->nz;
}

uint32_t ClGridMapGetCellWord(const ClGridMap* map, int32_t cell) {
  // Each cell has two words, one per triangle; the first sits at 2 * cell.
  return map->words && IsCell(map, cell) ? map->words[2 * cell] : 0;
}

// Truncates instead of rounding: 0.5 gives 127.
static uint32_t Byte(float v) { return uint32_t(std::clamp(v * 255.0f, 0.0f, 255.0f)); }

uint32_t ClGridMapColorToWord(const float c[4]) {
  return Byte(c[0]) << 24 | Byte(c[1]) << 16 | Byte(c[2]) << 8 | Byte(c[3]);
}

// Changes the first triangle's word only; the second at 2 * cell + 1 keeps its value.
int ClGridMapSetCellColor(ClGridMap* map, int32_t cell, const float colour[4]) {
  if (!map->words || !IsCell(map, cell)) return -1;
  map->words[2 * cell] = ClGridMapColorToWord(colour);
  return 0;
}

int ClGridMapWordToColor(uint32_t word, float colour[4]) {
  for (int i = 0; i < 4; i++) colour[i] = float((word >> (24 - 8 * i)) & 0xFF) / 255.0f;
  return 0;
}

uint32_t ClGridMapGetWordAt(const ClGridMap* map, const MpVector3D* point) {
  return ClGridMapGetCellWord(map, ClGridMapCellIndexAt(map, point));
}

int ClGridMapSetColorAt(ClGridMap* map, const MpVector3D* point, const float colour[4]) {
  return ClGridMapSetCellColor(map, ClGridMapCellIndexAt(map, point), colour);
}

// Packed field ----------------------------------------------------------------

int ClGridMapSetPackedBits(ClGridMap* map, int bits) {
  if (bits < 0 || bits > 4) return -1;
  // Asking for the present width again keeps the stored values.
  if (bits == map->packedBits && (bits == 0 || map->packed)) return 0;
  // The old field goes first, so values do not carry over to a new width, and a failed allocation
  // leaves no field and a width of 0.
  R0MemoryFree(map->packed);
  map->packed = nullptr;
  map->packedBits = 0;
  if (bits == 0) return 0;
  // Rounded up to whole words: 17 cells of 2 bits need 34 bits, so 2 words.
  uint64_t words = (uint64_t(map->nx) * map->nz * bits + 31) / 32;
  void* field;
  if (!Allocated(&field, words ? words : 1, 4)) return -1;
  map->packed = static_cast<uint32_t*>(field);
  map->packedBits = uint8_t(bits);
  return 0;
}

// A value lies at bit i b, read from that one word.
uint32_t ClGridMapGetPacked(const ClGridMap* map, int32_t cell) {
  if (!map->packed || !IsCell(map, cell)) return 0;
  // With 2 bits, cell 17 starts at bit 34: word 1, shift 2.
  uint32_t b = map->packedBits, at = uint32_t(cell) * b;
  return (map->packed[at / 32] >> (at % 32)) & ((1u << b) - 1);
}

int ClGridMapSetPacked(ClGridMap* map, int32_t cell, uint32_t value) {
  if (!map->packed || !IsCell(map, cell)) return -1;
  // The mask protects neighbouring cells and drops excess high bits: 5 stored in 2 bits becomes 1.
  uint32_t b = map->packedBits, at = uint32_t(cell) * b, mask = ((1u << b) - 1) << (at % 32);
  uint32_t& word = map->packed[at / 32];
  word = (word & ~mask) | ((value << (at % 32)) & mask);
  return 0;
}

// Corners ---------------------------------------------------------------------

static MpVector3D CornerAt(const ClGridMap* map, int32_t col, int32_t row) {
  float h = map->heights[col + row * (map->nx + 1)];
  return {map->origin.x + float(col) * map->size, map->origin.y + h, map->origin.z + float(row) * map->size};
}

// The sum over the ring of six neighbours of (b - a) x (p - a), normalised;
// (0, 1, 0) on the border.
static MpVector3D CornerNormal(const ClGridMap* map, int32_t col, int32_t row) {
  MpVector3D n = {0, 1, 0};
  // A border corner lacks part of its ring, and reading it would leave the heights array or wrap
  // into another row.
  if (col <= 0 || col >= map->nx || row <= 0 || row >= map->nz) return n;
  // These are the neighbours joined to the corner when cells are split along P1-P2; the cell flags
  // are not consulted. The order matters: on flat ground each cross product points to +Y, and
  // reversing the ring would flip the normal.
  static const int ring[6][2] = {{0, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, -1}};
  MpVector3D p = CornerAt(map, col, row), sum = {0, 0, 0};
  for (int k = 0; k < 6; k++) {
    MpVector3D a = CornerAt(map, col + ring[k][0], row + ring[k][1]);
    MpVector3D b = CornerAt(map, col + ring[(k + 1) % 6][0], row + ring[(k + 1) % 6][1]);
    MpVector3D ab = b - a, ap = p - a, c;
    MpVector3DCross(&ab, &ap, &c);
    // Each product's length is twice its triangle's area, so larger triangles weigh more.
    sum += c;
  }
  MpVector3DNormalize(&sum, &n);
  return n;
}

int ClGridMapGetCornerVertex(const ClGridMap* map, int32_t corner, MpVector3D* position, MpVector3D* normal,
                             int mode) {
  if (corner < 0 || corner >= map->cornerCount) return -1;
  // Undoes col + row (nx + 1): with nx = 4, corner 7 is column 2, row 1.
  int32_t col = corner % (map->nx + 1), row = corner / (map->nx + 1);
  MpVector3D p = CornerAt(map, col, row);
  if (mode == 2) {
    position->y = p.y;
    return 0;
  }
  *position = p;
  if ((mode & 0x38) && normal) *normal = CornerNormal(map, col, row);
  return 0;
}

int ClGridMapGetBounds(const ClGridMap* map, MpVector3D* min, MpVector3D* max) {
  *min = map->bounds.minimum;
  *max = map->bounds.maximum;
  return 0;
}

int ClGridMapGetBoundingSphere(const ClGridMap* map, MpVector3D* centre, float* radius) {
  return MpAabbGetBoundingSphere(&map->bounds, centre, radius);
}
