// String tables: preparing a block in place (its records pointed at their
// own buffers), the 256-slot registry that answers string ids, and tables
// made on the heap or from a text file.
#include "R0StringTable.h"

#include "R0Memory.h"
#include "R0TextFile.h"

// Static storage starts empty, so no table registered before the first
// preparation can be lost by emptying it then.
static R0StringTable* s_slots[R0_STRING_TABLE_SLOTS];

// The blocks prepared or made in this run. A stored block may carry the
// prepared byte already, its pointers from another run, so the byte alone
// proves nothing: only a block listed here is registered. The list lives in
// the global heap, which outlasts the level heaps its blocks may sit in.
static R0StringTable** s_prepared;
static uint32_t s_preparedCount, s_preparedRoom;

static const uint32_t ENTRY_BYTES = sizeof(R0StringTableEntry);
static const uint32_t MAX_ENTRIES = (UINT32_MAX - sizeof(R0StringTable)) / ENTRY_BYTES;

static R0StringTableEntry* entries(R0StringTable* block) { return reinterpret_cast<R0StringTableEntry*>(block + 1); }

static uint32_t preparedIndex(const R0StringTable* block) {
  uint32_t i = 0;
  while (i < s_preparedCount && s_prepared[i] != block) ++i;
  return i;
}

static bool isPrepared(const R0StringTable* block) { return preparedIndex(block) < s_preparedCount; }

// False without memory for the list; the block then cannot be registered.
static bool rememberPrepared(R0StringTable* block) {
  if (isPrepared(block)) return true;
  if (s_preparedCount == s_preparedRoom) {
    uint32_t room = s_preparedRoom ? s_preparedRoom * 2 : 16;
    void* grown = R0MemoryReallocInHeap(s_prepared, room * sizeof *s_prepared, R0_HEAP_GLOBAL);
    if (!grown) return false;
    s_prepared = static_cast<R0StringTable**>(grown);
    s_preparedRoom = room;
  }
  s_prepared[s_preparedCount++] = block;
  return true;
}

static void forgetPrepared(const R0StringTable* block) {
  uint32_t i = preparedIndex(block);
  if (i < s_preparedCount) s_prepared[i] = s_prepared[--s_preparedCount];
}

// A stored entry must be the fixed form with its text inside its buffer and
// room for the terminator, or string functions would write or read past it
// (or free it). Once prepared its record also points at its own buffer.
static bool entryIsSound(const R0StringTableEntry* entry, bool prepared) {
  const R0String* s = &entry->record;
  if (s->flags != R0_STRING_FIXED256 || s->capacity != sizeof entry->text) return false;
  if (prepared && s->data != entry->text) return false;
  if (s->encoding == R0_STRING_ANSI) return s->length <= 255;
  if (s->encoding == R0_STRING_UTF16) return s->length <= 254 && s->length % 2 == 0;
  return false;
}

// The block comes from a resource: every field is checked against the bytes
// held before anything is used or changed.
static bool blockIsSound(R0StringTable* block, uint32_t bytes) {
  if (!block || bytes < sizeof(R0StringTable)) return false;
  if (block->type != R0_STRING_TABLE_BLOB_TYPE) return false;
  if (block->count > (bytes - sizeof(R0StringTable)) / ENTRY_BYTES) return false;
  for (uint32_t i = 0; i < block->count; ++i)
    if (!entryIsSound(&entries(block)[i], block->prepared != 0)) return false;
  return true;
}

// A block found sound with its prepared byte set points every entry at its
// own buffer, here and now, so it counts as prepared in this run as well.
int R0StringTablePrepare(R0StringTable* block, uint32_t bytes) {
  if (!blockIsSound(block, bytes)) {
    forgetPrepared(block);  // whatever had this address before
    return R0_STRING_TABLE_BAD_BLOCK;
  }
  rememberPrepared(block);
  if (block->prepared) return 1;
  block->prepared = 1;
  for (uint32_t i = 0; i < block->count; ++i) R0StringFixInline(&entries(block)[i].record);
  return 0;
}

