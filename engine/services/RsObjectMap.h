// RsObjectMap: a level slot's objects by id. An open-addressed table in one
// block of the slot's heap: numbering an object allocates nothing once the
// table has room, and emptying it frees one block instead of a node per
// object (a level change empties a map of thousands).
#pragma once
#include "R0Memory.h"

#include <cstdint>

class ObBase;

class RsObjectMap {
public:
  // slot: the level slot whose heap holds the table. Allocates nothing.
  explicit RsObjectMap(uint8_t slot) : m_slot(slot) {}
  ~RsObjectMap() { Clear(); }
  RsObjectMap(const RsObjectMap&) = delete;
  RsObjectMap& operator=(const RsObjectMap&) = delete;

  // The object numbered id, or null.
  ObBase* Find(uint32_t id) const;
  // Numbers object id, replacing what had that number. A table the heap
  // cannot grow ends the program through the memory error path, as a
  // standard container's node would.
  void Put(uint32_t id, ObBase* object);
  // Forgets id only while it names this object; true when it did.
  bool Remove(uint32_t id, const ObBase* object);
  // Room for count objects in all without growing again.
  void Reserve(uint32_t count);
  void Clear();
  uint32_t Count() const { return m_count; }

private:
  struct Entry {
    uint32_t id;
    ObBase* object;  // null: the entry is free
  };

  uint32_t Home(uint32_t id) const;
  void Rebuild(uint32_t capacity);

  Entry* m_entries = nullptr;
  uint32_t m_capacity = 0;  // a power of two, or 0 before the first object
  uint32_t m_count = 0;
  uint8_t m_shift = 0;  // 32 less the capacity's bits
  uint8_t m_slot;
};
