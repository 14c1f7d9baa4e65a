// The sign-in screen: the user list read from the user store and paged by
// seven rows, the name box, signing in (a new user to the track choice, a
// saved one to the offer to continue), the test for a record held by
// another computer, and deleting a user.
#include "SignInScreen.h"

#include "BFUserDatabase.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "ObBase.h"
#include "ObPosition.h"
#include "ProgressScreens.h"
#include "R0Ini.h"
#include "SavedValues.h"
#include "R0System.h"
#include "RsResourceManager.h"
#include "ScreenClicks.h"
#include "TallyFacade.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"
#include "UtTable.h"
#include "ZorbitTALLY.h"

// Runs the sign-in screen on a sorted copy of the user names, shown seven at a time.
// ShowSignInScreen creates the interface and fills the list, the rows and the name box; from then
// on SignInCallBack takes the events, brings buttons and arrows in line with the state and hands
// finished clicks to the button or row handler. The name to sign in is PlayerName, read again from
// the name box before use, while s_selectedName keeps the name for the deletion question. Signing
// in ends at the track choice or at the offer to continue. The picked row belongs to the current
// interface, so building a new one resets it.
SignInUserList SignInUsers;
// Milliseconds until a typing sound may play again: 100 at the start, 200 after each sound.
uint32_t SignInTypingCooldown = 100;

