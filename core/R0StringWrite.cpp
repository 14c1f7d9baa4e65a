// Putting text into a string: the core writer and everything built on it
// (assign, append, copy, substrings) and printf-style formatting. Views are
// never written.
#include "R0StringInternal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

static bool overlapsBuffer(const R0String* s, const uint8_t* text, uint32_t bytes) {
  if (!s->data) return false;
  uintptr_t begin = reinterpret_cast<uintptr_t>(s->data);
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  return at < begin + s->capacity && at + bytes > begin;
}

// Byte offset a write at a character position starts at; false for a
// position that is neither 0, -1 nor a character position.
static bool writeOffset(const R0String* s, int32_t position, uint32_t* offset) {
  if (position == 0) return *offset = 0, true;
  if (position == -1) return *offset = s->length, true;
  uint32_t charSize = R0StrCharSize(s->encoding);
  if (position < 0 || charSize == 0) return false;
  uint64_t at = uint64_t(position) * charSize;
  *offset = at >= s->length ? s->length : uint32_t(at);
  return true;
}

R0String* R0StringWrite(R0String* string, int32_t position, const void* text, uint32_t bytes, uint32_t encoding) {
  if (!string || R0StrIsView(string) || !text) return string;
  uint32_t from = R0StringResolveEncoding(encoding);
  const uint8_t* source = static_cast<const uint8_t*>(text);

  // Text from the string's own buffer would be overwritten or freed while
  // it is written, so it is copied aside first.
  R0StrScratch scratch;
  if (overlapsBuffer(string, source, bytes)) {
    if (source == string->data && position == 0) return string;
    uint8_t* copy = scratch.Get(bytes);
    if (!copy) return string;
    memcpy(copy, source, bytes);
    source = copy;
  }

  uint32_t stored = R0StrStoredEncoding(from);
  uint32_t terminator = R0StrTerminatorSize(stored);
  if (R0StringConvert(string, stored) != stored) return string;
  uint32_t offset;
  if (!writeOffset(string, position, &offset)) return string;
  uint32_t size = R0StrStoredSize(source, bytes, from);
  if (size == 0) return string;

  // A growable string grows to fit; when it cannot, it is written like a
  // fixed string of the capacity it has.
  if (R0StrIsGrowable(string) && string->capacity < offset + terminator + size)
    R0StringReserve(string, offset + terminator + size, position != 0);
  if (offset + terminator > string->capacity) return string;
  uint32_t room = string->capacity - offset - terminator;
  if (size > room) {
    if (stored != from) return string;  // converted text is dropped, never cut
    uint32_t charSize = R0StrCharSize(stored);
    size = charSize ? room - room % charSize : room;
    if (size == 0) return string;
  }

  uint32_t written = room;
  if (stored == from) {
    memcpy(string->data + offset, source, size);
    written = size;
  } else {
    written = R0TextConvert(source, bytes, from, string->data + offset, &written, stored);
  }
  // Writing overwrites and never shortens.
  if (offset + written > string->length) string->length = offset + written;
  return string;
}

R0String* R0StringAssign(R0String* string, const void* text, uint32_t bytes, uint32_t encoding) {
  if (!string || R0StrIsView(string)) return string;
  if (text && text == string->data) {
    if (bytes < string->length) string->length = bytes;
    return string;
  }
  string->length = 0;
  return R0StringWrite(string, 0, text, bytes, encoding);
}

R0String* R0StringAppend(R0String* string, const void* text, uint32_t bytes, uint32_t encoding) {
  return R0StringWrite(string, -1, text, bytes, encoding);
}

R0String* R0StringAssignCString(R0String* string, const void* text, uint32_t encoding) {
  uint32_t resolved = R0StringResolveEncoding(encoding), bytes;
  if (!R0StrMeasureCString(text, resolved, &bytes)) return string;
  return R0StringAssign(string, text, bytes, resolved);
}

R0String* R0StringAppendCString(R0String* string, const void* text, uint32_t encoding) {
  return R0StringWriteCString(string, -1, text, encoding);
}

R0String* R0StringWriteCString(R0String* string, int32_t position, const void* text, uint32_t encoding) {
  uint32_t resolved = R0StringResolveEncoding(encoding), bytes;
  if (!R0StrMeasureCString(text, resolved, &bytes)) return string;
  return R0StringWrite(string, position, text, bytes, resolved);
}

R0String* R0StringCopy(R0String* target, const R0String* source) {
  if (!target || !source || R0StrIsView(target)) return target;
  if (source->length == 0) {
    R0StringClear(target);
    return target;
  }
  return R0StringAssign(target, source->data, source->length, source->encoding);
}

R0String* R0StringAppendString(R0String* target, const R0String* source) {
  if (!source || source->length == 0) return target;
  return R0StringAppend(target, source->data, source->length, source->encoding);
}

