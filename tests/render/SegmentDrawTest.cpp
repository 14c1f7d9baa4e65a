// Conversion of segments into hardware buffers and their drawing on the
// real device: merged corners, material groups, the material callback,
// shaders from D3DX, bone palettes, wireframe lines, overlay chains and the
// faults the drawing steps around. Pixels are read back from the device.
#include "PR_ConvertTnL.h"
#include "PR_DeviceFixture.h"
#include "PR_ModelBuilder.h"
#include "PR_SegmentBuffer.h"
#include "PR_Shader.h"
#include "PR_ScreenPoint.h"
#include "PR_TestBoxes.h"
#include "PR_TestMaterials.h"
#include "PR_TestPng.h"
#include "R0CHR_WeightData.h"
#include "SqTestFiles.h"

#include <d3dx9math.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws small models on a Direct3D 9 device and checks the converted buffers, the order of
// material callbacks and the pixels. A test fills a model's faces, converts it with
// PR_ConvertObjectToTnL or builds its buffer entry by hand, opens a Frame, renders, and calls Read
// before looking at pixels. During the drawing RecordMaterial appends to g_calls, which SetUp
// clears but a new Frame does not. Materials, colours and the skinning context have to be in place
// before the conversion, because it bakes them into groups, vertices and palettes.
struct Call {
  int material;
  DWORD normalize;
};
std::vector<Call> g_calls;
// The material RecordMaterial turns down; -1 matches no material number.
int g_refuse = -1;

// Answering 1 leaves the group undrawn and 0 lets it through. The normalise state is noted at the
// moment of the call, because it is switched per segment and is FALSE again once the entity is
// finished.
int RecordMaterial(int material) {
  g_calls.push_back({material, PR_GetHardwareState()->renderStates[D3DRS_NORMALIZENORMALS]});
  return material == g_refuse ? 1 : 0;
}

std::vector<int> CalledMaterials() {
  std::vector<int> rows;
  for (const Call& c : g_calls) rows.push_back(c.material);
  return rows;
}


// One scene: the constructor begins it, Read ends it, and At and Count look at the copy that Read
// made. Until Read has run there are no pixels to look at. The tests that draw twice use a second
// Frame.
class Frame {
public:
  explicit Frame(IDirect3DDevice9* device) : device_(device) {
    PR_BeginFrame();
    // Opaque black, and Read masks the alpha away, so a pixel value of 0 means that nothing
    // visible was drawn there.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The graphics services' material application sets these; the tests
    // show the lit colour (or the vertex shader's colour) as it is.
    PR_SetRenderState(D3DRS_AMBIENT, 0);
    PR_SetRenderState(D3DRS_ZENABLE, TRUE);
    PR_SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    PR_SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Stage 0 passes the diffuse colour on without a texture, and disabling stage 1 ends the chain
    // of stages.
    PR_SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    PR_SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    PR_SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    PR_SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    PR_SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // The device state's counter keeps running, so its value at the start is kept and Triangles
    // returns the difference.
    triangles_ = PR_GetHardwareState()->trianglesDrawn;
  }
  // Ends the scene and reads the back buffer (RGB only).
  const std::vector<uint32_t>& Read() {
    device_->EndScene();
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    // Filled before the lock, so that a failed lock leaves a black picture of the right size and
    // not an empty vector that At would index.
    pixels_.assign(640 * 480, 0);
    if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pixels_[size_t(y * 640 + x)] = PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF;
      back->UnlockRect();
    }
    return pixels_;
  }
  uint32_t Triangles() const { return PR_GetHardwareState()->trianglesDrawn - triangles_; }
  // p is not checked: it must lie inside 640 by 480.
  uint32_t At(POINT p) const { return pixels_[size_t(p.y * 640 + p.x)]; }
  // Counts exact matches, without the tolerance that Near allows.
  int Count(uint32_t rgb) const {
    int n = 0;
    for (uint32_t p : pixels_) n += p == rgb;
    return n;
  }

private:
  IDirect3DDevice9* device_;
  std::vector<uint32_t> pixels_;
  uint32_t triangles_ = 0;
};

// Compares blue, green and red one by one and accepts a difference of up to 2 in each, so 0xFF7F00
// passes for 0xFF8000. The top byte is ignored.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}

// Whether a pixel within one of p is lit (lines land on either side).
bool LitNear(const Frame& frame, POINT p) {
  // Looks at the 3 by 3 block around p, so p must be at least one pixel away from the picture's
  // edge.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (frame.At(POINT{p.x + dx, p.y + dy}) != 0) return true;
  return false;
}

// A rectangle in the z = 0 plane, wound both ways so that culling keeps one.
PR_SegmentSpec Quad(const char* name, float x0, float y0, float x1, float y1) {
  // Four faces to a rectangle, two triangles in each winding. The tests count on this: a
  // rectangle's material is set over 4 faces, and drawing it adds 4 to the triangle counter
  // although culling may hide half of them.
  return {name, {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}}};
}

// Appends spec's points and faces to a segment spec.
void Append(PR_SegmentSpec& into, const PR_SegmentSpec& spec) {
  // Taken before the points are inserted, or the offset would include them. Added to a spec of
  // four points, the face {0, 2, 3} becomes {4, 6, 7}.
  const int base = int(into.points.size());
  into.points.insert(into.points.end(), spec.points.begin(), spec.points.end());
  for (auto f : spec.faces) into.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
}

// Face numbers are those before the conversion, which sorts the faces by material. The change
// shows in the drawing once the segment is converted.
void SetMaterial(PR_Segment& s, int first, int count, int material) {
  for (int f = first; f < first + count; ++f) s.faces[f].material = uint16_t(material);
}

// Texture coordinates that differ from side to side, so that the corners of
// one side merge and no two sides share a vertex.
void CubeCoordinates(PR_Segment& s) {
  // Relies on faces 2 * side and 2 * side + 1 being the two triangles of a side. Each side has its
  // own pair of u values, from 0 and 1 for the first to 10 and 11 for the last. Corners 0 and 2 of
  // the first triangle match corners 0 and 1 of the second, which leaves 4 different corners to a
  // side and 24 to the cube.
  for (int side = 0; side < 6; ++side) {
    PR_Face& a = s.faces[2 * side];
    PR_Face& b = s.faces[2 * side + 1];
    const float u0 = float(2 * side), u1 = u0 + 1;
    const float au[3] = {u0, u1, u1}, av[3] = {0, 0, 1}, bu[3] = {u0, u1, u0}, bv[3] = {0, 1, 1};
    for (int k = 0; k < 3; ++k) a.u[k] = au[k], a.v[k] = av[k], b.u[k] = bu[k], b.v[k] = bv[k];
  }
}

