// Walking a grid map (the triangles of the cells under a box, the corners
// in a sphere or circle), its collision queries on the shared per-triangle
// steps, debug drawing and the rewrite of its draw object's vertices.
#include "ClGridMap.h"

#include "ClMeshQuery.h"
#include "R0GrDebugDraw.h"
#include "R0GrObjectGeometry.h"
#include "MpGeometryUtil.h"

#include <algorithm>
#include "R0GrDebugDraw.h"

// Turns a box into a range of grid cells, builds the two triangles of each cell and hands them on
// one at a time. The collision queries are built on that walk: a beginning in the mesh query code
// stores the primitive in g_ClMeshQuery and returns the box to walk, a step takes each triangle,
// and a finish or the found flag gives the answer. The gathered-contact calls walk nothing and
// read what the last sweep left there, so they must come before another query begins. Corner
// visits, drawing and the vertex rewrite leave that shared state alone.
struct CellRange {
  int32_t startCol, endCol, startRow, endRow;  // ends exclusive
};

// The cell of an offset from the origin, held to 0 to count: a stored map's
// inverse size is not taken on trust to agree with its size.
static int32_t CellOf(float offset, float inv, int32_t count) {
  float f = offset * inv;
  // Written as a negation so that a NaN also gives 0 and never reaches the integer cast. The
  // result can be count itself, one past the last cell: as a start it makes an empty range, as a
  // last corner it is the map's far edge.
  if (!(f > 0.0f)) return 0;
  return f >= float(count) ? count : int32_t(f);
}

// The cells under the box; false when there are none.
static bool CellsUnder(const ClGridMap* map, const MpAabb& box, CellRange* r) {
  float size = map->size, inv = map->inverseSize;
  float ax = box.minimum.x - map->origin.x, az = box.minimum.z - map->origin.z;
  if (ax >= size * float(map->nx) || az >= size * float(map->nz)) return false;
  float bx = box.maximum.x - map->origin.x, bz = box.maximum.z - map->origin.z;
  if (!(bx > 0.0f && bz > 0.0f)) return false;
  r->startCol = ax <= 0.0f ? 0 : CellOf(ax, inv, map->nx);
  r->startRow = az <= 0.0f ? 0 : CellOf(az, inv, map->nz);
  // With size 2, four columns and a box from 3 to 5 past the origin, the start is int(1.5) = 1 and
  // the end int(2.5) + 1 = 3, so columns 1 and 2 are walked. From the last column on, the end is
  // decided by size alone, so an inexact inverse cannot drop that column.
  r->endCol = bx >= size * float(map->nx - 1) ? map->nx : std::min(CellOf(bx, inv, map->nx) + 1, map->nx);
  r->endRow = bz >= size * float(map->nz - 1) ? map->nz : std::min(CellOf(bz, inv, map->nz) + 1, map->nz);
  return r->startRow < r->endRow && r->startCol < r->endCol;
}

// A row holds nx + 1 corners, one more than its cells, so col may be nx and row may be nz. With nx
// 4, corner (1, 2) has index 11 while cell (1, 2) has index 9.
static MpVector3D Corner(const ClGridMap* map, int32_t col, int32_t row) {
  MpVector3D p;
  ClGridMapGetCornerVertex(map, col + row * (map->nx + 1), &p, nullptr, 0);
  return p;
}

// The cell's two triangles in order, with their words.
static void CellTriangles(const ClGridMap* map, int32_t col, int32_t row, ClTriangle out[2], uint32_t words[2]) {
  MpVector3D p0 = Corner(map, col, row), p1 = Corner(map, col + 1, row);
  MpVector3D p2 = Corner(map, col, row + 1), p3 = Corner(map, col + 1, row + 1);
  int32_t cell = col + row * map->nx;
  // Bit 0 picks the diagonal: p0 to p3 when set, p1 to p2 when clear or without a flag table. All
  // four triangles wind the same way in x and z; a changed vertex order would turn one over for
  // the one-sided ray test.
  if (map->flags && (map->flags[cell] & 1)) {
    ClTriangleInit(&out[0], &p0, &p3, &p1);
    ClTriangleInit(&out[1], &p0, &p2, &p3);
  } else {
    ClTriangleInit(&out[0], &p0, &p2, &p1);
    ClTriangleInit(&out[1], &p1, &p2, &p3);
  }
  // The table has two words to a cell in the order of the triangles above, so cell 9 owns words 18
  // and 19.
  words[0] = map->words ? map->words[2 * cell] : 0;
  words[1] = map->words ? map->words[2 * cell + 1] : 0;
}

