// Text records: layout by GDI measuring, a power-of-two texture per record
// that is reused while it is large enough, and drawing it as a screen quad
// or copying it into another texture.
#include "R0Text.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "PR_Hardware.h"
#include "R0GrFont.h"
#include "R0GrText.h"
#include "R0GrTextureDraw.h"
#include "R0String.h"
#include "R0SurfaceBlit.h"
#include "R0TextureEdit.h"

// Keeps a block of text as a record and draws it through a texture cached on that record. A setter
// that changes something ends in layout, which measures the text and raises the rebuild flag; the
// next draw sees the flag, renders the texture once and reuses it until another change. Two
// rectangles run side by side: the set one, as the caller gave it, and the laid-out one, which
// measuring overwrites. Alignment comes from the difference in their sizes. The default font is
// shared state: measuring restores it, while building a texture leaves the record's font selected.
static const float kWhite[4] = {1, 1, 1, 1};
static const float kBlack[4] = {0, 0, 0, 1};

static uint32_t s_textureCounter = 0;

// GDI measuring in the record's font; the current font is left as it was.
static void measureWithGDI(const R0Text* record, int* left, int* right, int* top, int* bottom) {
  R0GrFont* previous = R0GrGetDefaultFont();
  R0GrSetDefaultFont(record->font);
  R0GrMeasureText(nullptr, record->text, 0, 0, left, right, top, bottom, record->flags);
  R0GrSetDefaultFont(previous);
}

static R0TextMeasureFunction s_measure = measureWithGDI;

void R0TextSetMeasureFunction(R0TextMeasureFunction measure) { s_measure = measure ? measure : measureWithGDI; }

void R0TextResetTextureCounter() { s_textureCounter = 0; }

static bool isEmpty(const R0Text* record) { return R0StringGetByteLength(record->text) == 0; }

static int layoutWidth(const R0Text* record) { return record->right - record->left; }
static int layoutHeight(const R0Text* record) { return record->bottom - record->top; }

// The handle goes back to 0, which is how R0TextBuildTexture knows that it must make a new
// texture.
static void releaseTexture(R0Text* record) {
  if (record->texture) R0TextureRelease(record->texture);
  record->texture = 0;
}

// A null on either side skips the copy, so a caller of R0TextGetColors may ask for just one of the
// two colours.
static void copyColour(float out[4], const float in[4]) {
  if (out && in) memcpy(out, in, 4 * sizeof(float));
}

R0Text* R0TextCreate(uint32_t flags) {
  R0Text* record = new (std::nothrow) R0Text{};
  if (!record) return nullptr;
  record->text = R0StringCreate();
  if (!record->text) {
    delete record;
    return nullptr;
  }
  // Empty, but already in the encoding that later texts are kept in.
  record->text->encoding = (flags & R0_TEXT_UTF16) ? R0_STRING_UTF16 : R0_STRING_ANSI;
  copyColour(record->textColor, kWhite);
  copyColour(record->backgroundColor, kBlack);
  // The record's flags are still 0, so every bit passed counts as a change, and the first layout
  // runs from here. An ownership bit among them is dropped, because no font has been given yet.
  R0TextSetFlags(record, flags);
  return record;
}

void R0TextDestroy(R0Text* record) {
  if (!record) return;
  releaseTexture(record);
  if (record->flags & R0_TEXT_OWNS_FONT) R0GrDestroyFont(record->font);
  R0StringFree(record->text);
  delete record;
}