// The tests run no animation, so the world matrix and the visible flag are set by hand. A segment
// without the flag is not drawn.
void Place(PR_Segment& s, const PR_Matrix& world) {
  s.worldMatrix = world;
  s.flags |= PR_SEGMENT_VISIBLE;
}

PR_Matrix Translation(float x, float y, float z) {
  PR_Matrix m;
  return *PR_MakeTranslationMatrix(&m, x, y, z);
}

// The copy comes from PR_MemAlloc, with room for the terminator, because it is handed over to a
// shader record.
char* Copy(const char* text) {
  char* copy = static_cast<char*>(PR_MemAlloc(uint32_t(strlen(text) + 1)));
  strcpy(copy, text);
  return copy;
}

PR_VertexShader* MakeShader(const char* name, const char* code, int sourceKind, int kind,
                            std::vector<PR_ShaderConstant> slots, const char* fvf = nullptr) {
  // The record joins the shader list, which TearDown empties, so callers do not free it. It is
  // filled completely before PR_InitializeVertexShader runs at the end. A compile failure shows as
  // a null shader member and not as a null return.
  PR_VertexShader* s = PR_AllocVertexShader();
  strcpy(s->name, name);
  s->code = Copy(code);
  s->codeLength = int32_t(strlen(code) + 1);
  s->sourceKind = sourceKind;
  s->kind = kind;
  // Must agree with the number passed to PR_GetDefaultVertexDeclaration below.
  s->declarationCode = 1;
  if (fvf) s->fvfText = Copy(fvf), s->fvfLength = int32_t(strlen(fvf) + 1);
  s->constantCount = int32_t(slots.size());
  s->constants = static_cast<PR_ShaderConstant*>(PR_MemAllocZeroed(uint32_t(slots.size() * sizeof(PR_ShaderConstant))));
  for (size_t i = 0; i < slots.size(); ++i) s->constants[i] = slots[i];
  PR_InitializeVertexShader(s, PR_GetDefaultVertexDeclaration(1));
  return s;
}

// With no values given, the four numbers stay zero. Tests that need numbers write them into the
// shader's record after MakeShader, which works because they are read when drawing. The zeroed
// record also keeps the copied name terminated after 31 characters.
PR_ShaderConstant Slot(int reg, int source, std::vector<float> values = {}, const char* name = "") {
  PR_ShaderConstant c = {};
  c.reg = reg;
  c.source = source;
  memcpy(c.values, values.data(), values.size() * 4);
  strncpy(c.name, name, 31);
  return c;
}

class SegmentDrawTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    // The base fixture comes first, because the camera and the state below need its device.
    PR_DeviceFixture::SetUp();
    camera_ = PR_ActiveTestCamera(-200);
    ASSERT_NE(camera_, nullptr);
    g_calls.clear();
    PR_TestBoxes().clear();
    g_refuse = -1;
    PR_SetMaterialCallback(RecordMaterial);
    // Global, like the callback, so TearDown puts both back.
    PR_SetVertexShaderSwitch(1);
  }
  void TearDown() override {
    PR_SetMaterialCallback(nullptr);
    PR_SetVertexShaderSwitch(0);
    // The context holds addresses of bones and weights that were locals of the finished test, so
    // it is dropped before anything is freed.
    PR_SetSkinningContext(nullptr, 0, nullptr);
    // Entities go before the models they were made from, and the shaders after the models.
    for (PR_Entity* e : entities_) PR_FreeEntity(e);
    for (PR_Object* m : models_) PR_FreeObject(m);
    PR_FreeAllVertexShaders();
    PR_FreeCamera(camera_);
  }
  // Hands the model to TearDown for freeing and returns it, so that the call can wrap the
  // building. A test that frees a model itself must not pass it here.
  PR_Object* Keep(PR_Object* model) {
    models_.push_back(model);
    return model;
  }
  // Makes a new entity on each call; a test that draws the same one again takes entities_.back().
  PR_Entity* EntityOf(PR_Object* model) {
    entities_.push_back(PR_CreateEntity(model, model->name));
    return entities_.back();
  }
  // A converted cube of one material, placed at the origin.
  PR_Object* Cube(float half, int material) {
    // Coordinates and material are set before the conversion, the position after it. A test that
    // changes face colours afterwards has to convert the model again.
    PR_Object* model = Keep(PR_BuildTestModel("cube", {PR_CubeSpec("cube", half)}));
    CubeCoordinates(model->segments[0]);
    SetMaterial(model->segments[0], 0, 12, material);
    PR_ConvertObjectToTnL(model);
    Place(model->segments[0], Translation(0, 0, 0));
    return model;
  }

  PR_Camera* camera_ = nullptr;
  std::vector<PR_Object*> models_;
  std::vector<PR_Entity*> entities_;
};

TEST_F(SegmentDrawTest, ACubeConvertsIntoMergedCornersAndShowsItsColour) {
  PR_TestMaterials materials(4);
  materials.SetColor(1, 255, 128, 0);
  PR_Object* model = Cube(20, 1);
  const PR_SegmentBuffer& entry = model->segmentBuffers[0];
  ASSERT_EQ(entry.groupCount, 1);
  const PR_BufferBatch* b = entry.groups[0].batches;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->next, nullptr);
  // 6 sides with 4 merged corners each give 24 vertices, while 12 faces with 3 corners each give
  // 36 indices.
  EXPECT_EQ(b->vertexCount, 24);
  EXPECT_EQ(b->indexCount, 36);
  // 0x152 is position, normal, diffuse colour and one texture set: 12 + 12 + 4 + 8 = 36 bytes.
  EXPECT_EQ(b->format, 0x152u);
  EXPECT_EQ(b->stride, 36);
  EXPECT_EQ(entry.vertexTotal, 24);
  EXPECT_EQ(entry.triangleTotal, 12);
  EXPECT_EQ(entry.translucent, 0);
  EXPECT_NE(model->segments[0].flags & PR_SEGMENT_HARDWARE, 0u);

  Frame frame(Device());
  PR_RenderEntityTnL(EntityOf(model));
  frame.Read();
  EXPECT_EQ(frame.Triangles(), 12u);
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(0, 0)), 0xFF8000)) << std::hex << frame.At(PR_ScreenPoint(0, 0));
  EXPECT_EQ(frame.At(PR_ScreenPoint(60, 60)), 0u);
  EXPECT_EQ(CalledMaterials(), std::vector<int>{1});
}