namespace {

enum : uint32_t {
  SIGN_IN_INTERFACE = 0x81F00006,
  // Row i is found as FIRST_ROW + i, so the seven row ids must follow one another, up to
  // 0x8210000E.
  FIRST_ROW = 0x82100008,
  NAME_BOX = 0x8220000F,
  USER_BUTTON_A = 0x82000002,
  USER_BUTTON_B = 0x82000004,
  ARROW_UP = 0x82000001,
  ARROW_DOWN = 0x82000000,
};
// These are types of the objects behind the buttons, which ButtonReleased switches on; the values
// above are ids of interface items.
enum : uint32_t {
  NEXT_PAGE_BUTTON = 0x20C001C2,
  PREVIOUS_PAGE_BUTTON = 0x20C001C3,
  DELETE_BUTTON = 0x20C001C4,
  SIGN_IN_BUTTON = 0x20C001C5,
  REPORT_BUTTON = 0x20C001C6,
};
constexpr int32_t TRACK_CHOICE = 3;
constexpr int32_t PAGE = int32_t(SIGN_IN_ROWS);
const char EXCEED[] = "Exceed maximum number of users!";

// Screen state of the level that shows it.
UiInterface* s_screen = nullptr;
UiText* s_selectedRow = nullptr;
// A copy of the name, not a pointer into the list, so it stays usable when the list is paged,
// sorted or rebuilt.
UtStrFixed<256> s_selectedName;
bool s_userButtonsOn = false;
// What the arrows show now; Arrow redraws one only when this changes.
bool s_upArrowOn = false, s_downArrowOn = false;

UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

UtString& PlayerName() { return g_GameGlobals.PlayerName; }

UiEditControl* NameBox() { return s_screen ? dynamic_cast<UiEditControl*>(s_screen->GetItem(int32_t(NAME_BOX))) : nullptr; }

UiText* Row(uint32_t i) { return ScreenText(s_screen, FIRST_ROW + i); }

UiItem* Item(uint32_t id) { return s_screen ? s_screen->GetItem(int32_t(id)) : nullptr; }

// PlayerName keeps its old value when there is no name box or its text cannot be read (a result
// other than 0).
void ReadNameBox() {
  UtString text;
  if (UiEditControl* box = NameBox(); box && box->GetText(&text) == 0) PlayerName() = text;
}

// Empty, or exactly one blank: nothing to sign in.
bool NoName(const UtString& name) { return name.GetByteLength() == 0 || TextIs(name, " "); }

void Message(const char* text) { ScreenOpenDialog(SCREEN_MESSAGE, text); }

void SetColour(UiText* text, float r, float g, float b) {
  if (text) text->SetTextColor(r, g, b);
}

// Called along with the row colours, so that the colour kept in the cursor bookkeeping matches
// them; alpha is 1.
void SaveColour(float r, float g, float b) {
  const float colour[4] = {r, g, b, 1.0f};
  for (int i = 0; i < 4; ++i) ButtonCursor.savedColour[i] = colour[i];
}

void UserButtons(bool on) {
  for (uint32_t id : {USER_BUTTON_A, USER_BUTTON_B}) {
    if (on) ButtonShowNormal(Item(id));
    else ButtonShowDisabled(Item(id));
  }
  s_userButtonsOn = on;
}

void Arrow(uint32_t id, bool* shown, bool on) {
  if (*shown == on) return;
  *shown = on;
  if (on) ButtonShowNormal(Item(id));
  else ButtonShowDisabled(Item(id));
}

// Signed on purpose: with 3 users Count() - PAGE is -4, where an unsigned difference would wrap to
// a huge number and allow paging.
int32_t Count() { return int32_t(SignInUsers.count); }

// Looks at the current TrackIndex, so that must be set first. In a table of 12 rows a level index
// of 11 counts as finished; without a table no track does.
bool IsTrackFinished(long levelIndex) {
  UtTable* table = g_GameGlobals.LevelSequenceTable[g_GameGlobals.TrackIndex];
  return table && uint32_t(levelIndex + 1) == table->GetRowCount();
}

// False means the store gave no value and out is untouched. A value that is not a saved number
// still returns true, with 0.
bool ReadSaved(TALLY* tally, const char* key, long* out) {
  UtVariant value(0l);
  if (!tally->GetProductValue(Text("GameSave"), Text(key), &value, -1, false)) return false;
  *out = SavedLong(value);
  return true;
}

// The INI's Network: 1 refuses a record another computer holds, any other
// value opens it for reading only.
bool NetworkRefusesHeldRecords() {
  uint32_t network = 0;
  R0ConfigGetUnsigned(Text("Sumquest").GetRecord(), Text("Network").GetRecord(), 0, &network);
  return network == 1;
}

// The screen number is set before the load is asked for, so it is in place whenever the front end
// starts again.
void ToTrackChoice() {
  FrontEndScreen = TRACK_CHOICE;
  RsResourceManager::LoadLevel(FRONT_END_LEVEL, nullptr);
}

// Where a known user goes: the offer to continue the saved row, or the
// track choice when the track is done or the saved place cannot be read
// (a track outside the eight counts as unreadable).
void ContinueOrChoose(TALLY* tally) {
  long track = 0, level = 0;
  // The track is checked before it is stored, because IsTrackFinished uses it as an index into
  // LevelSequenceTable.
  if (!ReadSaved(tally, "contentIndex", &track) || !ReadSaved(tally, "levelIndex", &level) || track < 0 ||
      track >= long(GAME_TRACK_COUNT))
    return ToTrackChoice();
  g_GameGlobals.TrackIndex = int32_t(track);
  // The saved level counts from one more than the row: a saved 5 gives row 4.
  g_GameGlobals.RowIndex = int32_t(level - 1);
  if (IsTrackFinished(level)) return ToTrackChoice();
  ScreenOpenDialog(SCREEN_CONTINUE, "Do you want to continue your current mission?");
}

bool UserExists(TALLY* tally, const UtString& name) { return tally && tally->UserExists(name); }

// The sign-in button and the Enter key: a known user, or room for one more.
void SignInOrRefuse(const char* inUseText) {
  ReadNameBox();
  if (NoName(PlayerName())) return;
  // Besides testing, this call makes a known user the current one when the store allows it.
  if (IsUserInUseElsewhere()) return Message(inUseText);
  // A known name gets in even when the list is full; a new one needs a free place.
  if (UserExists(GameTALLY(), PlayerName()) || SignInUsers.count + 1 <= SIGN_IN_MAX_USERS) return SignInUser();
  Message(EXCEED);
}

void OpenProgressReport() {
  if (IsUserInUseElsewhere())
    return Message("You may not view the progress screen of another user currently playing the game.");
  ScreenSound(SOUND_CHOOSE);
  // The name box and the button are looked up through s_screen, so they are dealt with before it
  // is set to null below.
  if (UiEditControl* box = NameBox()) box->SetVisibility(false);
  ButtonShowNormal(Item(USER_BUTTON_A));
  if (TALLY* tally = GameTALLY()) tally->SetCurrentUser(PlayerName(), 1, false, 0);
  GrGraphicsManagerRemoveInterface(s_screen);
  s_screen = nullptr;
  s_selectedRow = nullptr;
  // The cursor bookkeeping points at items of the interface just removed, so it must let go of
  // them before the report is built.
  ButtonCursor.hover = nullptr;
  ButtonCursor.pressed = nullptr;
  ShowProgressReport();
}

void AskToDelete(UiItem* button) {
  if (IsUserInUseElsewhere()) return Message("You may not delete a user who is currently playing the game.");
  ScreenSound(SOUND_CONFIRM);
  ButtonShowNormal(button);
  ButtonCursor.hover = nullptr;
  // The dialog's callback shares this bookkeeping, and ClickArm arms nothing while another item is
  // armed.
  ButtonCursor.pressed = nullptr;
  UtString question = Text("Delete user ");
  question.AppendRecord(s_selectedName.GetRecord());
  question.AppendText("?");
  ScreenOpenDialog(SCREEN_DELETE, question.GetCString());
}

void ButtonReleased(uint32_t type, UiItem* button) {
  switch (type) {
  case NEXT_PAGE_BUTTON:
    ScreenSound(SOUND_PAGE);
    // With 16 users the top entry goes 0, 7, 14 and stops there, since 14 is not below 16 - 7 = 9.
    // The last page may be partly empty.
    if (SignInUsers.firstVisible < Count() - PAGE && Count() > PAGE) {
      SignInUsers.firstVisible += PAGE;
      RefreshUserList(false, true);
    }
    break;
  case PREVIOUS_PAGE_BUTTON:
    ScreenSound(SOUND_PAGE);
    if (SignInUsers.firstVisible > 0) {
      // Stops at 0 when less than a full page lies above: a top entry of 5 goes to 0, not to -2.
      SignInUsers.firstVisible = SignInUsers.firstVisible > PAGE ? SignInUsers.firstVisible - PAGE : 0;
      RefreshUserList(false, true);
    }
    break;
  case DELETE_BUTTON: AskToDelete(button); break;
  case SIGN_IN_BUTTON: SignInOrRefuse("You may not play on more than one computer at a time."); break;
  case REPORT_BUTTON: OpenProgressReport(); break;
  default: break;
  }
}

// Compares with the seven row items themselves, which is what makes the cast to UiText in
// SignInCallBack valid.
bool IsRow(const UiItem* item) {
  for (uint32_t i = 0; i < SIGN_IN_ROWS; ++i)
    if (item && item == Row(i)) return true;
  return false;
}

void RowReleased(UiText* row) {
  row->GetText(&s_selectedName);
  if (TextIs(s_selectedName, " ")) return;
  // The old row turns black before the new one turns white, so picking the same row twice leaves
  // it white.
  SetColour(s_selectedRow, 0, 0, 0);
  SetColour(row, 1, 1, 1);
  SaveColour(1, 1, 1);
  s_selectedRow = row;
  if (UiEditControl* box = NameBox()) {
    box->SetText(s_selectedName);
    // Picking a row ends the typing; a click on the box starts it again.
    if (box->GetState() == UI_EDIT_EDITING) box->SetState(UI_EDIT_IDLE);
  }
  ScreenSound(SOUND_PICK);
}

void TypingSound(const UiEvent* event) {
  if (event->source == UI_SOURCE_EDIT && event->code == UI_EVENT_EDIT_CHANGED && SignInTypingCooldown == 0) {
    ScreenSound(SOUND_TYPING);
    SignInTypingCooldown = 200;
  }
  if (SignInTypingCooldown == 0) return;
  // One frame time comes off per call, including the call that played the sound: with 16 ms frames
  // 200 is used up at the thirteenth call.
  uint32_t elapsed = ScreenFrameMilliseconds();
  SignInTypingCooldown = elapsed < SignInTypingCooldown ? SignInTypingCooldown - elapsed : 0;
}

// The user buttons act on the picked row's name only while the name box
// still holds it.
void FollowNameBox() {
  if (!s_selectedRow) return;
  ReadNameBox();
  UtString rowText;
  s_selectedRow->GetText(&rowText);
  // Compared with case, so changing one letter from small to capital already turns the user
  // buttons off.
  const bool same = R0StringCompare(PlayerName().GetRecord(), rowText.GetRecord(), 0) == 0;
  if (same && !s_userButtonsOn) UserButtons(true);
  else if (!same && s_userButtonsOn) UserButtons(false);
}

void FollowPaging() {
  if (Count() <= PAGE) return;
  // Up is lit when entries lie above the page, down when some lie below: with 16 users and top
  // entry 7 both are lit, at 14 only up.
  Arrow(ARROW_UP, &s_upArrowOn, SignInUsers.firstVisible > 0);
  Arrow(ARROW_DOWN, &s_downArrowOn, SignInUsers.firstVisible < Count() - PAGE);
}

bool LessWithoutCase(UtStrFixed<256>& a, UtStrFixed<256>& b) {
  return R0StringCompare(a.GetRecord(), b.GetRecord(), 1) < 0;
}

// Insertion sort: names equal but for case keep the order they were read in.
void SortUsers() {
  UtStrFixed<256> moving;
  for (uint32_t i = 1; i < SignInUsers.count; ++i) {
    // An entry already in order is skipped without copying. For bob, Carl, Anna only Anna moves:
    // Carl and bob shift down one place and Anna lands at 0.
    if (!LessWithoutCase(SignInUsers.names[i], SignInUsers.names[i - 1])) continue;
    // Copied out first, because the shifting overwrites this entry.
    moving = SignInUsers.names[i];
    uint32_t j = i;
    for (; j > 0 && LessWithoutCase(moving, SignInUsers.names[j - 1]); --j) SignInUsers.names[j] = SignInUsers.names[j - 1];
    SignInUsers.names[j] = moving;
  }
}

}  // namespace

