// Render targets: what a viewport draws into. The back buffer has one
// static record.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

struct R0D3DRenderTarget {
  uint32_t width, height;
  uint32_t bytesPerPixel;
  uint32_t pixelFormat;
  int32_t slot;  // 0 or below: none
  IDirect3DSurface9* surface;
  IDirect3DSurface9* depth;
  HDC dc;                   // while GDI draws on it
  IDirect3DSurface9* held;  // the surface the device context belongs to
};

void               R0D3DSetBackBufferTarget();
R0D3DRenderTarget* R0D3DGetBackBufferTarget();
void               R0D3DSelectRenderTarget(R0D3DRenderTarget* target);
HDC                R0D3DGetRenderTargetDC(R0D3DRenderTarget* target);  // null when the surface gives none
void               R0D3DReleaseRenderTargetDC(R0D3DRenderTarget* target);

// A screen-space quad over the pixels x1 .. x2, y1 .. y2 with the texture
// coordinates given and the tint (white when null) in each corner.
void R0D3DDrawScreenQuad(int x1, int x2, int y1, int y2, float u1, float u2, float v1, float v2, const float* tint);