TEST_F(SegmentDrawTest, CornersMergeOnPositionAndEveryTextureSetInUse) {
  PR_TestMaterials materials(2);
  // Vertices 0 and 3 share a position but not a normal; face 1 gives vertex
  // 1 another u.
  PR_SegmentSpec spec{"tri", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {10, 10, 0}}, {{0, 1, 2}, {3, 1, 4}}};
  for (int layers : {0, 3}) {
    SCOPED_TRACE(layers);
    // Without layers, face 1's corner on vertex 3 merges with vertex 0, its corner on vertex 1
    // becomes new vertex 3 because of its u, and vertex 4 follows: 5 in all. With three layers the
    // first of these differs too, so there are 6, and the second copy of vertex 1 moves to place
    // 4.
    PR_Object* model = Keep(PR_BuildTestModel("tri", {spec}));
    PR_Segment& s = model->segments[0];
    s.vertices[0].normal[2] = -1024;
    s.vertices[3].normal[0] = 1024;
    s.faces[1].u[1] = 0.5f;
    s.layerCount = layers;
    for (int l = 0; l < layers; ++l) s.layers[l] = PR_TestArray<float>(6 * 2);
    if (layers) s.layers[2][6 + 0] = 0.25f;  // face 1, corner 0: the third extra set's u
    PR_ConvertObjectToTnL(model);
    const PR_BufferBatch* b = model->segmentBuffers[0].groups[0].batches;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->vertexCount, layers ? 6 : 5);
    EXPECT_EQ(b->format, layers ? 0x452u : 0x152u);
    // Three more texture sets of 8 bytes: 36 + 24 = 60. The set count in the format goes from 1 to
    // 4.
    EXPECT_EQ(b->stride, layers ? 60 : 36);
    // Vertex 1 again, with the other u; with layers vertex 3 first, whose
    // third extra set differs from vertex 0's.
    EXPECT_EQ(b->sourceVertices[layers ? 4 : 3], 1u);
    if (layers) continue;
    const auto* data = static_cast<const float*>(PR_LockVertexBuffer(b->vertexBuffer));
    ASSERT_NE(data, nullptr);
    // The normal follows the 12 bytes of position, so it is floats 3 to 5, with -1024 scaled to
    // -1. Vertex 3's normal would have put 1 into float 3.
    EXPECT_EQ(data[5], -1.0f);  // the merged corner keeps the first normal
    EXPECT_EQ(data[3], 0.0f);
    PR_UnlockVertexBuffer(b->vertexBuffer);
    EXPECT_EQ(b->indices[3], 0);  // face 1's first corner reuses vertex 0
  }
}

TEST_F(SegmentDrawTest, GroupsFollowMaterialOrderWithTranslucentOnesLast) {
  PR_TestMaterials materials(4);
  PR_SegmentSpec spec = Quad("a", -60, -20, -20, 20);
  Append(spec, Quad("b", 20, -20, 60, 20));
  PR_Object* model = Keep(PR_BuildTestModel("two", {spec, Quad("front", -10, -10, 10, 10)}));
  PR_Segment& s = model->segments[0];
  // After the swap below, the faces carry the materials 3, 1, 3, 3, 1, 3, 1, 1, so there are two
  // groups only if the conversion gathers them.
  SetMaterial(s, 0, 4, 3);
  SetMaterial(s, 4, 4, 1);
  // The faces interleave once sorted by nothing but their material.
  std::swap(s.faces[1], s.faces[5]);
  SetMaterial(model->segments[1], 0, 4, 2);
  PR_ConvertObjectToTnL(model);
  ASSERT_EQ(model->segmentBuffers[0].groupCount, 2);
  EXPECT_EQ(model->segmentBuffers[0].groups[0].material, 1);
  EXPECT_EQ(model->segmentBuffers[0].groups[1].material, 3);

  // The group order and the translucent mark are made by the conversion, so changing the material
  // takes effect only after converting again.
  materials[1].translucent = 1;
  PR_ConvertObjectToTnL(model);
  const PR_SegmentBuffer& entry = model->segmentBuffers[0];
  EXPECT_EQ(entry.groups[0].material, 3);
  EXPECT_EQ(entry.groups[1].material, 1);
  EXPECT_EQ(entry.translucent, 1);
  EXPECT_EQ(model->segmentBuffers[1].translucent, 0);

  // The entity draws the opaque segment first, then the translucent one.
  Place(model->segments[0], Translation(0, 0, 0));
  Place(model->segments[1], Translation(0, 0, -5));
  Frame frame(Device());
  PR_RenderEntityTnL(EntityOf(model));
  frame.Read();
  // Segment 1 is opaque and goes first with material 2. Segment 0 has a translucent group, so it
  // waits, and then draws its opaque group 3 before group 1.
  EXPECT_EQ(CalledMaterials(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(PR_GetHardwareState()->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
}

TEST_F(SegmentDrawTest, ACallbackAnsweringOneLeavesOnlyItsGroupUndrawn) {
  PR_TestMaterials materials(3);
  materials.SetColor(1, 255, 0, 0);
  materials.SetColor(2, 0, 0, 255);
  PR_SegmentSpec spec = Quad("left", -60, -20, -20, 20);
  Append(spec, Quad("right", 20, -20, 60, 20));
  PR_Object* model = Keep(PR_BuildTestModel("pair", {spec}));
  SetMaterial(model->segments[0], 0, 4, 1);
  SetMaterial(model->segments[0], 4, 4, 2);
  PR_ConvertObjectToTnL(model);
  Place(model->segments[0], Translation(0, 0, 0));
  // The left rectangle's material is refused. Its call is still recorded, but the 4 triangles
  // counted below are the right rectangle's alone.
  g_refuse = 1;
  Frame frame(Device());
  PR_RenderEntityTnL(EntityOf(model));
  frame.Read();
  EXPECT_EQ(frame.At(PR_ScreenPoint(-40, 0)), 0u);
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(40, 0)), 0x0000FF));
  EXPECT_EQ(frame.Triangles(), 4u);
  EXPECT_EQ(CalledMaterials(), (std::vector<int>{1, 2}));
}

TEST_F(SegmentDrawTest, HiddenSegmentsAndSegmentsWithoutFacesDrawNothing) {
  PR_TestMaterials materials(2);
  PR_Object* model = Cube(20, 1);
  // Cube has made the segment visible, so the flag is taken away again here.
  model->segments[0].flags &= ~PR_SEGMENT_VISIBLE;
  PR_Object* empty = Keep(PR_BuildTestModel("empty", {PR_SegmentSpec{"none", {}, {}}}));
  PR_ConvertObjectToTnL(empty);
  EXPECT_EQ(empty->segmentBuffers[0].groupCount, 0);
  Place(empty->segments[0], Translation(0, 0, 0));
  Frame frame(Device());
  PR_RenderEntityTnL(EntityOf(model));
  PR_RenderEntityTnL(EntityOf(empty));
  frame.Read();
  EXPECT_EQ(frame.Triangles(), 0u);
  EXPECT_EQ(frame.At(PR_ScreenPoint(0, 0)), 0u);
  // Neither model gets as far as the material callback.
  EXPECT_TRUE(g_calls.empty());
}

