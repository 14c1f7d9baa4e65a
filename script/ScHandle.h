// Handles of what scripts hold: world objects, the dictionaries scripts
// make, contact infos, fonts, interface items and interfaces. No cell ever holds an address: a thing gets
// one handle, the same every time it crosses into a script, and each handle
// has one type; 0 is none. A handle is never given again once retired.
#pragma once
#include "Amx.h"
#include "R0Memory.h"

class ObBase;

enum ScHandleType : uint8_t {
  SC_HANDLE_OBJECT = 1,
  SC_HANDLE_DICT,     // made by a script, which deletes it
  SC_HANDLE_CONTACT,
  SC_HANDLE_FONT,
  SC_HANDLE_ITEM,
  SC_HANDLE_INTERFACE,
};

// The handle of thing, issued on first use and kept with the heap that
// holds the thing, whichever heap the caller works in; 0 for null or when
// no handle is left.
cell  ScHandleIssue(void* thing, ScHandleType type);
// The thing behind a live handle of that type, else null.
void* ScHandleGet(cell handle, ScHandleType type);
void  ScHandleRetireThing(void* thing);
void  ScHandleRetireHeap(R0HeapID heap);  // the level's heap goes
void  ScHandleReset();

inline cell ScHandleOf(ObBase* object) { return ScHandleIssue(object, SC_HANDLE_OBJECT); }
inline ObBase* ScHandleObject(cell handle) { return (ObBase*)ScHandleGet(handle, SC_HANDLE_OBJECT); }
inline void ScHandleRetire(ObBase* object) { ScHandleRetireThing(object); }  // the object is deleted
