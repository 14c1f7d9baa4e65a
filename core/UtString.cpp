// UtString members: each is one R0String call. Numbers are formatted
// through ANSI views of their format, so the digits come out in the working
// encoding.
#include "UtString.h"

#include "R0Hash.h"

// An empty growable record without storage. The other constructors delegate here first, so that
// the R0String call that follows finds a valid record to write into.
UtString::UtString() : m_record{R0_STRING_GROWABLE, R0_STRING_ANSI, 0, 0, 0, nullptr} {}
// The copy is growable even when other is a UtStrFixed, because the text is copied and not the
// record's flags or buffer.
UtString::UtString(const UtString& other) : UtString() { R0StringCopy(&m_record, &other.m_record); }
UtString::UtString(const R0String* record) : UtString() { R0StringCopy(&m_record, record); }
UtString::UtString(const void* text, uint32_t encoding) : UtString() { Assign(text, encoding); }
UtString::UtString(const uint8_t* countedText, uint32_t encoding) : UtString() { AssignCounted(countedText, encoding); }
UtString::UtString(const wchar_t* text) : UtString() { AssignWide(text); }
UtString::UtString(uint8_t value) : UtString() { AssignNumber(value); }
UtString::UtString(int8_t value) : UtString() { AssignNumber(value); }
UtString::UtString(uint16_t value) : UtString() { AssignNumber(value); }
UtString::UtString(int16_t value) : UtString() { AssignNumber(value); }
UtString::UtString(unsigned long value) : UtString() { AssignULong(value); }
UtString::UtString(long value) : UtString() { AssignLong(value); }
UtString::UtString(uint64_t value) : UtString() { AssignNumber(value); }
UtString::UtString(int64_t value) : UtString() { AssignNumber(value); }
UtString::UtString(float value) : UtString() { AssignNumber(value); }
UtString::UtString(double value) : UtString() { AssignNumber(value); }

UtString::~UtString() { R0StringClear(&m_record); }

// Copies through R0StringCopy and not field by field, which would leave two strings sharing one
// data pointer. UtStrFixed assigns through here too and must keep its own buffer.
UtString& UtString::operator=(const UtString& other) {
  R0StringCopy(&m_record, &other.m_record);
  return *this;
}

UtString& UtString::AssignRecord(const R0String* record) {
  R0StringCopy(&m_record, record);
  return *this;
}

UtString& UtString::Assign(const void* text, uint32_t encoding) {
  R0StringAssignCString(&m_record, text, encoding);
  return *this;
}

// The first byte is the length and the text starts right after it: the bytes 3, 'a', 'b', 'c'
// assign "abc" with no terminator needed. One count byte limits the length to 255. Null leaves the
// string as it was.
UtString& UtString::AssignCounted(const uint8_t* text, uint32_t encoding) {
  if (text) R0StringAssign(&m_record, text + 1, text[0], encoding);
  return *this;
}

// The text is read as UTF-16, which relies on wchar_t being two bytes wide.
UtString& UtString::AssignWide(const wchar_t* text) {
  R0StringAssignCString(&m_record, text, R0_STRING_UTF16);
  return *this;
}

// ---- numbers ----

static R0String* numberFormat(R0String* view, const char* format) { return R0StringViewCString(view, format); }

// Writes the value's digits, not a character: 65 becomes "65", not "A". The cast spells out the
// promotion that a variable argument gets anyway, so that it matches the format.
UtString& UtString::AssignNumber(uint8_t value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%u"), unsigned(value));
  return *this;
}

UtString& UtString::AssignNumber(int8_t value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%d"), int(value));
  return *this;
}

UtString& UtString::AssignNumber(uint16_t value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%u"), unsigned(value));
  return *this;
}

UtString& UtString::AssignNumber(int16_t value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%d"), int(value));
  return *this;
}

