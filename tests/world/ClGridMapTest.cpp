// Grid maps: the build from a mesh (spacing, counts, heights, diagonals and
// colour words), cells and corners under a point, colours, the packed field,
// corner normals and walks, flat blocks (a hand-written one, sizes, an
// embedded tree, every prefix and single-byte corruption) and files.
#include "ClMeshFixture.h"
#include "ClMeshQuery.h"
#include "MpTestSupport.h"
#include "RsBlob.h"
#include "SqTestFiles.h"
#include "SqTraceCapture.h"

#include <cstring>
#include <memory>

namespace {

// Checks grid maps by comparing indices, words, bytes and contacts with values worked out by hand.
// Maps come from TerrainMesh or FromPoints, from a plain height array, or from a flat block, and
// GridPtr frees those with memory of their own. TwoCellMap and TwoCellBlock hold one map in two
// forms, and ExpectTwoCellAnswers puts the same questions to it whether built, prepared in place
// or loaded. A map prepared inside a block lives in the block's memory, so it ends with
// ClGridMapFreeContents and not through GridPtr.
struct GridFree {
  void operator()(ClGridMap* map) const { ClGridMapFree(map); }
};
using GridPtr = std::unique_ptr<ClGridMap, GridFree>;

// Passes vertices and no faces, so only spacing, counts and heights are of interest in the result.
// A refused build comes back as an empty pointer, which the callers test.
GridPtr FromPoints(std::initializer_list<MpVector3D> points) {
  std::vector<ClGridMapVertex> vertices;
  for (const MpVector3D& p : points) vertices.push_back({p, {}});
  return GridPtr(ClGridMapBuildFromMesh(vertices.data(), int32_t(vertices.size()), nullptr, 0, nullptr));
}

TEST(ClGridMapBuild, SpacingCountsAndHeights) {
  TerrainMesh flat(3, 2, 5, {10, 0, 20}, nullptr, 0);
  ASSERT_EQ(flat.faces.size(), 12u);
  GridPtr map(flat.Grid());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->size, 5.0f);
  EXPECT_EQ(map->nx, 3);
  EXPECT_EQ(map->nz, 2);
  // One more corner than cells on each axis: (3 + 1) * (2 + 1) = 12.
  EXPECT_EQ(map->cornerCount, 12);
  ExpectNear(map->origin, {10, 0, 20});
  EXPECT_EQ(map->vertexCornerCount, 12);
  // The mesh pushes its vertices row by row, the order of the corners, so vertex 7 is corner 7.
  EXPECT_EQ(map->vertexCorners[7], 7);

  struct Case {
    float extent;
    int nx;
  } extents[] = {{2.2f, 2}, {2.7f, 2}, {2.8f, 3}};
  // Vertices at x = 0 and 1 set a spacing of 1. An extent of 2.7 still gives two columns and 2.8
  // gives three, so the count neither truncates nor rounds at one half.
  for (const Case& c : extents) {
    GridPtr m = FromPoints({{0, 0, 0}, {1, 0, 0}, {c.extent, 0, 1}});
    ASSERT_TRUE(m) << c.extent;
    EXPECT_EQ(m->nx, c.nx) << c.extent;
    EXPECT_EQ(m->nz, 1) << c.extent;
  }
  // Two cells in one row make rows of three corners, so the vertex at (2, 1) is corner 2 + 1 * 3 =
  // 5.
  GridPtr holes = FromPoints({{0, 3, 0}, {1, 4, 0}, {2, 5, 1}});
  ASSERT_TRUE(holes);
  EXPECT_EQ(ClGridMapGetHeight(holes.get(), 0), 3.0f);
  EXPECT_EQ(ClGridMapGetHeight(holes.get(), 2), 999.0f);  // no vertex reaches (2, 0)
  EXPECT_EQ(ClGridMapGetHeight(holes.get(), 5), 5.0f);

