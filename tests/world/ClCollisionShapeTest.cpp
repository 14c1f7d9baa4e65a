// Collision shapes: stored blobs written byte by byte from their layout and
// prepared in place (refused whole when they do not hold together), copies,
// the flat block and its file, and the shape's geometry by key.
#include "ClCollisionPair.h"
#include "ClMeshFixture.h"
#include "MpTestSupport.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "SqTestFiles.h"

#include <cstring>
#include <vector>

namespace {

// A blob's bytes, each field put at its offset.
struct Bytes {
  // Offsets into this buffer count from the blob's head. Bytes nobody puts stay zero, and in a
  // link field zero means nothing is there.
  std::vector<uint8_t> b;
  explicit Bytes(size_t n) : b(n, 0) {}
  // The field's width is that of T, so callers name the type whenever a literal's own type would
  // be too wide or too narrow. memcpy lets a field lie at any alignment. Nothing checks the range:
  // at + sizeof v must not exceed the buffer's size. The returned reference lets puts be chained.
  template <class T> Bytes& Put(size_t at, T v) {
    memcpy(&b[at], &v, sizeof v);
    return *this;
  }
  Bytes& Vec(size_t at, MpVector3D v) { return Put(at, v.x).Put(at + 4, v.y).Put(at + 8, v.z); }
};

constexpr size_t kRecord = 8;  // the record behind the blob's head

// A type-3 blob of size bytes: the head, and the record's corners, centre,
// radii, owned byte 1 (as a writer in memory would leave it) and kind.
Bytes ShapeBlob(size_t size, uint8_t kind, MpVector3D min, MpVector3D max) {
  Bytes blob(size);
  // The stored size leaves out the 8-byte head: a blob of 172 bytes stores 164.
  blob.Put<uint8_t>(0, 3).Put<uint32_t>(4, uint32_t(size - 8));
  blob.Vec(kRecord + 0, min).Vec(kRecord + 12, max).Vec(kRecord + 24, {0, 0, 0});
  blob.Put<float>(kRecord + 36, 1.5f).Put<float>(kRecord + 40, 1.5f);
  blob.Put<uint32_t>(kRecord + 48, 0xDEADBEEF);  // a stored draw-object address
  blob.Put<uint8_t>(kRecord + 56, 1).Put<uint8_t>(kRecord + 57, kind);
  return blob;
}

// A part node at a record offset.
void PutPart(Bytes* blob, size_t at, int16_t key, uint8_t kind, MpVector3D min, MpVector3D max, uint32_t next) {
  // Here at counts from the record, not from the blob, so every field goes to kRecord + at plus
  // its place in the 52-byte node.
  blob->Vec(kRecord + at, min).Vec(kRecord + at + 12, max).Vec(kRecord + at + 24, {0, 0, 0});
  blob->Put<float>(kRecord + at + 36, 0.5f).Put<float>(kRecord + at + 40, 0.5f);
  // A node's link counts from the node itself, unlike the record's links, which count from the
  // record: 52 stored in the node at +60 leads to +112. Zero ends the list.
  blob->Put<uint32_t>(kRecord + at + 44, next).Put<int16_t>(kRecord + at + 48, key);
  blob->Put<uint8_t>(kRecord + at + 51, kind);
}

// Two parts at +60 and +112, no mesh.
Bytes TwoPartBlob() {
  // 8 bytes of head, 60 of record and two nodes of 52 bytes: 172 in all.
  Bytes blob = ShapeBlob(8 + 60 + 104, CL_SHAPE_BOX, {5, 3, 2}, {-5, -3, -2});  // every pair reversed
  blob.Put<uint32_t>(kRecord + 52, 60);
  PutPart(&blob, 60, 3, CL_SHAPE_SPHERE, {-1, -1, -1}, {1, 1, 1}, 52);
  PutPart(&blob, 112, 7, CL_SHAPE_BOX, {0, 0, 0}, {2, 2, 2}, 0);
  return blob;
}

// A 1001-byte empty tree blob (its header all zero, then slack), 3 padding
// bytes, and one part.
Bytes MeshBlob() {
  // The mesh covers +60 up to +1061, and three bytes of padding bring the part to +1064, a
  // multiple of 4.
  Bytes blob = ShapeBlob(8 + 60 + 1001 + 3 + 52, CL_SHAPE_TREE, {-1, -1, -1}, {1, 1, 1});
  blob.Put<uint32_t>(kRecord + 44, 60).Put<uint32_t>(kRecord + 52, 1064);
  // The mesh has a head of the same form as the shape's: its type 8 in byte 0, and at +4 its size
  // without the head, 1001 - 8 = 993.
  blob.Put<uint8_t>(kRecord + 60, 8).Put<uint32_t>(kRecord + 64, 993);
  PutPart(&blob, 1064, 4, CL_SHAPE_SPHERE, {-1, -1, -1}, {1, 1, 1}, 0);
  return blob;
}

// The result points into the blob's own buffer, so it holds only while that blob lives and its
// vector is not resized.
ClCollisionShape* ShapeOf(Bytes& blob) { return reinterpret_cast<ClCollisionShape*>(&blob.b[kRecord]); }

// The size passed is what the buffer really holds, whatever the head claims, so a case can make
// the two disagree.
int Prepare(Bytes& blob) { return ClCollisionShapePrepare(blob.b.data(), uint32_t(blob.b.size())); }

// A tree of a small terrain with two parts, built at run time.
ClCollisionShape* BuiltTreeShape(int cells = 3) {
  TerrainMesh mesh(cells, cells, 1.0f, {0, 0, 0}, nullptr, 0);
  ClCollisionShape* shape = ClCollisionShapeCreate();
  // A failed ASSERT returns without a value, which a function returning a pointer cannot do, so
  // this helper can only use EXPECT. The caller must free the shape.
  EXPECT_EQ(ClCollisionShapeBuildTree(shape, mesh.points.data(), uint32_t(mesh.points.size()), mesh.triangles.data(),
                                      uint32_t(mesh.triangles.size()), CL_TREE_OCTREE, 3, 4),
            0);
  MpVector3D c = {1, 0, 1}, lo = {0, 0, 0}, hi = {1, 1, 1};
  // Keys other than -1 add parts beside the mesh. The two keys differ, so the shape ends with two
  // nodes.
  ClCollisionShapeSetSphere(shape, &c, 0.5f, 2);
  ClCollisionShapeSetBox(shape, &lo, &hi, 9, false);
  return shape;
}

std::vector<uint8_t> Flat(const ClCollisionShape* shape) {
  // The buffer is sized from what the shape reports, and the write must then fill exactly that
  // many bytes.
  std::vector<uint8_t> bytes(ClCollisionShapeGetFlatSize(shape), 0);
  EXPECT_EQ(ClCollisionShapeWrite(shape, bytes.data(), uint32_t(bytes.size())), bytes.size());
  return bytes;
}

}  // namespace

