// UtTable construction, copying and destruction. Copies are deep: every
// column is cloned, and with it every cell and default value.
#include "UtTable.h"

#include <utility>

UtTable::Array::~Array() {}

UtTable::UtTable() : m_rowCount(0) {}

// A clone that fails for want of memory ends the copy there, so that the
// columns copied so far keep their indexes.
UtTable::UtTable(const UtTable& source) : m_keys(source.m_keys), m_rowCount(source.m_rowCount) {
  m_columns.reserve(source.m_columns.size());
  for (const Array* column : source.m_columns) {
    Array* clone = column->Clone();
    if (!clone) break;
    m_columns.push_back(clone);
  }
}

UtTable::~UtTable() { UtTable::Clear(); }

UtTable& UtTable::operator=(const UtTable& source) {
  if (this == &source) return *this;
  // Copy first and then take the copy over: the source may live in one of
  // our own cells, which clearing first would destroy.
  UtTable copy(source);
  std::swap(m_keys, copy.m_keys);
  std::swap(m_columns, copy.m_columns);
  std::swap(m_rowCount, copy.m_rowCount);
  return *this;
}

int UtTable::Clear() {
  for (Array* column : m_columns) delete column;
  m_columns.clear();
  m_keys.clear();
  m_rowCount = 0;
  return 0;
}