  // The spacing of 1 comes from x, and the extent of 3 in z then gives three rows although no
  // vertex lies on the two middle lines.
  GridPtr strip = FromPoints({{0, 0, 0}, {1, 0, 0}, {0, 0, 3}, {1, 0, 3}});
  ASSERT_TRUE(strip);  // one cell wide
  EXPECT_EQ(strip->nx, 1);
  EXPECT_EQ(strip->nz, 3);
  EXPECT_FALSE(FromPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));  // no spacing along x: no cells
  EXPECT_FALSE(FromPoints({{0, 0, 0}, {1, 0, 0}}));              // no extent in z
}

TEST(ClGridMapBuild, DiagonalsAndColourWordsFollowTheFaces) {
  // Must exist before the grid is built, because the build turns face materials into words through
  // the colours of the material table.
  MaterialColours colours;
  std::mt19937 random(11);
  TerrainMesh mesh(5, 4, 2, {0, 0, 0}, &random, 1);
  GridPtr map(mesh.Grid());
  ASSERT_TRUE(map);
  for (int cell = 0; cell < 20; cell++) {
    const ClGridMapFace* f = &mesh.faces[2 * cell];
    // Example for cell 0, whose corners are 0, 1, 6 and 7: across P0-P3 both positions hold 7,
    // while across P1-P2 they hold 6 and 7.
    bool across03 = f[0].vertices[1] == f[1].vertices[2];  // (P0, P3, P1) then (P0, P2, P3)
    EXPECT_EQ(map->flags[cell], across03 ? 1 : 0) << cell;
    EXPECT_EQ(map->words[2 * cell], MaterialWord(f[0].material)) << cell;
    EXPECT_EQ(map->words[2 * cell + 1], MaterialWord(f[1].material)) << cell;
  }

  // A cell whose only face lies in its -X half.
  std::vector<ClGridMapVertex> v = {{{0, 0, 0}, {}}, {{1, 0, 0}, {}}, {{0, 0, 1}, {}}, {{1, 0, 1}, {}}};
  // Corners P0, P2, P1 form the first triangle of a cell split across P1-P2, so the flag is 0 and
  // word 0 takes the colour. No face fills the other half, whose word stays 0.
  ClGridMapFace half = {{0, 2, 1}, 5};
  GridPtr one(ClGridMapBuildFromMesh(v.data(), 4, &half, 1, nullptr));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->flags[0], 0);
  EXPECT_EQ(one->words[0], MaterialWord(5));
  EXPECT_EQ(one->words[1], 0u);
}

TEST(ClGridMapBuild, AboveSixtyFiveThousandCornersTheTableIsLeftOut) {
  std::vector<ClGridMapVertex> vertices;
  for (int row = 0; row <= 300; row++) {
    for (int col = 0; col <= 300; col++) vertices.push_back({{float(col), float(row % 7), float(row)}, {}});
  }
  // Has to be capturing before the build, which writes the message counted below.
  SqTraceCapture trace;
  GridPtr map(ClGridMapBuildFromMesh(vertices.data(), int32_t(vertices.size()), nullptr, 0, nullptr));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->cornerCount, 301 * 301);
  EXPECT_EQ(map->vertexCorners, nullptr);
  EXPECT_EQ(map->vertexCornerCount, 0);
  EXPECT_EQ(SqTraceCapture::Count("no vertex-corner table"), 1);
  // The last corner lies in row 300. The division is on integers, so the expected height is 300 -
  // 42 * 7 = 6, the same as 300 % 7.
  EXPECT_EQ(ClGridMapGetHeight(map.get(), 301 * 301 - 1), 300.0f - 300 / 7 * 7);
}

