// The front end: its set-up and the keys, pointer and camera of its screens.
#include "FrontEnd.h"

#include "ObBase.h"

FrontEndDialogState DialogState = {false, false, nullptr};
bool QuitRequested = false;
ButtonCursorState ButtonCursor = {nullptr, nullptr, nullptr, {0, 0, 0, 0}};

// Stand in until the front end is built.
void ButtonShowNormal(UiItem*) {}
void ButtonShowPressed(UiItem*) {}
void ButtonShowHover(UiItem*) {}
void ButtonShowDisabled(UiItem*) {}
void ButtonCursorFeedback(ObBase*, UiEvent*) {}
void TextCursorHighlight(ObBase*, UiEvent*) {}
int ShowMessageBox(const char*) { return 0; }
int AskContinueMission() { return 0; }
int AskExit(const char*) { return 0; }
int AskDeleteUser(const char*) { return 0; }

// Stands in until the front end is built.
void ExitButtonPressed() {}

// Stands in until the front end is built.
void FrontEndInit() {}

// Stands in until the exit button is built.
void ShowExitButton() {}

// Stands in until the front end is built.
int FrontEndKeyStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the front end is built.
int FrontEndPointerProbeStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the front end is built.
int FrontEndCameraStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
