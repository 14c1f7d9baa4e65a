// The standard native tables every script instance gets before the game's:
// core (arguments, characters, integers, random numbers, the process-wide
// property list), float (single-precision cells) and string (packed and
// unpacked texts). Each initialiser registers its table with count -1.
#pragma once
#include "Amx.h"

int amx_CoreInit(AMX* amx);
int amx_CoreCleanup(AMX* amx);  // empties the property list
int amx_FloatInit(AMX* amx);
int amx_FloatCleanup(AMX* amx);
int amx_StringInit(AMX* amx);
int amx_StringCleanup(AMX* amx);

// The random generator back at its start seed, so that the next call seeds
// from the clock again (for tests).
void amx_CoreResetRandom();
