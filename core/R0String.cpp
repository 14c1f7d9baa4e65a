// The forms of the string record: views, heap strings (separate buffer,
// 256-byte and content-sized buffers behind the record), fixed strings;
// their release, accessors and the ways their text is handed out.
#include "R0StringInternal.h"

#include <cstring>
#include <cwchar>

// Views of no text and strings without a buffer hand out this; never written.
static const uint8_t s_noText[4] = {0, 0, 0, 0};

// The cast is there because the record's data field is not const. Four zero bytes end byte text
// and UTF-16 text alike.
static uint8_t* noText() { return const_cast<uint8_t*>(s_noText); }

// ---- shared helpers ----

bool R0StrResolveRange(const R0String* s, int32_t start, uint16_t count, uint32_t* offset, uint32_t* bytes) {
  uint32_t charSize = R0StrCharSize(s->encoding);
  // A character size of 0 means positions cannot be turned into byte offsets, so the range is
  // refused.
  if (charSize == 0 || start < 0) return false;
  uint32_t chars = s->length / charSize;
  if (uint32_t(start) >= chars) return false;
  // The sum cannot wrap: start is below 2^31 and count at most 65535. With 2-byte characters and
  // length 10, start 3 and count 9 give end 12, cut to 5, so offset 6 and 4 bytes.
  uint32_t end = uint32_t(start) + count;
  if (end > chars) end = chars;
  *offset = uint32_t(start) * charSize;
  *bytes = (end - uint32_t(start)) * charSize;
  return true;
}

void R0StrTerminate(R0String* s) {
  // A view's bytes belong to the caller, so they are left as they are.
  if (R0StrIsView(s) || !s->data) return;
  uint32_t terminator = R0StrTerminatorSize(s->encoding);
  // Without room behind the text nothing is written; creators therefore count the terminator into
  // the capacity.
  if (s->length + terminator > s->capacity) return;
  uint8_t* end = s->data + s->length;
  if (end[0] != 0) end[0] = 0;
  if (terminator == 2 && end[1] != 0) end[1] = 0;
}

// Null text measures as empty. For an encoding outside these three the result is false and *bytes
// stays unset, so the caller must test it.
bool R0StrMeasureCString(const void* text, uint32_t encoding, uint32_t* bytes) {
  if (encoding == R0_STRING_ANSI || encoding == R0_STRING_UTF8) {
    *bytes = text ? uint32_t(strlen(static_cast<const char*>(text))) : 0;
    return true;
  }
  if (encoding == R0_STRING_UTF16) {
    *bytes = text ? uint32_t(wcslen(static_cast<const wchar_t*>(text))) * 2 : 0;
    return true;
  }
  return false;
}

uint32_t R0StrStoredSize(const void* text, uint32_t bytes, uint32_t encoding) {
  uint32_t stored = R0StrStoredEncoding(encoding);
  if (stored == encoding) return bytes;
  uint32_t size = 0;
  // A trial run with no target buffer, made just for the size; size stays 0 if the conversion
  // reports none.
  R0TextConvert(text, bytes, encoding, nullptr, &size, stored);
  return size;
}

static R0String* newRecord(uint32_t flags, uint32_t bufferBytes) {
  // Record and buffer share one block of the calling thread's heap, so one free releases both.
  // With bufferBytes 0 data stays null until a buffer is reserved.
  R0String* s = static_cast<R0String*>(R0MemoryAlloc(sizeof(R0String) + bufferBytes));
  if (!s) return nullptr;
  *s = {flags, R0_STRING_ANSI, 0, 0, bufferBytes, nullptr};
  if (bufferBytes) {
    s->data = reinterpret_cast<uint8_t*>(s + 1);
    s->data[0] = 0;
  }
  return s;
}

