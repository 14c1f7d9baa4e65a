// Helpers shared by the UtData sources (not part of the store's API): the
// reserved keys and the parts of a static record.
#pragma once
#include "UtDict.h"

#include <cstdint>

class UtTable;

// "__name", "__parent", "__table" and "__schema", hashed once before the
// first store is made.
struct UtDataReservedKeys {
  uint32_t name, parent, table, schema;
};
const UtDataReservedKeys& UtDataKeys();

// The record's "__table", null for a dynamic record (and for a "__table"
// that holds something other than a table, which has no rows to offer).
UtTable* UtDataTableOf(UtDict& record);

// The record's "__schema", null when it has none; the creating form makes
// an empty one.
UtDict* UtDataSchemaOf(UtDict& record);
UtDict& UtDataSchemaFor(UtDict& record);

// The column that "__schema" maps keyId to, read as UT_TYPE_ULONG (an empty
// value becomes 0, another type traces and reads 0); false when the schema
// lacks the key.
bool UtDataColumnOf(UtDict& record, uint32_t keyId, uint32_t* column);

// Points the "__parent" link of every linked record below record at the
// record that holds it, so that a copied tree links only into itself.
void UtDataRelinkChildren(UtDict& record);

// Takes a record copied out of its tree off its parent: a root of its own.
void UtDataUnlink(UtDict& record);
