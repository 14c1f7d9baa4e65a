// The front end: its set-up and the keys, pointer and camera of its screens.
#pragma once
#include <cstdint>

class ObBase;
class UiInterface;

// The front end's dialog: whether a question or message is open, how the
// last one was answered, and the open dialog's interface.
struct FrontEndDialogState {
  bool open;
  bool answer;
  UiInterface* dialog;
};
extern FrontEndDialogState DialogState;
extern bool QuitRequested;  // Yes on the exit question; the flow then ends the program

// Opens the exit question.
void ExitButtonPressed();

void FrontEndInit();
// The exit button of a mission, shown.
void ShowExitButton();
int  FrontEndKeyStep(ObBase* object, uint32_t argument);
int  FrontEndPointerProbeStep(ObBase* object, uint32_t argument);
int  FrontEndCameraStep(ObBase* object, uint32_t argument);
