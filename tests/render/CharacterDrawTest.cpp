// A skinned character from the project's writers on the real device: the
// deformation refreshes the mesh's buffers (normals only when asked), morph
// frames become buffers that the playback swaps in with their weights, and
// the character played at two times and drawn side by side differs where
// its arm moved. The frame is saved as character-poses.png.
#include "R0GrCharacter.h"
#include "PR_DeviceFixture.h"
#include "PR_ScreenPoint.h"
#include "PR_SegmentBuffer.h"
#include "PR_TestCharacter.h"
#include "PR_TestPng.h"
#include "R0AnimRecord.h"
#include "R0CHR_Archive.h"
#include "R0CHR_Deform.h"
#include "R0CHR_Motion.h"
#include "R0Material.h"
#include "R0MemFile.h"
#include "SqTestFiles.h"

#include <cstring>

namespace {

// Deforms and draws one small skinned character on a real Direct3D 9 device, then reads back
// vertex buffers, shader constants and back buffer pixels to see what arrived there. SetUp loads
// the type, makes an instance of it and keeps a pointer to the first vertex batch of its mesh. The
// buffer helpers work through that batch, so they depend on SetUp having finished. The material
// table, the hooks and the skinning context are global state, which TearDown clears again after
// each test.
class CharacterDrawTest : public PR_DeviceFixture {
protected:
  R0Material rows[2] = {};
  // 0x2001 is also the nameKey SetUp gives rows[1] (0x2000 + 1); the two have to change together.
  std::vector<uint8_t> archive = ArmCharacterArchive(0x2001);
  int typeIndex = -1;
  R0CHR_Instance* instance = nullptr;
  PR_BufferBatch* batch = nullptr;

  void SetUp() override {
    PR_DeviceFixture::SetUp();
    for (int i = 0; i < 2; ++i) {
      // The components not set here stay 0 from the initialiser, and the pixel test expects
      // exactly 0xFF0000.
      rows[i].color[0] = 255, rows[i].color[3] = 255;
      rows[i].overlayIndex = -1;
      rows[i].nameKey = 0x2000u + uint32_t(i);
    }
    // The table and the hooks below are in place before the load, because the mesh is already
    // converted to buffers while it loads.
    g_R0MaterialTable = rows;
    g_R0MaterialCount = 2;
    R0MemFileResetHandlerTable();
    R0CHR_RegisterArchiveHandler();
    R0CHR_InitializeCharacterTypes(4);
    R0GrObjectInstallCharacterHooks();
    typeIndex = R0CHR_LoadCharacterTypeFromMemory("arm.chr", archive.data(), int32_t(archive.size()));
    // A failed assertion leaves SetUp early. GoogleTest then skips the test body but still runs
    // TearDown, which may find the instance null.
    ASSERT_GE(typeIndex, 0);
    instance = R0GrObjectCreateCharacterInstance(R0CHR_GetCharacterType(typeIndex)->name, nullptr);
    ASSERT_NE(instance, nullptr);
    PR_Object* mesh = Mesh();
    ASSERT_NE(mesh->segmentBuffers, nullptr) << "converted while it loaded";
    batch = mesh->segmentBuffers[0].groups[0].batches;
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(batch->sourceVertices, nullptr);
    // Six floats of 4 bytes: BufferFloats reads that much from each vertex, and SetBufferNormals
    // writes bytes 12 to 23.
    ASSERT_GE(batch->stride, 24);
  }
  void TearDown() override {
    // The instance goes first, while the type it was made from still exists.
    R0GrObjectFreeCharacterInstance(instance);
    R0CHR_SetDrawObjectHooks(nullptr);
    PR_SetSkinningContext(nullptr, 0, nullptr);
    R0CHR_ShutdownCharacterTypes();
    R0MemFileResetHandlerTable();
    // The rows are members of the fixture, which is destroyed after each test, so the global
    // pointer must not outlive them.
    g_R0MaterialTable = nullptr;
    g_R0MaterialCount = 0;
    PR_EndDiffuseFrames();
  }
  PR_Object* Mesh() { return instance->parts[0]->model; }