UiInterface* SignInInterface() { return s_screen; }

// Only forgets the interface and does not remove it from the graphics manager; PlayerName is left
// as it is.
void SignInScreenReset() {
  for (UtStrFixed<256>& name : SignInUsers.names) name.Assign("", R0_STRING_ANSI);
  SignInUsers.count = 0;
  SignInUsers.firstVisible = 0;
  SignInTypingCooldown = 100;
  s_screen = nullptr;
  s_selectedRow = nullptr;
  s_selectedName.Assign("", R0_STRING_ANSI);
  s_userButtonsOn = s_upArrowOn = s_downArrowOn = false;
}

void BuildUserList() {
  SignInUsers.count = 0;
  TALLY* tally = GameTALLY();
  BFUserIterator* users = tally ? tally->CreateUserIterator() : nullptr;
  if (users) {
    users->First();
    while (!users->IsDone()) {
      // Tested before the name is read in, so a full list is not written past its end.
      if (SignInUsers.count == SIGN_IN_MAX_USERS) {
        Message(EXCEED);
        break;
      }
      UtStrFixed<256>& entry = SignInUsers.names[SignInUsers.count];
      users->GetUserName(&entry);
      users->Next();
      // TALLYDEFAULT is not counted, so the next name read overwrites it or it stays beyond the
      // count.
      if (!TextIs(entry, "TALLYDEFAULT")) ++SignInUsers.count;
    }
    // The iterator is the caller's to delete, also after the early break.
    delete users;
  }
  // An empty list keeps the top row at the first entry, not before it.
  if (SignInUsers.firstVisible >= Count()) SignInUsers.firstVisible = Count() > 0 ? Count() - 1 : 0;
  SortUsers();
}

