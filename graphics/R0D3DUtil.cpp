// The engine's Direct3D utilities: the device reset (everything that holds
// the old back buffer or lives in the default pool lets go of it first,
// because Direct3D refuses a reset while such a resource is held; the
// models' and vertex lists' buffers are managed or in system memory, which
// Direct3D keeps through a reset, so they stay as they are), the
// screen quad, the flushing of the 3D library's vertex lists and the JPEG
// data source. The drawing itself is the library's; this layer
// adds the engine's primitive statistics.
#include "R0D3DUtil.h"

#include "PR_Hardware.h"
#include "PR_Image.h"
#include "PR_Surface.h"
#include "PR_VertexList.h"
#include "R0D3DRenderTarget.h"
#include "R0GrSystem.h"
#include "R0ShadowMap.h"

HRESULT R0D3DResetDevice() {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return D3DERR_DEVICELOST;
  R0D3DReleaseSlotSurfaces();
  if (hw->backBuffer) {
    hw->backBuffer->Release();
    hw->backBuffer = nullptr;
  }
  PR_AdapterRecord& row = hw->adapters[hw->currentAdapter];
  if (FAILED(hw->device->Reset(&row.present))) return D3DERR_DEVICELOST;
  hw->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &hw->backBuffer);
  R0D3DSetBackBufferTarget();
  PR_SetDest(hw->backBuffer);
  R0D3DRebuildSlots();
  R0ShadowMapClear();
  R0GrSystemSetDefaultRenderStates();
  return D3D_OK;
}

void R0D3DFlushLines(PR_VertexList* list) { PR_DrawVertexListLines(list); }

void R0D3DFlushIndexedTriangles(PR_VertexList* list, const uint16_t* indices) {
  const uint32_t before = PR_GetTrianglesDrawn();
  PR_DrawVertexListIndexed(list, indices);
  g_R0GrPrimitiveCounts[0] += PR_GetTrianglesDrawn() - before;
}

void R0JpegInitFileSource(jpeg_decompress_struct* decompressor, R0MemFile* file) {
  PR_JpegInitFileSource(decompressor, file);
}

namespace {
struct QuadVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 32);
}  // namespace

void R0D3DDrawScreenQuad(int x1, int x2, int y1, int y2, float u1, float u2, float v1, float v2,
                         const uint32_t* tint) {
  PR_HardwareState* hw = PR_GetHardwareState();
  IDirect3DDevice9* device = hw->device;
  if (!device) return;
  const PR_Camera* camera = hw->activeCamera;
  const float nearZ = camera ? camera->nearZ : 1.0f, farZ = camera ? camera->farZ : 1.0f;
  const float z = 1.0f / (nearZ * farZ);
  const D3DCOLOR colour = tint ? *tint : 0xFFFFFFFF;
  const float left = float(x1), right = float(x2 + 1), top = float(y1), bottom = float(y2 + 1);
  const QuadVertex corners[4] = {
      {left, top, z, nearZ, colour, 0, u1, v1},
      {right, top, z, nearZ, colour, 0, u2, v1},
      {left, bottom, z, nearZ, colour, 0, u1, v2},
      {right, bottom, z, nearZ, colour, 0, u2, v2},
  };
  // The quad's one set of coordinates, read as given: a material may have
  // left a shader, generated coordinates or a texture transform behind.
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  PR_SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  PR_SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
  // All four corners carry one colour, so Gouraud shading draws what flat
  // shading would; some software renderers hold the texture coordinates of
  // a flat-shaded pretransformed quad at its first corner (or fail on it).
  // The material's own shade mode is put back afterwards.
  const DWORD shade = hw->renderStates[D3DRS_SHADEMODE];
  PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  if (device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(QuadVertex)) == D3D_OK)
    g_R0GrPrimitiveCounts[0] += 2;
  PR_SetRenderState(D3DRS_SHADEMODE, shade);
}
