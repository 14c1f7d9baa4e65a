// The collision cache: registration, removal and emptying.
#include "ClCollCache.h"

#include "ObPosition.h"

#include <cstring>

ClCollCache g_ClCollCache;

// An index is the object's own only while its slot, within the used range,
// holds the object: emptying the cache leaves indices behind.
bool ClCollCache::Holds(const ObPosition* object) const {
  int32_t index = object->collisionIndex;
  return index >= 0 && uint32_t(index) < m_count && m_slots[index] == object;
}

int ClCollCache::Add(ObPosition* object) {
  if (Holds(object)) return 0;
  if (m_freeHint >= CL_COLL_CACHE_SIZE) return -6;  // before the store: slot 1023 keeps its object
  uint32_t slot = m_freeHint;
  m_slots[slot] = object;
  object->collisionIndex = int32_t(slot);
  if (slot == m_count) {
    m_freeHint = ++m_count;
    return 0;
  }
  for (m_freeHint = slot + 1; m_freeHint < m_count && m_slots[m_freeHint]; ++m_freeHint) {}
  return 0;
}

int ClCollCache::Remove(ObPosition* object) {
  if (!Holds(object)) {
    object->collisionIndex = -1;
    return -6;
  }
  uint32_t slot = uint32_t(object->collisionIndex);
  m_slots[slot] = nullptr;
  if (slot + 1 == m_count) --m_count;
  if (slot < m_freeHint) m_freeHint = slot;
  object->collisionIndex = -1;
  return 0;
}

// The objects are not looked at: they may have gone with their level's heap.
void ClCollCache::Clear() {
  memset(m_slots, 0, sizeof m_slots);
  m_count = 0;
  m_freeHint = 0;
}
