// Reading model files without a device: a file typed by hand from the
// layout, the writer's files read back, material numbering, links, buffer
// chunks, shader chunks, refusals, and damaged files.
#include "PR_ProFixture.h"
#include "PR_ReadPRO.h"
#include "PR_SegmentBuffer.h"
#include "PR_Shader.h"
#include "PR_SkinnedBatch.h"
#include "ProDescription.h"
#include "ProWriter.h"

#include <functional>

namespace {

// Builds model files in memory, either byte by byte or from a PwModel description, sends them
// through LoadPRO and compares the PR_Object that comes back with what was written. Load carries
// the bytes to a model or to null; the test owns the model and must hand it to PR_FreeObject.
// Where memory matters, load and free sit inside one SqBlocksLeftBy lambda, whose count must come
// back as 0. Expected material numbers rest on the fixture's table, where for example key 0x1003
// is row 3.
class ProReadTest : public PR_ProFixture {};

// The file is closed here whether or not LoadPRO gives a model. Callers often pass a temporary
// vector that dies at the end of their statement, so the model must hold its own copies of what it
// read. The cast is needed because R0MemFileOpenMemory takes a pointer to non-const bytes.
PR_Object* Load(const std::vector<uint8_t>& bytes) {
  R0MemFile* file = R0MemFileOpenMemory(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
  PR_Object* model = LoadPRO(file);
  R0MemFileClose(file);
  return model;
}

// One segment typed from the layout: material list, flags, three vertices,
// one face, pivot, a rotation key and a position key.
std::vector<uint8_t> HandTypedModel() {
  HandBytes h;
  // open returns a mark that the matching close needs. Chunks nest, so the marks of root, list and
  // object are kept in their own names while c is used again for one leaf chunk after another.
  const size_t root = h.open(0x0303);
  size_t c = h.open(0x0000);
  h.f32(1.0f), h.close(c);
  c = h.open(0x0100), h.str("hand"), h.close(c);
  const size_t list = h.open(0x2100);
  c = h.open(0x2119), h.u32(0x1003), h.close(c);
  c = h.open(0x2199), h.close(c);
  h.close(list);
  const size_t object = h.open(0x1000);
  h.u32(1);
  c = h.open(0x1010), h.str("seg"), h.close(c);
  c = h.open(0x1020), h.u32(0x200), h.close(c);
  c = h.open(0x1030);
  h.u32(3);
  h.f32(0).f32(0).f32(0).u16(0).u16(0).u16(1024);
  h.f32(5).f32(0).f32(0).u16(0).u16(0).u16(1024);
  // uint16_t(-1024) writes 0xFC00, which the reader must take as a signed value to give -1024
  // again. The normals are fixed point, with 1024 for a length of one.
  h.f32(0).f32(5).f32(0).u16(1024).u16(0).u16(uint16_t(-1024));
  h.close(c);
  c = h.open(0x1040);
  // One face: material 0, second material 600, corners 0, 1 and 2. The two materials differ so
  // that the test sees both a number found in the list and one past its end.
  h.u32(1).u16(0).u16(600).u32(0).u32(1).u32(2);
  // The file interleaves u and v while PR_Face keeps them in two arrays. Pair 3 holds 7 and 8, the
  // floats 6 and 7 of the run, so reading 21 u values first would put them at u[6] and u[7]
  // instead of u[3] and v[3].
  for (int p = 0; p < 21; ++p) h.f32(p == 3 ? 7.0f : 0.0f).f32(p == 3 ? 8.0f : 0.0f);
  // Twelve colour bytes, four to a corner, numbered from 1: corner 1 starts with 5 and corner 2
  // ends with 12.
  for (int k = 0; k < 12; ++k) h.u8(uint8_t(k + 1));
  h.u16(0).u16(1024).u16(0).u8(5);
  h.close(c);
  c = h.open(0x1F00), h.f32(1).f32(2).f32(3), h.close(c);
  c = h.open(0x1F20);
  // The key has two quaternions with different unit components, w = 1 in the first and y = 1 in
  // the second, so swapping relative and absolute would fail the test.
  h.u32(1).u32(7).u16(0x80).zeros(20).f32(0).f32(0).f32(0).f32(1).zeros(64).f32(0).f32(1).f32(0).f32(0);
  h.close(c);
  c = h.open(0x1F30);
  // Time 12 is later than the rotation key's 7, so the model's last key time must come from this
  // chunk.
  h.u32(1).u32(12).u16(0).zeros(20).f32(4).f32(5).f32(6).zeros(64);
  h.close(c);
  h.close(object);
  h.close(root);
  return h.b;
}

TEST_F(ProReadTest, AFileTypedFromTheLayoutReadsFieldByField) {
  PR_Object* m = Load(HandTypedModel());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, "hand");
  ASSERT_EQ(m->segmentCount, 1);
  const PR_Segment& s = m->segments[0];
  EXPECT_STREQ(s.name, "seg");
  EXPECT_NE(s.flags & 0x200u, 0u);
  ASSERT_EQ(s.vertexCount, 3);
  EXPECT_EQ(s.vertices[1].x, 5.0f);
  EXPECT_EQ(s.vertices[2].y, 5.0f);
  EXPECT_EQ(s.vertices[2].normal[0], 1024);
  EXPECT_EQ(s.vertices[2].normal[2], -1024);
  // The file holds no pointers: the loader has to aim each vertex at its screen vertex, and each
  // face corner at its vertex beside the plain index.
  EXPECT_EQ(s.vertices[1].screen, &s.screenVertices[1]);
  ASSERT_EQ(s.faceCount, 1);
  const PR_Face& f = s.faces[0];
  EXPECT_EQ(f.material, 3) << "file material 0 is the row of key 0x1003";
  EXPECT_EQ(f.material2, 0) << "600 is past the list";
  EXPECT_EQ(f.vertices[2], &s.vertices[2]);
  EXPECT_EQ(f.indices[1], 1);
  EXPECT_EQ(f.u[3], 7.0f);
  EXPECT_EQ(f.v[3], 8.0f);
  EXPECT_EQ(f.colors[1][0], 5);
  EXPECT_EQ(f.colors[2][3], 12);
  EXPECT_EQ(f.normal[1], 1024);
  EXPECT_EQ(f.flags, 5);
  EXPECT_EQ(s.pivot[2], 3.0f);
  ASSERT_EQ(s.rotationKeyCount, 1);
  EXPECT_EQ(s.rotationKeys[0].time, 7);
  EXPECT_EQ(s.rotationKeys[0].flags, 0x80);
  EXPECT_EQ(s.rotationKeys[0].relative.w, 1.0f);
  EXPECT_EQ(s.rotationKeys[0].absolute.y, 1.0f);
  ASSERT_EQ(s.positionKeyCount, 1);
  EXPECT_EQ(s.positionKeys[0].value[1], 5.0f);
  EXPECT_EQ(m->lastKeyTime, 12);
  PR_FreeObject(m);
}

TEST_F(ProReadTest, TheWritersFilesReadBackWithTheirSegmentsKeysLayersAndBoxes) {
  PwModel model = PwTriangleModel("written");
  PwSegment& a = model.segments[0];
  a.hasBase = true;
  // Each element holds its own position, so m[3][0] must read 3 * 4 + 0 = 12. A transposed read
  // would give 3.
  for (int i = 0; i < 16; ++i) a.base[i] = float(i);
  a.hasLinks = true;
  a.links[0] = 1;
  // Two extra texture layers of six floats for the one face, which is a u and a v for three
  // corners.
  a.layers = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  PwKey scale;
  // This is the model's one key, so a last key time of 30 shows that scale keys count towards it
  // too.
  scale.time = 30;
  scale.value[0] = 2;
  a.scaleKeys = {scale};
  a.hasBox = true;
  a.box[60] = 9.5f;  // radius
  // The second segment has to exist for the first one's link to 1 to be in range.
  PwSegment b;
  b.name = "second";
  model.segments.push_back(b);
  model.hasBox = true;
  model.box[1] = 4.0f;  // maximum x
  PR_Object* m = Load(PwWriteModel(model));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->segmentCount, 2);
  const PR_Segment& s = m->segments[0];
  EXPECT_EQ(s.baseMatrix.m[3][0], 12.0f);
  EXPECT_EQ(s.child, &m->segments[1]);
  EXPECT_EQ(s.sibling, nullptr);
  ASSERT_EQ(s.layerCount, 2);
  EXPECT_EQ(s.layers[1][3], 10.0f);
  EXPECT_EQ(s.scaleKeys[0].value[0], 2.0f);
  EXPECT_EQ(m->lastKeyTime, 30);
  EXPECT_EQ(s.box.radius, 9.5f);
  EXPECT_EQ(m->box.maxX, 4.0f);
  EXPECT_STREQ(m->segments[1].name, "second");
  EXPECT_EQ(m->segments[1].index, 1);
  PR_FreeObject(m);
}