// A clipped record is not measured: it keeps its laid-out rectangle and has no alignment offset.
// Otherwise the offsets are worked out afresh from the spare room in the set rectangle.
int R0TextLayout(R0Text* record) {
  record->offsetX = record->offsetY = 0;
  if (!(record->flags & R0_TEXT_CLIP)) {
    // From the current laid-out rectangle, which after an earlier layout is
    // the measured one.
    s_measure(record, &record->left, &record->right, &record->top, &record->bottom);
    // With a set width of 200 and a measured width of 120 the spare is 80, so right alignment
    // shifts by 80 and centring by 40. Text wider than its rectangle gives a negative spare and
    // sticks out to the left, or on both sides when centred.
    const int spareWidth = (record->setRight - record->setLeft) - layoutWidth(record);
    const int spareHeight = (record->setBottom - record->setTop) - layoutHeight(record);
    if (record->flags & R0_TEXT_RIGHT) record->offsetX = spareWidth;
    else if (record->flags & R0_TEXT_CENTER) record->offsetX = spareWidth >> 1;
    if (record->flags & R0_TEXT_BOTTOM) record->offsetY = spareHeight;
    else if (record->flags & R0_TEXT_VCENTER) record->offsetY = spareHeight >> 1;
  }
  record->flags |= R0_TEXT_REBUILD;
  return 0;
}

int R0TextSetRect(R0Text* record, int left, int top, int right, int bottom) {
  // Both rectangles are set, so that measuring starts from the new one and not from the result of
  // an earlier layout.
  record->setLeft = record->left = left;
  record->setTop = record->top = top;
  record->setRight = record->right = right;
  record->setBottom = record->bottom = bottom;
  return R0TextLayout(record);
}

void R0TextGetRect(const R0Text* record, int* left, int* top, int* right, int* bottom) {
  *left = record->left, *top = record->top, *right = record->right, *bottom = record->bottom;
}

static int positionX(const MpMatrix43* matrix) { return matrix ? int(matrix->translation.x) : 0; }
static int positionY(const MpMatrix43* matrix) { return matrix ? int(matrix->translation.y) : 0; }

// Measures into copies, so the record's own layout stays as it was. Alignment offsets are not
// included, and an empty text gives a rectangle of no size at the position.
void R0TextGetRenderRect(R0Text* record, const MpMatrix43* matrix, int* left, int* top, int* right, int* bottom) {
  const int x = positionX(matrix), y = positionY(matrix);
  int l = record->left, r = record->right, t = record->top, b = record->bottom;
  if (isEmpty(record)) l = r = t = b = 0;
  else s_measure(record, &l, &r, &t, &b);
  *left = x + l, *right = x + r, *top = y + t, *bottom = y + b;
}

// Only the rectangle is scaled, not the position: edges 10 and 110 with a scale of 2 at x 5 give
// 25 and 225.
void R0TextGetScreenRect(const R0Text* record, const MpMatrix43* matrix, const MpVector3D* scale, int* left, int* top,
                         int* right, int* bottom) {
  const int x = positionX(matrix), y = positionY(matrix);
  const float sx = scale ? scale->x : 1.0f, sy = scale ? scale->y : 1.0f;
  *left = x + int(record->setLeft * sx);
  *top = y + int(record->setTop * sy);
  *right = x + int(record->setRight * sx);
  *bottom = y + int(record->setBottom * sy);
}

// Colours do not alter the measurements, but they are baked into the texture, so layout is needed
// for the rebuild flag it raises.
int R0TextSetColors(R0Text* record, const float text[4], const float background[4]) {
  if (text) copyColour(record->textColor, text), record->textColor[3] = 1.0f;
  if (background) copyColour(record->backgroundColor, background), record->backgroundColor[3] = 1.0f;
  return R0TextLayout(record);
}

void R0TextGetColors(const R0Text* record, float text[4], float background[4]) {
  copyColour(text, record->textColor);
  copyColour(background, record->backgroundColor);
}

// Exact equality, in the record's encoding.
static bool sameText(const R0Text* record, const R0String* text) {
  // Conversion changes a string in place, so the comparison works on a duplicate. A failed
  // duplicate or conversion counts as different, and the caller then goes on to set the text.
  R0String* copy = R0StringDuplicate(text);
  if (!copy) return false;
  const bool same = R0StringConvert(copy, R0StringGetEncoding(record->text)) == R0StringGetEncoding(record->text) &&
                    R0StringGetByteLength(copy) == R0StringGetByteLength(record->text) &&
                    (R0StringGetByteLength(copy) == 0 ||
                     memcmp(copy->data, record->text->data, R0StringGetByteLength(copy)) == 0);
  R0StringFree(copy);
  return same;
}