TEST(ClGridMapCells, PointsBeforeTheOriginHaveNoCellOrCorner) {
  TerrainMesh flat(3, 2, 5, {10, 0, 20}, nullptr, 0);
  GridPtr map(flat.Grid());
  ASSERT_TRUE(map);
  struct Case {
    MpVector3D p;
    int32_t cell, corner;
  } cases[] = {
      {{10, 0, 20}, 0, 0},          {{7.5f, 0, 20}, -1, -1},  // half a cell before the origin
      {{24.9f, 0, 29.9f}, 5, 6},    {{25, 0, 20}, -1, 3},     // the far edge: a corner, no cell
      {{26, 0, 20}, -1, 3},         {{40, 0, 20}, -1, -1},
      {{12.5f, 0, 27.5f}, 3, 4},
  };
  // With origin (10, 20) and size 5, the point (24.9, 29.9) is at column 2.98 and row 1.98. Both
  // indices round down: cell 2 + 1 * 3 = 5 and corner 2 + 1 * 4 = 6, not the nearest corner. At x
  // = 7.5 the column is -0.5, which a plain conversion to an integer would turn into 0.
  for (const Case& c : cases) {
    EXPECT_EQ(ClGridMapCellIndexAt(map.get(), &c.p), c.cell) << c.p.x << " " << c.p.z;
    EXPECT_EQ(ClGridMapCornerIndexAt(map.get(), &c.p), c.corner) << c.p.x << " " << c.p.z;
  }
  EXPECT_EQ(ClGridMapCellIndex(map.get(), 1, 1), 4);
  EXPECT_EQ(ClGridMapCellNumber(map.get(), 1, 1), 5);
}

