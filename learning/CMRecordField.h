// Typed writes into UtData records, and the search for a child container
// named by a prefix. A field is (store, record or null for the root, key id,
// row): row -1 is the record's own key, row n >= 0 cell n of its table in
// the column that its schema names for the key, added on first write.
#pragma once
#include "UtString.h"

#include <cstdint>

class UtData;
class UtDict;

// 0, or the write's negative result.
int CMSetU32Field(UtData* data, UtDict* record, uint32_t keyId, unsigned long value, long row);
int CMSetS32Field(UtData* data, UtDict* record, uint32_t keyId, long value, long row);
int CMSetStringField(UtData* data, UtDict* record, uint32_t keyId, const UtString& value, long row);
int CMSetDataField(UtData* data, UtDict* record, uint32_t keyId, const UtData& value, long row);

// Reads an unsigned field: true and the value when the field holds one.
bool CMGetU32Field(UtData* data, UtDict* record, uint32_t keyId, long row, unsigned long* out);
// The unsigned field, or 0 when it holds none.
unsigned long CMU32FieldOrZero(UtData* data, UtDict* record, uint32_t keyId, long row);

// A number as the decimal text that names its container ("12").
UtString CMDecimalName(unsigned long value);

// The first child container of record, in the store's order, named prefix
// + "_" + more (the prefix compared without letter case, its length being
// the first "_"), dynamic or static as asked, and holding text (any case)
// when one is given; null when none.
UtDict* CMFindContainerByPrefix(UtData* data, UtDict* record, const UtString& prefix, bool dynamic,
                                const UtString* text);
