// The material table, material blocks and library files, and material
// handles: finding and counting rows by context, the block layout pinned by
// a hand-typed row, load modes, the refusal of blocks that do not hold
// together, and the values handles write into their materials.
#include "GrDeviceFixture.h"
#include "PR_Object.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "R0MaterialBlock.h"
#include "R0MaterialHandle.h"
#include "R0MaterialTable.h"
#include "R0Texture.h"
#include "RsBlob.h"

#include <cstring>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

uint32_t KeyOf(const char* name) { return R0HashCRC32(name, int32_t(strlen(name))); }

R0Material Named(const char* name, float red = 255) {
  R0Material m;
  memset(&m, 0, sizeof m);
  R0MaterialSetName(&m, name);
  m.color[0] = red;
  return m;
}

int InUse() {
  int used = 0;
  for (int row = 0; row < R0MaterialGetCount(); ++row) used += g_R0MaterialTable[row].nameKey != 0;
  return used;
}

template <typename T> void Put(Bytes& b, size_t at, T value) { memcpy(b.data() + at, &value, sizeof value); }

class MaterialTest : public GrDeviceFixture {
protected:
  std::string folder = SqTestFolder("materials");

  void SetUp() override {
    GrDeviceFixture::SetUp();
    R0MaterialSystemInit(100);
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  void TearDown() override {
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_DISABLE_LAYER_TEXTURE);
    R0MaterialSystemInit(100);
    SqRemoveTree(folder);
  }
  SqText PathOf(const std::string& name) const { return SqText(folder + "\\" + name); }

  // The table as a block.
  static Bytes Block() {
    Bytes block(R0MaterialGetBlockSize());
    EXPECT_EQ(R0MaterialWriteBlock(block.data(), uint32_t(block.size())), block.size());
    return block;
  }
  static std::string FileBytes(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    ReadFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
    return bytes;
  }
};

TEST_F(MaterialTest, RowsAreFoundByKeyOrUpperCaseNameWithinTheirContext) {
  R0MaterialSystemInit(2);
  R0Material stone = Named("STONE"), grass = Named("grass");
  const int stoneRow = R0MaterialAdd(&stone), grassRow = R0MaterialAdd(&grass);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  R0Material level = Named("LEVEL");
  const int levelRow = R0MaterialAdd(&level);  // the table grows by the last init's count
  EXPECT_EQ(R0MaterialGetCount(), 4);
  EXPECT_EQ(g_R0MaterialTable[3].color[1], 255.0f);  // a grown row starts white

  struct Case {
    R0HeapID heap;
    int byName, byKey;
    const char* name;
  };
  const Case cases[] = {
      {R0_HEAP_GLOBAL, stoneRow, stoneRow, "STONE"},
      {R0_HEAP_GLOBAL, stoneRow, -1, "stone"},  // upper-cased before hashing
      {R0_HEAP_GLOBAL, -14, grassRow, "grass"},  // stored in lower case: by key only
      {R0_HEAP_LEVEL1, levelRow, levelRow, "LEVEL"},
      {R0_HEAP_LEVEL2, -14, -14, "LEVEL"},  // another level's row
      {R0_HEAP_LEVEL2, stoneRow, stoneRow, "STONE"},  // shared rows are everybody's
  };
  for (const Case& c : cases) {
    R0MemorySetHeapID(c.heap);
    EXPECT_EQ(R0MaterialFindByName(c.name), c.byName) << c.name << " from " << int(c.heap);
    if (c.byKey != -1) {
      EXPECT_EQ(R0MaterialFindByKey(KeyOf(c.name)), c.byKey) << c.name;
    }
  }
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_EQ(R0MaterialFindByName(nullptr), -14);
  EXPECT_EQ(R0MaterialFindByKey(0), -14);
  EXPECT_EQ(g_R0MaterialTable[levelRow].ownerContext, R0_HEAP_LEVEL1);
  EXPECT_EQ(g_R0MaterialTable[levelRow].overlayIndex, -1);
}

