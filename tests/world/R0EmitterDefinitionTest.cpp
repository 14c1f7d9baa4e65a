// Emitter definitions: a hand-written emitter resource prepared in place
// and read back field by field, the blobs preparation refuses (left byte
// for byte), and the file form written, loaded and read.
#include "R0EmitterDefinition.h"
#include "RsBlob.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The bytes of an emitter resource with two keys and a sprite draw object,
// written from the stored layout at its plain offsets.
struct EmitterBlob {
  // Head 8, definition 570, two keys of 16 bytes and a draw object of 44, which is its own head of
  // 8 and 36 bytes of content.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(8 + 570 + 32 + 44, 0);
  EmitterBlob() {
    // Byte 0 is the blob type. The size at 4 leaves out the 8-byte head.
    U8(0, 9).U32(4, 570 + 32 + 44);
    // The offsets below count from here, behind the head, while U8 and U32 count from the start of
    // the blob. That is why tests add 8 when they spoil a definition field.
    uint8_t* d = bytes.data() + 8;
    // Copies bytes because many fields are unaligned: the definition has floats at 30 and 46.
    auto put = [d](uint32_t at, const void* v, size_t n) { memcpy(d + at, v, n); };
    auto u16 = [&](uint32_t at, uint16_t v) { put(at, &v, 2); };
    auto u32 = [&](uint32_t at, uint32_t v) { put(at, &v, 4); };
    auto f32 = [&](uint32_t at, float v) { put(at, &v, 4); };
    u32(0, 0x89), f32(4, 30.5f), u32(8, 1234), u32(12, 3), u32(16, 800), u32(20, 50), u32(24, 100);
    u16(28, 2), f32(30, 1.5f), u16(38, 7), f32(40, 0.25f), u16(44, 9), f32(46, 2.5f), f32(50, 0.5f), u16(54, 11);
    f32(72, 1), f32(76, 2), f32(80, 3), f32(84, 0), f32(88, 1), f32(92, 0), f32(96, -9.5f), f32(112, 0.75f);
    // Sets the last entries of 32-entry tables: 268 + 31 for bytes, 428 + 4 x 31 for floats. The
    // 570 places the keys right behind the definition, and the slot of 5 is a leftover that
    // preparation has to replace.
    f32(120, 0.5f), d[172] = 255, d[268 + 31] = 77, f32(300, 4), f32(428 + 124, 6), u32(556, 570), u16(568, 5);
    const float keys[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    put(570, keys, sizeof keys);
    uint8_t* sprite = d + 570 + 32;  // type 1, kind 64, 36 bytes after its head
    sprite[0] = 1, sprite[1] = 64;
    // The sprite's size also leaves out its head: 8 + 36 = 44.
    const uint32_t spriteSize = 36;
    memcpy(sprite + 4, &spriteSize, 4);
  }
  // Returns the blob itself so that writes can be chained.
  EmitterBlob& U8(uint32_t at, uint8_t v) { return bytes[at] = v, *this; }
  EmitterBlob& U32(uint32_t at, uint32_t v) { return memcpy(bytes.data() + at, &v, 4), *this; }
  uint32_t size() const { return uint32_t(bytes.size()); }
  // Points into bytes, so it holds as long as the vector is not resized.
  R0EmitterDefinition* definition() { return reinterpret_cast<R0EmitterDefinition*>(bytes.data() + 8); }
};

template <class T>
T At(const R0EmitterDefinition* d, uint32_t offset) {
  return R0EmitterDefinitionGet<T>(d, offset);
}

TEST(EmitterDefinition, AHandWrittenResourceIsPreparedInPlaceAndReadsBackFieldByField) {
  EmitterBlob blob;
  ASSERT_EQ(RsResourcePrepare(blob.bytes.data(), blob.size()), 0);
  const R0EmitterDefinition* d = blob.definition();
  EXPECT_EQ(R0EmitterDefinitionGetFlags(d), 0x89u);
  EXPECT_EQ(At<float>(d, R0_EMDEF_RATE), 30.5f);
  EXPECT_EQ(At<uint32_t>(d, R0_EMDEF_DURATION), 1234u);
  EXPECT_EQ(At<uint32_t>(d, R0_EMDEF_BLEND_TYPE), 3u);
  EXPECT_EQ(At<int32_t>(d, R0_EMDEF_LIFE), 800);
  EXPECT_EQ(At<int32_t>(d, R0_EMDEF_LIFE_VARIATION), 50);
  EXPECT_EQ(At<uint32_t>(d, R0_EMDEF_LIFE_RANGE), 100u);
  EXPECT_EQ(R0EmitterDefinitionGetKeyCount(d), 2);
  EXPECT_EQ(At<float>(d, R0_EMDEF_SPAWN_DISTANCE), 1.5f);
  EXPECT_EQ(At<uint16_t>(d, R0_EMDEF_SPAWN_RANGE), 7);
  EXPECT_EQ(At<float>(d, R0_EMDEF_CONE_SPREAD), 0.25f);
  EXPECT_EQ(At<uint16_t>(d, R0_EMDEF_CONE_RANGE), 9);
  EXPECT_EQ(At<float>(d, R0_EMDEF_SPEED), 2.5f);
  EXPECT_EQ(At<float>(d, R0_EMDEF_SPEED_VARIATION), 0.5f);
  EXPECT_EQ(At<uint16_t>(d, R0_EMDEF_SPEED_RANGE), 11);
  // Third float of the group: offset 72 + 8 = 80, where the constructor put 3.
  EXPECT_EQ(At<float>(d, R0_EMDEF_AXIS_SCALE + 8), 3.0f);
  EXPECT_EQ(At<float>(d, R0_EMDEF_DIRECTION + 4), 1.0f);
  EXPECT_EQ(At<float>(d, R0_EMDEF_GRAVITY), -9.5f);
  EXPECT_EQ(At<float>(d, R0_EMDEF_DRAG), 0.75f);
  EXPECT_EQ(At<float>(d, R0_EMDEF_DRAG + 8), 0.5f);
  EXPECT_EQ(d->bytes[R0_EMDEF_RED], 255);
  EXPECT_EQ(d->bytes[R0_EMDEF_ALPHA + 31], 77);
  EXPECT_EQ(At<float>(d, R0_EMDEF_SIZES), 4.0f);
  // Last of 32 floats, right before the keys offset at 556. A table read one entry too far would
  // run into that field.
  EXPECT_EQ(At<float>(d, R0_EMDEF_SECOND_SIZES + 4 * 31), 6.0f);
  // The run-time fields: keys now an address, no draw object, no owner, no slot.
  const R0EmitterKey* keys = R0EmitterDefinitionGetKeys(d);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(keys), blob.bytes.data() + 8 + 570);
  R0EmitterKey second;
  // Copied out because the key data starts at byte 578 of the blob, which is not a multiple of 4.
  memcpy(&second, reinterpret_cast<const uint8_t*>(keys) + 16, 16);
  EXPECT_EQ(second.x, 5.0f);
  EXPECT_EQ(second.w, 8.0f);
  EXPECT_EQ(R0EmitterDefinitionGetDrawObject(d), nullptr);
  EXPECT_EQ(At<uint32_t>(d, R0_EMDEF_OWNER), 0u);
  // The stored 5 is gone: a slot number from a resource means nothing until an instance is made.
  EXPECT_EQ(R0EmitterDefinitionGetSlot(d), -1);
  EXPECT_EQ(blob.bytes[2], 1);                // the emitter marked prepared
  EXPECT_EQ(blob.bytes[8 + 570 + 32 + 2], 1);  // and the draw object after its keys
  EXPECT_EQ(R0EmitterDefinitionGetDrawObjectBlob(blob.bytes.data()), blob.bytes.data() + 8 + 570 + 32);
  // A blob already marked prepared answers 1, so the keys address is not treated as an offset
  // again.
  EXPECT_EQ(R0EmitterDefinitionPrepare(blob.bytes.data(), blob.size()), 1);
}

