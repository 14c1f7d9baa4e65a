// Material application on the engine's device: the states of every blend
// type, switch and depth flag read back from the device, the two shadow
// passes, and a frame whose pixels show what blend-type changes draw.
#include "GrDeviceFixture.h"
#include "R0GrViewport.h"
#include "R0MaterialApply.h"
#include "R0ShadowMap.h"

#include <cstring>

namespace {

constexpr DWORD K = 0x77;  // the value every checked state starts from: "unchanged"

R0Material Material(uint32_t typeWord) {
  R0Material m;
  memset(&m, 0, sizeof m);
  m.typeWord = typeWord;
  for (float& c : m.color) c = 255;
  m.shadeMode = D3DSHADE_GOURAUD;
  m.alphaRef = 0x40;
  return m;
}

class MaterialApplyTest : public GrDeviceFixture {
protected:
  void SetUp() override {
    GrDeviceFixture::SetUp();
    R0ShadowMapReset();
    R0MaterialApplyReset();
  }
  void TearDown() override {
    PR_GetSettings()->fogEnable = 0;
    R0ShadowMapEndReceivers();
    R0GrSystemSetDefaultRenderStates();
  }
  static DWORD State(D3DRENDERSTATETYPE state) {
    DWORD value = 0xBAD;
    Device()->GetRenderState(state, &value);
    return value;
  }
  static DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0xBAD;
    Device()->GetTextureStageState(stage, state, &value);
    return value;
  }
};

struct Expected {
  const char* what;
  uint32_t typeWord;
  uint32_t translucent, vertexColor, lit;
  uint8_t twoSided;
  DWORD cull, fog, lighting, shade, zEnable, zWrite, zFunc, blend, src, dest, alphaTest, alphaRef, colorVertex,
      diffuseSource, emissiveSource;
};

const D3DRENDERSTATETYPE kStates[] = {
    D3DRS_CULLMODE, D3DRS_FOGENABLE, D3DRS_LIGHTING, D3DRS_SHADEMODE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE,
    D3DRS_ZFUNC, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAREF,
    D3DRS_COLORVERTEX, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE,
};

