// The front end: its set-up and the keys, pointer and camera of its screens,
// the button looks and click rule every screen shares, the message and
// question dialogs, the exit button and the movie screen.
#pragma once
#include <cstdint>

class ObBase;
class UiInterface;
class UiItem;
struct UiEvent;

// The screens of the front end beside those the flow names (GameFlow.h).
enum : int32_t { FRONT_END_PROGRESS_REPORT = 2, FRONT_END_TRACK_CHOICE = 3 };

// Object types of the front end's buttons (their world objects' types).
enum : uint32_t {
  BUTTON_NO = 0x20C001C0,  // also the single button of the message dialog
  BUTTON_YES = 0x20C001C1,
  BUTTON_EXIT = 0x20C001CA,
  BUTTON_CONTINUE = 0x20C001C9,
  BUTTON_TRACK = 0x20C001B7,
  BUTTON_START = 0x20C001B8,
  BUTTON_NEXT_PAGE = 0x20C001C2,
  BUTTON_PREVIOUS_PAGE = 0x20C001C3,
  BUTTON_BACK = 0x20C001C8,
  BUTTON_DELETE_USER = 0x20C001C4,
  BUTTON_SIGN_IN = 0x20C001C5,
  BUTTON_PROGRESS_REPORT = 0x20C001C6,
  BUTTON_PRINT = 0x20C001BE,
};

// Interfaces of the front end.
enum : uint32_t {
  DIALOG_INTERFACE = 0x81F00004,
  MOVIE_OVERLAY_INTERFACE = 0x81F00005,
  EXIT_BUTTON_INTERFACE = 0x81F00007,
};
// Items of the dialog (the exit button's interface holds the two buttons too).
enum : int32_t {
  DIALOG_TEXT_ITEM = int32_t(0x82100003),
  DIALOG_NO_ITEM = int32_t(0x82000000),
  DIALOG_YES_ITEM = int32_t(0x82000001),
  DIALOG_FIRST_CAPTION = int32_t(0x82100004),
  DIALOG_SECOND_CAPTION = int32_t(0x82100005),
};

// Sounds of the front end.
enum : uint32_t {
  SOUND_CONFIRM = 0x81A00010,  // a dialog opens, or a confirming button leaves a screen
  SOUND_NO = 0x81A00011,       // No or OK
  SOUND_YES = 0x81A00012,
  SOUND_CHOOSE = 0x01A00000,
  SOUND_PAGE = 0x01A00001,
  SOUND_PICK = 0x01A00003,
  SOUND_TYPING = 0x01A00004,
  SOUND_PRINT = 0x81A0000F,
  MISSION_MAP_MUSIC = 0x21A00029,
};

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

// The camera behind the menus: its place on the menu spline (0 to 1), and
// the stop the mission map glides to with its speed (fraction per ms).
struct FrontEndCameraState {
  float position;
  float mapTarget;
  float mapSpeed;
};
extern FrontEndCameraState FrontEndCamera;

// The front end's game-wide state back to its start.
void FrontEndReset();

// Button looks: the look's animation on the item's world object.
void ButtonShowNormal(UiItem* item);
void ButtonShowPressed(UiItem* item);
void ButtonShowHover(UiItem* item);
void ButtonShowDisabled(UiItem* item);
// The shared click rule's feedback for a button or a cursor-interactive text.
void ButtonCursorFeedback(ObBase* button, UiEvent* event);
void TextCursorHighlight(ObBase* button, UiEvent* event);
// The click rule's act: true for the release (code 2, bit 1) on the armed
// item, which is then disarmed; any release disarms.
bool ButtonReleased(UiEvent* event);
// The type of the world object the event's item shows; 0 when none.
uint32_t ButtonTypeOf(UiEvent* event);

// The message and question dialogs; each gives the result of adding the
// dialog's interface.
int ShowMessageBox(const char* text);
int AskContinueMission();
int AskExit(const char* text);
int AskDeleteUser(const char* text);
// Closes the open dialog with its answer.
void CloseDialog(bool answer);
int MessageBoxCallBack(UiEvent* event);
int ContinueMissionCallBack(UiEvent* event);
int ExitQuestionCallBack(UiEvent* event);

// Opens the exit question.
void ExitButtonPressed();
// The exit button of a mission, shown.
void ShowExitButton();
int ExitButtonCallBack(UiEvent* event);

void FrontEndInit();
int  FrontEndKeyStep(ObBase* object, uint32_t argument);
int  FrontEndPointerProbeStep(ObBase* object, uint32_t argument);
int  FrontEndCameraStep(ObBase* object, uint32_t argument);
// The developer line of the camera's place on its spline.
void FrontEndShowCameraPosition();

// The movie screen: the movie of MovieName in a media window.
void FrontEndPlayMovie();
int  MovieOverlayCallBack(UiEvent* event);
// Whether the movie name may be opened: one plain file name that the
// missing-movie warning can hold.
bool MovieNameUsable(const char* name);

