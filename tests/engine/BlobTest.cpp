// Resource blobs: the header checked against the bytes held, preparation
// once by type, copying out and cloning (prepared blobs only through their
// writers), blob files saved and loaded (sizes checked against the file),
// blobs in archive tables, and names cut at their extension.
#include "ArchiveTestSupport.h"
#include "ClAabbTree.h"
#include "ClCollisionShape.h"
#include "ClGridMap.h"
#include "MpSpline.h"
#include "R0GrFont.h"
#include "R0PixelMap.h"
#include "R0StringTable.h"
#include "RsBlob.h"

#include <cstring>

using namespace archivetest;

namespace {

// A texture block: type 7, owner byte 0x5A, unprepared, 4 bytes of data.
const Bytes kTexture = Hex("07 5A 00 00  04000000  00 00 00 00");  // an empty texture block

// A blob of the given type over a copy of kTexture's data.
Bytes OfType(uint8_t type) {
  // The header is 8 bytes: byte 0 is the type, byte 2 the prepared flag, bytes 4 to 7 the data
  // size with the low byte first. Only the type changes here, so the size still says 4 and the
  // whole blob stays 12 bytes.
  Bytes bytes = kTexture;
  bytes[0] = type;
  return bytes;
}

// The smallest collision shape (a sphere), tree (one triangle), spline (two
// points), grid map (one cell) or pixel map (one pixel) as its writer makes
// it, a font resource (an empty face name, 281 bytes), a stored UV-scroll
// track (40 bytes) or a sprite draw object (44 bytes): their preparations
// check what the blob holds.
Bytes Written(uint8_t type) {
  Bytes bytes;
  if (type == RS_BLOB_DRAW_OBJECT) {
    bytes = Bytes(44);
    // The size field counts the bytes after the header, so 44 bytes in all are stored as 36. The
    // other three size bytes stay zero from the vector's construction.
    bytes[0] = RS_BLOB_DRAW_OBJECT, bytes[1] = 64, bytes[4] = 36;
  } else if (type == RS_BLOB_COLLISION_SHAPE) {
    ClCollisionShape* shape = ClCollisionShapeCreate();
    const MpVector3D centre = {0, 0, 0};
    ClCollisionShapeSetSphere(shape, &centre, 1, -1);
    // The writers share one order: ask the size, grow the buffer to it, write, then free the
    // object. The bytes returned are a copy that outlives the object they came from.
    bytes.resize(ClCollisionShapeGetFlatSize(shape));
    ClCollisionShapeWrite(shape, bytes.data(), uint32_t(bytes.size()));
    ClCollisionShapeFree(shape);
  } else if (type == RS_BLOB_FONT) {
    bytes = Bytes(8 + R0_FONT_RESOURCE_BYTES);
    bytes[0] = RS_BLOB_FONT;
    const uint32_t size = R0_FONT_RESOURCE_BYTES;
    // The size is copied as all four bytes, since a single byte can hold no more than 255.
    memcpy(&bytes[4], &size, 4);
  } else if (type == RS_BLOB_ANIM) {
    bytes = Bytes(48);
    bytes[0] = RS_BLOB_ANIM, bytes[1] = 6, bytes[4] = 40;
  } else if (type == RS_BLOB_PIXEL_MAP) {
    R0PixelMap* map = R0PixelMapCreate(1, 1, 8);
    // The buffer is sized by a bound and is not trimmed after the write, so the vector's length is
    // that bound and not a count taken from the writer.
    bytes.resize(R0PixelMapGetBlobBound(map, false));
    R0PixelMapWriteBlob(map, false, bytes.data(), uint32_t(bytes.size()));
    R0PixelMapDestroy(map);
  } else if (type == RS_BLOB_AABB_TREE) {
    const MpVector3D points[3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const ClAabbTreeInputTriangle triangle = {{0, 1, 2}, 7};
    ClAabbTree* tree = ClAabbTreeBuild(points, 3, &triangle, 1, 4, 2, nullptr, 0, CL_TREE_OCTREE);
    bytes.resize(ClAabbTreeGetFlatSize(tree, CL_TREE_SECTION_ALL));
    ClAabbTreeWrite(tree, bytes.data(), uint32_t(bytes.size()), CL_TREE_SECTION_ALL);
    ClAabbTreeFree(tree);
  } else if (type == RS_BLOB_SPLINE) {
    const MpVector3D points[2] = {{0, 0, 0}, {1, 0, 0}};
    MpSpline* curve = MpSplineCreate(2, points, nullptr, nullptr, MP_SPLINE_UNIFORM, 1);
    bytes.resize(MpSplineGetSerializedSize(curve));
    MpSplineSerialize(curve, bytes.data(), uint32_t(bytes.size()));
    MpSplineFree(curve);
  } else {
    // Every type not named above ends here and gets a grid map, so a new type needs its own branch
    // before a test passes it in. One cell takes four heights, one for each corner.
    const float heights[4] = {0, 1, 2, 3};
    const MpVector3D origin = {0, 0, 0};
    ClGridMap* map = ClGridMapCreate(&origin, 1, 1, 1, heights);
    bytes.resize(ClGridMapGetFlatSize(map));
    ClGridMapWrite(map, bytes.data(), uint32_t(bytes.size()));
    ClGridMapFree(map);
  }
  return bytes;
}

TEST(Blob, HeaderFieldsAndSize) {
  Bytes blob = kTexture;
  // The size with its header, or 0 for a size no blob can have: it never
  // wraps to a small figure.
  const struct {
    // 0xFFFFFFF7 is the largest size that fits: 8 more gives 0xFFFFFFFF. One higher, 0xFFFFFFF8,
    // would sum to 2^32 and wrap, so from there on the answer is 0.
    uint32_t size, total;
  } sizes[] = {{4, 12}, {0, 8}, {0xFFFFFFF7, 0xFFFFFFFF}, {0xFFFFFFF8, 0}, {0xFFFFFFFF, 0}};
  for (const auto& c : sizes) {
    Bytes sized = kTexture;
    memcpy(&sized[4], &c.size, 4);
    // Only the header may be read here: the vector holds 12 bytes whatever size has been written
    // into it.
    EXPECT_EQ(RsResourceGetSize(sized.data()), c.total) << std::hex << c.size;
  }
  EXPECT_EQ(RsResourceGetData(blob.data()), blob.data() + 8);
  EXPECT_EQ(RsResourceIsPrepared(blob.data()), 0);
  EXPECT_EQ(RsResourceCheck(blob.data(), 12), 0);
}

TEST(Blob, CheckRefusesBlobsThatClaimMoreThanTheyHoldOrSayPrepared) {
  struct Case {
    const char* what;
    Bytes bytes;
    // The length is given apart from the vector because it is what the caller claims to hold. A
    // case can claim fewer bytes than the vector has, or, for the string table, more.
    uint32_t length;
  };
  Bytes prepared = kTexture;
  prepared[2] = 1;
  Bytes huge = kTexture;
  // Added in 32 bits, 8 + 0xFFFFFFFF comes to 7, which would pass as fitting in 12 bytes. The
  // check has to refuse the size before trusting such a sum.
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;  // 8 + size wraps past 2^32
  // For a string table the size field counts entries, not bytes. One entry needs 8 + 280 = 288
  // bytes and the case offers 287; read as a byte count, the same field would ask for only 9 and
  // pass.
  Bytes table = Hex("0B 03 00 00  01000000");   // one string-table entry is 280 bytes
  const Case cases[] = {
      {"one byte short", kTexture, 11}, {"no header", kTexture, 7},      {"stored as prepared", prepared, 12},
      {"size near 2^32", huge, 12},      {"string table entry missing", table, 8 + 279},
  };
  for (const Case& c : cases) EXPECT_EQ(RsResourceCheck(c.bytes.data(), c.length), RS_BLOB_BAD) << c.what;
  // The length of 100 is ample, so the null pointer alone must cause the refusal, before any
  // header byte is read.
  EXPECT_EQ(RsResourceCheck(nullptr, 100), RS_BLOB_BAD);
}

TEST(Blob, PreparationRunsOnceAndTypesWithoutOneKeepTheirFlag) {
  for (uint8_t type : {1, 3, 5, 7, 8, 10, 12, 14, 15, 16}) {
    // Types whose preparation looks into the data need a real body from Written; 5 and 7 are
    // content with the four zero bytes of the texture block.
    Bytes blob = type == 1 || type == 3 || type == 8 || type == 10 || type == 12 || type == 14 || type == 15 || type == 16
                     ? Written(type)
                     : OfType(type);
    EXPECT_EQ(RsResourcePrepare(blob.data(), uint32_t(blob.size())), 0) << int(type);
    EXPECT_EQ(blob[2], 1) << int(type);
    // The first call answers 0 and sets the flag; the second finds the flag set and answers 1. A
    // caller must therefore treat both values as success and only RS_BLOB_BAD as failure.
    EXPECT_EQ(RsResourcePrepare(blob.data(), uint32_t(blob.size())), 1) << int(type);
  }
  for (uint8_t type : {8, 9, 10, 12, 14, 16}) {  // four bytes hold no tree, emitter, spline, grid map, pixel map or track
    Bytes blob = OfType(type);
    EXPECT_EQ(RsResourcePrepare(blob.data(), 12), RS_BLOB_BAD) << int(type);
    // A refused preparation leaves the blob byte for byte as it was, with the flag still 0.
    EXPECT_EQ(blob, OfType(type)) << int(type);
  }
  for (uint8_t type : {0, 2, 4, 6, 13, 17, 255}) {
    Bytes blob = OfType(type);
    // Without a preparation for the type, 0 comes back on every call and the flag is never set. A
    // result of 0 thus does not prove that the blob is now marked as prepared.
    EXPECT_EQ(RsResourcePrepare(blob.data(), 12), 0) << int(type);
    EXPECT_EQ(RsResourcePrepare(blob.data(), 12), 0) << int(type);
    EXPECT_EQ(blob, OfType(type)) << int(type);
  }
  Bytes shortBlob = kTexture;
  EXPECT_EQ(RsResourcePrepare(shortBlob.data(), 11), RS_BLOB_BAD);
  EXPECT_EQ(shortBlob, kTexture);
}

TEST(Blob, StringTablesArePreparedByTheirOwnPreparation) {
  R0StringTable* made = R0StringTableCreate(3, 2);
  ASSERT_NE(made, nullptr);
  // Header plus two entries: 8 + 2 * 280 = 568 bytes, which is the least length that preparation
  // accepts below.
  const uint32_t size = 8 + 2 * 280;
  // The table is copied as one run of bytes starting at its header, and this must happen before
  // the table is freed.
  Bytes stored(reinterpret_cast<uint8_t*>(made), reinterpret_cast<uint8_t*>(made) + size);
  R0StringTableFree(made);
  // Were the flag left set, preparation would take the table as done and answer 1 instead of 0.
  stored[2] = 0;  // as an archive holds it
  Bytes copy = stored;
  EXPECT_EQ(RsResourcePrepare(copy.data(), size - 1), RS_BLOB_BAD);
  EXPECT_EQ(RsResourcePrepare(copy.data(), size), 0);
  EXPECT_EQ(R0StringTableGetCount(reinterpret_cast<R0StringTable*>(copy.data())), 2u);
  EXPECT_EQ(RsResourcePrepare(copy.data(), size), 1);
}

TEST(Blob, CopyOutNeedsTheWholeCapacity) {
  Bytes out(12, 0xCC);
  // A null buffer with capacity 0 asks only for the size needed, header included.
  EXPECT_EQ(RsResourceCopyOut(kTexture.data(), nullptr, 0), 12u);
  EXPECT_EQ(RsResourceCopyOut(kTexture.data(), out.data(), 11), 0u);
  // With 11 bytes of room for 12, nothing is written at all: the 0xCC fill shows that no partial
  // copy was made.
  EXPECT_EQ(out, Bytes(12, 0xCC));
  EXPECT_EQ(RsResourceCopyOut(kTexture.data(), out.data(), 12), 12u);
  EXPECT_EQ(out, kTexture);
  Bytes huge = kTexture;
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
  // A size that has no valid total gives 0 here as well, and cloning such a blob gives null rather
  // than a block of a wrapped size.
  EXPECT_EQ(RsResourceCopyOut(huge.data(), nullptr, 0), 0u);
  EXPECT_EQ(RsResourceClone(huge.data()), nullptr);
}

TEST(Blob, PreparedBlobsAreCopiedOnlyThroughTheirOwnersWriters) {
  struct Case {
    uint8_t type;
    bool copied;
  };
  const Case cases[] = {{7, false}, {1, false}, {8, true}, {12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    // Type 1 is not copied once prepared, yet it still needs a written body, or the preparation
    // asserted below would be refused.
    const Bytes stored = c.copied || c.type == RS_BLOB_DRAW_OBJECT ? Written(c.type) : OfType(c.type);
    const uint32_t size = uint32_t(stored.size());
    Bytes blob = stored;
    ASSERT_EQ(RsResourcePrepare(blob.data(), size), 0);
    Bytes out(size, 0xCC);
    // The size is returned for all four types, including 7 and 1, whose output buffer stays
    // untouched. The return value alone does not tell whether anything was copied; a null clone
    // does.
    EXPECT_EQ(RsResourceCopyOut(blob.data(), out.data(), size), size);
    // The stored bytes have the flag at 0, so equality shows that the writer undid the preparation
    // and did not copy the block as it lies in memory.
    EXPECT_EQ(out, c.copied ? stored : Bytes(size, 0xCC));  // written back unprepared
    void* clone = RsResourceClone(blob.data());
    EXPECT_EQ(clone != nullptr, c.copied);
    if (clone) {
      EXPECT_EQ(Bytes(static_cast<uint8_t*>(clone), static_cast<uint8_t*>(clone) + size), stored);
      EXPECT_EQ(RsResourceFree(clone), 0);
    }
  }
}

TEST(Blob, CloneOfAnUnpreparedBlobIsAnEqualBlockInTheCallersHeap) {
  // The count is taken around the whole lambda, so the clone must be freed inside it for the
  // result to be 0.
  EXPECT_EQ(SqBlocksLeftBy([] {
              void* clone = RsResourceClone(kTexture.data());
              ASSERT_NE(clone, nullptr);
              EXPECT_EQ(R0MemoryFindHeap(clone), R0_HEAP_LEVEL2);
              EXPECT_EQ(memcmp(clone, kTexture.data(), 12), 0);
              RsResourceFree(clone);
            }),
            0u);
}

TEST(Blob, StripExtensionCutsAtTheFirstDotAndGivesTheWholeLength) {
  struct Case {
    const char* name;
    const char* cut;
    // The length is that of the name before the cut: "a.b.c" becomes "a" but still gives 5, and
    // ".hidden" becomes empty but gives 7.
    uint32_t length;
  };
  const Case cases[] = {
      {"woods.bmp", "woods", 9}, {"noext", "noext", 5}, {"a.b.c", "a", 5}, {".hidden", "", 7}, {"", "", 0},
  };
  for (const Case& c : cases) {
    // The name is cut in place, so each literal is first copied into a writable buffer; the
    // longest, "woods.bmp", needs 10 bytes with its terminator.
    char text[32];
    strcpy(text, c.name);
    EXPECT_EQ(RsStripExtension(text), c.length) << c.name;
    EXPECT_STREQ(text, c.cut);
  }
  EXPECT_EQ(RsStripExtension(nullptr), 0u);
}

class BlobFile : public ArchiveTest {
protected:
  int Save(const void* blob, const std::string& name) {
    // The converted path is held in a local so that the pointer from get() stays valid throughout
    // the call.
    SqText path(PathOf(name));
    return RsResourceSave(blob, R0_LOC_NATIVEPATH_ID, path.get());
  }
  void* LoadBlob(const std::string& name, uint32_t* size) {
    SqText path(PathOf(name));
    return RsResourceLoad(R0_LOC_NATIVEPATH_ID, path.get(), size);
  }
};

TEST_F(BlobFile, SavedBlobReloadsToTheSameBytes) {
  // Saved over a longer file: the file holds the new blob and nothing more.
  SqWriteFile(PathOf("texture.blob"), std::string(64, 'x'));
  ASSERT_EQ(Save(kTexture.data(), "texture.blob"), 0);
  // The expected string is built from iterators because the blob contains zero bytes, which would
  // end a string made from a plain char pointer.
  EXPECT_EQ(SqReadFile(PathOf("texture.blob")), std::string(kTexture.begin(), kTexture.end()));
  uint32_t size = 0;
  void* blob = LoadBlob("texture.blob", &size);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(blob), static_cast<uint8_t*>(blob) + 12), kTexture);
  // The loaded block belongs to the caller, who gives it back through RsResourceFree.
  RsResourceFree(blob);
}

TEST_F(BlobFile, SaveReportsWhatWentWrongAndWritesNoPreparedAddresses) {
  Bytes prepared = OfType(7);
  RsResourcePrepare(prepared.data(), 12);
  EXPECT_EQ(Save(prepared.data(), "prepared.blob"), RS_BLOB_NOT_COPYABLE);
  // The refusal leaves no file behind, not even an empty one.
  EXPECT_FALSE(SqExists(PathOf("prepared.blob")));
  // This blob is unprepared and could be copied, so the folder that does not exist is the only
  // reason to fail, and it has its own code.
  EXPECT_EQ(Save(kTexture.data(), "no such folder\\texture.blob"), RS_BLOB_NOT_OPENED);

  Bytes tree = OfType(8);
  RsResourcePrepare(tree.data(), 12);
  ASSERT_EQ(Save(tree.data(), "tree.blob"), 0);
  Bytes stored = OfType(8);
  EXPECT_EQ(SqReadFile(PathOf("tree.blob")), std::string(stored.begin(), stored.end()));
}

TEST_F(BlobFile, LoadRefusesFilesThatAreNoBlobsWithoutAllocating) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes huge = kTexture;
  huge[4] = 0xF9, huge[5] = huge[6] = huge[7] = 0xFF;  // size 0xFFFFFFF9: 8 more wraps to 1
  Bytes prepared = kTexture;
  prepared[2] = 1;
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", Bytes(kTexture.begin(), kTexture.begin() + 7)},
      {"data cut short", Bytes(kTexture.begin(), kTexture.end() - 1)},
      {"size near 2^32", huge},
      {"stored as prepared", prepared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("bad.blob", c.bytes);
    EXPECT_EQ(SqBlocksLeftBy([&] {
                // Starting from 99 shows that a failed load sets the size to 0 and does not just
                // leave it alone.
                uint32_t size = 99;
                EXPECT_EQ(LoadBlob("bad.blob", &size), nullptr);
                EXPECT_EQ(size, 0u);
              }),
              0u);
  }
  uint32_t size = 99;
  EXPECT_EQ(LoadBlob("missing.blob", &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(BlobFile, BlobsInATableAreCheckedAgainstTheirEntries) {
  Bytes overlong = kTexture;
  // The entry is 12 bytes long, while the header now asks for 8 + 5 = 13.
  overlong[4] = 5;  // claims one byte more than the entry holds
  Bytes prepared = kTexture;
  prepared[2] = 1;
  std::vector<std::optional<ArcData>> entries = {Block(kTexture), Block(overlong), Block(prepared)};
  for (const char* type : {"TrFm", "MkFm", "FtFm"}) {
    SCOPED_TRACE(type);
    Manager manager;
    ArcChunk table = Table(type, true, 1, 0, entries);
    // Loading reports the bad entries, but the table is still usable: the lookup below finds its
    // good entry.
    EXPECT_EQ(WriteAndLoad(manager, "blobs.bfr", Build(table)), RS_BLOB_BAD);
    RsResourceHandle handle{RsCodeFromBytes(reinterpret_cast<const uint8_t*>(type)), 0x80000000, nullptr, 0};
    ASSERT_EQ(manager.Find(&handle), 0);
    // The bytes are compared before preparation, which sets the flag in byte 2 and would make them
    // differ.
    EXPECT_EQ(memcmp(handle.data, kTexture.data(), 12), 0);
    EXPECT_EQ(RsResourcePrepare(handle.data, handle.length), 0);
    // The ids follow the order of the entries, so these two name the overlong and the prepared
    // blob, both kept out of reach of a lookup.
    for (uint32_t id : {0x80000001u, 0x80000002u}) {
      handle.id = id;
      EXPECT_EQ(manager.Find(&handle), RS_RESOURCE_NOT_FOUND);
    }
  }
}

}  // namespace
