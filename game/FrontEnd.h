// The front end: its set-up and the keys, pointer and camera of its screens.
#pragma once
#include <cstdint>

class ObBase;
class UiInterface;
class UiItem;
struct UiEvent;

// The front end's dialog: whether a question or message is open, how the
// last one was answered, and the open dialog's interface.
struct FrontEndDialogState {
  bool open;
  bool answer;
  UiInterface* dialog;
};
extern FrontEndDialogState DialogState;
extern bool QuitRequested;  // Yes on the exit question; the flow then ends the program

// The front end's cursor bookkeeping shared by every screen's callback.
struct ButtonCursorState {
  UiItem* pressed;      // the item the mouse button went down on
  UiItem* hover;
  UiItem* highlighted;  // the highlighted text item
  float savedColour[4];
};
extern ButtonCursorState ButtonCursor;

// Button looks: the look's animation on the item's world object.
void ButtonShowNormal(UiItem* item);
void ButtonShowPressed(UiItem* item);
void ButtonShowHover(UiItem* item);
void ButtonShowDisabled(UiItem* item);
// The shared click rule's feedback for a button or a cursor-interactive text.
void ButtonCursorFeedback(ObBase* button, UiEvent* event);
void TextCursorHighlight(ObBase* button, UiEvent* event);

// The message and question dialogs; each gives the result of adding the
// dialog's interface.
int ShowMessageBox(const char* text);
int AskContinueMission();
int AskExit(const char* text);
int AskDeleteUser(const char* text);

// Opens the exit question.
void ExitButtonPressed();

void FrontEndInit();
// The exit button of a mission, shown.
void ShowExitButton();
int  FrontEndKeyStep(ObBase* object, uint32_t argument);
int  FrontEndPointerProbeStep(ObBase* object, uint32_t argument);
int  FrontEndCameraStep(ObBase* object, uint32_t argument);
