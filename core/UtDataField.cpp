// UtData fields: values of a record's own keys (row -1) and cells of its
// rows, array-cell elements, and field addresses. Row fields live in the
// columns of "__table" that "__schema" names; a field's first write picks
// its column's type, and later writes of another type are refused.
#include "UtData.h"

#include "UtVector3D.h"
#include "R0Debug.h"
#include "UtDataInternal.h"
#include "UtTable.h"
#include "UtTableArray.h"

#include <type_traits>

// Calls fn with std::type_identity<T> for the element type T of a tag that
// row fields may hold: the five basic kinds, and the store with all six.
template <typename Fn> static bool ForBasicKind(uint32_t tag, Fn&& fn) {
  // A tag outside the five leaves fn uncalled and gives false, so a result the caller set
  // beforehand stands. ColumnFor and GetArraySize both lean on that.
  switch (tag) {
    case UT_TYPE_ULONG: fn(std::type_identity<unsigned long>()); return true;
    case UT_TYPE_SLONG: fn(std::type_identity<long>()); return true;
    case UT_TYPE_FLOAT: fn(std::type_identity<float>()); return true;
    case UT_TYPE_STRING: fn(std::type_identity<UtString>()); return true;
    case UT_TYPE_VECTOR3D: fn(std::type_identity<UtVector3D>()); return true;
    default: return false;
  }
}

// Array elements go through ForBasicKind instead, so a store can be a whole cell but not an
// element of an array cell.
template <typename Fn> static bool ForCellKind(uint32_t tag, Fn&& fn) {
  if (tag != UT_TYPE_UTDATA) return ForBasicKind(tag, fn);
  fn(std::type_identity<UtData>());
  return true;
}

// The value of a variant known to hold T, and the writable slot of T in a
// result variant (empty becomes T; another kind traces and gives scratch).
template <typename T> static decltype(auto) ValueOf(const UtVariant& v) {
  // The return type decltype(auto) hands on exactly what the const getter returns, so a reference
  // stays a reference and no copy is made here.
  if constexpr (std::is_same_v<T, unsigned long>) return v.GetU32();
  else if constexpr (std::is_same_v<T, long>) return v.GetS32();
  else if constexpr (std::is_same_v<T, float>) return v.GetF32();
  else if constexpr (std::is_same_v<T, UtString>) return v.GetUtString();
  else if constexpr (std::is_same_v<T, UtVector3D>) return v.GetMpVector3D();
  else return v.GetUtData();
}

// T must be named by the caller because the variant alone does not tell it: an empty result takes
// its kind from this call, which is why readers pass the column's type.
template <typename T> static T& SlotOf(UtVariant& v) {
  if constexpr (std::is_same_v<T, unsigned long>) return v.GetU32();
  else if constexpr (std::is_same_v<T, long>) return v.GetS32();
  else if constexpr (std::is_same_v<T, float>) return v.GetF32();
  else if constexpr (std::is_same_v<T, UtString>) return v.GetUtString();
  else if constexpr (std::is_same_v<T, UtVector3D>) return v.GetMpVector3D();
  else return v.GetUtData();
}