// File materials and the face numbers they become: a key missing from the
// table keeps its place as row 0, so the file's later numbers stay theirs.
TEST_F(ProReadTest, FaceMaterialsAreTranslatedThroughTheFilesList) {
  // In the first case the list has three entries: file number 0 gives row 2, 1 has an unknown key
  // and gives 0, 2 gives row 5, and 600 and 511 are past the list and give 0. Without a list the
  // numbers pass through unchanged, even 600.
  const struct {
    bool hasList;
    std::vector<uint32_t> keys;
    std::vector<uint16_t> faces, expected;
  } cases[] = {
      {true, {0x1002, 0xDEAD, 0x1005}, {0, 1, 2, 600, 511}, {2, 0, 5, 0, 0}},
      {false, {}, {0, 1, 600}, {0, 1, 600}},
      {true, {0xDEAD}, {0, 600}, {0, 0}},
  };
  for (const auto& c : cases) {
    PwModel model = PwTriangleModel("m");
    model.hasMaterialList = c.hasList;
    model.materialKeys = c.keys;
    model.segments[0].faces.resize(c.faces.size());
    for (size_t i = 0; i < c.faces.size(); ++i) {
      model.segments[0].faces[i].material = c.faces[i];
      model.segments[0].faces[i].flags = uint8_t(i);  // the conversion sorts faces by material
    }
    PR_Object* m = Load(PwWriteModel(model));
    ASSERT_NE(m, nullptr);
    for (size_t i = 0; i < c.faces.size(); ++i) {
      const PR_Face& face = m->segments[0].faces[i];
      // The flags byte still carries the face's place in the file, so it picks the expected row
      // wherever the sort has put the face.
      EXPECT_EQ(face.material, c.expected[face.flags]) << int(face.flags);
    }
    PR_FreeObject(m);
  }
}

