// The columns reader and the sixteen column readers. They read blocks that
// RsResCheckNative has passed, so every count and size is known to fit.
//
// Every element comes back as it was written: a dictionary or store element
// is emptied before its entries are read, and an element array takes exactly
// the stored elements and default, whatever copy of the column's default it
// started as.
#include "RsDictRes.h"
#include "RsResInternal.h"
#include "RsTableRes.h"
#include "UtTableArray.h"

#include <cstring>
#include <type_traits>

// Rebuilds a UtTable from the columns of a native-order block. RsTableResReadColumns walks the
// column blocks and has UtTableArrayCreate make a column for each tag; ReadColumnByTag then hands
// it to the reader for its element type. All sixteen readers end in ReadColumn, which takes the
// default and the elements one after another through ReadValue. For nested values ReadValue calls
// back into ReadColumn, RsTableResReadColumns or the dictionary entry reader. Within a column, the
// bytes each value reports as consumed are all that locates the next one, so a wrong count shifts
// everything after it.
template <typename T> using UtTableTyped = UtTable::TypedArray<T>;

// The bytes are copied rather than read through a cast pointer, so at may have any alignment. No
// byte order is changed here, so the block has to be in native order already.
static uint32_t Word(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  return value;
}

template <typename T> static uint32_t ReadColumn(const uint8_t* values, const RsTableArrayResHeader& header,
                                                 UtTableTyped<T>* column);

// Reads one value over `value`; the bytes consumed.
template <typename T> static uint32_t ReadValue(const uint8_t* at, T& value) {
  if constexpr (std::is_same_v<T, unsigned long> || std::is_same_v<T, long> || std::is_same_v<T, float>) {
    memcpy(&value, at, 4);
    return 4;
  } else if constexpr (std::is_same_v<T, UtString>) {
    uint32_t length = Word(at + 4);
    R0String* text = value.GetRecord();
    // Clearing comes first because a zero length skips the assignment below; without it, an
    // element that started as a copy of the default would keep that text.
    R0StringClear(text);
    if (length) R0StringAssign(text, at + 12, length, Word(at + 8));
    // The first word is the record's whole size, so the step also covers whatever follows the
    // text.
    return Word(at);
  } else if constexpr (std::is_same_v<T, UtVector3D>) {
    memcpy(&value, at, 12);
    return 12;
  } else if constexpr (std::is_same_v<T, UtDict>) {
    value.clear();
    return 4 + RsDictResReadEntries(at + 4, Word(at), &value);
  } else if constexpr (std::is_same_v<T, UtTable>) {
    return 4 + RsTableResReadColumns(at + 4, Word(at), &value);
  } else if constexpr (std::is_same_v<T, UtData>) {
    // The assignment replaces root, location and path but not the read-only flag. The fresh root
    // already holds its four reserved keys when the stored entries arrive.
    value = UtData();
    uint32_t consumed = 4 + RsDictResReadEntries(at + 4, Word(at), value.GetRecord());
    UtDataRelinkAfterRead(&value);
    return consumed;
  } else {
    // An array element carries its own 16-byte head. Only its flags and count steer the inner
    // read, because T already fixes the element reader. Two unsigned longs without a default
    // consume 16 + 2 * 4 = 24 bytes.
    RsTableArrayResHeader header;
    memcpy(&header, at, sizeof header);
    return sizeof header + ReadColumn(at + sizeof header, header, &value);
  }
}

// Fills column from the bytes after its head and returns how many it used, the head not counted.
// Three floats with a default use 4 + 3 * 4 = 16 bytes, so such a column's blockSize is 32.
template <typename T> static uint32_t ReadColumn(const uint8_t* values, const RsTableArrayResHeader& header,
                                                 UtTableTyped<T>* column) {
  const uint8_t* at = values;
  if (header.flags & RS_TABLE_ARRAY_HAS_DEFAULT) {
    T defaultValue{};
    at += ReadValue(at, defaultValue);
    column->SetDefault(defaultValue);
  } else {
    // Matters for element arrays, which may have started with a default copied from the outer
    // column although the stored array had none.
    column->ClearDefault();
  }
  column->Resize(header.elementCount);
  for (uint32_t i = 0; i < header.elementCount; ++i) at += ReadValue(at, (*column)[i]);
  return uint32_t(at - values);
}

