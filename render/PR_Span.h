// PR_Span: a bounded little-endian reader over bytes held in memory. Every
// read checks the bytes left; a read past the end marks the span failed and
// yields zero, so a reader can check once after a run of fields.
#pragma once
#include <cstdint>
#include <cstring>

struct PR_Span {
  const uint8_t* data = nullptr;
  uint32_t       size = 0;
  uint32_t       pos = 0;
  bool           failed = false;

  uint32_t Left() const { return size - pos; }
  // True when count records of each bytes are still held.
  bool Holds(uint64_t count, uint64_t each) const { return !failed && count * each <= Left(); }
  bool Take(void* out, uint32_t n) {
    if (!Holds(n, 1)) {
      failed = true;
      if (out) memset(out, 0, n);
      return false;
    }
    if (out) memcpy(out, data + pos, n);
    pos += n;
    return true;
  }
  bool Skip(uint64_t n) {
    if (!Holds(n, 1)) return failed = true, false;
    pos += uint32_t(n);
    return true;
  }
  const uint8_t* Here() const { return data + pos; }
  uint8_t  U8() { uint8_t v; Take(&v, 1); return v; }
  uint16_t U16() { uint16_t v; Take(&v, 2); return v; }
  int16_t  S16() { int16_t v; Take(&v, 2); return v; }
  uint32_t U32() { uint32_t v; Take(&v, 4); return v; }
  int32_t  S32() { int32_t v; Take(&v, 4); return v; }
  float    F32() { float v; Take(&v, 4); return v; }
  // A zero-terminated string of at most max bytes with its terminator;
  // without one in reach the span fails.
  const char* String(uint32_t max) {
    const uint32_t reach = Left() < max ? Left() : max;
    const void* end = failed ? nullptr : memchr(data + pos, 0, reach);
    if (!end) return failed = true, nullptr;
    const char* text = reinterpret_cast<const char*>(data + pos);
    pos += uint32_t(static_cast<const uint8_t*>(end) - (data + pos)) + 1;
    return text;
  }
};

inline PR_Span PR_MakeSpan(const void* data, uint32_t size) {
  PR_Span span;
  span.data = static_cast<const uint8_t*>(data);
  span.size = size;
  return span;
}
