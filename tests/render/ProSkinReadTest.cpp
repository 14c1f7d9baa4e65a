// Reading the buffers of skinned meshes and the shaders of refused files
// without a device: palette bones that name the skeleton's segments,
// skinned batches that borrow the first batch's arrays, and a refused
// file that leaves the shader lists as they were.
#include "PR_ProFixture.h"
#include "PR_ReadPRO.h"
#include "PR_SegmentBuffer.h"
#include "PR_Shader.h"
#include "PR_SkinnedBatch.h"
#include "ProWriter.h"

namespace {

class ProSkinReadTest : public PR_ProFixture {
protected:
  void TearDown() override {
    PR_FreeAllVertexShaders();
    PR_FreeAllPixelShaders();
    PR_ProFixture::TearDown();
  }
};

PR_Object* Load(const std::vector<uint8_t>& bytes) {
  R0MemFile* file = R0MemFileOpenMemory(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
  PR_Object* model = LoadPRO(file);
  R0MemFileClose(file);
  return model;
}

// A one-segment mesh whose single batch names bones 0, 5 and 40 of a
// skeleton it does not hold.
TEST_F(ProSkinReadTest, PaletteBonesNameTheSkeletonsSegmentsNotTheMeshs) {
  for (uint16_t chunk : {uint16_t(0x1052), uint16_t(0x1051)}) {
    SCOPED_TRACE(chunk);
    PwModel model = PwTriangleModel("mesh");
    PwBatch batch;
    batch.vertexCount = 3;
    batch.indexCount = 3;
    batch.format = 0x12;
    batch.stride = 24;
    batch.vertices.assign(72, 0);
    batch.sources = {0, 1, 2};
    batch.indices = {0, 1, 2};
    batch.highest = 2;
    batch.palette = {0, 5, 40};
    batch.firstRegister = 20;
    PwBuffers buffers;
    buffers.chunk = chunk;
    buffers.groups = {PwGroup{0, {batch}}};
    model.segments[0].buffers = {buffers};
    PR_Object* m = Load(PwWriteModel(model));
    ASSERT_NE(m, nullptr) << "refused";
    const PR_BufferGroup& group = m->segmentBuffers[0].groups[0];
    const PR_BonePalette* palette = chunk == 0x1051 ? group.skinnedBatches->palette : group.batches->palette;
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->count, 3);
    EXPECT_EQ(palette->segments[1], 5);
    EXPECT_EQ(palette->segments[2], 40);
    EXPECT_EQ(palette->firstRegister, 20);
    PR_FreeObject(m);
  }
}

// A skinned chunk typed from the layout, with the shared-vertex flag set
// (skinned batches carry their vertex records all the same): the first
// group holds one batch of three vertices, the second a batch of two of its
// own and a batch of none whose strip indexes the first batch's vertices.
std::vector<uint8_t> SkinnedChunkModel(uint16_t borrowedIndex) {
  HandBytes h;
  const size_t root = h.open(0x0303), object = h.open(0x1000);
  h.u32(1);
  size_t c = h.open(0x1010);
  h.str("skin"), h.close(c);
  c = h.open(0x1051);
  h.u32(0).u32(1).u32(2);
  auto batch = [&h](uint32_t vertices, int32_t indexCount, std::vector<uint16_t> indices, float base) {
    h.u32(vertices).u32(uint32_t(indexCount)).u32(0x12).u32(24);
    for (uint32_t v = 0; v < vertices; ++v) h.u32(v);
    for (uint32_t v = 0; v < vertices; ++v)
      h.f32(base + float(v)).f32(0).f32(0).f32(0).f32(0).f32(1);  // position, normal
    for (uint16_t i : indices) h.u16(i);
    h.u32(0);           // no palette
    h.u32(7).u32(8);    // the two words
  };
  h.u32(0).u32(1);
  batch(3, 3, {0, 1, 2}, 10.0f);
  h.u32(0).u32(2);
  batch(2, 3, {1, 0, 1}, 20.0f);
  batch(0, -3, {2, 1, borrowedIndex}, 0.0f);
  h.close(c);
  h.close(object), h.close(root);
  return h.b;
}

TEST_F(ProSkinReadTest, ASkinnedBatchWithoutVerticesUsesTheFirstBatchsArrays) {
  const uint32_t left = SqBlocksLeftBy([&] {
    PR_Object* m = Load(SkinnedChunkModel(0));
    ASSERT_NE(m, nullptr) << "refused";
    const PR_SegmentBuffer& entry = m->segmentBuffers[0];
    ASSERT_EQ(entry.groupCount, 2);
    const PR_SkinnedBatch* first = entry.groups[0].skinnedBatches;
    const PR_SkinnedBatch* own = entry.groups[1].skinnedBatches;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(own, nullptr);
    const PR_SkinnedBatch* borrowing = own->next;
    ASSERT_NE(borrowing, nullptr);
    EXPECT_EQ(first->positions[3], 11.0f);
    EXPECT_EQ(own->vertexCount, 2);
    EXPECT_EQ(own->positions[3], 21.0f) << "its own vertex records";
    EXPECT_EQ(own->words[1], 8u);
    EXPECT_EQ(borrowing->positions, first->positions);
    EXPECT_EQ(borrowing->normals, first->normals);
    EXPECT_EQ(borrowing->flags, uint32_t(PR_BATCH_STRIP));
    EXPECT_EQ(static_cast<const uint16_t*>(borrowing->indices)[0], 2);
    PR_FreeObject(m);
  });
  EXPECT_EQ(left, 0u);
  // The borrowed arrays have three vertices: index 3 lies past them.
  EXPECT_EQ(Load(SkinnedChunkModel(3)), nullptr);
}

// A file whose shaders are read before its object chunk is refused; a good
// copy with the same shader names loaded next must get its own code.
TEST_F(ProSkinReadTest, ARefusedFileRegistersNoShaders) {
  auto shaded = [](const char* code, bool broken) {
    PwModel model = PwTriangleModel("shaded");
    PwShader vs;
    vs.chunk = 0x3102;
    vs.name = "Skin";
    vs.kind = 1;  // kept as read, no device needed
    vs.code = code;
    PwShader ps;
    ps.chunk = 0x3203;
    ps.name = "Tint";
    ps.kind = 1;
    ps.code = code;
    model.shaders = {vs, ps};
    if (broken) model.segments[0].faces[0].v[2] = 3;  // past the three vertices
    return PwWriteModel(model);  // the shader chunks before the object
  };
  EXPECT_EQ(Load(shaded("damaged", true)), nullptr);
  EXPECT_EQ(PR_GetVertexShaderList(), nullptr);
  EXPECT_EQ(PR_GetPixelShaderList(), nullptr);

  PR_Object* m = Load(shaded("good", false));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(PR_FindVertexShader("Skin"), nullptr);
  EXPECT_STREQ(PR_FindVertexShader("Skin")->code, "good");
  ASSERT_NE(PR_FindPixelShader("Tint"), nullptr);
  EXPECT_STREQ(PR_FindPixelShader("Tint")->code, "good");
  PR_FreeObject(m);
}

}  // namespace
