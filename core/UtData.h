// UtData: the hierarchical typed store. A tree of records, each a UtDict,
// under one root record; the store owns the whole tree. A static container
// keeps its rows in "__table", its fields' columns named in "__schema"; a
// record without "__table" is a dynamic container and has no fields.
// A record argument that is null means the root; row -1 means the record's
// own fields, rows 0 and up the rows of its "__table".
#pragma once
#include "UtDict.h"
#include "UtString.h"
#include "UtVariant.h"

#include <cstdint>

class UtData {
public:
  UtData();  // a static root named "Root", unbound and writable
  UtData(const UtData& other);  // UtDataCopy: the read-only flag too
  virtual ~UtData();

  // Copies the root record, location id and path; the read-only flag stays.
  UtData& Assign(const UtData& other);
  UtData& operator=(const UtData& other) { return Assign(other); }

  // Gives record its reserved keys: "__table" and "__schema" when static
  // (existing ones are kept), "__name" and "__parent" always.
  bool InitRecord(UtDict* parent, UtDict* record, const UtString& name, bool dynamic);

  UtDict* GetRecord() { return &m_root; }  // the root record
  bool IsDynamicContainer(const UtDict* record) const;

  // Fields.
  int SetValue(UtDict* record, uint32_t keyId, const UtVariant& value, long row);
  UtVariant& GetValue(UtDict* record, uint32_t keyId, UtVariant& result, long row);
  uint32_t GetValueType(UtDict* record, uint32_t keyId);
  bool HasKey(UtDict* record, uint32_t keyId);
  int SetArrayElementValue(UtDict* record, uint32_t keyId, const UtVariant& value, long row, uint32_t element);
  UtVariant& GetArrayElementValue(UtDict* record, UtVariant& result, uint32_t keyId, long row, uint32_t element);
  uint32_t GetArraySize(UtDict* record, uint32_t keyId, long row);
  bool RemoveKey(UtDict* record, uint32_t keyId);

  // The same, with the key given by name (its key id is the CRC-32 of its text).
  int SetValueByName(UtDict* record, const UtString& name, const UtVariant& value, long row);
  UtVariant& GetValueByName(UtDict* record, const UtString& name, UtVariant& result, long row);
  uint32_t GetValueTypeByName(UtDict* record, const UtString& name);
  bool HasKeyByName(UtDict* record, const UtString& name);
  int SetArrayElementValueByName(UtDict* record, const UtString& name, const UtVariant& value, long row,
                                 uint32_t element);
  UtVariant& GetArrayElementValueByName(UtDict* record, UtVariant& result, const UtString& name, long row,
                                        uint32_t element);
  uint32_t GetArraySizeByName(UtDict* record, const UtString& name, long row);
  bool RemoveKeyByName(UtDict* record, const UtString& name);

  // Field addresses for reading and writing in place; null where there is
  // no such field (or it is of another type).
  unsigned long* GetU32Ref(UtDict* record, uint32_t keyId, long row);
  long* GetS32Ref(UtDict* record, uint32_t keyId, long row);
  float* GetF32Ref(UtDict* record, uint32_t keyId, long row);
  UtString* GetStringRef(UtDict* record, uint32_t keyId, long row);
  UtData* GetDataRef(UtDict* record, uint32_t keyId, long row);

  // Rows.
  uint32_t GetRowCount(UtDict* record);
  long AddRow(UtDict* record);  // the new row, or -1 for a dynamic container
  int DeleteRow(UtDict* record, long row);
  int CopyRecord(UtDict* record, long row, UtData& destination, UtDict* destinationRecord, long destinationRow);

  // Records and sub-records.
  UtString& GetName(UtDict* record, UtString& result);
  UtDict* AppendUtData(UtDict* record, const UtString& name, const UtData& other);
  UtData& CopyContainer(UtDict* record, UtData& destination);

private:
  UtDict* RecordOf(UtDict* record) { return record ? record : &m_root; }

  UtDict m_root;
  uint32_t m_location;  // 0 until the store is bound to a file or directory
  UtString m_path;      // relative to the location; empty until bound
  uint8_t m_readOnly;
};
