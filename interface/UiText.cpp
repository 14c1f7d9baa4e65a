// Text items over a text record. A font made from a font resource is the
// level's (the resource manager records it), so the item deletes it and
// releases the resource when it lets the font go.
#include "UiText.h"

#include <new>

#include "R0Debug.h"
#include "R0GrFont.h"
#include "R0String.h"
#include "RsInterfaceForms.h"
#include "RsResourceManager.h"
#include "UiDrawList.h"
#include "UiInterface.h"

// Shows a text record as an interface item. The item owns the record for its whole life, and the
// getters and setters work straight on it, translating between the scripts' conventions and the
// record's flags and argument order. Drawing and hit testing need the draw-list entry as well, and
// do nothing without one. A font id other than -1 marks a font the item made from a resource: the
// destructor and SetFontStyle then let go of both font and resource, while a font set from outside
// is not deleted here.
UiText::UiText(uint32_t textFlags, int32_t priority) : UiItem(priority), m_record(R0TextCreate(textFlags)) {}

// The text's encoding is read before the record is made, because a UTF-16 text adds a creation
// flag. If the record cannot be made, the constructor stops with m_record null and leaves it to
// UiTextFromRecord to notice.
UiText::UiText(const RsUiTextData* record, const R0String* text) : UiItem(&record->item), m_record(nullptr) {
  uint32_t flags = record->textFlags;
  if (text && R0StringGetEncoding(text) == R0_STRING_UTF16) flags |= R0_TEXT_UTF16;
  m_record = R0TextCreate(flags);
  if (!m_record) return;
  if (record->fontId != -1) {
    if (void* resource = RsResourceManager::GetFont(uint32_t(record->fontId))) {
      R0GrFont* font =
          RsResourceManager::CreateFont(resource, record->fontWidth, record->fontHeight, record->fontStyle);
      if (font) {
        // The id is stored only once there is a font, so an id other than -1 promises both a font
        // to delete and a resource to release.
        R0TextSetFont(m_record, font, false);
        m_fontId = record->fontId;
      } else {
        // No font came of the resource and m_fontId stays -1, so the destructor would not release
        // it; it has to happen here.
        RsResourceManager::ReleaseFont(uint32_t(record->fontId));
      }
    }
  }
  if (text) R0TextSetString(m_record, text);
  R0TextSetColors(m_record, record->colours[0], record->colours[1]);
  R0TextSetFlags(m_record, flags);
  SetRect(record->layout[0], record->layout[1], record->layout[2], record->layout[3]);
}

UiText* UiText::UiTextFromRecord(const RsUiTextData* record, const R0String* text) {
  UiText* made = new (std::nothrow) UiText(record, text);
  // The constructor cannot return a failure, so a missing record is found here. The destructor
  // accepts a null m_record.
  if (made && !made->m_record) {
    delete made;
    return nullptr;
  }
  return made;
}

UiText::~UiText() {
  // Out of the draw list first: the entry must not outlive what it shows.
  if (GetInterface()) GetInterface()->Remove(this);
  // Read before the record is destroyed, since the record is what names the font. The font itself
  // is deleted only afterwards, so no live record refers to a deleted font.
  R0GrFont* font = m_record ? R0TextGetFont(m_record) : nullptr;
  if (m_record) R0TextDestroy(m_record);
  if (m_fontId != -1) {
    UiForget(font);
    if (font) RsResourceManager::DeleteFont(font);
    RsResourceManager::ReleaseFont(uint32_t(m_fontId));
  }
}

uint32_t UiText::GetDrawType() { return UI_DRAW_TEXT; }
void* UiText::GetDrawData() { return m_record; }
bool UiText::IsResolutionScaled() { return true; }

int UiText::Draw() {
  UiItemDrawEntry* entry = GetEntry();
  if (!entry || !UiDrawEntryIsVisible(entry)) return 0;
  MpVector3D scale;
  GetRenderScale(&scale);
  return UiDrawEntryDraw(entry, &entry->matrix, &scale);
}

int UiText::DrawToTexture(R0TextureHandle texture) {
  UiItemDrawEntry* entry = GetEntry();
  if (!entry || !GetInterface() || !UiDrawEntryIsVisible(entry)) return 0;
  MpVector3D scale;
  GetRenderScale(&scale);
  ScaleToTexture(&scale, texture);
  return UiDrawEntryDrawToTexture(entry, &entry->matrix, &scale, texture);
}

// Tests the text's screen rectangle and ignores the pick ray. All four edges count as inside: with
// left 10 and right 19, x = 19 hits and x = 20 misses.
bool UiText::HitTest(int x, int y, const MpSegment*) {
  UiItemDrawEntry* entry = GetEntry();
  if (!GetCursorInteractive() || !entry) return false;
  MpVector3D scale;
  GetRenderScale(&scale);
  int left, top, right, bottom;
  R0TextGetScreenRect(m_record, &entry->matrix, &scale, &left, &top, &right, &bottom);
  return x >= left && x <= right && y >= top && y <= bottom;
}

