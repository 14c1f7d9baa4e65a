// Text drawn into a record's texture through the shared scratch texture, so
// that GDI never has to draw into a texture with an alpha channel.
#include "R0TextRecord.h"

#include "R0D3DRenderTarget.h"
#include "R0GrText.h"
#include "R0SurfaceBlit.h"

int R0D3DDrawTextToTexture(R0Text* record) {
  const int width = record->right - record->left, height = record->bottom - record->top;
  const R0TextureHandle scratch = R0D3DGetTempTexture(uint32_t(width > 0 ? width : 1), uint32_t(height > 0 ? height : 1));
  if (!scratch) return 1;
  R0TextureDrawText(scratch, 0, 0, 0, width, 0, height, record->text, record->flags);
  R0SurfaceSetBlitFlags(0x10000);
  return R0TextureBlit(scratch, 0, 0, width + 2, height + 2, record->texture, 0, 0, nullptr, 0, 0);
}