TEST(EmitterDefinition, PreparationRefusesWhatDoesNotFitTheBlobAndChangesNothing) {
  struct Case {
    const char* what;
    // Runs on a fresh blob for each case, so the damage does not add up.
    std::function<void(EmitterBlob&)> spoil;
    uint32_t length;  // 0: the whole blob
  };
  // Ten keys need 160 bytes where 76 follow the definition. The shortened length ends 20 bytes
  // into the keys, inside the second one. The draw object case has its fault behind the keys, yet
  // the definition before it must come back unchanged too.
  const Case cases[] = {
      {"more keys than the blob holds", [](EmitterBlob& b) { b.U8(8 + 28, 10); }, 0},
      {"keys elsewhere than after the definition", [](EmitterBlob& b) { b.U32(8 + 556, 600); }, 0},
      {"keys counted but none placed", [](EmitterBlob& b) { b.U32(8 + 556, 0); }, 0},
      {"a head claiming less than the definition", [](EmitterBlob& b) { b.U32(4, 500); }, 0},
      {"fewer bytes read than the keys need", [](EmitterBlob&) {}, 8 + 570 + 20},
      {"a draw object that does not hold together", [](EmitterBlob& b) { b.U8(8 + 570 + 32 + 1, 99); }, 0},
      {"another blob type", [](EmitterBlob& b) { b.U8(0, 10); }, 0},
  };
  for (const Case& c : cases) {
    EmitterBlob blob;
    c.spoil(blob);
    // Taken after the damage, so the comparison shows just what preparation did.
    const std::vector<uint8_t> before = blob.bytes;
    EXPECT_EQ(R0EmitterDefinitionPrepare(blob.bytes.data(), c.length ? c.length : blob.size()), RS_BLOB_BAD) << c.what;
    EXPECT_EQ(blob.bytes, before) << c.what;
  }
}

