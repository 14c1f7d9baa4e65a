// One whole frame: a PNG and an 8-bit BMP are read and converted into
// textures, drawn as textured quads from a vertex list under an active
// camera, with a line and a text written over them; the pixels are checked
// and the frame is saved as render-frame.png next to the test program,
// read back from the back buffer.
#include "PR_Camera.h"
#include "PR_DeviceFixture.h"
#include "PR_GFX.h"
#include "PR_Image.h"
#include "SqImageFixtures.h"
#include "PR_TextureFormat.h"
#include "PR_TestPng.h"
#include "PR_VertexList.h"
#include "R0MemFile.h"
#include "SqTestFiles.h"

namespace {

class FrameTest : public PR_DeviceFixture {};

// 32 x 32: red, green / blue, yellow quadrants.
Bytes QuadrantPng() {
  PngSpec spec = {32, 32, PNG_COLOR_TYPE_RGB, 8, {}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool right = x >= 16, bottom = y >= 16;
      const int r = !bottom ? (right ? 0 : 255) : (right ? 255 : 0);
      const int g = right ? 255 : 0;
      const int b = bottom && !right ? 255 : 0;
      Append(spec.rows, {r, g, b});
    }
  return WritePng(spec);
}

// 32 x 32, 8 bits: orange over light blue.
Bytes HalvesBmp() {
  Bytes file = BmpHeader(32, 32, 8, 256);
  Bytes palette(1024, 0);
  const uint8_t orange[4] = {0, 128, 252, 0}, blue[4] = {252, 160, 0, 0};  // B, G, R
  std::copy(orange, orange + 4, palette.begin() + 4);
  std::copy(blue, blue + 4, palette.begin() + 8);
  file.insert(file.end(), palette.begin(), palette.end());
  for (int row = 0; row < 32; ++row) file.insert(file.end(), 32, row < 16 ? 2 : 1);  // stored bottom-up
  return file;
}

IDirect3DTexture9* PngTexture(Bytes file) {
  R0MemFile* f = R0MemFileOpenMemory(file.data(), int32_t(file.size()));
  int w = 0, h = 0, levels = 0;
  uint8_t* pixels = PR_ReadPNG(f, &w, &h);
  R0MemFileClose(f);
  IDirect3DTexture9* texture = pixels ? PR_ConvertTexture32(pixels, w, h, 0, &levels) : nullptr;
  PR_MemFree(pixels);
  return texture;
}

IDirect3DTexture9* BmpTexture(Bytes file) {
  R0MemFile* f = R0MemFileOpenMemory(file.data(), int32_t(file.size()));
  uint8_t palette[768];
  int w = 0, h = 0, levels = 0;
  PR_Surface surface = PR_ReadBMP8(f, palette, &w, &h);
  R0MemFileClose(f);
  IDirect3DTexture9* texture = surface ? PR_ConvertTexture(surface, palette, 0, &levels) : nullptr;
  PR_FreeSurface(surface);
  return texture;
}

void AddQuad(PR_VertexList* list, float left, float right, float bottom, float top) {
  PR_AddTexturedVertex(list, left, top, 0, 0xFFFFFFFF, 0, 0);
  PR_AddTexturedVertex(list, right, top, 0, 0xFFFFFFFF, 1, 0);
  PR_AddTexturedVertex(list, left, bottom, 0, 0xFFFFFFFF, 0, 1);
  PR_AddTexturedVertex(list, right, bottom, 0, 0xFFFFFFFF, 1, 1);
}

TEST_F(FrameTest, ImagesLineAndTextMakeOneSavedFrame) {
  IDirect3DDevice9* device = Device();
  PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA8888;
  IDirect3DTexture9* png = PngTexture(QuadrantPng());
  IDirect3DTexture9* bmp = BmpTexture(HalvesBmp());
  PR_GetHardwareState()->requestedTextureFormat = 0;
  ASSERT_NE(png, nullptr);
  ASSERT_NE(bmp, nullptr);

  PR_Camera* camera = PR_ActiveTestCamera(-100);
  ASSERT_NE(camera, nullptr);

  PR_BeginFrame();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
  PR_VertexList list;
  PR_InitVertexList(&list, sizeof(PR_TexturedVertex), D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, PR_GROW_DOUBLE, 64);
  const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
  device->SetVertexShader(nullptr);
  device->SetFVF(DWORD(list.fvf));
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  for (auto [texture, left] : {std::pair{png, -55.0f}, std::pair{bmp, 5.0f}}) {
    device->SetTexture(0, texture);
    AddQuad(&list, left, left + 50, -25, 25);
    PR_DrawVertexListIndexed(&list, indices);
  }
  device->EndScene();
  device->SetTexture(0, nullptr);

  // Over the 3D picture: a line and a text straight into the back buffer.
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  PR_SetDest(back);
  PRGFX_DrawLine(10, 440, 629, 440, PRGFX_MakeColor(255, 255, 0));
  PRGFX_SetTextColor(PRGFX_MakeColor(255, 255, 255));
  PRGFX_SetTextMode(0);
  PRGFX_OutTextXY(20, 20, "Sumquest: 2 + 3 = 5");

  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) { return PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF; };
  // The quadrants of the PNG, left of centre; the halves of the BMP, right.
  EXPECT_EQ(at(84, 171), 0xFF0000u);
  EXPECT_EQ(at(223, 171), 0x00FF00u);
  EXPECT_EQ(at(84, 309), 0x0000FFu);
  EXPECT_EQ(at(223, 309), 0xFFFF00u);
  EXPECT_EQ(at(486, 171), 0xFF8100u);
  EXPECT_EQ(at(486, 309), 0x00A1FFu);
  EXPECT_EQ(at(320, 240), 0x202020u);  // between them
  EXPECT_EQ(at(320, 440), 0xFFFF00u);
  EXPECT_EQ(at(320, 441), 0x202020u);
  int white = 0;
  for (int y = 20; y < 28; ++y)
    for (int x = 20; x < 20 + 19 * 8; ++x) white += at(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 100);
  EXPECT_EQ(at(20, 28), 0x202020u);
  const std::string path = SqProgramFolder() + "\\render-frame.png";
  EXPECT_TRUE(SavePng(path, locked, 640, 480)) << path;
  back->UnlockRect();
  device->Present(nullptr, nullptr, nullptr, nullptr);

  PR_FreeVertexList(&list);
  PR_FreeCamera(camera);
  png->Release();
  bmp->Release();
}

}  // namespace
