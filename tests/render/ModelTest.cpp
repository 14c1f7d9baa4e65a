// Models and segments built in code: counts, face and vertex normals,
// winding, face flags, boxes, search, the cube-radius tests and freeing.
#include "PR_DeviceFixture.h"
#include "PR_Entity.h"
#include "PR_ModelBuilder.h"
#include "PR_TestSupport.h"

namespace {

// Builds small models from vertex and index lists and checks the library's model functions on them
// against values worked out by hand. Each test leaves its model in the fixture's member, and
// TearDown frees it and expects no block to remain, so the tests also check for leaks. Face
// normals must be computed before vertex normals, which are averaged from them. Both are stored as
// integers, with 1024 standing for length 1.
class ModelTest : public PR_MathFixture {
protected:
  void SetUp() override {
    PR_MathFixture::SetUp();
    PR_Reports().liveBlocks = 0;
    // Installed before a test allocates anything, so that each block is counted when it is taken
    // and when it is given back.
    PR_SetMemoryFunctions(PR_CountedAlloc, PR_CountedFree);
  }
  void TearDown() override {
    PR_FreeObject(model);
    EXPECT_EQ(PR_Reports().liveBlocks, 0) << "blocks left after PR_FreeObject";
    // The counting functions stay until the model is freed, because its blocks came from
    // PR_CountedAlloc.
    PR_SetMemoryFunctions(nullptr, nullptr);
    PR_MathFixture::TearDown();
  }
  PR_Face& Face(int s, int f) { return model->segments[s].faces[f]; }
  PR_Vertex& Vertex(int s, int v) { return model->segments[s].vertices[v]; }

  PR_Object* model = nullptr;
};

void ExpectNormal(const int16_t* normal, int x, int y, int z) {
  EXPECT_EQ(normal[0], x);
  EXPECT_EQ(normal[1], y);
  EXPECT_EQ(normal[2], z);
}

TEST_F(ModelTest, ACubeGetsOutwardFaceNormalsAndAveragedCornerNormals) {
  model = PR_BuildTestModel("cube", {PR_CubeSpec("box")});
  EXPECT_EQ(PR_GetObjectFaces(model), 12);
  EXPECT_EQ(PR_GetObjectVertices(model), 8);
  EXPECT_EQ(PR_GetObjectFaces(nullptr), 0);
  EXPECT_EQ(PR_GetObjectVertices(nullptr), 0);

  PR_InitializeFaceNormals(model);
  // Each side of the cube has two triangles, so f / 2 picks the side: faces 0 and 1 point along
  // +x, 2 and 3 along -x.
  const int outward[6][3] = {{1024, 0, 0}, {-1024, 0, 0}, {0, 1024, 0}, {0, -1024, 0}, {0, 0, 1024}, {0, 0, -1024}};
  for (int f = 0; f < 12; ++f) {
    SCOPED_TRACE(f);
    ExpectNormal(Face(0, f).normal, outward[f / 2][0], outward[f / 2][1], outward[f / 2][2]);
  }

  PR_InitializeVertexNormals(model);
  ExpectNormal(Vertex(0, 0).normal, -591, -591, -591);  // 1/sqrt(3) x 1024, truncated toward zero
  ExpectNormal(Vertex(0, 7).normal, 591, 591, 591);
  // The marker holds the number of triangles at the vertex. At corner 0 both triangles of all
  // three sides meet, so the sides weigh the same and the normal is the exact diagonal. With four
  // triangles, one side at corner 1 counts twice.
  EXPECT_EQ(model->segments[0].screenVertices[0].marker, 6);  // six triangles meet at corner 0
  EXPECT_EQ(model->segments[0].screenVertices[1].marker, 4);
}

TEST_F(ModelTest, NormalsTruncateTowardZeroAndFlippingReversesThem) {
  // The edges from the first vertex are (0, 0, 1) and (0.8, -0.6, 1). Their cross product is (0.6,
  // 0.8, 0), which already has length 1.
  model = PR_BuildTestModel("slope", {{"tri", {{0, 0, 0}, {0, 0, 1}, {0.8f, -0.6f, 1}}, {{0, 1, 2}}}});
  PR_InitializeFaceNormals(model);
  ExpectNormal(Face(0, 0).normal, 614, 819, 0);  // 0.6 and 0.8 x 1024 = 614.4 and 819.2
  PR_FlipFaceNormals(model);
  ExpectNormal(Face(0, 0).normal, 614, 819, 0);  // flipping leaves the stored normal for the caller
  PR_InitializeFaceNormals(model);
  // Truncation toward zero turns -614.4 into -614, where rounding down would give -615.
  ExpectNormal(Face(0, 0).normal, -614, -819, 0);
}

TEST_F(ModelTest, DegenerateFacesCountButAddNothingAndUnusedVerticesStayZero) {
  // Four coplanar triangles around vertex 0, a collinear one through vertex
  // 0, 5 and 6, and vertex 7 used by no face.
  model = PR_BuildTestModel("fan", {{"fan",
                                     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {2, 0, 0}, {4, 0, 0}, {9, 9, 9}},
                                     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {0, 5, 6}}}});
  PR_InitializeFaceNormals(model);
  // The edges (2, 0, 0) and (4, 0, 0) are parallel, so the cross product is zero and there is no
  // length to divide by. The normal must come out as zero.
  ExpectNormal(Face(0, 4).normal, 0, 0, 0);
  PR_InitializeVertexNormals(model);
  const PR_ScreenVertex* screen = model->segments[0].screenVertices;
  // The counter includes the degenerate face, so vertex 0 has 4 + 1 = 5. Dividing the sum by that
  // would give 4 x 1024 / 5 = 819, so the expected 1024 shows that a zero normal does not shorten
  // the result.
  const struct { int vertex, counter, z; } cases[] = {
      {0, 5, 1024},  // four equal normals and a zero one: direction and length unchanged
      {1, 2, 1024},
      {5, 1, 0},     // only the degenerate face
      {7, 0, 0},     // no face
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertex);
    EXPECT_EQ(screen[c.vertex].marker, c.counter);
    ExpectNormal(Vertex(0, c.vertex).normal, 0, 0, c.z);
  }
}

