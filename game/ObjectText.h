// Text drawn onto an object's texture with the game's label fonts, which
// each level makes on first use from its font resource.
#pragma once
#include <cstdint>

#include "R0Texture.h"

class ObDraw;
struct R0GrFont;
struct R0String;

constexpr uint32_t LABEL_FONT_RESOURCE = 0x82300000;
constexpr uint32_t LABEL_FONT_COUNT = 6;

// Made from the level's font resource when the level has none yet; each
// stays null when the resource is missing.
void      MakeLabelFonts();
R0GrFont* LabelFontFirst();   // 8 x 48
R0GrFont* LabelFontSecond();  // 6 x 28
R0GrFont* LabelFont(uint32_t index);  // [0] the first font, then 11 x 96, 12 x 64, 6 x 48, 10 x 48, 6 x 48
// What a level's set-up does: the next use makes the fonts again (the old
// ones went with their level).
void LabelFontsClear();

// A new texture named by the text, as large as the object's texture in that
// slot and part, given to the object there; both handles come back.
void MakeObjectText(ObDraw* object, const R0String* name, uint16_t slot, int part, R0TextureHandle* oldTexture,
                    R0TextureHandle* newTexture);
// The text centred over the whole target (blue on white), as large as the
// size texture, in the font; the blit flags come back as they were.
void DrawObjectText(const R0String* text, R0TextureHandle target, R0TextureHandle size, R0GrFont* font);
