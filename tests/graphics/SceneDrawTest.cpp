// Lights, debug drawing and screen quads on the engine's device: what the
// shapes queue, the light slots, and one frame of grid, axes, sphere,
// triangles and a texture quad read back and saved.
#include "GrDeviceFixture.h"
#include "PR_HardwareLight.h"
#include "PR_Light.h"
#include "PR_VertexList.h"
#include "R0GrLight.h"
#include "PR_Hardware.h"
#include "R0GrTextureDraw.h"
#include "R0GrViewport.h"
#include "R0PixelFormat.h"
#include "R0String.h"
#include "R0Texture.h"

#include <functional>

namespace {

// Drives the engine's drawing calls through the fixture's device and checks them at three depths:
// how many vertices a shape queues, what the light slots store, and which colours reach the back
// buffer. The frame tests share one path: create a small texture, activate the default viewport,
// clear, draw, end the scene, then read pixels back and compare them. World points are projected
// through the same viewport that drew them, so the sample positions follow the camera. Line lists,
// lights, textures and the viewport's camera outlive a single call, so tests empty, destroy,
// release or set them themselves.
class SceneDrawTest : public GrDeviceFixture {
protected:
  void TearDown() override { R0GrDebugListsEmpty(); }
  // Counts vertices, not lines: every line adds two, so the expectations below double their line
  // counts.
  static int Queued() { return PR_GetVertexListCount(R0GrGetLineList()); }
};

TEST_F(SceneDrawTest, LinesNeedAnActiveViewport) {
  R0GrSetViewport(nullptr);
  const UtVector3D a = {0, 0, 0}, b = {1, 0, 0};
  // Without a viewport the call reports -1 and queues nothing, rather than holding the line for a
  // later viewport.
  EXPECT_EQ(R0GrDrawLine(&a, &b), -1);
  EXPECT_EQ(Queued(), 0);
}

TEST_F(SceneDrawTest, ShapesQueueTheirLines) {
  const UtVector3D origin = {0, 0, 0}, up = {0, 2, 0}, side = {3, 0, 0};
  const UtVector3D box[2] = {{-1, -1, -1}, {1, 1, 1}};
  struct Case {
    const char* shape;
    std::function<void()> draw;
    int lines;
  };
  // Line counts are written as the sums that produce them. The wire sphere gives 128 + 144 = 272
  // lines, so 544 vertices. The 2 x 3 grid gives 2 * 2 + 1 and 2 * 3 + 1 lines, while a zero width
  // gives none at all, even with a depth of 5. The lambdas capture the vectors above by reference,
  // which is fine as they run within this test.
  const Case cases[] = {
      {"wire sphere: 8 rings of 16, 16 meridians of 9", [&] { R0GrDrawSphere(&origin, 1, 1); }, 8 * 16 + 16 * 9},
      {"cone of 40 segments drawn with 16", [&] { R0GrDrawCone(&origin, &up, 1, true, 40, 1); }, 2 * 16},
      {"cone along x", [&] { R0GrDrawCone(&origin, &side, 1, false, 6, 1); }, 2 * 6},
      {"cylinder", [&] { R0GrDrawCylinder(&origin, &up, 1, 0.5f, true, true, 8, 1); }, 3 * 8},
      {"box edges", [&] { R0GrDrawBoxAt(box, 1); }, 12},
      {"ellipsoid", [&] { R0GrDrawEllipsoid(&origin, 1, 2, 3, 12); }, 3 * 12},
      {"grid 2 x 3", [&] { R0GrDrawGrid(2, 0, 3); }, 5 + 7},
      {"grid of width 0", [&] { R0GrDrawGrid(0, 0, 5); }, 0},
      {"triangle edges", [&] { R0GrDrawTriangle(&origin, &up, &side, 1); }, 3},
  };
  for (const Case& c : cases) {
    // Emptied before each shape, so that a count belongs to that shape alone.
    R0GrDebugListsEmpty();
    c.draw();
    EXPECT_EQ(Queued(), 2 * c.lines) << c.shape;
  }
  // The axes in red, green and blue; the drawing colour comes back.
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  R0GrSetDrawColor(grey);
  R0GrDebugListsEmpty();
  R0GrMatrix43 placement;
  R0GrMatrixIdentity(&placement);
  const UtVector3D lengths = {1, 2, 3};
  R0GrDrawAxes(&placement, &lengths);
  // Vertices lie in pairs, so the odd indices 1, 3 and 5 are the far ends of the three axes.
  const auto* v = reinterpret_cast<const PR_ColoredVertex*>(R0GrGetLineList()->data);
  // An assertion rather than an expectation, because the reads up to v[5] need all six vertices to
  // be there.
  ASSERT_EQ(Queued(), 6);
  EXPECT_EQ(v[1].colour, 0xFFFF0000u);
  EXPECT_EQ(v[3].colour, 0xFF00FF00u);
  EXPECT_EQ(v[5].colour, 0xFF0000FFu);
  // With an identity placement the end of the third axis is simply its length, 3.
  EXPECT_EQ(v[5].z, 3.0f);
  float colour[4];
  R0GrGetDrawColor(colour);
  EXPECT_EQ(colour[0], 0.5f);
}

TEST_F(SceneDrawTest, LightSlots) {
  int made[R0_GR_LIGHT_COUNT];
  for (int i = 0; i < R0_GR_LIGHT_COUNT; ++i) {
    made[i] = R0GrLightCreate();
    // Light numbers start at 1, which leaves 0 free to mean that no slot was left.
    EXPECT_EQ(made[i], i + 1);
  }
  EXPECT_EQ(R0GrLightCreate(), 0);  // a 17th
  // Light number 1 lives at index 0. This is a reference into the list, so the setter calls below
  // show up in it directly.
  const PR_Light& light = R0GrGetLightList()->lights[0];
  EXPECT_EQ(light.attenuation[1], 0.0027f);
  EXPECT_EQ(light.on, 0);
  R0GrLightSetFalloff(1, 0);
  // A falloff of 0 is not stored as such but becomes 10000; other values, such as 0.5 below, are
  // kept.
  EXPECT_EQ(light.falloff, 10000.0f);
  R0GrLightSetFalloff(1, 0.5f);
  EXPECT_EQ(light.falloff, 0.5f);
  R0GrLightSetType(1, 7);
  // The unknown type 7 ends up as directional, which the next direction check relies on.
  EXPECT_EQ(light.type, PR_LIGHT_DIRECTIONAL);
  const UtVector3D direction = {0, -1, 2};
  R0GrLightSetDirection(1, &direction);  // directional: the negated vector as position
  EXPECT_EQ(light.position[2], -2.0f);
  R0GrLightSetType(1, 2);
  const UtVector3D at = {1, 1, 1};
  R0GrLightSetPosition(1, &at);
  R0GrLightSetDirection(1, &direction);  // spot: aims at position + vector
  // The target is the position plus the vector: 1 + -1 = 0 in y and 1 + 2 = 3 in z.
  EXPECT_EQ(light.target[1], 0.0f);
  EXPECT_EQ(light.target[2], 3.0f);
  float colour[4];
  R0GrLightGetColor(1, colour);
  EXPECT_EQ(colour[3], 1.0f);
  for (int n : made) R0GrLightDestroy(n);
  // With all slots freed, numbering starts from the first one again.
  EXPECT_EQ(R0GrLightCreate(), 1);
  R0GrLightDestroy(1);
}

// Searches the 3 x 3 pixels around a point, since a thin line may be rasterised one pixel away
// from the projected position.
bool NearColour(int cx, int cy, uint32_t colour, uint32_t (*pixel)(int, int)) {
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x)
      if (pixel(x, y) == colour) return true;
  return false;
}