// A point transformed by source 26, coloured by the vertex colour times the
// material colour of source 36.
const char* kColourShader =
  "vs_1_1\n"
  "dcl_position v0\n"
  "dcl_color v1\n"
  "m4x4 oPos, v0, c0\n"
  "mul oD0, v1, c4\n";

TEST_F(SegmentDrawTest, AnAssembledShaderCoversTheFixedPipelinesPixels) {
  PR_TestMaterials materials(3);
  PR_Object* fixed = Cube(25, 1);
  PR_Object* shaded = Cube(25, 2);
  for (PR_Object* m : {fixed, shaded}) {
    PR_Segment& s = m->segments[0];
    // Face colours are stored red first, so 255 in the third byte is blue, the 0x0000FF expected
    // below.
    for (int f = 0; f < s.faceCount; ++f)
      for (auto& c : s.faces[f].colors) c[0] = 0, c[1] = 0, c[2] = 255;
    // Cube converted the model with the old colours, and the colours sit in the vertex buffer, so
    // it has to be converted again.
    PR_ConvertObjectToTnL(m);
    PR_MakeRotationMatrix(&s.worldMatrix, 30, 40, 0);
    s.flags |= PR_SEGMENT_VISIBLE;
  }
  // The shader's m4x4 reads the four registers c0 to c3, so the material colour goes into c4.
  PR_VertexShader* shader = MakeShader("ColourShade", kColourShader, PR_SHADER_ASSEMBLY, 0, {Slot(0, 26), Slot(4, 36)});
  ASSERT_NE(shader->shader, nullptr);
  EXPECT_TRUE(PR_TestBoxes().empty());
  materials[2].vertexShader = shader;

  Frame first(Device());
  PR_RenderEntityTnL(EntityOf(fixed));
  const std::vector<uint32_t> fixedPixels = first.Read();
  Frame second(Device());
  PR_RenderEntityTnL(EntityOf(shaded));
  second.Read();
  // The converted data is described by its FVF, so the shader reads the
  // D3DCOLOR vertex colour and not the built-in declaration's FLOAT3.
  EXPECT_TRUE(Near(second.At(PR_ScreenPoint(0, 0)), 0x0000FF)) << std::hex << second.At(PR_ScreenPoint(0, 0));
  // The two frames are compared by whether a pixel is lit, not by its colour. Edges may round
  // differently, so 1 percent of the covered pixels plus 20 may differ: 45 for 2500. The lower
  // limit on covered keeps two black frames from passing.
  int covered = 0, differ = 0;
  for (size_t i = 0; i < fixedPixels.size(); ++i) {
    covered += fixedPixels[i] != 0;
    differ += (fixedPixels[i] != 0) != (second.At(POINT{LONG(i % 640), LONG(i / 640)}) != 0);
  }
  EXPECT_GT(covered, 2000);
  EXPECT_LT(differ, covered / 100 + 20);
}

TEST_F(SegmentDrawTest, HighLevelShadersCompileThroughD3DXAndFailuresShowTheirBox) {
  PR_TestMaterials materials(2);
  materials.SetColor(1, 0, 255, 0);
  // Compile errors are recorded as boxes here, so the tests can read their captions and no window
  // waits for an answer.
  PR_SetMessageBoxHook(PR_RecordTestBox);
  const char* code =
    "float4x4 wvp;\n"
    "float4 tint;\n"
    "struct Out { float4 pos : POSITION; float4 colour : COLOR0; };\n"
    "Out main(float4 pos : POSITION) { Out o; o.pos = mul(pos, wvp); o.colour = tint; return o; }\n";
  // Both slots give register 0, because the compiler chooses the registers of HLSL constants. The
  // names, looked up in the constant table, decide where the values go.
  PR_VertexShader* shader =
    MakeShader("Tint", code, PR_SHADER_HLSL, 1, {Slot(0, 26, {}, "wvp"), Slot(0, 36, {}, "tint")});
  ASSERT_NE(shader->shader, nullptr) << (PR_TestBoxes().empty() ? "" : PR_TestBoxes()[0].text);
  ASSERT_NE(shader->constantTable, nullptr);
  materials[1].vertexShader = shader;
  PR_Object* model = Cube(20, 1);
  Frame frame(Device());
  PR_RenderEntityTnL(EntityOf(model));
  frame.Read();
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(0, 0)), 0x00FF00)) << std::hex << frame.At(PR_ScreenPoint(0, 0));

  // Wine's compiler takes every profile the shader kinds name, so text it
  // cannot compile stands for a refusal; bad assembly fails too.
  PR_TestBoxes().clear();
  // The boxes are checked by position below, so the order of the four failures matters: HLSL
  // vertex, assembled vertex, HLSL pixel, assembled pixel.
  PR_VertexShader* refused = MakeShader("Soft", "float4 main( : POSITION {", PR_SHADER_HLSL, 3, {});
  PR_VertexShader* broken = MakeShader("Broken", "vs_1_1\nfrobnicate r0\n", PR_SHADER_ASSEMBLY, 0, {});
  PR_PixelShader* pixels[2] = {PR_AllocPixelShader(), PR_AllocPixelShader()};
  const char* pixelCode[2] = {"float4 main() : COLOR0 { return undefined; }", "ps_1_1\nmov r0, q9\n"};
  for (int i = 0; i < 2; ++i) {
    pixels[i]->code = Copy(pixelCode[i]);
    pixels[i]->codeLength = int32_t(strlen(pixelCode[i]) + 1);
    pixels[i]->sourceKind = i == 0 ? PR_SHADER_HLSL : PR_SHADER_ASSEMBLY;
    PR_InitializePixelShader(pixels[i]);
    EXPECT_EQ(pixels[i]->shader, nullptr);
  }
  EXPECT_EQ(refused->shader, nullptr);
  EXPECT_EQ(broken->shader, nullptr);
  // Must stop the test on failure, because the lines below index the four boxes.
  ASSERT_EQ(PR_TestBoxes().size(), 4u);
  EXPECT_EQ(PR_TestBoxes()[0].caption, "HLSL Vertex Shader Compiler Error");
  EXPECT_EQ(PR_TestBoxes()[1].caption, "Vertex Shader Compiler Error");
  EXPECT_EQ(PR_TestBoxes()[2].caption, "HLSL Pixel Shader Compiler Error");
  EXPECT_EQ(PR_TestBoxes()[3].caption, "Pixel Shader Compiler Error");
  EXPECT_FALSE(PR_TestBoxes()[1].text.empty());  // the assembler's own words
  // TearDown frees the vertex shaders but not these.
  PR_FreeAllPixelShaders();
}

