// UtTable: construction and deep copies, the table's shape, typed cell and
// array-cell access and the keyed copy between tables. Every typed access
// first tests the column's class; nothing converts between element types.
#include "UtTable.h"

#include "UtTableArray.h"

#include <type_traits>
#include <utility>

// Stores a table as a vector of heap-allocated typed columns that the table owns and deletes, with
// one key per column and a single row count shared by all. Public cell calls go through private
// templates: ColumnOf checks the column's index and element type, then the row is checked against
// m_rowCount and the element is reached in the column's own storage. Cell access tests no column's
// length, so each change of shape must resize the columns together with m_rowCount. Writes past
// the end grow the table first, while reads never do.
UtTable::Array::~Array() {}

UtTable::UtTable() : m_rowCount(0) {}

// A clone that fails for want of memory ends the copy there, so that the
// columns copied so far keep their indexes.
UtTable::UtTable(const UtTable& source) : m_keys(source.m_keys), m_rowCount(source.m_rowCount) {
  // Only capacity is reserved here. The vector holds plain pointers, so each column must be
  // cloned, or both tables would delete the same objects.
  m_columns.reserve(source.m_columns.size());
  for (const Array* column : source.m_columns) {
    Array* clone = column->Clone();
    if (!clone) break;
    m_columns.push_back(clone);
  }
}

// The vector frees only its pointers, so the columns need this Clear. The qualified name states
// that this class's version runs, as it would anyway during destruction.
UtTable::~UtTable() { UtTable::Clear(); }

// Assigns by copy and swap. The old columns end up in the local copy, whose destructor deletes
// them on return, after the last use of source.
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

// Deletes the owned columns and resets keys and row count with them, leaving the same state as a
// new table. Pointers from GetColumn or the CellRef calls dangle afterwards.
int UtTable::Clear() {
  for (Array* column : m_columns) delete column;
  m_columns.clear();
  m_keys.clear();
  m_rowCount = 0;
  return 0;
}

// A result of 0 does not prove that the column is missing, since CopyKeyedCell adds its columns
// under key 0.
uint32_t UtTable::GetColumnKey(uint32_t column) const { return column < m_keys.size() ? m_keys[column] : 0; }

// The table keeps ownership. A caller that resizes the column directly breaks its match with
// m_rowCount, which cell access relies on.
UtTable::Array* UtTable::GetColumn(uint32_t column) {
  return column < m_columns.size() ? m_columns[column] : nullptr;
}

const UtTable::Array* UtTable::GetColumn(uint32_t column) const {
  return column < m_columns.size() ? m_columns[column] : nullptr;
}

uint32_t UtTable::GetColumnType(uint32_t column) const {
  return column < m_columns.size() ? m_columns[column]->GetType() : UT_TYPE_NONE;
}

// Takes ownership of column and gives its index, which is the column count before the append. A
// null column, as from a failed allocation, leaves the table unchanged.
int UtTable::AppendColumn(Array* column, uint32_t key) {
  if (!column) return -1;
  int index = int(m_columns.size());
  m_columns.push_back(column);
  // With no rows yet the column is left as it is, so one that arrives filled keeps its elements
  // until SetRowCount is called. Otherwise it is cut or extended to the current row count.
  if (m_rowCount != 0) column->Resize(m_rowCount);
  // Keys and columns must pair up by index. A copy that ended early has more keys than columns, so
  // this resize may drop surplus keys as well as add one.
  if (m_keys.size() != m_columns.size()) m_keys.resize(m_columns.size(), 0);
  m_keys[index] = key;
  return index;
}

template <typename T> int UtTable::AddColumn(uint32_t key) {
  return AppendColumn(new TypedArray<T>(), key);
}

// Prepares both parallel vectors for count columns without adding any, so GetColumnCount stays the
// same.
void UtTable::ReserveColumns(uint32_t count) {
  R0MemoryCheckLength(m_columns, count);
  R0MemoryCheckLength(m_keys, count);
  m_columns.reserve(count);
  m_keys.reserve(count);
}

// A smaller count drops rows from the end. A larger one adds elements that copy each column's
// default value, or are zero or empty where it has none.
void UtTable::SetRowCount(uint32_t count) {
  m_rowCount = count;
  for (Array* column : m_columns) column->Resize(count);
}

