// Fonts: GDI fonts made from a face name, size and style, or from a font
// resource blob; the default font that GDI text selects.
#pragma once
#include <windows.h>

#include <cstdint>

struct R0String;

struct R0GrFont {
  HFONT font;
};

// style bit 0 bold, bit 1 italic, bit 2 underline. The face name in ANSI
// or UTF-16; null when the font cannot be made.
R0GrFont* R0GrCreateFont(const R0String* face, int width, int height, uint32_t style, uint8_t charset);
R0GrFont* R0GrCreateFontPlain(int width, int height, uint32_t style);
void      R0GrDestroyFont(R0GrFont* font);
R0GrFont* R0GrCreateFontFromResource(void* blob, uint32_t width, uint32_t height, uint32_t style);
void      R0GrSetDefaultFont(R0GrFont* font);
R0GrFont* R0GrGetDefaultFont();
int       R0GrFontNoOp();

// A font resource's data: the face name as a string record over its
// 256-byte inline buffer, then the character set.
enum : uint32_t { R0_FONT_RESOURCE_NAME_BYTES = 280, R0_FONT_RESOURCE_BYTES = 281 };
