// RsManager: the registry list, the global pools and lookups in the
// manager's own stores. Later registries win, so rows that a level record
// adds take precedence over the engine's built-in rows. Reading an archive
// is RsArchiveRead.cpp.
#include "RsManager.h"

// Files forms into a resident and an on-demand store and finds them again: the pool number picks
// the store on the way in, the id bits on the way out. An on-demand Find counts a reference that
// Release must give back with the same id.
RsManager::RsManager() : m_file(nullptr), m_resident{}, m_onDemand{} {}

RsManager::~RsManager() {
  RsStoreCloseFiles(&m_onDemand);
  m_registries.Clear();
}

int RsManager::AllocateBlock(uint32_t pool, uint32_t size, void** block) {
  *block = nullptr;
  // A pool not handled here still leaves *block null.
  if (pool != RS_POOL_GLOBAL && pool != RS_POOL_GLOBAL_ON_DEMAND) return RS_POOL_NOT_HANDLED;
  *block = R0MemoryAllocFromHeap(size, R0_HEAP_GLOBAL);
  return *block ? 0 : -4;
}

int RsManager::AddBlockForm(uint32_t pool, RsBlockForm* record) {
  if (!record) return -3;
  if (pool != RS_POOL_GLOBAL) return RS_POOL_NOT_HANDLED;
  RsStoreAddBlockForm(&m_resident, record);
  return 0;
}

int RsManager::AddTableForm(uint32_t pool, RsTableForm* record) {
  if (!record) return -3;
  if (pool == RS_POOL_GLOBAL) {
    RsStoreAddTableForm(&m_resident, record);
    return 0;
  }
  if (pool == RS_POOL_GLOBAL_ON_DEMAND) return RsStoreAddOnDemandTable(&m_onDemand, record);
  return RS_POOL_NOT_HANDLED;
}

int RsManager::AddFormRegistry(RsFormRegRow* rows, uint32_t count, bool sort) {
  if (!rows || count == 0) return 0;
  // Sorts the caller's own rows in place. The list then keeps only the pointer, so the rows must
  // stay alive as long as they can be searched.
  if (sort) RsFormRegistrySort(rows, count);
  // With A, B, C, D registered, adding E leaves A, B, C, E.
  if (m_registries.GetCount() == RS_MAX_REGISTRIES) m_registries.RemoveAt(RS_MAX_REGISTRIES - 1);
  m_registries.Add(RsFormRegListEntry{rows, count});
  return 0;
}

int RsManager::FindForm(RsFormType type, RsFormRegRow** row) {
  const RsFormRegListEntry* lists = m_registries.GetData();
  // Counts down without wrapping: four lists visit 3, 2, 1, 0, and an empty list visits none.
  for (uint32_t i = m_registries.GetCount(); i-- > 0;) {
    if (RsFormRegistryFind(lists[i].rows, lists[i].count, type, row) == 0) return 0;
  }
  if (row) *row = nullptr;
  return -5;
}

int RsManager::Find(RsResourceHandle* handle) { return Find(handle, nullptr); }

int RsManager::Find(RsResourceHandle* handle, RsTableEntry** entry) {
  uint32_t index = handle->id & RS_ID_INDEX_MASK;
  handle->data = nullptr;
  handle->length = 0;
  // Id 0x20000003 is on-demand entry 3, while 0x80000003 has neither bit and is resident entry 3.
  if (handle->id & RS_ID_ON_DEMAND) {
    RsTableEntry* used = nullptr;
    handle->data = RsStoreFetchEntry(&m_onDemand, handle->formType, index, &used);
    if (used) handle->length = used->length;
    if (entry && used) *entry = used;
  } else {
    handle->data = RsStoreFindEntry(&m_resident, handle->formType, index, &handle->length);
  }
  return handle->data ? 0 : RS_RESOURCE_NOT_FOUND;
}

int RsManager::Release(RsResourceHandle* handle) {
  if (handle->id & RS_ID_ON_DEMAND)
    RsStoreReleaseEntry(&m_onDemand, handle->formType, handle->id & RS_ID_INDEX_MASK);
  return 0;
}

void RsManager::ClearEntries() { RsStoreClearEntries(&m_onDemand); }
