// Shader lists and the vertex-layout texts that model files carry: FVF
// texts, declaration texts in both formats, the built-in declarations and
// the packed bone value of skinned vertices.
#include "PR_ConvertTnL.h"
#include "PR_Error.h"
#include "PR_Shader.h"
#include "PR_TestBoxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {


// Each test starts with an empty box list and with message boxes routed to PR_RecordTestBox, so
// warnings can be asserted on instead of shown. The shader lists are global, so TearDown empties
// them even when a test stops early at a failed ASSERT.
class ShaderTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    PR_TestBoxes().clear();
    // The hook that was in place is kept so TearDown can put it back for tests outside this
    // fixture.
    previous_ = PR_SetMessageBoxHook(PR_RecordTestBox);
  }
  void TearDown() override {
    PR_SetMessageBoxHook(previous_);
    PR_FreeAllVertexShaders();
    PR_FreeAllPixelShaders();
  }
  PR_MessageBoxHook previous_ = nullptr;
};

// Sizes add up per word: null or empty text falls back to position, normal and diffuse, 12 + 12 +
// 4 = 28. For blended positions the size counts one weight fewer than the name says, so XYZB4 with
// UBYTE4 is 12 + 3 * 4 + 4 = 28. EXTRA 8 adds its 8 bytes and also sets bit 0 of the code, giving
// 0x803. Unknown words such as D3DFVF_XYZW change neither result.
TEST_F(ShaderTextTest, FvfTextsGiveTheirCodeAndVertexSize) {
  const struct {
    const char* text;
    uint32_t code;
    int size;
  } cases[] = {
    {nullptr, 0x52, 28},
    {"", 0x52, 28},
    {"D3DFVF_XYZ\nD3DFVF_NORMAL\nD3DFVF_TEX1", 0x112, 32},
    {"D3DFVF_XYZB4\r\nD3DFVF_UBYTE4\r\n", 0x100C, 28},
    {"d3dfvf_xyzb1", 0x6, 12},  // words are upper-cased; one blend value adds no bytes
    {"D3DFVF_XYZB2\nD3DFVF_DIFFUSE\nD3DFVF_UBYTE4", 0x1048, 24},
    {"D3DFVF_XYZ D3DFVF_NORMAL", 0x2, 12},  // only a line's first word counts
    {"D3DFVF_XYZ\nEXTRA 8\nD3DFVF_TEX8", 0x803, 12 + 8 + 64},
    {"D3DFVF_XYZ\nD3DFVF_XYZW\nnonsense\n\n", 0x2, 12},
    {"D3DFVF_PSIZE\nD3DFVF_SPECULAR", 0xA0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // Starting at -1 makes a case fail if the parser leaves the size unwritten.
    int size = -1;
    EXPECT_EQ(PR_ParseFVF(c.text, &size), c.code);
    EXPECT_EQ(size, c.size);
  }
}

// The buffer has one slot more than the element limit, because a full declaration still needs its
// end element.
std::vector<D3DVERTEXELEMENT9> Parse(const char* text) {
  std::vector<D3DVERTEXELEMENT9> out(PR_MAX_DECL_ELEMENTS + 1);
  for (auto& e : out) e = {0xEEEE, 0xEEEE, 0xEE, 0xEE, 0xEE, 0xEE};  // untouched marker
  EXPECT_EQ(PR_ParseVertexDecl(text, out.data()), 0);
  return out;
}

// The 0xEE filler from Parse matches neither field, so this holds only for an end element the
// parser really wrote.
bool IsEnd(const D3DVERTEXELEMENT9& e) { return e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED; }

TEST_F(ShaderTextTest, DeclarationTextsGiveElementsAtRunningOffsets) {
  auto e = Parse(
    "DX_STREAM 0\n"
    "TYPE_FLOAT3 METHOD_DEFAULT USAGE_POSITION 0\n"
    "TYPE_FLOAT2 METHOD_DEFAULT USAGE_TEXCOORD 1\n"
    "DX_STREAM 1\n"
    "type_d3dcolor method_lookup usage_color 0\n"
    "END\n");
  EXPECT_EQ(e[0].Offset, 0);
  EXPECT_EQ(e[0].Type, D3DDECLTYPE_FLOAT3);
  EXPECT_EQ(e[0].Usage, D3DDECLUSAGE_POSITION);
  EXPECT_EQ(e[1].Offset, 12);
  EXPECT_EQ(e[1].Type, D3DDECLTYPE_FLOAT2);
  EXPECT_EQ(e[1].Usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(e[1].UsageIndex, 1);
  // A new stream restarts the offset.
  EXPECT_EQ(e[2].Stream, 1);
  EXPECT_EQ(e[2].Offset, 0);
  EXPECT_EQ(e[2].Type, D3DDECLTYPE_D3DCOLOR);
  EXPECT_EQ(e[2].Method, D3DDECLMETHOD_LOOKUP);
  EXPECT_EQ(e[2].Usage, D3DDECLUSAGE_COLOR);
  EXPECT_TRUE(IsEnd(e[3]));
  EXPECT_TRUE(PR_TestBoxes().empty());
}

// A line is dropped whole if its type, method or usage is unknown or missing. Dropped lines must
// not advance the offset either: the last element lands at 12, right after the first FLOAT3.
TEST_F(ShaderTextTest, DeclarationLinesWithUnknownWordsAddNothing) {
  auto e = Parse(
    "DX_STREAM 0\n"
    "TYPE_FLOAT3 METHOD_DEFAULT USAGE_POSITION 0\n"
    "TYPE_FLOAT5 METHOD_DEFAULT USAGE_NORMAL 0\n"
    "TYPE_FLOAT3 METHOD_SIDEWAYS USAGE_NORMAL 0\n"
    "TYPE_FLOAT3 METHOD_DEFAULT USAGE_ELBOW 0\n"
    "TYPE_FLOAT3 METHOD_DEFAULT\n"
    "TYPE_FLOAT16_4 METHOD_LOOKUPPRESAMPLED USAGE_SAMPLE 3\n"
    "END\n");
  EXPECT_EQ(e[1].Offset, 12);
  EXPECT_EQ(e[1].Type, D3DDECLTYPE_FLOAT16_4);
  EXPECT_EQ(e[1].Method, D3DDECLMETHOD_LOOKUPPRESAMPLED);
  EXPECT_EQ(e[1].Usage, D3DDECLUSAGE_SAMPLE);
  EXPECT_EQ(e[1].UsageIndex, 3);
  EXPECT_TRUE(IsEnd(e[2]));
}

TEST_F(ShaderTextTest, DeclarationTextsStopAtSixtyFourElementsAndAlwaysEnd) {
  std::string text = "DX_STREAM 0\n";
  for (int i = 0; i < 80; ++i) text += "TYPE_FLOAT1 METHOD_DEFAULT USAGE_TEXCOORD 0\n";  // and no END
  auto e = Parse(text.c_str());
  EXPECT_EQ(e[63].Offset, 63 * 4);
  EXPECT_TRUE(IsEnd(e[64]));
}

// The unknown FLOAT9 line takes no space, so the offsets run 0, 0 + 12 = 12, then 12 + 4 = 16.
// Register numbers 0, 3 and 7 do not affect the packing.
TEST_F(ShaderTextTest, OlderDeclarationsAreReadAfterAWarningBox) {
  auto e = Parse("STREAM 0\nREG 0 FLOAT3\nREG 3 D3DCOLOR\nREG 4 FLOAT9\nREG 7 FLOAT2\nEND\n");
  // This has to be an ASSERT, since the next lines index the first box.
  ASSERT_EQ(PR_TestBoxes().size(), 1u);
  EXPECT_EQ(PR_TestBoxes()[0].text, "Using DX8 or invalid declaration!");
  EXPECT_EQ(PR_TestBoxes()[0].caption, "Vertex Declaration");
  const struct {
    int offset;
    int type;
  } expected[] = {{0, D3DDECLTYPE_FLOAT3}, {12, D3DDECLTYPE_D3DCOLOR}, {16, D3DDECLTYPE_FLOAT2}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e[i].Offset, expected[i].offset) << i;
    EXPECT_EQ(e[i].Type, expected[i].type) << i;
    EXPECT_EQ(e[i].Usage, 0) << i;
  }
  EXPECT_TRUE(IsEnd(e[3]));
}

TEST_F(ShaderTextTest, BuiltInDeclarationsCoverOneToEightSets) {
  EXPECT_EQ(PR_GetDefaultVertexDeclaration(0), nullptr);
  EXPECT_EQ(PR_GetDefaultVertexDeclaration(9), nullptr);
  // With 0x18 there are eight sets and a FLOAT3 colour at 24, so the sets start at 24 + 12 = 36
  // and take 8 bytes each. Three leading elements plus eight sets put the end at index 11.
  const D3DVERTEXELEMENT9* e = PR_GetDefaultVertexDeclaration(0x18);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[2].Offset, 24);
  EXPECT_EQ(e[2].Type, D3DDECLTYPE_FLOAT3);
  EXPECT_EQ(e[2].Usage, D3DDECLUSAGE_COLOR);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(e[3 + k].Offset, 36 + 8 * k);
    EXPECT_EQ(e[3 + k].UsageIndex, k);
  }
  EXPECT_TRUE(IsEnd(e[11]));
  EXPECT_TRUE(IsEnd(PR_GetDefaultVertexDeclaration(1)[4]));
}