TEST(ClGridMapCells, ColoursPackedFieldAndCorners) {
  std::vector<float> heights;
  for (int row = 0; row <= 3; row++) {
    for (int col = 0; col <= 3; col++) heights.push_back(0.5f * float(col));  // rising along x
  }
  MpVector3D origin = {0, 1, 0};
  GridPtr map(ClGridMapCreate(&origin, 3, 3, 2, heights.data()));
  ASSERT_TRUE(map);
  ExpectNear(map->bounds.minimum, {0, 1, 0});
  // Heights count from the origin's y: the highest column is 1 + 0.5 * 3 = 2.5, and three cells of
  // size 2 reach 6.
  ExpectNear(map->bounds.maximum, {6, 2.5f, 6});

  const float colour[4] = {1, 0.5f, 0.25f, 1};
  EXPECT_EQ(ClGridMapSetCellColor(map.get(), 0, colour), -1);  // no words yet
  // Nine cells with two words of four bytes each; zeroed, so a cell without a colour reads as 0.
  map->words = static_cast<uint32_t*>(R0MemoryAllocZeroed(9 * 8));
  MpVector3D inCell4 = {3, 0, 3}, outside = {-1, 0, 3};
  ClGridMapSetColorAt(map.get(), &inCell4, colour);
  // Red sits in the top byte and alpha in the lowest. Channels are cut, not rounded: 0.5 * 255 =
  // 127.5 gives 0x7F and 0.25 * 255 = 63.75 gives 0x3F. Hence 0.5 reads back as 127 / 255.
  EXPECT_EQ(ClGridMapGetCellWord(map.get(), 4), 0xFF7F3FFFu);
  EXPECT_EQ(ClGridMapGetWordAt(map.get(), &inCell4), 0xFF7F3FFFu);
  EXPECT_EQ(ClGridMapSetColorAt(map.get(), &outside, colour), -1);
  EXPECT_EQ(ClGridMapGetWordAt(map.get(), &outside), 0u);
  float back[4];
  ClGridMapWordToColor(0xFF7F3FFFu, back);
  EXPECT_FLOAT_EQ(back[0], 1.0f);
  EXPECT_FLOAT_EQ(back[1], 127.0f / 255.0f);

  // Without a packed field the read gives 0.
  EXPECT_EQ(ClGridMapGetPacked(map.get(), 3), 0u);
  ASSERT_EQ(ClGridMapSetPackedBits(map.get(), 4), 0);
  ClGridMapSetPacked(map.get(), 7, 0xB);
  ClGridMapSetPacked(map.get(), 8, 0x5);
  EXPECT_EQ(ClGridMapGetPacked(map.get(), 7), 0xBu);
  EXPECT_EQ(ClGridMapGetPacked(map.get(), 8), 0x5u);
  // Four bits a cell put eight cells in a word, lowest bits first. Cell 7 takes bits 28 to 31 of
  // word 0 and cell 8 begins word 1.
  EXPECT_EQ(map->packed[0], 0xB0000000u);
  EXPECT_EQ(map->packed[1], 0x5u);
  ASSERT_EQ(ClGridMapSetPackedBits(map.get(), 4), 0);  // the same width again changes nothing
  EXPECT_EQ(ClGridMapGetPacked(map.get(), 7), 0xBu);
  // A width of 0 drops the field.
  ClGridMapSetPackedBits(map.get(), 0);
  EXPECT_EQ(map->packed, nullptr);

  MpVector3D position, normal;
  ClGridMapGetCornerVertex(map.get(), 5, &position, &normal, 0x8);  // (1, 1), inside
  ExpectNear(position, {2, 1.5f, 2});
  // The neighbours along x differ by 1 in height over a distance of 4, a slope of 0.25, and (-0.5,
  // 2, 0) has the direction of (-0.25, 1, 0).
  MpVector3D slope = {-0.5f, 2, 0};
  MpVector3DNormalize(&slope, &slope);
  ExpectNear(normal, slope);
  // Corner 3 lacks a neighbour on one side, so its normal is straight up although the ground
  // slopes there.
  ClGridMapGetCornerVertex(map.get(), 3, &position, &normal, 0x8);  // on the border
  ExpectNear(normal, {0, 1, 0});
  // Values set beforehand show which components are written: with flag 2 only y changes.
  position = {7, 7, 7};
  ClGridMapGetCornerVertex(map.get(), 5, &position, &normal, 2);
  ExpectNear(position, {7, 1.5f, 7});

  std::vector<int32_t> corners;
  MpVector3D centre = {2.5f, 100, 2.5f};
  // The circle ignores height, so a centre at y = 100 still finds corners. Corner 5 is 0.71 away,
  // 6 and 9 are 1.58 away, and corner 10 at 2.12 is out of reach. Returning 0 lets the walk go on.
  ClGridMapForEachCornerInCircle(
      map.get(), &centre, 1.6f,
      [](const ClGridMap*, const MpVector3D*, float, int32_t index, void* context) {
        static_cast<std::vector<int32_t>*>(context)->push_back(index);
        return 0;
      },
      &corners);
  EXPECT_EQ(corners, (std::vector<int32_t>{5, 6, 9}));
  corners.clear();
  // Corner 5 is within 1.2 in the plane but nearly 100 below the centre, so the sphere walk,
  // unlike the circle, must leave it out.
  MpBoundSphere high = {{2.5f, 100, 2.5f}, 1.2f};
  ClGridMapForEachCornerInSphere(
      map.get(), &high, [](const ClGridMap*, const MpVector3D*, float, int32_t, void* context) {
        static_cast<std::vector<int32_t>*>(context)->push_back(0);
        return 0;
      },
      &corners);
  EXPECT_TRUE(corners.empty());
}

