// Render targets: the back buffer, and 32 texture slots that hold render
// textures or bare surfaces. Slots live in Direct3D's default pool, so a
// device reset releases every slot's surfaces and rebuilds them in the
// heap of the slot's owner.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "R0Texture.h"

enum : int { R0_D3D_SLOT_COUNT = 32 };
enum : uint8_t { R0_SLOT_TEXTURE = 0, R0_SLOT_SURFACE = 3 };
enum : uint32_t { R0_SLOT_SURFACE_KEY = 1 };  // the name key of a surface-only slot

struct R0D3DTextureSlot {
  uint32_t key;  // 0 free
  uint8_t ownerHeap;
  uint8_t kind;
  uint16_t texture;  // the null handle for surface-only slots
  uint16_t width, height;
  uint16_t bytesPerPixel;
  uint32_t pixelFormat;
  IDirect3DSurface9* surface;  // texture slots: level 0 of the texture
  IDirect3DSurface9* depth;
  uint8_t hasDepth;  // what the slot is rebuilt with after a reset
};

// What a viewport draws into; the back buffer has one static record.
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

// Slots, numbered 1 to 32.
int  R0D3DFindFreeSlot();  // -1 when none
int  R0D3DCreateSlotTarget(uint32_t width, uint32_t height, uint32_t reserved, const char* name, bool depth);
int  R0D3DCreateSlotSurfaceTarget(uint32_t width, uint32_t height, D3DFORMAT format, bool depth);
void R0D3DFreeSlot(int slot, bool clear);
void R0D3DFreeAllSlots(bool clear);
const R0D3DTextureSlot* R0D3DGetSlot(int slot);  // null outside 1 to 32
// The slots a level heap owns, or every slot from the global heap.
void R0D3DFreeHeapSlots(uint8_t heap);

// Records over slots; a record without a free slot has slot 0 and no surfaces.
R0D3DRenderTarget* R0D3DCreateRenderTexture(const char* name, uint32_t width, uint32_t height, uint32_t pixelFormat,
                                            uint32_t reserved, bool depth);
R0D3DRenderTarget* R0D3DCreateRenderSurface(uint32_t width, uint32_t height, uint32_t pixelFormat, D3DFORMAT format);
void               R0D3DDestroyRenderTarget(R0D3DRenderTarget* target);
R0TextureHandle    R0D3DGetRenderTargetTexture(const R0D3DRenderTarget* target);

// The back buffer's record, refreshed from the device at start and after a
// resize; the current target (the back buffer's record when none was chosen).
void               R0D3DSetBackBufferTarget();
R0D3DRenderTarget* R0D3DGetBackBufferTarget();
R0D3DRenderTarget* R0D3DGetCurrentRenderTarget();
// Makes a viewport's target current: null (or the back buffer's record) is
// the back buffer.
void R0D3DSelectRenderTarget(R0D3DRenderTarget* target);

// 0, or 1 when the target cannot be locked. A lock only read from says
// so: a written lock leaves Direct3D to bring the whole surface back into
// video memory before the next drawing.
int  R0D3DLockRenderTarget(R0D3DRenderTarget* target, R0SurfaceLock* lock, bool readOnly = false);
void R0D3DUnlockRenderTarget(R0SurfaceLock* lock);
int  R0D3DSaveRenderTargetJPEG(R0D3DRenderTarget* target, uint32_t location, const R0String* name, int x, int y,
                               int width, int height);
HDC  R0D3DGetRenderTargetDC(R0D3DRenderTarget* target);  // null when the surface gives none
void R0D3DReleaseRenderTargetDC(R0D3DRenderTarget* target);

// The device reset's two halves for the slots: what lives in the default
// pool goes before the reset and comes back after it.
void R0D3DReleaseSlotSurfaces();
void R0D3DRebuildSlots();

// The shared R5G6B5 scratch texture "Temp16Texture", at least width x
// height: 128 x 16 at first, each side doubling until the request fits.
R0TextureHandle R0D3DGetTempTexture(uint32_t width, uint32_t height);