// The table's typed cells, by element type.
static int GetCell(const UtTable& t, uint32_t r, uint32_t c, unsigned long& out) { return t.GetU32Cell(r, c, out); }
// The overloads differ only in the type of the last argument, so a generic lambda can write one
// call and have the right typed accessor picked for its T.
static int GetCell(const UtTable& t, uint32_t r, uint32_t c, long& out) { return t.GetS32Cell(r, c, out); }
static int GetCell(const UtTable& t, uint32_t r, uint32_t c, float& out) { return t.GetF32Cell(r, c, out); }
static int GetCell(const UtTable& t, uint32_t r, uint32_t c, UtString& out) { return t.GetStringCell(r, c, out); }
static int GetCell(const UtTable& t, uint32_t r, uint32_t c, UtVector3D& out) { return t.GetVectorCell(r, c, out); }
static int GetCell(const UtTable& t, uint32_t r, uint32_t c, UtData& out) { return t.GetDataCell(r, c, out); }
static int SetCell(UtTable& t, uint32_t r, uint32_t c, const unsigned long& v) { return t.SetU32Cell(r, c, v); }
static int SetCell(UtTable& t, uint32_t r, uint32_t c, const long& v) { return t.SetS32Cell(r, c, v); }
static int SetCell(UtTable& t, uint32_t r, uint32_t c, const float& v) { return t.SetF32Cell(r, c, v); }
static int SetCell(UtTable& t, uint32_t r, uint32_t c, const UtString& v) { return t.SetStringCell(r, c, v); }
static int SetCell(UtTable& t, uint32_t r, uint32_t c, const UtVector3D& v) { return t.SetVectorCell(r, c, v); }
static int SetCell(UtTable& t, uint32_t r, uint32_t c, const UtData& v) { return t.SetDataCell(r, c, v); }

static uint32_t KeyIdOf(const UtString& name) {
  UtString text(name);  // hashing converts in place; the caller's name stays as it is
  return text.GetHash();
}

// The column of keyId in a static record, added by addColumn when the
// schema lacks the key: -2 for a kind without a column, -3 without memory
// for the column.
template <typename AddColumn>
static int ColumnFor(UtDict& record, uint32_t keyId, uint32_t* column, AddColumn addColumn) {
  // A column that exists is taken whatever the kind of the new value. The comparison of kinds is
  // left to the typed setter that the caller runs next.
  if (UtDataColumnOf(record, keyId, column)) return 0;
  // The starting -2 is what remains when the visitor does not know the kind and so never runs
  // addColumn.
  int added = -2;
  addColumn(&added);
  if (added < 0) return added == -2 ? -2 : -3;
  // The schema entry is written only once the column exists, so a failed add leaves no key
  // pointing at a missing column. If AddColumn returns 3, the key maps to 3 and later calls find
  // column 3 through UtDataColumnOf.
  UtDataSchemaFor(record)[keyId].SetU32(static_cast<unsigned long>(added));
  *column = uint32_t(added);
  return 0;
}

// Row -1 writes the record's own value under keyId; rows from 0 up write a cell of the table.
// Refusals made here are -3 for a dynamic container or a record without a table, -6 for a row
// below -1, and -2 for a kind that cannot be stored there.
int UtData::SetValue(UtDict* record, uint32_t keyId, const UtVariant& value, long row) {
  UtDict& r = *RecordOf(record);
  if (IsDynamicContainer(&r)) {
    R0DebugPrintf("Cannot SetValue() for a dynamic container");
    return -3;
  }
  // A row below -1 would wrap to a row so far down that adding rows up to it
  // would run the heap dry.
  if (row < -1) return -6;
  uint32_t type = value.GetType();
  if (row == -1) {
    // Children are made by the container operations, not stored as fields.
    if (type == UT_TYPE_UTDICT || type == UT_TYPE_UTTABLE) return -2;
    // An own value is replaced whole and may change its kind with each write; the fixed type of a
    // column binds row fields only.
    r[keyId] = value;
    return 0;
  }
  UtTable* table = UtDataTableOf(r);
  if (!table) return -3;
  uint32_t column = 0;
  // The lambda runs only for a key without a column, so the kind of the first value written is the
  // one the new column gets.
  int result = ColumnFor(r, keyId, &column, [&](int* added) {
    ForCellKind(type, [&](auto kind) { *added = table->AddColumn<typename decltype(kind)::type>(0); });
  });
  if (result < 0) return result;
  ForCellKind(type, [&](auto kind) {
    result = SetCell(*table, uint32_t(row), column, ValueOf<typename decltype(kind)::type>(value));
  });
  return result;
}

