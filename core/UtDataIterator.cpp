// UtData iterators: the child containers held in a record, the entries of a
// dynamic container's directory, and the field keys of a record. Each starts
// done; First moves to the first item.
#include "UtData.h"

#include "FlDirIterator.h"
#include "R0Debug.h"
#include "UtDataInternal.h"

// ---- Containers held in a record ----

UtStaticContainerIterator::UtStaticContainerIterator(UtData& store, UtDict* record)
    : m_record(record ? record : store.GetRecord()), m_at(m_record->end()) {}

// A value counts as a child container when it is a dictionary holding both links; what type
// "__name" has and which record "__parent" points at are not checked. Using find keeps the test
// from adding keys to the dictionary.
static bool IsListedContainer(UtVariant& value) {
  if (value.GetType() != UT_TYPE_UTDICT) return false;
  UtDict& child = value.GetUtDict();
  const UtDataReservedKeys& keys = UtDataKeys();
  return child.find(keys.name) != child.end() && child.find(keys.parent) != child.end();
}

// Stays put when m_at already stands on a child container, so First and Next can both call it
// right after placing m_at; with none left it stops at end().
void UtStaticContainerIterator::Settle() {
  while (m_at != m_record->end() && !IsListedContainer(m_at->second)) ++m_at;
}

// Children come in ascending key id order, the order of the map, not sorted by name.
void UtStaticContainerIterator::First() {
  m_at = m_record->begin();
  Settle();
}

void UtStaticContainerIterator::Next() {
  // Incrementing end() is undefined for a map iterator, so a finished walk stays where it is.
  if (m_at == m_record->end()) return;
  ++m_at;
  Settle();
}

bool UtStaticContainerIterator::IsDone() { return m_at == m_record->end(); }

// Leaves result as the caller passed it when the walk is done or "__name" is not a string; the
// directory iterator's GetName empties it first.
UtString& UtStaticContainerIterator::GetName(UtString& result) {
  UtDict* child = GetContainer();
  if (child && child->GetType(UtDataKeys().name) == UT_TYPE_STRING) result = child->at(UtDataKeys().name).GetUtString();
  return result;
}

UtDict* UtStaticContainerIterator::GetContainer() { return IsDone() ? nullptr : &m_at->second.GetUtDict(); }

// ---- Entries of a directory ----

UtDynamicContainerIterator::UtDynamicContainerIterator(UtData& store, UtDict* record)
    : m_store(&store), m_record(record ? record : store.GetRecord()), m_entries(nullptr) {
  UtString relative;
  store.GetPath(m_record, relative);
  UtString directory(store.m_path);
  directory.AppendRecord(relative.GetRecord());
  m_entries = new FlDirIterator(store.m_location, &directory);
}

UtDynamicContainerIterator::~UtDynamicContainerIterator() { delete m_entries; }

void UtDynamicContainerIterator::First() {
  if (m_entries) m_entries->First();
}

void UtDynamicContainerIterator::Next() {
  if (m_entries) m_entries->Next();
}

bool UtDynamicContainerIterator::IsDone() { return !m_entries || m_entries->IsDone(); }

// The entry's name up to its first ".utd", letters in any case.
UtString& UtDynamicContainerIterator::GetName(UtString& result) {
  result = UtString();
  if (IsDone()) return result;
  m_entries->GetName(&result);
  R0String extension;
  R0StringViewCString(&extension, ".utd");
  // "Level.UTD" matches at 5 and is cut to "Level", while "a.utd.bak" becomes "a". A negative
  // position means no match, and the entry keeps its whole name.
  int32_t at = R0StringFind(result.GetRecord(), 0, &extension, 1);
  if (at >= 0) R0StringTruncate(result.GetRecord(), at);
  return result;
}

// The directory yields names, not records, so the record comes from the store's lookup under
// m_record, by the name already cut at its extension.
UtDict* UtDynamicContainerIterator::GetContainer() {
  if (IsDone()) return nullptr;
  UtString name;
  return m_store->FindContainer(m_record, GetName(name));
}

// ---- Field keys ----

UtData::UtKeyIterator::UtKeyIterator(UtData& store, UtDict* record)
    : m_record(record ? record : store.GetRecord()), m_at(m_record->end()) {}

void UtData::UtKeyIterator::Settle() {
  const UtDataReservedKeys& keys = UtDataKeys();
  for (; m_at != m_record->end(); ++m_at) {
    uint32_t type = m_at->second.GetType();
    // "__name" and "__parent" are skipped by key; a "__schema" dictionary and a "__table" table
    // already drop out by their type.
    if (type != UT_TYPE_UTDICT && type != UT_TYPE_UTTABLE && m_at->first != keys.name && m_at->first != keys.parent)
      return;
  }
}

void UtData::UtKeyIterator::First() {
  m_at = m_record->begin();
  Settle();
}

void UtData::UtKeyIterator::Next() {
  if (m_at == m_record->end()) return;
  ++m_at;
  Settle();
}

bool UtData::UtKeyIterator::IsDone() { return m_at == m_record->end(); }

// Test IsDone before calling: past the end this traces and returns 0.
uint32_t UtData::UtKeyIterator::GetKey() {
  if (!IsDone()) return m_at->first;
  R0DebugPrintf("UtData::UtKeyIterator::GetKey() on invalid item!\n");
  return 0;
}

// ---- Made and released by the store ----

UtData::UtContainerIterator* UtData::CreateIterator(UtDict* record) {
  // The iterators get record unchanged, since their constructors replace null with the store's own
  // record.
  if (IsDynamicContainer(RecordOf(record))) return new UtDynamicContainerIterator(*this, record);
  return new UtStaticContainerIterator(*this, record);
}

void UtData::ReleaseIterator(UtContainerIterator* iterator) { delete iterator; }

UtData::UtKeyIterator* UtData::CreateKeyIterator(UtDict* record) { return new UtKeyIterator(*this, record); }

void UtData::ReleaseKeyIterator(UtKeyIterator* iterator) { delete iterator; }
