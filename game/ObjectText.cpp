// Text drawn onto an object's texture with the game's label fonts.
#include "ObjectText.h"

#include "ObDraw.h"
#include "R0D3DTextureLevels.h"
#include "R0GrFont.h"
#include "R0GrText.h"
#include "R0SurfaceBlit.h"
#include "RsResourceManager.h"

namespace {

// Makes a small set of fonts from one resource and uses them to draw text onto textures.
// MakeObjectText first gives an object a fresh texture of the old one's size, and DrawObjectText
// can then write into it. The font pointers are shared by the whole file, with s_first doubling as
// the sign that they have been made.
struct FontSize {
  uint32_t width, height;
};

const FontSize FIRST = {8, 48}, SECOND = {6, 28};
const FontSize TABLE[LABEL_FONT_COUNT] = {FIRST, {11, 96}, {12, 64}, {6, 48}, {10, 48}, {6, 48}};

R0GrFont* s_first = nullptr;
R0GrFont* s_second = nullptr;
R0GrFont* s_table[LABEL_FONT_COUNT] = {};

const uint32_t TEXT_BLIT_FLAGS = 0x10200;
const uint32_t TEXT_FLAGS = R0_TEXT_OPAQUE | R0_TEXT_VCENTER | R0_TEXT_CENTER;
const uint32_t LABEL_PIXEL_FORMAT = 2;

R0GrFont* Make(void* resource, const FontSize& size) {
  return resource ? RsResourceManager::CreateFont(resource, size.width, size.height, 1) : nullptr;
}

}  // namespace

void MakeLabelFonts() {
  // While the resource is missing s_first stays null, so the next call tries again.
  if (s_first) return;
  void* resource = RsResourceManager::GetFont(LABEL_FONT_RESOURCE);
  s_first = Make(resource, FIRST);
  s_second = Make(resource, SECOND);
  // Shares the first font instead of making a second copy, which is why the loop starts at 1.
  s_table[0] = s_first;
  for (uint32_t i = 1; i < LABEL_FONT_COUNT; ++i) s_table[i] = Make(resource, TABLE[i]);
}

R0GrFont* LabelFontFirst() { return s_first; }
R0GrFont* LabelFontSecond() { return s_second; }
R0GrFont* LabelFont(uint32_t index) { return index < LABEL_FONT_COUNT ? s_table[index] : nullptr; }

// Clearing s_first is enough to trigger a rebuild. The other pointers are replaced then, so call
// MakeLabelFonts before reading them.
void LabelFontsClear() { s_first = nullptr; }

void MakeObjectText(ObDraw* object, const R0String* name, uint16_t slot, int part, R0TextureHandle* oldTexture,
                    R0TextureHandle* newTexture) {
  MakeLabelFonts();
  // The old texture isn't released here; its handle goes back through oldTexture.
  R0TextureHandle old = object->GetTexture(slot, part);
  R0TextureHandle made =
      R0TextureCreate(name, R0TextureGetWidth(old), R0TextureGetHeight(old), LABEL_PIXEL_FORMAT, 0);
  object->SetTexture(slot, part, made);
  if (oldTexture) *oldTexture = old;
  if (newTexture) *newTexture = made;
}

void DrawObjectText(const R0String* text, R0TextureHandle target, R0TextureHandle size, R0GrFont* font) {
  // The blit flags are global state, so they are saved here and put back after drawing.
  uint32_t blitFlags = R0SurfaceGetBlitFlags();
  R0SurfaceSetBlitFlags(TEXT_BLIT_FLAGS);
  const float blue[4] = {0, 0, 1, 1}, white[4] = {1, 1, 1, 1};
  R0GrSetTextColors(blue, white);
  R0GrSetDefaultFont(font);
  int width = int(R0TextureGetWidth(size)), height = int(R0TextureGetHeight(size));
  R0TextureDrawText(target, 0, 0, 0, width, 0, height, text, TEXT_FLAGS);
  R0SurfaceSetBlitFlags(blitFlags);
  R0TextureRefresh(target);
}
