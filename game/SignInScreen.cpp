// The sign-in screen: the user list, the name box and signing a player in.
#include "SignInScreen.h"

// Stands in until the sign-in screen is built.
void ShowSignInScreen() {}
