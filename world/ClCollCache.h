// ClCollCache: the registry of the positioned objects the collision
// manager tests each frame. Slots are used as a range from slot 0; a freed
// slot stays null until an object takes it again, and every registered
// object keeps its slot's index.
#pragma once
#include <cstdint>

class ObPosition;

enum : uint32_t { CL_COLL_CACHE_SIZE = 1024 };

class ClCollCache {
public:
  virtual ~ClCollCache() = default;
  // Registers an object not registered yet: 0, or -6 when the cache is full
  // (the object stays unregistered).
  int Add(ObPosition* object);
  // Frees the object's slot and sets its index to -1: 0, or -6 when it was
  // not registered.
  int Remove(ObPosition* object);
  // Empties every slot; the objects' indices are left as they are, so an
  // index is trusted only while its slot holds the object.
  void Clear();
  bool Holds(const ObPosition* object) const;
  uint32_t GetCount() const { return m_count; }
  ObPosition* GetAt(uint32_t slot) const { return slot < m_count ? m_slots[slot] : nullptr; }

private:
  uint32_t m_count = 0;
  uint32_t m_freeHint = 0;  // the lowest slot that may be free
  ObPosition* m_slots[CL_COLL_CACHE_SIZE] = {};
};

// The collision manager's cache.
extern ClCollCache g_ClCollCache;
