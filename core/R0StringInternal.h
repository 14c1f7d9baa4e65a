// Helpers shared by the R0String sources (not part of the string API):
// character sizes, the form tests and the scratch buffer of conversions.
#pragma once
#include "R0Memory.h"
#include "R0String.h"

// Bytes of one character position: 1 for ANSI, 2 for UTF-16, 0 for
// encodings without positions.
inline uint32_t R0StrCharSize(uint32_t encoding) {
  return encoding == R0_STRING_ANSI ? 1 : encoding == R0_STRING_UTF16 ? 2 : 0;
}

inline uint32_t R0StrTerminatorSize(uint32_t encoding) { return encoding == R0_STRING_UTF16 ? 2 : 1; }

// The encoding text of a (resolved) encoding is stored in: UTF-8 arrives as UTF-16.
inline uint32_t R0StrStoredEncoding(uint32_t encoding) {
  return encoding == R0_STRING_UTF8 ? R0_STRING_UTF16 : encoding;
}

inline bool R0StrIsView(const R0String* s) { return (s->flags & R0_STRING_VIEW) != 0; }

// A view carries the growable bit too, but its text belongs to the caller.
inline bool R0StrIsGrowable(const R0String* s) {
  return (s->flags & (R0_STRING_GROWABLE | R0_STRING_VIEW)) == R0_STRING_GROWABLE;
}

// A character range: start must be a valid position; the range is cut at the
// end of the text. False for an invalid start or a text without positions.
bool R0StrResolveRange(const R0String* s, int32_t start, uint16_t count, uint32_t* offset, uint32_t* bytes);

// Bytes of a terminated text in a resolved encoding (0 for null); false for
// an encoding without a terminated form.
bool R0StrMeasureCString(const void* text, uint32_t encoding, uint32_t* bytes);

// Bytes a text of a resolved encoding takes once stored; 0 when it cannot be
// converted.
uint32_t R0StrStoredSize(const void* text, uint32_t bytes, uint32_t encoding);

// A writable string with room for its terminator gets one, unless the
// byte(s) there are zero already.
void R0StrTerminate(R0String* s);

// Temporary bytes for conversions: on the stack up to its size, so ordinary
// text allocates nothing; larger text takes a heap block rather than risk
// the stack.
class R0StrScratch {
public:
  R0StrScratch() = default;
  ~R0StrScratch() {
    if (m_heap) R0MemoryFree(m_heap);
  }
  R0StrScratch(const R0StrScratch&) = delete;
  R0StrScratch& operator=(const R0StrScratch&) = delete;

  // Room for n bytes (plus a wide terminator), or null when memory runs out.
  uint8_t* Get(uint32_t n) {
    if (n + 2 <= sizeof m_local) return m_local;
    if (m_heap) R0MemoryFree(m_heap);
    m_heap = static_cast<uint8_t*>(R0MemoryAlloc(n + 2));
    return m_heap;
  }

private:
  uint8_t  m_local[2048];
  uint8_t* m_heap = nullptr;
};