// The new row's index is the old count: with 3 rows this returns 3 and leaves 4. A table without
// columns still counts the row.
uint32_t UtTable::AddRow() {
  uint32_t row = m_rowCount++;
  for (Array* column : m_columns) column->Resize(m_rowCount);
  return row;
}

// Makes row a valid index and does nothing if it already is. With 3 rows and row 5 it adds rows 3,
// 4 and 5, leaving 6.
void UtTable::AddRowsThrough(uint32_t row) {
  while (row >= m_rowCount) AddRow();
}

// Later rows move down by one, so row indexes above the removed one, and cell addresses taken
// earlier, no longer name the same cells.
int UtTable::RemoveRow(uint32_t row) {
  if (row >= m_rowCount) return -6;
  for (Array* column : m_columns) column->Erase(row);
  --m_rowCount;
  return 0;
}

// The column as exactly a TypedArray<T>, or null when there is no such
// column or it holds another element type.
template <typename T> UtTable::TypedArray<T>* UtTable::ColumnOf(uint32_t column) const {
  if (column >= m_columns.size()) return nullptr;
  // No null test is needed, because AppendColumn refuses null and the copy constructor stops at a
  // failed clone.
  Array* array = m_columns[column];
  // Each element type has its own tag, arrays taking the odd one above their kind, so equal tags
  // make the static_cast below valid.
  if (array->GetType() != TypedArray<T>::GetStaticType()) return nullptr;
  return static_cast<TypedArray<T>*>(array);
}

// The column is tested before the row, so when both are wrong the result is -3. On failure out is
// left untouched.
template <typename T> int UtTable::GetCell(uint32_t row, uint32_t column, T& out) const {
  TypedArray<T>* typed = ColumnOf<T>(column);
  if (!typed) return -3;
  if (row >= m_rowCount) return -6;
  if constexpr (std::is_same_v<T, UtData>) out.Assign((*typed)[row]);
  else out = (*typed)[row];
  return 0;
}

// Null covers a wrong column and a row out of range alike. The address points into the column's
// contiguous storage, so adding or removing rows can invalidate it.
template <typename T> T* UtTable::GetCellRef(uint32_t row, uint32_t column) {
  TypedArray<T>* typed = ColumnOf<T>(column);
  if (!typed || row >= m_rowCount) return nullptr;
  return &(*typed)[row];
}

template <typename T> static void StoreCell(T& cell, const T& value) {
  if constexpr (std::is_same_v<T, UtData>) cell.Assign(value);
  else cell = value;
}

// A write past the end copies the value before adding rows: it may be one of
// this table's own cells, which the growth moves.
template <typename T> int UtTable::SetCell(uint32_t row, uint32_t column, const T& value) {
  TypedArray<T>* typed = ColumnOf<T>(column);
  // Tested before any growth, so a write to a wrong column adds no rows.
  if (!typed) return -3;
  if (row < m_rowCount) {
    StoreCell((*typed)[row], value);
    return 0;
  }
  const T kept(value);
  // Growth may move the elements, but typed points to the column object, which stays in place and
  // can be used again below.
  AddRowsThrough(row);
  StoreCell((*typed)[row], kept);
  return 0;
}

// These wrappers pick the element type from the type of out, and ColumnOf then demands a column of
// exactly that type.
int UtTable::GetU32Cell(uint32_t row, uint32_t column, unsigned long& out) const { return GetCell(row, column, out); }
int UtTable::GetS32Cell(uint32_t row, uint32_t column, long& out) const { return GetCell(row, column, out); }
int UtTable::GetF32Cell(uint32_t row, uint32_t column, float& out) const { return GetCell(row, column, out); }
int UtTable::GetStringCell(uint32_t row, uint32_t column, UtString& out) const { return GetCell(row, column, out); }
int UtTable::GetVectorCell(uint32_t row, uint32_t column, UtVector3D& out) const { return GetCell(row, column, out); }
int UtTable::GetDataCell(uint32_t row, uint32_t column, UtData& out) const { return GetCell(row, column, out); }