// A 2 x 2 texture: red, green over blue, white.
R0TextureHandle QuarterTexture(const char* name) {
  // Returns a handle that the caller has to release. Row 0 is the top of the picture, so pixel (0,
  // 1) is the bottom left quarter.
  R0String record;
  R0StringViewCString(&record, name);
  const R0TextureHandle texture = R0TextureCreate(&record, 2, 2, 8, 0);
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1}, white[4] = {1, 1, 1, 1};
  R0TextureSetPixel(texture, 0, 0, red);
  R0TextureSetPixel(texture, 1, 0, green);
  R0TextureSetPixel(texture, 0, 1, blue);
  R0TextureSetPixel(texture, 1, 1, white);
  return texture;
}

// Without this, filtering could blend neighbouring texels of the tiny texture, and the exact
// colour comparisons would fail. It sets stage 0 only and has to run before the quad is drawn.
void PointSampling() {
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
}

TEST_F(SceneDrawTest, SceneReadsBackAndIsSaved) {
  const R0TextureHandle texture = QuarterTexture("quad in the scene");
  ASSERT_NE(texture, 0u);
  R0GrViewport* v = DefaultViewport();
  // Everything stands beyond the near plane at 10.
  const R0GrMatrix43 camera = {{1, 0, 0}, {0, 0.9701425f, 0.2425356f}, {0, -0.2425356f, 0.9701425f}, {0, 4, -22}};
  R0GrViewportSetCameraMatrix(v, &camera);
  R0GrViewportSetFOV(v, 1.0f, 0.75f);
  const float ambient[4] = {0.3f, 0.3f, 0.3f, 1};
  R0GrViewportSetAmbient(v, ambient);
  ASSERT_EQ(R0GrSetViewport(v), 0);
  // Down and away from the camera: faces whose normal points away from
  // it, as the face-normal rule gives the triangles below, are lit.
  const int light = R0GrLightCreate();
  const UtVector3D down = {0.3f, -1, -0.5f};
  R0GrLightSetDirection(light, &down);
  // A new light starts switched off, so it has to be enabled before the scene lights are uploaded
  // below.
  R0GrLightEnable(light, 1);

  R0GrBeginRender();
  PR_UploadSceneLights();
  // 0.125 * 255 rounds to 0x20, the background value used in the blending checks further down.
  const float background[4] = {0.125f, 0.125f, 0.125f, 1};
  R0GrClear(3, background);
  const float grey[4] = {0.6f, 0.6f, 0.6f, 1}, yellow[4] = {1, 1, 0, 1};
  R0GrSetDrawColor(grey);
  R0GrDrawGrid(5, 0, 5);
  R0GrMatrix43 origin;
  R0GrMatrixIdentity(&origin);
  const UtVector3D lengths = {2, 2, 2};
  R0GrDrawAxes(&origin, &lengths);
  R0GrSetDrawColor(yellow);
  const UtVector3D centre = {3, 1.5f, 0};
  R0GrDrawSphere(&centre, 1.5f, 1);
  // Grid, axes and sphere have only been queued so far. Flushing here puts them in the frame ahead
  // of the triangles, so the translucent one blends over them.
  R0GrFlushLines();

  // A lit white triangle on the left.
  const float white[4] = {1, 1, 1, 1};
  R0GrSetDrawColor(white);
  const UtVector3D l1 = {-5, 0.2f, -1}, l2 = {-3, 3, -1}, l3 = {-1.5f, 0.2f, -1};
  R0GrDrawTriangle(&l1, &l2, &l3, 2);
  // A half-transparent red triangle in front, then a green one behind it:
  // the red one wrote no depth, so the green one drawn later still shows;
  // beside the green one the red one lets the background through.
  const float red[4] = {1, 0, 0, 0.5f}, green[4] = {0, 1, 0, 1};
  R0GrSetDrawColor(red);
  const UtVector3D f1 = {-2.5f, 0.5f, -3}, f2 = {0, 2.5f, -3}, f3 = {1, 0.5f, -3};
  R0GrDrawTriangle(&f1, &f2, &f3, 2);
  R0GrSetDrawColor(green);
  const UtVector3D b1 = {-1.5f, 0.2f, 1}, b2 = {0, 3.2f, 1}, b3 = {1.5f, 0.2f, 1};
  R0GrDrawTriangle(&b1, &b2, &b3, 2);
  // The texture as a 2 x 2 square above the triangles.
  PointSampling();
  R0GrMatrix43 placement;
  R0GrMatrixIdentity(&placement);
  // This is the quad's lower left corner. It spans x from -4 to -2 and y from 4 to 6, which puts
  // the sampled points at the centres of two opposite quarters.
  placement.position = {-4, 4, 0};
  const float scale[2] = {1, 1};
  ASSERT_EQ(R0GrDrawTextureQuad(&placement, scale, 0, 0, 0, 0, 1, 1, texture, 1), 0);
  R0GrEndScene();

  // Read before the present at the end, after which the back buffer need not hold this frame any
  // more.
  const GrSnapshot frame = ReadBackBuffer();
  auto at = [&](const UtVector3D& point) {
    int x = 0, y = 0;
    // An expectation, because a fatal assertion cannot be used in a lambda that returns a value.
    EXPECT_EQ(R0GrViewportWorldToScreen(v, &point, &x, &y, nullptr), 0);
    return frame(x, y);
  };
  auto channel = [](uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); };
  // The view ray through this point passes the red triangle and meets the plane z = 1 near (-0.6,
  // 0.6), inside the green triangle.
  const uint32_t covered = at({-0.5f, 1.2f, -3});
  EXPECT_GT(channel(covered, 8), 0xA0) << "the lit green one shows over the red one " << std::hex << covered;
  EXPECT_EQ(channel(covered, 16), channel(covered, 0)) << "nothing of the red one under it " << std::hex << covered;
  // Here the ray reaches z = 1 at about y = -0.1, below the green triangle, so only the background
  // is behind the red. Half of each gives (255 + 32) / 2 = 143 for red.
  const uint32_t blended = at({-1.2f, 0.6f, -3});
  EXPECT_NEAR(channel(blended, 16), (0xFF + 0x20) / 2, 0x10) << "half red over the background " << std::hex << blended;
  EXPECT_NEAR(channel(blended, 8), 0x20 / 2, 0x10) << std::hex << blended;
  const uint32_t lit = at({-3, 1, -1});
  // 0x4C is the ambient share, 0.3 * 255. The margin of 0x40 on top can only come from the
  // directional light.
  EXPECT_GT(channel(lit, 0), 0x4C + 0x40) << "lit beyond the ambient " << std::hex << lit;
  EXPECT_EQ(channel(lit, 0), channel(lit, 16)) << "white stays grey " << std::hex << lit;
  EXPECT_EQ(at({-3.5f, 5.5f, 0}), 0xFF0000u) << "the quad's top left quarter";
  EXPECT_EQ(at({-2.5f, 4.5f, 0}), 0xFFFFFFu) << "the quad's bottom right quarter";
  // The point on the sphere 20 degrees above the x axis, about (4.41, 2.01, 0). Nine segments per
  // meridian make steps of 20 degrees as well.
  const UtVector3D ring = {3 + 1.5f * 0.9396926f, 1.5f + 1.5f * 0.3420201f, 0};
  int x = 0, y = 0;
  ASSERT_EQ(R0GrViewportWorldToScreen(v, &ring, &x, &y, nullptr), 0);
  EXPECT_TRUE(NearColour(x, y, 0xFFFF00, Pixel)) << x << "," << y;
  EXPECT_TRUE(SaveFrame("graphics-scene.png"));
  R0GrPresent();

  // Hands back the light slot and resets the default viewport's camera to identity; LightSlots
  // expects to get number 1 first.
  R0GrLightDestroy(light);
  R0GrViewportSetCameraMatrix(v, &origin);
  R0TextureRelease(texture);
}

