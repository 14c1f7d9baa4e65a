// The shadow map on the engine's device: its settings and bounds, the
// matrix operations of its projection, creation and its failures, the
// white rim of the texture, the texture matrix, and a caster that darkens
// the receiver below it in a frame read back from the back buffer.
#include "GrDeviceFixture.h"
#include "R0D3DRenderTarget.h"
#include "R0GrViewport.h"
#include "R0MaterialApply.h"
#include "R0ShadowMap.h"
#include "R0ShadowMapMatrix.h"

#include <cmath>
#include <cstring>

namespace {

// Runs the shadow map from its settings to a finished frame. Its state and the renderer's are
// global, so the fixture resets the map around each test. The drawing tests follow the order the
// map is used in: create it, draw casters between BeginCasters and EndCasters, then draw receivers
// between BeginReceivers and EndReceivers. Results are judged by numbers read back, either from
// the shadow texture through a system memory copy or from the back buffer at projected world
// points. The matrix test needs none of that order.
class ShadowMapTest : public GrDeviceFixture {
protected:
  void SetUp() override {
    GrDeviceFixture::SetUp();
    R0ShadowMapReset();
  }
  // GoogleTest calls this even when a fatal assertion ends a test early, so the disable flag, the
  // moved camera and the changed sampler or render states are put back here and not at the end of
  // each test.
  void TearDown() override {
    R0ShadowMapReset();
    g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_DISABLE_SHADOWS);
    R0GrMatrix43 identity;
    R0GrMatrixIdentity(&identity);
    R0GrViewportSetCameraMatrix(DefaultViewport(), &identity);
    R0GrSystemSetDefaultRenderStates();
  }
};

void ExpectVector(const UtVector3D& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(ShadowMapTest, SettingsPlaceTheAreaAheadOfTheViewer) {
  EXPECT_EQ(R0ShadowMapGetPass(), 0);
  EXPECT_EQ(R0ShadowMapGetCutoff(), -9999.0f);
  float colour[4];
  R0ShadowMapGetColor(colour);
  EXPECT_EQ(colour[3], 0.5f);
  R0GrMatrix43 viewer;
  R0GrMatrixIdentity(&viewer);  // at the origin, looking along +z
  R0ShadowMapPlaceCamera(&viewer);
  UtVector3D min, max;
  R0ShadowMapGetBounds(&min, &max);
  // The area is a cube with an edge of 100 whose centre lies 20 ahead of the viewer: z runs from
  // 20 - 50 = -30 to 20 + 50 = 70.
  ExpectVector(min, -50, -50, -30);
  ExpectVector(max, 50, 50, 70);

  // The rows are right, up, at and position. The expected vector lies along the third row, and the
  // position (4, 5, 6) leaves no trace in it.
  R0GrMatrix43 light = {{1, 0, 0}, {0, 0, 1}, {0, -2, 0}, {4, 5, 6}};
  R0ShadowMapSetLight(&light);
  ExpectVector(*R0ShadowMapGetLightVector(), 0, -200, 0);
  light.at = {0, 0, 0};  // too short to have a direction: kept
  R0ShadowMapSetLight(&light);
  ExpectVector(*R0ShadowMapGetLightVector(), 0, 0, 0);
  R0ShadowMapSetAreaSize(50);
  EXPECT_FLOAT_EQ(R0ShadowMapGetFieldOfView(), asinf(0.25f));
}

TEST_F(ShadowMapTest, AffineInverseOrthoAndProduct) {
  // The rows have lengths 1, 2 and 4 and the fourth holds a translation. A plain transpose would
  // pass for the inverse of a pure rotation, but here it would leave 1, 4 and 16 on the diagonal.
  PR_Matrix m = {{{0, 1, 0, 0}, {-2, 0, 0, 0}, {0, 0, 4, 0}, {3, 5, 7, 1}}}, inverse, product;
  ASSERT_EQ(R0MatrixInvertAffine(&inverse, &m), S_OK);
  R0MatrixMultiply44(&product, &m, &inverse);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1 : 0, 1e-6) << r << "," << c;

  PR_Matrix projective = m, untouched;
  // An affine matrix has 0, 0, 0, 1 in its last column. An entry of 0.01 there is refused, while
  // 0.0005 further down is accepted.
  projective.m[2][3] = 0.01f;  // beyond the tolerance
  // A recognisable byte pattern, so that the comparison shows any write to the output of a refused
  // call.
  memset(&untouched, 0x5A, sizeof untouched);
  PR_Matrix out = untouched;
  EXPECT_EQ(R0MatrixInvertAffine(&out, &projective), E_INVALIDARG);
  EXPECT_EQ(memcmp(&out, &untouched, sizeof out), 0);
  projective.m[2][3] = 0.0005f;  // within it
  EXPECT_EQ(R0MatrixInvertAffine(&out, &projective), S_OK);

  // The second row is twice the first, so the determinant is 0. The call still reports S_OK and
  // hands back the identity, dropping the translation of 9, so a caller cannot tell this case by
  // the return value.
  PR_Matrix singular = {{{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {9, 9, 9, 1}}};
  ASSERT_EQ(R0MatrixInvertAffine(&out, &singular), S_OK);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.m[r][c], r == c ? 1.0f : 0.0f);

  // The scales are 2 / width and 2 / height: 2 / 100 = 0.02 and 2 / 50 = 0.04. The zero in the
  // third diagonal entry means that depth does not scale through.
  R0MatrixOrtho(&out, -50, 50, -25, 25);
  EXPECT_EQ(out.m[0][0], 0.02f);
  EXPECT_EQ(out.m[1][1], 0.04f);
  EXPECT_EQ(out.m[2][2], 0.0f);
  EXPECT_EQ(out.m[3][3], 1.0f);
  // The output is also both inputs. Row 0 times column 0 gives 0 x 0 + 1 x -2 = -2.
  R0MatrixMultiply44(&m, &m, &m);  // in place
  EXPECT_EQ(m.m[0][0], -2.0f);
}

