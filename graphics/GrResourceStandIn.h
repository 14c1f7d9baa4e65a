// What the resource manager calls of the graphics services for
// materials, fonts and the text of the loading display. These stand in
// until the graphics services exist; pixel maps are real (R0PixelMap.h).
#pragma once
#include <cstdint>

#include "GrStandIn.h"
#include "R0PixelMap.h"
#include "R0Texture.h"

struct R0String;
struct R0GrFont;

int R0MaterialLoadBlock(void* blob, int mode);

R0GrFont* R0GrCreateFontFromResource(void* blob, uint32_t width, uint32_t height, uint32_t style);
void      R0GrDestroyFont(R0GrFont* font);

// Text of the loading display: 8 x 10 pixel cells; transparency mode 0 and
// 2 both lay the background colour under the text.
int R0GrSetTextColors(const float foreground[4], const float background[4]);
int R0GrSetTextTransparency(int mode);
int R0GrDrawText(const R0String* text, int x, int y);