// A null or unchanged text returns before layout, which keeps the cached texture valid when the
// same string is set every frame.
int R0TextSetString(R0Text* record, const R0String* text) {
  if (!text || sameText(record, text)) return 0;
  // Read before the copy, because the record keeps its own encoding whatever the new text came in.
  // An empty text has nothing to convert and is only relabelled.
  const uint32_t encoding = R0StringGetEncoding(record->text);
  R0StringCopy(record->text, text);
  if (R0StringGetByteLength(record->text) == 0) record->text->encoding = encoding;
  else R0StringConvert(record->text, encoding);
  return R0TextLayout(record);
}

R0String* R0TextGetString(R0Text* record) { return record->text; }

// Ownership follows the latest call. Giving the same font again with owned false hands it back to
// the caller, and the record will no longer destroy it.
int R0TextSetFont(R0Text* record, R0GrFont* font, bool owned) {
  // The same font given again is kept, not destroyed under the record.
  if ((record->flags & R0_TEXT_OWNS_FONT) && record->font != font) R0GrDestroyFont(record->font);
  record->font = font;
  if (owned) record->flags |= R0_TEXT_OWNS_FONT;
  else record->flags &= ~uint32_t(R0_TEXT_OWNS_FONT);
  return R0TextLayout(record);
}

R0GrFont* R0TextGetFont(const R0Text* record) { return record->font; }

int R0TextSetFlags(R0Text* record, uint32_t flags) {
  // Font ownership is the record's own state, changed only with the font.
  flags = (flags & ~uint32_t(R0_TEXT_OWNS_FONT)) | (record->flags & R0_TEXT_OWNS_FONT);
  // Exclusive or leaves just the bits that differ: 0110 against 0011 gives 0101.
  const uint32_t changed = record->flags ^ flags;
  record->flags = flags;
  // Turning clipping on or off goes back to the set rectangle, as the laid-out one may hold
  // measured sizes.
  if (changed & R0_TEXT_CLIP) {
    record->left = record->setLeft, record->right = record->setRight;
    record->top = record->setTop, record->bottom = record->setBottom;
  }
  // Opaque and transparent texts use textures created with different formats, so the cached one
  // cannot serve after a switch.
  if (changed & R0_TEXT_OPAQUE) releaseTexture(record);
  return R0TextLayout(record);
}

uint32_t R0TextGetFlags(const R0Text* record) { return record->flags; }

int R0TextSetFlagBits(R0Text* record, uint32_t bits, bool on) {
  return R0TextSetFlags(record, on ? record->flags | bits : record->flags & ~bits);
}

// Starts at 2 and doubles: 0 gives 2, 100 gives 128 and 128 stays 128. The comparison is made in
// 64 bits, since a negative size compared as unsigned would look huge.
static uint32_t powerOfTwoAtLeast(int size) {
  uint32_t side = 2;
  while (int64_t(side) < size) side <<= 1;
  return side;
}

static R0TextureHandle makeTexture(int width, int height, bool opaque) {
  char name[32];
  snprintf(name, sizeof name, "TextTexture%4d", int(s_textureCounter++));
  R0String* textureName = R0StringCreateFromCString(name, R0_STRING_ANSI);
  if (!textureName) return 0;
  const R0TextureHandle texture =
      R0TextureCreate(textureName, powerOfTwoAtLeast(width), powerOfTwoAtLeast(height), opaque ? 2 : 8, 0, 1);
  R0StringFree(textureName);
  return texture;
}

