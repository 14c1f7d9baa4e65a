// The engine's flushes of the 3D library's vertex lists count what they
// draw in the primitive statistics; the JPEG data source reads an engine
// memory file.
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_VertexList.h"
#include "R0D3DUtil.h"
#include "R0GrSystem.h"
#include "R0MemFile.h"
#include "SqTestWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <vector>

namespace {

class D3DUtilFlushTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    window = new SqTestWindow(320, 240);
    PR_SetWindow(window->handle(), window->instance());
    PR_GetSettings()->windowed = 1;
    PR_GetSettings()->color32 = 1;
    PR_InitializeLibrary();
    ready = PR_SetMode(320, 240, 60) == 1;
  }
  static void TearDownTestSuite() {
    PR_ShutdownLibrary();
    PR_SetWindow(nullptr, nullptr);
    delete window;
  }
  void SetUp() override { ASSERT_TRUE(ready); }

  static inline SqTestWindow* window = nullptr;
  static inline bool ready = false;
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
  // A one-colour 8 x 8 JPEG made with the library's encoder.
  jpeg_compress_struct out;
  jpeg_error_mgr outError;
  out.err = jpeg_std_error(&outError);
  jpeg_create_compress(&out);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&out, &buffer, &size);
  out.image_width = 8, out.image_height = 8, out.input_components = 3, out.in_color_space = JCS_RGB;
  jpeg_set_defaults(&out);
  jpeg_start_compress(&out, TRUE);
  std::vector<JSAMPLE> row(24, 90);
  while (out.next_scanline < 8) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&out, rows, 1);
  }
  jpeg_finish_compress(&out);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&out);
  free(buffer);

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
