// Models and character types from the project's writers on the real device:
// a model with layout-2 buffers and one converted while it loads, drawn and
// read back from the back buffer; a character type's meshes get buffers.
#include "ChrWriter.h"
#include "PR_DeviceFixture.h"
#include "PR_ModelCache.h"
#include "PR_ReadPRO.h"
#include "PR_ScreenPoint.h"
#include "PR_SegmentBuffer.h"
#include "ProDescription.h"
#include "R0CHR_Archive.h"
#include "R0CHR_CharacterType.h"
#include "R0Material.h"
#include "R0MemFile.h"

#include <d3dx9.h>

namespace {

// A square in the z = 0 plane, wound both ways so that culling keeps one.
std::string Square(const char* name, uint32_t key, bool buffers) {
  // The key is matched against the nameKey of the rows the fixture publishes, so it must be one of
  // 0x2000 to 0x2002 for the square to find its colour.
  std::string text = std::string("model ") + name + "\nmaterial " + std::to_string(key) + "\nsegment square\n";
  text += "vertex -20 -20 0\nvertex -20 20 0\nvertex 20 20 0\nvertex 20 -20 0\n";
  text += "face 0 1 2\nface 0 2 3\nface 0 2 1\nface 0 3 2\n";
  // This line decides which path a test takes: with it the file carries its own buffers, without
  // it they have to be made during loading.
  if (buffers) text += "buffers\n";
  return text;
}

std::vector<uint8_t> Written(const std::string& description) {
  PwModel model;
  std::string error;
  EXPECT_TRUE(PwParseDescription(description, &model, &error)) << error;
  return PwWriteModel(model);
}

class ProDrawTest : public PR_DeviceFixture {
protected:
  // The global table points straight at this array, so TearDown withdraws the pointer before the
  // fixture object goes away.
  R0Material rows[3] = {};
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    const float colours[3][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
    for (int i = 0; i < 3; ++i) {
      for (int c = 0; c < 3; ++c) rows[i].color[c] = colours[i][c];
      rows[i].color[3] = 255;
      rows[i].overlayIndex = -1;
      // Row i answers to key 0x2000 + i, so 0x2001 is the red row 1 and 0x2002 the green row 2.
      rows[i].nameKey = 0x2000u + uint32_t(i);
    }
    g_R0MaterialTable = rows;
    g_R0MaterialCount = 3;
  }
  void TearDown() override {
    g_R0MaterialTable = nullptr;
    g_R0MaterialCount = 0;
    PR_EndDiffuseFrames();
  }
};

TEST_F(ProDrawTest, AModelWithLayout2BuffersAndAConvertedModelDrawTheirMaterials) {
  std::vector<uint8_t> buffered = Written(Square("buffered", 0x2001, true));
  std::vector<uint8_t> plain = Written(Square("plain", 0x2002, false));
  // The cache is set up before the loads and freed only after both models have been released.
  PR_InitializeModelCache(8);
  PR_Object* a = PR_LoadPROFromMemory("buffered", buffered.data(), int32_t(buffered.size()));
  PR_Object* b = PR_LoadPROFromMemory("plain", plain.data(), int32_t(plain.size()));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const PR_BufferBatch* batch = a->segmentBuffers[0].groups[0].batches;
  ASSERT_NE(batch, nullptr);
  EXPECT_NE(batch->vertexBuffer, nullptr);
  EXPECT_NE(batch->indexBuffer, nullptr);
  // The file names its material by key 0x2001, and loading must have turned that into the table
  // row 1.
  EXPECT_EQ(a->segmentBuffers[0].groups[0].material, 1);
  ASSERT_NE(b->segmentBuffers, nullptr) << "converted while it loaded";
  EXPECT_NE(b->segments[0].flags & PR_SEGMENT_HARDWARE, 0u);

  PR_Camera* camera = PR_ActiveTestCamera(-200);
  ASSERT_NE(camera, nullptr);
  PR_Entity* entities[2] = {PR_CreateEntity(a, "a"), PR_CreateEntity(b, "b")};
  const float x[2] = {-50, 50};
  IDirect3DDevice9* device = PR_BeginDiffuseFrame();
  for (int i = 0; i < 2; ++i) {
    PR_Segment& s = entities[i]->model->segments[0];
    // The squares are 40 wide, so they cover x from -70 to -30 and from 30 to 70 and cannot hide
    // each other.
    PR_MakeTranslationMatrix(&s.worldMatrix, x[i], 0, 0);
    s.flags |= PR_SEGMENT_VISIBLE;
    PR_RenderEntityTnL(entities[i]);
  }
  // The scene has to be closed before the back buffer is locked. Nothing is presented, so the
  // pixels are read from the surface that was drawn to.
  device->EndScene();
  uint32_t seen[2] = {};
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int i = 0; i < 2; ++i) {
    // The projection uses the view and projection the device still holds, so the points are worked
    // out before the camera is freed. Each point is a square's centre, on the diagonal its two
    // triangles share, so a gap along that edge would show as well.
    const POINT p = PR_ScreenPoint(x[i], 0);
    seen[i] = PR_Pixel32(locked.pBits, locked.Pitch, p.x, p.y) & 0xFFFFFF;
  }
  // Pixel (2, 2) should lie outside both squares and keep the black of the clear. The mask drops
  // the top byte, which the clear set to 0xFF.
  const uint32_t corner = PR_Pixel32(locked.pBits, locked.Pitch, 2, 2) & 0xFFFFFF;
  // The pixels are already copied, so the surface is unlocked before the comparisons.
  back->UnlockRect();
  EXPECT_EQ(seen[0], 0xFF0000u) << "the buffered square in its material's red";
  EXPECT_EQ(seen[1], 0x00FF00u) << "the converted square in its material's green";
  EXPECT_EQ(corner, 0u);

