// Checked access to the texts and cells that scripts pass to the natives,
// and the code page's case mapping.
#include "AmxNativeArgs.h"
#include <windows.h>

bool amxNativeReadText(AMX* amx, cell address, AmxText* text) {
  int64_t room;
  const cell* p = amxNativeRegion(amx, address, &room);
  text->chars.clear();
  if (!p || room < 1)
    return false;
  text->packed = (ucell)p[0] >= 0x01000000;  // the machine's packed mark
  if (!text->packed) {
    for (int64_t i = 0; i < room; i++) {
      if (p[i] == 0)
        return true;
      text->chars.push_back((ucell)p[i]);
    }
    return false;
  }
  for (int64_t i = 0; i < room * 4; i++) {
    ucell c = ((ucell)p[i / 4] >> (24 - 8 * (i % 4))) & 0xFF;
    if (c == 0)
      return true;
    text->chars.push_back(c);
  }
  return false;
}

bool amxNativeWriteText(AMX* amx, cell address, const ucell* chars, int64_t length, bool packed) {
  int64_t cells = amxTextCells(length, packed);
  cell* p = amxNativeCells(amx, address, cells);
  if (!p)
    return false;
  if (!packed) {
    for (int64_t i = 0; i < length; i++)
      p[i] = (cell)chars[i];
    p[length] = 0;
    return true;
  }
  memset(p, 0, (size_t)cells * 4);
  for (int64_t i = 0; i < length; i++)
    p[i / 4] |= (cell)((chars[i] & 0xFF) << (24 - 8 * (i % 4)));
  return true;
}

// The system call takes larger values for the address of a text, so only a
// character of the code page goes to it.
static ucell mapChar(ucell c, bool lower) {
  if (c > 255)
    return c;
  char one[1] = {(char)c};
  if (lower)
    CharLowerBuffA(one, 1);
  else
    CharUpperBuffA(one, 1);
  return (unsigned char)one[0];
}

ucell amxLowerChar(ucell c) { return mapChar(c, true); }
ucell amxUpperChar(ucell c) { return mapChar(c, false); }
