// UtData: the hierarchical typed store. A tree of records, each a UtDict,
// under one root record; the store owns the whole tree.
#pragma once
#include "UtDict.h"
#include "UtString.h"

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

private:
  UtDict m_root;
  uint32_t m_location;  // 0 until the store is bound to a file or directory
  UtString m_path;      // relative to the location; empty until bound
  uint8_t m_readOnly;
};