// Only a block prepared in this run may be registered: any other (also one
// that preparation refused, whatever its prepared byte) holds stored pointers.
int R0StringTableAdd(R0StringTable* block) {
  if (!block || !isPrepared(block) || !block->prepared) return -1;  // the list first: it reads no unknown address
  for (R0StringTable*& slot : s_slots) {
    if (slot) continue;
    slot = block;
    return 0;
  }
  return -1;
}

int R0StringTableRemove(R0StringTable* block) {
  if (!block) return -1;
  for (R0StringTable*& slot : s_slots) {
    if (slot != block) continue;
    slot = nullptr;
    return 0;
  }
  return -1;
}

void R0StringTableReset() {
  for (R0StringTable*& slot : s_slots) slot = nullptr;
  R0MemoryFreeToHeap(s_prepared, R0_HEAP_GLOBAL);
  s_prepared = nullptr;
  s_preparedCount = s_preparedRoom = 0;
}

void R0StringTableForgetHeap(R0HeapID heap) {
  for (R0StringTable*& slot : s_slots)
    if (slot && R0MemoryFindHeap(slot) == heap) slot = nullptr;
  for (uint32_t i = s_preparedCount; i-- > 0;)
    if (R0MemoryFindHeap(s_prepared[i]) == heap) s_prepared[i] = s_prepared[--s_preparedCount];
}

R0String* R0StringTableGetString(uint32_t stringId) {
  uint32_t table = R0StringIdGetTable(stringId) & 0xFF;
  for (R0StringTable* block : s_slots) {
    if (!block || block->tableId != table) continue;
    return R0StringTableGetEntry(block, R0StringIdGetIndex(stringId));
  }
  return nullptr;
}

uint32_t R0StringTableMakeId(uint32_t table, uint32_t index) { return (table & 0xFF) << 16 | (index & 0xFFFF); }
uint32_t R0StringIdGetTable(uint32_t id) { return id >> 16; }
uint32_t R0StringIdGetIndex(uint32_t id) { return id & 0xFFFF; }

R0StringTable* R0StringTableCreate(uint8_t table, uint32_t count) {
  if (count > MAX_ENTRIES) return nullptr;
  uint32_t bytes = sizeof(R0StringTable) + count * ENTRY_BYTES;
  R0StringTable* block = static_cast<R0StringTable*>(R0MemoryAllocZeroed(bytes));
  if (!block) return nullptr;
  *block = {R0_STRING_TABLE_BLOB_TYPE, table, 1, 0, count};
  for (uint32_t i = 0; i < count; ++i) R0StringInitFixed(&entries(block)[i].record);
  if (!rememberPrepared(block)) {
    R0MemoryFree(block);
    return nullptr;
  }
  return block;
}

void R0StringTableFree(R0StringTable* block) {
  forgetPrepared(block);
  R0MemoryFree(block);
}

uint32_t R0StringTableGetId(const R0StringTable* block) { return block ? block->tableId : 0; }
uint32_t R0StringTableGetCount(const R0StringTable* block) { return block ? block->count : 0; }

R0String* R0StringTableGetEntry(R0StringTable* block, uint32_t index) {
  if (!block || index >= block->count) return nullptr;
  return &entries(block)[index].record;
}

R0StringTable* R0StringTableLoad(uint32_t id, const R0String* path, uint8_t table) {
  R0TextFile* file = R0TextFileLoad(id, path, nullptr, R0_TEXT_LINES);
  if (!file) return nullptr;
  uint32_t count = R0TextFileGetCount(file);
  R0StringTable* block = count ? R0StringTableCreate(table, count) : nullptr;
  if (block) {
    uint32_t encoding = R0TextFileGetEncoding(file);
    uint32_t stored = encoding == R0_STRING_UTF8 ? R0_STRING_UTF16 : encoding;
    for (uint32_t i = 0; i < count; ++i) {
      // An empty line writes no text, so the entry takes the file's stored
      // encoding first: every entry of a UTF-8 file is UTF-16.
      R0String* entry = &entries(block)[i].record;
      R0StringConvert(entry, stored);
      R0StringAssignCString(entry, R0TextFileGetItem(file, i), encoding);
    }
  }
  R0TextFileFree(file);
  return block;
}
