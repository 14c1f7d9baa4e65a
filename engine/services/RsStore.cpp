// The stores of read forms: filing, the lookups of single blocks and of
// resident and on-demand entries, and the life of on-demand entries. The
// reader has checked every table's offsets when it filed it: they lie
// within what holds them and rise from slot to slot, so an entry ends where
// the next non-empty one begins.
#include "RsStore.h"

#include "R0Debug.h"
#include "RsChunk.h"

void RsStoreFreeBlock(void* block) {
  int heap = R0MemoryFindHeap(block);
  if (heap >= 0) R0MemoryFreeToHeap(block, R0HeapID(heap));
}

void RsStoreAddBlockForm(RsResidentStore* store, RsBlockForm* record) {
  record->next = store->blocks;
  store->blocks = record;
}

void RsStoreAddTableForm(RsResidentStore* store, RsTableForm* record) {
  record->next = store->tables;
  store->tables = record;
}

// One archive can file on-demand tables in several stores (a level's and
// the global one): each store that lists the file holds one use of it, and
// the last store to close its files closes the file, once.
struct FileUse {
  R0File* file;
  uint32_t stores;
};
static constexpr uint32_t kMaxFileUses = 8 * RS_MAX_OPEN_FILES;
static FileUse s_fileUses[kMaxFileUses];
static uint32_t s_fileUseCount = 0;

static FileUse* FindFileUse(const R0File* file) {
  for (uint32_t i = 0; i < s_fileUseCount; ++i)
    if (s_fileUses[i].file == file) return &s_fileUses[i];
  return nullptr;
}

static bool AddFileUse(R0File* file) {
  if (FileUse* use = FindFileUse(file)) {
    ++use->stores;
    return true;
  }
  if (s_fileUseCount == kMaxFileUses) return false;
  s_fileUses[s_fileUseCount++] = FileUse{file, 1};
  return true;
}

static void DropFileUse(R0File* file) {
  FileUse* use = FindFileUse(file);
  if (use && --use->stores) return;
  if (use) *use = s_fileUses[--s_fileUseCount];
  R0FileClose(file);
}

int RsStoreAddOnDemandTable(RsOnDemandStore* store, RsTableForm* record) {
  R0File** files = store->files.GetData();
  uint32_t n = store->files.GetCount(), i = 0;
  while (i < n && files[i] != record->file) ++i;
  if (i == n) {
    if (store->files.GetCount() == RS_MAX_OPEN_FILES || !AddFileUse(record->file)) {
      R0DebugPrintf("ERROR - Too many open resource files (%u)!!\n", unsigned(RS_MAX_OPEN_FILES));
      return RS_ARCHIVE_NOT_OPENED;
    }
    store->files.Add(record->file);
  }
  record->next = store->tables;
  store->tables = record;
  return 0;
}

RsBlockForm* RsStoreFindBlockForm(RsResidentStore* store, RsFormType type) {
  RsBlockForm* form = store->blocks;
  while (form && form->formType != type) form = form->next;
  return form;
}

void RsStoreRemoveBlockForm(RsResidentStore* store, RsBlockForm* record) {
  for (RsBlockForm** link = &store->blocks; *link; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      RsStoreFreeBlock(record);
      return;
    }
  }
}

// The slot of index in a table of the type, or -1.
static int32_t SlotOf(const RsTableForm* table, RsFormType type, uint32_t index) {
  if (table->formType != type || index < table->firstId || index - table->firstId >= table->count) return -1;
  return int32_t(index - table->firstId);
}

// Resident slots hold pointers, 0 when empty; on-demand slots file positions.
static uint32_t NextResident(const RsTableForm* table, uint32_t slot) {
  for (uint32_t i = slot + 1; i < table->count; ++i)
    if (table->offsets[i]) return table->offsets[i];
  return uint32_t(uintptr_t(RsFormData(const_cast<RsTableForm*>(table)) + table->dataSize));
}

