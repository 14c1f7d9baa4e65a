// Captures of a viewport's render target into textures, and the modal
// render's held copy of the screen.
#include "R0TextureCapture.h"

#include "R0D3DRenderTarget.h"
#include "R0GrViewport.h"
#include "R0String.h"
#include "R0SurfaceBlit.h"
#include "R0System.h"
#include "R0TextureEdit.h"

static const char kModalName[] = "++ModalRenderTexture++";
static R0TextureHandle s_modalTexture = 0;

static R0BlitSurface Blit(const R0SurfaceLock& lock) {
  return {lock.bits, lock.pitch, lock.width, lock.height, lock.pixelFormat};
}

// Copies under the given blit flags, whatever the caller's blit state,
// which comes back afterwards.
template <typename Copy>
static void CopyInto(const R0SurfaceLock& from, R0TextureHandle texture, uint32_t blitFlags, Copy copy) {
  R0SurfaceLock to;
  if (R0TextureLock(texture, &to) != 0) return;
  const uint32_t flags = R0SurfaceGetBlitFlags();
  R0SurfaceSetBlitFlags(blitFlags);
  copy(Blit(from), Blit(to));
  R0SurfaceSetBlitFlags(flags);
  R0TextureUnlock(&to);
}

int R0TextureCaptureViewport(R0TextureHandle texture, R0GrViewport* viewport, int x, int y, int width, int height,
                             int toX, int toY, int toWidth, int toHeight) {
  if (!viewport) viewport = R0GrGetViewport();
  if (!viewport || !R0TextureGetEntry(texture)) return 1;
  R0SurfaceLock from;
  if (R0D3DLockRenderTarget(R0GrViewportGetRenderTarget(viewport), &from, true) != 0) return 1;
  CopyInto(from, texture, 0x10000, [&](const R0BlitSurface& source, const R0BlitSurface& destination) {
    R0SurfaceStretchCopy(source, x, y, width, height, destination, toX, toY, toWidth, toHeight, nullptr, 0, 0);
  });
  R0D3DUnlockRenderTarget(&from);
  return 0;
}

int R0TextureCaptureViewportAt(R0TextureHandle texture, R0GrViewport* viewport, int x, int y, int width, int height,
                               int toX, int toY) {
  return R0TextureCaptureViewport(texture, viewport, x, y, width, height, toX, toY, width, height);
}

int R0TextureCaptureActiveViewport(R0TextureHandle texture, int x, int y, int width, int height, int toX, int toY) {
  return R0TextureCaptureViewportAt(texture, nullptr, x, y, width, height, toX, toY);
}

static uint32_t PowerOfTwoAtLeast(uint32_t side) {
  uint32_t power = 1;
  while (power < side) power *= 2;
  return power;
}

// A begin without an end in between takes a fresh copy in place of the old.
int R0GrBeginModalRender() {
  R0GrViewport* viewport = R0GrGetViewport();
  if (!viewport) return -1;
  R0SurfaceLock from;
  if (R0D3DLockRenderTarget(R0GrViewportGetRenderTarget(viewport), &from, true) != 0) return -1;
  R0GrEndModalRender();
  R0String name;
  R0StringViewCString(&name, kModalName);
  s_modalTexture = R0TextureCreate(&name, PowerOfTwoAtLeast(from.width), PowerOfTwoAtLeast(from.height),
                                   from.pixelFormat, 0);
  if (s_modalTexture) {
    // Plain copies: same formats go row by row.
    CopyInto(from, s_modalTexture, R0_BLIT_DEFAULT, [](const R0BlitSurface& source, const R0BlitSurface& destination) {
      R0SurfaceCopy(source, 0, 0, source.width, source.height, destination, 0, 0, nullptr, 0, 0);
    });
    R0TextureSetAlpha(s_modalTexture, 1.0f);
  }
  R0D3DUnlockRenderTarget(&from);
  if (!s_modalTexture) return -1;
  g_R0SystemState.flags |= R0_SYSTEM_MODAL_TEXTURE;
  return 0;
}

// A level stop may have taken the texture already, and its row a new one.
int R0GrEndModalRender() {
  if (!s_modalTexture) return -1;
  if (R0TextureFindByName(kModalName) == s_modalTexture) R0TextureRelease(s_modalTexture);
  s_modalTexture = 0;
  g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_MODAL_TEXTURE);
  return 0;
}
