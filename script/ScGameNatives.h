// The game's native table, registered after the standard ones.
#pragma once
#include "Amx.h"

int ScGameNativesInit(AMX* amx);