TEST_F(SceneDrawTest, TexturedQuadInTheSceneShowsItsTexture) {
  const R0TextureHandle texture = QuarterTexture("quad in 3D");
  ASSERT_NE(texture, 0u);
  R0GrViewport* v = DefaultViewport();
  R0GrMatrix43 camera;
  R0GrMatrixIdentity(&camera);
  R0GrViewportSetCameraMatrix(v, &camera);
  R0GrViewportSetFOV(v, 1.0f, 0.75f);
  ASSERT_EQ(R0GrSetViewport(v), 0);

  R0GrBeginRender();
  const float black[4] = {0, 0, 0, 1};
  R0GrClear(3, black);
  PointSampling();
  R0GrMatrix43 placement;
  R0GrMatrixIdentity(&placement);
  // An identity camera sits at the origin looking along +z, so this lower left corner centres the
  // quad on the view axis.
  placement.position = {-1, -1, 10};
  const float scale[2] = {1, 1};
  // The whole texture as a 2 x 2 square from (-1, -1) to (1, 1).
  ASSERT_EQ(R0GrDrawTextureQuad(&placement, scale, 0, 0, 0, 0, 1, 1, texture, 1), 0);
  R0GrEndScene();

  const GrSnapshot frame = ReadBackBuffer();
  struct Case {
    const char* where;
    UtVector3D point;
    uint32_t colour;
  };
  const Case cases[] = {
      {"top left", {-0.5f, 0.5f, 10}, 0xFF0000},  {"top right", {0.5f, 0.5f, 10}, 0x00FF00},
      {"bottom left", {-0.5f, -0.5f, 10}, 0x0000FF}, {"bottom right", {0.5f, -0.5f, 10}, 0xFFFFFF},
      {"beside it", {1.5f, 0, 10}, 0},
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    ASSERT_EQ(R0GrViewportWorldToScreen(v, &c.point, &x, &y, nullptr), 0);
    EXPECT_EQ(frame(x, y), c.colour) << c.where << std::hex << " " << frame(x, y);
  }
  R0TextureRelease(texture);
}