TEST_F(MaterialTest, ReferencesFreeARowOnlyWithTheLastHolder) {
  R0Material rock = Named("ROCK");
  const int row = R0MaterialAdd(&rock);
  EXPECT_EQ(R0MaterialAddRefByName("rock"), row);
  EXPECT_EQ(R0MaterialAddRefByKey(KeyOf("ROCK")), row);
  EXPECT_EQ(g_R0MaterialTable[row].refCount, 3);
  // Releasing by name drops one reference: other holders keep drawing with it.
  EXPECT_EQ(R0MaterialReleaseByName("ROCK"), 0);
  EXPECT_EQ(R0MaterialDropRef(row), 0);
  EXPECT_EQ(R0MaterialFindByName("ROCK"), row);
  EXPECT_EQ(R0MaterialDropRef(row), 1);  // the last one frees it
  EXPECT_EQ(R0MaterialFindByName("ROCK"), -14);
  EXPECT_EQ(R0MaterialDropRef(row), 0);  // a free row: nothing
  EXPECT_EQ(R0MaterialReleaseByName("ROCK"), -14);
  EXPECT_EQ(R0MaterialAddRefByName("ROCK"), -14);

  R0Material record = Named("x");
  EXPECT_EQ(R0MaterialAddIfMissing("SAND", &record), 0);
  EXPECT_EQ(R0MaterialAddIfMissing("SAND", &record), 0);
  EXPECT_EQ(InUse(), 1);
  EXPECT_EQ(R0MaterialRelease(R0MaterialFindByName("SAND")), -16);
  EXPECT_EQ(InUse(), 0);
}

TEST_F(MaterialTest, ALevelsRowsGoByHeapIdAndSharedOnesStay) {
  R0Material shared = Named("SHARED");
  R0MaterialAdd(&shared);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  R0Material a = Named("A"), b = Named("B");
  R0MaterialAdd(&a);
  R0MaterialAdd(&b);
  R0MemorySetHeapID(R0_HEAP_LEVEL2);
  R0Material c = Named("C");
  R0MaterialAdd(&c);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  R0MaterialFreeContext();
  EXPECT_EQ(InUse(), 2);
  EXPECT_EQ(R0MaterialFindByName("SHARED"), 0);
  R0MemorySetHeapID(R0_HEAP_LEVEL2);
  EXPECT_GE(R0MaterialFindByName("C"), 0);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0MaterialSystemShutDown(true);  // from the global heap: everything, then a new table
  EXPECT_EQ(InUse(), 0);
  EXPECT_EQ(R0MaterialGetCount(), 100);
}

TEST_F(MaterialTest, ModelFacesTakeTheRow) {
  PR_Face faces[3] = {};
  PR_Segment segments[2] = {};
  segments[0].faceCount = 2, segments[0].faces = faces;
  segments[1].faceCount = 1, segments[1].faces = faces + 2;
  PR_Object model = {};
  model.segments = segments, model.segmentCount = 2;
  R0ObjectSetMaterial(&model, 7);
  for (const PR_Face& f : faces) EXPECT_EQ(f.material, 7);
  R0SegmentSetMaterial(&segments[1], 3);
  EXPECT_EQ(faces[1].material, 7);
  EXPECT_EQ(faces[2].material, 3);
}

// One row typed from the block layout, not through the record.
Bytes HandTypedBlock(uint32_t textureKey) {
  Bytes b(12 + 1068, 0);
  Put<uint8_t>(b, 0, 5);
  Put<uint32_t>(b, 4, 4 + 1068);
  Put<uint32_t>(b, 8, 1);
  Put<uint32_t>(b, 12, textureKey);  // stage 0's texture key
  const size_t r = 12 + 28;          // the record
  memcpy(b.data() + r, "ROCK", 4);
  Put<uint32_t>(b, r + 128, 0x10003);
  Put<int32_t>(b, r + 132, 77);  // a handle of the writer's run, replaced by the key's
  Put<float>(b, r + 212, 10), Put<float>(b, r + 216, 20), Put<float>(b, r + 220, 30), Put<float>(b, r + 224, 40);
  Put<uint8_t>(b, r + 228, 1);
  Put<uint8_t>(b, r + 288, 1);
  Put<uint32_t>(b, r + 356, 0xDEADBEEF);  // shader records of the writer's run
  Put<uint32_t>(b, r + 360, 0xDEADBEEF);
  Put<int32_t>(b, r + 492, 5);  // a cached overlay row
  Put<uint32_t>(b, r + 576, 1);
  Put<uint32_t>(b, r + 600, 2);
  Put<uint32_t>(b, r + 904, 3);  // stage 0's address mode V
  Put<uint16_t>(b, r + 1028, 9);
  Put<uint8_t>(b, r + 1030, 2);
  Put<uint8_t>(b, r + 1031, 1);
  Put<uint32_t>(b, r + 1032, KeyOf("ROCK"));
  return b;
}