TEST_F(ProReadTest, LinksOutOfRangeOrClosingALoopAreDropped) {
  PwModel model;
  model.name = "links";
  // The three links are child, sibling and link3. The chain 0 to 1 to 2 is kept, and the links
  // that lead back from 1 and 2 to 0 are the ones dropped, so what closes a loop is lost and what
  // comes before it stays.
  const int32_t links[4][3] = {{1, 7, -1}, {2, -1, 0}, {-1, 0, 2}, {3, -1, -5}};
  for (int i = 0; i < 4; ++i) {
    PwSegment s;
    s.name = "s" + std::to_string(i);
    s.hasLinks = true;
    std::copy(links[i], links[i] + 3, s.links);
    model.segments.push_back(s);
  }
  PR_Object* m = Load(PwWriteModel(model));
  ASSERT_NE(m, nullptr);
  PR_Segment* s = m->segments;
  EXPECT_EQ(s[0].child, &s[1]);
  EXPECT_EQ(s[0].sibling, nullptr) << "7 is out of range";
  EXPECT_EQ(s[1].child, &s[2]);
  EXPECT_EQ(s[1].link3, nullptr) << "back to the first: a loop";
  EXPECT_EQ(s[2].sibling, nullptr) << "back to the first: a loop";
  EXPECT_EQ(s[2].link3, nullptr) << "itself";
  EXPECT_EQ(s[3].child, nullptr) << "itself";
  PR_FreeObject(m);
}