TEST_F(ShadowMapTest, CreationFailsWholeAndDestroyingNothingSaysSo) {
  EXPECT_EQ(R0ShadowMapDestroy(), 1);
  g_R0SystemConfig.flags |= R0_CONFIG_DISABLE_SHADOWS;
  EXPECT_EQ(R0ShadowMapCreate(64), -1);
  g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_DISABLE_SHADOWS);
  // A global that TearDown does not restore, so it is put back before the next assertion can end
  // the test.
  const uint8_t projected = g_R0GrMemoryInfo.projectedTextures;
  g_R0GrMemoryInfo.projectedTextures = 0;
  EXPECT_EQ(R0ShadowMapCreate(64), -1);
  g_R0GrMemoryInfo.projectedTextures = projected;
  ASSERT_TRUE(projected) << "the device has no projected textures";

  // No slot left for the texture: nothing is kept.
  std::vector<int> taken;
  // Takes slots until a creation returns a negative number. Each filler gets its own name from the
  // count so far: filler0, filler1 and so on.
  for (int slot; (slot = R0D3DCreateSlotTarget(8, 8, 0, ("filler" + std::to_string(taken.size())).c_str(), false)) >= 0;)
    taken.push_back(slot);
  EXPECT_EQ(R0ShadowMapCreate(64), -1);
  // No camera, no texture and a destroy that answers 1 together show that a creation that stops
  // half way takes back what it had made.
  EXPECT_EQ(R0ShadowMapGetCamera(), nullptr);
  EXPECT_EQ(R0ShadowMapGetTexture(), 0u);
  EXPECT_EQ(R0ShadowMapDestroy(), 1);
  // The slots must be free again, or the creation below would be refused too.
  for (int slot : taken) R0D3DFreeSlot(slot, true);

  ASSERT_EQ(R0ShadowMapCreate(1024), 0);
  const PR_Viewport* casters = R0ShadowMapGetViewport();
  // The casters' viewport keeps clear of the edges: it starts at 2 and ends at size - 4, here 1024
  // - 4 = 1020. The rim test shows that the end is inclusive.
  EXPECT_EQ(casters->x1, 2);
  EXPECT_EQ(casters->y1, 2);
  EXPECT_EQ(casters->x2, 1020);
  EXPECT_EQ(casters->y2, 1020);
  EXPECT_EQ(R0ShadowMapGetCamera()->mode, 0x11);
  EXPECT_EQ(R0ShadowMapGetCamera()->ortho[1], 50.0f);
  EXPECT_NE(R0ShadowMapGetTexture(), 0u);
  EXPECT_EQ(R0TextureGetWidth(R0ShadowMapGetTexture()), 1024u);
  EXPECT_EQ(R0ShadowMapDestroy(), 0);
  EXPECT_EQ(R0ShadowMapGetTexture(), 0u);
}

// Must match D3DFVF_XYZ: three floats without padding, 12 bytes, which is also the stride handed
// to DrawPrimitiveUP.
struct Vertex {
  float x, y, z;
};

