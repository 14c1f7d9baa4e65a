// What the scripting manager's files share: one script instance with the
// block its program runs in.
#pragma once
#include "Amx.h"
#include "R0Memory.h"

struct ScScript {
  AMX amx;
  void* block;  // the program's copy, stp bytes; null when not owned
  R0HeapID heap;
};

// Cleans up the instance, frees its block and leaves it all zero.
void ScClearScript(ScScript* s);
// Binds core, float, string and the game's table; the last result counts.
int ScBindNatives(AMX* amx);
// The script a selector reaches from the calling thread; null when none.
ScScript* ScChooseScript(int32_t selector);
// Forgets the cached script file (start-up).
void ScClearScriptFile();