TEST(ClCollisionShapeTest, AStoredShapeIsPreparedInPlaceOnce) {
  Bytes blob = TwoPartBlob();
  EXPECT_EQ(ClCollisionShapeGetResourceShape(blob.b.data()), nullptr);  // not prepared yet
  ASSERT_EQ(Prepare(blob), 0);
  ClCollisionShape* shape = ShapeOf(blob);
  EXPECT_EQ(ClCollisionShapeGetResourceShape(blob.b.data()), shape);
  // Byte 2 of the head is the prepared flag.
  EXPECT_EQ(blob.b[2], 1);
  // The blob stored 1 here. A shape lying inside a resource's buffer does not own its memory, so
  // preparing clears it.
  EXPECT_EQ(shape->owned, 0);
  EXPECT_EQ(shape->drawObject, nullptr);
  ExpectNear(shape->minimum, {-5, -3, -2}, 0);  // every reversed pair put in order
  ExpectNear(shape->maximum, {5, 3, 2}, 0);
  // Offset and pointer share the same four bytes: the stored 60 has become the address of record +
  // 60.
  ASSERT_EQ(reinterpret_cast<uint8_t*>(shape->parts), &blob.b[kRecord + 60]);
  ASSERT_EQ(reinterpret_cast<uint8_t*>(shape->parts->next), &blob.b[kRecord + 112]);
  EXPECT_EQ(shape->parts->next->next, nullptr);
  EXPECT_EQ(shape->parts->key, 3);
  EXPECT_EQ(shape->parts->next->kind, CL_SHAPE_BOX);

  // A second preparation must change nothing, since the links now hold addresses and would be
  // ruined by being treated as offsets again.
  const std::vector<uint8_t> prepared = blob.b;
  EXPECT_EQ(Prepare(blob), 1);
  EXPECT_EQ(blob.b, prepared);
  EXPECT_EQ(ClCollisionShapeFree(shape), 0);  // a resource shape is left alone
  EXPECT_EQ(blob.b, prepared);
}