TEST_F(MaterialTest, AHandTypedRowLoadsFieldByField) {
  SqText name("rock-texture");
  const R0TextureHandle texture = R0TextureCreate(name.get(), 4, 4, 8, 0);
  ASSERT_NE(texture, 0u);
  Bytes block = HandTypedBlock(R0TextureGetKey(texture));
  ASSERT_EQ(R0MaterialLoadBlock(block.data(), 2), 0);
  EXPECT_EQ(block[2], 1);  // prepared
  const int row = R0MaterialFindByName("ROCK");
  ASSERT_GE(row, 0);
  const R0Material& m = g_R0MaterialTable[row];
  EXPECT_STREQ(m.name, "ROCK");
  EXPECT_EQ(m.typeWord, 0x10003u);
  EXPECT_EQ(m.stageTexture[0], int32_t(texture));
  EXPECT_EQ(m.color[0], 10.0f);
  EXPECT_EQ(m.color[3], 40.0f);
  EXPECT_EQ(m.stageCount, 1);
  EXPECT_EQ(m.twoSided, 1);
  EXPECT_EQ(m.vertexShader, nullptr);
  EXPECT_EQ(m.pixelShader, nullptr);
  EXPECT_EQ(m.overlayIndex, -1);
  EXPECT_EQ(m.translucent, 1u);
  EXPECT_EQ(m.shadeMode, 2u);
  EXPECT_EQ(m.stage[0].addressV, 3u);
  EXPECT_EQ(m.refCount, 1);  // a new row's, not the stored one
  EXPECT_EQ(m.ownerContext, 0);
  EXPECT_EQ(m.noShadow, 1);
  float colour[4];
  EXPECT_EQ(R0MaterialBlockGetColor(block.data(), 0, colour), 0);
  EXPECT_EQ(colour[1], 20.0f / 255);
  EXPECT_EQ(R0MaterialBlockGetColor(block.data(), 1, colour), 1);
}

TEST_F(MaterialTest, LoadModesCountReferencesAndKeepOwners) {
  Bytes block = HandTypedBlock(0);
  ASSERT_EQ(R0MaterialLoadBlock(block.data(), 2), 0);
  const int row = R0MaterialFindByName("ROCK");
  g_R0MaterialTable[row].color[0] = 99;
  g_R0MaterialTable[row].vertexShader = &block;  // as the model loader fills it
  ASSERT_EQ(R0MaterialLoadBlock(block.data(), 2), 0);  // found: a reference, nothing copied
  EXPECT_EQ(g_R0MaterialTable[row].refCount, 2);
  EXPECT_EQ(g_R0MaterialTable[row].color[0], 99.0f);

  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  ASSERT_EQ(R0MaterialLoadBlock(block.data(), 3), 0);  // found: overwritten, count and owner kept
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_EQ(InUse(), 1);
  EXPECT_EQ(g_R0MaterialTable[row].refCount, 3);
  EXPECT_EQ(g_R0MaterialTable[row].ownerContext, 0);
  EXPECT_EQ(g_R0MaterialTable[row].color[0], 10.0f);
  EXPECT_EQ(g_R0MaterialTable[row].vertexShader, nullptr);
  EXPECT_EQ(g_R0MaterialTable[row].overlayIndex, -1);

  EXPECT_EQ(R0MaterialUnloadBlock(block.data()), 0);
  EXPECT_EQ(g_R0MaterialTable[row].refCount, 2);

  // Mode 1 from the global heap: a new table of the block's count.
  ASSERT_EQ(R0MaterialLoadBlock(block.data(), 1), 0);
  EXPECT_EQ(R0MaterialGetCount(), 1);
  EXPECT_EQ(g_R0MaterialTable[0].refCount, 1);
  // From a level heap it frees only that level's rows and loads as mode 2.
  R0Material shared = Named("SHARED");
  R0MaterialAdd(&shared);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  R0Material mine = Named("MINE");
  R0MaterialAdd(&mine);
  ASSERT_EQ(R0MaterialLoadBlock(block.data(), 1), 0);
  EXPECT_EQ(R0MaterialFindByName("MINE"), -14);
  EXPECT_GE(R0MaterialFindByName("SHARED"), 0);
  EXPECT_EQ(g_R0MaterialTable[R0MaterialFindByName("ROCK")].refCount, 2);
}