// Screen quads through the quad material: each quarter of the texture in
// its own corner (whatever stage state a material left behind), a tint
// modulating it, and a quad half outside the viewport cut with its texture
// coordinates moved in proportion.
TEST_F(SceneDrawTest, ScreenQuadsShowTheirTextureTintedAndCut) {
  const R0TextureHandle texture = QuarterTexture("screen quad");
  ASSERT_NE(texture, 0u);
  ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);
  R0GrBeginRender();
  const float black[4] = {0, 0, 0, 1};
  R0GrClear(3, black);
  PointSampling();
  // What a projected shadow stage leaves behind must not reach the quad.
  PR_SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  // Left in force, these states would derive coordinates from camera-space position and divide
  // them, ignoring the quad's own coordinates.
  PR_SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  const float yellow[4] = {1, 1, 0, 1};
  ASSERT_EQ(R0GrDrawTextureQuadScreen(texture, 0, 0, -1, -1, 100, 100, 40, 40, nullptr), 0);
  // The tint has no blue: the blue quarter turns black, white turns yellow, and red stays as it
  // was.
  ASSERT_EQ(R0GrDrawTextureQuadScreen(texture, 0, 0, -1, -1, 200, 100, 40, 40, yellow), 0);
  // The left 20 of 40 columns fall outside, so columns 0 to 19 show the right half of the texture,
  // green above white. Row 479 is 29 rows down, past the middle at 20, hence white.
  ASSERT_EQ(R0GrDrawTextureQuadScreen(texture, 0, 0, -1, -1, -20, 450, 40, 40, nullptr), 0);
  DWORD shade = 0;
  Device()->GetRenderState(D3DRS_SHADEMODE, &shade);
  EXPECT_EQ(shade, DWORD(D3DSHADE_FLAT)) << "the quad material's shade mode stays for what comes next";
  R0GrEndScene();
  EXPECT_TRUE(SaveFrame("screen-quads.png"));

  const GrSnapshot frame = ReadBackBuffer();
  // Samples sit on the outermost pixels: a quad at 100 with size 40 covers 100 to 139, and 140
  // must already be background. A half-pixel shift would show up here.
  struct Case {
    const char* what;
    int x, y;
    uint32_t colour;
  } cases[] = {
      {"top left", 100, 100, 0xFF0000},     {"top right", 139, 100, 0x00FF00},   {"bottom left", 100, 139, 0x0000FF},
      {"bottom right", 139, 139, 0xFFFFFF}, {"right of it", 140, 120, 0},        {"below it", 120, 140, 0},
      {"tinted red", 205, 105, 0xFF0000},   {"tinted blue", 205, 135, 0},        {"tinted white", 235, 135, 0xFFFF00},
      {"cut: green", 0, 450, 0x00FF00},     {"cut: white", 19, 479, 0xFFFFFF},   {"cut: beside", 20, 470, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(frame(c.x, c.y), c.colour) << c.what << std::hex << " " << frame(c.x, c.y);
  R0TextureRelease(texture);
}

}  // namespace
