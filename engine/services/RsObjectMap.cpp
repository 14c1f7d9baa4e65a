// The level slot's object table: linear probing with a power-of-two size,
// at most three quarters full, and removal by moving the later entries of
// the run back, so that no marker of a removed entry ever slows a search.
#include "RsObjectMap.h"

#include "RsEngineManager.h"

#include <cstring>

static constexpr uint32_t kSmallest = 16;

// Instance ids, numbers made on request (0x08000000 and up) and ids that
// differ only in their high bits are all spread over the table by the top
// bits of a multiplicative hash.
uint32_t RsObjectMap::Home(uint32_t id) const { return (id * 2654435761u) >> m_shift; }

// A table big enough for count objects at most three quarters full.
static uint32_t capacityFor(uint32_t count) {
  uint32_t capacity = kSmallest;
  while (capacity - capacity / 4 < count) {
    if (capacity > UINT32_MAX / 2) R0MemoryFatal();
    capacity *= 2;
  }
  return capacity;
}

void RsObjectMap::Rebuild(uint32_t capacity) {
  Entry* old = m_entries;
  const uint32_t oldCapacity = m_capacity;
  m_entries = static_cast<Entry*>(R0MemoryAllocForContainer(capacity, sizeof(Entry), RsLevelSlotHeap(m_slot)));
  memset(m_entries, 0, capacity * sizeof(Entry));
  m_capacity = capacity;
  m_shift = uint8_t(32 - __builtin_ctz(capacity));
  for (uint32_t i = 0; i < oldCapacity; ++i) {
    if (!old[i].object) continue;
    uint32_t at = Home(old[i].id);
    while (m_entries[at].object) at = (at + 1) & (capacity - 1);
    m_entries[at] = old[i];
  }
  R0MemoryFree(old);
}

ObBase* RsObjectMap::Find(uint32_t id) const {
  if (!m_count) return nullptr;
  for (uint32_t at = Home(id);; at = (at + 1) & (m_capacity - 1)) {
    const Entry& entry = m_entries[at];
    if (!entry.object) return nullptr;
    if (entry.id == id) return entry.object;
  }
}

void RsObjectMap::Put(uint32_t id, ObBase* object) {
  if (!object) return;
  if (m_count + 1 > m_capacity - m_capacity / 4) Rebuild(capacityFor(m_count + 1));
  uint32_t at = Home(id);
  while (m_entries[at].object && m_entries[at].id != id) at = (at + 1) & (m_capacity - 1);
  if (!m_entries[at].object) ++m_count;
  m_entries[at] = Entry{id, object};
}

void RsObjectMap::Reserve(uint32_t count) {
  if (count > m_capacity - m_capacity / 4) Rebuild(capacityFor(count));
}

bool RsObjectMap::Remove(uint32_t id, const ObBase* object) {
  if (!m_count) return false;
  const uint32_t mask = m_capacity - 1;
  uint32_t hole = Home(id);
  while (m_entries[hole].object && m_entries[hole].id != id) hole = (hole + 1) & mask;
  if (!m_entries[hole].object || m_entries[hole].object != object) return false;
  // Each later entry of the run whose home does not lie between the hole
  // and itself would no longer be found past the hole: it moves into it.
  for (uint32_t at = (hole + 1) & mask; m_entries[at].object; at = (at + 1) & mask) {
    const uint32_t home = Home(m_entries[at].id);
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      m_entries[hole] = m_entries[at];
      hole = at;
    }
  }
  m_entries[hole] = Entry{0, nullptr};
  --m_count;
  return true;
}

void RsObjectMap::Clear() {
  R0MemoryFree(m_entries);
  m_entries = nullptr;
  m_capacity = m_count = 0;
}
