// UtTable: the column store. Typed columns that all hold the row count's
// number of elements; a cell is addressed by row and column, both from 0.
// Typed access never converts between element types: a missing or
// other-typed column gives -3, a row or element out of range -6.
#pragma once
#include "R0Memory.h"

#include <cstdint>
#include <vector>

class UtString;
class UtDict;
class UtData;
struct UtVector3D;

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

  // Shape. A table without columns may still count rows.
  uint32_t GetRowCount() const { return m_rowCount; }
  uint32_t GetColumnCount() const { return uint32_t(m_columns.size()); }
  uint32_t GetColumnKey(uint32_t column) const;  // 0 past the last column
  Array* GetColumn(uint32_t column);             // null past the last column
  const Array* GetColumn(uint32_t column) const;
  uint32_t GetColumnType(uint32_t column) const;  // the UtVariant tag; 0 past the last column

  // T: unsigned long, long, float, UtString, UtVector3D, UtData, or a
  // TypedArray of one of the first five. Gives the new column's index, or -1
  // without memory for it.
  template <typename T> int AddColumn(uint32_t key);
  // Appends a column made elsewhere (the block reader makes them by tag) and
  // takes it over; it is sized to the row count. The index, or -1 for none.
  int AppendColumn(Array* column, uint32_t key);
  void ReserveColumns(uint32_t count);
  // Sets the row count and sizes every column to it (readers that filled
  // their columns in place).
  void SetRowCount(uint32_t count);

  uint32_t AddRow();  // the new row's index
  int RemoveRow(uint32_t row);

  // Typed cells: reads copy the cell out (0, -3, -6); address reads give the
  // cell itself, valid until rows or columns change; writes add rows up to
  // row first (0, -3).
  int GetU32Cell(uint32_t row, uint32_t column, unsigned long& out) const;
  int GetS32Cell(uint32_t row, uint32_t column, long& out) const;
  int GetF32Cell(uint32_t row, uint32_t column, float& out) const;
  int GetStringCell(uint32_t row, uint32_t column, UtString& out) const;
  int GetVectorCell(uint32_t row, uint32_t column, UtVector3D& out) const;
  int GetDataCell(uint32_t row, uint32_t column, UtData& out) const;
  unsigned long* GetU32CellRef(uint32_t row, uint32_t column);
  long* GetS32CellRef(uint32_t row, uint32_t column);
  float* GetF32CellRef(uint32_t row, uint32_t column);
  UtString* GetStringCellRef(uint32_t row, uint32_t column);
  UtData* GetDataCellRef(uint32_t row, uint32_t column);
  int SetU32Cell(uint32_t row, uint32_t column, const unsigned long& value);
  int SetS32Cell(uint32_t row, uint32_t column, const long& value);
  int SetF32Cell(uint32_t row, uint32_t column, const float& value);
  int SetStringCell(uint32_t row, uint32_t column, const UtString& value);
  int SetVectorCell(uint32_t row, uint32_t column, const UtVector3D& value);
  int SetDataCell(uint32_t row, uint32_t column, const UtData& value);

  // Array cells of a TypedArray<TypedArray<T>> column, T one of unsigned
  // long, long, float, UtString, UtVector3D. A write past the end of a
  // cell's array grows it so that the value lands at index.
  template <typename T> uint32_t GetArraySize(uint32_t row, uint32_t column) const;
  template <typename T> int GetArrayElement(uint32_t row, uint32_t column, uint32_t index, T& out) const;
  template <typename T> int SetArrayElement(uint32_t row, uint32_t column, uint32_t index, const T& value);

  // Copies the cell of key's column from a source row into a destination
  // row; each schema maps key ids to column indexes (UT_TYPE_ULONG). A key
  // new to the destination gets a column (key 0) and a schema entry. -5 for
  // a source row out of range, a key the source schema lacks, or an index
  // that names no column of its table. T: unsigned long, long, float,
  // UtString, UtVector3D, UtData, TypedArray<unsigned long>.
  template <typename T>
  static int CopyKeyedCell(uint32_t key, const UtDict& sourceSchema, const UtTable& sourceTable,
                           uint32_t sourceRow, UtDict& destinationSchema, UtTable& destinationTable,
                           uint32_t destinationRow);

private:
  template <typename T> TypedArray<T>* ColumnOf(uint32_t column) const;
  template <typename T> int GetCell(uint32_t row, uint32_t column, T& out) const;
  template <typename T> T* GetCellRef(uint32_t row, uint32_t column);
  template <typename T> int SetCell(uint32_t row, uint32_t column, const T& value);
  void AddRowsThrough(uint32_t row);

  std::vector<uint32_t, R0MemoryAllocator<uint32_t>> m_keys;  // one key id per column, in column order
  std::vector<Array*, R0MemoryAllocator<Array*>> m_columns;   // owned
  uint32_t m_rowCount;
};

// A column: a growable array of one element type with an optional default
// value for the elements that growth creates. Every TypedArray implements
// all of these; the typed column itself is in UtTableArray.h.
class UtTable::Array {
public:
  virtual ~Array();
  virtual uint32_t GetType() const = 0;  // the UtVariant tag; odd for arrays
  virtual uint32_t GetSize() const = 0;
  virtual void ClearDefault() = 0;
  virtual void Resize(uint32_t count) = 0;
  virtual void Erase(uint32_t index) = 0;  // later elements move down
  virtual void Clear() = 0;                // the default value stays
  virtual Array* Clone() const = 0;        // owned by the caller; null without memory
  virtual Array* CreateEmpty() const = 0;  // owned by the caller; null without memory
  virtual bool IsSameType(const Array& other) const = 0;
  // Overwrites element index with element sourceIndex of source; does
  // nothing for a source of another class or an index out of range.
  virtual void CopyElement(const Array& source, uint32_t sourceIndex, uint32_t index) = 0;
};
