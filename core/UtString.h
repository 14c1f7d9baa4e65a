// UtString: the engine's string class, a thin object around one growable
// R0String record. Every member is one R0String call; number formats are
// fixed here so that numbers read the same everywhere.
#pragma once
#include "R0String.h"

#include <cstdint>

class UtString {
public:
  UtString();
  UtString(const UtString& other);
  explicit UtString(const R0String* record);
  UtString(const void* text, uint32_t encoding);           // terminated 8-bit or UTF-16 text
  UtString(const uint8_t* countedText, uint32_t encoding);  // a length byte, then the text
  explicit UtString(const wchar_t* text);
  explicit UtString(uint8_t value);
  explicit UtString(int8_t value);
  explicit UtString(uint16_t value);
  explicit UtString(int16_t value);
  explicit UtString(unsigned long value);
  explicit UtString(long value);
  explicit UtString(uint64_t value);
  explicit UtString(int64_t value);
  explicit UtString(float value);
  explicit UtString(double value);
  virtual ~UtString();

  UtString& operator=(const UtString& other);
  UtString& CopyFrom(const UtString& other) { return *this = other; }
  UtString& AssignRecord(const R0String* record);
  UtString& Assign(const void* text, uint32_t encoding);
  UtString& AssignCounted(const uint8_t* text, uint32_t encoding);
  UtString& AssignWide(const wchar_t* text);
  UtString& AssignNumber(uint8_t value);
  UtString& AssignNumber(int8_t value);
  UtString& AssignNumber(uint16_t value);
  UtString& AssignNumber(int16_t value);
  UtString& AssignNumber(uint64_t value);
  UtString& AssignNumber(int64_t value);
  UtString& AssignNumber(float value);
  UtString& AssignNumber(double value);
  UtString& AssignULong(unsigned long value);
  UtString& AssignLong(long value);

  UtString& AppendULong(unsigned long value);
  UtString& AppendLong(long value);
  UtString& AppendFloat(float value);
  UtString& AppendUChar(uint8_t value);
  UtString& AppendRecord(const R0String* record);
  UtString& AppendRecord2(const R0String* record) { return AppendRecord(record); }
  UtString& AppendCString(const void* text, uint32_t encoding);
  UtString& AppendText(const char* text);

  // -1, 0, 1, or -100 when the two cannot be brought to one encoding. Both
  // sides may be left converted to UTF-16.
  int32_t Compare(R0String* record, uint32_t flags);
  int32_t CompareCString(const void* text, uint32_t encoding, uint32_t flags);
  bool    operator==(UtString& other);

  R0String*       GetRecord() { return &m_record; }
  const R0String* GetRecord() const { return &m_record; }
  uint32_t        GetByteLength() const;
  uint32_t        GetLength() const;
  const char*     GetCString();  // converted in place to the working encoding
  uint32_t        GetHash();     // key id of the text in the working encoding

protected:
  R0String m_record;
};

static_assert(sizeof(UtString) == 28, "UtString is a table pointer and one record");

UtString operator+(const UtString& a, const UtString& b);