R0String* R0StringAppendSubstring(R0String* target, const R0String* source, int32_t start, uint16_t count) {
  uint32_t offset, bytes;
  if (!source || source->length == 0 || count == 0) return target;
  if (!R0StrResolveRange(source, start, count, &offset, &bytes)) return target;
  return R0StringAppend(target, source->data + offset, bytes, source->encoding);
}

R0String* R0StringWriteSubstring(R0String* target, int32_t position, const R0String* source, int32_t start,
                                 uint16_t count) {
  if (!target || R0StrIsView(target)) return target;
  if (count == 0) {
    R0StringClear(target);
    return target;
  }
  uint32_t offset, bytes;
  if (!source || !R0StrResolveRange(source, start, count, &offset, &bytes) || bytes == 0) {
    R0StringTruncate(target, position);
    return target;
  }
  return R0StringWrite(target, position, source->data + offset, bytes, source->encoding);
}

// ---- formatting ----

constexpr uint32_t kFormatBytes = 1024;

// "%llf" prints a double in fixed notation like "%f"; the C runtime would
// read a long double for it, so "ll" is dropped before floating conversions.
template <typename Ch>
static void copyFormat(Ch* out, const Ch* in) {
  while (*in) {
    *out++ = *in;
    if (*in++ != '%') continue;
    const Ch* conv = in;
    while (*conv && wcschr(L"-+ #0123456789.*", wchar_t(*conv))) ++conv;
    const Ch* modifier = conv;
    while (*conv && wcschr(L"hlLqjzt", wchar_t(*conv))) ++conv;
    bool floating = *conv && wcschr(L"fFeEgGaA", wchar_t(*conv));
    bool longLong = conv - modifier == 2 && modifier[0] == 'l' && modifier[1] == 'l';
    while (in < conv) {
      if (!(floating && longLong && in >= modifier)) *out++ = *in;
      ++in;
    }
    if (*in) *out++ = *in++;  // the conversion character, or the second % of %%
  }
  *out = 0;
}

// The format's text in the working encoding W, terminated: a view in another
// encoding through a copy, any other string converted in place. Null when it
// cannot be had in W.
static const void* formatText(R0String* format, uint32_t working, R0StrScratch* scratch) {
  if (!R0StrIsView(format) || format->encoding == working) {
    const void* text = R0StringGetCString(format);
    return format->encoding == working ? text : nullptr;
  }
  uint32_t size = 0;
  R0TextConvert(format->data, format->length, format->encoding, nullptr, &size, working);
  uint8_t* copy = scratch->Get(size);
  if (!copy) return nullptr;
  uint32_t written = size;
  written = R0TextConvert(format->data, format->length, format->encoding, copy, &written, working);
  copy[written] = copy[written + 1] = 0;
  return copy;
}

// Formats into the 1024-byte buffer in the working encoding: at most 1023
// ANSI bytes or 511 UTF-16 characters. Returns the bytes, 0 for nothing.
static uint32_t formatInto(wchar_t (&buffer)[kFormatBytes / 2], R0String* format, uint32_t working, va_list args) {
  if (!format || (working != R0_STRING_ANSI && working != R0_STRING_UTF16)) return 0;
  R0StrScratch textScratch, formatScratch;
  const void* text = formatText(format, working, &textScratch);
  if (!text) return 0;
  if (working == R0_STRING_ANSI) {
    const char* in = static_cast<const char*>(text);
    char* fixed = reinterpret_cast<char*>(formatScratch.Get(uint32_t(strlen(in))));
    if (!fixed) return 0;
    copyFormat(fixed, in);
    int n = vsnprintf(reinterpret_cast<char*>(buffer), kFormatBytes, fixed, args);
    if (n <= 0) return 0;
    return n < int(kFormatBytes) ? uint32_t(n) : kFormatBytes - 1;
  }
  const wchar_t* in = static_cast<const wchar_t*>(text);
  wchar_t* fixed = reinterpret_cast<wchar_t*>(formatScratch.Get(uint32_t(wcslen(in)) * 2));
  if (!fixed) return 0;
  copyFormat(fixed, in);
  int n = vsnwprintf(buffer, kFormatBytes / 2, fixed, args);
  if (n <= 0) return 0;
  return (n < int(kFormatBytes / 2) ? uint32_t(n) : kFormatBytes / 2 - 1) * 2;
}

R0String* R0StringFormat(R0String* string, R0String* format, ...) {
  wchar_t buffer[kFormatBytes / 2];
  uint32_t working = R0StringGetWorkingEncoding();
  va_list args;
  va_start(args, format);
  uint32_t bytes = formatInto(buffer, format, working, args);
  va_end(args);
  // An empty result leaves the text as it was.
  return bytes ? R0StringAssign(string, buffer, bytes, working) : string;
}

R0String* R0StringAppendFormat(R0String* string, R0String* format, ...) {
  wchar_t buffer[kFormatBytes / 2];
  uint32_t working = R0StringGetWorkingEncoding();
  va_list args;
  va_start(args, format);
  uint32_t bytes = formatInto(buffer, format, working, args);
  va_end(args);
  return bytes ? R0StringAppend(string, buffer, bytes, working) : string;
}
