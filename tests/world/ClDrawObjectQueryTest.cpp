// Queries against a draw object's faces: the nearest face of a segment with
// its texture coordinates, ties and faces of no area, and the sphere and box
// queries stopping at their output's capacity. Then the collision shapes a
// draw object carries: a shape of its own mesh answering segments placed
// in the world, the shape tests against a draw object, and shape drawing.
#include "ClCollisionPair.h"
#include "ClDrawObjectQuery.h"
#include "ClGridMap.h"
#include "MpTestSupport.h"
#include "ObSceneFixture.h"
#include "PR_VertexList.h"
#include "R0GrDebugDraw.h"
#include "R0GrObjectGeometry.h"
#include "R0MaterialHandle.h"

#include <algorithm>
#include <cmath>

namespace {

class ClDrawObjectQueryTest : public ObSceneTest {};

// Two faces over one triangle with materials 0 and 1, and beside it a
// triangle of no area to speak of (8e-6).
const char* kTwins =
    "model twins\nmaterial 20481\nmaterial 20482\nsegment s\n"
    "vertex -1 -1 0\nvertex -1 1 0\nvertex 1 -1 0\n"
    "vertex 2 0 0\nvertex 2 0.004 0\nvertex 2.004 0 0\n"
    "face 0 1 2 0\nface 0 1 2 1\nface 3 4 5 0\nbuffers\n";

MpSegment Segment(const MpVector3D& a, const MpVector3D& b) {
  MpSegment s;
  MpSegmentInit(&s, &a, &b);
  return s;
}

TEST_F(ClDrawObjectQueryTest, TheNearestFaceWithItsCoordinatesTiesAndFacesOfNoArea) {
  ObBytes blob = ObDrawBlob(kTwins);
  R0GrObject* object = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_TRUE(object && object->model);
  PR_Segment& segment = object->model->segments[0];
  ASSERT_EQ(segment.faceCount, 3);
  for (int f = 0; f < 2; ++f) {
    const float u[3] = {0, 0, 1}, v[3] = {0, 1, 0};
    memcpy(segment.faces[f].u, u, sizeof u);
    memcpy(segment.faces[f].v, v, sizeof v);
  }
  MpVector3D point, normal;
  float u = 7, v = 7;
  uint32_t material = 9;

  // Both faces are hit at the same parameter: the first one walked is kept.
  // The faces look down z (their normal is -z): segments come from z < 0.
  MpSegment down = Segment({-0.5f, 0, -2}, {-0.5f, 0, 2});
  ASSERT_EQ(ClDrawObjectRayTest(object, &down, &point, &normal, &u, &v, &material), 1);
  ExpectNear(point, {-0.5f, 0, 0});
  EXPECT_EQ(material, 0u);
  EXPECT_NEAR(u, 0.25f, 1e-5f);  // (-0.5, 0) weighs the corners 0.25, 0.5, 0.25
  EXPECT_NEAR(v, 0.5f, 1e-5f);

  // Starting on the face: hit at parameter 0.
  MpSegment onFace = Segment({0, -0.5f, 0}, {0, -0.5f, 3});
  EXPECT_EQ(ClDrawObjectRayTest(object, &onFace, &point, nullptr, nullptr, nullptr, nullptr), 1);
  ExpectNear(point, {0, -0.5f, 0});

  // The face of no area: point, normal and material, the coordinates left.
  u = v = 7;
  MpSegment tiny = Segment({2.001f, 0.001f, -2}, {2.001f, 0.001f, 2});
  ASSERT_EQ(ClDrawObjectRayTest(object, &tiny, &point, &normal, &u, &v, &material), 1);
  ExpectNear(point, {2.001f, 0.001f, 0}, 1e-5f);
  ExpectNear(normal, {0, 0, -1}, 1e-3f);
  EXPECT_EQ(u, 7.0f);
  EXPECT_EQ(v, 7.0f);

  MpSegment miss = Segment({3, 3, -2}, {3, 3, 2});
  EXPECT_EQ(ClDrawObjectRayTest(object, &miss, &point, &normal, &u, &v, &material), 0);
  R0GrObjectDestroy(object);
}

TEST_F(ClDrawObjectQueryTest, SphereAndBoxQueriesStopAtTheOutputsCapacity) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  R0GrObject* cube = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(cube, nullptr);
  ClContact contacts[3];
  memset(contacts, 0xEE, sizeof contacts);
  ClContactSet two = {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, 2, 0, -1, -1, nullptr, contacts};
  const MpBoundSphere whole = {{0, 0, 0}, 3};
  EXPECT_TRUE(ClDrawObjectSphereTest(cube, &whole, &two));
  EXPECT_EQ(two.count, 2) << "every face touches; two are kept";
  uint8_t untouched[sizeof(ClContact)];
  memset(untouched, 0xEE, sizeof untouched);
  EXPECT_EQ(memcmp(&contacts[2], untouched, sizeof untouched), 0);