// A layout-2 chunk with three texture sets on the first segment only, and a
// shared-vertex layout-2 chunk with two groups on the third.
TEST_F(ProReadTest, BufferChunksFillTheEntriesOfTheirSegmentsOnly) {
  PwModel model = PwTriangleModel("buffers");
  model.hasMaterialList = true;
  model.materialKeys = {0x1004, 0x1006};
  model.segments[0].faces[0].material = 1;
  PwAddLayout2Buffers(&model.segments[0]);
  // The texture count sits in bits 8 to 11 of a Direct3D vertex format, so 0x352 has three sets.
  // The first belongs to the face itself and the other two become the segment's two layers.
  model.segments[0].buffers[0].groups[0].batches[0].format = 0x352;
  model.segments[0].buffers[0].groups[0].batches[0].palette = {2, 0};
  model.segments[0].buffers[0].groups[0].batches[0].firstRegister = 20;
  model.segments.push_back(PwTriangleModel("x").segments[0]);
  PwSegment shared = PwTriangleModel("x").segments[0];
  PwAddLayout2Buffers(&shared);
  PwBuffers& sb = shared.buffers[0];
  sb.shared = 1;
  PwGroup second = sb.groups[0];
  second.material = 0;
  second.batches[0].indexCount = -3;  // a strip over the first group's vertices
  sb.groups.push_back(second);
  model.segments.push_back(shared);

  // A failed ASSERT returns from the lambda alone and skips PR_FreeObject, so the block count
  // after it fails as well.
  const uint32_t left = SqBlocksLeftBy([&] {
    PR_Object* m = Load(PwWriteModel(model));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->segmentBuffers, nullptr);
    // segmentBuffers runs parallel to the segments. The middle segment has no chunk of its own,
    // yet it is flagged like the others and has an entry with no groups.
    for (int s = 0; s < 3; ++s) EXPECT_NE(m->segments[s].flags & PR_SEGMENT_HARDWARE, 0u) << s;
    const PR_SegmentBuffer& e0 = m->segmentBuffers[0];
    ASSERT_EQ(e0.groupCount, 1);
    EXPECT_EQ(e0.groups[0].material, 6) << "file material 1 is the row of key 0x1006";
    const PR_BufferBatch* b = e0.groups[0].batches;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->vertexCount, 3);
    EXPECT_EQ(b->indexCount, 3);
    EXPECT_EQ(b->indices[2], 2);
    EXPECT_EQ(b->sourceVertices[1], 1u);
    EXPECT_EQ(b->maxIndex, 2);
    EXPECT_EQ(b->flags, 0u);
    ASSERT_NE(b->palette, nullptr);
    EXPECT_EQ(b->palette->count, 2);
    EXPECT_EQ(b->palette->firstRegister, 20);
    EXPECT_EQ(m->segments[0].layerCount, 2) << "three texture sets";
    EXPECT_EQ(m->segmentBuffers[1].groupCount, 0) << "no chunk, an empty entry";
    const PR_SegmentBuffer& e2 = m->segmentBuffers[2];
    ASSERT_EQ(e2.groupCount, 2);
    EXPECT_EQ(e2.sharedVertices, 1);
    const PR_BufferBatch* strip = e2.groups[1].batches;
    // The negative index count of the file is split into a strip flag and a positive count.
    EXPECT_EQ(strip->flags, uint32_t(PR_BATCH_STRIP));
    EXPECT_EQ(strip->indexCount, 3);
    EXPECT_EQ(strip->sourceVertices, nullptr) << "the vertices are the first group's";
    // The list's three indices make one triangle, and the strip's three make 3 - 2 = 1 more.
    EXPECT_EQ(e2.triangleTotal, 2);
    PR_FreeObject(m);
  });
  EXPECT_EQ(left, 0u);
}

