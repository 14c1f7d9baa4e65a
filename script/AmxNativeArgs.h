// What the standard natives share: every address a script passes is checked
// against the script's data before a cell of it is read or written, and
// texts are read only as far as their own region of the data reaches.
#pragma once
#include "AmxInternal.h"
#include "R0Memory.h"
#include <vector>

// The cells from address to the end of its region: the data and heap below
// the heap top, or the stack from its pointer to its top. Null when the
// address is in neither or not cell-aligned.
inline cell* amxNativeRegion(AMX* amx, cell address, int64_t* cells) {
  ucell a = (ucell)address;
  ucell end;
  if (a < (ucell)amx->hea)
    end = (ucell)amx->hea;
  else if (a >= (ucell)amx->stk && a < (ucell)amx->stp)
    end = (ucell)amx->stp;
  else
    return nullptr;
  if (a & 3)
    return nullptr;
  *cells = (int64_t)(end - a) / 4;
  return (cell*)(amxDataSection(amx) + a);
}

// The cells address .. address + count - 1, or null when any lies outside
// the script's data.
inline cell* amxNativeCells(AMX* amx, cell address, int64_t count) {
  int64_t room;
  cell* p = amxNativeRegion(amx, address, &room);
  return (p && count >= 0 && count <= room) ? p : nullptr;
}

inline cell amxNativeFail(AMX* amx, int error) {
  amx_RaiseError(amx, error);
  return 0;
}

// A script text read into host memory: its characters (bytes of a packed
// text, cells of an unpacked one) and its form.
struct AmxText {
  std::vector<ucell> chars;
  bool packed = false;
};

// Reads the text at address; false when it does not end inside its region.
bool amxNativeReadText(AMX* amx, cell address, AmxText* text);

// Cells that a text of length characters takes in a form, terminator
// included.
inline int64_t amxTextCells(int64_t length, bool packed) { return packed ? length / 4 + 1 : length + 1; }

// Characters a buffer of maxlength cells holds in a form, terminator apart.
inline int64_t amxTextRoom(cell maxlength, bool packed) {
  int64_t room = packed ? (int64_t)maxlength * 4 - 1 : (int64_t)maxlength - 1;
  return room < 0 ? 0 : room;
}

// Writes the first length characters of chars at address in a form, with
// the terminator; false (nothing written) when the cells leave the data.
bool amxNativeWriteText(AMX* amx, cell address, const ucell* chars, int64_t length, bool packed);

// The character in the system code page's lower or upper case; values
// outside 0..255 come back unchanged.
ucell amxLowerChar(ucell c);
ucell amxUpperChar(ucell c);

// What lives for the whole process (the property list, the object handles)
// is allocated in the global heap, whatever heap the calling thread uses:
// a level's heap is reset whole when the level goes.
struct AmxGlobalHeapScope {
  R0HeapID saved = R0MemoryGetHeapID();
  AmxGlobalHeapScope() { R0MemorySetHeapID(R0_HEAP_GLOBAL); }
  ~AmxGlobalHeapScope() { R0MemorySetHeapID(saved); }
  AmxGlobalHeapScope(const AmxGlobalHeapScope&) = delete;
};