TEST(ClGridMapWalk, TrianglesUnderABoxWithTheirWords) {
  MaterialColours colours;
  TerrainMesh flat(4, 4, 1, {0, 0, 0}, nullptr, 0);
  GridPtr map(flat.Grid());
  ASSERT_TRUE(map);
  struct Case {
    MpAabb box;
    int triangles;
  } cases[] = {
      {{{0.5f, -1, 0.5f}, {1.5f, 1, 1.5f}}, 8},  // four cells
      {{{-9, -1, -9}, {9, 1, 9}}, 32},
      {{{4, -1, 0}, {5, 1, 1}}, 0},    // beyond the last column
      {{{-2, -1, -2}, {0, 1, 0}}, 0},  // ends on the origin
      {{{3.5f, -1, 3.5f}, {3.6f, 1, 3.6f}}, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> words;
    // Here the callback returns 1 to go on, the opposite of the corner walks. The word of the
    // triangle being visited is read from g_ClMeshQuery, shared state that is set for each call.
    ClGridMapForEachTriangle(
        map.get(), &c.box,
        [](const ClGridMap*, const ClTriangle*, void* context) {
          static_cast<std::vector<uint32_t>*>(context)->push_back(g_ClMeshQuery.current);
          return 1;
        },
        &words);
    EXPECT_EQ(int(words.size()), c.triangles) << c.box.minimum.x;
    // The last box lies in cell 15, whose faces are 30 and 31. Its second word must therefore be
    // that of face 31.
    if (c.triangles == 2) {
      EXPECT_EQ(words[1], MaterialWord(flat.faces[31].material));
    }
  }
}

TEST(ClGridMapQuery, SphereContactLiesOnTheTouchingPointAfterASweep) {
  TerrainMesh flat(4, 4, 1, {0, 0, 0}, nullptr, 0);
  GridPtr map(flat.Grid());
  ASSERT_TRUE(map);
  MpSegment path;
  MpVector3D from = {2, 5, 2}, to = {2, -5, 2};
  MpSegmentInit(&path, &from, &to);
  Contacts swept(CL_CONTACT_NORMAL | CL_CONTACT_POINT);
  ASSERT_EQ(ClGridMapSweepSphere(map.get(), &path, 3, &swept.set), 1);  // leaves a query radius of 3
  // The sphere cuts the floor in a circle of radius sqrt(0.25² - 0.2²) = 0.15, while the nearest
  // edges are 0.28 or more away. Exactly one triangle is touched, with depth 0.25 - 0.2 = 0.05.
  MpBoundSphere sphere = {{1.3f, 0.2f, 1.3f}, 0.25f};  // over the middle of one triangle
  Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT);
  ASSERT_EQ(ClGridMapSphereTest(map.get(), &sphere, &out.set), 1);
  ASSERT_EQ(out.set.count, 1);
  ExpectNear(out.records[0].point, {1.3f, 0, 1.3f});
  ExpectNear(out.records[0].normal, {0, 1, 0});
  EXPECT_NEAR(out.records[0].depth, 0.05f, 1e-5f);
}

TEST(ClGridMapQuery, SweptContactsWithinAHundredthOfTheBestAreKept) {
  // Three stacked floors under a falling sphere of radius 1 from y = 10: the
  // first touches come at 2.000, 2.005 and 2.5.
  std::vector<MpVector3D> points;
  std::vector<ClAabbTreeInputTriangle> triangles;
  for (float y : {7.0f, 6.995f, 6.5f}) {
    int32_t base = int32_t(points.size());
    points.insert(points.end(), {{-5, y, -5}, {-5, y, 5}, {5, y, -5}});
    triangles.push_back({{base, base + 1, base + 2}, uint16_t(base)});
  }
  ClAabbTree* tree = ClAabbTreeBuild(points.data(), 9, triangles.data(), 3, 4, 2, nullptr, 0, CL_TREE_OCTREE);
  ASSERT_TRUE(tree);
  MpSegment path;
  MpVector3D from = {-2, 10, -2}, to = {-2, 0, -2};
  MpSegmentInit(&path, &from, &to);
  Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT);
  ASSERT_EQ(ClAabbTreeSweepSphere(tree, &path, 1, &out.set), 1);
  // The second floor is 0.005 behind the first and stays; the third is 0.5 behind and is dropped.
  ASSERT_EQ(out.set.count, 2);
  EXPECT_NEAR(out.records[0].sweep, 2.0f, 1e-4f);
  EXPECT_NEAR(out.records[1].sweep, 2.005f, 1e-4f);
  ExpectNear(out.records[0].sphereCentre, {-2, 8, -2});
  // The radius less the end centre's signed distance from the floor's plane, 1 + 7 = 8.
  EXPECT_NEAR(out.records[0].depth, 1 - (0 - 7.0f), 1e-4f);  // at the path's end
  ClAabbTreeFree(tree);
}

