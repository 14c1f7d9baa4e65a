// Edit controls over native edit boxes.
#include "UiEditControl.h"

#include <new>

#include "R0Debug.h"
#include "R0GrFont.h"
#include "R0GrText.h"
#include "R0String.h"
#include "RsInterfaceForms.h"
#include "RsResourceManager.h"
#include "UiDrawList.h"
#include "UiInterface.h"
#include "UiText.h"

// Wraps a native edit box as an interface control: text, colour, font and rectangle calls go to
// the box, and most give -3 when there is none. Both constructors end in Register, which hooks up
// UiEditControlCallBack; from then on the box's notices come back through it, set the idle or
// editing state on focus changes and go on to the interface as events. A font id other than -1
// means the box's font was made from a font resource, which the control must release after that
// font is gone. Rectangles are top, bottom, left, right here but left, top, right, bottom in the
// box.
UiEditControl::UiEditControl(int32_t x, int32_t y, int32_t top, int32_t bottom, int32_t left, int32_t right,
                             uint32_t editFlags) {
  UiItem::SetPosition(x, y);
  m_box = R0EditCreate(x, y, left, top, right, bottom, editFlags);
  Register();
}

// Builds the control from a resource record. If the box cannot be made it stops early with m_box
// null, which UiEditControlFromRecord checks for.
UiEditControl::UiEditControl(const RsUiEditData* record, const R0String* text) : UiControl(&record->text.item) {
  const RsUiTextData& data = record->text;
  // The record's layout is stored as top, bottom, left, right, hence the indices 2, 0, 3, 1 for
  // left, top, right, bottom.
  m_box = R0EditCreate(data.item.x, data.item.y, data.layout[2], data.layout[0], data.layout[3], data.layout[1],
                       data.textFlags);
  if (!m_box) return;
  if (data.fontId != -1) {
    if (void* resource = RsResourceManager::GetFont(uint32_t(data.fontId))) {
      R0GrFont* font = R0GrCreateFontFromResource(resource, data.fontWidth, data.fontHeight, data.fontStyle);
      if (font) {
        // True hands the font over to the box, which then destroys it. The id is kept so that the
        // resource behind it can be released later.
        R0EditSetFont(m_box, font, true);
        m_fontId = data.fontId;
      } else {
        // The reference taken by GetFont goes back at once, since the destructor releases only a
        // font whose id was kept.
        RsResourceManager::ReleaseFont(uint32_t(data.fontId));
      }
    }
  }
  if (text) R0EditSetText(m_box, text);
  R0EditSetColors(m_box, data.colours[0], data.colours[1]);
  // Runs before Register, so a record that starts in editing takes the focus while no callback is
  // set and sends no focus event.
  SetState(int32_t(record->edit));
  Register();
}

// Idle first, then the callback and the level's set of native controls.
void UiEditControl::Register() {
  if (!m_box) return;
  // SetState returns early when the state does not change, so a control that is idle from the
  // start would otherwise never have its show state set.
  if (m_state == UI_EDIT_IDLE) R0EditSetShowState(m_box, 3);
  R0EditSetCallback(m_box, UiEditControlCallBack, this);
  RsResourceManager::RegisterEditControl(this);
}

// Gives a control with a working box or null. A control whose box failed is deleted here, so
// callers need not test for it.
UiEditControl* UiEditControl::UiEditControlFromRecord(const RsUiEditData* record, const R0String* text) {
  UiEditControl* made = new (std::nothrow) UiEditControl(record, text);
  if (made && !made->m_box) {
    delete made;
    return nullptr;
  }
  return made;
}

// The control first leaves the interface and the resource manager, so neither holds on to it while
// it is taken apart. The font resource is released last, after the box has destroyed the font made
// from it.
UiEditControl::~UiEditControl() {
  if (GetInterface()) GetInterface()->Remove(this);
  RsResourceManager::UnregisterEditControl(this);
  DestroyEditBox();
  if (m_fontId != -1) RsResourceManager::ReleaseFont(uint32_t(m_fontId));
}

// The font has to be fetched and forgotten while the box still exists. Calling this again does
// nothing.
void UiEditControl::DestroyEditBox() {
  if (!m_box) return;
  if (m_fontId != -1) UiForget(R0EditGetFont(m_box));  // the box's own font goes with it
  R0EditDestroy(m_box);
  // Cleared before the refresh, because GetDrawType then reports nothing to draw and the entry
  // drops its pointer to the dead box.
  m_box = nullptr;
  if (GetInterface() && GetEntry()) RefreshEntryContent();
}

uint32_t UiEditControl::GetDrawType() { return m_box ? UI_DRAW_EDIT : UI_DRAW_NOTHING; }
void* UiEditControl::GetDrawData() { return m_box; }
bool UiEditControl::IsResolutionScaled() { return true; }

// Draws with the render scale instead of the scale stored in the entry. Returns 0 without drawing
// when the control has no entry or box or is hidden.
int UiEditControl::Draw() {
  UiItemDrawEntry* entry = GetEntry();
  if (!entry || !m_box || !UiDrawEntryIsVisible(entry)) return 0;
  MpVector3D scale;
  GetRenderScale(&scale);
  return UiDrawEntryDraw(entry, &entry->matrix, &scale);
}

