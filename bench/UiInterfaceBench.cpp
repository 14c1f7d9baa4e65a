// Frames of an interface of 200 text items, updated and drawn, one of them
// given a new text every frame, against the same 200 text textures drawn as
// screen quads straight through the graphics services.
// Build with optimisation (scripts/bench UiInterfaceBench) for figures worth noting.
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "GrGraphicsManager.h"
#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "R0GrTextureDraw.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "RsInterfaceForms.h"
#include "UiInterface.h"
#include "UiText.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kItems = 200, kFrames = 50;

}  // namespace

int main() {
  HWND window = BenchWindow("UiInterfaceBench");
  R0SystemMemoryInit();
  R0SystemConfigReset();
  g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN);
  PR_SetWindow(window, GetModuleHandleA(nullptr));
  PR_GetSettings()->windowed = 1;
  if (R0GrSystemInitializeDevice(0, nullptr, nullptr, 320, 240, 0) != 0 || GrGraphicsManagerInit(nullptr) != 0) {
    printf("UiInterfaceBench: no device\n");
    return 1;
  }
  const uint32_t record[6] = {3, 1, 320, 240, 0, 0};
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, kItems);
  UiText* texts[kItems];
  for (int i = 0; i < kItems; ++i) {
    const RsUiTextData data = {{0x2, uint32_t(i), 0, (i % 10) * 32, (i / 10) * 12}, -1, 0, 0, 0, {{1, 1, 1, 1}, {0, 0, 0, 1}}, 0, {0, 11, 0, 31}};
    const std::string text = "T" + std::to_string(i);
    UtString value(text.c_str(), R0_STRING_ANSI);
    texts[i] = UiText::UiTextFromRecord(&data, value.GetRecord());
    ui->Add(texts[i]);
  }
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  int frame = 0;
  auto interfaceFrame = [&] {
    R0GrBeginRender();
    R0GrClear(3, black);
    const std::string text = "F" + std::to_string(frame++);
    texts[frame % kItems]->SetText(UtString(text.c_str(), R0_STRING_ANSI));
    ui->Update(nullptr);
    ui->Draw(nullptr);
    R0GrEndScene();
  };
  auto directFrame = [&] {
    R0GrBeginRender();
    R0GrClear(3, black);
    for (UiText* text : texts) {
      const R0Text* record = static_cast<R0Text*>(text->GetDrawData());
      int32_t x, y;
      text->GetPosition(&x, &y);
      R0GrDrawTextureScaled(record->texture, x, y, 1, 1, white);
    }
    R0GrEndScene();
  };
  interfaceFrame();  // every text texture made once
  const double withInterface = BenchMsPerRun(kFrames, interfaceFrame);
  const double direct = BenchMsPerRun(kFrames, directFrame);
  printf("UiInterfaceBench: %d text items, interface %.3f ms a frame, quads straight %.3f ms, ratio %.2f\n", kItems,
         withInterface, direct, direct > 0 ? withInterface / direct : 0.0);
  fflush(stdout);
  delete ui;
  // The device goes with the process.
  return 0;
}
