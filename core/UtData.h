// UtData: the hierarchical typed store. A tree of records, each a UtDict,
// under one root record; the store owns the whole tree. A static container
// keeps its rows in "__table", its fields' columns named in "__schema"; a
// record without "__table" is a dynamic container and has no fields.
// A record argument that is null means the root; row -1 means the record's
// own fields, rows 0 and up the rows of its "__table".
//
// On disk a static container is one dictionary file and a dynamic container
// a directory whose children are loaded when asked for; container paths
// name children separated by ":".
#pragma once
#include "UtDict.h"
#include "UtString.h"
#include "UtVariant.h"

#include <cstdint>

class FlDirIterator;

class UtData {
public:
  class UtContainerIterator;
  class UtKeyIterator;

  UtData();  // a static root named "Root", unbound and writable
  UtData(const UtData& other);  // UtDataCopy: the read-only flag too
  // UtDataFromFile: binds the store to (location, directory/name) and loads
  // what is there; with create set, a missing store becomes a new directory.
  UtData(uint32_t location, const UtString* directory, const UtString& name, bool create, bool readOnly);
  virtual ~UtData();

  // Copies the root record, location id and path; the read-only flag stays.
  UtData& Assign(const UtData& other);
  UtData& operator=(const UtData& other) { return Assign(other); }

  // Gives record its reserved keys: "__table" and "__schema" when static
  // (existing ones are kept), "__name" and "__parent" always.
  bool InitRecord(UtDict* parent, UtDict* record, const UtString& name, bool dynamic);

  // The root without a path, else FindContainer from the root.
  UtDict* GetRecord(const UtString* path = nullptr);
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

  // Binding to disk. Load: 0 loaded, 1 a file that is no valid store (the
  // root stays as it was), -5 nothing usable there.
  int Load(uint32_t location, const UtString* directory, const UtString& name, bool readOnly);
  int Save(UtDict* record = nullptr);
  int SaveAs(uint32_t location, const UtString* directory, const UtString& name);
  void Reset();

  // Containers. Under a dynamic parent a child is one child whatever the
  // case of its name and whether ".utd" follows it.
  UtDict* CreateContainer(UtDict* parent, const UtString& name, bool dynamic);
  UtDict* FindContainer(UtDict* start, const UtString& path);
  UtDict* FindContainerByPath(const UtString& path);
  UtDict* LoadContainer(UtDict* parent, const UtString& name);  // no parent: binds the root
  int UnloadContainer(UtDict* parent, const UtString& name, bool save);
  int RemoveSubRecord(UtDict* parent, const UtString& name);
  int SaveContainer(UtDict* record, uint32_t location);
  UtString& GetPath(UtDict* record, UtString& result);  // "/A/B" below the store's folder

  // Iterators, made on the heap (null when memory runs out).
  UtContainerIterator* CreateIterator(UtDict* record);
  void ReleaseIterator(UtContainerIterator* iterator);
  UtKeyIterator* CreateKeyIterator(UtDict* record);
  void ReleaseKeyIterator(UtKeyIterator* iterator);

private:
  friend class UtDynamicContainerIterator;  // lists the store's folder
  enum class DiskChild { loaded, absent, refused };
  DiskChild LoadFromDisk(UtDict& parent, const UtString& name, UtDict** child);
  UtDict* ChildOf(UtDict& record, const UtString& name);
  int RemoveFromDisk(UtDict& parent, UtDict& child, const UtString& name);
  int SaveOne(UtDict& record, UtDict* parent, uint32_t location);
  int BindRoot();

  UtDict* RecordOf(UtDict* record) { return record ? record : &m_root; }

  UtDict m_root;
  uint32_t m_location;  // 0 until the store is bound to a file or directory
  UtString m_path;      // relative to the location; empty until bound
  uint8_t m_readOnly;
};

// The children of a container, by name; GetContainer loads a child that is
// only on disk.
class UtData::UtContainerIterator {
public:
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool IsDone() = 0;
  virtual UtString& GetName(UtString& result) = 0;
  virtual UtDict* GetContainer() = 0;
  virtual ~UtContainerIterator() {}
};

// The child containers held in a record, ascending by key id.
class UtStaticContainerIterator : public UtData::UtContainerIterator {
public:
  UtStaticContainerIterator(UtData& store, UtDict* record);
  void First() override;
  void Next() override;
  bool IsDone() override;
  UtString& GetName(UtString& result) override;
  UtDict* GetContainer() override;

private:
  void Settle();
  UtDict* m_record;
  UtDict::iterator m_at;
};

// Every entry of a dynamic container's directory, in the file layer's order,
// named without ".utd".
class UtDynamicContainerIterator : public UtData::UtContainerIterator {
public:
  UtDynamicContainerIterator(UtData& store, UtDict* record);
  ~UtDynamicContainerIterator() override;
  UtDynamicContainerIterator(const UtDynamicContainerIterator&) = delete;
  UtDynamicContainerIterator& operator=(const UtDynamicContainerIterator&) = delete;
  void First() override;
  void Next() override;
  bool IsDone() override;
  UtString& GetName(UtString& result) override;
  UtDict* GetContainer() override;

private:
  UtData* m_store;
  UtDict* m_record;
  FlDirIterator* m_entries;  // null when it could not be made: done at once
};

// The field keys of a record: neither dictionaries nor tables, nor "__name"
// or "__parent".
class UtData::UtKeyIterator {
public:
  UtKeyIterator(UtData& store, UtDict* record);
  virtual void First();
  virtual void Next();
  virtual bool IsDone();
  virtual uint32_t GetKey();
  virtual ~UtKeyIterator() {}

private:
  void Settle();
  UtDict* m_record;
  UtDict::iterator m_at;
};

// After a store's root record was filled from stored bytes: the "__parent"
// links it holds are numbers from another run, so the root becomes a root of
// its own and every linked record below it links to the record holding it.
void UtDataRelinkAfterRead(UtData* store);