// Each vertex follows the one bone of its first influence: the palette slot
// arrives in the z of the packed UBYTE4 value, as slot + 4, and the bone's
// three registers start at 3 x that.
const char* kPaletteShader =
  "vs_1_1\n"
  "dcl_position v0\n"
  "dcl_blendweight v1\n"
  "dcl_blendindices v2\n"
  "mul r0.x, v2.z, c8.x\n"
  "mov a0.x, r0.x\n"
  "dp4 r1.x, v0, c[a0.x + 0]\n"
  "dp4 r1.y, v0, c[a0.x + 1]\n"
  "dp4 r1.z, v0, c[a0.x + 2]\n"
  "mov r1.w, c8.y\n"
  "m4x4 r2, r1, c0\n"
  "m4x4 oPos, r2, c4\n"
  "mov oD0, c9\n";

// Weight data for one segment, chained by pointers: data points to segment, segment to vertices,
// and each vertex to its influence. The vectors get their size before the addresses are taken. An
// object of this type must stay where it is, uncopied, and outlive the skinning context that uses
// it.
struct Skin {
  std::vector<R0CHR_Influence> influences;
  std::vector<R0CHR_VertexWeights> vertices;
  R0CHR_SegmentWeights segment{};
  std::vector<PR_Matrix> inverseBind;
  R0CHR_WeightData data{};
  // One influence of weight 1 per vertex, on the given bones.
  Skin(const std::vector<int>& bones, int boneCount) : influences(bones.size()), vertices(bones.size()) {
    for (size_t v = 0; v < bones.size(); ++v) {
      influences[v] = {uint32_t(bones[v]), {0, 0, 0}, 1.0f};
      vertices[v] = {1, &influences[v]};
    }
    segment = {int32_t(bones.size()), vertices.data()};
    // Identity matrices mean that a bone's world matrix alone moves its vertices, unless a test
    // replaces one.
    inverseBind.assign(size_t(boneCount), PR_Matrix{});
    for (PR_Matrix& m : inverseBind) PR_MakeIdentityMatrix(&m);
    data = {1, &segment, boneCount, inverseBind.data()};
  }
};

TEST_F(SegmentDrawTest, ASkinnedQuadFollowsItsBoneThroughThePalette) {
  PR_TestMaterials materials(2);
  PR_VertexShader* shader =
    MakeShader("SkinShade", kPaletteShader, PR_SHADER_ASSEMBLY, 0,
               {Slot(0, 28), Slot(4, 29), Slot(8, 25), Slot(9, 25)},
               "D3DFVF_XYZB2\nD3DFVF_DIFFUSE\nD3DFVF_UBYTE4\n");
  ASSERT_NE(shader->shader, nullptr) << (PR_Reports().boxes.empty() ? "" : PR_Reports().boxes[0]);
  // constants[2] is the slot of c8 and constants[3] that of c9. c8.x = 3 turns a packed slot into
  // a register: slot 0 arrives as 4 and gives 12, the palette's first register, and slot 1 gives
  // 15. c8.y = 1 completes the position, and c9 is the output colour.
  const float three = 3, one = 1, yellow[4] = {1, 1, 0, 1};
  memcpy(shader->constants[2].values, &three, 4);
  memcpy(&shader->constants[2].values[1], &one, 4);
  memcpy(shader->constants[3].values, yellow, 16);
  materials[1].vertexShader = shader;

  PR_Object* model = Keep(PR_BuildTestModel("skinned", {Quad("quad", -20, -20, 20, 20)}));
  SetMaterial(model->segments[0], 0, 4, 1);
  // Quad lists its two left corners first, so vertices 0 and 1 are the left edge.
  Skin skin({0, 0, 1, 1}, 2);  // the left corners on bone 0, the right ones on bone 1
  PR_Segment bones[2] = {};
  PR_MakeIdentityMatrix(&bones[0].worldMatrix);
  PR_MakeIdentityMatrix(&bones[1].worldMatrix);
  // Set before the conversion, which then builds a skinned format and a palette from the weights.
  PR_SetSkinningContext(bones, 2, &skin.data);
  PR_ConvertObjectToTnL(model);
  const PR_BufferBatch* b = model->segmentBuffers[0].groups[0].batches;
  ASSERT_NE(b, nullptr);
  // Position with two blend values, the second packed as UBYTE4, and a diffuse colour: 12 + 8 + 4
  // = 24 bytes.
  EXPECT_EQ(b->format, 0x1048u);
  EXPECT_EQ(b->stride, 24);
  ASSERT_NE(b->palette, nullptr);
  EXPECT_EQ(b->palette->count, 2);
  EXPECT_EQ(b->palette->firstRegister, 12);
  Place(model->segments[0], Translation(0, 0, 0));

  Frame still(Device());
  PR_RenderEntityTnL(EntityOf(model));
  still.Read();
  EXPECT_TRUE(Near(still.At(PR_ScreenPoint(10, 0)), 0xFFFF00)) << std::hex << still.At(PR_ScreenPoint(10, 0));
  EXPECT_EQ(still.At(PR_ScreenPoint(45, 0)), 0u);

  // The bone's matrix is read anew for each draw, so the same entity follows it without another
  // conversion. Moving the right edge from 20 to 60 covers x = 45, and the left edge stays at -20.
  PR_MakeTranslationMatrix(&bones[1].worldMatrix, 40, 0, 0);  // the right edge moves to x = 60
  Frame moved(Device());
  PR_RenderEntityTnL(entities_.back());
  moved.Read();
  EXPECT_TRUE(Near(moved.At(PR_ScreenPoint(45, 0)), 0xFFFF00)) << std::hex << moved.At(PR_ScreenPoint(45, 0));
  EXPECT_TRUE(Near(moved.At(PR_ScreenPoint(-15, 0)), 0xFFFF00));
  EXPECT_EQ(moved.At(PR_ScreenPoint(-25, 0)), 0u);
}

TEST_F(SegmentDrawTest, PaletteEntriesAreInverseBindThenWorldTransposedOrIdentity) {
  // No vertices are needed: the palette takes just the inverse bind matrices from the weight data.
  Skin skin({}, 2);
  PR_MakeScaleMatrix(&skin.inverseBind[1], 2, 2, 2);
  PR_Segment bones[2] = {};
  PR_MakeIdentityMatrix(&bones[0].worldMatrix);
  PR_MakeTranslationMatrix(&bones[1].worldMatrix, 5, 6, 7);
  PR_SetSkinningContext(bones, 2, &skin.data);
  int32_t entries[3] = {1, 7, 300};  // 7 and 300 are no bones of the context
  PR_BonePalette palette = {entries, 3, 20};
  PR_SetMatrixPalette(&palette);
  // Three registers per palette entry, so three entries fill c20 to c28.
  float c[9][4];
  ASSERT_EQ(Device()->GetVertexShaderConstantF(20, &c[0][0], 9), D3D_OK);
  // Scale 2 then move: the transpose's rows are (2, 0, 0, 5), (0, 2, 0, 6), (0, 0, 2, 7).
  const float expected[3][4] = {{2, 0, 0, 5}, {0, 2, 0, 6}, {0, 0, 2, 7}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(c[r][k], expected[r][k]) << r << k;
      EXPECT_FLOAT_EQ(c[3 + r][k], r == k ? 1.0f : 0.0f) << r << k;
      EXPECT_FLOAT_EQ(c[6 + r][k], r == k ? 1.0f : 0.0f) << r << k;
    }
}

