// Windows code page 1252 as a fixed table, for the game's 8-bit texts: they
// read the same on every machine, whatever its ANSI code page (which
// R0_STRING_ANSI follows). The five bytes 1252 leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the code points of the same numbers,
// as the system's own conversion has them.
#pragma once
#include "R0String.h"

#include <cstdint>

wchar_t R0Cp1252ToUnicode(uint8_t byte);
// The byte of a UTF-16 unit, or -1 when 1252 has none.
int     R0Cp1252FromUnicode(wchar_t unit);

// 1252 text to UTF-16: the units written, at most room (a null output
// measures: the units needed).
uint32_t R0Text1252ToUtf16(const void* text, uint32_t bytes, wchar_t* output, uint32_t room);
// UTF-16 to 1252: the bytes written, at most room (a null output measures).
// A character 1252 lacks becomes '?', a surrogate pair one '?'.
uint32_t R0TextUtf16To1252(const wchar_t* text, uint32_t units, void* output, uint32_t room);

// The string's text in 1252, terminated, cut to size - 1 bytes: the bytes
// written, terminator not counted; 0 with an empty buffer.
uint32_t  R0StringExport1252(void* buffer, uint32_t size, const R0String* string);
// The string holds the 1252 text afterwards, as UTF-16.
R0String* R0StringAssign1252(R0String* string, const void* text, uint32_t bytes);
