// Queries against a draw object's faces: the nearest face of a segment with
// its texture coordinates, ties and faces of no area, and the sphere and box
// queries stopping at their output's capacity.
#include "ClDrawObjectQuery.h"
#include "MpTestSupport.h"
#include "ObSceneFixture.h"
#include "R0GrObjectGeometry.h"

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

}  // namespace
