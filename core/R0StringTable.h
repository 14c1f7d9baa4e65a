// String tables: numbered lists of short strings carried in resources as
// blocks, registered in 256 slots while their level is loaded, so that other
// data can name a text by a 32-bit string id (table in bits 16-23, entry
// index in bits 0-15).
#pragma once
#include <cstddef>
#include <cstdint>

#include "R0Memory.h"
#include "R0String.h"

// One entry: a fixed 256-byte string record followed by its buffer.
struct R0StringTableEntry {
  R0String record;  // flags 0x4, encoding 0 or 3, capacity 256
  uint8_t text[256];
};
static_assert(sizeof(R0StringTableEntry) == 280, "a string table entry is 280 bytes");

// The block: a resource blob header of type 11 whose size word is the entry
// count, then count entries. Stored little-endian, as the machine reads it.
struct R0StringTable {
  uint8_t type;      // 11
  uint8_t tableId;
  uint8_t prepared;  // 0 as stored, 1 once prepared
  uint8_t reserved;
  uint32_t count;    // entries that follow
};
static_assert(sizeof(R0StringTable) == 8, "the string table header is a resource blob header");
static_assert(offsetof(R0StringTable, prepared) == 2 && offsetof(R0StringTable, count) == 4,
              "string table header layout");

enum : uint8_t { R0_STRING_TABLE_BLOB_TYPE = 11 };
enum : uint32_t { R0_STRING_TABLE_SLOTS = 256 };
enum : int { R0_STRING_TABLE_BAD_BLOCK = -3010 };

// Prepares a block of the given size in bytes once: 0 when done now, 1 when
// it was prepared already, -3010 when its header or an entry does not fit
// the bytes or the layout (the block is then left untouched).
int R0StringTablePrepare(R0StringTable* block, uint32_t bytes);
// 0, or -1 when full or when the block was not prepared (or made) in this
// run: a prepared byte that came stored with the block does not count.
int R0StringTableAdd(R0StringTable* block);
int R0StringTableRemove(R0StringTable* block);  // 0, or -1 when not registered
R0String* R0StringTableGetString(uint32_t stringId);
// Empties the registry and forgets which blocks were prepared (for tests).
void R0StringTableReset();
// Forgets every block that lies in a heap about to be reset: it leaves the
// registry and counts as prepared no more, so that a block made later at
// the same address is not taken for it.
void R0StringTableForgetHeap(R0HeapID heap);

uint32_t R0StringTableMakeId(uint32_t table, uint32_t index);
uint32_t R0StringIdGetTable(uint32_t id);
uint32_t R0StringIdGetIndex(uint32_t id);

R0StringTable* R0StringTableCreate(uint8_t table, uint32_t count);
void           R0StringTableFree(R0StringTable* block);
uint32_t       R0StringTableGetId(const R0StringTable* block);
uint32_t       R0StringTableGetCount(const R0StringTable* block);
R0String*      R0StringTableGetEntry(R0StringTable* block, uint32_t index);

// One entry per line of a text file, empty lines kept.
R0StringTable* R0StringTableLoad(uint32_t id, const R0String* path, uint8_t table);
