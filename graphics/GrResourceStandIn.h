// What the resource manager calls of the graphics services for
// materials, pixel maps, fonts and the text of the loading display. These
// stand in until the graphics services exist.
#pragma once
#include <cstdint>

#include "GrStandIn.h"
#include "R0Texture.h"

struct R0String;
struct R0PixelMap;
struct R0GrFont;

int R0MaterialLoadBlock(void* blob, int mode);

R0PixelMap* R0PixelMapLoad(uint32_t location, const R0String* path, uint32_t kind);
R0PixelMap* R0PixelMapCreate(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
int         R0PixelMapDestroy(R0PixelMap* map);
int         R0PixelMapSave(R0PixelMap* map, uint32_t location, const R0String* path, uint32_t kind, uint32_t compress);
R0PixelMap* R0PixelMapFromResource(void* blob);

R0GrFont* R0GrCreateFontFromResource(void* blob, uint32_t width, uint32_t height, uint32_t style);
void      R0GrDestroyFont(R0GrFont* font);

// Text of the loading display: 8 x 10 pixel cells; transparency mode 0 and
// 2 both lay the background colour under the text.
int R0GrSetTextColors(const float foreground[4], const float background[4]);
int R0GrSetTextTransparency(int mode);
int R0GrDrawText(const R0String* text, int x, int y);
