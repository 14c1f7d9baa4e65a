// The engine's block of text as a record: the interface layer fills and
// lays it out; the graphics services draw it into its texture. The layout
// is shared, so it lives here, below both.
#pragma once
#include <cstdint>

#include "R0Texture.h"

struct R0String;
struct R0GrFont;

// Text-record flags beyond the text flags of R0GrText.h.
constexpr uint32_t R0_TEXT_UTF16 = 0x200;            // chosen when the record is made
constexpr uint32_t R0_TEXT_USE_TEXTURE = 0x1000;     // drawn through its texture (always, in effect)
constexpr uint32_t R0_TEXT_REBUILD = 0x20000000;     // the texture must be drawn again before use
constexpr uint32_t R0_TEXT_OWNS_FONT = 0x40000000;   // the font goes with the record

struct R0Text {
  int32_t left, right, top, bottom;              // laid out, relative to the drawing position; inclusive
  int32_t setLeft, setRight, setTop, setBottom;  // as last given
  int32_t offsetX, offsetY;                      // of the laid-out block inside the set rectangle
  uint32_t flags;
  float textColor[4];
  float backgroundColor[4];
  R0GrFont* font;  // null: the default font
  R0String* text;  // owned
  R0TextureHandle texture;
};