// Fills the rows from the top entry on. With reset the picked row, the row colours and the armed
// item are dropped as well, as paging puts other names in the rows; with setNameBox the box takes
// s_selectedName.
void RefreshUserList(bool setNameBox, bool reset) {
  for (uint32_t i = 0; i < SIGN_IN_ROWS; ++i) {
    UiText* row = Row(i);
    if (!row) continue;
    const int32_t entry = SignInUsers.firstVisible + int32_t(i);
    // Rows past the end get a single blank, which RowReleased and NoName treat as no name.
    if (entry >= 0 && entry < Count()) row->SetText(SignInUsers.names[entry]);
    else row->SetText(Text(" "));
    if (!reset) continue;
    SaveColour(0, 0, 0);
    UserButtons(false);
    s_selectedRow = nullptr;
    ButtonCursor.hover = nullptr;
    ButtonCursor.pressed = nullptr;
    SetColour(row, 0, 0, 0);
  }
  if (!setNameBox) return;
  SaveColour(0, 0, 0);
  if (UiEditControl* box = NameBox()) box->SetText(s_selectedName);
}

void ShowSignInScreen() {
  FrontEndScreen = FRONT_END_SIGN_IN;
  s_screen = RsResourceManager::CreateInterface(SIGN_IN_INTERFACE, 0);
  s_selectedRow = nullptr;
  if (!s_screen) return;
  GrGraphicsManagerAddInterface(0, s_screen);
  s_screen->SetVisibility(true);
  s_screen->SetEventCallback(SignInCallBack);
  ShowExitButton();

  SignInUsers.firstVisible = 0;
  // Must come before the refresh below, which copies this name into the name box.
  s_selectedName = PlayerName();
  BuildUserList();
  ButtonShowDisabled(Item(USER_BUTTON_B));
  ButtonShowDisabled(Item(ARROW_UP));
  ButtonShowDisabled(Item(ARROW_DOWN));
  // The arrows were just drawn disabled directly, so the flags are brought in line by hand.
  s_upArrowOn = s_downArrowOn = false;
  RefreshUserList(true, true);

  if (PlayerName().GetByteLength()) {
    // Runs after the refresh, which clears the picked row. The top entry is 0 here, so only a
    // player on the first page gets a white row.
    for (uint32_t i = 0; i < SIGN_IN_ROWS && !s_selectedRow; ++i) {
      const int32_t entry = SignInUsers.firstVisible + int32_t(i);
      if (entry >= Count() || R0StringCompare(SignInUsers.names[entry].GetRecord(), PlayerName().GetRecord(), 0)) continue;
      s_selectedRow = Row(i);
      SetColour(s_selectedRow, 1, 1, 1);
      SaveColour(1, 1, 1);
    }
    UserButtons(true);
  } else {
    UserButtons(false);
  }
  if (UiEditControl* box = NameBox()) box->SetState(UI_EDIT_EDITING);
}