unsigned long* UtTable::GetU32CellRef(uint32_t row, uint32_t column) { return GetCellRef<unsigned long>(row, column); }
long* UtTable::GetS32CellRef(uint32_t row, uint32_t column) { return GetCellRef<long>(row, column); }
float* UtTable::GetF32CellRef(uint32_t row, uint32_t column) { return GetCellRef<float>(row, column); }
UtString* UtTable::GetStringCellRef(uint32_t row, uint32_t column) { return GetCellRef<UtString>(row, column); }
UtData* UtTable::GetDataCellRef(uint32_t row, uint32_t column) { return GetCellRef<UtData>(row, column); }

int UtTable::SetU32Cell(uint32_t row, uint32_t column, const unsigned long& value) { return SetCell(row, column, value); }
int UtTable::SetS32Cell(uint32_t row, uint32_t column, const long& value) { return SetCell(row, column, value); }
int UtTable::SetF32Cell(uint32_t row, uint32_t column, const float& value) { return SetCell(row, column, value); }
int UtTable::SetStringCell(uint32_t row, uint32_t column, const UtString& value) { return SetCell(row, column, value); }
int UtTable::SetVectorCell(uint32_t row, uint32_t column, const UtVector3D& value) { return SetCell(row, column, value); }
int UtTable::SetDataCell(uint32_t row, uint32_t column, const UtData& value) { return SetCell(row, column, value); }

// Gives 0 for a wrong column or row as well as for an empty array cell.
template <typename T> uint32_t UtTable::GetArraySize(uint32_t row, uint32_t column) const {
  TypedArray<TypedArray<T>>* typed = ColumnOf<TypedArray<T>>(column);
  if (!typed || row >= m_rowCount) return 0;
  return (*typed)[row].GetSize();
}

// Here -6 means either the row or the element index is out of range.
template <typename T> int UtTable::GetArrayElement(uint32_t row, uint32_t column, uint32_t index, T& out) const {
  TypedArray<TypedArray<T>>* typed = ColumnOf<TypedArray<T>>(column);
  if (!typed) return -3;
  if (row >= m_rowCount) return -6;
  const TypedArray<T>& cell = (*typed)[row];
  if (index >= cell.GetSize()) return -6;
  out = cell[index];
  return 0;
}

// Elements between the cell array's end and index take the cell array's
// own default value; the value itself is appended so that it lands at index.
// Any growth works from a copy of the value, which may sit in storage that
// the growth moves.
template <typename T> int UtTable::SetArrayElement(uint32_t row, uint32_t column, uint32_t index, const T& value) {
  TypedArray<TypedArray<T>>* typed = ColumnOf<TypedArray<T>>(column);
  if (!typed) return -3;
  if (row < m_rowCount && index < (*typed)[row].GetSize()) {
    (*typed)[row][index] = value;
    return 0;
  }
  const T kept(value);
  AddRowsThrough(row);
  TypedArray<T>& cell = (*typed)[row];
  // A row just added starts as a copy of the column's default array, which may already reach
  // index. Appending then would put the value in the wrong place.
  if (index < cell.GetSize()) {
    cell[index] = kept;
    return 0;
  }
  // For a cell of 2 elements and index 5, Resize fills elements 2 to 4 and Append puts the value
  // at 5. When index equals the size there is no gap to fill.
  if (index > cell.GetSize()) cell.Resize(index);
  cell.Append(kept);
  return 0;
}

// Schemas come from files, so a mapped index is checked against its table
// before anything is changed.
template <typename T>
int UtTable::CopyKeyedCell(uint32_t key, const UtDict& sourceSchema, const UtTable& sourceTable, uint32_t sourceRow,
                           UtDict& destinationSchema, UtTable& destinationTable, uint32_t destinationRow) {
  if (sourceRow >= sourceTable.m_rowCount) return -5;
  auto source = sourceSchema.find(key);
  if (source == sourceSchema.end()) return -5;
  uint32_t sourceColumn = source->second.GetU32();
  if (sourceColumn >= sourceTable.m_columns.size()) return -5;
  if (destinationSchema.find(key) == destinationSchema.end()) {
    // AppendColumn sizes the new column to the destination's existing rows, and its index is then
    // recorded in the schema under key.
    int added = destinationTable.AddColumn<T>(0);
    if (added < 0) return -5;
    destinationSchema[key].SetU32(static_cast<unsigned long>(added));
  }
  uint32_t destinationColumn = destinationSchema[key].GetU32();
  if (destinationColumn >= destinationTable.m_columns.size()) return -5;
  // Rows must be added before the copy, because CopyElement ignores an index past the column's
  // end.
  destinationTable.AddRowsThrough(destinationRow);
  destinationTable.m_columns[destinationColumn]->CopyElement(*sourceTable.m_columns[sourceColumn], sourceRow,
                                                             destinationRow);
  return 0;
}

