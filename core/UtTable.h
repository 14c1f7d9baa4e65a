// UtTable: the column store. Typed columns that all hold the row count's
// number of elements; a cell is addressed by row and column.
#pragma once
#include <cstdint>
#include <vector>

class UtTable {
public:
  class Array;
  template <typename T> class TypedArray;

  UtTable();
  UtTable(const UtTable& source);  // UtTableCopy
  virtual ~UtTable();
  // Clears this table, then takes clones of the source's columns, its row
  // count and its keys.
  virtual UtTable& operator=(const UtTable& source);
  virtual int Clear();

private:
  std::vector<uint32_t> m_keys;   // one key id per column, in column order
  std::vector<Array*> m_columns;  // owned
  uint32_t m_rowCount;
};

// A column: a growable array of one element type with an optional default
// value for the elements that growth creates. Every TypedArray implements
// all of these.
class UtTable::Array {
public:
  virtual ~Array();
  virtual uint32_t GetType() const = 0;  // the UtVariant tag; odd for arrays
  virtual uint32_t GetSize() const = 0;
  virtual void ClearDefault() = 0;
  virtual void Resize(uint32_t count) = 0;
  virtual void Erase(uint32_t index) = 0;
  virtual void Clear() = 0;
  virtual Array* Clone() const = 0;        // owned by the caller; null without memory
  virtual Array* CreateEmpty() const = 0;  // owned by the caller; null without memory
  virtual bool IsSameType(const Array& other) const = 0;
  virtual void CopyElement(const Array& source, uint32_t sourceIndex, uint32_t index) = 0;
};
