// Particles on the engine's device: an emitter of red sprite particles made
// from its resource, submitted as camera-facing quads and drawn in one
// frame over a dark clear; the frame is saved beside the test program.
#include "GrDeviceFixture.h"
#include "ParticleTestSupport.h"

#include "R0GrObject.h"
#include "R0GrViewport.h"
#include "R0PixelFormat.h"
#include "R0String.h"
#include "R0Texture.h"

namespace {

class ParticleRenderTest : public GrDeviceFixture {};

R0TextureHandle WhiteTexture() {
  R0String name;
  R0StringViewCString(&name, "white particle");
  const R0TextureHandle texture = R0TextureCreate(&name, 2, 2, 8, 0);
  const float white[4] = {1, 1, 1, 1};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) R0TextureSetPixel(texture, x, y, white);
  return texture;
}

bool IsRed(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) < 60; }

TEST_F(ParticleRenderTest, RedSpriteParticlesShowAsRedQuadsOverADarkClear) {
  ASSERT_EQ(R0ParticleSystemInit(R0_PARTICLE_COUNT, R0_EMITTER_SLOT_COUNT), 0);
  const R0TextureHandle texture = WhiteTexture();
  ASSERT_NE(texture, 0u);
  Definition d;
  d.Flags(R0_EMIT_POINT).Life(100000);
  d.d.bytes[R0_EMDEF_RED] = 255, d.d.bytes[R0_EMDEF_ALPHA] = 255;
  d.Put<float>(R0_EMDEF_SIZES, 4).Put<float>(R0_EMDEF_SECOND_SIZES, 2);
  std::vector<uint32_t> blob = EmitterResource(d, int32_t(texture));
  ASSERT_EQ(RsResourcePrepare(blob.data(), uint32_t(blob.size() * 4)), 0);
  R0Emitter* emitter = R0EmitterCreateFromResource(blob.data());
  ASSERT_NE(emitter, nullptr);
  R0Particle* slot = emitter->slotTemplate;
  EXPECT_EQ(slot->slotTexture, int32_t(texture));

  R0GrViewport* v = DefaultViewport();
  R0GrMatrix43 camera;
  R0GrMatrixIdentity(&camera);
  R0GrViewportSetCameraMatrix(v, &camera);
  R0GrViewportSetFOV(v, 1.0f, 0.75f);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  const MpVector3D left = {-3, 0, 12}, right = {3, 1, 12};
  ASSERT_EQ(R0EmitterEmit(emitter, &left, &m), 0);
  ASSERT_EQ(R0EmitterEmit(emitter, &right, &m), 0);

  // Submitted only: the quads face the camera, colours packed ARGB.
  R0ParticleUpdateAll(0);
  ASSERT_EQ(PR_GetVertexListCount(&slot->slotVertices), 8);
  const auto* q = reinterpret_cast<const PR_TexturedVertex*>(slot->slotVertices.data);  // the newest particle first
  const PR_TexturedVertex expected[4] = {{1, 2, 12, 0xFFFF0000u, 0, 0},
                                         {5, 2, 12, 0xFFFF0000u, 1, 0},
                                         {5, 0, 12, 0xFFFF0000u, 1, 1},
                                         {1, 0, 12, 0xFFFF0000u, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q[i].x, expected[i].x) << i;
    EXPECT_EQ(q[i].y, expected[i].y) << i;
    EXPECT_EQ(q[i].z, expected[i].z) << i;
    EXPECT_EQ(q[i].colour, expected[i].colour) << i;
    EXPECT_EQ(q[i].u, expected[i].u) << i;
    EXPECT_EQ(q[i].v, expected[i].v) << i;
  }
  slot->slotVertices.count = 0;  // drawn only inside the frame

  R0GrBeginRender();
  const float dark[4] = {0.1f, 0.1f, 0.1f, 1};
  R0GrClear(3, dark);
  // The emulated machine's software renderer crashes or stalls now and then
  // when it filters a fresh texture linearly; the quads are single-coloured.
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  R0EmitterSetTime(16);
  const uint32_t before = PR_GetTrianglesDrawn();
  R0EmitterUpdateAll();
  R0GrEndScene();
  EXPECT_EQ(PR_GetTrianglesDrawn() - before, 4u);  // both quads in one call
  EXPECT_EQ(PR_GetVertexListCount(&slot->slotVertices), 0);
  DWORD cull = 0, addressU = 0, addressV = 0;
  Device()->GetRenderState(D3DRS_CULLMODE, &cull);
  Device()->GetSamplerState(0, D3DSAMP_ADDRESSU, &addressU);
  Device()->GetSamplerState(0, D3DSAMP_ADDRESSV, &addressV);
  EXPECT_EQ(cull, DWORD(D3DCULL_NONE));
  EXPECT_EQ(addressU, DWORD(D3DTADDRESS_CLAMP));
  EXPECT_EQ(addressV, DWORD(D3DTADDRESS_CLAMP));

  const GrSnapshot frame = ReadBackBuffer();
  const UtVector3D centres[2] = {{-3, 0, 12}, {3, 1, 12}}, between = {0, 0.5f, 12};
  for (const UtVector3D& c : centres) {
    int x = 0, y = 0;
    ASSERT_EQ(R0GrViewportWorldToScreen(v, &c, &x, &y, nullptr), 0);
    EXPECT_TRUE(IsRed(frame(x, y))) << std::hex << frame(x, y) << " at " << std::dec << x << "," << y;
  }
  int x = 0, y = 0;
  ASSERT_EQ(R0GrViewportWorldToScreen(v, &between, &x, &y, nullptr), 0);
  EXPECT_EQ(frame(x, y), 0x191919u) << std::hex << frame(x, y);  // the clear, 0.1 x 255 truncated
  EXPECT_TRUE(SaveFrame("world-particles.png"));

  R0EmitterDelete(emitter);
  // The definition's slot points into this test's blob: the pool is started
  // afresh while the blob still lives, as the services left it.
  R0ParticleSystemShutDown();
  EXPECT_EQ(R0ParticleSystemInit(R0_PARTICLE_COUNT, R0_EMITTER_SLOT_COUNT), 0);
  R0TextureRelease(texture);
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  R0GrSetViewport(nullptr);  // later tests expect no active viewport
}

}  // namespace