TEST_F(MaterialApplyTest, EveryBlendTypeSetsTheStatesItAsksFor) {
  PR_GetSettings()->fogEnable = 1;  // the viewport has fog
  const DWORD M = D3DMCS_MATERIAL, C = D3DMCS_COLOR1;
  const DWORD SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, ONE = D3DBLEND_ONE;
  const DWORD ZERO = D3DBLEND_ZERO, SC = D3DBLEND_SRCCOLOR, LE = D3DCMP_LESSEQUAL, AL = D3DCMP_ALWAYS;
  // clang-format off
  const Expected cases[] = {
    // what                  type  T  V lit 2s cull fog lit shd zen zwr zfn bln src  dst  at  ref   cv dif emi
    {"lines, lit",             2,     0, 1, 1, 0, 3, 0, 1, 1, 1, 1, LE, 0, K,   K,   K, K,    1, C, M},
    {"lines, flags",   0xA02,     0, 0, 0, 1, 1, 0, 0, 1, 1, 0, AL, 0, K,   K,   K, K,    0, M, M},
    {"3 translucent",          3,     1, 0, 0, 0, 3, 1, 1, 2, 1, 1, LE, 1, SA,  ISA, 0, K,    0, M, M},
    {"3 opaque",               3,     0, 0, 0, 0, 3, 1, 1, 2, 1, 1, LE, 0, K,   K,   K, K,    0, M, M},
    {"4 vertex colour",        4,     1, 1, 0, 0, 3, 1, 0, 2, 1, 1, LE, 1, SA,  ISA, 1, 0x40, 1, M, C},
    {"4 opaque",               4,     0, 0, 0, 0, 3, 1, 1, 2, 1, 1, LE, 0, K,   K,   0, K,    0, M, M},
    {"5 translucent",          5,     1, 0, 0, 0, 3, 0, 0, 2, 1, 1, LE, 1, SA,  ISA, 1, 0x40, 0, M, M},
    {"6 adds",                 6,     0, 0, 0, 0, 3, 1, 1, 2, 1, 1, LE, 1, SA,  ONE, K, K,    0, M, M},
    {"7 multiplies",       0x807,     0, 0, 0, 0, 3, 1, 1, 2, 1, 1, AL, 1, ZERO, SC, K, K,    0, M, M},
    {"8 second pass",          8,     0, 1, 0, 0, 3, 1, K, K, K, K, K,  K, K,   K,   K, K,    1, C, M},
    {"9 faded, flags ignored", 0x209, 1, 1, 0, 0, 3, 0, 1, 1, 1, 1, LE, 1, ZERO, SC, 0, K,    0, M, M},
    {"layered 1",        0x10001,     1, 0, 0, 0, 3, 1, 0, 2, 1, 1, LE, 0, K,   K,   0, K,    0, M, M},
    {"layered 2",        0x10002,     0, 0, 0, 0, 3, 0, 0, 2, 1, 0, LE, 1, ONE, ONE, 0, K,    0, M, M},
    {"screen quads",     0x10004,     0, 1, 0, 0, 3, 0, 0, 1, 0, K, K,  1, SA,  ISA, 0, K,    1, C, M},
    {"vertex emissive",  0x10005,     0, 0, 0, 0, 3, 1, 0, 1, 1, 0, LE, 1, SA,  ISA, 0, K,    1, M, C},
    {"left alone",       0x10006,     1, 1, 1, 1, 1, K, K, K, K, K, K,  K, K,   K,   K, K,    K, K, K},
    {"other, translucent", 0x801,     1, 0, 0, 0, 3, 1, 1, 2, 1, 1, AL, 1, SA,  ISA, 1, 0x40, 0, M, M},
    {"other, no writes", 0x10203,     0, 0, 0, 0, 3, 1, 1, 2, 1, 0, LE, 0, K,   K,   0, K,    0, M, M},
  };
  // clang-format on
  for (const Expected& e : cases) {
    for (D3DRENDERSTATETYPE state : kStates) PR_SetRenderState(state, K);
    R0Material m = Material(e.typeWord);
    m.translucent = e.translucent, m.vertexColor = e.vertexColor, m.lit = e.lit, m.twoSided = e.twoSided;
    ASSERT_EQ(R0MaterialApply(&m), 0) << e.what;
    const DWORD want[] = {e.cull, e.fog, e.lighting, e.shade, e.zEnable, e.zWrite, e.zFunc, e.blend,
                          e.src, e.dest, e.alphaTest, e.alphaRef, e.colorVertex, e.diffuseSource, e.emissiveSource};
    for (size_t i = 0; i < sizeof kStates / sizeof kStates[0]; ++i)
      EXPECT_EQ(State(kStates[i]), want[i]) << e.what << ", state " << kStates[i];
    EXPECT_EQ(R0MaterialGetLastApplied(), &m);
  }

  // Stage set-ups: the layered darkening by the complement of layer 1, the
  // single textured stage.
  R0Material layered = Material(0x10001);
  R0MaterialApply(&layered);
  EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE | D3DTA_COMPLEMENT));
  EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 1u);
  EXPECT_EQ(StageState(2, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  R0Material textured = Material(1);
  textured.stageTexture[0] = 1;
  R0MaterialApply(&textured);
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));

  // A record's own shade mode reaches the device; one that names none (0)
  // must not hand the device an invalid value.
  const DWORD shades[][2] = {{D3DSHADE_FLAT, D3DSHADE_FLAT}, {0, D3DSHADE_GOURAUD}, {9, D3DSHADE_GOURAUD}};
  for (const auto& s : shades) {
    R0Material plain = Material(1);
    plain.shadeMode = s[0];
    R0MaterialApply(&plain);
    EXPECT_EQ(State(D3DRS_SHADEMODE), s[1]) << "shade mode " << s[0];
  }
}

