// Scratch surfaces (images that are not yet textures, in system memory) and
// the drawing destination into which the 2D drawing writes.
#pragma once
#include <d3d9.h>

#include <cstdint>

typedef IDirect3DSurface9* PR_Surface;

// Null for a width or height of 0 or less (Direct3D is not called) and when
// the device refuses the surface.
PR_Surface PR_AllocateSurface(int width, int height, D3DFORMAT format);
int        PR_GetSurfaceWidth(PR_Surface surface);   // 0 for null or a failed description
int        PR_GetSurfaceHeight(PR_Surface surface);
void       PR_FreeSurface(PR_Surface surface);
void*      PR_LockSurface(PR_Surface surface, int* pitch);  // null when the lock fails
void       PR_UnlockSurface(PR_Surface surface);
D3DSURFACE_DESC PR_D3D_GetSurfDesc(PR_Surface surface);  // zeroed when it cannot be read

// The drawing destination. A null surface keeps the previous one; either
// way the clip rectangle becomes the whole destination.
void PR_SetDest(PR_Surface surface);
// Locks the destination: its bits, or null when it cannot be locked (and
// then the drawing call draws nothing).
uint8_t* PR_LockDest();
void     PR_UnlockDest();

struct PR_Destination {
  PR_Surface surface;
  int        width, height;
  uint8_t*   bits;   // while locked
  int        pitch;  // bytes
};
const PR_Destination* PR_GetDest();
// Forgets the destination (at shutdown, when the surfaces go).
void PR_ClearDest();

// Draws a scratch surface of the destination's pixel size scaled into the
// rectangle (inclusive) of the destination, clipped to it.
void wcopyscreen(PR_Surface source, int x1, int y1, int x2, int y2);

// Nearest-pixel scaling of one block of pixels into another, rows and
// columns stepped in 16.16 fixed point.
void PR_StretchPixels(const uint8_t* from, int fromPitch, int fromWidth, int fromHeight, uint8_t* to, int toPitch,
                      int toWidth, int toHeight, int bytesPerPixel);