// The template bodies are in this file, so other files can link only against the element types
// instantiated here. A new type needs its own line.
template int UtTable::AddColumn<unsigned long>(uint32_t);
template int UtTable::AddColumn<long>(uint32_t);
template int UtTable::AddColumn<float>(uint32_t);
template int UtTable::AddColumn<UtString>(uint32_t);
template int UtTable::AddColumn<UtVector3D>(uint32_t);
template int UtTable::AddColumn<UtData>(uint32_t);
template int UtTable::AddColumn<UtTable::TypedArray<unsigned long>>(uint32_t);
template int UtTable::AddColumn<UtTable::TypedArray<long>>(uint32_t);
template int UtTable::AddColumn<UtTable::TypedArray<float>>(uint32_t);
template int UtTable::AddColumn<UtTable::TypedArray<UtString>>(uint32_t);
template int UtTable::AddColumn<UtTable::TypedArray<UtVector3D>>(uint32_t);

// The array calls stop at five element types because SetArrayElement needs Append, which
// TypedArray offers only for those.
template uint32_t UtTable::GetArraySize<unsigned long>(uint32_t, uint32_t) const;
template uint32_t UtTable::GetArraySize<long>(uint32_t, uint32_t) const;
template uint32_t UtTable::GetArraySize<float>(uint32_t, uint32_t) const;
template uint32_t UtTable::GetArraySize<UtString>(uint32_t, uint32_t) const;
template uint32_t UtTable::GetArraySize<UtVector3D>(uint32_t, uint32_t) const;
template int UtTable::GetArrayElement(uint32_t, uint32_t, uint32_t, unsigned long&) const;
template int UtTable::GetArrayElement(uint32_t, uint32_t, uint32_t, long&) const;
template int UtTable::GetArrayElement(uint32_t, uint32_t, uint32_t, float&) const;
template int UtTable::GetArrayElement(uint32_t, uint32_t, uint32_t, UtString&) const;
template int UtTable::GetArrayElement(uint32_t, uint32_t, uint32_t, UtVector3D&) const;
template int UtTable::SetArrayElement(uint32_t, uint32_t, uint32_t, const unsigned long&);
template int UtTable::SetArrayElement(uint32_t, uint32_t, uint32_t, const long&);
template int UtTable::SetArrayElement(uint32_t, uint32_t, uint32_t, const float&);
template int UtTable::SetArrayElement(uint32_t, uint32_t, uint32_t, const UtString&);
template int UtTable::SetArrayElement(uint32_t, uint32_t, uint32_t, const UtVector3D&);

// T decides only the type of a column created for a new key. The copy itself goes through the
// virtual CopyElement, which compares the columns' actual types.
template int UtTable::CopyKeyedCell<unsigned long>(uint32_t, const UtDict&, const UtTable&, uint32_t, UtDict&,
                                                   UtTable&, uint32_t);
template int UtTable::CopyKeyedCell<long>(uint32_t, const UtDict&, const UtTable&, uint32_t, UtDict&, UtTable&,
                                          uint32_t);
template int UtTable::CopyKeyedCell<float>(uint32_t, const UtDict&, const UtTable&, uint32_t, UtDict&, UtTable&,
                                           uint32_t);
template int UtTable::CopyKeyedCell<UtString>(uint32_t, const UtDict&, const UtTable&, uint32_t, UtDict&, UtTable&,
                                              uint32_t);
template int UtTable::CopyKeyedCell<UtVector3D>(uint32_t, const UtDict&, const UtTable&, uint32_t, UtDict&,
                                                UtTable&, uint32_t);
template int UtTable::CopyKeyedCell<UtData>(uint32_t, const UtDict&, const UtTable&, uint32_t, UtDict&, UtTable&,
                                            uint32_t);
template int UtTable::CopyKeyedCell<UtTable::TypedArray<unsigned long>>(uint32_t, const UtDict&, const UtTable&,
                                                                        uint32_t, UtDict&, UtTable&, uint32_t);
