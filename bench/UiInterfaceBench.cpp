// Frames of an interface of 200 text items, updated and drawn over a
// camera's 320 x 240 viewport at its own native size (ratios 1), one item
// given a new text every frame, against the same 200 text textures drawn as
// the same screen quads straight through the graphics services (and the
// interface once more with no text changed, to show what the one new text
// costs). The two pictures are read back and compared first, so that the
// figures compare the same drawing. Each frame waits for the device to
// finish it; each figure is the median of rounds.
// Build with optimisation (scripts/bench UiInterfaceBench) for figures worth noting.
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "EvEventManager.h"
#include "GrGraphicsManager.h"
#include "ObCamera.h"
#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "R0GrTextureDraw.h"
#include "R0GrViewport.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "RsInterfaceForms.h"
#include "UiInterface.h"
#include "UiText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 200, kFrames = 20, kRounds = 5;
constexpr int kWidth = 320, kHeight = 240;

// A camera's creation data: switched on over the whole target, no scripts,
// placed at the origin unrotated and unscaled, clip 1 to 1000, a 60-degree
// view.
std::vector<uint8_t> CameraCreation() {
  std::vector<uint8_t> data(156, 0);
  auto u32 = [&](size_t at, uint32_t value) { memcpy(data.data() + at, &value, 4); };
  auto f32 = [&](size_t at, float value) { memcpy(data.data() + at, &value, 4); };
  const uint16_t flags = OB_CAMERA_ON | OB_CAMERA_ANCHOR_WHOLE;
  memcpy(data.data(), &flags, 2);
  for (size_t at : {8u, 12u, 16u, 20u, 64u, 68u}) u32(at, 0xFFFFFFFF);
  for (size_t at : {36u, 52u, 56u, 60u}) f32(at, 1);
  u32(88, kWidth), u32(92, kHeight);
  const float fov = 1.0471976f;
  f32(96, 1), f32(100, 1000), f32(104, fov), f32(108, fov * 0.75f);
  return data;
}

// Waits until the device has drawn everything asked of it: each timed frame
// ends here, so that neither way leaves its drawing to be paid for by the
// next (a texture update waits for the frames queued before it).
void Finish() {
  static IDirect3DQuery9* done = nullptr;
  if (!done && PR_GetHardwareState()->device->CreateQuery(D3DQUERYTYPE_EVENT, &done) != D3D_OK) return;
  done->Issue(D3DISSUE_END);
  while (done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
  }
}

// The back buffer's bytes, row after row, once the device has finished
// drawing; empty when it cannot be read.
std::vector<uint8_t> ReadBackBuffer() {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  std::vector<uint8_t> bytes;
  device->SetTexture(0, nullptr);
  Finish();
  D3DSURFACE_DESC desc = {};
  IDirect3DSurface9* copy = nullptr;
  if (!back || back->GetDesc(&desc) != D3D_OK ||
      device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) !=
          D3D_OK)
    return bytes;
  D3DLOCKED_RECT locked;
  if (device->GetRenderTargetData(back, copy) == D3D_OK && copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    const size_t row = desc.Width * (desc.Format == D3DFMT_R5G6B5 ? 2 : 4);
    for (UINT y = 0; y < desc.Height; ++y) {
      const uint8_t* line = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
      bytes.insert(bytes.end(), line, line + row);
    }
    copy->UnlockRect();
  }
  copy->Release();
  return bytes;
}

size_t LitBytes(const std::vector<uint8_t>& bytes) {
  size_t lit = 0;
  for (uint8_t b : bytes) lit += b != 0;
  return lit;
}

}  // namespace

