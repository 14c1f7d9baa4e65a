// The encoding settings, R0TextConvert (the one conversion routine of the
// core library, through the wide-character layer's code-page functions),
// and conversion and growth of a string in place.
#include "R0MultiByte.h"
#include "R0StringInternal.h"

#include <cstring>

static uint32_t s_defaultEncoding = R0_STRING_ANSI;
static uint32_t s_workingEncoding = R0_STRING_ANSI;

// Code page of each encoding; UTF-16 is the wide side of every conversion.
static const UINT s_codePages[4] = {CP_ACP, CP_ACP, CP_UTF8, 0};

uint32_t R0StringResolveEncoding(uint32_t encoding) {
  return encoding == R0_STRING_DEFAULT ? s_defaultEncoding : encoding;
}

void     R0StringSetDefaultEncoding(uint32_t encoding) { s_defaultEncoding = encoding; }
uint32_t R0StringGetDefaultEncoding() { return s_defaultEncoding; }
uint32_t R0StringSetWorkingEncoding(uint32_t encoding) { return s_workingEncoding = encoding; }
uint32_t R0StringGetWorkingEncoding() { return s_workingEncoding; }

// 8-bit text to UTF-16. The system call takes a room of 0 as a request to
// measure, so an output without room fails here instead.
static uint32_t toWide(const void* source, uint32_t n, UINT codePage, void* output, uint32_t room, uint32_t* size) {
  const char* text = static_cast<const char*>(source);
  if (!output) {
    *size = uint32_t(g_R0Wide.MultiByteToWideChar(codePage, 0, text, int(n), nullptr, 0)) * 2;
    return 0;
  }
  if (room / 2 == 0) return 0;
  int units = g_R0Wide.MultiByteToWideChar(codePage, 0, text, int(n), static_cast<LPWSTR>(output), int(room / 2));
  *size = uint32_t(units) * 2;
  return *size;
}

static uint32_t fromWide(const void* source, uint32_t n, UINT codePage, void* output, uint32_t room, uint32_t* size) {
  const wchar_t* text = static_cast<const wchar_t*>(source);
  int units = int(n / 2);
  if (units == 0) return 0;
  if (!output) {
    *size = uint32_t(g_R0Wide.WideCharToMultiByte(codePage, 0, text, units, nullptr, 0, nullptr, nullptr));
    return 0;
  }
  if (room == 0) return 0;
  int bytes = g_R0Wide.WideCharToMultiByte(codePage, 0, text, units, static_cast<LPSTR>(output), int(room), nullptr,
                                           nullptr);
  *size = uint32_t(bytes);
  return *size;
}

// Between two 8-bit code pages the text passes through UTF-16.
static uint32_t between8Bit(const void* source, uint32_t n, UINT from, UINT to, void* output, uint32_t room,
                            uint32_t* size) {
  uint32_t wideBytes = 0;
  toWide(source, n, from, nullptr, 0, &wideBytes);
  if (wideBytes == 0) return 0;
  R0StrScratch scratch;
  uint8_t* wide = scratch.Get(wideBytes);
  if (!wide) return 0;
  uint32_t written = 0;
  if (toWide(source, n, from, wide, wideBytes, &written) == 0) return 0;
  return fromWide(wide, written, to, output, room, size);
}

uint32_t R0TextConvert(const void* source, uint32_t sourceBytes, uint32_t sourceEncoding, void* output,
                       uint32_t* sizeInOut, uint32_t outputEncoding) {
  if (!sizeInOut) return 0;
  uint32_t from = R0StringResolveEncoding(sourceEncoding);
  uint32_t to = R0StringResolveEncoding(outputEncoding);
  uint32_t room = *sizeInOut;
  if (from == to) {
    *sizeInOut = sourceBytes;
    if (!output || room < sourceBytes) return 0;
    if (sourceBytes) memmove(output, source, sourceBytes);
    return sourceBytes;
  }
  *sizeInOut = 0;
  if (!source || sourceBytes == 0 || from > R0_STRING_UTF16 || to > R0_STRING_UTF16) return 0;
  if (!R0InitMultiByte()) return 0;
  if (to == R0_STRING_UTF16) return toWide(source, sourceBytes, s_codePages[from], output, room, sizeInOut);
  if (from == R0_STRING_UTF16) return fromWide(source, sourceBytes, s_codePages[to], output, room, sizeInOut);
  return between8Bit(source, sourceBytes, s_codePages[from], s_codePages[to], output, room, sizeInOut);
}

uint32_t R0StringConvert(R0String* string, uint32_t encoding) {
  uint32_t to = R0StringResolveEncoding(encoding);
  if (string->encoding == to || R0StrIsView(string)) return string->encoding;
  if (string->length == 0) return string->encoding = to;

  uint32_t needed = 0;
  R0TextConvert(string->data, string->length, string->encoding, nullptr, &needed, to);
  if (needed == 0) return string->encoding;
  // The converted text must keep room for its terminator, growable or not.
  uint32_t withTerminator = needed + R0StrTerminatorSize(to);
  if (R0StrIsGrowable(string)) R0StringReserve(string, withTerminator, true);
  if (withTerminator > string->capacity) return string->encoding;

  // Source and result share the buffer, so the result is built aside.
  R0StrScratch scratch;
  uint8_t* converted = scratch.Get(needed);
  if (!converted) return string->encoding;
  uint32_t written = needed;
  if (R0TextConvert(string->data, string->length, string->encoding, converted, &written, to) == 0)
    return string->encoding;
  memcpy(string->data, converted, written);
  string->length = written;
  return string->encoding = to;
}

uint32_t R0StringReserve(R0String* string, uint32_t capacity, bool keep) {
  if (!R0StrIsGrowable(string) || capacity <= string->capacity) return string->capacity;
  uint8_t* buffer = static_cast<uint8_t*>(R0MemoryAlloc(capacity));
  if (!buffer) return string->capacity;
  if (string->data) {
    if (keep) memcpy(buffer, string->data, string->length);
    R0MemoryFree(string->data);
  }
  if (!keep) string->length = 0;  // the old bytes are gone
  string->data = buffer;
  string->capacity = capacity;
  return capacity;
}
