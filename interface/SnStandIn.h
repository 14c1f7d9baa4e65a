// What the engine reaches of the interface subsystem through one header:
// the native edit boxes (the main window procedure passes them their
// text changes and colour queries) and the sound manager and its sounds.
#pragma once
#include "R0EditBox.h"
#include "R0Sound.h"
#include "SnSound.h"
#include "SnSoundManager.h"

#include <cstdint>