TEST(ClCollisionShapeTest, AMeshIsPreparedThroughItsOwnTypeAndPaddedBeforeTheParts) {
  Bytes blob = MeshBlob();
  ASSERT_EQ(Prepare(blob), 0);
  ClCollisionShape* shape = ShapeOf(blob);
  EXPECT_EQ(shape->mesh, &blob.b[kRecord + 60]);
  EXPECT_EQ(blob.b[kRecord + 60 + 2], 1);  // the tree's own prepared flag
  EXPECT_NE(ClCollisionShapeGetAabbTree(shape), nullptr);
  EXPECT_EQ(ClCollisionShapeGetGridMap(shape), nullptr);
  // The part is found behind the padding at +1064, not at +1061 where the mesh's bytes end.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(shape->parts), &blob.b[kRecord + 1064]);
  EXPECT_EQ(shape->parts->key, 4);
}

TEST(ClCollisionShapeTest, BlobsThatDoNotHoldTogetherAreRefusedUntouched) {
  struct Case {
    const char* what;
    // Put returns a reference to a temporary blob. This member copies it before the temporary
    // goes, so each case has bytes of its own.
    Bytes blob;
  } cases[] = {
      {"mesh past the end", MeshBlob().Put<uint32_t>(kRecord + 44, 1200)},
      {"mesh inside the record", MeshBlob().Put<uint32_t>(kRecord + 44, 20)},
      {"mesh claiming more than is held", MeshBlob().Put<uint32_t>(kRecord + 64, 1100)},
      {"mesh stored as prepared", MeshBlob().Put<uint8_t>(kRecord + 62, 1)},
      {"mesh of a shape's own type", MeshBlob().Put<uint8_t>(kRecord + 60, 3)},
      {"parts over the mesh", MeshBlob().Put<uint32_t>(kRecord + 52, 100)},
      {"first part past the end", TwoPartBlob().Put<uint32_t>(kRecord + 52, 140)},
      {"first part inside the record", TwoPartBlob().Put<uint32_t>(kRecord + 52, 8)},
      {"link leaving the blob", TwoPartBlob().Put<uint32_t>(kRecord + 60 + 44, 104)},
      {"link looping back", TwoPartBlob().Put<uint32_t>(kRecord + 112 + 44, uint32_t(-52))},
      {"link into its own node", TwoPartBlob().Put<uint32_t>(kRecord + 60 + 44, 4)},
      {"record cut short", TwoPartBlob().Put<uint32_t>(4, 40)},
  };
  // The numbers sit near the limits. In the two-part blob 164 bytes follow the head: a first part
  // at 140 starts inside but would end at 192, a link of 104 from +60 lands exactly on 164, and
  // -52 from +112 returns to +60. In the mesh blob 1116 bytes follow the head, while a mesh of
  // size 1100 would reach 60 + 8 + 1100 = 1168.
  for (Case& c : cases) {
    const std::vector<uint8_t> before = c.blob.b;
    EXPECT_EQ(Prepare(c.blob), RS_BLOB_BAD) << c.what;
    EXPECT_EQ(c.blob.b, before) << c.what;
  }
}

