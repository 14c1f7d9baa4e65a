// Comparing, searching and replacing in strings. Two strings of different
// encodings are brought to UTF-16 first: in place, or through a temporary
// copy for views and for strings that cannot be converted where they are.
#include "R0StringInternal.h"

namespace {

// The two operands of an operation in one encoding; temporary copies made
// on the way are freed with it.
struct Operands {
  R0String* a;
  R0String* b;
  R0String* copyA = nullptr;
  R0String* copyB = nullptr;

  Operands(R0String* first, R0String* second) : a(first), b(second) {}
  ~Operands() {
    R0StringFree(copyA);
    R0StringFree(copyB);
  }
  Operands(const Operands&) = delete;
  Operands& operator=(const Operands&) = delete;
};

R0String* utf16Copy(const R0String* s) {
  R0String* copy = R0StringDuplicate(s);
  if (copy && R0StringConvert(copy, R0_STRING_UTF16) != R0_STRING_UTF16) {
    R0StringFree(copy);
    copy = nullptr;
  }
  return copy;
}

// A growable first operand that cannot be converted fails the operation; a
// fixed one, and any second operand, falls back on a copy.
R0String* toUtf16(R0String* s, bool first, R0String** copy) {
  if (s->encoding == R0_STRING_UTF16) return s;
  if (!R0StrIsView(s)) {
    if (R0StringConvert(s, R0_STRING_UTF16) == R0_STRING_UTF16) return s;
    if (first && R0StrIsGrowable(s)) return nullptr;
  }
  return *copy = utf16Copy(s);
}

bool bringTogether(Operands& o) {
  if (!o.a || !o.b) return false;
  if (o.a->encoding == o.b->encoding) return true;
  o.a = toUtf16(o.a, true, &o.copyA);
  if (!o.a) return false;
  o.b = toUtf16(o.b, false, &o.copyB);
  return o.b != nullptr;
}

// The runtime's default C locale folds A-Z and nothing else; folding exactly
// that keeps the result independent of the runtime's tables.
uint32_t fold(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

uint32_t charAt(const uint8_t* p, uint32_t charSize) { return charSize == 2 ? p[0] | uint32_t(p[1]) << 8 : p[0]; }

bool sameChar(uint32_t x, uint32_t y, bool ignoreCase) { return ignoreCase ? fold(x) == fold(y) : x == y; }

// n bytes of two texts in encoding 0 or 3. Case-sensitive comparison is by
// bytes, so UTF-16 units compare low byte first; ignoring case compares the
// folded characters.
int32_t compareBytes(const uint8_t* a, const uint8_t* b, uint32_t n, uint32_t charSize, bool ignoreCase) {
  if (!ignoreCase) {
    for (uint32_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
  }
  for (uint32_t i = 0; i + charSize <= n; i += charSize) {
    uint32_t x = fold(charAt(a + i, charSize)), y = fold(charAt(b + i, charSize));
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Equal over the shorter length: the shorter one is smaller.
int32_t compareSpans(const uint8_t* a, uint32_t lengthA, const uint8_t* b, uint32_t lengthB, uint32_t charSize,
                     bool ignoreCase) {
  int32_t c = compareBytes(a, b, lengthA < lengthB ? lengthA : lengthB, charSize, ignoreCase);
  if (c) return c;
  return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
}

// Position of the pattern (operand b) in operand a, searching forwards from
// start or backwards from it; -1 when absent or the start is invalid.
int32_t findForward(const Operands& o, int32_t start, uint32_t charSize, bool ignoreCase) {
  uint32_t length = o.a->length, patternBytes = o.b->length;
  if (length == 0 || start < 0 || uint32_t(start) >= length / charSize) return -1;
  for (uint32_t at = uint32_t(start) * charSize; length - at >= patternBytes; at += charSize)
    if (compareBytes(o.a->data + at, o.b->data, patternBytes, charSize, ignoreCase) == 0)
      return int32_t(at / charSize);
  return -1;
}

int32_t findBackward(const Operands& o, int32_t start, uint32_t charSize, bool ignoreCase) {
  int32_t length = int32_t(o.a->length / charSize), pattern = int32_t(o.b->length / charSize);
  if (length < pattern) return -1;
  int32_t last = start;
  if (start == -1) last = length - 1;
  else if (start < 0 || start >= length) return -1;
  for (int32_t at = last - pattern + 1; at >= 0; --at)
    if (compareBytes(o.a->data + at * charSize, o.b->data, o.b->length, charSize, ignoreCase) == 0) return at;
  return -1;
}

int32_t find(R0String* string, int32_t start, R0String* pattern, uint32_t flags, bool backwards,
             uint32_t* patternChars) {
  Operands o(string, pattern);
  if (!bringTogether(o)) return -1;
  uint32_t charSize = R0StrCharSize(o.a->encoding);
  if (charSize == 0) return -1;
  if (patternChars) *patternChars = o.b->length / charSize;
  bool ignoreCase = flags & 1;
  return backwards ? findBackward(o, start, charSize, ignoreCase) : findForward(o, start, charSize, ignoreCase);
}

// First (or last) position from start whose character is (or is not) in the set.
int32_t findOfSet(R0String* string, int32_t start, R0String* set, uint32_t flags, bool backwards, bool inSet) {
  Operands o(string, set);
  if (!bringTogether(o)) return -1;
  uint32_t charSize = R0StrCharSize(o.a->encoding);
  if (charSize == 0 || o.b->length < charSize) return -1;
  int32_t length = int32_t(o.a->length / charSize);
  int32_t at = start;
  if (backwards && start == -1) at = length - 1;
  else if (start < 0 || start >= length) return -1;
  bool ignoreCase = flags & 1;
  for (; at >= 0 && at < length; at += backwards ? -1 : 1) {
    uint32_t c = charAt(o.a->data + at * charSize, charSize);
    bool member = false;
    for (uint32_t i = 0; i + charSize <= o.b->length && !member; i += charSize)
      member = sameChar(c, charAt(o.b->data + i, charSize), ignoreCase);
    if (member == inSet) return at;
  }
  return -1;
}

// Rebuilds the string with the first (or last) occurrence replaced; the
// position of the occurrence, -1 when there is none.
int32_t replace(R0String* string, int32_t start, R0String* pattern, R0String* replacement, uint32_t flags,
                bool backwards, uint32_t* patternChars) {
  if (!string || !pattern || R0StrIsView(string) || string->length == 0 || pattern->length == 0) return -1;
  bool replacing = replacement && replacement->length;
  uint32_t reserve = replacing ? string->length * 2 : string->length;
  R0String built = {R0_STRING_GROWABLE, R0_STRING_ANSI, 0, 0, 0, nullptr};
  if (R0StringReserve(&built, reserve, false) < reserve) return -1;

  int32_t at = find(string, start, pattern, flags, backwards, patternChars);
  // The search may have brought the string to UTF-16; positions still hold.
  // A string it could only search through a copy may still be UTF-8, which
  // has no positions to cut at: nothing is replaced then.
  uint32_t charSize = R0StrCharSize(string->encoding);
  if (charSize == 0) at = -1;
  if (at >= 0) {
    uint32_t head = uint32_t(at) * charSize, tail = head + *patternChars * charSize;
    R0StringAppend(&built, string->data, head, string->encoding);
    if (replacing) R0StringAppendString(&built, replacement);
    R0StringAppend(&built, string->data + tail, string->length - tail, string->encoding);
    R0StringCopy(string, &built);
  }
  R0StringClear(&built);
  return at;
}

}  // namespace

int32_t R0StringCompare(R0String* a, R0String* b, uint32_t flags) {
  Operands o(a, b);
  if (!bringTogether(o)) return -100;
  uint32_t charSize = R0StrCharSize(o.a->encoding);
  if (charSize == 0) return -100;
  return compareSpans(o.a->data, o.a->length, o.b->data, o.b->length, charSize, flags & 1);
}

int32_t R0StringCompareRange(R0String* a, int32_t startA, R0String* b, int32_t startB, uint16_t count,
                             uint32_t flags) {
  Operands o(a, b);
  if (!bringTogether(o)) return -100;
  uint32_t charSize = R0StrCharSize(o.a->encoding);
  uint32_t offsetA, bytesA, offsetB, bytesB;
  if (charSize == 0 || !R0StrResolveRange(o.a, startA, count, &offsetA, &bytesA) ||
      !R0StrResolveRange(o.b, startB, count, &offsetB, &bytesB))
    return -100;
  return compareSpans(o.a->data + offsetA, bytesA, o.b->data + offsetB, bytesB, charSize, flags & 1);
}

int32_t R0StringFind(R0String* string, int32_t start, R0String* pattern, uint32_t flags) {
  return find(string, start, pattern, flags, false, nullptr);
}

int32_t R0StringFindLast(R0String* string, int32_t start, R0String* pattern, uint32_t flags) {
  return find(string, start, pattern, flags, true, nullptr);
}

int32_t R0StringFindFirstOf(R0String* string, int32_t start, R0String* set, uint32_t flags) {
  return findOfSet(string, start, set, flags, false, true);
}

int32_t R0StringFindLastOf(R0String* string, int32_t start, R0String* set, uint32_t flags) {
  return findOfSet(string, start, set, flags, true, true);
}

int32_t R0StringFindFirstNotOf(R0String* string, int32_t start, R0String* set, uint32_t flags) {
  return findOfSet(string, start, set, flags, false, false);
}

int32_t R0StringFindLastNotOf(R0String* string, int32_t start, R0String* set, uint32_t flags) {
  return findOfSet(string, start, set, flags, true, false);
}

// Returns the position just behind the occurrence as it was.
int32_t R0StringReplace(R0String* string, int32_t start, R0String* pattern, R0String* replacement, uint32_t flags) {
  uint32_t patternChars = 0;
  int32_t at = replace(string, start, pattern, replacement, flags, false, &patternChars);
  return at < 0 ? -1 : at + int32_t(patternChars);
}

// Returns the occurrence's own position, so a match at 0 is told apart
// from the failure value.
int32_t R0StringReplaceLast(R0String* string, int32_t start, R0String* pattern, R0String* replacement,
                            uint32_t flags) {
  uint32_t patternChars = 0;
  return replace(string, start, pattern, replacement, flags, true, &patternChars);
}