// Runs the typing sound before the dialog test, so its cooldown goes on under an open dialog while
// the rest of the screen stands still. Buttons and arrows then follow on any event, not just on
// cursor events.
int SignInCallBack(UiEvent* event) {
  TypingSound(event);
  if (DialogState.open) return 0;
  FollowNameBox();
  FollowPaging();
  if (event->source != UI_SOURCE_CURSOR) return 0;
  ObPosition* object = event->item ? event->item->GetObject() : nullptr;
  ButtonCursorFeedback(object, event);
  ClickArm(event);
  if (ClickIsRelease(event)) {
    UiEditControl* box = NameBox();
    if (box && event->item == box) box->SetState(UI_EDIT_EDITING);
    if (ClickActs(event)) {
      // Items with an object are buttons, told apart by its type; the name rows have none and are
      // matched by pointer.
      if (object) ButtonReleased(object->GetType(), event->item);
      else if (IsRow(event->item)) RowReleased(static_cast<UiText*>(event->item));
    }
    // Disarmed only after ClickActs has compared the item, and after a release over nothing too,
    // so the next press can arm again.
    ButtonCursor.pressed = nullptr;
  }
  TextCursorHighlight(object, event);
  return 0;
}

// Finds out by trying: an unknown name is never in use, and a known one is in use if the store
// refuses to make it current. Success therefore changes the current user. Unless Network is 1 the
// call also accepts opening for reading only.
bool IsUserInUseElsewhere() {
  ReadNameBox();
  TALLY* tally = GameTALLY();
  if (!UserExists(tally, PlayerName())) return false;
  if (tally->SetCurrentUser(PlayerName(), 1, !NetworkRefusesHeldRecords(), 0)) return false;
  R0SystemBeep();
  return true;
}