// The result is emptied before anything is looked up, so a missing key, table or column, or a
// dynamic container, reads as an empty variant and never as the caller's earlier content.
UtVariant& UtData::GetValue(UtDict* record, uint32_t keyId, UtVariant& result, long row) {
  result.Reset();
  UtDict& r = *RecordOf(record);
  if (IsDynamicContainer(&r)) {
    R0DebugPrintf("Cannot UtData::GetValue() for a dynamic container");
    return result;
  }
  if (row == -1) {
    auto value = r.find(keyId);
    if (value == r.end() || value->second.GetType() == UT_TYPE_NONE) return result;
    result = value->second;
    if (result.GetType() == UT_TYPE_UTDICT) {  // a copied record links only into itself
      UtDataUnlink(result.GetUtDict());
      UtDataRelinkChildren(result.GetUtDict());
    }
    return result;
  }
  UtTable* table = UtDataTableOf(r);
  uint32_t column = 0;
  if (!table || !UtDataColumnOf(r, keyId, &column)) return result;
  // The kind comes from the column, not from the caller. SlotOf has already turned the empty
  // result into a T by the time GetCell reports failure, so the reset is needed to keep a failed
  // read from looking like a real default value.
  bool known = ForCellKind(table->GetColumnType(column), [&](auto kind) {
    using T = typename decltype(kind)::type;
    if (GetCell(*table, uint32_t(row), column, SlotOf<T>(result)) != 0) result.Reset();
  });
  // Columns of arrays end up here too, since their tags are not cell kinds; their contents are
  // read one element at a time with GetArrayElementValue.
  if (!known) R0DebugPrintf("UtData::GetValue() - invalid type");
  return result;
}

// The record's own value is looked at before the schema, so it decides the type when a key is used
// for both. There is no row argument because a column has one type for all its rows.
uint32_t UtData::GetValueType(UtDict* record, uint32_t keyId) {
  UtDict& r = *RecordOf(record);
  if (IsDynamicContainer(&r)) return UT_TYPE_NONE;
  auto value = r.find(keyId);
  if (value != r.end()) return value->second.GetType();
  UtTable* table = UtDataTableOf(r);
  uint32_t column = 0;
  if (!table || !UtDataColumnOf(r, keyId, &column)) return UT_TYPE_NONE;
  return table->GetColumnType(column);
}

// This has no check for a dynamic container, so there it finds the keys of children already
// loaded, but it does not look on disk. An own value that is empty still counts as present, as
// does a column whose cells were never written.
bool UtData::HasKey(UtDict* record, uint32_t keyId) {
  UtDict& r = *RecordOf(record);
  if (r.find(keyId) != r.end()) return true;
  UtDict* schema = UtDataSchemaOf(r);
  return schema && schema->find(keyId) != schema->end();
}

// Elements exist only in table cells, so row -1 is refused with -2. A new key gets a column of
// TypedArray<T>, where SetValue would make a column of plain T.
int UtData::SetArrayElementValue(UtDict* record, uint32_t keyId, const UtVariant& value, long row,
                                 uint32_t element) {
  UtDict& r = *RecordOf(record);
  if (IsDynamicContainer(&r)) {
    R0DebugPrintf("Cannot SetArrayElementValue() for a dynamic container");
    return -3;
  }
  if (row == -1) return -2;
  if (row < -1) return -6;
  UtTable* table = UtDataTableOf(r);
  if (!table) return -3;
  uint32_t type = value.GetType();
  uint32_t column = 0;
  int result = ColumnFor(r, keyId, &column, [&](int* added) {
    ForBasicKind(type, [&](auto kind) {
      *added = table->AddColumn<UtTable::TypedArray<typename decltype(kind)::type>>(0);
    });
  });
  if (result < 0) return result;
  ForBasicKind(type, [&](auto kind) {
    using T = typename decltype(kind)::type;
    result = table->SetArrayElement<T>(uint32_t(row), column, element, ValueOf<T>(value));
  });
  return result;
}

