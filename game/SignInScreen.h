// The sign-in screen: the user list, the name box and signing a player in.
#pragma once
#include "UtStrFixed.h"

#include <cstdint>

class UiInterface;
struct UiEvent;

constexpr uint32_t SIGN_IN_MAX_USERS = 500;
constexpr uint32_t SIGN_IN_ROWS = 7;

// The users of this machine as the screen lists them, sorted without
// regard to case; game-wide, rebuilt on every entry and after a deletion.
struct SignInUserList {
  UtStrFixed<256> names[SIGN_IN_MAX_USERS];
  uint32_t count;
  int32_t firstVisible;  // the entry the top row shows
};
extern SignInUserList SignInUsers;
// Milliseconds before typing sounds again.
extern uint32_t SignInTypingCooldown;

// Builds the sign-in screen of the front end.
void ShowSignInScreen();
// The screen's interface while it is shown in this level, else null.
UiInterface* SignInInterface();
int  SignInCallBack(UiEvent* event);
void BuildUserList();
// Writes the seven rows; with reset the selection is forgotten, with the
// name box the selected name goes into it.
void RefreshUserList(bool setNameBox, bool reset);
// The name in the name box belongs to a user whose record another computer
// holds (only with the INI's Network = 1): the system beeps.
bool IsUserInUseElsewhere();
// Signs in the user named in the name box.
void SignInUser();
// The Enter key on the sign-in screen: the sign-in button's path, with its
// own message for a user in use.
void SignInEnterKey();
// The deletion question's answer.
int  DeleteUserCallBack(UiEvent* event);
// Back to the start state of the run; the screen is forgotten.
void SignInScreenReset();