TEST_F(SegmentDrawTest, FortyBonesAreCutIntoBatchesOfAtMostTwentyEight) {
  PR_TestMaterials materials(2);
  PR_SegmentSpec spec{"strip", {}, {}};
  std::vector<int> vertexBones;
  // 40 separate triangles, each with its three vertices on a bone of its own, so no two share a
  // bone and the cut can fall between any of them.
  for (int t = 0; t < 40; ++t) {
    const float x = float(t);
    spec.points.push_back({x, 0, 0}), spec.points.push_back({x, 1, 0}), spec.points.push_back({x + 0.5f, 0, 0});
    spec.faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    for (int k = 0; k < 3; ++k) vertexBones.push_back(t);
  }
  // Bone 0 stays in use through vertices 1 and 2, so the total is still 40 bones.
  vertexBones[0] = 300;  // a bone number past the palette's map is ignored
  PR_Object* model = Keep(PR_BuildTestModel("bones", {spec}));
  SetMaterial(model->segments[0], 0, 40, 1);
  Skin skin(vertexBones, 40);
  // The conversion needs just the weights, so no bone segments are given.
  PR_SetSkinningContext(nullptr, 0, &skin.data);
  PR_ConvertObjectToTnL(model);
  int batches = 0, bones = 0, vertices = 0;
  for (const PR_BufferBatch* b = model->segmentBuffers[0].groups[0].batches; b; b = b->next) {
    ++batches;
    ASSERT_NE(b->palette, nullptr);
    EXPECT_LE(b->palette->count, 28);
    bones += b->palette->count;
    vertices += b->vertexCount;
  }
  EXPECT_GE(batches, 2);
  // A sum of exactly 40 means that no bone was put into two batches.
  EXPECT_EQ(bones, 40);
  EXPECT_EQ(vertices, 120);
  EXPECT_EQ(model->segmentBuffers[0].vertexTotal, 120);
}

// A hand-made batch over the given vertices (position and colour) and indices.
PR_BufferBatch* Batch(const std::vector<std::array<float, 3>>& points, const std::vector<uint16_t>& indices, bool strip) {
  auto* b = static_cast<PR_BufferBatch*>(PR_MemAllocZeroed(sizeof(PR_BufferBatch)));
  b->vertexCount = int32_t(points.size());
  b->indexCount = int32_t(indices.size());
  // Position and colour: 12 + 4 = 16 bytes, the stride and the step used when filling the buffer.
  b->format = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  b->stride = 16;
  b->flags = strip ? uint32_t(PR_BATCH_STRIP) : 0u;
  b->maxIndex = b->vertexCount - 1;
  // Without points the batch has no vertex buffer and a highest index of -1. Such a batch can be
  // drawn only from the first group's vertices.
  if (!points.empty()) {
    b->vertexBuffer = MakeVertexBuffer(b->format, 16, b->vertexCount, 0);
    auto* v = static_cast<uint8_t*>(PR_LockVertexBuffer(b->vertexBuffer));
    for (size_t i = 0; i < points.size(); ++i) {
      memcpy(v + 16 * i, points[i].data(), 12);
      const uint32_t white = 0xFFFFFFFF;
      memcpy(v + 16 * i + 12, &white, 4);
    }
    PR_UnlockVertexBuffer(b->vertexBuffer);
  }
  b->indexBuffer = MakeIndexBuffer(b->indexCount, 0);
  memcpy(PR_LockIndexBuffer(b->indexBuffer, b->indexCount * 2), indices.data(), indices.size() * 2);
  PR_UnlockIndexBuffer(b->indexBuffer);
  // The batch keeps a second copy of the indices in plain memory beside the index buffer.
  b->indices = static_cast<uint16_t*>(PR_MemAlloc(uint32_t(indices.size() * 2)));
  memcpy(b->indices, indices.data(), indices.size() * 2);
  return b;
}

// A one-segment model whose buffer entry has the given groups.
PR_Object* Buffered(const std::vector<std::pair<int, PR_BufferBatch*>>& groups, bool shared = false) {
  // The segment has no faces and the entry is filled by hand, so the groups keep the order given,
  // without sorting by material. The batches now belong to the model and are freed with it.
  PR_Object* model = PR_BuildTestModel("made", {PR_SegmentSpec{"made", {}, {}}});
  model->segmentBuffers = static_cast<PR_SegmentBuffer*>(PR_MemAllocZeroed(sizeof(PR_SegmentBuffer)));
  PR_SegmentBuffer& e = model->segmentBuffers[0];
  e.groupCount = int32_t(groups.size());
  e.groups = static_cast<PR_BufferGroup*>(PR_MemAllocZeroed(uint32_t(groups.size() * sizeof(PR_BufferGroup))));
  for (size_t g = 0; g < groups.size(); ++g) e.groups[g] = {groups[g].first, groups[g].second, nullptr};
  e.sharedVertices = shared;
  Place(model->segments[0], Translation(0, 0, 0));
  return model;
}

// Centred on x = -40. Tests that need a second rectangle shift the points by 80, to x = 40.
const std::vector<std::array<float, 3>> kQuadPoints = {{-50, -10, 0}, {-50, 10, 0}, {-30, 10, 0}, {-30, -10, 0}};

TEST_F(SegmentDrawTest, ASharedVertexBufferDrawsLaterGroupsWithTheFirstGroupsCount) {
  PR_TestMaterials materials(3);
  std::vector<std::array<float, 3>> points = kQuadPoints;
  for (auto p : kQuadPoints) points.push_back({p[0] + 80, p[1], p[2]});
  // Indices 4 to 7 name the shifted points, which are in the first batch's vertex buffer.
  PR_BufferBatch* second = Batch({}, {4, 5, 6, 4, 6, 7, 4, 6, 5, 4, 7, 6}, false);  // no vertices of its own
  PR_Object* model = Keep(Buffered({{1, Batch(points, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}, false)}, {2, second}}, true));
  EXPECT_EQ(second->vertexCount, 0);
  Frame frame(Device());
  PR_DrawSegmentBuffer(&model->segmentBuffers[0]);
  frame.Read();
  // Two groups of four triangles, counting both windings.
  EXPECT_EQ(frame.Triangles(), 8u);
  EXPECT_NE(frame.At(PR_ScreenPoint(-40, 0)), 0u);
  EXPECT_NE(frame.At(PR_ScreenPoint(40, 0)), 0u);
}