// Unlike GetValue, this does not empty the result first. An early return leaves what the caller
// had in it, and a result that already holds another kind than the element is not filled, so pass
// an empty one.
UtVariant& UtData::GetArrayElementValue(UtDict* record, UtVariant& result, uint32_t keyId, long row,
                                        uint32_t element) {
  UtDict& r = *RecordOf(record);
  if (IsDynamicContainer(&r)) {
    R0DebugPrintf("Cannot GetArrayElementValue() for a dynamic container");
    return result;
  }
  UtTable* table = UtDataTableOf(r);
  uint32_t column = 0;
  if (row == -1 || !table || !UtDataColumnOf(r, keyId, &column)) return result;
  uint32_t tag = table->GetColumnType(column);
  // An array column's tag is odd and one above the tag of its element kind: an even tag means
  // there are no elements to read, and tag - 1 selects T.
  if (tag % 2 == 0) return result;
  ForBasicKind(tag - 1, [&](auto kind) {
    using T = typename decltype(kind)::type;
    table->GetArrayElement<T>(uint32_t(row), column, element, SlotOf<T>(result));
  });
  return result;
}

uint32_t UtData::GetArraySize(UtDict* record, uint32_t keyId, long row) {
  UtDict& r = *RecordOf(record);
  if (IsDynamicContainer(&r)) return 0;
  UtTable* table = UtDataTableOf(r);
  uint32_t column = 0;
  if (row == -1 || !table || !UtDataColumnOf(r, keyId, &column)) return 0;
  uint32_t tag = GetValueType(&r, keyId);
  uint32_t size = 0;
  // The parity test comes first, so a plain column is never asked for an array size. Zero is
  // returned both for an empty array and for a field that is no array, but only the second is
  // traced.
  if (tag % 2 == 1 && ForBasicKind(tag - 1, [&](auto kind) {
        size = table->GetArraySize<typename decltype(kind)::type>(uint32_t(row), column);
      }))
    return size;
  R0DebugPrintf("Field type is not a supported array type.");
  return 0;
}

// Only the record's own entry goes; a column of the same key and its schema entry stay, so HasKey
// can still be true afterwards. On a dynamic container this drops a loaded child from memory
// without saving it or deleting its file, unlike UnloadContainer and RemoveSubRecord.
bool UtData::RemoveKey(UtDict* record, uint32_t keyId) { return RecordOf(record)->erase(keyId) != 0; }

// The ByName forms hash the name and forward to the key form, so results and refusals are the
// same. The name is one key, not a ":" path.
int UtData::SetValueByName(UtDict* record, const UtString& name, const UtVariant& value, long row) {
  return SetValue(record, KeyIdOf(name), value, row);
}
UtVariant& UtData::GetValueByName(UtDict* record, const UtString& name, UtVariant& result, long row) {
  return GetValue(record, KeyIdOf(name), result, row);
}
uint32_t UtData::GetValueTypeByName(UtDict* record, const UtString& name) {
  return GetValueType(record, KeyIdOf(name));
}
bool UtData::HasKeyByName(UtDict* record, const UtString& name) { return HasKey(record, KeyIdOf(name)); }
int UtData::SetArrayElementValueByName(UtDict* record, const UtString& name, const UtVariant& value, long row,
                                       uint32_t element) {
  return SetArrayElementValue(record, KeyIdOf(name), value, row, element);
}
UtVariant& UtData::GetArrayElementValueByName(UtDict* record, UtVariant& result, const UtString& name, long row,
                                              uint32_t element) {
  return GetArrayElementValue(record, result, KeyIdOf(name), row, element);
}
uint32_t UtData::GetArraySizeByName(UtDict* record, const UtString& name, long row) {
  return GetArraySize(record, KeyIdOf(name), row);
}
bool UtData::RemoveKeyByName(UtDict* record, const UtString& name) { return RemoveKey(record, KeyIdOf(name)); }