// Stored bytes copied as they are into a new string, cut to the room its
// buffer has beside the terminator; a separate buffer is sized to fit.
static R0String* fillVerbatim(R0String* s, const uint8_t* bytes, uint32_t n, uint32_t encoding) {
  // Passing null through lets callers nest the creating call without testing it themselves.
  if (!s) return nullptr;
  s->encoding = encoding;
  if (n == 0) return s;
  uint32_t terminator = R0StrTerminatorSize(encoding);
  // A reserve that returns less than was asked for has failed; the half-made string is freed here
  // because the caller has no other pointer to it.
  if (R0StrIsGrowable(s) && R0StringReserve(s, n + terminator, false) < n + terminator) {
    R0StringFree(s);
    return nullptr;
  }
  // A 256-byte buffer leaves 255 bytes beside a 1-byte terminator and 254 beside a 2-byte one. The
  // cut falls on a whole character.
  uint32_t room = s->capacity - terminator;
  if (n > room) {
    uint32_t charSize = R0StrCharSize(encoding);
    n = charSize ? room - room % charSize : room;
  }
  memcpy(s->data, bytes, n);
  // No terminator is written here; R0StrTerminate adds it when the text is handed out, in the room
  // kept above.
  s->length = n;
  return s;
}

// ---- views ----

R0String* R0StringViewCString(R0String* record, const char* text) {
  // The record borrows the text without copying it, so the text must outlive the view. Capacity
  // counts the terminator: "abc" gives length 3 and capacity 4.
  uint32_t length = text ? uint32_t(strlen(text)) : 0;
  *record = {R0_STRING_VIEW | R0_STRING_GROWABLE, R0_STRING_ANSI, 0, length, length + 1,
             text ? reinterpret_cast<uint8_t*>(const_cast<char*>(text)) : noText()};
  return record;
}

R0String* R0StringViewWideString(R0String* record, const wchar_t* wideText) {
  // Lengths are in bytes, so three wide characters give length 6 and capacity 8.
  uint32_t length = wideText ? uint32_t(wcslen(wideText)) * 2 : 0;
  *record = {R0_STRING_VIEW | R0_STRING_GROWABLE, R0_STRING_UTF16, 0, length, length + 2,
             wideText ? reinterpret_cast<uint8_t*>(const_cast<wchar_t*>(wideText)) : noText()};
  return record;
}

R0String* R0StringViewText(R0String* record, const void* text, uint32_t encoding) {
  // The resolved encoding just picks the kind of view. Null text or another encoding ends in an
  // empty view whose record keeps the encoding as passed.
  uint32_t resolved = R0StringResolveEncoding(encoding);
  if (text && resolved == R0_STRING_ANSI) return R0StringViewCString(record, static_cast<const char*>(text));
  if (text && resolved == R0_STRING_UTF16) return R0StringViewWideString(record, static_cast<const wchar_t*>(text));
  *record = {R0_STRING_VIEW | R0_STRING_GROWABLE, encoding, 0, 0, 0, noText()};
  return record;
}

// ---- heap strings with a separate buffer ----

R0String* R0StringCreate() { return newRecord(R0_STRING_HEAP | R0_STRING_GROWABLE, 0); }

R0String* R0StringCreateFromText(const void* text, uint32_t bytes, uint32_t encoding) {
  R0String* s = R0StringCreate();
  // Missing or empty text still gives a valid empty string, so null from here means that memory
  // ran out.
  if (!s || !text || bytes == 0) return s;
  uint32_t resolved = R0StringResolveEncoding(encoding);
  uint32_t size = R0StrStoredSize(text, bytes, resolved);
  if (size == 0) return s;
  // Reserving the converted size plus terminator up front lets a failure be caught while the
  // string can still be freed.
  uint32_t exact = size + R0StrTerminatorSize(R0StrStoredEncoding(resolved));
  if (R0StringReserve(s, exact, false) < exact) {
    R0StringFree(s);
    return nullptr;
  }
  return R0StringAssign(s, text, bytes, resolved);
}