// A square of the plane y = height, drawn with the material.
void DrawSquare(const R0Material& m, float half, float height) {
  R0MaterialApply(&m);
  // Strip order: both corners of the -x side, then both of the +x side, so the two triangles share
  // the diagonal and fill the square.
  const Vertex v[4] = {{-half, height, -half}, {-half, height, half}, {half, height, -half}, {half, height, half}};
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  // Without a vertex shader the fixed pipeline transforms the corners by the matrices set on the
  // device, so the same call serves the caster pass, the receiver pass and plain drawing.
  device->SetVertexShader(nullptr);
  device->SetFVF(D3DFVF_XYZ);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
}

// Zeroes the whole material first, so that fields not set here hold no stack contents. Colours run
// from 0 to 255, and two sides keep the winding of the square from culling it.
R0Material Emissive(float grey) {
  R0Material m;
  memset(&m, 0, sizeof m);
  m.typeWord = 4;
  m.color[0] = m.color[1] = m.color[2] = grey;
  m.color[3] = 255;
  m.twoSided = 1;
  return m;
}

// The shadow texture's pixels as 0xRRGGBB, read back through system memory.
std::vector<uint32_t> TexturePixels(int size) {
  std::vector<uint32_t> pixels;
  IDirect3DTexture9* texture = R0TextureGetD3DTexture(R0ShadowMapGetTexture());
  IDirect3DSurface9 *level = nullptr, *copy = nullptr;
  D3DSURFACE_DESC desc;
  // Failures return an empty vector, which the caller's size check catches.
  if (!texture || texture->GetSurfaceLevel(0, &level) != D3D_OK) return pixels;
  level->GetDesc(&desc);
  D3DLOCKED_RECT locked;
  // GetRenderTargetData copies only into a system memory surface of the same size and format, so
  // size must be the texture's edge and the format comes from its description.
  if (PR_GetHardwareState()->device->CreateOffscreenPlainSurface(size, size, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                                 nullptr) == D3D_OK &&
      PR_GetHardwareState()->device->GetRenderTargetData(level, copy) == D3D_OK &&
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) pixels.push_back(PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF);
    copy->UnlockRect();
  }
  // The copy may never have been created; the level is certain to exist by now.
  if (copy) copy->Release();
  level->Release();
  return pixels;
}

TEST_F(ShadowMapTest, CastersFillTheTextureInsideItsWhiteRim) {
  ASSERT_EQ(R0ShadowMapCreate(32), 0);
  R0MaterialApplyReset();
  R0ShadowMapBeginCasters();
  DrawSquare(Emissive(255), 500, 0);  // covers the whole area
  R0ShadowMapEndCasters();
  const std::vector<uint32_t> pixels = TexturePixels(32);
  // Must stop the test here, because the lookup below indexes without a bounds check.
  ASSERT_EQ(pixels.size(), 32u * 32);
  auto at = [&](int x, int y) { return pixels[size_t(y) * 32 + size_t(x)]; };
  const uint32_t shadow = 0x7F7F7F;
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  // The probes straddle the rim: column 1 is white and 2 is shadow, column 28 = 32 - 4 is still
  // shadow and 29 is white. The caster itself is white, so the grey inside comes from the caster
  // pass.
  const Probe probes[] = {{0, 0, 0xFFFFFF}, {1, 16, 0xFFFFFF}, {2, 2, shadow},       {16, 16, shadow},
                          {28, 28, shadow}, {29, 16, 0xFFFFFF}, {16, 31, 0xFFFFFF}, {31, 31, 0xFFFFFF}};
  for (const Probe& p : probes)
    EXPECT_NEAR(int(at(p.x, p.y) & 0xFF), int(p.colour & 0xFF), 1) << p.x << "," << p.y << " " << std::hex
                                                                     << at(p.x, p.y);
}

// Where the texture matrix takes a world point seen by the viewing camera.
void TextureCoordinates(const D3DMATRIX& view, const D3DMATRIX& texture, const UtVector3D& p, float* u, float* v) {
  float c[4], t[4];
  const float in[4] = {p.x, p.y, p.z, 1};
  // Row vector times matrix. The point's w is 1, so the fourth row is added as it stands.
  for (int k = 0; k < 4; ++k) c[k] = in[0] * view.m[0][k] + in[1] * view.m[1][k] + in[2] * view.m[2][k] + view.m[3][k];
  for (int k = 0; k < 4; ++k)
    t[k] = c[0] * texture.m[0][k] + c[1] * texture.m[1][k] + c[2] * texture.m[2][k] + c[3] * texture.m[3][k];
  *u = t[0] / t[3];
  *v = t[1] / t[3];
}