TEST(ClCollisionShapeTest, EveryPrefixAndSingleByteChangeOfAWrittenShapeIsRefusedOrSafe) {
  ClCollisionShape* built = BuiltTreeShape(2);
  ClCollisionShape* probe = ClCollisionShapeCreate();
  MpVector3D centre = {1, 0, 1};
  // The probe lies over the part with key 2, which has the same centre, so the tests get as far as
  // the parts.
  ClCollisionShapeSetSphere(probe, &centre, 0.6f, -1);
  MpMatrix43 identity;
  MpMatrix43Identity(&identity);
  ExpectRefusedOrSafe(Flat(built), [](uint8_t* b, uint32_t n) { return ClCollisionShapePrepare(b, n); },
                      [&](uint8_t* b) {
                        ClCollisionShape* shape = ClCollisionShapeGetResourceShape(b);
                        if (!shape) return;  // a changed type byte: not a shape any more
                        Contacts out(CL_CONTACT_NORMAL | CL_CONTACT_PARTS | CL_CONTACT_EVERY_PART);
                        // The shape is tested on both sides of the pair, as second argument here
                        // and as first in the next call.
                        ClCollisionShapeTestShape(probe, &identity, nullptr, shape, &identity, nullptr, &out.set);
                        ClCollisionShapeTestShape(shape, &identity, nullptr, probe, &identity, nullptr, &out.set);
                        MpVector3D from = {1, 5, 1}, to = {1, -5, 1};
                        ClCollisionShapeTestRay(shape, &identity, nullptr, &from, &to, &out.set, 0);
                        // Cloning follows the mesh and part links once more, and the copy is freed
                        // at once because nothing else holds it.
                        ClCollisionShapeFree(ClCollisionShapeClone(b));
                      });
  ClCollisionShapeFree(probe);
  ClCollisionShapeFree(built);
}

TEST(ClCollisionShapeTest, CloneAndFlatBlockKeepMeshAndPartsAndTheCopyIsOwned) {
  ClCollisionShape* built = BuiltTreeShape();
  std::vector<uint8_t> flat = Flat(built);
  // The layout: the mesh right after the record, the parts 52 bytes apart.
  uint32_t meshAt, partsAt, meshSize, next;
  // The links are read before preparing, while they are still offsets.
  memcpy(&meshAt, &flat[kRecord + 44], 4);
  memcpy(&partsAt, &flat[kRecord + 52], 4);
  memcpy(&meshSize, &flat[kRecord + 60 + 4], 4);
  memcpy(&next, &flat[kRecord + partsAt + 44], 4);
  EXPECT_EQ(meshAt, 60u);
  // The mesh's size is 8 + meshSize, rounded up to a multiple of 4: 1001 bytes would take 1004 and
  // put the parts at 1064.
  EXPECT_EQ(partsAt, 60 + ((8 + meshSize + 3) & ~3u));
  EXPECT_EQ(next, 52u);
  EXPECT_EQ(flat.size(), kRecord + partsAt + 104);

  ASSERT_EQ(ClCollisionShapePrepare(flat.data(), uint32_t(flat.size())), 0);
  // Clone takes the blob's head, not the record, and needs it prepared.
  ClCollisionShape* copy = ClCollisionShapeClone(flat.data());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owned, 1);
  // The copy has a mesh of its own and does not point into the flat buffer.
  EXPECT_NE(copy->mesh, ClCollisionShapeGetResourceShape(flat.data())->mesh);
  ASSERT_NE(ClCollisionShapeGetAabbTree(copy), nullptr);
  // Three by three cells with two triangles each.
  EXPECT_EQ(ClCollisionShapeGetAabbTree(copy)->triangleCount, 18u);
  EXPECT_EQ(ClCollisionShapeGetPartKind(copy, 2), CL_SHAPE_SPHERE);
  EXPECT_EQ(ClCollisionShapeGetPartKind(copy, 9), CL_SHAPE_BOX);
  // Both shapes are written afresh, because preparing has replaced the links in flat by addresses.
  // Written bytes hold offsets, so equal shapes compare equal wherever they lie in memory.
  EXPECT_EQ(Flat(copy), Flat(built));
  EXPECT_EQ(ClCollisionShapeClone(TwoPartBlob().b.data()), nullptr);  // not prepared
  ClCollisionShapeFree(copy);
  ClCollisionShapeFree(built);
}