  const MpBoundSphere away = {{0, 5, 0}, 1};
  EXPECT_FALSE(ClDrawObjectSphereTest(cube, &away, &two));
  EXPECT_EQ(two.count, 0);

  MpMatrix43 at;
  MpMatrix43Identity(&at);
  at.translation = {0, 1.2f, 0};
  const MpObb box = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, &at};
  EXPECT_TRUE(ClDrawObjectBoxTest(cube, &box, &two));
  EXPECT_GE(two.count, 1);
  EXPECT_LE(two.count, 2);

  // Swept: a sphere of radius 0.5 from y 5 down to y 0 stops on the top face.
  MpSegment path;
  const MpVector3D from = {0, 5, 0}, to = {0, 0, 0};
  MpSegmentInit(&path, &from, &to);
  ClContactSet one = {CL_CONTACT_NORMAL | CL_CONTACT_DEPTH | CL_CONTACT_POINT, 3, 0, -1, -1, nullptr, contacts};
  ASSERT_TRUE(ClDrawObjectSweepSphere(cube, &path, 0.5f, &one));
  ASSERT_GE(one.count, 1);
  EXPECT_NEAR(contacts[0].sphereCentre.y, 1.5f, 1e-3f);
  R0GrObjectDestroy(cube);
}

// A stored shape of the given kind over the box (-1, -1, -1) to (1, 1, 1),
// prepared as a draw object's resource would be.
ObBytes ShapeBlob(uint8_t kind) {
  ClCollisionShape* shape = ClCollisionShapeCreate();
  const MpVector3D lo = {-1, -1, -1}, hi = {1, 1, 1};
  ClCollisionShapeSetBox(shape, &lo, &hi, -1, false);
  shape->kind = kind;
  ObBytes blob(ClCollisionShapeGetFlatSize(shape));
  ClCollisionShapeWrite(shape, blob.data(), uint32_t(blob.size()));
  ClCollisionShapeFree(shape);
  EXPECT_EQ(ClCollisionShapePrepare(blob.data(), uint32_t(blob.size())), 0);
  return blob;
}

MpMatrix43 At(const MpVector3D& where) {
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  m.translation = where;
  return m;
}

class ClDrawObjectShapeTest : public ObSceneTest {};

