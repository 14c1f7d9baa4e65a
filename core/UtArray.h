// UtArray: an array of fixed capacity kept inside its owner. It never
// allocates; adding to a full array or removing past the count gives -6.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

// Start state of the elements of arrays built with the initialise argument
// 1: every byte zero (null pointers, zeroed records).
template <typename T>
struct UtArrayDefaultInit {
  static void Init(T* elements, uint32_t count) {
    static_assert(std::is_trivially_copyable_v<T>, "zero-filling needs plain elements");
    std::memset(static_cast<void*>(elements), 0, count * sizeof(T));
  }
};

template <typename T, uint32_t N, int Initialise, typename Initialiser = UtArrayDefaultInit<T>>
class UtArray {
public:
  UtArray() : m_count(0) {
    if (Initialise == 1) Initialiser::Init(m_data, N);
  }
  // Owners embed the array; its elements are theirs to dispose of.
  virtual ~UtArray() {}

  int Add(const T& value) {
    if (m_count >= N) return -6;
    m_data[m_count++] = value;
    return 0;
  }

  int RemoveAt(uint32_t index) {
    if (index >= m_count) return -6;
    --m_count;
    for (uint32_t i = index; i < m_count; ++i) m_data[i] = m_data[i + 1];
    return 0;
  }

  void Clear() { m_count = 0; }
  uint32_t GetCount() const { return m_count; }
  T* GetData() { return m_data; }
  const T* GetData() const { return m_data; }

private:
  uint32_t m_count;
  T m_data[N];
};
