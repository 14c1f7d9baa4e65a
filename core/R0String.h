// The engine string record and its free functions: creation, release,
// accessors, conversion between the text encodings, writing, formatting,
// comparison and search. One record serves growable heap text, fixed
// buffers behind the record and read-only views of the caller's text.
#pragma once
#include <cstdint>

enum : uint32_t {
  R0_STRING_HEAP = 0x1,          // the record itself is a heap block
  R0_STRING_GROWABLE = 0x2,      // the text is in a separate buffer the functions may grow and free
  R0_STRING_FIXED256 = 0x4,      // a 256-byte buffer follows the record
  R0_STRING_VIEW = 0x80000000u,  // read-only view of the caller's text
};

enum R0_STRING_ENCODING : uint32_t {
  R0_STRING_ANSI = 0,     // 8-bit text of the system ANSI code page
  R0_STRING_DEFAULT = 1,  // the default-encoding setting; resolved before use
  R0_STRING_UTF8 = 2,     // UTF-8; stored converted to UTF-16
  R0_STRING_UTF16 = 3,    // UTF-16 little-endian
};

struct R0String {
  uint32_t flags;
  uint32_t encoding;
  uint32_t reserved;  // always 0
  uint32_t length;    // bytes, terminator not counted
  uint32_t capacity;  // bytes
  uint8_t* data;      // null for a growable string that never held text
};
static_assert(sizeof(R0String) == 24, "R0String is a 24-byte record");

// Settings and conversion
uint32_t R0StringResolveEncoding(uint32_t encoding);
void     R0StringSetDefaultEncoding(uint32_t encoding);
uint32_t R0StringGetDefaultEncoding();
uint32_t R0StringSetWorkingEncoding(uint32_t encoding);
uint32_t R0StringGetWorkingEncoding();
uint32_t R0TextConvert(const void* source, uint32_t sourceBytes, uint32_t sourceEncoding, void* output,
                       uint32_t* sizeInOut, uint32_t outputEncoding);

// Views: the caller's text must outlive the view
R0String* R0StringViewCString(R0String* record, const char* text);
R0String* R0StringViewWideString(R0String* record, const wchar_t* wideText);
R0String* R0StringViewText(R0String* record, const void* text, uint32_t encoding);

// Creation: records and buffers come from the calling thread's heap; null
// when memory runs out. Counted texts are a length byte and that many bytes.
R0String* R0StringCreate();
R0String* R0StringCreateFromText(const void* text, uint32_t bytes, uint32_t encoding);
R0String* R0StringCreateFromCString(const void* text, uint32_t encoding);
R0String* R0StringCreateFromCounted(const uint8_t* text, uint32_t encoding);
R0String* R0StringDuplicate(const R0String* string);
R0String* R0StringSubstring(const R0String* string, int32_t start, uint16_t count);
R0String* R0StringCreateSized(uint32_t capacity);
R0String* R0StringCreateInline(const void* text, uint32_t bytes, uint32_t encoding);
R0String* R0StringCreateInlineFromCString(const void* text, uint32_t encoding);
R0String* R0StringCreateInlineFromCounted(const uint8_t* text, uint32_t encoding);
R0String* R0StringCopyInline(const R0String* string);
R0String* R0StringSubstringInline(const R0String* string, int32_t start, uint16_t count);
R0String* R0StringCreate256();
R0String* R0StringCreate256FromText(const void* text, uint8_t bytes, uint32_t encoding);
R0String* R0StringCreateFromCString256(const void* text, uint32_t encoding);
R0String* R0StringCreate256FromCounted(const uint8_t* text, uint32_t encoding);
R0String* R0StringCopy256(const R0String* string);
R0String* R0StringSubstring256(const R0String* string, int32_t start, uint16_t count);
R0String* R0StringInitFixed(R0String* record);

// Release and reset
void R0StringFree(R0String* string);
void R0StringClear(R0String* string);
void R0StringTruncate(R0String* string, int32_t position);