TEST_F(ClDrawObjectShapeTest, AShapeOfTheDrawObjectsOwnMeshAnswersSegmentsInTheWorld) {
  ObBytes body = ObDrawBlob(ObBoxDescription(1, 1, 1)), own = ShapeBlob(CL_SHAPE_DRAW_OBJECT);
  R0GrObject* cube = R0GrObjectCreateFromResource(body.data(), own.data());
  ASSERT_NE(cube, nullptr);
  ClCollisionShape* shape = R0GrObjectGetOwner(cube);
  ASSERT_TRUE(shape && shape->drawObject == cube);

  // Placed at (10, 0, 0), stretched to twice its height: the top face is at
  // y = 2 and faces up.
  const MpMatrix43 placed = At({10, 0, 0});
  const MpVector3D tall = {1, 2, 1};
  const MpVector3D above = {10.5f, 6, 0.25f}, below = {10.5f, -6, 0.25f};
  ClContact records[2] = {};
  ClContactSet set = {CL_CONTACT_NORMAL | CL_CONTACT_POINT, 2, 0, 7, 7, nullptr, records};
  EXPECT_EQ(ClCollisionShapeTestRay(shape, &placed, &tall, &above, &below, &set, 0), ClCollisionPartCode(-1, -1));
  EXPECT_EQ(set.count, 1);
  EXPECT_EQ(set.part, -2);
  EXPECT_EQ(set.otherPart, -1);
  ExpectNear(records[0].point, {10.5f, 2, 0.25f}, 1e-4f);
  ExpectNear(records[0].normal, {0, 1, 0}, 1e-4f);

  // Beside the stretched box, though within the unstretched one's reach of
  // a segment not taken into the object's space.
  const MpVector3D besideFrom = {12.5f, 6, 0}, besideTo = {12.5f, -6, 0};
  EXPECT_EQ(ClCollisionShapeTestRay(shape, &placed, &tall, &besideFrom, &besideTo, &set, 0), 0u);
  EXPECT_EQ(set.otherPart, -2);
  const MpVector3D nearFrom = {0.5f, 6, 0}, nearTo = {0.5f, -6, 0};
  EXPECT_EQ(ClCollisionShapeTestRay(shape, &placed, &tall, &nearFrom, &nearTo, &set, 0), 0u);

  // A second object of the same resources takes the stored shape over; once
  // it is gone the shape points at no freed object and answers no segment.
  R0GrObject* twin = R0GrObjectCreateFromResource(body.data(), own.data());
  ASSERT_TRUE(twin && shape->drawObject == twin);
  R0GrObjectDestroy(twin);
  EXPECT_EQ(shape->drawObject, nullptr);
  EXPECT_EQ(ClCollisionShapeTestRay(shape, &placed, &tall, &above, &below, &set, 0), 0u);

  // Such a shape has no primitive: shape tests never hit it.
  ClCollisionShape* ball = ClCollisionShapeCreate();
  const MpVector3D centre = {0, 0, 0};
  ClCollisionShapeSetSphere(ball, &centre, 1, -1);
  EXPECT_EQ(ClCollisionShapeTestDrawObject(ball, &placed, nullptr, cube, &placed, nullptr, nullptr), 0u);
  ClCollisionShapeFree(ball);
  R0GrObjectDestroy(cube);
}

TEST_F(ClDrawObjectShapeTest, ShapesMeetTheShapeADrawObjectCarries) {
  ObBytes body = ObDrawBlob(ObBoxDescription(1, 1, 1)), boxShape = ShapeBlob(CL_SHAPE_BOX);
  R0GrObject* carrier = R0GrObjectCreateFromResource(body.data(), boxShape.data());
  R0GrObject* bare = R0GrObjectCreateFromResource(body.data(), nullptr);
  ASSERT_TRUE(carrier && bare);
  ClCollisionShape* ball = ClCollisionShapeCreate();
  const MpVector3D centre = {0, 0, 0};
  ClCollisionShapeSetSphere(ball, &centre, 0.5f, -1);
  const MpMatrix43 box = At({0, 0, 0}), touching = At({1.2f, 0, 0}), apart = At({3, 0, 0});

  EXPECT_EQ(ClCollisionShapeTestDrawObject(ball, &touching, nullptr, carrier, &box, nullptr, nullptr),
            ClCollisionPartCode(-1, -1));
  EXPECT_EQ(ClCollisionShapeTestDrawObject(ball, &apart, nullptr, carrier, &box, nullptr, nullptr), 0u);
  EXPECT_EQ(ClCollisionShapeTestDrawObject(ball, &touching, nullptr, bare, &box, nullptr, nullptr), 0u);
  EXPECT_EQ(ClCollisionShapeTestDrawObject(ball, &touching, nullptr, nullptr, &box, nullptr, nullptr), 0u);

  // Swept from x = 5 to x = -5 through the box: stopped on the near side.
  const MpMatrix43 start = At({5, 0, 0});
  MpMatrix43 moved = At({-5, 0, 0});
  EXPECT_EQ(ClCollisionShapeSweepDrawObject(ball, &start, &moved, nullptr, carrier, &box, nullptr, nullptr),
            ClCollisionPartCode(-1, -1));
  EXPECT_GT(moved.translation.x, 1.0f);
  EXPECT_LT(moved.translation.x, 5.0f);
  moved = At({-5, 0, 0});
  EXPECT_EQ(ClCollisionShapeSweepDrawObject(ball, &start, &moved, nullptr, bare, &box, nullptr, nullptr), 0u);
  EXPECT_EQ(moved.translation.x, -5.0f);

  ClCollisionShapeFree(ball);
  R0GrObjectDestroy(carrier);
  R0GrObjectDestroy(bare);
}

