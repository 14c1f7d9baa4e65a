// Text files: a whole file read at once, its byte-order mark recognised and
// its text split in place into items (lines, or fields between separators).
#pragma once
#include <cstdint>

#include "R0Memory.h"
#include "R0String.h"

enum : uint32_t {
  R0_TEXT_SKIP_EMPTY = 0x1,  // empty items are dropped
  R0_TEXT_LINES = 0x2,       // line ends (CR, LF, CR LF) end items
};

struct R0TextFile {
  R0Buffer* items;    // one pointer per item, into text
  uint32_t count;
  uint32_t encoding;  // of the items: R0_STRING_ANSI, R0_STRING_UTF8 or R0_STRING_UTF16
  void* text;         // the whole file, every item terminated in place
};

R0TextFile* R0TextFileLoad(uint32_t id, const R0String* path, const R0String* separators, uint32_t flags);
uint32_t    R0TextFileGetCount(const R0TextFile* file);
uint32_t    R0TextFileGetEncoding(const R0TextFile* file);
const void* R0TextFileGetItem(const R0TextFile* file, uint32_t index);
void        R0TextFileFree(R0TextFile* file);
