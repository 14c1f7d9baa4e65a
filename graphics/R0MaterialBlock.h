// Material blocks (resource blobs of type 5) and material library files (a
// u32 size, then a block). A block holds a count and that many rows, each
// the seven texture name keys of its stages and a material record. Blocks
// and files come from outside: their sizes, counts and names are checked
// against the bytes held before a row is read, and a refused block is left
// as it was.
#pragma once
#include <cstdint>

struct R0String;

enum : uint32_t {
  R0_MATERIAL_BLOCK_HEAD = 12,    // blob header and count
  R0_MATERIAL_BLOCK_ROW = 1068,   // seven texture keys and the record
};

// Whether the block's sizes, count and names hold together in length bytes,
// whatever its prepared flag says.
bool R0MaterialBlockHolds(const void* blob, uint32_t length);
// 0, 1 when prepared already, -3010 for a block that does not hold together.
int R0MaterialBlockPrepare(void* blob, uint32_t length);
// Mode 1: a new table (from the global heap; a level frees its own rows and
// loads as mode 2); mode 2: only the missing materials are added, found ones
// get a reference; mode 3: found ones are overwritten too, keeping their
// reference count and owner. 0, or -3010 for a block that does not hold.
int R0MaterialLoadBlock(void* blob, int mode);
// A reference less for each of the block's materials that is found.
int R0MaterialUnloadBlock(void* blob);
// Single-stage type 4 in place of a layered material.
void R0MaterialDropLayers(int row);

uint32_t R0MaterialGetBlockSize();
// The rows in use as a block; its size, or 0 when capacity is too small.
uint32_t R0MaterialWriteBlock(void* block, uint32_t capacity);
// Colour of row n / 255; 1 when there is no row n.
int R0MaterialBlockGetColor(const void* block, int n, float rgba[4]);

// A library file's block in a new block of the caller's heap (R0MemoryFree),
// or null when the file does not open or does not hold together.
void* R0MaterialReadLibrary(uint32_t location, const R0String* name);
// The load's result, or -1 for a file that cannot be read or is refused.
int R0MaterialLoadLibrary(uint32_t location, const R0String* name, int mode);
int R0MaterialUnloadLibrary(uint32_t location, const R0String* name);
// Written beside the old file and moved over it once complete; 0, or -1.
int R0MaterialSaveLibrary(uint32_t location, const R0String* name);