TEST_F(ShaderTextTest, ShadersAreFoundByNameWhateverTheCase) {
  PR_VertexShader* a = PR_AllocVertexShader();
  PR_VertexShader* b = PR_AllocVertexShader();
  strcpy(a->name, "SkinShade");
  strcpy(b->name, "A_Name_Of_Exactly_31_Characters");
  PR_PixelShader* p = PR_AllocPixelShader();
  strcpy(p->name, "Glow");
  // New shaders are appended, so the first one allocated stays at the head until it is freed.
  EXPECT_EQ(PR_GetVertexShaderList(), a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(PR_FindVertexShader("skinshade"), a);
  EXPECT_EQ(PR_FindVertexShader("SKINSHADE"), a);
  EXPECT_EQ(PR_FindVertexShader("SkinShad"), nullptr);
  EXPECT_EQ(PR_FindVertexShader("a_name_of_exactly_31_characters but longer"), b);  // 31 characters count
  EXPECT_EQ(PR_FindVertexShader(nullptr), nullptr);
  EXPECT_EQ(PR_FindPixelShader("GLOW"), p);
  EXPECT_EQ(PR_FindPixelShader("SkinShade"), nullptr);
  PR_FreeVertexShader(a);
  EXPECT_EQ(PR_GetVertexShaderList(), b);
  PR_FreeAllVertexShaders();
  PR_FreeAllPixelShaders();
  EXPECT_EQ(PR_GetVertexShaderList(), nullptr);
  EXPECT_EQ(PR_GetPixelShaderList(), nullptr);
}

// Each used slot holds its bone number plus 4. Slots 0, 1 and 2 go to bits 16, 8 and 0, and slot 3
// to bit 24, so bones 1 and 2 give 0x00050600. In the last case 252 + 4 wraps to 0 without
// carrying into the neighbouring byte, and 27 + 4 gives 0x1F.
TEST(PackedBoneIndex, SlotsBeyondTheInfluencesAreZero) {
  const struct {
    int count;
    int bones[4];
    uint32_t packed;
  } cases[] = {
    {0, {1, 2, 3, 4}, 0},  // a vertex without skin data
    {1, {0, 9, 9, 9}, 0x00040000},
    {2, {1, 2, 9, 9}, 0x00050600},
    {4, {0, 1, 2, 3}, 0x07040506},
    {4, {252, 27, 0, 1}, 0x05001F04},  // each byte modulo 256
  };
  for (const auto& c : cases) {
    PR_WorkVertex v = {};
    v.influenceCount = c.count;
    // The copy length comes from the destination, so v.bones must keep the layout of four ints.
    memcpy(v.bones, c.bones, sizeof v.bones);
    EXPECT_EQ(MakePackedBoneIndex(&v), c.packed) << c.count;
  }
}

}  // namespace