TEST_F(ProReadTest, SkinnedChunksKeepPositionsAndNormalsAndShareThemWithEmptyBatches) {
  PwModel model = PwTriangleModel("skin");
  PwBuffers skin;
  skin.chunk = 0x1051;
  PwGroup group;
  PwBatch first;
  first.vertexCount = 2;
  first.indexCount = 2;
  first.stride = 24;
  // Two records of six floats, position then normal, 48 bytes in all. The loader takes them apart:
  // positions[4] is the second vertex's y, 5, and normals[2] is the first vertex's z, 1.
  const float vertices[12] = {1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 1, 0};
  first.vertices.assign(reinterpret_cast<const uint8_t*>(vertices), reinterpret_cast<const uint8_t*>(vertices) + 48);
  first.sources = {0, 1};
  first.indices = {1, 0};
  first.words[1] = 77;
  PwBatch empty;
  empty.indexCount = 0;
  group.batches = {first, empty};
  skin.groups = {group};
  model.segments[0].buffers = {skin};
  const uint32_t left = SqBlocksLeftBy([&] {
    PR_Object* m = Load(PwWriteModel(model));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->segments[0].flags & PR_SEGMENT_SKINNED, 0u);
    const PR_SkinnedBatch* a = m->segmentBuffers[0].groups[0].skinnedBatches;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m->segmentBuffers[0].groups[0].batches, nullptr);
    EXPECT_EQ(a->positions[4], 5.0f);
    EXPECT_EQ(a->normals[2], 1.0f);
    EXPECT_EQ(static_cast<const uint16_t*>(a->indices)[0], 1);
    EXPECT_EQ(a->words[1], 77u);
    ASSERT_NE(a->next, nullptr);
    // The pointers are equal, not just the contents, so freeing the model must release the shared
    // arrays once and not once per batch.
    EXPECT_EQ(a->next->positions, a->positions);
    PR_FreeObject(m);
  });
  EXPECT_EQ(left, 0u);
}

TEST_F(ProReadTest, ShaderChunksAddShadersOnceWithNamesCutTo31Characters) {
  PwModel model = PwTriangleModel("shaded");
  PwShader vs;
  vs.chunk = 0x3102;
  vs.name = std::string(40, 'v');
  // The upper half of this word becomes the shader's kind, 3, and the lower half its declaration
  // code, 2. The field called kind below arrives as sourceKind instead.
  vs.declaration = 0x00030002;  // profile 3, two texture sets
  vs.kind = 1;                  // not created
  vs.code = "vs_1_1";
  vs.declText = "\r";
  vs.constants = {std::vector<uint8_t>(56, 0)};
  // The 56-byte record starts with a little-endian register number, so the first byte alone makes
  // it 9.
  vs.constants[0][0] = 9;
  model.shaders = {vs};
  PR_Object* first = Load(PwWriteModel(model));
  PR_Object* second = Load(PwWriteModel(model));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  PR_VertexShader* shader = PR_GetVertexShaderList();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->next, nullptr) << "the second file's shader is known";
  EXPECT_EQ(std::string(shader->name), std::string(31, 'v'));
  EXPECT_EQ(shader->declarationCode, 2u);
  EXPECT_EQ(shader->kind, 3);
  EXPECT_EQ(shader->sourceKind, 1);
  EXPECT_STREQ(shader->code, "vs_1_1");
  ASSERT_EQ(shader->constantCount, 1);
  EXPECT_EQ(shader->constants[0].reg, 9);

  // A material naming the shader gets its record when a model using it loads.
  memcpy(materials[2].vertexShaderName, shader->name, 31);
  // Key 0x1002 leads to row 2, whose shader name has just been filled in. Without the list the
  // face would keep number 0 and the load would not touch that row.
  model.hasMaterialList = true;
  model.materialKeys = {0x1002};
  PR_Object* third = Load(PwWriteModel(model));
  EXPECT_EQ(materials[2].vertexShader, shader);
  for (PR_Object* m : {first, second, third}) PR_FreeObject(m);
  // The shaders are in a list shared by the models, and freeing a model does not empty it. Left
  // behind, they would break a later test that expects to find its own shader alone.
  PR_FreeAllVertexShaders();
}

