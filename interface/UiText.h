// Text items: an item that shows a text record, in an optional font made
// from a font resource. Rectangles are given top, bottom, left, right,
// relative to the item's position, right and bottom inclusive.
#pragma once
#include "R0Text.h"
#include "UiItem.h"
#include "UtString.h"

struct RsUiTextData;

class UiText : public UiItem {
public:
  UiText(uint32_t textFlags, int32_t priority);
  // From an item record's data and its text (or none); null without memory.
  static UiText* UiTextFromRecord(const RsUiTextData* record, const R0String* text);
  ~UiText() override;

  uint32_t GetDrawType() override;
  void* GetDrawData() override;
  bool IsResolutionScaled() override;
  int Draw() override;
  int DrawToTexture(R0TextureHandle texture) override;
  bool HitTest(int x, int y, const MpSegment* pickRay) override;

  int GetText(UtString* out);
  int SetText(const UtString& text);
  int GetTextColor(float out[4]);
  int SetTextColor(float red, float green, float blue);
  int GetBackgroundColor(float out[4]);
  int SetBackgroundColor(float red, float green, float blue);
  int GetTransparency();
  int SetTransparency(int value);
  R0GrFont* GetFontStyle();
  int SetFontStyle(R0GrFont* font);
  uint32_t GetAlignmentFlags();
  int SetAlignmentFlags(uint32_t bits);
  int GetRect(int32_t* top, int32_t* bottom, int32_t* left, int32_t* right);
  int GetRenderRect(int32_t* top, int32_t* bottom, int32_t* left, int32_t* right);
  int SetRect(int32_t top, int32_t bottom, int32_t left, int32_t right);
  int FitRect();
  bool GetClipping();
  int SetClipping(bool on);
  R0GrFont* GetFont();  // old names of the font style
  int SetFont(R0GrFont* font);

  int32_t GetFontResourceID() const { return m_fontId; }

private:
  UiText(const RsUiTextData* record, const R0String* text);
  R0Text* m_record;
  int32_t m_fontId = -1;
};

// The transparency values the scripts use: only NONE draws the background.
enum { R0_CAMERA_TEXT_TRANS_BG = 0, R0_CAMERA_TEXT_TRANS_FG = 1, R0_CAMERA_TEXT_TRANS_NONE = 2 };

// Rectangles reported from a text record or edit box, and the size a
// measured text asks for (top 0, left 0; a zero extent gives 0).
void UiFitRectFromExtent(int32_t width, int32_t height, int32_t* top, int32_t* bottom, int32_t* left, int32_t* right);