TEST_F(ModelTest, FlippingSwapsTheOuterCornersAndTheirSetZeroAttributes) {
  model = PR_BuildTestModel("tri", {{"tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}});
  PR_Face& face = Face(0, 0);
  // Coordinates lie set after set, three corners to a set: u[0] to u[2] are set 0, and u[3] starts
  // set 1. Distinct values show where each one ends up.
  for (int k = 0; k < 21; ++k) face.u[k] = float(k), face.v[k] = float(100 + k);
  for (int k = 0; k < 3; ++k) face.colors[k][0] = uint8_t(10 * k);
  PR_Vertex* const corners[3] = {face.vertices[0], face.vertices[1], face.vertices[2]};

  PR_FlipFaceNormals(model);
  // Exchanging corners 0 and 2 reverses the winding, while corner 1 stays in place.
  EXPECT_EQ(face.vertices[0], corners[2]);
  EXPECT_EQ(face.vertices[1], corners[1]);
  EXPECT_EQ(face.vertices[2], corners[0]);
  EXPECT_EQ(face.u[0], 2.0f);
  EXPECT_EQ(face.u[2], 0.0f);
  EXPECT_EQ(face.v[0], 102.0f);
  EXPECT_EQ(face.u[3], 3.0f);  // set 1 stays
  EXPECT_EQ(face.colors[0][0], 20);
  EXPECT_EQ(face.colors[2][0], 0);
  // After a flip the indices no longer match the vertex pointers, so code that needs the current
  // corners must read vertices.
  EXPECT_EQ(face.indices[0], 0);  // the indices stay as read
}

TEST_F(ModelTest, FaceFlagModes) {
  model = PR_BuildTestModel("pair", {{"pair", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}}}});
  // From 0x0F with the argument 0x3C, mode 0 adds the bits (0x3F), mode 1 clears them (0x03) and
  // mode 2 replaces the flags (0x3C). The other modes tried, 3 and -1, change nothing.
  const struct { int mode; uint8_t expected; } cases[] = {{0, 0x3F}, {1, 0x03}, {2, 0x3C}, {3, 0x0F}, {-1, 0x0F}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Set again for each case, because the modes work on the flags already there.
    Face(0, 0).flags = Face(0, 1).flags = 0x0F;
    PR_SetObjectFaceFlags(model, 0x3C, c.mode);
    EXPECT_EQ(Face(0, 0).flags, c.expected);
    EXPECT_EQ(Face(0, 1).flags, c.expected);
  }
}

TEST_F(ModelTest, BoxesHoldCornersCentreAndTheLargestHalfExtent) {
  model = PR_BuildTestModel("two", {{"a", {{0, 0, 0}, {2, 4, 6}, {1, 1, 1}}, {}},
                                    {"b", {{-3, 1, 1}, {-2, 2, 2}}, {}}});
  PR_ObjectCalcBoundingBox(model);
  const PR_BoundingBox& a = model->segments[0].box;
  // The radius is half the longest side, 6 / 2 = 3, and not the distance to a corner.
  EXPECT_EQ(a.radius, 3.0f);  // extents 2, 4 and 6
  EXPECT_EQ(a.center[0], 1.0f);
  EXPECT_EQ(a.center[1], 2.0f);
  EXPECT_EQ(a.center[2], 3.0f);
  // The corners go round the rectangle at the lowest z and then round the one at the highest z, so
  // the index is not a bit pattern of the axes.
  const float corners[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}, {0, 0, 6}, {2, 0, 6}, {2, 4, 6}, {0, 4, 6}};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.corners[i][k], corners[i][k]) << "corner " << i << " axis " << k;

  const PR_BoundingBox& whole = model->box;
  EXPECT_EQ(whole.minX, -3.0f);
  EXPECT_EQ(whole.maxX, 2.0f);
  EXPECT_EQ(whole.maxZ, 6.0f);
  // Segment b reaches down to x = -3 and a up to 2, so the centre is -0.5. The half extents are
  // 2.5, 2 and 3, and the largest gives the radius below.
  EXPECT_EQ(whole.center[0], -0.5f);
  EXPECT_EQ(whole.radius, 3.0f);

  PR_TranslateObjectVertices(model, 1, 0, -6);
  // The box is measured from the vertices, so it is computed again after they move: -3 + 1 = -2
  // and 0 - 6 = -6.
  PR_ObjectCalcBoundingBox(model);
  EXPECT_EQ(model->box.minX, -2.0f);
  EXPECT_EQ(model->box.minZ, -6.0f);
}