R0String* R0StringCreateFromCString(const void* text, uint32_t encoding) {
  uint32_t resolved = R0StringResolveEncoding(encoding);
  uint32_t bytes;
  // Null text yields an empty string, but an encoding that cannot be measured yields null.
  if (!R0StrMeasureCString(text, resolved, &bytes)) return nullptr;
  return R0StringCreateFromText(text, bytes, resolved);
}

R0String* R0StringCreateFromCounted(const uint8_t* text, uint32_t encoding) {
  if (!text) return R0StringCreate();
  // The first byte holds the byte count and the text starts at the second, so at most 255 bytes
  // come in.
  return R0StringCreateFromText(text + 1, text[0], encoding);
}

R0String* R0StringDuplicate(const R0String* string) {
  // Copies the stored bytes without conversion. The result has its own buffer even when the source
  // is a view or a 256-byte string.
  return fillVerbatim(R0StringCreate(), string->data, string->length, string->encoding);
}

R0String* R0StringSubstring(const R0String* string, int32_t start, uint16_t count) {
  uint32_t offset, bytes;
  // A start outside the text gives an empty ANSI string, not null.
  if (!R0StrResolveRange(string, start, count, &offset, &bytes)) return R0StringCreate();
  return fillVerbatim(R0StringCreate(), string->data + offset, bytes, string->encoding);
}

// ---- heap strings sized to their text ----

R0String* R0StringCreateSized(uint32_t capacity) {
  // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. Zero becomes 4 because newRecord
  // would otherwise leave data null.
  uint32_t rounded = capacity == 0 ? 4 : (capacity + 3) & ~3u;
  return newRecord(R0_STRING_HEAP, rounded);
}

R0String* R0StringCreateInline(const void* text, uint32_t bytes, uint32_t encoding) {
  uint32_t resolved = R0StringResolveEncoding(encoding);
  uint32_t size = text && bytes ? R0StrStoredSize(text, bytes, resolved) : 0;
  // The buffer is measured for the converted text, since a string without the growable flag keeps
  // the size it was created with.
  R0String* s = R0StringCreateSized(size + R0StrTerminatorSize(R0StrStoredEncoding(resolved)));
  if (s && size) R0StringAssign(s, text, bytes, resolved);
  return s;
}

R0String* R0StringCreateInlineFromCString(const void* text, uint32_t encoding) {
  uint32_t resolved = R0StringResolveEncoding(encoding);
  // Refusing other encodings here also ensures that the measuring call below sets bytes, so its
  // result needs no test.
  if (resolved != R0_STRING_ANSI && resolved != R0_STRING_UTF16) return nullptr;
  uint32_t bytes;
  R0StrMeasureCString(text, resolved, &bytes);
  return R0StringCreateInline(text, bytes, resolved);
}

R0String* R0StringCreateInlineFromCounted(const uint8_t* text, uint32_t encoding) {
  if (!text) return R0StringCreateSized(0);
  return R0StringCreateInline(text + 1, text[0], encoding);
}

R0String* R0StringCopyInline(const R0String* string) {
  uint32_t terminator = R0StrTerminatorSize(string->encoding);
  // The capacity covers length and terminator, so fillVerbatim has nothing to cut.
  return fillVerbatim(R0StringCreateSized(string->length + terminator), string->data, string->length,
                      string->encoding);
}

R0String* R0StringSubstringInline(const R0String* string, int32_t start, uint16_t count) {
  uint32_t offset, bytes;
  if (!R0StrResolveRange(string, start, count, &offset, &bytes)) return R0StringCreateSized(0);
  uint32_t terminator = R0StrTerminatorSize(string->encoding);
  return fillVerbatim(R0StringCreateSized(bytes + terminator), string->data + offset, bytes, string->encoding);
}

// ---- 256-byte strings ----

R0String* R0StringCreate256() { return newRecord(R0_STRING_HEAP | R0_STRING_FIXED256, 256); }

// Writing into the fixed buffer does the cutting: 255 ANSI bytes, 254 UTF-16
// bytes, and UTF-8 whose UTF-16 form does not fit is dropped.
R0String* R0StringCreate256FromText(const void* text, uint8_t bytes, uint32_t encoding) {
  R0String* s = R0StringCreate256();
  if (s && text && bytes) R0StringAssign(s, text, bytes, encoding);
  return s;
}