// Files that must be refused whole: null, and nothing left behind.
TEST_F(ProReadTest, MalformedFilesAreRefusedWholeWithNothingLeft) {
  auto withModel = [](std::function<void(PwModel&)> change) {
    // The change is captured by value because the returned function runs in the loop below, long
    // after withModel has returned.
    return [change] {
      PwModel model = PwTriangleModel("bad");
      change(model);
      return PwWriteModel(model);
    };
  };
  // Turns a change to one batch into a change to a whole model, so that it can be passed to
  // withModel.
  auto buffered = [](std::function<void(PwBatch&)> change) {
    return [change](PwModel& model) {
      PwAddLayout2Buffers(&model.segments[0]);
      change(model.segments[0].buffers[0].groups[0].batches[0]);
    };
  };
  // Several of the bad values are the first ones past a limit: with three vertices, corner or
  // index 2 is the last that fits and 3 must be refused.
  const struct {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
  } cases[] = {
      {"first chunk 0x0302", [] { auto b = PwWriteModel(PwTriangleModel("x")); b[0] = 0x02; return b; }},
      {"a face corner past the vertices", withModel([](PwModel& m) { m.segments[0].faces[0].v[2] = 3; })},
      {"a negative face corner", withModel([](PwModel& m) { m.segments[0].faces[0].v[0] = -1; })},
      {"more segments than counted",
       [] {
         HandBytes h;
         const size_t root = h.open(0x0303), object = h.open(0x1000);
         // The count promises one segment, and the second name chunk would start another.
         h.u32(1);
         for (const char* name : {"a", "b"}) {
           const size_t c = h.open(0x1010);
           h.str(name), h.close(c);
         }
         h.close(object), h.close(root);
         return h.b;
       }},
      {"a segment chunk before the first segment",
       [] {
         HandBytes h;
         const size_t root = h.open(0x0303), object = h.open(0x1000);
         h.u32(1);
         const size_t c = h.open(0x1020);
         h.u32(0), h.close(c);
         h.close(object), h.close(root);
         return h.b;
       }},
      {"eight extra layers", withModel([](PwModel& m) { m.segments[0].layers.assign(8, std::vector<float>(6, 0)); })},
      {"a name without its terminator in 128 bytes", withModel([](PwModel& m) { m.segments[0].name = std::string(128, 'n'); })},
      {"513 materials", withModel([](PwModel& m) { m.hasMaterialList = true; m.materialKeys.assign(513, 0x1001); })},
      {"a buffer index past its batch", withModel(buffered([](PwBatch& b) { b.indices[1] = 3; }))},
      {"a source vertex past the segment", withModel(buffered([](PwBatch& b) { b.sources[0] = 3; }))},
      {"a highest index past the batch", withModel(buffered([](PwBatch& b) { b.highest = 3; }))},
      {"a buffer material of 512",
       withModel([](PwModel& m) { PwAddLayout2Buffers(&m.segments[0]); m.segments[0].buffers[0].groups[0].material = 512; })},
      {"two buffer chunks for one segment",
       withModel([](PwModel& m) { PwAddLayout2Buffers(&m.segments[0]); PwAddLayout2Buffers(&m.segments[0]); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes are made outside the counted lambda, so the count covers the load alone.
    const std::vector<uint8_t> bytes = c.bytes();
    const uint32_t left = SqBlocksLeftBy([&] { EXPECT_EQ(Load(bytes), nullptr); });
    EXPECT_EQ(left, 0u);
  }
  EXPECT_TRUE(PR_ProReported().errors.empty()) << "refusals are quiet";
}

TEST_F(ProReadTest, ATopLevelChunkOfLengthZeroIsAFormatError) {
  HandBytes h;
  const size_t root = h.open(0x0303);
  // Id and length are written directly, without open and close, so that the length can be 0.
  // Unlike the quiet refusals above, this one must report error -12.
  h.u16(0x0100).u32(0);
  h.zeros(8);
  h.close(root);
  EXPECT_EQ(Load(h.b), nullptr);
  EXPECT_EQ(PR_ProReported().errors, std::vector<int>{-12});
}

TEST_F(ProReadTest, ModelColoursAreAdjustedByTheModeAndColour) {
  const float colour[4] = {0.5f, 1.0f, 0.0f, 1.0f};  // red, green, blue, alpha
  // Colours are alpha, red, green, blue from the top byte. Mode 1 multiplies: red 255 * 0.5 gives
  // 0x7F, and blue becomes 0. Mode 2 adds and stops at 255: green 0x40 + 0xFF gives 0xFF, while
  // blue stays 0x20.
  const struct { int mode; uint32_t in, out; } cases[] = {
      {0, 0x80FF4020, 0x80FF4020},
      {1, 0x80FF4020, 0x807F4000},
      {2, 0x80FF4020, 0xFFFFFF20},
  };
  for (const auto& c : cases) {
    PR_SetModelColorMode(c.mode, colour);
    EXPECT_EQ(PR_AdjustModelColor(c.in), c.out) << c.mode;
  }
  // The mode is global and would tint what later tests load.
  PR_SetModelColorMode(0, nullptr);
}

// Every prefix and every single-byte change of a small file with a material
// list, layers, keys, links, layout-2 and skinned buffers loads or is
// refused, without a crash and without a block left over.
TEST_F(ProReadTest, DamagedFilesLoadOrAreRefusedWithoutCrashOrLeak) {
  PwModel model = PwTriangleModel("small");
  model.hasMaterialList = true;
  model.materialKeys = {0x1001, 0x1002};
  PwSegment& s = model.segments[0];
  s.layers = {std::vector<float>(6, 0.5f)};
  s.rotationKeys.resize(1);
  s.hasLinks = true;
  s.links[0] = 1;
  PwAddLayout2Buffers(&s);
  s.buffers[0].groups[0].batches[0].palette = {0};
  PwSegment skin = PwTriangleModel("x").segments[0];
  PwAddLayout2Buffers(&skin);
  skin.buffers[0].chunk = 0x1051;
  model.segments.push_back(skin);
  const std::vector<uint8_t> good = PwWriteModel(model);
  {
    // The undamaged file must load first; otherwise the loops below could pass by having
    // everything refused at the same early step.
    PR_Object* m = Load(good);
    ASSERT_NE(m, nullptr);
    PR_FreeObject(m);
  }
  const uint32_t left = SqBlocksLeftBy([&] {
    // The prefixes start with an empty file. A refused load hands null to PR_FreeObject, so this
    // loop relies on null being accepted there.
    for (size_t n = 0; n < good.size(); ++n) PR_FreeObject(Load(std::vector<uint8_t>(good.begin(), good.begin() + long(n))));
    // Three variants per byte: all bits flipped, zero, and one more than before, which turns 0xFF
    // into 0. Where the byte is 0 already, the second variant is the good file again.
    for (size_t i = 0; i < good.size(); ++i)
      for (uint8_t value : {uint8_t(good[i] ^ 0xFF), uint8_t(0), uint8_t(good[i] + 1)}) {
        std::vector<uint8_t> bad = good;
        bad[i] = value;
        PR_FreeObject(Load(bad));
      }
  });
  EXPECT_EQ(left, 0u);
}

}  // namespace