int main() {
  HWND window = BenchWindow("UiInterfaceBench");
  R0SystemMemoryInit();
  R0SystemConfigReset();
  g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN);
  PR_SetWindow(window, GetModuleHandleA(nullptr));
  PR_GetSettings()->windowed = 1;
  if (R0GrSystemInitializeDevice(0, nullptr, nullptr, kWidth, kHeight, 0) != 0 || GrGraphicsManagerInit(nullptr) != 0 ||
      GrGraphicsManagerActivateLevel(1, 0) != 0) {
    printf("UiInterfaceBench: no device\n");
    return 1;
  }
  const std::vector<uint8_t> cameraData = CameraCreation();
  ObCamera* camera = new ObCamera(0x40100004, nullptr, cameraData.data(), nullptr, nullptr);
  if (camera->SetViewport(0, 0, kWidth, kHeight, 1, 1000) != 0) return printf("UiInterfaceBench: no viewport\n"), 1;

  const uint32_t record[6] = {3, 1, kWidth, kHeight, 0, 0};
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, kItems);
  UiText* texts[kItems];
  for (int i = 0; i < kItems; ++i) {
    const RsUiTextData data = {{0x2, uint32_t(i), 0, (i % 10) * 32, (i / 10) * 12}, -1, 0, 0, 0, {{1, 1, 1, 1}, {0, 0, 0, 1}}, 0, {0, 11, 0, 31}};
    const std::string text = "T" + std::to_string(i);
    UtString value(text.c_str(), R0_STRING_ANSI);
    texts[i] = UiText::UiTextFromRecord(&data, value.GetRecord());
    ui->Add(texts[i]);
  }
  const float black[4] = {0, 0, 0, 1};
  int frame = 0;
  auto begin = [&] {
    camera->viewport->flags |= R0_VIEWPORT_RECT_CHANGED;
    R0GrSetViewport(camera->viewport);
    R0GrBeginRender();
    R0GrClear(3, black);
  };
  bool newText = true;
  auto interfaceFrame = [&] {
    begin();
    const std::string text = "F" + std::to_string(frame++);
    if (newText) texts[frame % kItems]->SetText(UtString(text.c_str(), R0_STRING_ANSI));
    ui->Update(camera);
    ui->Draw(camera);
    R0GrEndScene();
    Finish();
  };
  // Each text's texture at its laid-out rectangle, texels on pixels, as the
  // text record draws it.
  auto directFrame = [&] {
    begin();
    PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    for (UiText* text : texts) {
      const R0Text* record = static_cast<R0Text*>(text->GetDrawData());
      int32_t x, y;
      text->GetPosition(&x, &y);
      const int width = record->right - record->left, height = record->bottom - record->top;
      R0GrDrawTexture(record->texture, 0, 0, width, height, record->offsetX + record->left + x,
                      record->offsetY + record->top + y, width, height);
    }
    R0GrEndScene();
    Finish();
  };

  interfaceFrame();  // every text texture made once
  interfaceFrame();
  const std::vector<uint8_t> throughInterface = ReadBackBuffer();
  directFrame();
  const std::vector<uint8_t> straight = ReadBackBuffer();
  float ratioX, ratioY;
  ui->GetRatios(&ratioX, &ratioY);
  const size_t lit = LitBytes(straight);
  if (throughInterface.empty() || throughInterface != straight || lit == 0 || ratioX != 1 || ratioY != 1) {
    printf("UiInterfaceBench: the two ways draw different pictures (ratios %.3f x %.3f, %zu of %zu bytes lit, "
           "%s)\n",
           ratioX, ratioY, lit, straight.size(), throughInterface == straight ? "equal" : "unequal");
    return 1;
  }
  const double withInterface = BenchMedianMsPerRun(kRounds, kFrames, interfaceFrame);
  newText = false;
  const double unchanged = BenchMedianMsPerRun(kRounds, kFrames, interfaceFrame);
  const double direct = BenchMedianMsPerRun(kRounds, kFrames, directFrame);
  printf("UiInterfaceBench: %d text items in a %d x %d viewport, the same picture both ways (%zu bytes lit), "
         "median of %d rounds of %d frames:\n",
         kItems, kWidth, kHeight, lit, kRounds, kFrames);
  printf("  updated and drawn by the interface, one text new a frame  %8.3f ms a frame\n", withInterface);
  printf("  the same with no text changed                           %8.3f ms a frame\n", unchanged);
  printf("  the same quads drawn straight                            %8.3f ms a frame\n", direct);
  printf("  ratio %.2f (%.2f with no text changed)\n", direct > 0 ? withInterface / direct : 0.0,
         direct > 0 ? unchanged / direct : 0.0);
  fflush(stdout);
  delete ui;
  delete camera;
  // The device goes with the process.
  return 0;
}
