// Where a world point lands on the device's viewport, through the view and
// projection the device holds, for the drawing tests' read-backs.
#pragma once
#include "PR_Hardware.h"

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
