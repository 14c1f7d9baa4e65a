// The front end's message and question dialogs with their answers, and the
// exit button that every mission shows.
#include "FrontEnd.h"

#include "GameFlow.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "ObPosition.h"
#include "SignInScreen.h"
#include "R0Window.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "UiInterface.h"
#include "UiItem.h"
#include "UiText.h"

namespace {

enum : int { NO_INTERFACE = -3 };

void Play(uint32_t sound) { SnSoundManager::PlaySoundDefault(sound, nullptr); }

void SetItemText(UiInterface* ui, int32_t id, const char* text) {
  // An id that is missing or is not a text item is passed over, leaving the interface as it was
  // loaded.
  if (UiText* item = dynamic_cast<UiText*>(ui->GetItem(id))) item->SetText(UtString(text, R0_STRING_ANSI));
}

// The dialog with its text and callback, shown and kept as the open one; the
// message box changes its buttons before its callback is set.
int OpenDialog(const char* text, UiEventCallback callback, bool message) {
  UiInterface* ui = RsResourceManager::CreateInterface(DIALOG_INTERFACE, 0);
  // On this path DialogState is untouched, so the keys and the exit button go on working as if
  // nothing had been asked.
  if (!ui) return NO_INTERFACE;
  ui->SetCursorInteractive(true);
  SetItemText(ui, DIALOG_TEXT_ITEM, text);
  if (message) {
    if (UiItem* caption = ui->GetItem(DIALOG_SECOND_CAPTION)) caption->SetVisibility(false);
    // ButtonCursorFeedback ignores items that are not cursor-interactive, so Yes can't be armed.
    // The No button remains and serves as OK, which is why MessageBoxCallBack waits for BUTTON_NO.
    if (UiItem* yes = ui->GetItem(DIALOG_YES_ITEM)) yes->SetCursorInteractive(false);
    SetItemText(ui, DIALOG_FIRST_CAPTION, "OK");
  }
  ui->SetEventCallback(callback);
  const int result = GrGraphicsManagerAddInterface(0, ui);
  ui->SetVisibility(true);
  DialogState.open = true;
  DialogState.dialog = ui;
  return result;
}

// The dialog's own events: feedback, then the type of a released button (0
// for anything else).
uint32_t DialogRelease(UiEvent* event) {
  if (event->source != UI_SOURCE_CURSOR) return 0;
  ObBase* button = event->item ? event->item->GetObject() : nullptr;
  // Feedback runs before the release test because it does the arming that ButtonReleased checks,
  // and the release then clears it.
  ButtonCursorFeedback(button, event);
  TextCursorHighlight(button, event);
  return ButtonReleased(event) ? ButtonTypeOf(event) : 0;
}

}  // namespace

void CloseDialog(bool answer) {
  if (DialogState.dialog) GrGraphicsManagerRemoveInterface(DialogState.dialog);
  DialogState.open = false;
  DialogState.dialog = nullptr;
  DialogState.answer = answer;
  // The two pointers refer to items of the removed interface. Left set, they would also keep the
  // next button from showing its hover or pressed look, since feedback fills them only when empty.
  ButtonCursor.hover = ButtonCursor.pressed = nullptr;
}

int ShowMessageBox(const char* text) { return OpenDialog(text, MessageBoxCallBack, true); }
int AskContinueMission() {
  return OpenDialog("Do you want to continue your current mission?", ContinueMissionCallBack, false);
}
int AskExit(const char* text) { return OpenDialog(text, ExitQuestionCallBack, false); }
int AskDeleteUser(const char* text) { return OpenDialog(text, DeleteUserCallBack, false); }

int MessageBoxCallBack(UiEvent* event) {
  if (DialogRelease(event) == BUTTON_NO) {
    Play(SOUND_NO);
    CloseDialog(false);
  }
  return 0;
}

int ContinueMissionCallBack(UiEvent* event) {
  const uint32_t button = DialogRelease(event);
  if (button == BUTTON_YES) {
    Play(SOUND_YES);
    CloseDialog(true);
    // The dialog is closed before the level changes, and the walk goes on at the row after
    // RowIndex.
    AdvanceToRow(false, 0);
  } else if (button == BUTTON_NO) {
    Play(SOUND_NO);
    CloseDialog(false);
    // FrontEndInit builds whichever screen the selector names, so the selector is set before the
    // level is asked for.
    FrontEndScreen = FRONT_END_TRACK_CHOICE;
    RsResourceManager::LoadLevel(FRONT_END_LEVEL, nullptr);
  }
  return 0;
}

int ExitQuestionCallBack(UiEvent* event) {
  const uint32_t button = DialogRelease(event);
  if (button == BUTTON_YES) {
    Play(SOUND_YES);
    CloseDialog(true);
    Play(SOUND_YES);
    // Nothing ends here; QuitCheckStep reads the flag in the flow object's next pass and returns
    // STEP_END.
    QuitRequested = true;
  } else if (button == BUTTON_NO) {
    Play(SOUND_NO);
    CloseDialog(false);
    // In this camera mode ButtonCursorFeedback shows the cursor over a button, so going back to
    // play has to hide it again.
    if (g_GameGlobals.CameraMode == 4) R0SystemHideCursor();
  }
  return 0;
}

void ExitButtonPressed() {
  Play(SOUND_CONFIRM);
  // Escape in FlowStep comes here too, with any button possibly hovered or armed. Once the
  // question is open the exit button ignores its events and could not clear these itself.
  ButtonCursor.hover = ButtonCursor.pressed = nullptr;
  AskExit("Do you really want to exit?");
}

void ShowExitButton() {
  UiInterface* ui = RsResourceManager::CreateInterface(EXIT_BUTTON_INTERFACE, 0);
  if (!ui) return;
  GrGraphicsManagerAddInterface(0, ui);
  ui->SetVisibility(true);
  ui->SetEventCallback(ExitButtonCallBack);
  for (int32_t id : {DIALOG_NO_ITEM, DIALOG_YES_ITEM})
    if (UiItem* item = ui->GetItem(id)) {
      // The two buttons are both hidden and made deaf to the cursor; hiding alone is not relied on
      // to stop clicks.
      item->SetVisibility(false);
      item->SetCursorInteractive(false);
    }
  ui->SetCursorInteractive(true);
}

int ExitButtonCallBack(UiEvent* event) {
  // While a dialog is open its own callback handles the cursor, and a second exit question can't
  // be stacked on the first.
  if (DialogState.open) return 0;
  if (DialogRelease(event) == BUTTON_EXIT) {
    ExitButtonPressed();
    // The leave event that would restore the look is ignored while the question is open, so it is
    // restored here. The item can't be null, since ButtonTypeOf has just found its type.
    ButtonShowNormal(event->item);
  }
  return 0;
}
