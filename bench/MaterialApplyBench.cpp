// R0MaterialApply over a cycle of materials of mixed blend types, against
// setting the same states straight through the 3D library's state caches
// in the same run (what the material code costs on top of the caches).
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

// The states the cycle's materials end up asking for, written straight.
struct Direct {
  DWORD cull, lighting, zWrite, zFunc, blend, src, dest, colorOp;
};

}  // namespace

int main() {
  HWND window = BenchWindow("MaterialApplyBench");
  if (!BenchStartDevice(window, "MaterialApplyBench")) return 1;
  R0Material materials[kCount];
  Direct direct[kCount];
  for (int i = 0; i < kCount; ++i) {
    R0Material& m = materials[i];
    memset(&m, 0, sizeof m);
    m.typeWord = kTypes[i];
    for (float& c : m.color) c = 200;
    m.translucent = i & 1;
    m.shadeMode = D3DSHADE_GOURAUD;
    m.twoSided = i == 2;
    direct[i] = {DWORD(m.twoSided ? D3DCULL_NONE : D3DCULL_CCW), DWORD(i & 1), DWORD(i != 3), D3DCMP_LESSEQUAL,
                 DWORD(i & 1), D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, DWORD(i & 1 ? D3DTOP_MODULATE : D3DTOP_SELECTARG1)};
  }
  const double applied = BenchMsPerRun(kCycles, [&] {
    for (const R0Material& m : materials) R0MaterialApply(&m);
  });
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  const double straight = BenchMsPerRun(kCycles, [&] {
    for (int i = 0; i < kCount; ++i) {
      const Direct& d = direct[i];
      D3DMATERIAL9 material = {};
      material.Diffuse = {0.8f, 0.8f, 0.8f, 0.8f};
      device->SetMaterial(&material);
      PR_SetRenderState(D3DRS_CULLMODE, d.cull);
      PR_SetRenderState(D3DRS_LIGHTING, d.lighting);
      PR_SetRenderState(D3DRS_ZWRITEENABLE, d.zWrite);
      PR_SetRenderState(D3DRS_ZFUNC, d.zFunc);
      PR_SetRenderState(D3DRS_ALPHABLENDENABLE, d.blend);
      PR_SetRenderState(D3DRS_SRCBLEND, d.src);
      PR_SetRenderState(D3DRS_DESTBLEND, d.dest);
      PR_SetTextureStageState(0, D3DTSS_COLOROP, d.colorOp);
    }
  });
  printf("R0MaterialApply: %.4f ms per cycle of %d materials\n", applied, kCount);
  printf("the states straight through the caches: %.4f ms per cycle\n", straight);
  printf("ratio (apply / straight): %.2f\n", applied / straight);
  PR_ShutdownLibrary();
  DestroyWindow(window);
  return 0;
}
