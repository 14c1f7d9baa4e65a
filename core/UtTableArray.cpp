// The sixteen column classes, compiled once, and the column factory by tag
// for readers that learn a column's type from its data.
#include "UtTableArray.h"

// Instantiates the column class for eight element kinds and for arrays of each, matching the
// extern declarations in the header, and builds empty columns from a numeric tag. The factory
// first finds the kind, then lets the tag's lowest bit choose between plain and array.
template class UtTable::TypedArray<unsigned long>;
template class UtTable::TypedArray<long>;
template class UtTable::TypedArray<float>;
template class UtTable::TypedArray<UtString>;
template class UtTable::TypedArray<UtVector3D>;
template class UtTable::TypedArray<UtDict>;
template class UtTable::TypedArray<UtTable>;
template class UtTable::TypedArray<UtData>;
template class UtTable::TypedArray<UtTable::TypedArray<unsigned long>>;
template class UtTable::TypedArray<UtTable::TypedArray<long>>;
template class UtTable::TypedArray<UtTable::TypedArray<float>>;
template class UtTable::TypedArray<UtTable::TypedArray<UtString>>;
template class UtTable::TypedArray<UtTable::TypedArray<UtVector3D>>;
template class UtTable::TypedArray<UtTable::TypedArray<UtDict>>;
template class UtTable::TypedArray<UtTable::TypedArray<UtTable>>;
template class UtTable::TypedArray<UtTable::TypedArray<UtData>>;

template <typename T> static UtTable::Array* Create(uint32_t tag) {
  // An odd tag means an array of the kind, so each cell of that column is itself a TypedArray.
  if (tag % 2) return new UtTable::TypedArray<UtTable::TypedArray<T>>();
  return new UtTable::TypedArray<T>();
}

UtTable::Array* UtTableArrayCreate(uint32_t tag) {
  // Clearing the lowest bit maps a kind and its array form to one case: tags 4 and 5 both give 4.
  // Create still receives the full tag.
  switch (tag & ~1u) {
    case UT_TYPE_ULONG: return Create<unsigned long>(tag);
    case UT_TYPE_SLONG: return Create<long>(tag);
    case UT_TYPE_FLOAT: return Create<float>(tag);
    case UT_TYPE_STRING: return Create<UtString>(tag);
    case UT_TYPE_VECTOR3D: return Create<UtVector3D>(tag);
    case UT_TYPE_UTDICT: return Create<UtDict>(tag);
    case UT_TYPE_UTTABLE: return Create<UtTable>(tag);
    case UT_TYPE_UTDATA: return Create<UtData>(tag);
    default: return nullptr;
  }
}