// An edit box draws nothing into a texture; the render scale goes unchanged.
int UiEditControl::DrawToTexture(R0TextureHandle texture) {
  UiItemDrawEntry* entry = GetEntry();
  if (!entry || !m_box || !UiDrawEntryIsVisible(entry)) return 0;
  MpVector3D scale;
  GetRenderScale(&scale);
  return UiDrawEntryDrawToTexture(entry, &entry->matrix, &scale, texture);
}

// Tests the box's screen rectangle and ignores the pick segment. It uses the same render scale as
// Draw, so the area that reacts is the area shown. All edges count: with left 10 and right 110,
// both 10 and 110 hit.
bool UiEditControl::HitTest(int x, int y, const MpSegment*) {
  UiItemDrawEntry* entry = GetEntry();
  if (!GetCursorInteractive() || !entry || !m_box) return false;
  MpVector3D scale;
  GetRenderScale(&scale);
  int left, top, right, bottom;
  R0EditGetScreenRect(m_box, &entry->matrix, &scale, &left, &top, &right, &bottom);
  return x >= left && x <= right && y >= top && y <= bottom;
}

int32_t UiEditControl::GetState() { return m_state; }

// Knows idle and editing; another value is logged, changes nothing and still returns 0. Without a
// box the new state is recorded all the same.
int UiEditControl::SetState(int32_t state) {
  if (state == m_state) return 0;
  if (state != UI_EDIT_IDLE && state != UI_EDIT_EDITING) {
    R0DebugPrintf("WARNING: UiEditControl::SetState -- State type %d unsupported!!\n", int(state));
    return 0;
  }
  m_previousState = m_state;
  // Must be set before SetFocus below. Taking the focus can call UiEditControlCallBack at once,
  // which calls SetState again, and the comparison at the top ends that second call.
  m_state = state;
  if (!m_box) return 0;
  if (state == UI_EDIT_IDLE) {
    R0EditSetShowState(m_box, 3);
  } else {
    R0EditSetShowState(m_box, 1);
    if (m_box->window) SetFocus(m_box->window);
  }
  return 0;
}

int UiEditControl::GetText(UtString* out) {
  if (!m_box) return -3;
  // Brings the stored text up to date with the native control before it is read. Without a box,
  // out is left untouched.
  R0EditSyncText(m_box, 0);
  out->AssignRecord(R0EditGetText(m_box));
  return 0;
}

int UiEditControl::SetText(const UtString& text) { return m_box ? R0EditSetText(m_box, text.GetRecord()) : -3; }

int UiEditControl::GetTextColor(float out[4]) { return m_box ? R0EditGetColors(m_box, out, nullptr) : -3; }

// Alpha is fixed at 1, and null stands in for the background so that only the text colour is
// given.
int UiEditControl::SetTextColor(float red, float green, float blue) {
  const float colour[4] = {red, green, blue, 1.0f};
  return m_box ? R0EditSetColors(m_box, colour, nullptr) : -3;
}

int UiEditControl::GetBackgroundColor(float out[4]) { return m_box ? R0EditGetColors(m_box, nullptr, out) : -3; }

int UiEditControl::SetBackgroundColor(float red, float green, float blue) {
  const float colour[4] = {red, green, blue, 1.0f};
  return m_box ? R0EditSetColors(m_box, nullptr, colour) : -3;
}

int UiEditControl::GetTransparency() {
  return m_box && (R0EditGetFlags(m_box) & R0_TEXT_OPAQUE) ? R0_CAMERA_TEXT_TRANS_NONE : 0;
}

// Transparency comes down to one flag: R0_CAMERA_TEXT_TRANS_NONE makes the box opaque and any
// other value clears the flag, so GetTransparency later reports those others as 0.
int UiEditControl::SetTransparency(int value) {
  return m_box ? R0EditSetFlagBits(m_box, R0_TEXT_OPAQUE, value == R0_CAMERA_TEXT_TRANS_NONE) : -3;
}

R0GrFont* UiEditControl::GetFontStyle() { return m_box ? R0EditGetFont(m_box) : nullptr; }

// The new font is passed with false and so remains the caller's, unlike the one made from the
// record. Once it is in place, the resource behind the old font is released and the id reset, so
// the destructor does not release it twice.
int UiEditControl::SetFontStyle(R0GrFont* font) {
  if (!m_box) return -3;
  R0GrFont* previous = R0EditGetFont(m_box);
  if (m_fontId != -1 && previous != font) UiForget(previous);  // the box destroys the font it owned
  const int result = R0EditSetFont(m_box, font, false);
  if (m_fontId != -1) {
    RsResourceManager::ReleaseFont(uint32_t(m_fontId));
    m_fontId = -1;
  }
  return result;
}

uint32_t UiEditControl::GetAlignmentFlags() { return m_box ? R0EditGetFlags(m_box) & 0xF : 0; }