TEST_F(ModelTest, ASegmentWithoutVerticesKeepsItsBoxAndTheModelCopiesIt) {
  model = PR_BuildTestModel("empty", {{"none", {}, {}}});
  PR_BoundingBox& box = model->segments[0].box;
  // With no vertices to measure, these values must survive the call and go into the model's box.
  // The x side of 6 gives the radius 3.
  box.minX = -1, box.maxX = 5, box.minY = 0, box.maxY = 2, box.minZ = 0, box.maxZ = 2;
  PR_ObjectCalcBoundingBox(model);
  EXPECT_EQ(box.maxX, 5.0f);
  EXPECT_EQ(model->box.minX, -1.0f);
  EXPECT_EQ(model->box.maxX, 5.0f);
  EXPECT_EQ(model->box.radius, 3.0f);
}

TEST_F(ModelTest, SegmentSearchIsCaseBlindByPrefixOrWholeName) {
  model = PR_BuildTestModel("body", {{"Arm_Left", {}, {}}, {"arm", {}, {}}, {"Body", {}, {}}, {"a", {}, {}}});
  PR_Entity entity{};
  entity.model = model;
  // The searched name must be a prefix of the segment's name, not the other way round, so
  // Arm_Left_Hand finds nothing. The first match in segment order wins: "arm" gives segment 0,
  // although segment 1 has exactly that name.
  const struct { const char* name; bool exact; int expected; } cases[] = {
      {"arm", false, 0}, {"A", false, 0}, {"body", false, 2}, {"leg", false, -1}, {"Arm_Left_Hand", false, -1},
      {"A", true, 3},    {"ARM", true, 1}, {"arm_", true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PR_Segment* found = c.exact ? PR_FindSegmentExact(&entity, c.name) : PR_FindSegment(&entity, c.name);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : &model->segments[c.expected]);
  }
  EXPECT_EQ(PR_FindSegment(&entity, nullptr), nullptr);
  EXPECT_EQ(PR_FindSegment(nullptr, "arm"), nullptr);
  EXPECT_EQ(PR_FindSegmentExact(nullptr, "arm"), nullptr);
}