// Kind 8 draws the object itself with plain blending and gives its blend
// types back; a primitive draws its outline in the current colour.
TEST_F(ClDrawObjectShapeTest, ShapesAreDrawnAndTheObjectKeepsItsBlending) {
  ObBytes body = ObDrawBlob(ObBoxDescription(1, 1, 1)), own = ShapeBlob(CL_SHAPE_DRAW_OBJECT);
  R0GrObject* cube = R0GrObjectCreateFromResource(body.data(), own.data());
  ASSERT_NE(cube, nullptr);
  R0GrObjectSetOwnBlendType(cube, 0, 2);
  ObCamera* camera = Camera({0, 0, 0});
  ClCollisionShape* outline = ClCollisionShapeCreate();
  const MpVector3D lo = {-1, -1, -1}, hi = {1, 1, 1};
  ClCollisionShapeSetBox(outline, &lo, &hi, -1, false);

  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, red[4] = {1, 0, 0, 1};
  R0GrViewportSetAmbient(camera->viewport, white);
  camera->viewport->flags |= R0_VIEWPORT_RECT_CHANGED;
  ASSERT_EQ(R0GrSetViewport(camera->viewport), 0);
  R0GrBeginRender();
  R0GrClear(3, black);
  const MpMatrix43 left = At({-3, 0, 10}), right = At({3, 0, 10});
  EXPECT_EQ(ClCollisionShapeDebugDraw(R0GrObjectGetOwner(cube), &left, nullptr, 0), 0);
  R0GrSetDrawColor(red);
  EXPECT_EQ(ClCollisionShapeDebugDraw(outline, &right, nullptr, 1), 0);
  R0GrFlushLines();
  R0GrEndScene();

  EXPECT_NE(ScreenPixel(camera, {-3, 0, 9}), 0u) << "the object itself";
  EXPECT_EQ(ScreenPixel(camera, {3, 0, 9}), 0u) << "an outline leaves the box's face empty";
  int x = 0, y = 0;
  const MpVector3D corner = {2, 1, 9};
  ASSERT_EQ(camera->WorldToScreen(&corner, &x, &y, nullptr), 0);
  bool edge = false;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) edge = edge || (Pixel(x + dx, y + dy) & 0xFF0000) != 0;
  EXPECT_TRUE(edge) << "the outline's corner in red";
  R0GrPresent();
  EXPECT_EQ(R0GrObjectGetBlendType(cube, 0), 2u);

  ClCollisionShapeFree(outline);
  R0GrObjectDestroy(cube);
}