TEST_F(MaterialApplyTest, DepthFlagsActOnlyAgainstTheirDefault) {
  struct Case {
    int fallback;
    uint32_t word;
    int write, func;
  };
  const Case cases[] = {
      {1, 0x000, 1, 4}, {1, 0x200, 0, 4}, {1, 0x800, 1, 8}, {1, 0x500, 1, 4},
      {0, 0x000, 0, 0}, {0, 0x100, 1, 0}, {0, 0x400, 0, 4}, {0, 0xA00, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(R0MaterialDepthWrite(c.fallback, c.word), c.write) << std::hex << c.word;
    EXPECT_EQ(R0MaterialDepthFunc(c.fallback ? 4 : 0, c.word), c.func) << std::hex << c.word;
  }
}

TEST_F(MaterialApplyTest, ShadowPassesReplaceEveryMaterialAndAmbientComesBack) {
  const float ambient[4] = {0.25f, 0.5f, 0.75f, 1};
  R0GrViewportSetAmbient(DefaultViewport(), ambient);
  const DWORD sceneAmbient = R0GrPackColor(ambient);

  R0ShadowMapBeginCasters();  // without a shadow map only the pass changes
  ASSERT_EQ(R0ShadowMapGetPass(), 1);
  R0Material left = Material(3);
  left.noShadow = 1;
  left.twoSided = 1;
  PR_SetRenderState(D3DRS_LIGHTING, K);
  EXPECT_EQ(R0MaterialApply(&left), 1);
  EXPECT_EQ(State(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));  // set before it was left out
  EXPECT_EQ(State(D3DRS_LIGHTING), K);
  R0Material caster = Material(0x10001);
  EXPECT_EQ(R0MaterialApply(&caster), 0);
  const float shadow[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(State(D3DRS_AMBIENT), R0GrPackColor(shadow));
  EXPECT_EQ(State(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(State(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), DWORD(D3DTA_DIFFUSE));
  EXPECT_EQ(R0MaterialGetAmbientMarker(), 1);
  R0ShadowMapEndCasters();

  R0ShadowMapBeginReceivers();
  EXPECT_EQ(R0MaterialApply(&left), 1);
  R0Material receiver = Material(4);
  EXPECT_EQ(R0MaterialApply(&receiver), 0);
  EXPECT_EQ(State(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(State(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(State(D3DRS_SRCBLEND), DWORD(D3DBLEND_ZERO));
  EXPECT_EQ(State(D3DRS_DESTBLEND), DWORD(D3DBLEND_SRCCOLOR));
  EXPECT_EQ(StageState(0, D3DTSS_TEXCOORDINDEX), DWORD(D3DTSS_TCI_CAMERASPACEPOSITION));
  EXPECT_EQ(StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT4 | D3DTTFF_PROJECTED));
  DWORD address = 0;
  Device()->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
  EXPECT_EQ(address, DWORD(D3DTADDRESS_CLAMP));
  EXPECT_EQ(R0MaterialGetAmbientMarker(), 2);
  EXPECT_EQ(R0MaterialGetLastApplied(), nullptr);  // the passes are not the scene's materials
  R0ShadowMapEndReceivers();

  // A material that leaves every other state alone still puts the scene's
  // ambient back.
  PR_SetRenderState(D3DRS_AMBIENT, 0x12345678);
  R0Material untouched = Material(0x10006);
  EXPECT_EQ(R0MaterialApply(&untouched), 0);
  EXPECT_EQ(State(D3DRS_AMBIENT), sceneAmbient);
  EXPECT_EQ(R0MaterialGetAmbientMarker(), 0);
  PR_SetRenderState(D3DRS_AMBIENT, 0x12345678);
  R0MaterialApply(&untouched);
  EXPECT_EQ(State(D3DRS_AMBIENT), 0x12345678u);  // only once

  // The faded look: ambient is the faded tint, half grey until the default
  // tint is set, which sets it too; screen quads start white.
  R0Material faded = Material(9);
  R0MaterialApply(&faded);
  const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f}, white[4] = {1, 1, 1, 1}, tint[4] = {0.25f, 0.5f, 0.75f, 1};
  EXPECT_EQ(State(D3DRS_AMBIENT), R0GrPackColor(half));
  EXPECT_EQ(R0GrPackColor(R0GrGetDefaultTint()), R0GrPackColor(white));
  R0GrSetDefaultTint(tint);
  R0MaterialApply(&faded);
  EXPECT_EQ(State(D3DRS_AMBIENT), R0GrPackColor(tint));
  EXPECT_EQ(R0GrPackColor(R0GrGetDefaultTint()), R0GrPackColor(tint));
  R0GrSetDefaultTint(white);
  const float none[4] = {0, 0, 0, 1};
  R0GrViewportSetAmbient(DefaultViewport(), none);
}

struct QuadVertex {
  float x, y, z;
};

// A quad in the plane z = 0 from (x1, y1) to (x2, y2), drawn with the
// material as the segment drawing would.
void DrawQuad(const R0Material& m, float x1, float y1, float x2, float y2) {
  R0MaterialApply(&m);
  const QuadVertex v[4] = {{x1, y1, 0}, {x1, y2, 0}, {x2, y1, 0}, {x2, y2, 0}};
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  device->SetVertexShader(nullptr);
  device->SetFVF(D3DFVF_XYZ);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
}

TEST_F(MaterialApplyTest, BlendTypeChangesDrawWhatTheyShould) {
  R0GrViewport* v = DefaultViewport();
  const R0GrMatrix43 camera = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -10}};
  R0GrViewportSetCameraMatrix(v, &camera);
  R0GrViewportSetFOV(v, 1.0f, 0.75f);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  R0GrBeginRender();
  const float black[4] = {0, 0, 0, 1};
  R0GrClear(3, black);
  R0GrMatrix43 identity;
  R0GrMatrixIdentity(&identity);
  R0GrSetWorldMatrix(&identity);

  // Opaque red through the emissive colour of type 4, two-sided.
  R0Material red = Material(4);
  red.color[1] = red.color[2] = 0;
  red.twoSided = 1;
  DrawQuad(red, -3, -2, 3, 2);
  // Half-transparent blue over the right half.
  R0Material blue = Material(4);
  blue.color[0] = blue.color[1] = 0;
  blue.color[3] = 127.5f;
  blue.translucent = 1;
  blue.alphaRef = 0;
  blue.twoSided = 1;
  DrawQuad(blue, 0, -2, 3, 2);
  // Type 7 multiplies what is there by its lit colour: a grey ambient.
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  R0GrViewportSetAmbient(v, grey);
  R0Material shade = Material(7);
  shade.twoSided = 1;
  DrawQuad(shade, -3, -2, 0, 0);
  R0GrEndScene();

  struct Probe {
    UtVector3D at;
    uint32_t colour;
  };
  const Probe probes[] = {
      {{-1.5f, 1, 0}, 0xFF0000},   // red
      {{1.5f, 1, 0}, 0x7F0080},    // red under half blue
      {{-1.5f, -1, 0}, 0x7F0000},  // red times grey
      {{4, 0, 0}, 0x000000},       // the cleared background
  };
  for (const Probe& p : probes) {
    int x = 0, y = 0;
    ASSERT_EQ(R0GrViewportWorldToScreen(v, &p.at, &x, &y, nullptr), 0);
    const uint32_t pixel = Pixel(x, y);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(pixel >> shift & 0xFF), int(p.colour >> shift & 0xFF), 3)
          << std::hex << pixel << " for " << p.colour;
  }
  EXPECT_TRUE(SaveFrame("graphics-materials.png"));
  R0GrPresent();
  R0GrViewportSetAmbient(v, black);
  R0GrMatrixIdentity(&identity);
  R0GrViewportSetCameraMatrix(v, &identity);
}

}  // namespace