// The flag is cleared before the work, so the draws make at most one attempt for each layout. The
// result is 1 without a texture, otherwise that of the last drawing step.
int R0TextBuildTexture(R0Text* record) {
  record->flags &= ~uint32_t(R0_TEXT_REBUILD);
  const int width = layoutWidth(record), height = layoutHeight(record);
  const bool opaque = (record->flags & R0_TEXT_OPAQUE) != 0;
  // A texture 128 wide still serves a text that shrinks to 90; at 130 it is released and one of
  // 256 replaces it.
  if (record->texture && (int64_t(R0TextureGetWidth(record->texture)) < width ||
                          int64_t(R0TextureGetHeight(record->texture)) < height))
    releaseTexture(record);
  if (!record->texture) record->texture = makeTexture(width, height, opaque);
  if (!record->texture) return 1;
  R0GrSetDefaultFont(record->font);
  // GDI draws no alpha: a transparent text is drawn black on white, and the
  // mask's darkness becomes the alpha of pixels all in the text colour.
  if (opaque) R0GrSetTextColors(record->textColor, record->backgroundColor);
  else R0GrSetTextColors(kBlack, kWhite);
  // The background is always painted, even for a transparent text: it covers what a reused texture
  // still shows and gives the mask its white ground.
  const int drawn =
      R0TextureDrawText(record->texture, 0, 0, 0, width, 0, height, record->text, record->flags | R0_TEXT_OPAQUE);
  if (opaque || drawn) return drawn;
  return R0TextureFillThroughMask(record->texture, 0, record->textColor);
}

static int scaledSize(int size, const MpVector3D* scale, bool vertical) {
  return scale ? int(size * (vertical ? scale->y : scale->x)) : size;
}

int R0TextDraw(R0Text* record, const MpMatrix43* matrix, const MpVector3D* scale) {
  if (isEmpty(record)) return 0;
  if (record->flags & R0_TEXT_REBUILD) R0TextBuildTexture(record);
  const int width = layoutWidth(record), height = layoutHeight(record);
  // Texels on pixels: no smoothing of the glyphs while they are drawn 1:1.
  // The filter goes back to what it was: a device or a setting that filters
  // by points must not be left filtering linearly by a text. Unknown, it
  // becomes linear.
  DWORD filter = PR_GetHardwareState()->samplerStates[0][D3DSAMP_MAGFILTER];
  if (filter == PR_STATE_UNKNOWN) filter = D3DTEXF_LINEAR;
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // The source size is in texels and stays unscaled, and the scale stretches only the target size.
  // With left 10, offset 40, position 5, width 100 and scale 2 the quad starts at 55 and is 200
  // wide.
  R0GrDrawTexture(record->texture, 0, 0, width, height, record->offsetX + record->left + positionX(matrix),
                  record->offsetY + record->top + positionY(matrix), scaledSize(width, scale, false),
                  scaledSize(height, scale, true));
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  return 0;
}

int R0TextDrawToTexture(R0Text* record, const MpMatrix43* matrix, const MpVector3D* scale, R0TextureHandle target) {
  if (isEmpty(record)) return 0;
  if (record->flags & R0_TEXT_REBUILD) R0TextBuildTexture(record);
  // A build may have failed, and then there is nothing to copy.
  if (!record->texture) return 0;
  const int width = layoutWidth(record), height = layoutHeight(record);
  const int x = record->offsetX + record->left + positionX(matrix);
  const int y = record->offsetY + record->top + positionY(matrix);
  R0SurfaceSetBlitFlags((record->flags & R0_TEXT_OPAQUE) ? 0x10200 : 0x50000);
  if (scale)
    R0TextureStretchBlit(record->texture, 0, 0, width, height, target, x, y, scaledSize(width, scale, false),
                         scaledSize(height, scale, true), nullptr, 0, 0);
  else
    R0TextureBlit(record->texture, 0, 0, width, height, target, x, y, nullptr, 0, 0);
  return 0;
}

// Tests against the set rectangle, so the empty room beside a short text also counts as a hit. All
// four edges are inside, and the pick ray is not used.
bool R0TextHitTest(const R0Text* record, const MpSegment*, int x, int y, const MpMatrix43* matrix,
                   const MpVector3D* scale) {
  int left, top, right, bottom;
  R0TextGetScreenRect(record, matrix, scale, &left, &top, &right, &bottom);
  // Only the low 16 bits count, taken as signed: 65531 is tested as -5.
  const int16_t cx = int16_t(x), cy = int16_t(y);
  return cx >= left && cx <= right && cy >= top && cy <= bottom;
}