// Primitive shapes queue their outlines where the shape lies, scaled once:
// the farthest outline point from the placement along each axis, for a
// placement at (10, 0, 0) with and without a scale of 2.
TEST_F(ClDrawObjectShapeTest, PrimitiveOutlinesLieWhereTheirShapesDo) {
  ObCamera* camera = Camera({0, 0, 0});
  ASSERT_EQ(R0GrSetViewport(camera->viewport), 0);
  const MpVector3D zero = {0, 0, 0}, lo = {-1, -1, -1}, hi = {1, 1, 1}, two = {2, 2, 2};
  const MpMatrix43 placement = At({10, 0, 0});
  const float ring = 0.98480775f;  // the wire sphere's widest rings lie 10 degrees off its equator
  struct Case {
    const char* what;
    int kind;
    bool scaled;
    MpVector3D reach;  // the largest distance from the placement along x, y, z
  } cases[] = {
      {"sphere", CL_SHAPE_SPHERE, false, {ring, 1, ring}}, {"sphere scaled", CL_SHAPE_SPHERE, true, {2 * ring, 2, 2 * ring}},
      {"box", CL_SHAPE_BOX, false, {1, 1, 1}},              {"box scaled", CL_SHAPE_BOX, true, {2, 2, 2}},
      {"oriented box scaled", CL_SHAPE_ORIENTED_BOX, true, {2, 2, 2}},
      {"ellipsoid", CL_SHAPE_ELLIPSOID, false, {1, 0.5f, 1}}, {"ellipsoid scaled", CL_SHAPE_ELLIPSOID, true, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R0GrDebugListsEmpty();
    EXPECT_EQ(R0GrObjectDrawCollisionShape(c.kind, &zero, 1, 0.5f, &lo, &hi, &placement, c.scaled ? &two : nullptr, 1),
              0);
    const PR_VertexList* lines = R0GrGetLineList();
    ASSERT_GT(lines->count, 0);
    MpVector3D reach = {0, 0, 0};
    for (int i = 0; i < lines->count; ++i) {
      const auto* v = reinterpret_cast<const PR_ColoredVertex*>(lines->data + i * lines->vertexSize);
      reach.x = std::max(reach.x, std::fabs(v->x - 10)), reach.y = std::max(reach.y, std::fabs(v->y));
      reach.z = std::max(reach.z, std::fabs(v->z));
    }
    EXPECT_NEAR(reach.x, c.reach.x, 0.01f);
    EXPECT_NEAR(reach.y, c.reach.y, 0.01f);
    EXPECT_NEAR(reach.z, c.reach.z, 0.01f);
  }
  R0GrDebugListsEmpty();
}

// Trees and grid maps built from the object's own mesh collide as the
// object's faces lie; a build the object cannot give leaves a shape that
// meets nothing.
TEST_F(ClDrawObjectShapeTest, TreesAndGridMapsAreBuiltFromTheObjectsOwnMesh) {
  ObBytes cubeBlob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  ObBytes plateBlob = ObDrawBlob(
      "model plate\nmaterial 20481\nsegment s\n"
      "vertex -2 0.5 -2\nvertex -2 0.5 2\nvertex 2 0.5 2\nvertex 2 0.5 -2\n"
      "face 0 1 2\nface 0 2 3\nbuffers\n");
  R0GrObject* cube = R0GrObjectCreateFromResource(cubeBlob.data(), nullptr);
  R0GrObject* plate = R0GrObjectCreateFromResource(plateBlob.data(), nullptr);
  ASSERT_TRUE(cube && plate);
  const MpMatrix43 placed = At({10, 0, 0});
  ClContact record = {};
  ClContactSet set = {CL_CONTACT_NORMAL | CL_CONTACT_POINT, 1, 0, -1, -1, nullptr, &record};

  ClCollisionShapeDesc desc = {};
  desc.kind = CL_SHAPE_TREE;
  desc.treeType = CL_TREE_OCTREE;
  desc.build1 = 4, desc.build2 = 2;
  ClCollisionShape* tree = ClCollisionShapeFromDesc(&desc, cube);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(ClCollisionShapeGetAabbTree(tree), nullptr);
  ExpectNear(tree->minimum, {-1, -1, -1});
  ExpectNear(tree->maximum, {1, 1, 1});
  const MpVector3D side = {5, 0.25f, 0.5f}, through = {15, 0.25f, 0.5f};
  const MpVector3D top = {10.5f, 5, 0.5f}, bottom = {10.5f, -5, 0.5f};
  EXPECT_EQ(ClCollisionShapeTestRay(tree, &placed, nullptr, &side, &through, &set, 0), ClCollisionPartCode(-1, -1));
  ExpectNear(record.point, {9, 0.25f, 0.5f}, 1e-4f);

  // The cells take the colour of the object's own slot, not the shared row's.
  const float teal[4] = {0, 0.5f, 1, 1};
  R0MaterialHandleSetColor(R0GrObjectGetOwnMaterial(plate, 0), teal);
  ClCollisionShape* grid = ClCollisionShapeCreate();
  ASSERT_EQ(ClCollisionShapeBuildGrid(grid, plate), 0);
  ASSERT_NE(ClCollisionShapeGetGridMap(grid), nullptr);
  EXPECT_EQ(ClGridMapGetCellWord(ClCollisionShapeGetGridMap(grid), 0), 0x007FFF00u);
  EXPECT_EQ(ClCollisionShapeTestRay(grid, &placed, nullptr, &top, &bottom, &set, 0), ClCollisionPartCode(-1, -1));
  ExpectNear(record.point, {10.5f, 0.5f, 0.5f}, 1e-3f);

  // A quadtree is not built from a draw object: the old mesh goes, the kind
  // stays, and nothing is hit.
  EXPECT_EQ(ClCollisionShapeBuildTree(tree, cube, CL_TREE_QUADTREE, 4, 2), 1);
  EXPECT_EQ(tree->kind, CL_SHAPE_TREE);
  EXPECT_EQ(ClCollisionShapeGetAabbTree(tree), nullptr);
  EXPECT_EQ(ClCollisionShapeTestRay(tree, &placed, nullptr, &side, &through, &set, 0), 0u);
  EXPECT_EQ(ClCollisionShapeBuildGrid(grid, nullptr), 1);
  EXPECT_EQ(ClCollisionShapeGetGridMap(grid), nullptr);

  ClCollisionShapeFree(tree);
  ClCollisionShapeFree(grid);
  R0GrObjectDestroy(cube);
  R0GrObjectDestroy(plate);
}

}  // namespace