// Every triangle under the box to visit (triangle, word); false stops.
template <class Visit>
static void Walk(const ClGridMap* map, const MpAabb& box, Visit visit) {
  CellRange r;
  if (!CellsUnder(map, box, &r)) return;
  for (int32_t row = r.startRow; row < r.endRow; row++) {
    for (int32_t col = r.startCol; col < r.endCol; col++) {
      ClTriangle t[2];
      uint32_t words[2];
      CellTriangles(map, col, row, t, words);
      for (int k = 0; k < 2; k++) {
        // Leaves both cell loops at once, so a step that has filled its output ends the whole
        // walk.
        if (!visit(t[k], words[k])) return;
      }
    }
  }
}

int ClGridMapForEachTriangle(const ClGridMap* map, const MpAabb* box, ClGridMapTriangleCallback callback,
                             void* context) {
  Walk(map, *box, [&](const ClTriangle& t, uint32_t word) {
    // Set before the call because the callback is not passed the word and can only read it here.
    // The callback cannot stop the walk, and its triangle is a local of the walk, gone once the
    // cell is done.
    g_ClMeshQuery.current = word;
    callback(map, &t, context);
    return true;
  });
  return 0;
}

// Corners -----------------------------------------------------------------------

static int ForEachCorner(const ClGridMap* map, const MpVector3D& centre, float radius, bool flat,
                         ClGridMapCornerCallback callback, void* context) {
  float size = map->size, inv = map->inverseSize;
  float ax = centre.x - radius - map->origin.x, az = centre.z - radius - map->origin.z;
  float bx = centre.x + radius - map->origin.x, bz = centre.z + radius - map->origin.z;
  // Leaving early on mere contact with the border loses no corner, since the distance test below
  // is strict as well.
  if (ax >= size * float(map->nx) || az >= size * float(map->nz) || !(bx > 0.0f) || !(bz > 0.0f)) return 0;
  int32_t firstCol = ax <= 0.0f ? 0 : CellOf(ax, inv, map->nx), firstRow = az <= 0.0f ? 0 : CellOf(az, inv, map->nz);
  // The last column and row are included, unlike a cell range. With size 2, centre 5 and radius
  // 1.5 the span 3.5 to 6.5 gives corners 1 to 3; the distance test then drops corner 1, at 2, and
  // keeps those at 4 and 6.
  int32_t lastCol = bx >= size * float(map->nx) ? map->nx : CellOf(bx, inv, map->nx);
  int32_t lastRow = bz >= size * float(map->nz) ? map->nz : CellOf(bz, inv, map->nz);
  for (int32_t row = firstRow; row <= lastRow; row++) {
    for (int32_t col = firstCol; col <= lastCol; col++) {
      MpVector3D p = Corner(map, col, row), d = p - centre;
      // Without the height the sphere becomes an endless upright cylinder, and the squared
      // distance handed out is the level one.
      if (flat) d.y = 0.0f;
      float squared = MpVector3DLengthSquared(&d);
      if (squared < radius * radius) callback(map, &p, squared, col + row * (map->nx + 1), context);
    }
  }
  return 0;
}

int ClGridMapForEachCornerInSphere(const ClGridMap* map, const MpBoundSphere* sphere,
                                   ClGridMapCornerCallback callback, void* context) {
  return ForEachCorner(map, sphere->centre, sphere->radius, false, callback, context);
}

int ClGridMapForEachCornerInCircle(const ClGridMap* map, const MpVector3D* centre, float radius,
                                   ClGridMapCornerCallback callback, void* context) {
  return ForEachCorner(map, *centre, radius, true, callback, context);
}

// Queries -----------------------------------------------------------------------

static void Visit(const ClGridMap* map, const MpAabb& box, bool (*step)(const ClTriangle*, uint32_t)) {
  R0ReturnZero();
  Walk(map, box, [step](const ClTriangle& t, uint32_t word) { return step(&t, word); });
}

int ClGridMapRayTest(const ClGridMap* map, const MpSegment* segment, MpVector3D* point, MpVector3D* normal,
                     uint32_t* surface) {
  // The beginning is an argument, so it has set up the shared state before the walk starts. The
  // walk covers all cells under the segment's bounds, not just those it crosses, and the step
  // keeps the nearest hit whatever their order.
  Visit(map, ClMeshQueryBeginRay(segment), ClMeshQueryRay);
  return ClMeshQueryFinishRay(point, normal, surface);
}

int ClGridMapSphereTest(const ClGridMap* map, const MpBoundSphere* sphere, ClContactSet* output) {
  // A null output turns this into a yes or no test, as the step sets found without storing a
  // contact.
  Visit(map, ClMeshQueryBeginSphere(sphere, output), ClMeshQuerySphere);
  return g_ClMeshQuery.found;
}

int ClGridMapBoxTest(const ClGridMap* map, const MpObb* box, ClContactSet* output) {
  Visit(map, ClMeshQueryBeginBox(box, output), ClMeshQueryBox);
  return g_ClMeshQuery.found;
}

int ClGridMapSweepSphere(const ClGridMap* map, const MpSegment* segment, float radius, ClContactSet* output) {
  // The walk only gathers; the output is filled by the finish, once the best distance over the
  // gathered triangles is known.
  Visit(map, ClMeshQueryBeginSweepSphere(segment, radius, output), ClMeshQuerySweepSphere);
  return ClMeshQueryFinishSweepSphere();
}