int UiText::GetText(UtString* out) {
  out->AssignRecord(R0TextGetString(m_record));
  return 0;
}

int UiText::SetText(const UtString& text) { return R0TextSetString(m_record, text.GetRecord()); }

int UiText::GetTextColor(float out[4]) {
  R0TextGetColors(m_record, out, nullptr);
  return 0;
}

int UiText::SetTextColor(float red, float green, float blue) {
  const float colour[4] = {red, green, blue, 1.0f};
  return R0TextSetColors(m_record, colour, nullptr);
}

int UiText::GetBackgroundColor(float out[4]) {
  R0TextGetColors(m_record, nullptr, out);
  return 0;
}

int UiText::SetBackgroundColor(float red, float green, float blue) {
  const float colour[4] = {red, green, blue, 1.0f};
  return R0TextSetColors(m_record, nullptr, colour);
}

// One flag stands for three script values, so a value of 1 passed to SetTransparency reads back as
// 0; only NONE survives the round trip.
int UiText::GetTransparency() { return (R0TextGetFlags(m_record) & R0_TEXT_OPAQUE) ? R0_CAMERA_TEXT_TRANS_NONE : 0; }

int UiText::SetTransparency(int value) {
  return R0TextSetFlagBits(m_record, R0_TEXT_OPAQUE, value == R0_CAMERA_TEXT_TRANS_NONE);
}

R0GrFont* UiText::GetFontStyle() { return R0TextGetFont(m_record); }

// Both the old font and its id are fetched before the record changes, as they decide what is let
// go afterwards. With m_fontId back at -1, the destructor leaves the new font to whoever supplied
// it.
int UiText::SetFontStyle(R0GrFont* font) {
  R0GrFont* previous = R0TextGetFont(m_record);
  const int32_t previousId = m_fontId;
  const int result = R0TextSetFont(m_record, font, false);
  if (previousId != -1) {
    if (previous && previous != font) {
      UiForget(previous);
      RsResourceManager::DeleteFont(previous);
    }
    RsResourceManager::ReleaseFont(uint32_t(previousId));
    m_fontId = -1;
  }
  return result;
}

uint32_t UiText::GetAlignmentFlags() { return R0TextGetFlags(m_record) & 0xF; }

// Alignment is the low four bits, and the others are kept: flags 0x35 with bits 0x12 become 0x30 |
// 0x2 = 0x32.
int UiText::SetAlignmentFlags(uint32_t bits) {
  return R0TextSetFlags(m_record, (R0TextGetFlags(m_record) & ~0xFu) | (bits & 0xF));
}

int UiText::GetRect(int32_t* top, int32_t* bottom, int32_t* left, int32_t* right) {
  int l, t, r, b;
  R0TextGetRect(m_record, &l, &t, &r, &b);
  *top = t, *bottom = b, *left = l, *right = r;
  return 0;
}

int UiText::GetRenderRect(int32_t* top, int32_t* bottom, int32_t* left, int32_t* right) {
  int l, t, r, b;
  R0TextGetRenderRect(m_record, nullptr, &l, &t, &r, &b);
  *top = t, *bottom = b, *left = l, *right = r;
  return 0;
}

// The order changes here from top, bottom, left, right to the record's left, top, right, bottom.
int UiText::SetRect(int32_t top, int32_t bottom, int32_t left, int32_t right) {
  return R0TextSetRect(m_record, left, top, right, bottom);
}

// Turns an extent into inclusive edges, hence the minus one: width 100 gives right 99. Widths 1, 0
// and below all give right 0, never a negative edge.
void UiFitRectFromExtent(int32_t width, int32_t height, int32_t* top, int32_t* bottom, int32_t* left,
                         int32_t* right) {
  *top = 0, *left = 0;
  *bottom = height > 0 ? height - 1 : 0;
  *right = width > 0 ? width - 1 : 0;
}

// Only the size of the measured text is kept, not its offset: a render rectangle with left 5,
// right 105, top 10, bottom 30 becomes left 0, right 99, top 0, bottom 19.
int UiText::FitRect() {
  int32_t top, bottom, left, right;
  GetRenderRect(&top, &bottom, &left, &right);
  int32_t fitTop, fitBottom, fitLeft, fitRight;
  UiFitRectFromExtent(right - left, bottom - top, &fitTop, &fitBottom, &fitLeft, &fitRight);
  return SetRect(fitTop, fitBottom, fitLeft, fitRight);
}

bool UiText::GetClipping() { return R0TextGetFlags(m_record) & R0_TEXT_CLIP; }
int UiText::SetClipping(bool on) { return R0TextSetFlagBits(m_record, R0_TEXT_CLIP, on); }

R0GrFont* UiText::GetFont() {
  R0DebugPrintf("WARNING: Obsolete API -- UiText::GetFont; use UiText::GetFontStyle instead!\n");
  return GetFontStyle();
}

int UiText::SetFont(R0GrFont* font) {
  R0DebugPrintf("WARNING: Obsolete API -- UiText::SetFont; use UiText::SetFontStyle instead!\n");
  return SetFontStyle(font);
}
