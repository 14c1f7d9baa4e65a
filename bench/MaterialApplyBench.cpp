// R0MaterialApply over a cycle of materials of mixed blend types, against
// setting the same states to the same values straight through the 3D
// library's state caches in the same run: what choosing them costs.
// Build with optimisation (scripts/bench MaterialApplyBench) for figures worth noting.
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "PR_Hardware.h"
#include "R0MaterialApply.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCycles = 20000;
constexpr uint32_t kTypes[] = {1, 3, 4, 0x204, 6, 7, 0x10001, 0x10004};
constexpr int kCount = sizeof kTypes / sizeof kTypes[0];

// The states material application writes, read back after applying each
// material once and then written straight through the caches.
const D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_CULLMODE, D3DRS_SPECULARENABLE, D3DRS_COLORVERTEX, D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_FOGENABLE, D3DRS_LIGHTING, D3DRS_SHADEMODE, D3DRS_ZENABLE,
    D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHAREF,
    D3DRS_ALPHATESTENABLE,
};
const D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLOROP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ALPHAOP,
    D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
};
constexpr int kRender = sizeof kRenderStates / sizeof kRenderStates[0];
constexpr int kStage = sizeof kStageStates / sizeof kStageStates[0];

struct Direct {
  D3DMATERIAL9 material;
  DWORD render[kRender];
  DWORD stage[2][kStage];
};

}  // namespace

int main() {
  HWND window = BenchWindow("MaterialApplyBench");
  if (!BenchStartDevice(window, "MaterialApplyBench")) return 1;
  R0Material materials[kCount];
  Direct direct[kCount];
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  for (int i = 0; i < kCount; ++i) {
    R0Material& m = materials[i];
    memset(&m, 0, sizeof m);
    m.typeWord = kTypes[i];
    for (float& c : m.color) c = 200;
    m.translucent = i & 1;
    m.shadeMode = D3DSHADE_GOURAUD;
    m.twoSided = i == 2;
    R0MaterialApply(&m);
    Direct& d = direct[i];
    device->GetMaterial(&d.material);
    for (int k = 0; k < kRender; ++k) device->GetRenderState(kRenderStates[k], &d.render[k]);
    for (DWORD stage = 0; stage < 2; ++stage)
      for (int k = 0; k < kStage; ++k) device->GetTextureStageState(stage, kStageStates[k], &d.stage[stage][k]);
  }
  const double applied = BenchMsPerRun(kCycles, [&] {
    for (const R0Material& m : materials) R0MaterialApply(&m);
  });
  const double straight = BenchMsPerRun(kCycles, [&] {
    for (const Direct& d : direct) {
      device->SetMaterial(&d.material);
      for (int k = 0; k < kRender; ++k) PR_SetRenderState(kRenderStates[k], d.render[k]);
      for (DWORD stage = 0; stage < 2; ++stage)
        for (int k = 0; k < kStage; ++k) PR_SetTextureStageState(stage, kStageStates[k], d.stage[stage][k]);
    }
  });
  printf("R0MaterialApply: %.4f ms per cycle of %d materials\n", applied, kCount);
  printf("the states straight through the caches: %.4f ms per cycle\n", straight);
  printf("ratio (apply / straight): %.2f\n", applied / straight);
  PR_ShutdownLibrary();
  DestroyWindow(window);
  return 0;
}
