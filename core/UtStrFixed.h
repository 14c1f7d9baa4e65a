// UtStrFixed<N>: a UtString over an N-byte buffer inside the object, for
// strings that must not allocate. Writes are cut to the buffer (N - 1 ANSI
// bytes, N - 2 UTF-16 bytes); text that must be converted and does not fit
// is dropped.
#pragma once
#include "UtString.h"

template <uint32_t N>
class UtStrFixed : public UtString {
public:
  UtStrFixed() { MakeFixed(); }
  UtStrFixed(const void* text, uint32_t encoding) {
    MakeFixed();
    R0StringAssignCString(&m_record, text, encoding);
  }
  UtStrFixed(const UtString& other) {
    MakeFixed();
    R0StringCopy(&m_record, other.GetRecord());
  }
  UtStrFixed(const UtStrFixed& other) : UtString() {
    MakeFixed();
    R0StringCopy(&m_record, other.GetRecord());
  }
  explicit UtStrFixed(const R0String* record) {
    MakeFixed();
    R0StringCopy(&m_record, record);
  }
  explicit UtStrFixed(long value) {
    MakeFixed();
    AssignLong(value);
  }
  ~UtStrFixed() override = default;

  UtStrFixed& operator=(const UtStrFixed& other) {
    UtString::operator=(other);
    return *this;
  }
  UtStrFixed& operator=(const UtString& other) {
    UtString::operator=(other);
    return *this;
  }

private:
  // The record turns from growable to fixed before any text is set.
  void MakeFixed() {
    m_record = {0, R0_STRING_ANSI, 0, 0, N, m_buffer};
    m_buffer[0] = 0;
  }

  uint8_t m_buffer[N];
};
