// The click rule, sounds, texts and dialogs of the
// sign-in and progress screens.
#include "ScreenClicks.h"

#include "EvEventManager.h"
#include "FrontEnd.h"
#include "SnSoundManager.h"
#include "UiInterface.h"
#include "UiText.h"
#include "UtString.h"

namespace {
// Turns cursor events into clicks and wraps the screens' sounds, texts and dialogs. A click takes
// two steps: ClickArm notes the item under the held button in ButtonCursor.pressed, and ClickActs
// accepts a release only over that same item. Nothing here disarms the item, so the caller must do
// it after a release, once ClickActs has been asked.
ScreenDialogHook s_dialogHook = nullptr;
}

void ClickArm(const UiEvent* event) {
  if (event->source != UI_SOURCE_CURSOR || !event->item) return;
  if (event->code != UI_EVENT_ENTER && event->code != UI_EVENT_CURSOR) return;
  // The first armed item stays armed, so dragging the held button onto another item does not make
  // that one act.
  if ((event->value & 1) && !ButtonCursor.pressed) ButtonCursor.pressed = event->item;
}

bool ClickIsRelease(const UiEvent* event) {
  return event->source == UI_SOURCE_CURSOR && event->code == UI_EVENT_CURSOR && (event->value & 2);
}

bool ClickActs(const UiEvent* event) {
  return ClickIsRelease(event) && event->item && event->item == ButtonCursor.pressed;
}

void ScreenSound(uint32_t sound) { SnSoundManager::PlaySoundDefault(SnSoundID(sound), nullptr); }

uint32_t ScreenFrameMilliseconds() {
  uint32_t now = EvEventManager::GetMilliseconds(), before = EvEventManager::GetPreviousMilliseconds();
  // The unsigned difference would wrap if the clock had gone back: 116 after 100 gives 16, 100
  // after 116 gives 1.
  return now > before ? now - before : 1;
}

bool TextIs(const UtString& text, const char* other) {
  UtString a(text), b(other, R0_STRING_ANSI);
  return R0StringCompare(a.GetRecord(), b.GetRecord(), 0) == 0;
}

UiText* ScreenText(UiInterface* ui, uint32_t id) {
  // A null interface or an item of another kind gives null, and ShowItemText then does nothing.
  return ui ? dynamic_cast<UiText*>(ui->GetItem(int32_t(id))) : nullptr;
}

void ShowItemText(UiInterface* ui, uint32_t id, const UtString& text) {
  if (UiText* item = ScreenText(ui, id)) item->SetText(text);
}

void ShowItemText(UiInterface* ui, uint32_t id, const char* text) { ShowItemText(ui, id, UtString(text, R0_STRING_ANSI)); }

void ShowItem(UiInterface* ui, uint32_t id, bool shown) {
  if (UiItem* item = ui ? ui->GetItem(int32_t(id)) : nullptr) item->SetVisibility(shown);
}

void ScreenSetDialogHook(ScreenDialogHook hook) { s_dialogHook = hook; }

int ScreenOpenDialog(ScreenDialog kind, const char* text) {
  if (s_dialogHook) return s_dialogHook(kind, text);
  switch (kind) {
  case SCREEN_CONTINUE: return AskContinueMission();
  case SCREEN_DELETE: return AskDeleteUser(text);
  default: return ShowMessageBox(text);
  }
}