TEST_F(ModelTest, RadiusTestsAreCubesInclusiveOnEachAxis) {
  model = PR_BuildTestModel("cube", {PR_CubeSpec("box")});
  PR_ObjectCalcBoundingBox(model);
  ASSERT_EQ(model->box.radius, 1.0f);
  PR_Entity a{}, b{};
  a.model = b.model = model;
  const struct { float dx, dy, dz; int expected; } cases[] = {
      {1.5f, 1.5f, 1.5f, 1},  // farther than 2 apart, but within 2 on each axis
      {2, -2, 0, 1}, {2.5f, 0, 0, 0}, {0, 0, -2.5f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx + c.dy + c.dz);
    b.placement.position[0] = c.dx, b.placement.position[1] = c.dy, b.placement.position[2] = c.dz;
    EXPECT_EQ(PR_EntityCollideRadius(&a, &b), c.expected);
    // A sphere of radius 1 reaches as far as the second cube, 1 + 1 = 2 on each axis, so both
    // tests share the expected column.
    EXPECT_EQ(PR_SphereInEntity(&a, c.dx, c.dy, c.dz, 1.0f), c.expected);
  }
  // 1 + 0.25 = 1.25 does not reach 1.5.
  EXPECT_EQ(PR_SphereInEntity(&a, 1.5f, 0, 0, 0.25f), 0);

  PR_Segment s1{}, s2{};
  s1.box.radius = 1, s2.box.radius = 0.5f;
  // The segment test works on the transformed centres. The radii add up to 1.5, so a distance of
  // exactly 1.5 still collides and 1.75 does not.
  s2.box.transformedCenter[1] = 1.5f;
  EXPECT_EQ(PR_SegmentCollideRadius(&s1, &s2), 1);
  s2.box.transformedCenter[1] = -1.75f;
  EXPECT_EQ(PR_SegmentCollideRadius(&s1, &s2), 0);
}

TEST_F(ModelTest, FreeingReleasesEverySegmentBlockAndAllocatedSegmentsStartMarked) {
  model = PR_BuildTestModel("full", {PR_CubeSpec("box"), {"keys", {{0, 0, 0}}, {}}});
  PR_Segment& keyed = model->segments[1];
  // Each block hangs on a field of its own, so one that PR_FreeObject missed would show up as a
  // live block in TearDown.
  keyed.rotationKeys = PR_TestArray<PR_Keyframe>(2);
  keyed.positionKeys = PR_TestArray<PR_VectorKeyframe>(2);
  keyed.scaleKeys = PR_TestArray<PR_VectorKeyframe>(1);
  keyed.layerCount = 2;
  keyed.layers[0] = PR_TestArray<float>(6);
  keyed.layers[1] = PR_TestArray<float>(6);
  PR_AllocLights(&keyed.lights, 2);
  // TearDown frees the model and checks that nothing is left.

  PR_Segment* segment = PR_AllocSegment();
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->flags, PR_SEGMENT_NEW);
  EXPECT_EQ(segment->vertices, nullptr);
  // PR_FreeSegment releases what the segment owns. The record itself came from PR_AllocSegment and
  // has to be given back separately.
  PR_FreeSegment(segment);
  PR_MemFree(segment);
  PR_FreeObject(nullptr);
}

}  // namespace