// A 2 x 1 grid of size 1 at the origin, heights 0, 0.5, 1 in both rows,
// cell words 0x11223300 .. and flags 1, 0, laid out byte by byte.
std::vector<uint8_t> TwoCellBlock() {
  // An 8-byte header and a payload of 134: 92 bytes of map, six heights (24), four words (16) and
  // two flags.
  std::vector<uint8_t> b(142, 0);
  auto u32 = [&](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
  auto f32 = [&](size_t at, std::initializer_list<float> values) {
    for (float v : values) memcpy(&b[at], &v, 4), at += 4;
  };
  b[0] = 12;
  u32(4, 134);
  const size_t h = 8;
  f32(h, {0, 0, 0, 2, 1, 1});
  u32(h + 24, 2), u32(h + 28, 1);
  f32(h + 44, {1});
  // Offsets count from the payload at h and not from the start of the block, so the flags are
  // found at h + 132.
  u32(h + 48, 132);  // flags
  u32(h + 52, 116);  // words
  u32(h + 56, 6);
  u32(h + 68, 92);  // heights
  f32(h + 80, {1});
  f32(h + 92, {0, 0.5f, 1, 0, 0.5f, 1});
  u32(h + 116, 0x11223300), u32(h + 120, 0x44556600), u32(h + 124, 0x77889900), u32(h + 128, 0xAABBCC00);
  b[h + 132] = 1;
  return b;
}

// Holds the same values as TwoCellBlock. Change both together, since the writer's output is
// compared with that block byte for byte.
GridPtr TwoCellMap() {
  const float heights[6] = {0, 0.5f, 1, 0, 0.5f, 1};
  MpVector3D origin = {0, 0, 0};
  GridPtr map(ClGridMapCreate(&origin, 2, 1, 1, heights));
  map->words = static_cast<uint32_t*>(R0MemoryAlloc(16));
  const uint32_t words[4] = {0x11223300, 0x44556600, 0x77889900, 0xAABBCC00};
  memcpy(map->words, words, 16);
  map->flags = static_cast<uint8_t*>(R0MemoryAllocZeroed(2));
  map->flags[0] = 1;
  return map;
}

// A failed ASSERT in here leaves only this helper; the calling test runs on.
void ExpectTwoCellAnswers(const ClGridMap* map) {
  MpSegment ray;
  MpVector3D from = {0.75f, 5, 0.25f}, to = {0.75f, -5, 0.25f}, point, normal;
  MpSegmentInit(&ray, &from, &to);
  uint32_t surface = 0;
  ASSERT_EQ(ClGridMapRayTest(map, &ray, &point, &normal, &surface), 1);
  // The ground rises by 0.5 for each unit of x, so at x = 0.75 it stands at 0.375.
  ExpectNear(point, {0.75f, 0.375f, 0.25f});
  EXPECT_EQ(surface, 0x11223300u);  // cell 0 across P0-P3: (P0, P3, P1) first
  from = {0.25f, 5, 0.75f}, to = {0.25f, -5, 0.75f};
  MpSegmentInit(&ray, &from, &to);
  ASSERT_EQ(ClGridMapRayTest(map, &ray, &point, &normal, &surface), 1);
  EXPECT_EQ(surface, 0x44556600u);
  MpVector3D slope = {-0.5f, 1, 0};
  MpVector3DNormalize(&slope, &slope);
  ExpectNear(normal, slope);
  // Over the middle of cell 1, where its diagonal runs, and 0.447 from the slope against a radius
  // of 0.5. It reaches both halves, and the first triangle's word comes first.
  MpBoundSphere sphere = {{1.5f, 1.25f, 0.5f}, 0.5f};
  Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT);
  ASSERT_EQ(ClGridMapSphereTest(map, &sphere, &out.set), 1);
  EXPECT_EQ(out.records[0].surface, int32_t(0x77889900));
}

