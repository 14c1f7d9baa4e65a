// UtDynamicArray: an array whose storage for a capacity chosen at
// construction is allocated once, from the calling thread's heap, and never
// grows. Elements below the count are constructed; the rest is raw storage.
#pragma once
#include "R0Memory.h"

#include <cstdint>
#include <new>

// The two further arguments are kept for the program's instances (all of
// them give 0, 0); they do not change the array.
template <typename T, int Arg1 = 0, int Arg2 = 0>
class UtDynamicArray {
public:
  // Without memory for the storage the array has capacity 0, so that every
  // resize past 0 fails and At has no element to give.
  explicit UtDynamicArray(uint32_t capacity) : m_capacity(0), m_count(0), m_data(nullptr) {
    if (capacity == 0 || capacity > UINT32_MAX / sizeof(T)) return;
    m_data = static_cast<T*>(R0MemoryAlloc(capacity * uint32_t(sizeof(T))));
    if (m_data) m_capacity = capacity;
  }
  virtual ~UtDynamicArray() {
    Clear();
    R0MemoryFree(m_data);
  }
  UtDynamicArray(const UtDynamicArray&) = delete;
  UtDynamicArray& operator=(const UtDynamicArray&) = delete;

  // Destroys the elements from the count - 1 down to n, or constructs those
  // from the count up to n - 1; -6 when n exceeds the capacity.
  int Resize(uint32_t n) {
    if (n > m_capacity) return -6;
    while (m_count > n) m_data[--m_count].~T();
    while (m_count < n) new (&m_data[m_count++]) T();
    return 0;
  }

  // The element at the index, which is first limited to capacity - 1; an
  // index at or past the count raises the count to index + 1. Null only when
  // the array has no storage.
  T* At(uint32_t index) {
    if (m_capacity == 0) return nullptr;
    if (index > m_capacity - 1) index = m_capacity - 1;
    if (index >= m_count) Resize(index + 1);
    return &m_data[index];
  }

  void Clear() {
    for (uint32_t i = 0; i < m_count; ++i) m_data[i].~T();
    m_count = 0;
  }

  uint32_t GetCapacity() const { return m_capacity; }
  uint32_t GetCount() const { return m_count; }

private:
  uint32_t m_capacity;
  uint32_t m_count;
  T* m_data;
};
