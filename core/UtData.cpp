// UtData construction, copying and records: the reserved keys, record
// initialisation, names, and copies of whole records and stores. Every copy
// of a tree repoints its "__parent" links into the copy.
#include "UtData.h"

#include "R0Debug.h"
#include "R0Hash.h"
#include "UtDataInternal.h"
#include "UtTable.h"

const UtDataReservedKeys& UtDataKeys() {
  static const UtDataReservedKeys keys = {R0HashString("__name"), R0HashString("__parent"),
                                          R0HashString("__table"), R0HashString("__schema")};
  return keys;
}

UtTable* UtDataTableOf(UtDict& record) {
  auto table = record.find(UtDataKeys().table);
  if (table == record.end() || table->second.GetType() != UT_TYPE_UTTABLE) return nullptr;
  return &table->second.GetUtTable();
}

UtDict* UtDataSchemaOf(UtDict& record) {
  auto schema = record.find(UtDataKeys().schema);
  if (schema == record.end() || schema->second.GetType() != UT_TYPE_UTDICT) return nullptr;
  return &schema->second.GetUtDict();
}

UtDict& UtDataSchemaFor(UtDict& record) { return record[UtDataKeys().schema].GetUtDict(); }

bool UtDataColumnOf(UtDict& record, uint32_t keyId, uint32_t* column) {
  UtDict* schema = UtDataSchemaOf(record);
  if (!schema) return false;
  auto entry = schema->find(keyId);
  if (entry == schema->end()) return false;
  *column = entry->second.GetU32();
  return true;
}

bool UtDataIsReservedKey(uint32_t keyId) {
  const UtDataReservedKeys& keys = UtDataKeys();
  return keyId == keys.name || keyId == keys.parent || keyId == keys.table || keyId == keys.schema;
}

UtDict* UtDataParentOf(UtDict& record) {
  auto link = record.find(UtDataKeys().parent);
  if (link == record.end() || link->second.GetType() != UT_TYPE_VOIDPTR) return nullptr;
  return static_cast<UtDict*>(link->second.GetVoidPtr());
}

// A key read from a file may hold another type, which a plain set would keep.
void UtDataLink(UtDict& record, const UtString* name, UtDict* parent) {
  const UtDataReservedKeys& keys = UtDataKeys();
  if (name) {
    record[keys.name].Reset();
    record[keys.name].SetUtString(*name);
  }
  record[keys.parent].Reset();
  record[keys.parent].SetVoidPtr(parent);
}

bool UtDataIsChildOf(UtDict& child, UtDict& parent) {
  return child.GetType(UtDataKeys().name) == UT_TYPE_STRING && UtDataParentOf(child) == &parent;
}

// A record that links to a parent links to the one that holds it; records
// without a link (plain dictionary fields, appended stores) keep none, but
// their own children are still walked.
void UtDataRelinkChildren(UtDict& record) {
  for (auto& [keyId, value] : record) {
    if (value.GetType() != UT_TYPE_UTDICT || UtDataIsReservedKey(keyId)) continue;
    UtDict& child = value.GetUtDict();
    auto link = child.find(UtDataKeys().parent);
    if (link != child.end() && link->second.GetType() == UT_TYPE_VOIDPTR && link->second.GetVoidPtr())
      link->second.SetVoidPtr(&record);
    UtDataRelinkChildren(child);
  }
}

void UtDataUnlink(UtDict& record) {
  auto link = record.find(UtDataKeys().parent);
  if (link != record.end() && link->second.GetType() == UT_TYPE_VOIDPTR) link->second.SetVoidPtr(nullptr);
}

void UtDataRelinkAfterRead(UtData* store) {
  UtDict& root = *store->GetRecord();
  UtDataUnlink(root);
  UtDataRelinkChildren(root);
}

UtData::UtData() : m_location(0), m_readOnly(0) {
  InitRecord(nullptr, &m_root, UtString("Root", R0_STRING_ANSI), false);
}

UtData::UtData(const UtData& other)
    : m_root(other.m_root), m_location(other.m_location), m_path(other.m_path), m_readOnly(other.m_readOnly) {
  UtDataRelinkChildren(m_root);
}

UtData::~UtData() {}

UtData& UtData::Assign(const UtData& other) {
  if (this == &other) return *this;
  // The other store may live inside this one's root, which the root's
  // assignment replaces: its location and path are taken first.
  m_location = other.m_location;
  m_path = other.m_path;
  m_root = other.m_root;
  UtDataRelinkChildren(m_root);
  return *this;
}

// A root's name is only a label (its place is the store's path); a child's
// name is its entry on disk.
bool UtData::InitRecord(UtDict* parent, UtDict* record, const UtString& name, bool dynamic) {
  if (parent && UtDataRefusesName(name)) return false;
  const UtDataReservedKeys& keys = UtDataKeys();
  if (!dynamic) {
    // An empty value becomes an empty table or dictionary; existing ones stay.
    (*record)[keys.table].GetUtTable();
    (*record)[keys.schema].GetUtDict();
  }
  (*record)[keys.name].SetUtString(name);
  (*record)[keys.parent].SetVoidPtr(parent);
  if (!dynamic) return true;
  // A dynamic record stands for a directory on disk, which a read-only
  // store never makes.
  if (m_readOnly) return false;
  return SaveContainer(record, m_location) >= 0;
}

UtDict* UtData::GetRecord(const UtString* path) {
  if (!path) return &m_root;
  return FindContainer(nullptr, *path);
}

bool UtData::IsDynamicContainer(const UtDict* record) const {
  if (!record) record = &m_root;
  return record->find(UtDataKeys().table) == record->end();
}

UtString& UtData::GetName(UtDict* record, UtString& result) {
  UtDict& r = *RecordOf(record);
  auto name = r.find(UtDataKeys().name);
  if (name != r.end() && name->second.GetType() == UT_TYPE_STRING) result = name->second.GetUtString();
  else result = UtString();
  return result;
}

UtDict* UtData::AppendUtData(UtDict* record, const UtString& name, const UtData& other) {
  if (IsDynamicContainer(&other.m_root)) {
    R0DebugPrintf("Cannot append a dynamic UtData to another");
    return nullptr;
  }
  UtDict& r = *RecordOf(record);
  UtString hashed(name);
  uint32_t keyId = hashed.GetHash();
  if (r.find(keyId) != r.end()) return nullptr;
  // The child keeps the other root's own "__name" and "__parent".
  UtDict& child = r[keyId].GetUtDict();
  child = other.m_root;
  UtDataRelinkChildren(child);
  return &child;
}

UtData& UtData::CopyContainer(UtDict* record, UtData& destination) {
  UtDict& r = *RecordOf(record);
  if (IsDynamicContainer(&r)) {
    R0DebugPrintf("Cannot copy a dynamic container");
    return destination;
  }
  if (&r == &destination.m_root) return destination;
  destination.m_root = r;
  UtDataUnlink(destination.m_root);
  UtDataRelinkChildren(destination.m_root);
  return destination;
}
