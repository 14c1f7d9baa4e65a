// The sign-in screen: the user list, the name box and signing a player in.
#pragma once

// Builds the sign-in screen of the front end.
void ShowSignInScreen();