TEST(ClGridMapBlob, HandWrittenBlockMatchesTheWriterAndAnswersAsTheBuiltMap) {
  GridPtr built = TwoCellMap();
  ASSERT_TRUE(built);
  ExpectTwoCellAnswers(built.get());
  std::vector<uint8_t> fixture = TwoCellBlock();
  // Preparing rewrites the block in place, so the flat bytes are kept for the comparison with the
  // clone.
  const std::vector<uint8_t> stored = fixture;
  EXPECT_EQ(GridBlob(built.get()), fixture);

  ASSERT_EQ(RsResourcePrepare(fixture.data(), uint32_t(fixture.size())), 0);
  // The block was prepared through the resource call just above, so a second prepare reports 1 and
  // does no harm to the map.
  EXPECT_EQ(ClGridMapPrepare(fixture.data(), uint32_t(fixture.size())), 1);
  ClGridMap* map = ClGridMapGet(fixture.data());
  ASSERT_TRUE(map);
  // The arrays lie inside the fixture's bytes and are not the map's to free.
  EXPECT_EQ(map->ownsArrays, 0);
  EXPECT_EQ(map->packedBits, 1);
  EXPECT_EQ(map->vertexCorners, nullptr);  // no table: the offset stays 0
  ExpectTwoCellAnswers(map);
  void* copy = RsResourceClone(fixture.data());
  ASSERT_TRUE(copy);
  EXPECT_EQ(memcmp(copy, stored.data(), stored.size()), 0);
  RsResourceFree(copy);
  ClGridMapFreeContents(map);
}

TEST(ClGridMapBlob, SizesAndAnEmbeddedTree) {
  std::vector<float> heights(51 * 31, 2.0f);
  MpVector3D origin = {0, 0, 0};
  GridPtr plain(ClGridMapCreate(&origin, 50, 30, 1, heights.data()));
  ASSERT_TRUE(plain);
  // 8 + 92 + 51 * 31 * 4 = 6424, as this map has neither words nor flags.
  EXPECT_EQ(ClGridMapGetFlatSize(plain.get()), 6424u);
  std::vector<uint8_t> sentinel(6423, 0xCD), buffer = sentinel;
  // One byte too few: nothing may be written, not even a part.
  EXPECT_EQ(ClGridMapWrite(plain.get(), buffer.data(), 6423), 0u);
  EXPECT_EQ(buffer, sentinel);

  std::mt19937 random(2);
  TerrainMesh mesh(2, 1, 1, {0, 0, 0}, &random, 0.5f);
  ClAabbTree* tree = mesh.Tree();
  std::vector<uint8_t> treeBlob = TreeBlob(tree);
  ClAabbTreeFree(tree);
  GridPtr map = TwoCellMap();
  // Borrowed from the vector, and taken back right after writing so that freeing the map cannot
  // touch it.
  map->tree = treeBlob.data();
  std::vector<uint8_t> blob = GridBlob(map.get());
  map->tree = nullptr;
  // The tree's bytes are padded to a multiple of four.
  ASSERT_EQ(blob.size(), 142 + ((treeBlob.size() + 3) & ~size_t(3)));

  std::vector<uint8_t> badTree = blob;
  // Past the block header, the 92 bytes of map and the tree's own header.
  badTree[8 + 92 + 8 + 4] ^= 0x40;  // the embedded tree's node count
  const std::vector<uint8_t> before = badTree;
  EXPECT_EQ(ClGridMapPrepare(badTree.data(), uint32_t(badTree.size())), RS_BLOB_BAD);
  // A fault found in the nested tree must leave the outer block unchanged too.
  EXPECT_EQ(badTree, before);

  // No prepare call comes before this one: ClGridMapGet prepares the block itself, and the tree
  // within it, whose prepared flag is byte 2.
  ClGridMap* prepared = ClGridMapGet(blob.data());
  ASSERT_TRUE(prepared);
  ASSERT_TRUE(prepared->tree);
  EXPECT_EQ(static_cast<uint8_t*>(prepared->tree)[2], 1);
  ClAabbTree* embedded = ClAabbTreeGet(prepared->tree);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->triangleCount, 4u);
  ExpectTwoCellAnswers(prepared);
  void* copy = RsResourceClone(blob.data());  // written back with its tree flat again
  ASSERT_TRUE(copy);
  // A result of 0 and not 1 shows that the clone was flat and is prepared only now.
  EXPECT_EQ(ClGridMapPrepare(copy, uint32_t(blob.size())), 0);
  EXPECT_EQ(ClAabbTreeGet(static_cast<ClGridMap*>(ClGridMapGet(copy))->tree)->triangleCount, 4u);
  // The contents go first, because the map lies inside the memory that the next call releases.
  ClGridMapFreeContents(ClGridMapGet(copy));
  RsResourceFree(copy);
  ClGridMapFreeContents(prepared);
}

