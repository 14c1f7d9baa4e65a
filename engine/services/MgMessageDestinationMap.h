// MgMessageDestinationMap: the level's destinations by id, in ascending id
// order. It owns them.
#pragma once
#include "R0Memory.h"

#include <cstdint>

class MgMessageDestination;

class MgMessageDestinationMap {
public:
  MgMessageDestinationMap();  // storage comes from the calling thread's heap
  ~MgMessageDestinationMap();  // deletes every destination

  MgMessageDestination* Find(uint32_t id);
  // The destination with the lowest id above id (the first with after
  // null), or null; walks stay sound while destinations are added.
  MgMessageDestination* FindNext(const uint32_t* after);
  // Files a new destination; -4 when the map cannot grow. The id must be new.
  int Insert(MgMessageDestination* destination);
  uint32_t GetCount() const { return m_count; }

private:
  MgMessageDestinationMap(const MgMessageDestinationMap&) = delete;
  MgMessageDestinationMap& operator=(const MgMessageDestinationMap&) = delete;
  uint32_t LowerBound(uint32_t id) const;

  MgMessageDestination** m_items;
  uint32_t m_count;
  uint32_t m_capacity;
  R0HeapID m_heap;
};