void SignInUser() {
  ReadNameBox();
  if (NoName(PlayerName())) return;
  TALLY* tally = GameTALLY();
  // Asked before the store switches users, so the answer describes the store as it was; it decides
  // between the track choice and the saved place.
  const bool known = UserExists(tally, PlayerName());
  // A name the store refuses must not leave the player under whoever was
  // signed in before. A record held elsewhere was refused already when
  // Network asks for it; otherwise it opens for reading only.
  if (tally && !tally->SetCurrentUser(PlayerName(), 1, !NetworkRefusesHeldRecords(), 0)) {
    R0SystemBeep();
    return;
  }
  ScreenSound(SOUND_CONFIRM);
  GrGraphicsManagerRemoveInterface(s_screen);
  ButtonCursor.hover = nullptr;
  ButtonCursor.pressed = nullptr;
  if (UiEditControl* box = NameBox()) box->SetVisibility(false);
  if (!known) return ToTrackChoice();
  ContinueOrChoose(tally);
}

// Takes the same path as the sign-in button; only the refusal text differs.
void SignInEnterKey() { SignInOrRefuse("Can not login multiple times!"); }

int DeleteUserCallBack(UiEvent* event) {
  if (event->source != UI_SOURCE_CURSOR) return 0;
  ObPosition* object = event->item ? event->item->GetObject() : nullptr;
  ButtonCursorFeedback(object, event);
  ClickArm(event);
  // Worked out before the item is disarmed on the next line; afterwards ClickActs would compare
  // with null and be false.
  const bool acts = ClickActs(event) && object;
  if (ClickIsRelease(event)) ButtonCursor.pressed = nullptr;
  if (!acts) return 0;
  if (object->GetType() == 0x20C001C1) {
    ScreenSound(SOUND_YES);
    CloseDialog(true);
    SignInUsers.firstVisible = 0;
    if (TALLY* tally = GameTALLY()) {
      // The store is moved off the user first, since the held test before the question made that
      // user current.
      tally->SetCurrentUser(Text("TALLYDEFAULT"), 1, false, 0);
      if (tally->UserExists(s_selectedName)) tally->DeleteUser(s_selectedName, false);
    }
    PlayerName().Assign("", R0_STRING_ANSI);
    BuildUserList();
    // Emptied before the refresh, which writes this name into the name box; otherwise the deleted
    // name would show there again.
    s_selectedName.Assign("", R0_STRING_ANSI);
    RefreshUserList(true, true);
  } else if (object->GetType() == 0x20C001C0) {
    ScreenSound(SOUND_NO);
    CloseDialog(false);
  }
  return 0;
}