  // Entities go before the models they were created from, and each release must then return 0.
  for (PR_Entity* e : entities) PR_FreeEntity(e);
  PR_FreeCamera(camera);
  EXPECT_EQ(PR_ReleasePRO(a), 0);
  EXPECT_EQ(PR_ReleasePRO(b), 0);
  PR_FreeModelCache();
  // Checked last so that errors raised while freeing count too.
  EXPECT_TRUE(PR_Reports().errors.empty());
}

TEST_F(ProDrawTest, ACharacterTypesMeshGetsDeviceBuffers) {
  PwModel mesh;
  std::string error;
  ASSERT_TRUE(PwParseDescription(Square("mesh", 0x2001, false), &mesh, &error)) << error;
  // MESH_FILE must match the name of the archive's second entry, since the mesh is to be found
  // there.
  const std::string text = "NUM_LAYERS 1\nMESH_FILE mesh.pro\n";
  std::vector<uint8_t> archive = CwWriteArchive({{"box.SCR", std::vector<uint8_t>(text.begin(), text.end())}, {"mesh.pro", PwWriteModel(mesh)}});
  // The handler table is emptied first so that the archive handler is registered once, whatever
  // ran earlier. It is emptied again after the character types are shut down.
  R0MemFileResetHandlerTable();
  R0CHR_RegisterArchiveHandler();
  R0CHR_InitializeCharacterTypes(4);
  const int index = R0CHR_LoadCharacterTypeFromMemory("box.chr", archive.data(), int32_t(archive.size()));
  ASSERT_GE(index, 0);
  const PR_Object* loaded = R0CHR_GetCharacterType(index)->layers[0].mesh;
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->segmentBuffers, nullptr);
  // The mesh was written without buffers, so a vertex buffer here shows that loading a character
  // type converts its meshes too.
  EXPECT_NE(loaded->segmentBuffers[0].groups[0].batches->vertexBuffer, nullptr);
  R0CHR_ShutdownCharacterTypes();
  R0MemFileResetHandlerTable();
}

}  // namespace