TEST_F(ShadowMapTest, ACasterDarkensTheReceiverBelowIt) {
  R0GrViewport* v = DefaultViewport();
  const float s = 0.70710678f;
  // Pitched down by 45 degrees from (0, 12, -12), so the line of sight passes through the origin.
  const R0GrMatrix43 camera = {{1, 0, 0}, {0, s, s}, {0, -s, s}, {0, 12, -12}};
  R0GrViewportSetCameraMatrix(v, &camera);
  R0GrViewportSetFOV(v, 1.0f, 0.75f);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  ASSERT_EQ(R0ShadowMapCreate(256), 0);
  const R0GrMatrix43 light = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 50, 0}};
  R0ShadowMapSetLight(&light);
  R0GrMatrix43 identity;
  R0GrMatrixIdentity(&identity);
  R0GrSetWorldMatrix(&identity);
  D3DMATRIX view;
  // Read before the caster pass, which draws with a camera of its own.
  Device()->GetTransform(D3DTS_VIEW, &view);

  const R0Material caster = Emissive(40), receiver = Emissive(200);
  R0ShadowMapBeginCasters();
  D3DMATRIX texture;
  Device()->GetTransform(D3DTS_TEXTURE0, &texture);
  DrawSquare(caster, 2, 3);
  R0ShadowMapEndCasters();

  // The focus lands in the middle of the texture; a quarter of the area's
  // edge away along x or z is a quarter of the texture away.
  UtVector3D min, max;
  R0ShadowMapGetBounds(&min, &max);
  const UtVector3D focus = {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
  // The focus is 20 along the line of sight, about (0, -2.14, 2.14).
  ExpectVector(focus, 0, 12 - 20 * s, -12 + 20 * s);
  float u, w;
  TextureCoordinates(view, texture, focus, &u, &w);
  EXPECT_NEAR(u, 0.5f, 1e-4);
  EXPECT_NEAR(w, 0.5f, 1e-4);
  // Only the distance from the middle is compared, which leaves open the texture axis and sign
  // that x and z map to.
  for (const UtVector3D& p : {UtVector3D{focus.x + 25, focus.y, focus.z}, UtVector3D{focus.x, focus.y, focus.z - 25}}) {
    TextureCoordinates(view, texture, p, &u, &w);
    EXPECT_NEAR(hypotf(u - 0.5f, w - 0.5f), 0.25f, 1e-4) << u << "," << w;
  }

  R0GrBeginRender();
  const float black[4] = {0, 0, 0, 1};
  R0GrClear(3, black);
  // The receiver is drawn plain here and again in the receiver pass, where the shadow must show.
  // The caster drawn between them must keep its own grey.
  DrawSquare(receiver, 6, 0);
  DrawSquare(caster, 2, 3);
  // Mesa's software renderer under the test machine's Wine faults on a
  // linear lookup of a render-target texture at camera-space coordinates;
  // point sampling shows the same shadow.
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  R0ShadowMapBeginReceivers();
  DrawSquare(receiver, 6, 0);
  R0ShadowMapEndReceivers();
  R0GrEndScene();

  struct Probe {
    UtVector3D at;
    int low, high;  // the red channel
  };
  // The light falls straight down, so the shadow spans -2 to 2 in x and z, and half of 200 is 100.
  // The sight line to (0, 0, -1.5) crosses y = 3 at z = -4.125, clear of the caster's edge at -2.
  const Probe probes[] = {
      {{0, 0, -1.5f}, 80, 120},     // under the caster, in view
      {{1.5f, 0, -1.5f}, 80, 120},
      {{4, 0, -4}, 196, 204},       // lit receiver
      {{-4, 0, 4}, 196, 204},
      {{0, 3, 0}, 36, 44},          // the caster itself
  };
  for (const Probe& p : probes) {
    int x = 0, y = 0;
    ASSERT_EQ(R0GrViewportWorldToScreen(v, &p.at, &x, &y, nullptr), 0);
    const int red = int(Pixel(x, y) >> 16 & 0xFF);
    EXPECT_GE(red, p.low) << p.at.x << "," << p.at.z;
    EXPECT_LE(red, p.high) << p.at.x << "," << p.at.z;
  }
  // Saved before presenting, after which the back buffer's contents may be undefined.
  EXPECT_TRUE(SaveFrame("graphics-shadow.png"));
  R0GrPresent();
}

}  // namespace