TEST_F(MaterialTest, LayeredMaterialsLoseTheirLayerWhenLayerTexturesAreOff) {
  Bytes block = HandTypedBlock(0);
  const size_t r = 12 + 28;
  Put<uint32_t>(block, r + 128, 0x10001);
  Put<int32_t>(block, r + 136, 12);  // stage 1
  Put<uint8_t>(block, r + 228, 2);
  Put<uint32_t>(block, r + 1036, KeyOf("OVER"));
  g_R0SystemConfig.flags |= R0_CONFIG_DISABLE_LAYER_TEXTURE;
  ASSERT_EQ(R0MaterialLoadBlock(block.data(), 2), 0);
  const R0Material& m = g_R0MaterialTable[R0MaterialFindByName("ROCK")];
  EXPECT_EQ(m.typeWord, 4u);
  EXPECT_EQ(m.stageCount, 1);
  EXPECT_EQ(m.stageTexture[1], 0);
  EXPECT_EQ(m.overlayKey, 0u);
  EXPECT_EQ(m.overlayIndex, -1);
}

TEST_F(MaterialTest, ALibrarySavesAndLoadsBackByteForByte) {
  SqText name("library-texture");
  const R0TextureHandle texture = R0TextureCreate(name.get(), 4, 4, 8, 0);
  R0Material textured = Named("TEXTURED", 12), stray = Named("STRAY", 34), plain = Named("PLAIN", 56);
  textured.stageTexture[0] = int32_t(texture);
  stray.stageTexture[2] = 4000;  // no row of the texture table
  R0MaterialAdd(&textured);
  R0MaterialAdd(&stray);
  R0MaterialAdd(&plain);
  g_R0MaterialTable[0].vertexShader = &textured;
  SqText first = PathOf("first.mtl"), second = PathOf("second.mtl");
  ASSERT_EQ(R0MaterialSaveLibrary(R0_LOC_NATIVEPATH_ID, first.get()), 0);
  const std::string saved = FileBytes(folder + "\\first.mtl");
  ASSERT_EQ(saved.size(), 4u + 12 + 3 * 1068);
  uint32_t size, key;
  memcpy(&size, saved.data(), 4);
  EXPECT_EQ(size, 12u + 3 * 1068);
  memcpy(&key, saved.data() + 4 + 12, 4);
  EXPECT_EQ(key, R0TextureGetKey(texture));
  memcpy(&key, saved.data() + 4 + 12 + 28 + 356, 4);
  EXPECT_EQ(key, 0u);  // no addresses of this run
  memcpy(&key, saved.data() + 4 + 12 + 1068 + 28 + 132 + 8, 4);
  EXPECT_EQ(key, 0u);  // the stray handle is stored as none

  R0MaterialSystemInit(100);
  ASSERT_EQ(R0MaterialLoadLibrary(R0_LOC_NATIVEPATH_ID, first.get(), 2), 0);
  EXPECT_EQ(g_R0MaterialTable[R0MaterialFindByName("TEXTURED")].stageTexture[0], int32_t(texture));
  ASSERT_EQ(R0MaterialSaveLibrary(R0_LOC_NATIVEPATH_ID, second.get()), 0);
  EXPECT_TRUE(FileBytes(folder + "\\second.mtl") == saved);

  EXPECT_EQ(R0MaterialUnloadLibrary(R0_LOC_NATIVEPATH_ID, first.get()), 0);
  EXPECT_EQ(InUse(), 0);
  SqText absent = PathOf("absent.mtl"), nowhere = PathOf("no\\such\\folder.mtl");
  EXPECT_EQ(R0MaterialLoadLibrary(R0_LOC_NATIVEPATH_ID, absent.get(), 2), -1);
  EXPECT_EQ(R0MaterialSaveLibrary(R0_LOC_NATIVEPATH_ID, nowhere.get()), -1);
}