// The length in the format must match the argument's width, as a variable argument list carries no
// types: 64-bit values take "ll", while unsigned long and long take "l" in the functions below.
UtString& UtString::AssignNumber(uint64_t value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%llu"), value);
  return *this;
}

UtString& UtString::AssignNumber(int64_t value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%lld"), value);
  return *this;
}

// A float passes through variable arguments as a double, hence the explicit cast.
UtString& UtString::AssignNumber(float value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%lf"), double(value));
  return *this;
}

UtString& UtString::AssignNumber(double value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%llf"), value);
  return *this;
}

// Has a name of its own because unsigned long is a separate type from the fixed-width ones here,
// and an AssignNumber call with it would find no exact overload and be ambiguous. AssignLong is
// separate for the same reason.
UtString& UtString::AssignULong(unsigned long value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%lu"), value);
  return *this;
}

UtString& UtString::AssignLong(long value) {
  R0String f;
  R0StringFormat(&m_record, numberFormat(&f, "%ld"), value);
  return *this;
}

// Adds the digits behind the present text, where AssignULong replaces it: "row " with 12 becomes
// "row 12".
UtString& UtString::AppendULong(unsigned long value) {
  R0String f;
  R0StringAppendFormat(&m_record, numberFormat(&f, "%lu"), value);
  return *this;
}

UtString& UtString::AppendLong(long value) {
  R0String f;
  R0StringAppendFormat(&m_record, numberFormat(&f, "%ld"), value);
  return *this;
}

UtString& UtString::AppendFloat(float value) {
  R0String f;
  R0StringAppendFormat(&m_record, numberFormat(&f, "%lf"), double(value));
  return *this;
}

// Appends the number in decimal, so 10 adds the two characters "10" and not a line feed.
UtString& UtString::AppendUChar(uint8_t value) {
  R0String f;
  R0StringAppendFormat(&m_record, numberFormat(&f, "%u"), unsigned(value));
  return *this;
}

// ---- appending text ----

UtString& UtString::AppendRecord(const R0String* record) {
  R0StringAppendString(&m_record, record);
  return *this;
}

UtString& UtString::AppendCString(const void* text, uint32_t encoding) {
  R0StringAppendCString(&m_record, text, encoding);
  return *this;
}

UtString& UtString::AppendText(const char* text) { return AppendCString(text, R0_STRING_ANSI); }

// ---- comparing and reading ----

int32_t UtString::Compare(R0String* record, uint32_t flags) { return R0StringCompare(&m_record, record, flags); }

// Wraps the text in a temporary record for the comparison. A result of -100 means that the record
// could not be made, so don't take it for an ordering.
int32_t UtString::CompareCString(const void* text, uint32_t encoding, uint32_t flags) {
  R0String* other = R0StringCreateFromCString(text, encoding);
  if (!other) return -100;
  int32_t result = R0StringCompare(&m_record, other, flags);
  // The temporary record belongs to this call and is freed once the result has been taken.
  R0StringFree(other);
  return result;
}

bool UtString::operator==(UtString& other) { return R0StringCompare(&m_record, &other.m_record, 0) == 0; }

uint32_t UtString::GetByteLength() const { return R0StringGetByteLength(&m_record); }
uint32_t UtString::GetLength() const { return R0StringGetLength(&m_record); }

const char* UtString::GetCString() { return static_cast<const char*>(R0StringGetCString(&m_record)); }

uint32_t UtString::GetHash() {
  // Called for its work on m_record, not for the pointer it returns; data and length must be read
  // after it, since it takes the record as writable.
  R0StringGetCString(&m_record);
  return R0HashCRC32(m_record.data, int32_t(m_record.length));
}

// Works on a copy, so a and b stay unchanged and a + a is fine. The sum is a growable string, not
// bound to the buffer size of a UtStrFixed operand.
UtString operator+(const UtString& a, const UtString& b) {
  UtString sum(a);
  sum.AppendRecord(b.GetRecord());
  return sum;
}