TEST(ClCollisionShapeTest, SavedShapesLoadBackAndAFailedSaveIsReported) {
  ClCollisionShape* built = BuiltTreeShape();
  std::string path = SqTestFolder("shape") + ".col";
  ASSERT_EQ(ClCollisionShapeSave(built, path.c_str()), 0);
  ClCollisionShape* loaded = ClCollisionShapeLoad(R0_LOC_NATIVEPATH_ID, SqText(path).get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->owned, 1);
  EXPECT_EQ(Flat(loaded), Flat(built));
  DeleteFileA(path.c_str());
  // With the file gone, loading gives null rather than an empty shape.
  EXPECT_EQ(ClCollisionShapeLoad(R0_LOC_NATIVEPATH_ID, SqText(path).get()), nullptr);
  std::string nowhere = SqTestFolder("no-such-folder") + "\\shape.col";
  EXPECT_EQ(ClCollisionShapeSave(built, nowhere.c_str()), 1);
  ClCollisionShapeFree(loaded);
  ClCollisionShapeFree(built);
}

TEST(ClCollisionShapeTest, GeometryIsSetAndReadByKey) {
  ClCollisionShape* shape = ClCollisionShapeCreate();
  MpVector3D centre = {1, 2, 3};
  // Key -1 stands for the whole shape. Its bounds are the centre less and plus the radius: 1 - 2 =
  // -1 and 1 + 2 = 3 along x.
  ASSERT_EQ(ClCollisionShapeSetSphere(shape, &centre, 2, -1), 0);
  EXPECT_EQ(shape->kind, CL_SHAPE_SPHERE);
  ExpectNear(shape->minimum, {-1, 0, 1}, 0);
  ExpectNear(shape->maximum, {3, 4, 5}, 0);

  MpVector3D partCentre = {9, 9, 9};
  ASSERT_EQ(ClCollisionShapeSetSphere(shape, &partCentre, 1, 3), 0);  // a part: the whole shape unchanged
  ExpectNear(shape->minimum, {-1, 0, 1}, 0);
  float radius = 0, second = 0;
  MpVector3D got;
  ASSERT_EQ(ClCollisionShapeGetSphere(shape, 3, &radius, &second, &got), 0);
  EXPECT_EQ(radius, 1);
  ExpectNear(got, partCentre, 0);

  struct Case {
    const char* what;
    // The calls run while the table is being initialised, in the order of its rows, and the rows
    // depend on it: removing an unknown key gives 1 while part 3 is in the list, but 0 once the
    // list is empty.
    int result, expected;
  } cases[] = {
      {"unknown part kind", ClCollisionShapeGetPartKind(shape, 5), 0},
      {"whole shape kind", ClCollisionShapeGetPartKind(shape, -1), CL_SHAPE_SPHERE},
      {"kind of the whole: no part -1", ClCollisionShapeSetPartKind(shape, -1, CL_SHAPE_BOX), 1},
      {"box bounds of an unknown part", ClCollisionShapeSetBoxBounds(shape, 5, &centre, &centre), 1},
      {"box of an unknown part", ClCollisionShapeGetBox(shape, 5, &got, &got), 1},
      {"remove an unknown part", ClCollisionShapeRemovePart(shape, 5), 1},
      {"remove part 3", ClCollisionShapeRemovePart(shape, 3), 0},
      {"remove from an empty list", ClCollisionShapeRemovePart(shape, 3), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // Setting the kind with key -1 returned 1, as no part has that key, yet it did change the whole
  // shape's kind.
  EXPECT_EQ(shape->kind, CL_SHAPE_BOX);

  MpVector3D lo = {0, 0, 0}, hi = {2, 4, 4};
  ASSERT_EQ(ClCollisionShapeSetBoxBounds(shape, -1, &lo, &hi), 0);
  ExpectNear(shape->centre, {1, 2, 2}, 0);
  // The diagonal of a 2 by 4 by 4 box is sqrt(4 + 16 + 16) = 6.
  EXPECT_FLOAT_EQ(shape->radius, 3);  // half the diagonal
  EXPECT_FLOAT_EQ(shape->secondRadius, 3);
  ClCollisionShapeFree(shape);
}

TEST(ClCollisionShapeTest, SweptBoundsWidenXAndZByTheSecondRadiusAndYByTheRadius) {
  ClCollisionShape* shape = ClCollisionShapeCreate();
  MpVector3D origin = {0, 0, 0};
  ClCollisionShapeSetEllipsoid(shape, &origin, 1, 2, -1);
  ExpectNear(shape->minimum, {-1, -2, -1}, 0);
  MpMatrix43 start, end;
  MpMatrix43Identity(&start);
  MpMatrix43Identity(&end);
  MpVector3D min, max;
  // The maximum is passed before the minimum.
  ClCollisionShapeSweepBounds(shape, &start, &end, &max, &min);
  ExpectNear(min, {-2, -1, -2}, 0);
  ExpectNear(max, {2, 1, 2}, 0);
  end.translation = {5, -3, 0};
  ClCollisionShapeSweepBounds(shape, &start, &end, &max, &min);
  // The bounds cover both ends of the path: x runs from 0 - 2 to 5 + 2, y from -3 - 1 to 0 + 1.
  ExpectNear(min, {-2, -4, -2}, 0);
  ExpectNear(max, {7, 1, 2}, 0);
  ClCollisionShapeFree(shape);
}

TEST(ClCollisionShapeTest, ADescriptionBuildsItsMeshAndDescribesTheShapeBack) {
  TerrainMesh mesh(2, 2, 1.0f, {0, 0, 0}, nullptr, 0);
  ClCollisionShapeDesc desc = {};
  desc.kind = CL_SHAPE_TREE;
  desc.treeType = CL_TREE_QUADTREE;
  desc.build1 = 3;
  desc.build2 = 2;
  desc.vertexCount = uint32_t(mesh.points.size());
  desc.triangleCount = uint32_t(mesh.triangles.size());
  // The description owns its arrays and ClCollisionShapeDescFree gives them up, so they are
  // allocated here instead of pointing into the mesh's vectors.
  desc.vertices = static_cast<MpVector3D*>(R0MemoryAlloc(desc.vertexCount * sizeof(MpVector3D)));
  desc.triangles = static_cast<ClAabbTreeInputTriangle*>(
      R0MemoryAlloc(desc.triangleCount * sizeof(ClAabbTreeInputTriangle)));
  memcpy(desc.vertices, mesh.points.data(), desc.vertexCount * sizeof(MpVector3D));
  memcpy(desc.triangles, mesh.triangles.data(), desc.triangleCount * sizeof(ClAabbTreeInputTriangle));

  ClCollisionShape* tree = ClCollisionShapeFromDesc(&desc);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(ClCollisionShapeGetAabbTree(tree), nullptr);
  ExpectNear(tree->maximum, {2, 0, 2}, 0);  // bounds from the mesh
  desc.kind = CL_SHAPE_GRID;
  // Building the tree left the description's arrays in place, so the same ones serve for the grid.
  ClCollisionShape* grid = ClCollisionShapeFromDesc(&desc);
  ASSERT_NE(grid, nullptr);
  EXPECT_NE(ClCollisionShapeGetGridMap(grid), nullptr);
  ClCollisionShapeDescFree(&desc);
  EXPECT_EQ(desc.vertices, nullptr);
  desc.kind = CL_SHAPE_TREE;  // no triangles: no mesh, no shape
  desc.triangleCount = 0;
  EXPECT_EQ(ClCollisionShapeFromDesc(&desc), nullptr);

  ClCollisionShapeDesc back;
  // back starts uninitialised, so the fields checked below must all be written by this call. It
  // receives no vertex array, and so needs no freeing.
  ClCollisionShapeGetDesc(tree, &back);
  EXPECT_EQ(back.kind, CL_SHAPE_TREE);
  EXPECT_EQ(back.build1, 3);
  EXPECT_EQ(back.build2, 2);
  EXPECT_EQ(back.vertices, nullptr);
  ClCollisionShapeFree(grid);
  ClCollisionShapeFree(tree);
}
