// Edit controls: a control over a native edit box. In state 0 the window is
// hidden and the engine draws the text like a text item; in state 3 the
// window is shown and has the keyboard focus. Focus moving in or out of the
// window moves the state with it, and the box's events reach the
// interface's event callback.
#pragma once
#include "R0EditBox.h"
#include "UiItem.h"
#include "UtString.h"

struct RsUiEditData;

enum : int32_t { UI_EDIT_IDLE = 0, UI_EDIT_EDITING = 3 };

class UiEditControl : public UiControl {
public:
  UiEditControl(int32_t x, int32_t y, int32_t top, int32_t bottom, int32_t left, int32_t right, uint32_t editFlags);
  // From an item record's data and its text (or none); null without memory.
  static UiEditControl* UiEditControlFromRecord(const RsUiEditData* record, const R0String* text);
  ~UiEditControl() override;

  uint32_t GetDrawType() override;
  void* GetDrawData() override;
  bool IsResolutionScaled() override;
  int Draw() override;
  int DrawToTexture(R0TextureHandle texture) override;
  bool HitTest(int x, int y, const MpSegment* pickRay) override;
  int32_t GetState() override;
  int SetState(int32_t state) override;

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
  int SetRect(int32_t top, int32_t bottom, int32_t left, int32_t right);
  int FitRect();
  bool GetClipping();
  int SetClipping(bool on);
  R0GrFont* GetFont();  // old names of the font style
  int SetFont(R0GrFont* font);

  int32_t GetFontResourceID() const { return m_fontId; }
  R0EditBox* GetEditBox() const { return m_box; }
  // The level unload destroys the box of a registered control: this does it
  // and forgets the box, so that nothing draws or destroys it again.
  void DestroyEditBox();

private:
  explicit UiEditControl(const RsUiEditData* record, const R0String* text);
  void Register();

  R0EditBox* m_box = nullptr;
  int32_t m_fontId = -1;
};

// The edit box's callback: its events as interface events.
int UiEditControlCallBack(R0EditBox* box, int code, int unused, void* control);