  // Six floats of each buffer vertex: position, normal.
  std::vector<float> BufferFloats(IDirect3DVertexBuffer9* buffer) {
    std::vector<float> out;
    const uint8_t* bytes = static_cast<const uint8_t*>(PR_LockVertexBuffer(buffer));
    // A failed lock gives an empty vector, which the size check after the first deformation would
    // catch.
    if (!bytes) return out;
    for (int k = 0; k < batch->vertexCount; ++k) {
      float v[6];
      memcpy(v, bytes + k * batch->stride, sizeof v);
      out.insert(out.end(), v, v + 6);
    }
    PR_UnlockVertexBuffer(buffer);
    return out;
  }
  // Fills the normals with a marker so that a test can tell whether the deformation wrote them.
  // The three position floats take bytes 0 to 11, hence the offset of 12.
  void SetBufferNormals(float value) {
    uint8_t* bytes = static_cast<uint8_t*>(PR_LockVertexBuffer(batch->vertexBuffer));
    ASSERT_NE(bytes, nullptr);
    const float n[3] = {value, value, value};
    for (int k = 0; k < batch->vertexCount; ++k) memcpy(bytes + k * batch->stride + 12, n, sizeof n);
    PR_UnlockVertexBuffer(batch->vertexBuffer);
  }
};

TEST_F(CharacterDrawTest, DeformationRefreshesTheBuffersAndMorphFramesAreSwappedIn) {
  PR_Segment* bone = instance->bones[0]->model->segments;
  PR_MakeTranslationMatrix(&bone[0].worldMatrix, 2, 0, 0);
  PR_MakeTranslationMatrix(&bone[1].worldMatrix, 0, 2, 0);
  // Each corner hangs half on either bone with a local point of zero: 0.5 * (2, 0, 0) + 0.5 * (0,
  // 2, 0) = (1, 1, 0).
  R0CHR_Influence halves[2] = {{0, {0, 0, 0}, 0.5f}, {1, {0, 0, 0}, 0.5f}};
  R0CHR_VertexWeights vertices[4] = {{2, halves}, {2, halves}, {2, halves}, {2, halves}};
  R0CHR_SegmentWeights segment = {4, vertices};
  R0CHR_WeightData weights = {1, &segment, 0, nullptr};

  // No component of a unit normal can be 7, so a 7 that is still there was left alone.
  SetBufferNormals(7);
  CHR_DeformMesh(Mesh(), instance->bones[0], &weights, 1);
  std::vector<float> seen = BufferFloats(batch->vertexBuffer);
  ASSERT_EQ(seen.size(), size_t(batch->vertexCount) * 6);
  for (int k = 0; k < batch->vertexCount; ++k) {
    EXPECT_EQ(seen[6 * k], 1.0f);
    EXPECT_EQ(seen[6 * k + 1], 1.0f);
    EXPECT_EQ(seen[6 * k + 2], 0.0f);
    EXPECT_EQ(seen[6 * k + 3], 7.0f) << "omit-normals leaves the buffer's normals";
  }
  // The last argument is now 0, so normals are computed too. With the four corners on one point
  // the faces have no area, and the marker gives way to 0.
  CHR_DeformMesh(Mesh(), instance->bones[0], &weights, 0);
  seen = BufferFloats(batch->vertexBuffer);
  EXPECT_EQ(seen[3], 0.0f) << "every face collapsed: no normal";

  // Three morph frames of the square, moved up by 0, 10 and 20.
  std::vector<float> positions[3];
  R0CHR_MorphFrame frames[3] = {};
  for (int f = 0; f < 3; ++f) {
    // The x of each corner is its own index, which lets the check below tell which corner a buffer
    // vertex came from.
    for (int v = 0; v < 4; ++v) positions[f].insert(positions[f].end(), {float(v), float(10 * f), 0});
    frames[f] = {10 * f, nullptr, positions[f].data(), nullptr};
  }
  R0CHR_MorphTarget target = {3, frames, nullptr};
  R0CHR_MorphData morph = {1, &target};
  CHR_ConvertMRPToD3D(&morph, typeIndex, 0);
  EXPECT_EQ(target.source, batch->vertexBuffer);
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(frames[f].data && frames[f].data->buffer) << f;
  seen = BufferFloats(frames[2].data->buffer);
  EXPECT_EQ(seen[1], 20.0f);
  // sourceVertices maps a buffer vertex to its model vertex, and that vertex's x equals its index.
  EXPECT_EQ(seen[0], float(batch->sourceVertices[0]));

  R0CHR_CharacterType* type = R0CHR_GetCharacterType(typeIndex);
  // The playback replaces the batch's buffer, so the mesh's own one is kept here to be put back.
  IDirect3DVertexBuffer9* own = batch->vertexBuffer;
  type->layers[0].morphData = &morph;
  const int32_t kind = type->layers[0].motionInfo->motions[0].type;
  type->layers[0].motionInfo->motions[0].type = 2;
  R0GrObject object{};
  R0Anim controller{};
  controller.owner = &object;
  instance->currentMotion = 0;
  // Time 15 lies halfway between the frames at 10 and 20, so frames 1 and 2 are chosen with a
  // weight of 0.5 each.
  instance->time = 15;
  R0CHR_UpdateMotion(instance, 0, 1, &controller);
  EXPECT_EQ(batch->vertexBuffer, frames[1].data->buffer);
  EXPECT_EQ(batch->vertexBuffer2, frames[2].data->buffer);
  float weight[4] = {};
  // One constant register is four floats, which is why the array has room for four.
  ASSERT_EQ(Device()->GetVertexShaderConstantF(9, weight, 1), D3D_OK);
  EXPECT_EQ(weight[0], 0.5f);
  EXPECT_EQ(weight[1], 0.5f);

  // The batch and the type must let go of the morph buffers and the local morph data before these
  // are freed or leave scope.
  batch->vertexBuffer = own, batch->vertexBuffer2 = nullptr;
  type->layers[0].morphData = nullptr;
  type->layers[0].motionInfo->motions[0].type = kind;
  for (R0CHR_MorphFrame& frame : frames) {
    PR_FreeVertexBuffer(frame.data->buffer);
    PR_MemFree(frame.data);
  }
}

// The square drawn at x offset `at` in its material's red.
void DrawMesh(PR_Entity* part, float at) {
  PR_Segment& s = part->model->segments[0];
  PR_MakeTranslationMatrix(&s.worldMatrix, at, 0, 0);
  s.flags |= PR_SEGMENT_VISIBLE;
  PR_RenderEntityTnL(part);
}

TEST_F(CharacterDrawTest, ACharacterPlayedAtTwoTimesDiffersWhereItsArmMoved) {
  PR_Camera* camera = PR_ActiveTestCamera(-200);
  ASSERT_NE(camera, nullptr);
  R0GrObject object{};
  object.character = instance;
  // With blending off, each pose is the motion's own and not a mix with an earlier one.
  R0CHR_SetBlendSettings(0, 5);
  R0GrObjectSetCharacterFrame(instance, 1);  // "reach": the arm at x 10 + time

  IDirect3DDevice9* device = PR_BeginDiffuseFrame();
  const float at[2] = {-45, 45}, times[2] = {0, 20};
  // Both passes deform the same mesh, so each pose has to be drawn before the next update
  // overwrites its vertices.
  for (int i = 0; i < 2; ++i) {
    instance->time = times[i];
    R0AnimUpdateCharacter(instance, 0, &object);
    ASSERT_NEAR(Mesh()->segments[0].vertices[2].x, 20 + 10 + times[i], 1e-4f);
    DrawMesh(instance->parts[0], at[i]);
  }
  device->EndScene();

  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Takes a point relative to where the pose was drawn and masks off the top byte, so only the
  // colour is compared.
  auto red = [&](int pose, float x, float y) {
    const POINT p = PR_ScreenPoint(at[pose] + x, y);
    return (PR_Pixel32(locked.pBits, locked.Pitch, p.x, p.y) & 0xFFFFFF) == 0xFF0000;
  };
  // The root holds the lower corners; the arm carries the upper ones right.
  EXPECT_TRUE(red(0, 0, -15) && red(1, 0, -15)) << "where the root holds the square";
  EXPECT_TRUE(red(0, -5, 15)) << "the upper left of the first pose";
  EXPECT_FALSE(red(1, -5, 15)) << "left behind by the arm";
  // Corner 2 stands at x 30 in the first pose and at 50 in the second, so 40 is outside the one
  // and inside the other.
  EXPECT_FALSE(red(0, 40, 15));
  EXPECT_TRUE(red(1, 40, 15)) << "reached by the arm";
  const std::string path = SqProgramFolder() + "\\character-poses.png";
  // The picture is written from the locked pixels, so this has to come before UnlockRect.
  EXPECT_TRUE(SavePng(path, locked, 640, 480)) << path;
  back->UnlockRect();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  PR_FreeCamera(camera);
  EXPECT_TRUE(PR_Reports().errors.empty());
}

}  // namespace
