// The screen pixel layout that packs colours for the 2D drawing.
#include "PR_GFX.h"

#include "PR_Hardware.h"

static PR_PixelLayout s_layout;

static int TrailingZeros(DWORD mask) {
  int n = 0;
  while (n < 32 && !(mask & (1u << n))) ++n;
  return n;
}

static int BitCount(DWORD mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

int GetRGB16(IDirect3DSurface9* backBuffer) {
  D3DSURFACE_DESC desc = {};
  if (backBuffer) backBuffer->GetDesc(&desc);
  DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (desc.Format == D3DFMT_R5G6B5) {
    masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
  } else if (desc.Format == D3DFMT_X1R5G5B5 || desc.Format == D3DFMT_A1R5G5B5) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }
  const bool full = PR_GetHardwareState()->currentMode.bpp == 32;
  for (int c = 0; c < 3; ++c) {
    s_layout.position[c] = TrailingZeros(masks[c]);
    s_layout.reduction[c] = full ? 0 : (BitCount(masks[c]) == 6 ? 2 : 3);
  }
  return 1;
}

const PR_PixelLayout* PR_GetPixelLayout() { return &s_layout; }
