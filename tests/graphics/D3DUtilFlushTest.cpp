// The engine's flushes of the 3D library's vertex lists count what they
// draw in the primitive statistics; the JPEG data source reads an engine
// memory file.
#include "PR_DeviceFixture.h"
#include "PR_VertexList.h"
#include "R0D3DUtil.h"
#include "R0GrSystem.h"
#include "R0MemFile.h"
#include "SqImageFixtures.h"

namespace {

// The other suites here start the device through the engine.
class D3DUtilFlushTest : public PR_DeviceFixture {
protected:
  static void TearDownTestSuite() { PR_StopTestDevice(); }
};

TEST_F(D3DUtilFlushTest, FlushesDrawCountAndEmptyTheList) {
  PR_VertexList list;
  PR_InitVertexList(&list, sizeof(PR_ColoredVertex), D3DFVF_XYZ | D3DFVF_DIFFUSE, PR_GROW_DOUBLE, 64);
  PR_AddColoredVertex(&list, 0, 0, 0.5f, 0xFFFFFFFF);
  R0D3DFlushLines(&list);
  EXPECT_EQ(PR_GetVertexListCount(&list), 1);  // kept for the next call
  PR_AddColoredVertex(&list, 1, 1, 0.5f, 0xFFFFFFFF);
  R0D3DFlushLines(&list);
  EXPECT_EQ(PR_GetVertexListCount(&list), 0);

  for (int i = 0; i < 8; ++i) PR_AddColoredVertex(&list, float(i % 2), float(i / 2 % 2), 0.5f, 0xFFFFFFFF);
  const uint16_t indices[] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  R0GrResetPrimitiveCount();
  PR_BeginFrame();
  PR_GetHardwareState()->device->SetFVF(DWORD(list.fvf));
  R0D3DFlushIndexedTriangles(&list, indices);
  PR_GetHardwareState()->device->EndScene();
  EXPECT_EQ(R0GrGetPrimitiveCount(), 4u);
  EXPECT_EQ(PR_GetVertexListCount(&list), 0);
  PR_FreeVertexList(&list);
}

TEST(JpegFileSourceTest, ReadsTheHeaderFromAnEngineMemoryFile) {
  Bytes bytes = WriteJpeg(8, 8, 3, {90, 90, 90});
  R0MemFile* file = R0MemFileOpenMemory(bytes.data(), int32_t(bytes.size()));
  jpeg_decompress_struct in;
  jpeg_error_mgr inError;
  in.err = jpeg_std_error(&inError);
  jpeg_create_decompress(&in);
  R0JpegInitFileSource(&in, file);
  EXPECT_EQ(jpeg_read_header(&in, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(in.image_width, 8u);
  jpeg_destroy_decompress(&in);
  R0MemFileClose(file);
}

}  // namespace