int ClGridMapSweepBox(const ClGridMap* map, const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output) {
  Visit(map, ClMeshQueryBeginSweepBox(box, endMatrix, output), ClMeshQuerySweepBox);
  return ClMeshQueryFinishSweepBoxBest();
}

// The map is not used: the triangles come from the list of the last sweep. Any query begun in
// between, even a ray, empties that list.
int ClGridMapBoxGatheredContacts(const ClGridMap*, const MpObb* box, ClContactSet* output) {
  return ClMeshQueryBoxPlanesGathered(box, output);
}

int ClGridMapSphereGatheredContacts(const ClGridMap*, const MpBoundSphere* sphere, ClContactSet* output) {
  return ClMeshQuerySphereGathered(sphere, output);
}

// Drawing -----------------------------------------------------------------------

static void Line(const MpMatrix43* matrix, MpVector3D a, MpVector3D b) {
  // Both ends are copies, so they can be transformed in place without moving the caller's corners.
  if (matrix) MpMatrix43TransformPoint(matrix, &a, &a), MpMatrix43TransformPoint(matrix, &b, &b);
  R0GrDrawLine(&a, &b);
}

static void WordColour(uint32_t word, float alpha, float rgba[4]) {
  ClGridMapWordToColor(word, rgba);
  // Written after the conversion so that the caller's alpha stands.
  rgba[3] = alpha;
}

static void DrawLines(const ClGridMap* map, const MpMatrix43* matrix) {
  float start[4], colour[4];
  R0GrGetDrawColor(start);
  for (int32_t row = 0; row < map->nz; row++) {
    for (int32_t col = 0; col < map->nx; col++) {
      int32_t cell = col + row * map->nx;
      MpVector3D p0 = Corner(map, col, row), p1 = Corner(map, col + 1, row);
      MpVector3D p2 = Corner(map, col, row + 1), p3 = Corner(map, col + 1, row + 1);
      // Each cell draws only its two edges at the lower column and row, and the last row and
      // column add the outer ones below. Shared edges are thus drawn once: 2 by 2 cells give 8 + 4
      // = 12 edges.
      Line(matrix, p0, p1);
      Line(matrix, p0, p2);
      WordColour(ClGridMapGetCellWord(map, cell), 1.0f, colour);
      R0GrSetDrawColor(colour);
      bool flag = map->flags && (map->flags[cell] & 1);
      // Must pick the same diagonal as CellTriangles, or the lines would show other triangles than
      // the queries test.
      Line(matrix, flag ? p0 : p1, flag ? p3 : p2);
      R0GrSetDrawColor(start);
      if (row == map->nz - 1) Line(matrix, p2, p3);
      if (col == map->nx - 1) Line(matrix, p1, p3);
    }
  }
}

static void DrawFilled(const ClGridMap* map, const MpMatrix43* matrix, int flags) {
  // One alpha for each triangle of a cell, so the halves differ even when their words give the
  // same colour.
  static const float kAlpha[2] = {0.8f, 0.9f};
  for (int32_t row = 0; row < map->nz; row++) {
    for (int32_t col = 0; col < map->nx; col++) {
      ClTriangle t[2];
      uint32_t words[2];
      CellTriangles(map, col, row, t, words);
      for (int k = 0; k < 2; k++) {
        float colour[4];
        WordColour(words[k], kAlpha[k], colour);
        R0GrSetDrawColor(colour);
        if (matrix) MpMatrix43TransformPoints(matrix, t[k].vertices, 3, t[k].vertices);
        ClTriangleDebugDraw(&t[k], flags);
      }
    }
  }
}

int ClGridMapDebugDraw(const ClGridMap* map, const MpMatrix43* matrix, int flags) {
  // The two bits are independent; with both set the lines are drawn before the filled triangles.
  if (flags & 1) DrawLines(map, matrix);
  if (flags & 2) DrawFilled(map, matrix, flags);
  return 0;
}

static int RewriteVertex(int index, R0GrVertexRecord* record, void* user) {
  const ClGridMap* map = static_cast<const ClGridMap*>(user);
  // A vertex beyond the table has no corner, so its record is left as it is.
  if (index < 0 || index >= map->vertexCornerCount) return 0;
  int32_t corner = map->vertexCorners[index];
  MpVector3D position;
  ClGridMapGetCornerVertex(map, corner, &position, &record->normal, 0x38);
  // Only the height is taken from the map; x and z stay as the draw object has them.
  record->position.y = position.y;
  return 0x2 | 0x38;
}

int ClGridMapUpdateDrawVertices(ClGridMap* map) {
  if (!map->owner || !map->vertexCorners) return 0;
  return R0GrObjectForEachVertex(map->owner, RewriteVertex, 0, map, -1);
}
