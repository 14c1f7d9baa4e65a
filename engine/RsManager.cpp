// RsManager: the registry list. Later registries win, so rows that a level
// record adds take precedence over the engine's built-in rows.
#include "RsManager.h"

static constexpr uint32_t kMaxRegistries = 4;

RsManager::RsManager() {}

RsManager::~RsManager() { m_registries.Clear(); }

int RsManager::AddFormRegistry(RsFormRegRow* rows, uint32_t count, bool sort) {
  if (!rows || count == 0) return 0;
  if (sort) RsFormRegistrySort(rows, count);
  if (m_registries.GetCount() == kMaxRegistries) m_registries.RemoveAt(kMaxRegistries - 1);
  m_registries.Add(RsFormRegListEntry{rows, count});
  return 0;
}

int RsManager::FindForm(RsFormType type, RsFormRegRow** row) {
  const RsFormRegListEntry* lists = m_registries.GetData();
  for (uint32_t i = m_registries.GetCount(); i-- > 0;) {
    if (RsFormRegistryFind(lists[i].rows, lists[i].count, type, row) == 0) return 0;
  }
  if (row) *row = nullptr;
  return -5;
}