TEST_F(SegmentDrawTest, LineMaterialsDrawTheirBatchesAsWireframe) {
  PR_TestMaterials materials(2);
  // This type word makes the drawing use lines built from the batch's triangles.
  materials[1].typeWord = 2;
  const std::vector<std::array<float, 3>> points = {{-40, -20, 0}, {-40, 20, 0}, {0, -20, 0}, {0, 20, 0},
                                                    {40, -20, 0},  {40, 20, 0},  {60, 0, 0}};
  // A strip's first triangle adds 3 lines and each later one 2, as one edge is shared: 5 indices
  // give 3 + 2 * 2 = 7, and 10 give 3 + 2 * 7 = 17. In the third case just the triangle 1, 2, 3 is
  // left. A list does not look for shared edges, so two triangles give 6.
  const struct {
    std::vector<uint16_t> indices;
    bool strip;
    int lines;
  } cases[] = {
    {{0, 1, 2, 3, 4}, true, 7},
    {{0, 1, 2, 3, 4, 5, 6, 0, 1, 2}, true, 17},
    {{0, 1, 1, 2, 3}, true, 3},  // two triangles with a repeated index add nothing
    {{0, 1, 2, 2, 1, 3}, false, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    PR_Object* model = Keep(Buffered({{1, Batch(points, c.indices, c.strip)}}));
    Frame frame(Device());
    PR_DrawSegmentBuffer(&model->segmentBuffers[0]);
    frame.Read();
    const PR_BufferBatch* b = model->segmentBuffers[0].groups[0].batches;
    EXPECT_NE(b->wireIndexBuffer, nullptr);
    EXPECT_EQ(b->wireLineCount, c.lines);
    // Lines are not added to the triangle counter.
    EXPECT_EQ(frame.Triangles(), 0u);
    if (c.strip) continue;
    // Every edge of the two listed triangles shows, the shared diagonal too.
    for (auto [x, y] : {std::pair{-40, 0}, {-20, -20}, {-20, 0}, {0, 0}, {-20, 20}})
      EXPECT_TRUE(LitNear(frame, PR_ScreenPoint(float(x), float(y)))) << x << ", " << y;
  }
}

TEST_F(SegmentDrawTest, OverlayMaterialsChainAtMostSixteenPerGroup) {
  PR_TestMaterials materials(5);
  // An overlay that names its own material would go on for ever without a limit.
  materials[1].overlayKey = materials[1].nameKey;  // itself
  materials[3].overlayKey = materials[4].nameKey;
  PR_Object* model = Keep(Buffered({{1, Batch(kQuadPoints, {0, 1, 2}, false)}, {3, Batch(kQuadPoints, {0, 2, 3}, false)}}));
  Frame frame(Device());
  PR_DrawSegmentBuffer(&model->segmentBuffers[0]);
  frame.Read();
  // The material's own call is among the sixteen. The limit starts afresh for the next group,
  // whose chain is 3 and then 4.
  std::vector<int> expected(16, 1);
  expected.push_back(3);
  expected.push_back(4);
  EXPECT_EQ(CalledMaterials(), expected);
  EXPECT_EQ(materials[1].overlayIndex, 1);
  EXPECT_EQ(materials[3].overlayIndex, 4);
}

TEST_F(SegmentDrawTest, OnlyASegmentWithScaledRowsIsRenormalised) {
  PR_TestMaterials materials(3);
  PR_Object* model = Keep(PR_BuildTestModel("two", {PR_CubeSpec("big", 5), PR_CubeSpec("plain", 5)}));
  SetMaterial(model->segments[0], 0, 12, 1);
  SetMaterial(model->segments[1], 0, 12, 2);
  PR_ConvertObjectToTnL(model);
  // Scaling by 2 would leave the normals two units long and spoil the lighting, so this segment
  // needs them renormalised.
  PR_MakeScaleMatrix(&model->segments[0].worldMatrix, 2, 2, 2);
  model->segments[0].flags |= PR_SEGMENT_VISIBLE;
  Place(model->segments[1], Translation(40, 0, 0));
  Frame frame(Device());
  PR_RenderEntityTnL(EntityOf(model));
  frame.Read();
  ASSERT_EQ(g_calls.size(), 2u);
  // These are the states at the moment of each callback: on for the scaled segment, off again for
  // the moved one.
  EXPECT_EQ(g_calls[0].normalize, DWORD(TRUE));
  EXPECT_EQ(g_calls[1].normalize, DWORD(FALSE));
  EXPECT_EQ(PR_GetHardwareState()->renderStates[D3DRS_NORMALIZENORMALS], DWORD(FALSE));
}

TEST_F(SegmentDrawTest, GroupsThatCannotDrawAreSkippedAndTheRestStillDraw) {
  PR_TestMaterials materials(3);
  materials.SetColor(1, 255, 0, 0);
  materials.SetColor(2, 0, 255, 0);
  // A material whose shader was not created still draws, through the fixed pipeline, so its
  // rectangle must show.
  PR_VertexShader* uncompiled = PR_AllocVertexShader();  // source kind 0, no code
  strcpy(uncompiled->name, "Missing");
  materials[1].vertexShader = uncompiled;
  std::vector<std::array<float, 3>> right;
  for (auto p : kQuadPoints) right.push_back({p[0] + 80, p[1], p[2]});
  // Material 99 is past the table of three and the third group has no batch. Both are passed over
  // before the callback, so the calls are 1 and 2, and the 8 triangles are those of two
  // rectangles.
  PR_Object* model = Keep(Buffered({{1, Batch(kQuadPoints, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}, false)},
                                    {99, Batch(kQuadPoints, {0, 1, 2}, false)},
                                    {2, nullptr},
                                    {2, Batch(right, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}, false)}}));
  Frame frame(Device());
  PR_RenderEntityTnL(EntityOf(model));
  frame.Read();
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(-40, 0)), 0xFF0000));  // through the fixed pipeline
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(40, 0)), 0x00FF00));
  EXPECT_EQ(CalledMaterials(), (std::vector<int>{1, 2}));
  EXPECT_EQ(frame.Triangles(), 8u);
}

