// UtTable::TypedArray: the column of one element type, for the eight value
// kinds and, one level deep, arrays of each. Elements are held by value in
// one contiguous array; copies are deep, default value included.
#pragma once
#include "UtVector3D.h"
#include "UtData.h"
#include "UtDict.h"
#include "UtString.h"
#include "UtTable.h"
#include "UtVariant.h"

#include <cstdint>
#include <type_traits>
#include <vector>

// The UtVariant tag of each element type; an array of a kind is the tag
// above the kind's.
template <typename T> struct UtTableColumnTag;
template <> struct UtTableColumnTag<unsigned long> { static constexpr uint32_t value = UT_TYPE_ULONG; };
template <> struct UtTableColumnTag<long> { static constexpr uint32_t value = UT_TYPE_SLONG; };
template <> struct UtTableColumnTag<float> { static constexpr uint32_t value = UT_TYPE_FLOAT; };
template <> struct UtTableColumnTag<UtString> { static constexpr uint32_t value = UT_TYPE_STRING; };
template <> struct UtTableColumnTag<UtVector3D> { static constexpr uint32_t value = UT_TYPE_VECTOR3D; };
template <> struct UtTableColumnTag<UtDict> { static constexpr uint32_t value = UT_TYPE_UTDICT; };
template <> struct UtTableColumnTag<UtTable> { static constexpr uint32_t value = UT_TYPE_UTTABLE; };
template <> struct UtTableColumnTag<UtData> { static constexpr uint32_t value = UT_TYPE_UTDATA; };
template <typename T> struct UtTableColumnTag<UtTable::TypedArray<T>> {
  static_assert(UtTableColumnTag<T>::value % 2 == 0, "arrays nest one level only");
  static constexpr uint32_t value = UtTableColumnTag<T>::value + 1;
};

// The five kinds that columns may append to directly.
template <typename T>
inline constexpr bool UtTableIsBasic = std::is_same_v<T, unsigned long> || std::is_same_v<T, long> ||
                                       std::is_same_v<T, float> || std::is_same_v<T, UtString> ||
                                       std::is_same_v<T, UtVector3D>;

template <typename T> class UtTable::TypedArray : public UtTable::Array {
public:
  TypedArray() : m_default(nullptr) {}
  template <typename A>
  explicit TypedArray(const std::vector<T, A>& elements)
      : m_default(nullptr), m_elements(elements.begin(), elements.end()) {}
  template <typename A>
  TypedArray(const std::vector<T, A>& elements, const T& defaultValue)
      : m_default(new T(defaultValue)), m_elements(elements.begin(), elements.end()) {}
  TypedArray(const TypedArray& other)
      : m_default(other.m_default ? new T(*other.m_default) : nullptr), m_elements(other.m_elements) {}
  TypedArray& operator=(const TypedArray& other) {
    if (this == &other) return *this;
    ClearDefault();
    if (other.m_default) m_default = new T(*other.m_default);
    m_elements = other.m_elements;
    return *this;
  }
  ~TypedArray() override { ClearDefault(); }

  static uint32_t GetStaticType() { return UtTableColumnTag<T>::value; }

  uint32_t GetType() const override { return GetStaticType(); }
  uint32_t GetSize() const override { return uint32_t(m_elements.size()); }

  void ClearDefault() override {
    delete m_default;
    m_default = nullptr;
  }

  // New elements are copies of the default value, or zero or empty.
  void Resize(uint32_t count) override {
    if (count <= m_elements.size()) {
      m_elements.erase(m_elements.begin() + count, m_elements.end());
      return;
    }
    R0MemoryCheckLength(m_elements, count);
    if (m_default) m_elements.resize(count, *m_default);
    else m_elements.resize(count, T());
  }

  void Erase(uint32_t index) override {
    if (index < m_elements.size()) m_elements.erase(m_elements.begin() + index);
  }

  void Clear() override { m_elements.clear(); }

  Array* Clone() const override {
    TypedArray* clone = m_default ? new TypedArray(m_elements, *m_default) : new TypedArray(m_elements);
    if (clone && m_default && !clone->m_default) {  // no memory for the default's copy
      delete clone;
      return nullptr;
    }
    return clone;
  }

  Array* CreateEmpty() const override { return new TypedArray(); }

  bool IsSameType(const Array& other) const override { return other.GetType() == GetType(); }

  void CopyElement(const Array& source, uint32_t sourceIndex, uint32_t index) override {
    if (!IsSameType(source)) return;
    const TypedArray& typed = static_cast<const TypedArray&>(source);
    if (sourceIndex >= typed.m_elements.size() || index >= m_elements.size()) return;
    if (&typed == this && sourceIndex == index) return;
    m_elements[index] = typed.m_elements[sourceIndex];
  }

  T& operator[](uint32_t i) { return m_elements[i]; }
  const T& operator[](uint32_t i) const { return m_elements[i]; }

  // The default value, null when the column has none. SetDefault replaces
  // it with a copy of value; false without memory (the column then has none).
  const T* GetDefault() const { return m_default; }
  bool SetDefault(const T& value) {
    ClearDefault();
    m_default = new T(value);
    return m_default != nullptr;
  }

  void Append(const T& value)
    requires UtTableIsBasic<T>
  {
    m_elements.push_back(value);
  }

private:
  T* m_default;              // owned; never one of the elements
  std::vector<T, R0MemoryAllocator<T>> m_elements;
};

// Compiled once, in UtTableArray.cpp.
extern template class UtTable::TypedArray<unsigned long>;
extern template class UtTable::TypedArray<long>;
extern template class UtTable::TypedArray<float>;
extern template class UtTable::TypedArray<UtString>;
extern template class UtTable::TypedArray<UtVector3D>;
extern template class UtTable::TypedArray<UtDict>;
extern template class UtTable::TypedArray<UtTable>;
extern template class UtTable::TypedArray<UtData>;
extern template class UtTable::TypedArray<UtTable::TypedArray<unsigned long>>;
extern template class UtTable::TypedArray<UtTable::TypedArray<long>>;
extern template class UtTable::TypedArray<UtTable::TypedArray<float>>;
extern template class UtTable::TypedArray<UtTable::TypedArray<UtString>>;
extern template class UtTable::TypedArray<UtTable::TypedArray<UtVector3D>>;
extern template class UtTable::TypedArray<UtTable::TypedArray<UtDict>>;
extern template class UtTable::TypedArray<UtTable::TypedArray<UtTable>>;
extern template class UtTable::TypedArray<UtTable::TypedArray<UtData>>;

// An empty column for a UtVariant tag (2 to 17), as the block reader makes
// them; null for any other tag or without memory.
UtTable::Array* UtTableArrayCreate(uint32_t tag);
