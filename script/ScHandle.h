// Handles of world objects as scripts see them: no cell ever holds an
// address. An object gets one handle, the same every time it crosses into
// a script; 0 is none. A handle is never given again once retired.
#pragma once
#include "Amx.h"
#include "R0Memory.h"

class ObBase;

cell    ScHandleOf(ObBase* object, R0HeapID heap);
ObBase* ScHandleObject(cell handle);
void    ScHandleRetire(ObBase* object);      // the object is deleted
void    ScHandleRetireHeap(R0HeapID heap);   // the level's heap goes
void    ScHandleReset();