// Field addresses. A record's own value: any 4-byte number serves the three
// numeric getters (its bits read as the getter's type); an empty value
// becomes a string or a store for those getters; other values give null.
// Dynamic records have no fields, so they give null as well.
static void* OwnValueAddress(UtDict& record, uint32_t keyId, uint32_t wanted) {
  // A lookup with find, not the index operator, keeps a question about a missing key from creating
  // it.
  auto found = record.find(keyId);
  if (found == record.end()) return nullptr;
  UtVariant& value = found->second;
  switch (wanted) {
    // All three numeric getters ask with this tag. A float field holding 1.0 read through
    // GetU32Ref shows its bits, 0x3F800000 or 1065353216. An empty value gives null here, as
    // nothing says which number it should become.
    case UT_TYPE_ULONG:
      if (value.GetType() == UT_TYPE_ULONG) return &value.GetU32();
      if (value.GetType() == UT_TYPE_SLONG) return &value.GetS32();
      if (value.GetType() == UT_TYPE_FLOAT) return &value.GetF32();
      return nullptr;
    case UT_TYPE_STRING:
      if (value.GetType() != UT_TYPE_STRING && value.GetType() != UT_TYPE_NONE) return nullptr;
      // On an empty value this call changes the stored field into a string, so merely asking for
      // the address alters the record.
      return &value.GetUtString();
    default:
      if (value.GetType() != UT_TYPE_UTDATA && value.GetType() != UT_TYPE_NONE) return nullptr;
      return &value.GetUtData();
  }
}

// The tag in wanted matters only for row -1, where it must agree with T because the address comes
// back as void*. For cells, cellRef picks the typed accessor. An own value's address points into
// the record and must not be used after that key is removed.
template <typename T, typename CellRef>
static T* FieldRef(UtData& store, UtDict& record, uint32_t keyId, long row, uint32_t wanted, CellRef cellRef) {
  if (store.IsDynamicContainer(&record)) return nullptr;
  if (row == -1) return static_cast<T*>(OwnValueAddress(record, keyId, wanted));
  UtTable* table = UtDataTableOf(record);
  uint32_t column = 0;
  if (!table || !UtDataColumnOf(record, keyId, &column)) return nullptr;
  return cellRef(*table, uint32_t(row), column);
}

unsigned long* UtData::GetU32Ref(UtDict* record, uint32_t keyId, long row) {
  return FieldRef<unsigned long>(*this, *RecordOf(record), keyId, row, UT_TYPE_ULONG,
                                 [](UtTable& t, uint32_t r, uint32_t c) { return t.GetU32CellRef(r, c); });
}
// The tag is UT_TYPE_ULONG on purpose: UT_TYPE_SLONG has no case in OwnValueAddress and would fall
// to the store branch.
long* UtData::GetS32Ref(UtDict* record, uint32_t keyId, long row) {
  return FieldRef<long>(*this, *RecordOf(record), keyId, row, UT_TYPE_ULONG,
                        [](UtTable& t, uint32_t r, uint32_t c) { return t.GetS32CellRef(r, c); });
}
float* UtData::GetF32Ref(UtDict* record, uint32_t keyId, long row) {
  return FieldRef<float>(*this, *RecordOf(record), keyId, row, UT_TYPE_ULONG,
                         [](UtTable& t, uint32_t r, uint32_t c) { return t.GetF32CellRef(r, c); });
}
UtString* UtData::GetStringRef(UtDict* record, uint32_t keyId, long row) {
  return FieldRef<UtString>(*this, *RecordOf(record), keyId, row, UT_TYPE_STRING,
                            [](UtTable& t, uint32_t r, uint32_t c) { return t.GetStringCellRef(r, c); });
}
// UT_TYPE_UTDATA is the one tag that reaches the default branch of OwnValueAddress. Changes made
// through the returned store act on the field itself, without another SetValue.
UtData* UtData::GetDataRef(UtDict* record, uint32_t keyId, long row) {
  return FieldRef<UtData>(*this, *RecordOf(record), keyId, row, UT_TYPE_UTDATA,
                          [](UtTable& t, uint32_t r, uint32_t c) { return t.GetDataCellRef(r, c); });
}