TEST_F(MaterialTest, DamagedLibrariesAndBlocksAreRefusedWholeAndLeftAsTheyWere) {
  R0Material one = Named("ONE");
  R0MaterialAdd(&one);
  SqText path = PathOf("one.mtl");
  ASSERT_EQ(R0MaterialSaveLibrary(R0_LOC_NATIVEPATH_ID, path.get()), 0);
  const std::string whole = FileBytes(folder + "\\one.mtl");
  R0MaterialSystemInit(100);
  // Files cut short, or longer than their size word says, through the reader.
  for (size_t length : {size_t(0), size_t(3), size_t(4), size_t(15), size_t(16), whole.size() - 1}) {
    SqWriteFile(folder + "\\one.mtl", whole.substr(0, length));
    EXPECT_EQ(R0MaterialLoadLibrary(R0_LOC_NATIVEPATH_ID, path.get(), 2), -1) << "prefix of " << length;
  }
  SqWriteFile(folder + "\\one.mtl", whole + "x");
  EXPECT_EQ(R0MaterialLoadLibrary(R0_LOC_NATIVEPATH_ID, path.get(), 2), -1);
  EXPECT_EQ(InUse(), 0);

  // Every prefix of the block against the bytes it holds.
  const Bytes block(whole.begin() + 4, whole.end());
  for (size_t length = 0; length < block.size(); ++length) {
    Bytes prefix(block.begin(), block.begin() + length);
    prefix.reserve(1);
    ASSERT_EQ(R0MaterialBlockPrepare(prefix.data(), uint32_t(length)), RS_BLOB_BAD) << length;
  }

  // Every single-byte change: a changed type, size or count is refused; a
  // change elsewhere loads (mode 3 copies it) or is refused, and never
  // crashes. A refused block is left byte for byte as it was.
  for (size_t at = 0; at < block.size(); ++at) {
    Bytes damaged = block;
    damaged[at] ^= 0xFF;
    const Bytes before = damaged;
    const bool sizes = at == 0 || (at >= 4 && at < 12);
    const int result = R0MaterialLoadBlock(damaged.data(), 3);
    if (sizes) {
      EXPECT_EQ(result, RS_BLOB_BAD) << at;
    }
    if (result != 0) {
      EXPECT_TRUE(damaged == before) << at;
    }
  }
  R0MaterialSystemInit(100);
  // So is a name that does not end within its field.
  Bytes unterminated = block;
  memset(unterminated.data() + 12 + 28, 'N', 128);
  const Bytes before = unterminated;
  EXPECT_EQ(R0MaterialLoadBlock(unterminated.data(), 2), RS_BLOB_BAD);
  EXPECT_TRUE(unterminated == before);
  EXPECT_EQ(R0MaterialBlockPrepare(unterminated.data(), uint32_t(unterminated.size())), RS_BLOB_BAD);
  EXPECT_EQ(unterminated[2], 0);
  EXPECT_EQ(InUse(), 0);
}

TEST_F(MaterialTest, HandlesWriteTheirValuesIntoTheirMaterial) {
  R0MaterialHandle* handle = R0MaterialHandleCreate("Glow");
  ASSERT_NE(handle, nullptr);
  R0Material* m = R0MaterialHandleGetMaterial(handle);
  EXPECT_STREQ(m->name, "Glow");
  EXPECT_EQ(R0MaterialHandleGetKey(handle), KeyOf("Glow"));
  EXPECT_EQ(m->typeWord, 1u);
  EXPECT_EQ(m->color[0], 255.0f);
  EXPECT_EQ(m->color[3], 250.0f);  // alpha 1.0 is written as 250
  EXPECT_EQ(m->alphaRef, 1u);      // the changed mark
  const int row = handle->row;

  R0MaterialHandle* reader = R0MaterialHandleCreateFromIndex(row);
  EXPECT_EQ(reader->color[3], 250.0f / 255);  // and read back as 250/255
  EXPECT_EQ(reader->color[0], 1.0f);
  EXPECT_EQ(reader->ownsMaterial, 0);

  const float half[4] = {0.5f, 0.25f, 1, 1};
  handle->vertexColor = 1;
  R0MaterialHandleSetColor(handle, half);
  EXPECT_EQ(handle->vertexColor, 0);
  R0MaterialHandleSetTexture(handle, 3);
  R0MaterialHandleSetTranslucent(handle, 1);
  R0MaterialHandleSetNoShadow(handle, 1);
  R0MaterialHandleApply(handle);
  EXPECT_EQ(m->color[1], 63.75f);
  EXPECT_EQ(m->stageTexture[0], 3);
  EXPECT_EQ(m->translucent, 1u);
  EXPECT_EQ(m->noShadow, 1);
  EXPECT_EQ(R0MaterialHandleIsTranslucent(handle), 1);

  R0MaterialHandleSetBlendType(handle, 7, false);
  EXPECT_EQ(handle->blendType, 7u);
  EXPECT_EQ(m->typeWord, 1u);
  R0MaterialHandleSetBlendType(handle, 0x10001, true);
  EXPECT_EQ(m->typeWord, 0x10001u);
  R0MaterialHandleSetBlendType(handle, 3, true);  // a layered type stays
  EXPECT_EQ(handle->blendType, 0x10001u);
  EXPECT_EQ(m->typeWord, 0x10001u);

  R0MaterialHandleDestroy(reader);  // not its material
  EXPECT_EQ(R0MaterialFindByKey(KeyOf("Glow")), row);
  R0MaterialHandleDestroy(handle);
  EXPECT_EQ(R0MaterialFindByKey(KeyOf("Glow")), -14);
  R0MaterialHandleDestroy(nullptr);
}

}  // namespace