// Accessors
uint32_t R0StringGetFlags(const R0String* string);
uint32_t R0StringGetEncoding(const R0String* string);
uint32_t R0StringGetByteLength(const R0String* string);
uint32_t R0StringGetCapacity(const R0String* string);
uint32_t R0StringGetLength(const R0String* string);
void*    R0StringGetCharPtr(const R0String* string, int32_t position, uint32_t* outCharSize, uint32_t* outEncoding);
uint32_t R0StringGetBlockSize(const R0String* string);
void     R0StringFixInline(R0String* string);

// Handing text out
void*    R0StringGetTextPtr(R0String* string, uint32_t* outEncoding);
void*    R0StringGetCString(R0String* string);
uint32_t R0StringExportText(void* buffer, uint32_t size, uint32_t encoding, const R0String* string);
uint32_t R0StringExportRange(void* buffer, uint32_t size, uint32_t encoding, const R0String* string, int32_t start,
                             uint16_t count);
void*    R0StringGetText(void* buffer, uint32_t size, uint32_t encoding, const R0String* string);
uint8_t* R0StringGetCountedText(uint8_t* buffer, uint32_t encoding, const R0String* string);

// Conversion in place; returns the encoding the string has afterwards.
uint32_t R0StringConvert(R0String* string, uint32_t encoding);
// Growable strings only: the capacity afterwards.
uint32_t R0StringReserve(R0String* string, uint32_t capacity, bool keep);

// Writing: each returns the target string.
R0String* R0StringWrite(R0String* string, int32_t position, const void* text, uint32_t bytes, uint32_t encoding);
R0String* R0StringAssign(R0String* string, const void* text, uint32_t bytes, uint32_t encoding);
R0String* R0StringAppend(R0String* string, const void* text, uint32_t bytes, uint32_t encoding);
R0String* R0StringAssignCString(R0String* string, const void* text, uint32_t encoding);
R0String* R0StringAppendCString(R0String* string, const void* text, uint32_t encoding);
R0String* R0StringWriteCString(R0String* string, int32_t position, const void* text, uint32_t encoding);
R0String* R0StringCopy(R0String* target, const R0String* source);
R0String* R0StringAppendString(R0String* target, const R0String* source);
R0String* R0StringAppendSubstring(R0String* target, const R0String* source, int32_t start, uint16_t count);
R0String* R0StringWriteSubstring(R0String* target, int32_t position, const R0String* source, int32_t start,
                                 uint16_t count);
R0String* R0StringFormat(R0String* string, R0String* format, ...);
R0String* R0StringAppendFormat(R0String* string, R0String* format, ...);

// Comparison and search. Flags bit 0 ignores case. Strings of different
// encodings are brought to UTF-16 first, in place unless they are views.
int32_t R0StringCompare(R0String* a, R0String* b, uint32_t flags);
int32_t R0StringCompareRange(R0String* a, int32_t startA, R0String* b, int32_t startB, uint16_t count,
                             uint32_t flags);
int32_t R0StringFind(R0String* string, int32_t start, R0String* pattern, uint32_t flags);
int32_t R0StringFindLast(R0String* string, int32_t start, R0String* pattern, uint32_t flags);
int32_t R0StringFindFirstOf(R0String* string, int32_t start, R0String* set, uint32_t flags);
int32_t R0StringFindLastOf(R0String* string, int32_t start, R0String* set, uint32_t flags);
int32_t R0StringFindFirstNotOf(R0String* string, int32_t start, R0String* set, uint32_t flags);
int32_t R0StringFindLastNotOf(R0String* string, int32_t start, R0String* set, uint32_t flags);
int32_t R0StringReplace(R0String* string, int32_t start, R0String* pattern, R0String* replacement, uint32_t flags);
int32_t R0StringReplaceLast(R0String* string, int32_t start, R0String* pattern, R0String* replacement,
                            uint32_t flags);