int UiEditControl::SetAlignmentFlags(uint32_t bits) {
  // Replaces the low four bits and keeps the rest: flags 0x125 with bits 0x2 become 0x122.
  return m_box ? R0EditSetFlags(m_box, (R0EditGetFlags(m_box) & ~0xFu) | (bits & 0xF)) : -3;
}

int UiEditControl::GetRect(int32_t* top, int32_t* bottom, int32_t* left, int32_t* right) {
  // Zeroed so that the caller gets an empty rectangle along with -3 when there is no box.
  int l = 0, t = 0, r = 0, b = 0;
  const int result = m_box ? R0EditGetRect(m_box, &l, &t, &r, &b) : -3;
  *top = t, *bottom = b, *left = l, *right = r;
  return result;
}

int UiEditControl::SetRect(int32_t top, int32_t bottom, int32_t left, int32_t right) {
  return m_box ? R0EditSetRect(m_box, left, top, right, bottom) : -3;
}

// Measured in the box's own font with the text flags of its record.
int UiEditControl::FitRect() {
  // With nothing to measure this returns 0, not -3, and leaves the rectangle alone.
  if (!m_box || !R0EditGetFont(m_box)) return 0;
  R0EditSyncText(m_box, 0);
  R0GrFont* previous = R0GrGetDefaultFont();
  // The measuring call below gets null for its font and so works with the default one. The box's
  // font takes that place for the call, and the previous default is restored right after.
  R0GrSetDefaultFont(R0EditGetFont(m_box));
  int left = 0, right = 0, top = 0, bottom = 0;
  R0GrMeasureText(nullptr, R0EditGetText(m_box), 0, 0, &left, &right, &top, &bottom,
                  R0EditGetFlags(m_box) & ~uint32_t(R0_TEXT_CLIP));
  R0GrSetDefaultFont(previous);
  int32_t width = right - left, height = bottom - top;
  // Keeps at least one pixel each way, so an empty text does not collapse the rectangle.
  if (width <= 0) width = 1;
  if (height <= 0) height = 1;
  int32_t fitTop, fitBottom, fitLeft, fitRight;
  UiFitRectFromExtent(width, height, &fitTop, &fitBottom, &fitLeft, &fitRight);
  return SetRect(fitTop, fitBottom, fitLeft, fitRight);
}

bool UiEditControl::GetClipping() {
  R0DebugPrintf("WARNING: UiEditControl::GetClipping -- Unsupported... Always true!!\n");
  return true;
}

int UiEditControl::SetClipping(bool) {
  R0DebugPrintf("WARNING: UiEditControl::SetClipping -- Unsupported... Always true!!\n");
  return 0;
}

R0GrFont* UiEditControl::GetFont() {
  R0DebugPrintf("WARNING: Obsolete API -- UiEditControl::GetFont; use UiEditControl::GetFontStyle instead!\n");
  return GetFontStyle();
}

int UiEditControl::SetFont(R0GrFont* font) {
  R0DebugPrintf("WARNING: Obsolete API -- UiEditControl::SetFont; use UiEditControl::SetFontStyle instead!\n");
  return SetFontStyle(font);
}

// Receives the control through the data pointer set in Register. A control that is in no interface
// ignores every notice, so focus changes do not alter its state either.
int UiEditControlCallBack(R0EditBox*, int code, int, void* data) {
  UiEditControl* control = static_cast<UiEditControl*>(data);
  UiInterface* ui = control ? control->GetInterface() : nullptr;
  if (!ui) return 0;
  UiEvent event{UI_SOURCE_EDIT, 0, ui, control, 0, 0, 0};
  switch (code) {
    case R0_EDIT_ENTER:
      event.code = UI_EVENT_EDIT_ENTER;
      R0DebugPrintf("UiEditControlCallBack -- Enter pressed.\n");
      break;
    case R0_EDIT_ESCAPE:
      event.code = UI_EVENT_EDIT_ESCAPE;
      R0DebugPrintf("UiEditControlCallBack -- Escape/Cancel pressed.\n");
      break;
    case R0_EDIT_CHANGED:
      event.code = UI_EVENT_EDIT_CHANGED;
      R0DebugPrintf("UiEditControlCallBack -- Text changed.\n");
      break;
    case R0_EDIT_FOCUS:
      // The state changes before the event is sent, so a handler that asks the control already
      // sees it editing; losing the focus works the same way.
      control->SetState(UI_EDIT_EDITING);
      event.code = UI_EVENT_EDIT_FOCUS;
      R0DebugPrintf("UiEditControlCallBack -- Focus received.\n");
      break;
    case R0_EDIT_FOCUS_LOST:
      control->SetState(UI_EDIT_IDLE);
      event.code = UI_EVENT_EDIT_FOCUS_LOST;
      R0DebugPrintf("UiEditControlCallBack -- Focus lost.\n");
      break;
    // Other codes send no event.
    default: return 0;
  }
  // The last use of the control: nothing here touches it after the handlers have run.
  ui->SendEvent(&event);
  return 0;
}