// Checks no results, as an accepted change may have altered heights or words. What counts is that
// each call comes back, so the shapes are placed to cover the small grid.
void Exercise(const ClGridMap* map) {
  ClContact records[16];
  ClContactSet set = {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, 16, 0, -1, -1, nullptr, records};
  MpBoundSphere sphere = {{1, 0, 0.5f}, 2};
  ClGridMapSphereTest(map, &sphere, &set);
  MpSegment path;
  MpVector3D from = {1, 3, 0.5f}, to = {1, -3, 0.5f};
  MpSegmentInit(&path, &from, &to);
  ClGridMapSweepSphere(map, &path, 0.5f, &set);
  ClGridMapSphereGatheredContacts(map, &sphere, &set);
  ClGridMapRayTest(map, &path, nullptr, nullptr, nullptr);
  MpMatrix43 m = Placement(0, 0, 0, {1, 1, 1}, {1, 0, 0.5f}), end = m;
  end.translation.y = -2;
  MpObb box = {{-1, -1, -1}, {1, 1, 1}, &m};
  ClGridMapBoxTest(map, &box, &set);
  ClGridMapSweepBox(map, &box, &end, &set);
  ClGridMapBoxGatheredContacts(map, &box, &set);
  MpVector3D p = {1.5f, 0, 0.5f}, normal;
  ClGridMapGetWordAt(map, &p);
  // Uses the map's own count, so a corrupted one that prepare let through would lead outside the
  // heights.
  for (int32_t corner = 0; corner < map->cornerCount; corner++) {
    ClGridMapGetCornerVertex(map, corner, &p, &normal, 0x38);
  }
}

TEST(ClGridMapBlob, EveryPrefixAndSingleByteCorruptionIsRefusedOrSafe) {
  const std::vector<uint8_t> whole = TwoCellBlock();
  ExpectRefusedOrSafe(whole, ClGridMapPrepare, [](void* blob) {
    ClGridMap* map = ClGridMapGet(blob);
    Exercise(map);
    ClGridMapFreeContents(map);
  });
}

TEST(ClGridMapFile, SaveAndLoadTheFlatBlock) {
  std::string folder = SqTestFolder("clgrid");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = folder + "\\ground.grid";
  GridPtr map = TwoCellMap();
  ASSERT_EQ(ClGridMapSave(map.get(), path.c_str()), 0);
  std::string bytes = SqReadFile(path);
  const std::vector<uint8_t> block = TwoCellBlock();
  // The file is the block itself, with nothing added around it.
  EXPECT_EQ(bytes, std::string(block.begin(), block.end()));
  GridPtr loaded(ClGridMapLoad(path.c_str()));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->ownsArrays, CL_GRID_LOADED);
  ExpectTwoCellAnswers(loaded.get());

  // One byte short of the size in the header, so the load gives null.
  SqWriteFile(path, bytes.substr(0, bytes.size() - 1));
  EXPECT_FALSE(ClGridMapLoad(path.c_str()));
  std::string wrongType = bytes;
  // Byte 0 is the block's type, 12 for a grid map.
  wrongType[0] = 8;
  SqWriteFile(path, wrongType);
  EXPECT_FALSE(ClGridMapLoad(path.c_str()));
  EXPECT_FALSE(ClGridMapLoad((folder + "\\missing.grid").c_str()));
  EXPECT_EQ(ClGridMapSave(map.get(), (folder + "\\no\\such.grid").c_str()), RS_BLOB_NOT_OPENED);
  SqRemoveTree(folder);
}

}  // namespace
