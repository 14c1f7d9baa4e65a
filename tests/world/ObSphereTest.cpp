// Sphere objects: their own white material named after the object or a
// shared one taken by id (and left alone when changed), the ids that name
// nothing, their own sphere shape or the record's, the trace of the shadow
// draw, and the wire sphere drawn in the material's colour.
#include "ClCollisionShape.h"
#include "ObSceneFixture.h"
#include "ObSphere.h"
#include "R0MaterialHandle.h"
#include "R0MaterialTable.h"
#include "SqTraceCapture.h"

#include <cstdio>

namespace {

ObCreation SphereCreation(float radius, int32_t material, const MpVector3D& position = {0, 0, 0}) {
  return ObCreation().U16(0, 0x1).Vector(40, position).U32(76, 1).U32(80, 1).F32(84, radius).U32(88,
                                                                                                 uint32_t(material));
}

float ShapeRadius(ObSphere* sphere) {
  float radius = -1, second = 0;
  MpVector3D centre;
  EXPECT_EQ(ClCollisionShapeGetSphere(sphere->collisionShape, -1, &radius, &second, &centre), 0);
  return radius;
}

void ExpectColour(R0MaterialHandle* handle, const float expected[4]) {
  float colour[4];
  R0MaterialHandleGetColor(handle, colour);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colour[i], expected[i]) << i;
}

class ObSphereTest : public ObSceneTest {};

TEST_F(ObSphereTest, OwnMaterialsAreNamedAfterTheSphereAndSharedOnesAreLeftAlone) {
  ObSphere* own = Make<ObSphere>(SphereCreation(2, -1));
  char name[32];
  snprintf(name, sizeof name, "OBSPHERE%x", unsigned(reinterpret_cast<uintptr_t>(own)));
  ASSERT_NE(own->material, nullptr);
  EXPECT_EQ(own->materialById, 0);
  EXPECT_STREQ(R0MaterialHandleGetMaterial(own->material)->name, name);
  const float white[4] = {1, 1, 1, 1};
  ExpectColour(own->material, white);

  R0MaterialHandle* shared = R0MaterialHandleCreate("SHAREDRED");
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  R0MaterialHandleSetColor(shared, red);
  R0MaterialHandleApply(shared);
  ObSphere* taker = Make<ObSphere>(SphereCreation(2, shared->row));
  EXPECT_EQ(taker->materialById, 1);
  EXPECT_EQ(taker->material->row, shared->row);
  ExpectColour(taker->material, red);

  // A colour on a shared material goes to a material of the sphere's own.
  EXPECT_EQ(taker->SetMaterialColor(green), 0);
  EXPECT_EQ(taker->materialById, 0);
  EXPECT_NE(taker->material->row, shared->row);
  ExpectColour(taker->material, green);
  R0MaterialHandleRead(shared);
  ExpectColour(shared, red);

  // Ids that name nothing change nothing.
  R0MaterialHandle* before = taker->material;
  EXPECT_EQ(taker->SetMaterial(-1), OB_RESULT_NO_MATERIAL);
  EXPECT_EQ(taker->SetMaterialTexture(-1), OB_RESULT_NO_MATERIAL);
  EXPECT_EQ(taker->SetMaterial(0x7FF0), OB_RESULT_NO_MATERIAL);
  EXPECT_EQ(taker->material, before);
  EXPECT_EQ(taker->SetMaterial(shared->row), 0);
  EXPECT_EQ(taker->materialById, 1);
  EXPECT_STREQ(R0MaterialHandleGetMaterial(own->material)->name, name) << "the other sphere's stays";

  taker->Delete();
  own->Delete();
  R0MaterialHandleRead(shared);
  ExpectColour(shared, red);
  R0MaterialHandleDestroy(shared);
}