R0String* R0StringCreateFromCString256(const void* text, uint32_t encoding) {
  uint32_t resolved = R0StringResolveEncoding(encoding);
  if (resolved != R0_STRING_ANSI && resolved != R0_STRING_UTF16) return nullptr;
  uint32_t bytes;
  R0StrMeasureCString(text, resolved, &bytes);
  // The limit must apply before the cast: 300 bytes would otherwise wrap to 44. For UTF-16 it is
  // even, so no character is split.
  uint32_t most = resolved == R0_STRING_UTF16 ? 254 : 255;
  return R0StringCreate256FromText(text, uint8_t(bytes < most ? bytes : most), resolved);
}

R0String* R0StringCreate256FromCounted(const uint8_t* text, uint32_t encoding) {
  if (!text) return R0StringCreate256();
  return R0StringCreate256FromText(text + 1, text[0], encoding);
}

R0String* R0StringCopy256(const R0String* string) {
  // Longer text is cut by fillVerbatim: 300 ANSI bytes become 255.
  return fillVerbatim(R0StringCreate256(), string->data, string->length, string->encoding);
}

R0String* R0StringSubstring256(const R0String* string, int32_t start, uint16_t count) {
  uint32_t offset, bytes;
  if (!R0StrResolveRange(string, start, count, &offset, &bytes)) return R0StringCreate256();
  return fillVerbatim(R0StringCreate256(), string->data + offset, bytes, string->encoding);
}

// The caller provides the record with 256 bytes directly behind it. Without the heap flag
// R0StringFree leaves such a string alone.
R0String* R0StringInitFixed(R0String* record) {
  *record = {R0_STRING_FIXED256, R0_STRING_ANSI, 0, 0, 256, reinterpret_cast<uint8_t*>(record + 1)};
  record->data[0] = 0;
  return record;
}

// ---- release and reset ----

void R0StringFree(R0String* string) {
  if (!string || !(string->flags & R0_STRING_HEAP)) return;
  // A separate buffer goes first, while the record that points to it still exists. An inline
  // buffer is part of the record's block and must not be freed by itself.
  if (R0StrIsGrowable(string) && string->data) R0MemoryFree(string->data);
  R0MemoryFree(string);
}

void R0StringClear(R0String* string) {
  if (!string || R0StrIsView(string)) return;
  // A growable string gives its buffer back; the others keep buffer and capacity for reuse and are
  // just marked empty.
  if (R0StrIsGrowable(string)) {
    if (string->data) R0MemoryFree(string->data);
    string->data = nullptr;
    string->capacity = 0;
  } else if (string->data && string->capacity) {
    string->data[0] = 0;
  }
  string->length = 0;
  string->encoding = R0_STRING_ANSI;
  string->reserved = 0;
}

void R0StringTruncate(R0String* string, int32_t position) {
  if (R0StrIsView(string) || position < 0) return;
  uint32_t charSize = R0StrCharSize(string->encoding);
  // A position at or past the end changes nothing, so this can shorten but not lengthen. With
  // 2-byte characters, position 2 in 10 bytes sets length 4; the terminator follows when the text
  // is handed out.
  if (charSize == 0 || uint32_t(position) >= string->length / charSize) return;
  string->length = uint32_t(position) * charSize;
}

// ---- accessors ----

uint32_t R0StringGetFlags(const R0String* string) { return string->flags; }
uint32_t R0StringGetEncoding(const R0String* string) { return string->encoding; }
uint32_t R0StringGetByteLength(const R0String* string) { return string->length; }
uint32_t R0StringGetCapacity(const R0String* string) { return string->capacity; }

uint32_t R0StringGetLength(const R0String* string) {
  // Counts fixed-size units, not bytes; 0 also stands for an encoding without a character size.
  uint32_t charSize = R0StrCharSize(string->encoding);
  return charSize ? string->length / charSize : 0;
}

