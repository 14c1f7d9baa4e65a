// Text records: a block of text with its rectangle, alignment, colours and
// font, laid out with GDI measuring and drawn through a cached texture of
// its own ("TextTexture%4d"), which is redrawn only when the text changes.
#pragma once
#include <cstdint>

#include "MpMatrix43.h"
#include "MpSegment.h"
#include "R0GrText.h"
#include "R0TextRecord.h"

R0Text* R0TextCreate(uint32_t flags);  // null without memory
void    R0TextDestroy(R0Text* record);

int  R0TextSetRect(R0Text* record, int left, int top, int right, int bottom);
void R0TextGetRect(const R0Text* record, int* left, int* top, int* right, int* bottom);  // as laid out
// What the text needs, measured from the laid-out rectangle at the
// matrix's position (0, 0 without one).
void R0TextGetRenderRect(R0Text* record, const MpMatrix43* matrix, int* left, int* top, int* right, int* bottom);
// The set rectangle scaled and moved to the matrix's position.
void R0TextGetScreenRect(const R0Text* record, const MpMatrix43* matrix, const MpVector3D* scale, int* left,
                         int* top, int* right, int* bottom);

int  R0TextSetColors(R0Text* record, const float text[4], const float background[4]);  // alpha becomes 1
void R0TextGetColors(const R0Text* record, float text[4], float background[4]);
int  R0TextSetString(R0Text* record, const R0String* text);
R0String* R0TextGetString(R0Text* record);
int       R0TextSetFont(R0Text* record, R0GrFont* font, bool owned);
R0GrFont* R0TextGetFont(const R0Text* record);
int       R0TextSetFlags(R0Text* record, uint32_t flags);
uint32_t  R0TextGetFlags(const R0Text* record);
int       R0TextSetFlagBits(R0Text* record, uint32_t bits, bool on);

int  R0TextLayout(R0Text* record);
int  R0TextBuildTexture(R0Text* record);
int  R0TextDraw(R0Text* record, const MpMatrix43* matrix, const MpVector3D* scale);
int  R0TextDrawToTexture(R0Text* record, const MpMatrix43* matrix, const MpVector3D* scale, R0TextureHandle target);
bool R0TextHitTest(const R0Text* record, const MpSegment* pickRay, int x, int y, const MpMatrix43* matrix,
                   const MpVector3D* scale);

// The measuring that layout uses: fills the rectangle the text needs,
// starting from the one given, relative to the drawing position. GDI
// measuring in the record's font unless a test replaces it (null: GDI).
typedef void (*R0TextMeasureFunction)(const R0Text* record, int* left, int* right, int* top, int* bottom);
void R0TextSetMeasureFunction(R0TextMeasureFunction measure);
// The run's text-texture counter back to 0, for tests.
void R0TextResetTextureCounter();