class EmitterFiles : public ::testing::Test {
protected:
  void SetUp() override {
    folder = SqTestFolder("emitterfiles");
    CreateDirectoryA(folder.c_str(), nullptr);
    // The file functions are given a definition whose keys field is already an address, so the
    // blob is prepared before each test.
    ASSERT_EQ(RsResourcePrepare(blob.bytes.data(), blob.size()), 0);
  }
  void TearDown() override { SqRemoveTree(folder); }
  std::string Path(const char* name) { return folder + "\\" + name; }
  std::string folder;
  EmitterBlob blob;
  R0GrObject* drawObject = reinterpret_cast<R0GrObject*>(&blob);  // stored, never used by the file functions
};

TEST_F(EmitterFiles, TheFileFormIsTheDefinitionThenItsKeysAndLoadsBack) {
  const std::string path = Path("smoke.emt");
  // Definition and two keys; the blob's head and the draw object are not part of the file form.
  EXPECT_EQ(R0EmitterDefinitionGetSize(blob.definition()), 570u + 32);
  ASSERT_EQ(R0EmitterDefinitionSave(blob.definition(), path.c_str()), 0);
  // Larger than the 602 bytes expected, so a file that came out too long is noticed as well.
  std::string file(1000, '\0');
  FILE* written = fopen(path.c_str(), "rb");
  ASSERT_NE(written, nullptr);
  file.resize(fread(file.data(), 1, file.size(), written));
  fclose(written);
  ASSERT_EQ(file.size(), 570u + 32);
  uint32_t keysOffset, drawObjectField;
  int16_t slot;
  memcpy(&keysOffset, file.data() + 556, 4);
  memcpy(&drawObjectField, file.data() + 560, 4);
  memcpy(&slot, file.data() + 568, 2);
  // In memory this field is an address. Saving turns it back into the offset from the start of the
  // file.
  EXPECT_EQ(keysOffset, 570u);
  EXPECT_EQ(drawObjectField, 0u);
  EXPECT_EQ(slot, -1);
  // Stops at 556 because the run-time fields start there and differ between memory and file.
  EXPECT_EQ(memcmp(file.data(), blob.definition()->bytes, 556), 0);
  EXPECT_EQ(memcmp(file.data() + 570, blob.bytes.data() + 8 + 570, 32), 0);

  R0EmitterDefinition* loaded = R0EmitterDefinitionLoad(path.c_str(), drawObject);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(memcmp(loaded->bytes, blob.definition()->bytes, 556), 0);
  EXPECT_EQ(memcmp(R0EmitterDefinitionGetKeys(loaded), blob.bytes.data() + 8 + 570, 32), 0);
  // The file holds no draw object, so the one passed to the load is put in the definition.
  EXPECT_EQ(R0EmitterDefinitionGetDrawObject(loaded), drawObject);
  // Exactly the from-file mark: the load itself counts no reference.
  EXPECT_EQ(At<uint32_t>(loaded, R0_EMDEF_OWNER), uint32_t(R0_EMDEF_FROM_FILE));
  EXPECT_EQ(R0EmitterDefinitionGetSlot(loaded), -1);
  R0EmitterDefinitionRelease(loaded);  // its last reference frees it; the draw object is not its own

  R0EmitterDefinition read = {};
  ASSERT_EQ(R0EmitterDefinitionRead(&read, path.c_str()), 0);
  EXPECT_EQ(At<float>(&read, R0_EMDEF_GRAVITY), -9.5f);
  EXPECT_EQ(R0EmitterDefinitionGetKeys(&read), nullptr);  // a caller's record has no room for keys
  EXPECT_EQ(R0EmitterDefinitionGetKeyCount(&read), 0);
}

TEST_F(EmitterFiles, FilesThatCannotBeReadOrWrittenAreReported) {
  const std::string shortFile = Path("short.emt");
  std::string bytes(blob.definition()->bytes, blob.definition()->bytes + 570);
  bytes[28] = 3;  // three keys claimed, two present
  bytes[556] = 570 & 0xFF, bytes[557] = 570 >> 8;
  SqWriteFile(shortFile, bytes + std::string(32, '\0'));
  const std::string missing = Path("missing.emt");
  R0EmitterDefinition record = {};
  EXPECT_EQ(R0EmitterDefinitionLoad(shortFile.c_str(), drawObject), nullptr);
  // The same short file gives null from the loader, which makes its own record, and 1 from the
  // reader, which fills the caller's.
  EXPECT_EQ(R0EmitterDefinitionRead(&record, shortFile.c_str()), 1);
  EXPECT_EQ(R0EmitterDefinitionLoad(missing.c_str(), drawObject), nullptr);
  EXPECT_EQ(R0EmitterDefinitionRead(&record, missing.c_str()), 1);
  EXPECT_EQ(R0EmitterDefinitionLoad(shortFile.c_str(), nullptr), nullptr);
  EXPECT_EQ(R0EmitterDefinitionSave(blob.definition(), folder.c_str()), 1);  // a folder is no file
  // Saving does not create missing folders on the way.
  EXPECT_EQ(R0EmitterDefinitionSave(blob.definition(), Path("no\\such\\folder.emt").c_str()), 1);
}

}  // namespace