static uint32_t NextOnDemand(const RsTableForm* table, uint32_t slot) {
  for (uint32_t i = slot + 1; i < table->count; ++i)
    if (table->offsets[i] != RS_EMPTY_OFFSET) return table->offsets[i];
  return table->chunkEnd;
}

uint32_t RsTableFormEntryLength(const RsTableForm* table, uint32_t slot) {
  return (table->entries ? NextOnDemand(table, slot) : NextResident(table, slot)) - table->offsets[slot];
}

void* RsStoreFindEntry(RsResidentStore* store, RsFormType type, uint32_t index, uint32_t* length) {
  for (RsTableForm* table = store->tables; table; table = table->next) {
    int32_t slot = SlotOf(table, type, index);
    if (slot < 0 || !table->offsets[slot]) continue;
    if (length) *length = RsTableFormEntryLength(table, uint32_t(slot));
    return reinterpret_cast<void*>(uintptr_t(table->offsets[slot]));
  }
  return nullptr;
}

enum LoadResult { LOADED, NOT_READ, REFUSED };

// Reads one entry into the calling thread's heap and converts it. An entry
// its fix-up refuses is not kept: a later fetch must never hand out data in
// the archive's byte order.
static LoadResult LoadEntry(RsTableForm* table, uint32_t slot, RsTableEntry* entry) {
  uint32_t offset = table->offsets[slot];
  uint32_t length = RsTableFormEntryLength(table, slot);
  R0HeapID heap = R0MemoryGetHeapID();
  void* data = R0MemoryAllocFromHeap(length, heap);
  if (!data) return NOT_READ;
  if (!R0FileSeek(table->file, int32_t(offset), 0) || R0FileRead(table->file, data, length, 1) != 1) {
    R0MemoryFreeToHeap(data, heap);
    return NOT_READ;
  }
  if (table->fixup && table->fixup(data, table->converter, length) < 0) {
    R0MemoryFreeToHeap(data, heap);
    return REFUSED;
  }
  *entry = RsTableEntry{1, data, length, heap, {}};
  return LOADED;
}

void* RsStoreFetchEntry(RsOnDemandStore* store, RsFormType type, uint32_t index, RsTableEntry** entry) {
  for (RsTableForm* table = store->tables; table; table = table->next) {
    int32_t slot = SlotOf(table, type, index);
    if (slot < 0 || table->offsets[slot] == RS_EMPTY_OFFSET) continue;
    RsTableEntry* found = &table->entries[slot];
    if (found->refCount) {
      ++found->refCount;
    } else {
      if (!table->file) continue;
      LoadResult result = LoadEntry(table, uint32_t(slot), found);
      if (result == NOT_READ) continue;
      if (result == REFUSED) return nullptr;
    }
    if (entry) *entry = found;
    return found->data;
  }
  return nullptr;
}

void RsStoreReleaseEntry(RsOnDemandStore* store, RsFormType type, uint32_t index) {
  for (RsTableForm* table = store->tables; table; table = table->next) {
    int32_t slot = SlotOf(table, type, index);
    if (slot < 0 || table->offsets[slot] == RS_EMPTY_OFFSET || !table->entries[slot].refCount) continue;
    RsTableEntryRelease(&table->entries[slot]);
    return;
  }
}

void RsTableEntryRelease(RsTableEntry* entry) {
  if (!entry->refCount || --entry->refCount) return;
  R0MemoryFreeToHeap(entry->data, entry->heap);
  *entry = RsTableEntry{};
}

void RsStoreClearEntries(RsOnDemandStore* store) {
  for (RsTableForm* table = store->tables; table; table = table->next)
    for (uint32_t i = 0; i < table->count; ++i) table->entries[i] = RsTableEntry{};
}

void RsStoreCloseFiles(RsOnDemandStore* store) {
  R0File** files = store->files.GetData();
  for (uint32_t i = 0; i < store->files.GetCount(); ++i) DropFileUse(files[i]);
  store->files.Clear();
  for (RsTableForm* table = store->tables; table; table = table->next) table->file = nullptr;
}
