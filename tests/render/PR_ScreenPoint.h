// Where a world point lands on the device's viewport, through the view and
// projection the device holds, for the drawing tests' read-backs; and the
// frame those tests draw into: cleared black, materials in their diffuse
// colour, unlit and unblended.
#pragma once
#include "PR_Hardware.h"
#include "PR_Buffer.h"

#include <d3dx9math.h>
#include <windows.h>

inline POINT PR_ScreenPoint(float x, float y, float z = 0) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  D3DVIEWPORT9 vp;
  D3DXMATRIX view, projection, world;
  device->GetViewport(&vp);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixIdentity(&world);
  D3DXVECTOR3 in(x, y, z), out;
  D3DXVec3Project(&out, &in, &vp, &projection, &view, &world);
  return POINT{LONG(out.x), LONG(out.y)};
}

inline IDirect3DDevice9* PR_BeginDiffuseFrame() {
  PR_BeginFrame();
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  PR_SetRenderState(D3DRS_AMBIENT, 0);
  PR_SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  PR_SetRenderState(D3DRS_FOGENABLE, FALSE);
  PR_SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  PR_SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  PR_SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  return device;
}

// The drawing leaves its world matrix, lighting and stage settings; later
// tests draw in world space with the device's defaults.
inline void PR_EndDiffuseFrames() {
  PR_Matrix identity;
  SetTnLWorldMatrix(PR_MakeIdentityMatrix(&identity));
  PR_SetRenderState(D3DRS_LIGHTING, FALSE);
  PR_SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  PR_SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
}