// The named readers differ only in the T they give ReadColumn. values points just past the 16-byte
// head, of which header is a copy.
uint32_t RsTableArrayResReadU32(const uint8_t* values, const RsTableArrayResHeader* header,
                                UtTableTyped<unsigned long>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadS32(const uint8_t* values, const RsTableArrayResHeader* header,
                                UtTableTyped<long>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadF32(const uint8_t* values, const RsTableArrayResHeader* header,
                                UtTableTyped<float>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadString(const uint8_t* values, const RsTableArrayResHeader* header,
                                   UtTableTyped<UtString>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadVector(const uint8_t* values, const RsTableArrayResHeader* header,
                                   UtTableTyped<UtVector3D>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadDict(const uint8_t* values, const RsTableArrayResHeader* header,
                                 UtTableTyped<UtDict>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadTable(const uint8_t* values, const RsTableArrayResHeader* header,
                                  UtTableTyped<UtTable>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadData(const uint8_t* values, const RsTableArrayResHeader* header,
                                 UtTableTyped<UtData>* column) {
  return ReadColumn(values, *header, column);
}
// From here on each element is an array with a head of its own. Two elements holding one and two
// unsigned longs, without defaults, use (16 + 4) + (16 + 8) = 44 bytes.
uint32_t RsTableArrayResReadU32Arrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                      UtTableTyped<UtTableTyped<unsigned long>>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadS32Arrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                      UtTableTyped<UtTableTyped<long>>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadF32Arrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                      UtTableTyped<UtTableTyped<float>>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadStringArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                         UtTableTyped<UtTableTyped<UtString>>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadVectorArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                         UtTableTyped<UtTableTyped<UtVector3D>>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadDictArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                       UtTableTyped<UtTableTyped<UtDict>>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadTableArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                        UtTableTyped<UtTableTyped<UtTable>>* column) {
  return ReadColumn(values, *header, column);
}
uint32_t RsTableArrayResReadDataArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                       UtTableTyped<UtTableTyped<UtData>>* column) {
  return ReadColumn(values, *header, column);
}

// The column reader of a tag; the bytes consumed after the head.
static uint32_t ReadColumnByTag(const uint8_t* values, const RsTableArrayResHeader* h, UtTable::Array* c) {
  // The casts are unchecked, so c must have been created for this same h->type. The array form of
  // an element type has the tag one above it. The default branch serves arrays of UtData and
  // relies on the caller to pass only tags that UtTableArrayCreate accepted.
  switch (h->type) {
    case UT_TYPE_ULONG: return RsTableArrayResReadU32(values, h, static_cast<UtTableTyped<unsigned long>*>(c));
    case UT_TYPE_SLONG: return RsTableArrayResReadS32(values, h, static_cast<UtTableTyped<long>*>(c));
    case UT_TYPE_FLOAT: return RsTableArrayResReadF32(values, h, static_cast<UtTableTyped<float>*>(c));
    case UT_TYPE_STRING: return RsTableArrayResReadString(values, h, static_cast<UtTableTyped<UtString>*>(c));
    case UT_TYPE_VECTOR3D: return RsTableArrayResReadVector(values, h, static_cast<UtTableTyped<UtVector3D>*>(c));
    case UT_TYPE_UTDICT: return RsTableArrayResReadDict(values, h, static_cast<UtTableTyped<UtDict>*>(c));
    case UT_TYPE_UTTABLE: return RsTableArrayResReadTable(values, h, static_cast<UtTableTyped<UtTable>*>(c));
    case UT_TYPE_UTDATA: return RsTableArrayResReadData(values, h, static_cast<UtTableTyped<UtData>*>(c));
    case UT_TYPE_ULONG + 1:
      return RsTableArrayResReadU32Arrays(values, h, static_cast<UtTableTyped<UtTableTyped<unsigned long>>*>(c));
    case UT_TYPE_SLONG + 1:
      return RsTableArrayResReadS32Arrays(values, h, static_cast<UtTableTyped<UtTableTyped<long>>*>(c));
    case UT_TYPE_FLOAT + 1:
      return RsTableArrayResReadF32Arrays(values, h, static_cast<UtTableTyped<UtTableTyped<float>>*>(c));
    case UT_TYPE_STRING + 1:
      return RsTableArrayResReadStringArrays(values, h, static_cast<UtTableTyped<UtTableTyped<UtString>>*>(c));
    case UT_TYPE_VECTOR3D + 1:
      return RsTableArrayResReadVectorArrays(values, h, static_cast<UtTableTyped<UtTableTyped<UtVector3D>>*>(c));
    case UT_TYPE_UTDICT + 1:
      return RsTableArrayResReadDictArrays(values, h, static_cast<UtTableTyped<UtTableTyped<UtDict>>*>(c));
    case UT_TYPE_UTTABLE + 1:
      return RsTableArrayResReadTableArrays(values, h, static_cast<UtTableTyped<UtTableTyped<UtTable>>*>(c));
    default:
      return RsTableArrayResReadDataArrays(values, h, static_cast<UtTableTyped<UtTableTyped<UtData>>*>(c));
  }
}

// A column of a tag no column class has, or one there is no memory for, is
// stepped over with its key. The check has made every kept column's element
// count the same, so the first one's is the row count.
uint32_t RsTableResReadColumns(const uint8_t* columns, uint32_t count, UtTable* table) {
  if (table->GetColumnCount()) table->Clear();
  if (count == 0) return 0;
  table->ReserveColumns(count);
  const uint8_t* at = columns;
  bool haveRows = false;
  uint32_t rows = 0;
  for (uint32_t i = 0; i < count; ++i) {
    RsTableArrayResHeader header;
    memcpy(&header, at, sizeof header);
    // The key's four bytes follow the block and are not part of blockSize. Three unsigned longs
    // without a default make blockSize 16 + 12 = 28, so the key is at 28 and the next head at 32.
    const uint8_t* next = at + header.blockSize + 4;
    UtTable::Array* column = UtTableArrayCreate(header.type);
    if (column && table->AppendColumn(column, Word(at + header.blockSize)) >= 0) {
      ReadColumnByTag(at + sizeof header, &header, column);
      if (!haveRows) rows = header.elementCount;
      haveRows = true;
    }
    at = next;
  }
  if (haveRows) table->SetRowCount(rows);
  // Skipped columns and their keys are included, which ReadValue needs to step past a nested
  // table.
  return uint32_t(at - columns);
}
