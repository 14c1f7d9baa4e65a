// MgMessageDestinationMap: a sorted array of destinations, searched by
// halving. It stays in the heap it was created in, so a level's map and
// destinations go with that level.
#include "MgMessageDestinationMap.h"

#include "MgMessageDestination.h"

// Keeps destinations in one array sorted by id; Find, FindNext and Insert all rest on LowerBound,
// which halves the range down to the first index whose id is not below the one asked for. Insert
// does not look for duplicates, so callers check with Find first. The array grows in, and is freed
// to, the heap recorded here at construction.
MgMessageDestinationMap::MgMessageDestinationMap()
    : m_items(nullptr), m_count(0), m_capacity(0), m_heap(R0MemoryGetHeapID()) {}

MgMessageDestinationMap::~MgMessageDestinationMap() {
  for (uint32_t i = 0; i < m_count; ++i) delete m_items[i];
  R0MemoryFreeToHeap(m_items, m_heap);
}

uint32_t MgMessageDestinationMap::LowerBound(uint32_t id) const {
  uint32_t lo = 0, hi = m_count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (m_items[mid]->GetId() < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

MgMessageDestination* MgMessageDestinationMap::Find(uint32_t id) {
  uint32_t at = LowerBound(id);
  return at < m_count && m_items[at]->GetId() == id ? m_items[at] : nullptr;
}

MgMessageDestination* MgMessageDestinationMap::FindNext(const uint32_t* after) {
  uint32_t at = 0;
  if (after) {
    // With ids 3, 5 and 9, after 5 lands on index 1 and steps on to 9; after 4 also lands on index
    // 1, where 5 is already the answer.
    at = LowerBound(*after);
    if (at < m_count && m_items[at]->GetId() == *after) ++at;
  }
  return at < m_count ? m_items[at] : nullptr;
}

int MgMessageDestinationMap::Insert(MgMessageDestination* destination) {
  // Growing comes before the shift, so on -4 the map is unchanged and the caller still owns the
  // destination.
  if (m_count == m_capacity) {
    uint32_t capacity = m_capacity ? m_capacity * 2 : 8;
    void* grown = R0MemoryReallocInHeap(m_items, capacity * sizeof(*m_items), m_heap);
    if (!grown) return -4;
    m_items = static_cast<MgMessageDestination**>(grown);
    m_capacity = capacity;
  }
  uint32_t at = LowerBound(destination->GetId());
  for (uint32_t i = m_count; i > at; --i) m_items[i] = m_items[i - 1];
  m_items[at] = destination;
  ++m_count;
  return 0;
}
