// The fixed 1252 table and the conversions through it.
#include "R0Cp1252.h"

#include "R0StringInternal.h"

#include <cstring>

// 0x80 to 0x9F; every other byte is its own code point.
static const wchar_t s_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80 to 0x9F goes through the table: 0x80 gives s_high[0], 0x20AC, while 0xE9 stays 0xE9.
wchar_t R0Cp1252ToUnicode(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? s_high[byte - 0x80] : wchar_t(byte); }

int R0Cp1252FromUnicode(wchar_t unit) {
  // Units 0x80 to 0x9F must not pass straight through, since their bytes mostly stand for other
  // characters. 0x81 is still found in the table at index 1 and gives byte 0x81, but 0x80 is not
  // there and gives -1.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return int(unit);
  for (int i = 0; i < 32; ++i)
    if (s_high[i] == unit) return 0x80 + i;
  return -1;
}

uint32_t R0Text1252ToUtf16(const void* text, uint32_t bytes, wchar_t* output, uint32_t room) {
  if (!output) return bytes;
  const uint8_t* in = static_cast<const uint8_t*>(text);
  // One byte makes exactly one unit, so the smaller of the two counts bounds both reading and
  // writing.
  uint32_t n = bytes < room ? bytes : room;
  for (uint32_t i = 0; i < n; ++i) output[i] = R0Cp1252ToUnicode(in[i]);
  return n;
}

static bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
static bool isLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

uint32_t R0TextUtf16To1252(const wchar_t* text, uint32_t units, void* output, uint32_t room) {
  uint8_t* out = static_cast<uint8_t*>(output);
  uint32_t written = 0;
  // With a null output, room is ignored and the loop runs over the whole text to count the bytes.
  for (uint32_t i = 0; i < units && (!out || written < room); ++i) {
    // Stepping onto the low half makes the pair cost one output byte; the lookup below then fails
    // and yields '?'. An unpaired surrogate is not skipped and becomes a '?' of its own.
    if (isHighSurrogate(text[i]) && i + 1 < units && isLowSurrogate(text[i + 1])) ++i;
    int byte = R0Cp1252FromUnicode(text[i]);
    if (out) out[written] = uint8_t(byte < 0 ? '?' : byte);
    ++written;
  }
  return written;
}

uint32_t R0StringExport1252(void* buffer, uint32_t size, const R0String* string) {
  if (!buffer || size == 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(string->data);
  uint32_t units = string->length / 2;
  R0StrScratch scratch;
  if (string->encoding != R0_STRING_UTF16 && string->length) {
    // Text of another encoding reaches 1252 through UTF-16.
    uint32_t needed = 0;
    // The first call has no output and only measures; the second fills a scratch block of that
    // size. If either the block or the conversion fails, written becomes 0 and the result is an
    // empty terminated string.
    R0TextConvert(string->data, string->length, string->encoding, nullptr, &needed, R0_STRING_UTF16);
    uint8_t* converted = needed ? scratch.Get(needed) : nullptr;
    uint32_t written = needed;
    if (!converted || !R0TextConvert(string->data, string->length, string->encoding, converted, &written,
                                     R0_STRING_UTF16))
      written = 0;
    wide = reinterpret_cast<const wchar_t*>(converted);
    units = written / 2;
  }
  // One byte is held back for the terminator, so a size of 1 gives room 0 and just the terminator.
  uint32_t bytes = units ? R0TextUtf16To1252(wide, units, out, size - 1) : 0;
  out[bytes] = 0;
  return bytes;
}

R0String* R0StringAssign1252(R0String* string, const void* text, uint32_t bytes) {
  R0StrScratch scratch;
  wchar_t* wide = reinterpret_cast<wchar_t*>(scratch.Get(bytes * 2));
  // Without scratch memory the string is returned with its old text.
  if (!wide) return string;
  uint32_t units = R0Text1252ToUtf16(text, bytes, wide, bytes);
  // The length is passed in bytes, hence two for each unit.
  return R0StringAssign(string, wide, units * 2, R0_STRING_UTF16);
}