void* R0StringGetCharPtr(const R0String* string, int32_t position, uint32_t* outCharSize, uint32_t* outEncoding) {
  uint32_t charSize = R0StrCharSize(string->encoding);
  if (charSize == 0) return nullptr;
  uint32_t offset;
  // Position -1 means the end of the text, just behind the last character, and works on an empty
  // string too. A refused position returns null and leaves both outputs untouched.
  if (position == -1) offset = string->length;
  else if (position < 0 || uint32_t(position) >= string->length / charSize) return nullptr;
  else offset = uint32_t(position) * charSize;
  if (outCharSize) *outCharSize = charSize;
  if (outEncoding) *outEncoding = string->encoding;
  return string->data ? string->data + offset : noText();
}

// For a string with its buffer behind the record this is the size of the whole block.
uint32_t R0StringGetBlockSize(const R0String* string) { return sizeof(R0String) + string->capacity; }

// Needed after such a block was copied or moved as bytes, because data still holds the old
// address. On a string with a separate buffer it would lose that buffer.
void R0StringFixInline(R0String* string) { string->data = reinterpret_cast<uint8_t*>(string + 1); }

// ---- handing text out ----

void* R0StringGetTextPtr(R0String* string, uint32_t* outEncoding) {
  // Has no effect on a view, whose text ends however the caller's memory does.
  R0StrTerminate(string);
  if (outEncoding) *outEncoding = string->encoding;
  return string->data ? string->data : noText();
}

void* R0StringGetCString(R0String* string) {
  uint32_t working = R0StringGetWorkingEncoding();
  // Converts the string itself, not a copy, so its encoding and length can differ for later
  // callers.
  if (string->encoding != working) R0StringConvert(string, working);
  R0StrTerminate(string);
  return string->data ? string->data : noText();
}

uint32_t R0StringExportText(void* buffer, uint32_t size, uint32_t encoding, const R0String* string) {
  if (string->length == 0) return 0;
  // Room goes in as the buffer size, by pointer; the local copy keeps size itself unchanged. No
  // terminator is added here.
  uint32_t room = size;
  return R0TextConvert(string->data, string->length, string->encoding, buffer, &room, encoding);
}

uint32_t R0StringExportRange(void* buffer, uint32_t size, uint32_t encoding, const R0String* string, int32_t start,
                             uint16_t count) {
  uint32_t offset, bytes;
  if (!R0StrResolveRange(string, start, count, &offset, &bytes)) return 0;
  // The limit counts source bytes before conversion and is cut to whole characters: size 7 with
  // 2-byte characters gives 6. The divisor is not 0, as R0StrResolveRange has refused that case.
  if (bytes > size) bytes = size - size % R0StrCharSize(string->encoding);
  if (bytes == 0) return 0;
  uint32_t room = size;
  return R0TextConvert(string->data + offset, bytes, string->encoding, buffer, &room, encoding);
}

// The terminator's room is kept out of the export, so the zero bytes always
// land inside the buffer.
void* R0StringGetText(void* buffer, uint32_t size, uint32_t encoding, const R0String* string) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (!out || size == 0) return buffer;
  uint32_t resolved = R0StringResolveEncoding(encoding);
  uint32_t terminator = R0StrTerminatorSize(resolved);
  // One byte cannot hold a 2-byte terminator, so a single zero is written.
  if (size < terminator) {
    out[0] = 0;
    return buffer;
  }
  uint32_t n = R0StringExportText(out, size - terminator, resolved, string);
  memset(out + n, 0, terminator);
  return buffer;
}

uint8_t* R0StringGetCountedText(uint8_t* buffer, uint32_t encoding, const R0String* string) {
  // The count must fit the leading byte, hence 255; the caller's buffer needs 256 bytes. No
  // terminator follows the text.
  buffer[0] = uint8_t(R0StringExportText(buffer + 1, 255, encoding, string));
  return buffer;
}
