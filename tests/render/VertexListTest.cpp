// Growable vertex lists on a real device: growth, the global heap, lines
// through the list's own buffer and indexed quads from memory, read back.
#include "PR_DeviceFixture.h"
#include "PR_VertexList.h"

namespace {

// Checks growable vertex lists on a real Direct3D 9 device, partly through the list's fields and
// partly by counting pixels. SetUp makes clip-space positions and plain diffuse colours reach the
// screen, then opens a frame on black. The drawing tests fill a list, draw it and call CountColour
// last, since that ends the scene before reading the back buffer. The growth test swaps in an
// allocator that notes the heap context current at each allocation, and puts the hooks back
// afterwards.
class VertexListTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    // Vertices in clip space: every transform the identity.
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) Device()->SetTransform(t, &identity);
    D3DVIEWPORT9 full = {0, 0, 640, 480, 0.0f, 1.0f};
    Device()->SetViewport(&full);
    Device()->SetTexture(0, nullptr);
    // Stage 0 passes the vertex colour through unmodified, so pixels can be compared for exact
    // equality.
    PR_SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    PR_SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    PR_BeginFrame();
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  void TearDown() override { PR_SetDefaultRenderStates(); }

  // Back-buffer pixels of this colour (low 24 bits).
  static int CountColour(uint32_t colour) {
    Device()->EndScene();
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    // A failed lock gives -1, which fails the callers' pixel checks instead of passing for an
    // empty picture.
    if (FAILED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return -1;
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += (PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF) == colour;
    back->UnlockRect();
    return n;
  }
};

std::vector<int> s_contexts;
int s_context = 0;
int GetContext() { return s_context; }
void SetContext(int context) { s_context = context; }
void* AllocNoting(uint32_t size) {
  s_contexts.push_back(s_context);
  return PR_CountedAlloc(size);
}

TEST_F(VertexListTest, GrowthStepsAndTheGlobalHeap) {
  const struct {
    uint8_t mode;
    int adds;
    // Vertex 129 separates the modes: doubling goes from 128 to 256, stepping to 192, so only
    // stepping must grow again at 193.
    std::vector<int> capacities;  // after 1, 65, 129 and 193 vertices
  } cases[] = {
    {PR_GROW_DOUBLE, 193, {64, 128, 256, 256}},
    {PR_GROW_STEP, 193, {64, 128, 192, 256}},
  };
  PR_SetContextCallbacks(GetContext, SetContext);
  PR_SetMemoryFunctions(AllocNoting, PR_CountedFree);
  // Any value but 0 serves: an allocation made without switching would be noted as 5.
  s_context = 5;  // a level's heap
  for (const auto& c : cases) {
    s_contexts.clear();
    PR_VertexList list;
    PR_InitVertexList(&list, sizeof(PR_ColoredVertex), D3DFVF_XYZ | D3DFVF_DIFFUSE, c.mode, 64);
    EXPECT_EQ(list.data, nullptr);
    std::vector<int> seen;
    for (int i = 1; i <= c.adds; ++i) {
      PR_ColoredVertex* v = PR_AddColoredVertex(&list, float(i), 0, 0, 0xFF00FF00);
      ASSERT_NE(v, nullptr);
      if (i == 1 || i == 65 || i == 129 || i == 193) seen.push_back(list.capacity);
    }
    EXPECT_EQ(seen, c.capacities);
    EXPECT_EQ(PR_GetVertexListCount(&list), c.adds);
    // Index 100 is the 101st vertex, stored while the capacity was 128, so it has been through at
    // least one later growth.
    EXPECT_EQ(reinterpret_cast<PR_ColoredVertex*>(list.data)[100].x, 101.0f);  // copied across growth
    EXPECT_EQ(s_contexts, std::vector<int>(s_contexts.size(), 0));
    EXPECT_EQ(s_context, 5);
    PR_FreeVertexList(&list);
    EXPECT_EQ(list.capacity, 0);
  }
  PR_SetMemoryFunctions(PR_CountedAlloc, PR_CountedFree);
  PR_SetContextCallbacks(nullptr, nullptr);
}

TEST_F(VertexListTest, LinesKeepALoneVertexForTheNextDraw) {
  PR_VertexList list;
  PR_InitVertexList(&list, sizeof(PR_ColoredVertex), D3DFVF_XYZ | D3DFVF_DIFFUSE, PR_GROW_DOUBLE, 64);
  PR_AddColoredVertex(&list, -1.0f, 0.001f, 0.5f, 0xFF00FF00);
  // One vertex makes no line, so the call keeps it and creates no device buffer.
  EXPECT_EQ(PR_DrawVertexListLines(&list), 0);
  EXPECT_EQ(PR_GetVertexListCount(&list), 1);
  EXPECT_EQ(list.buffer, nullptr);
  PR_AddColoredVertex(&list, 1.0f, 0.001f, 0.5f, 0xFF00FF00);
  PR_DrawVertexListLines(&list);
  EXPECT_EQ(PR_GetVertexListCount(&list), 0);
  // Two vertices drawn plus the 64 passed at initialisation.
  EXPECT_EQ(list.bufferCapacity, 2 + 64);
  EXPECT_GE(CountColour(0x00FF00), 600);  // one row across the screen
  PR_FreeVertexList(&list);
  EXPECT_EQ(list.buffer, nullptr);
}

TEST_F(VertexListTest, FourVerticesDrawTwoIndexedTriangles) {
  PR_VertexList list;
  PR_InitVertexList(&list, sizeof(PR_ColoredVertex), D3DFVF_XYZ | D3DFVF_DIFFUSE, PR_GROW_DOUBLE, 64);
  const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (auto& c : corners) PR_AddColoredVertex(&list, c[0], c[1], 0.5f, 0xFFFF0000);
  // The triangles share the edge 1-2, and both run clockwise on screen.
  const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
  Device()->SetFVF(list.fvf);
  const uint32_t before = PR_GetTrianglesDrawn();
  EXPECT_EQ(PR_DrawVertexListIndexed(&list, indices), 0);
  EXPECT_EQ(PR_GetTrianglesDrawn() - before, 2u);
  EXPECT_EQ(PR_GetVertexListCount(&list), 0);
  // The slack of 700 covers a whole row and column of edge pixels, 320 + 240 = 560.
  EXPECT_NEAR(CountColour(0xFF0000), 320 * 240, 700);  // half the width and height
  PR_FreeVertexList(&list);
}

}  // namespace
