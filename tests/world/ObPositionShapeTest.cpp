// A positioned object's collision shape: taken from its record's first part
// when that is a prepared shape, described as geometry with its scale, and
// the surface colours of a grid-map shape.
#include "ClCollisionShape.h"
#include "ClMeshFixture.h"
#include "MpGeometry.h"
#include "ObTestSupport.h"
#include "R0Memory.h"
#include "RsBlob.h"
#include "RsObjectRecords.h"

#include <cstring>
#include <vector>

namespace {

// Checks how an object gets its collision shape and what it then reports from it. The fixture
// builds objects from a record whose one part is a blob, while the other tests hand a shape to an
// existing object and read back scaled geometry or surface colours. Where a test makes the shape
// itself, it takes it off the object before freeing it.
class ShapeTest : public ObTest {
protected:
  // An object made from a record whose first part is the blob.
  ObPosition* FromRecord(void* blob) {
    // The record and its part are fixture members, so they outlast this call; the next call
    // overwrites both.
    RsObjectRecord record = {OB_POSITION, 0, 1, 0, 0, 0};
    memcpy(m_record, &record, sizeof record);
    m_part = {0, 7, blob};
    return new ObPosition(0x40100001, m_record, ObCreation().bytes, &m_part, nullptr);
  }
  uint8_t m_record[16] = {};
  RsObjectHandle m_part = {};
};

// Sizes the buffer by the shape's flat size and writes the shape into it. The bytes stand apart
// from the shape, which the caller may free, but still need RsResourcePrepare before an object
// accepts them.
std::vector<uint8_t> SphereBlob(const ClCollisionShape* shape) {
  std::vector<uint8_t> bytes(ClCollisionShapeGetFlatSize(shape));
  ClCollisionShapeWrite(shape, bytes.data(), uint32_t(bytes.size()));
  return bytes;
}

}  // namespace

TEST_F(ShapeTest, TheRecordsFirstPartIsTheShapeOnlyWhenItIsAPreparedShape) {
  ClCollisionShape* made = ClCollisionShapeCreate();
  MpVector3D centre = {0, 1, 0};
  ClCollisionShapeSetSphere(made, &centre, 2, -1);
  std::vector<uint8_t> blob = SphereBlob(made);
  ClCollisionShapeFree(made);
  EXPECT_EQ(FromRecord(blob.data())->GetCollisionShape(), nullptr);  // not prepared
  ASSERT_EQ(RsResourcePrepare(blob.data(), uint32_t(blob.size())), 0);
  EXPECT_EQ(FromRecord(blob.data())->GetCollisionShape(), ClCollisionShapeGetResourceShape(blob.data()));
  // The copy is taken after preparation, so only the type in its first byte can cause the refusal.
  std::vector<uint8_t> other = blob;
  other[0] = RS_BLOB_SPLINE;  // a prepared blob of another type
  EXPECT_EQ(FromRecord(other.data())->GetCollisionShape(), nullptr);
}

TEST_F(ShapeTest, CollisionGeometryFollowsTheScale) {
  ObPosition* object = Make(ObCreation().Vector(52, {1, 2, 3}));
  MpShape holder;
  EXPECT_EQ(object->GetCollisionGeometry(&holder), OB_RESULT_NO_SHAPE);

  ClCollisionShape* shape = ClCollisionShapeCreate();
  MpVector3D centre = {1, 1, 1};
  ClCollisionShapeSetSphere(shape, &centre, 2, -1);
  object->SetCollisionShape(shape);
  ASSERT_EQ(object->GetCollisionGeometry(&holder), 0);
  ASSERT_EQ(holder.GetType(), MP_GEOMETRY_SPHERE);
  // The cast holds only because the type was asserted just before.
  const MpSphere* sphere = static_cast<const MpSphere*>(holder.GetGeometry());
  EXPECT_FLOAT_EQ(sphere->radius, 6);  // by the largest component, 3
  // The centre is scaled by the largest component too: 1 * 3 on each axis, not (1, 2, 3).
  ExpectNear(sphere->centre, {3, 3, 3}, 0);

  MpVector3D lo = {-1, -1, -1}, hi = {1, 2, 3};
  // The shape is changed in place while the object holds it, so it need not be set again.
  ClCollisionShapeSetBox(shape, &lo, &hi, -1, true);
  ASSERT_EQ(object->GetCollisionGeometry(&holder), 0);
  ASSERT_EQ(holder.GetType(), MP_GEOMETRY_BOX);
  const MpBox* box = static_cast<const MpBox*>(holder.GetGeometry());
  // A box scales by component: -1 * (1, 2, 3) here, and (1, 2, 3) * (1, 2, 3) for the maximum.
  ExpectNear(box->minimum, {-1, -2, -3}, 0);
  ExpectNear(box->maximum, {1, 4, 9}, 0);

  // An ellipsoid has no geometry to offer, so the answer is the same as with no shape.
  ClCollisionShapeSetEllipsoid(shape, &centre, 1, 2, -1);
  EXPECT_EQ(object->GetCollisionGeometry(&holder), OB_RESULT_NO_SHAPE);
  object->SetCollisionShape(nullptr);
  ClCollisionShapeFree(shape);
}

TEST_F(ShapeTest, SurfaceColoursAreThoseOfTheGridMapCellUnderThePoint) {
  ObPosition* object = Make();
  MpVector3D point = {1.5f, 0, 2.5f};
  float colour[4];
  EXPECT_EQ(object->GetSurfaceColorAt(&point, colour), OB_RESULT_NO_SHAPE);

  MaterialColours colours;
  ClGridMap* map = TerrainMesh(4, 4, 1.0f, {0, 0, 0}, nullptr, 0).Grid();
  ASSERT_NE(map, nullptr);
  uint32_t size = ClGridMapGetFlatSize(map);
  void* blob = R0MemoryAlloc(size);
  ClGridMapWrite(map, blob, size);
  ClGridMapFree(map);
  ClCollisionShape* shape = ClCollisionShapeCreate();
  ClCollisionShapeSetGridData(shape, blob);
  object->SetCollisionShape(shape);

  const float red[4] = {1, 0, 0.2f, 1};
  ASSERT_EQ(object->SetSurfaceColorAt(&point, red), 0);
  ASSERT_EQ(object->GetSurfaceColorAt(&point, colour), 0);
  EXPECT_FLOAT_EQ(colour[0], 1);
  // Colours are kept as bytes: 0.2 * 255 = 51, read back as 51 / 255.
  EXPECT_FLOAT_EQ(colour[2], 51 / 255.0f);
  uint8_t r, g, b, a;
  ASSERT_EQ(object->GetSurfaceColorBytesAt(&point, &r, &g, &b, &a), 0);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(b, 51);
  MpVector3D elsewhere = {3.5f, 0, 0.5f};  // a cell of the mesh's own colours
  ASSERT_EQ(object->GetSurfaceColorAt(&elsewhere, colour), 0);
  // Red was set to 1 at the first point only, so another value here shows that the write stayed in
  // its cell.
  EXPECT_NE(colour[0], 1);
  object->SetCollisionShape(nullptr);
  ClCollisionShapeFree(shape);
}
