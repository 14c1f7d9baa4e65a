// Shared pieces of the string tests: a snapshot of a string record that
// holds no heap memory (so it may leave a leak-checked block of work), the
// expected bytes of a text in an encoding, and records over test buffers.
#pragma once
#include "R0String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

struct StrOutcome {
  bool     made;  // false when the function gave null
  uint32_t flags, encoding, length, capacity;
  int32_t  result;
  uint8_t  bytes[1100];

  std::string_view Text() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

inline StrOutcome Capture(const R0String* s, int32_t result = 0) {
  StrOutcome out{};
  out.result = result;
  if (!s) return out;
  out.made = true;
  out.flags = s->flags;
  out.encoding = s->encoding;
  out.length = s->length;
  out.capacity = s->capacity;
  if (s->length <= sizeof out.bytes && s->data) memcpy(out.bytes, s->data, s->length);
  return out;
}

// The bytes a text is stored as: one byte a unit for 8-bit encodings, two
// (low byte first) for UTF-16.
inline std::string Bytes(std::u16string_view text, uint32_t encoding) {
  std::string out;
  for (char16_t c : text) {
    out += char(c & 0xFF);
    if (encoding == R0_STRING_UTF16) out += char(c >> 8);
  }
  return out;
}

// Puts text in a record as stored bytes, whatever its form.
inline void Fill(R0String* s, std::u16string_view text, uint32_t encoding) {
  std::string bytes = Bytes(text, encoding);
  R0StringAssign(s, bytes.data(), uint32_t(bytes.size()), encoding);
}

inline R0String Growable() { return {R0_STRING_GROWABLE, R0_STRING_ANSI, 0, 0, 0, nullptr}; }

// A fixed string of a class: flags 0, N bytes behind the record.
template <uint32_t N>
struct FixedRecord {
  R0String record;
  uint8_t  buffer[N + 4];  // + a canary that nothing may touch
  FixedRecord() {
    record = {0, R0_STRING_ANSI, 0, 0, N, buffer};
    memset(buffer, 0xEE, sizeof buffer);
    buffer[0] = 0;
  }
  bool CanaryIntact() const { return buffer[N] == 0xEE && buffer[N + 1] == 0xEE; }
};

// Both encoding settings back at their start for every test.
class StringTest : public ::testing::Test {
protected:
  void SetUp() override {
    R0StringSetDefaultEncoding(R0_STRING_ANSI);
    R0StringSetWorkingEncoding(R0_STRING_ANSI);
  }
  void TearDown() override { SetUp(); }
};
