// UtData construction, copying and record initialisation.
#include "UtData.h"

#include "R0Hash.h"
#include "UtTable.h"

// The reserved keys of a record, hashed once before the first store is made.
struct UtDataReservedKeys {
  uint32_t name, parent, table, schema;
};

static const UtDataReservedKeys& ReservedKeys() {
  static const UtDataReservedKeys keys = {
      R0HashString("__name"), R0HashString("__parent"), R0HashString("__table"), R0HashString("__schema")};
  return keys;
}

UtData::UtData() : m_location(0), m_readOnly(0) {
  InitRecord(nullptr, &m_root, UtString("Root", R0_STRING_ANSI), false);
}

UtData::UtData(const UtData& other)
    : m_root(other.m_root), m_location(other.m_location), m_path(other.m_path), m_readOnly(other.m_readOnly) {}

UtData::~UtData() {}

UtData& UtData::Assign(const UtData& other) {
  if (this == &other) return *this;
  m_root = other.m_root;
  m_location = other.m_location;
  m_path = other.m_path;
  return *this;
}

bool UtData::InitRecord(UtDict* parent, UtDict* record, const UtString& name, bool dynamic) {
  const UtDataReservedKeys& keys = ReservedKeys();
  if (!dynamic) {
    // An empty value becomes an empty table or dictionary; existing ones stay.
    (*record)[keys.table].GetUtTable();
    (*record)[keys.schema].GetUtDict();
  }
  (*record)[keys.name].SetUtString(name);
  (*record)[keys.parent].SetVoidPtr(parent);
  if (!dynamic) return true;
  // A dynamic record stands for a directory on disk: a read-only store
  // never makes one, and the directory itself comes with the container layer.
  return false;
}
