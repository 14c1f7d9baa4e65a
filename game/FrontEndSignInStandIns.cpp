// What the front end calls of the sign-in screen.
#include "FrontEnd.h"

// Stands in until the sign-in screen answers its deletion question.
int DeleteUserCallBack(UiEvent*) { return 0; }

// Stands in until the sign-in screen signs a player in by the Enter key.
void SignInByEnterKey() {}
