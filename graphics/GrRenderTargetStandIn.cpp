// The back buffer as the only render target.
#include "R0D3DRenderTarget.h"

#include "PR_Hardware.h"
#include "PR_Surface.h"
#include "R0GrSystem.h"
#include "R0GrViewport.h"

static R0D3DRenderTarget s_backBuffer;

// Stands in until the render-target slots exist: the back buffer's size and surface.
void R0D3DSetBackBufferTarget() {
  PR_HardwareState* hw = PR_GetHardwareState();
  s_backBuffer = {};
  s_backBuffer.surface = hw->backBuffer;
  D3DSURFACE_DESC desc;
  if (hw->backBuffer && hw->backBuffer->GetDesc(&desc) == D3D_OK) {
    s_backBuffer.width = desc.Width;
    s_backBuffer.height = desc.Height;
    s_backBuffer.bytesPerPixel = 4;
  }
}

// Stands in until the render-target slots exist.
R0D3DRenderTarget* R0D3DGetBackBufferTarget() {
  if (s_backBuffer.surface != PR_GetHardwareState()->backBuffer) R0D3DSetBackBufferTarget();
  return &s_backBuffer;
}

// Stands in until the render-target slots exist: the back buffer stays
// current and is the 2D drawing's destination.
void R0D3DSelectRenderTarget(R0D3DRenderTarget*) {
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  if (back && PR_GetDest()->surface != back) PR_SetDest(back);
}

// Stands in until the render-target slots exist.
HDC R0D3DGetRenderTargetDC(R0D3DRenderTarget* target) {
  if (!target || !target->surface || target->dc) return target ? target->dc : nullptr;
  if (target->surface->GetDC(&target->dc) != D3D_OK) target->dc = nullptr;
  return target->dc;
}

// Stands in until the render-target slots exist.
void R0D3DReleaseRenderTargetDC(R0D3DRenderTarget* target) {
  if (!target || !target->dc) return;
  target->surface->ReleaseDC(target->dc);
  target->dc = nullptr;
}

// Stands in until the Direct3D utilities' screen quad exists: two triangles
// from memory, each counted in the primitive statistics.
void R0D3DDrawScreenQuad(int x1, int x2, int y1, int y2, float u1, float u2, float v1, float v2, const float* tint) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
  };
  const PR_Camera* camera = PR_GetActiveCamera();
  const float nearZ = camera ? camera->nearZ : 1.0f, farZ = camera ? camera->farZ : 1.0f;
  const float z = 1.0f / (nearZ * farZ), rhw = nearZ;
  const DWORD colour = tint ? R0GrPackColor(tint) : 0xFFFFFFFF;
  const float left = float(x1), right = float(x2 + 1), top = float(y1), bottom = float(y2 + 1);
  const Vertex v[4] = {{left, top, z, rhw, colour, 0, u1, v1},
                       {right, top, z, rhw, colour, 0, u2, v1},
                       {left, bottom, z, rhw, colour, 0, u1, v2},
                       {right, bottom, z, rhw, colour, 0, u2, v2}};
  device->SetVertexShader(nullptr);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
  g_R0GrPrimitiveCounts[1] += 2;
}
