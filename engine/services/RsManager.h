// RsManager, the resource manager that reads archives: the form registries
// it consults, the file it reads, and the stores it files forms in. The
// engine's and the extension's managers derive from it and change only
// where blocks of the level pools are allocated and filed.
#pragma once
#include "R0File.h"
#include "R0String.h"
#include "RsChunk.h"
#include "RsFormRegistry.h"
#include "RsStore.h"
#include "UtArray.h"

constexpr uint32_t RS_MAX_REGISTRIES = 4;

// Id bits 28-31 name the store; 28 or 29 set means an on-demand one.
enum : uint32_t { RS_ID_INDEX_MASK = 0xFFFF, RS_ID_ON_DEMAND = 0x30000000 };

// What a lookup asks for and what it finds.
struct RsResourceHandle {
  RsFormType formType;
  uint32_t id;      // bits 0-15 the entry index, upper bits the store
  void* data;       // the entry, null when nothing was found
  uint32_t length;  // bytes at data
};

class RsManager {
public:
  RsManager();
  // Closes the on-demand store's files. Blocks are not freed one by one:
  // their heaps are released whole.
  virtual ~RsManager();

  // Pools 1 and 2 in the global heap: 0, or -4 without memory; other pools
  // -3012 (the derived managers take them).
  virtual int AllocateBlock(uint32_t pool, uint32_t size, void** block);
  // Pool 1 into the resident store; other pools -3012; -3 for null.
  virtual int AddBlockForm(uint32_t pool, RsBlockForm* record);
  // Pool 1 into the resident store, pool 2 into the on-demand store with its
  // file; other pools -3012; -3 for null.
  virtual int AddTableForm(uint32_t pool, RsTableForm* record);

  // Appends a registry (sorted first when asked); a fifth replaces the
  // fourth. Null rows or no rows add nothing. Returns 0.
  int AddFormRegistry(RsFormRegRow* rows, uint32_t count, bool sort);
  // Searches the registries from the last added to the first: 0 and the
  // row, or -5 and null.
  int FindForm(RsFormType type, RsFormRegRow** row);

  // Reads the one chunk at the start of the archive: 0, 3002 when an
  // on-demand table now reads from the file (it stays open), or the
  // failure. Forms filed before a failure stay filed.
  int LoadFile(uint32_t location, const R0String* path);

  // Fills the handle from this manager's own stores (on demand when id bit
  // 28 or 29 is set, counting a reference): 0, or -3008 with data null.
  int Find(RsResourceHandle* handle);
  int Find(RsResourceHandle* handle, RsTableEntry** entry);
  // Gives back an on-demand reference; always 0.
  int Release(RsResourceHandle* handle);
  // Forgets every loaded on-demand entry without freeing it.
  void ClearEntries();

  RsResidentStore* GetResidentStore() { return &m_resident; }
  RsOnDemandStore* GetOnDemandStore() { return &m_onDemand; }
  // The archive being read, null when idle.
  R0File* GetFile() const { return m_file; }

  RsManager(const RsManager&) = delete;
  RsManager& operator=(const RsManager&) = delete;

private:
  R0File* m_file;
  UtArray<RsFormRegListEntry, RS_MAX_REGISTRIES, 1> m_registries;
  RsResidentStore m_resident;
  RsOnDemandStore m_onDemand;
};
