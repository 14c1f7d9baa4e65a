// What an archive becomes in memory: one block per form, opened by a record
// header and followed by the form data as read, and the stores that file
// those blocks. Lists grow at the head, so the newest form is met first.
#pragma once
#include "R0File.h"
#include "R0Memory.h"
#include "RsFormRegistry.h"
#include "UtArray.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

static_assert(sizeof(void*) == 4, "resident offsets are replaced by pointers in place");

// A single-block form.
struct RsBlockForm {
  RsBlockForm* next;
  RsFormType formType;
  uint32_t flags;  // 0 when read; bit 0 set by the owner once it has prepared the block
  const UtEndian* converter;
  uint8_t* data;
  uint32_t dataSize;
};

// One entry of an on-demand table.
struct RsTableEntry {
  uint32_t refCount;
  void* data;       // null until loaded
  uint32_t length;  // bytes at data
  R0HeapID heap;    // the heap data came from, whoever releases it
  uint8_t reserved[3];
};
static_assert(sizeof(RsTableEntry) == 16);

// A table form. In a resident table the offsets have been replaced by
// pointers to the entries (0 for empty slots); in an on-demand table they
// are file positions and the entries are read from file when asked for.
struct RsTableForm {
  RsTableForm* next;
  RsFormType formType;
  uint32_t flags;
  const UtEndian* converter;
  uint32_t firstId;
  uint32_t count;
  uint32_t* offsets;
  R0File* file;          // on demand: the open archive; null once its store closed it
  uint32_t chunkEnd;     // on demand: where the last entry ends in the file
  RsFormFixup fixup;     // on demand: run on every entry read
  RsTableEntry* entries;  // on demand: one per offset
  uint32_t dataSize;     // bytes of form data behind the record
};

// Room for either record in front of the form data.
constexpr uint32_t RS_FORM_RECORD_SIZE = sizeof(RsTableForm);
static_assert(RS_FORM_RECORD_SIZE == 48 && sizeof(RsBlockForm) <= RS_FORM_RECORD_SIZE);

inline uint8_t* RsFormData(void* record) { return static_cast<uint8_t*>(record) + RS_FORM_RECORD_SIZE; }

constexpr uint32_t RS_MAX_OPEN_FILES = 32;

struct RsResidentStore {
  uint32_t reserved;  // stays 0
  RsBlockForm* blocks;
  RsTableForm* tables;
};

struct RsOnDemandStore {
  uint32_t reserved;  // stays 0
  RsTableForm* tables;
  UtArray<R0File*, RS_MAX_OPEN_FILES, 1> files;  // each file once
};

// Filing. A table read on demand brings its file, which the store keeps open
// until RsStoreCloseFiles: -3001 when the store already keeps 32 others. A
// file that several stores keep stays open until the last of them closes
// its files.
void RsStoreAddBlockForm(RsResidentStore* store, RsBlockForm* record);
void RsStoreAddTableForm(RsResidentStore* store, RsTableForm* record);
int  RsStoreAddOnDemandTable(RsOnDemandStore* store, RsTableForm* record);

// The bytes of a non-empty slot's entry: up to the next non-empty entry, or
// to the end of the form data (resident) or of the chunk (on demand, the
// tables with an entry array).
uint32_t RsTableFormEntryLength(const RsTableForm* table, uint32_t slot);

// The newest single block of a form type, or null.
RsBlockForm* RsStoreFindBlockForm(RsResidentStore* store, RsFormType type);
// Unlinks a block from its store and frees it into the heap it came from.
void RsStoreRemoveBlockForm(RsResidentStore* store, RsBlockForm* record);

// A resident entry by form type and index, newest table first; its length
// (up to the next entry, or the end of the form data) when asked. Null when
// no table holds a non-empty slot for the index.
void* RsStoreFindEntry(RsResidentStore* store, RsFormType type, uint32_t index, uint32_t* length);

// An on-demand entry: raises its count, reading and converting it first when
// not loaded (into the calling thread's heap). Null when nothing is found or
// the entry cannot be read or converted. *entry receives the entry used.
void* RsStoreFetchEntry(RsOnDemandStore* store, RsFormType type, uint32_t index, RsTableEntry** entry);
// Drops one reference of an entry; the last frees the data into the heap it
// came from. An entry its store has forgotten (count 0) is left alone.
void RsTableEntryRelease(RsTableEntry* entry);
// Drops one reference; the last frees the data into the heap it came from.
void RsStoreReleaseEntry(RsOnDemandStore* store, RsFormType type, uint32_t index);
// Forgets every loaded entry without freeing it (its heap is released whole).
void RsStoreClearEntries(RsOnDemandStore* store);
// Closes the store's files (a file another store still keeps stays open for
// that store); the store's tables then read nothing more.
void RsStoreCloseFiles(RsOnDemandStore* store);

// Frees a form's block (or entry array) into the heap it was allocated in.
void RsStoreFreeBlock(void* block);