TEST_F(ObSphereTest, ASphereCarriesItsOwnShapeUnlessTheRecordBringsOne) {
  ObSphere* sphere = Make<ObSphere>(SphereCreation(2, -1));
  ASSERT_NE(sphere->collisionShape, nullptr);
  EXPECT_EQ(sphere->recordShape, 0);
  EXPECT_FLOAT_EQ(ShapeRadius(sphere), 2);
  EXPECT_EQ(sphere->SetRadius(3.5f), 0);
  EXPECT_FLOAT_EQ(sphere->GetRadius(), 3.5f);
  EXPECT_FLOAT_EQ(ShapeRadius(sphere), 3.5f);

  // The record's first part is the shape; the radius leaves it be.
  ClCollisionShape* recordShape = ClCollisionShapeCreate();
  const MpVector3D centre = {0, 0, 0};
  ASSERT_EQ(ClCollisionShapeSetSphere(recordShape, &centre, 1, -1), 0);
  RsObjectRecord record = {};
  record.handleCount = 1;
  RsObjectHandle parts[1] = {};
  ObCreation creation = SphereCreation(2, -1);
  ObSphere* given = new ObSphere(0x40100007, &record, creation.bytes, parts, nullptr);
  given->SetCollisionShape(recordShape);
  EXPECT_EQ(given->recordShape, 1);
  EXPECT_EQ(given->SetRadius(5), 0);
  EXPECT_FLOAT_EQ(given->GetRadius(), 5);
  EXPECT_FLOAT_EQ(ShapeRadius(given), 1);
  given->Delete();
  ClCollisionShapeFree(recordShape);

  SqTraceCapture trace;
  EXPECT_EQ(sphere->RenderShadowMap(nullptr), 0);
  EXPECT_EQ(trace.Count("WARNING: ObSphere::RenderShadowMap -- not implemented!!!\n"), 1);
}

// The wire sphere shows the material's colour wherever it is drawn, even
// for an object no camera has accepted.
TEST_F(ObSphereTest, ASphereIsDrawnAsAWireInItsMaterialsColour) {
  ObCamera* camera = Camera({0, 0, 0});
  ObSphere* sphere = Make<ObSphere>(SphereCreation(3, -1, {0, 0, 10}));
  const float green[4] = {0, 1, 0, 1};
  ASSERT_EQ(sphere->SetMaterialColor(green), 0);
  sphere->SetVisibility(false);
  const float black[4] = {0, 0, 0, 1};
  camera->viewport->flags |= R0_VIEWPORT_RECT_CHANGED;
  ASSERT_EQ(R0GrSetViewport(camera->viewport), 0);
  R0GrBeginRender();
  R0GrClear(3, black);
  EXPECT_EQ(sphere->Render(camera), 0);
  R0GrFlushLines();
  R0GrEndScene();
  SaveFrame("world-wire-sphere.png");
  const GrSnapshot frame = ReadBackBuffer();
  int greens = 0, others = 0;
  for (uint32_t c : frame.pixels) {
    if (c == 0) continue;
    if ((c >> 8 & 0xFF) > 0xC0 && (c >> 16 & 0xFF) < 0x40 && (c & 0xFF) < 0x40) ++greens;
    else ++others;
  }
  EXPECT_GT(greens, 100);
  EXPECT_LT(others, greens / 10) << "nothing but the green wire";
  int x = 0, y = 0;
  const MpVector3D place = sphere->GetPositionVector(OB_SPACE_WORLD);
  ASSERT_EQ(camera->WorldToScreen(&place, &x, &y, nullptr), 0);
  int outside = 0;  // a radius of 3 at 10 spans some 170 pixels here
  for (int py = 0; py < frame.height; ++py)
    for (int px = 0; px < frame.width; ++px)
      if (frame(px, py) != 0 && (px - x) * (px - x) + (py - y) * (py - y) > 190 * 190) ++outside;
  EXPECT_EQ(outside, 0) << "the wire lies around the sphere's place";
}

}  // namespace