TEST_F(SegmentDrawTest, BuffersAboveSixteenBitIndicesNeedTheWideFlag) {
  PR_Settings* settings = PR_GetSettings();
  // 70000 vertices are more than the 65536 a 16-bit index can reach. The refusal is a plain null,
  // without a reported error.
  EXPECT_EQ(MakeVertexBuffer(0x152, 36, 70000, 0), nullptr);
  EXPECT_TRUE(PR_Reports().errors.empty());
  settings->index32 = 1;
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(0x152, 36, 70000, 0);
  IDirect3DIndexBuffer9* ib = MakeIndexBuffer(6, 0);
  // Put back before the asserts, since a failing one would leave the test with the global setting
  // still on.
  settings->index32 = 0;
  ASSERT_NE(vb, nullptr);
  ASSERT_NE(ib, nullptr);
  D3DVERTEXBUFFER_DESC vd;
  D3DINDEXBUFFER_DESC id;
  vb->GetDesc(&vd);
  ib->GetDesc(&id);
  EXPECT_EQ(vd.Pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(vd.Size, 70000u * 36);
  // The index width follows the setting and not the size: six indices would fit into 16 bits.
  EXPECT_EQ(id.Format, D3DFMT_INDEX32);
  PR_FreeVertexBuffer(vb);
  PR_FreeIndexBuffer(ib);
}

TEST_F(SegmentDrawTest, FreeingAModelReleasesEveryBlockOfItsBuffers) {
  PR_TestMaterials materials(3);
  const int before = PR_Reports().liveBlocks;
  // Not passed to Keep, because the test frees it and counts the blocks itself.
  PR_Object* model = PR_BuildTestModel("cubes", {PR_CubeSpec("a", 5), PR_CubeSpec("b", 5)});
  SetMaterial(model->segments[0], 0, 6, 1);
  SetMaterial(model->segments[0], 6, 6, 2);
  // One influence for each of the cube's 8 corners, on bone 1 of 2.
  Skin skin(std::vector<int>(8, 1), 2);
  PR_SetSkinningContext(nullptr, 0, &skin.data);  // palettes too
  PR_ConvertObjectToTnL(model);
  PR_SetSkinningContext(nullptr, 0, nullptr);
  ASSERT_NE(model->segmentBuffers[0].groups[0].batches->palette, nullptr);
  // Frees the buffers alone. The pointer must be null afterwards, and the model must stay fit for
  // a second conversion.
  PR_FreeD3DSegmentBuffer(model);
  EXPECT_EQ(model->segmentBuffers, nullptr);
  PR_ConvertObjectToTnL(model);
  // The second set of buffers is left in place, so freeing the model has to release it too.
  PR_FreeObject(model);
  EXPECT_EQ(PR_Reports().liveBlocks, before);
}

TEST_F(SegmentDrawTest, TheConvertedModelsInOneFrame) {
  PR_TestMaterials materials(6);
  materials.SetColor(1, 255, 128, 0);
  materials.SetColor(2, 0, 128, 255);
  materials.SetColor(3, 255, 255, 255);
  materials[3].typeWord = 2;
  materials.SetColor(4, 255, 0, 128);
  materials[4].translucent = 1;
  PR_Object* cube = Cube(18, 1);
  PR_MakeRotationMatrix(&cube->segments[0].worldMatrix, 25, 35, 0);
  // Row 3 of the matrix holds the translation, so this moves the cube and keeps the rotation made
  // just before.
  cube->segments[0].worldMatrix.m[3][0] = -50;
  PR_SegmentSpec pair = Quad("left", 10, 20, 40, 50);
  Append(pair, Quad("right", 50, 20, 80, 50));
  PR_Object* two = Keep(PR_BuildTestModel("two", {pair}));
  SetMaterial(two->segments[0], 0, 4, 4);
  SetMaterial(two->segments[0], 4, 4, 2);
  PR_ConvertObjectToTnL(two);
  Place(two->segments[0], Translation(0, 0, 0));
  PR_Object* lines = Keep(PR_BuildTestModel("lines", {PR_CubeSpec("wire", 15)}));
  CubeCoordinates(lines->segments[0]);
  SetMaterial(lines->segments[0], 0, 12, 3);
  PR_ConvertObjectToTnL(lines);
  PR_MakeRotationMatrix(&lines->segments[0].worldMatrix, 10, 60, 0);
  lines->segments[0].worldMatrix.m[3][0] = 50;
  lines->segments[0].worldMatrix.m[3][1] = -40;
  lines->segments[0].flags |= PR_SEGMENT_VISIBLE;

  PR_VertexShader* shader =
    MakeShader("SkinShade", kPaletteShader, PR_SHADER_ASSEMBLY, 0, {Slot(0, 28), Slot(4, 29), Slot(8, 25), Slot(9, 25)},
               "D3DFVF_XYZB2\nD3DFVF_DIFFUSE\nD3DFVF_UBYTE4\n");
  const float three = 3, one = 1, yellow[4] = {1, 1, 0, 1};
  memcpy(shader->constants[2].values, &three, 4);
  memcpy(&shader->constants[2].values[1], &one, 4);
  memcpy(shader->constants[3].values, yellow, 16);
  materials[5].vertexShader = shader;
  PR_Object* skinned = Keep(PR_BuildTestModel("skinned", {Quad("quad", -70, -60, -40, -30)}));
  SetMaterial(skinned->segments[0], 0, 4, 5);
  Skin skin({0, 0, 1, 1}, 2);
  PR_Segment bones[2] = {};
  PR_MakeIdentityMatrix(&bones[0].worldMatrix);
  PR_MakeTranslationMatrix(&bones[1].worldMatrix, 20, 10, 0);
  // Set after the other three models are converted, so that they get no skinned format.
  PR_SetSkinningContext(bones, 2, &skin.data);
  PR_ConvertObjectToTnL(skinned);
  Place(skinned->segments[0], Translation(0, 0, 0));

  Frame frame(Device());
  for (PR_Object* m : {cube, two, lines, skinned}) PR_RenderEntityTnL(EntityOf(m));
  frame.Read();
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(-50, 0)), 0xFF8000));
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(25, 35)), 0xFF0080));
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(65, 35)), 0x0080FF));
  // The rectangle ended at x = -40. Bone 1 moves its right corners by (20, 10), to x = -20, which
  // brings x = -30 inside.
  EXPECT_TRUE(Near(frame.At(PR_ScreenPoint(-30, -35)), 0xFFFF00));  // the right corners moved with their bone
  EXPECT_GT(frame.Count(0xFFFFFF), 100);                     // wireframe lines

  // The Frame has ended its scene and released its lock, so the back buffer can be locked again.
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const std::string path = SqProgramFolder() + "\\segment-draw.png";
  EXPECT_TRUE(SavePng(path, locked, 640, 480)) << path;
  back->UnlockRect();
  // Comes last, because the back buffer's contents need not survive being presented.
  Device()->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
