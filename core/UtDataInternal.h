// Helpers shared by the UtData sources (not part of the store's API): the
// reserved keys, the parts of a static record, the links of containers and
// the file layer's current path while a store works in its folder.
#pragma once
#include "UtDict.h"
#include "UtString.h"

#include <cstdint>

class UtTable;

// "__name", "__parent", "__table" and "__schema", hashed once before the
// first store is made.
struct UtDataReservedKeys {
  uint32_t name, parent, table, schema;
};
const UtDataReservedKeys& UtDataKeys();
bool UtDataIsReservedKey(uint32_t keyId);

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

// The record that "__parent" links to; null for a root and for a link of
// another type.
UtDict* UtDataParentOf(UtDict& record);

// "__parent" (and "__name" when one is given) take the given values,
// whatever the keys held.
void UtDataLink(UtDict& record, const UtString* name, UtDict* parent);

// A container name must be one entry of its parent's folder: not empty,
// not "." nor holding "..", without separators, drive colons or control
// characters. True, with a trace, for a name that is not.
bool UtDataRefusesName(const UtString& name);

// A child container of parent: a dictionary holding "__name" and linked to
// parent by "__parent".
bool UtDataIsChildOf(UtDict& child, UtDict& parent);

// While one lives, the file layer's current path is the store's folder
// (location, path), which location 0x40000000 then names; the path it
// replaced comes back when it goes.
// Reads a dictionary file into record, replacing it only when the whole
// file was read: 0, or the file layer's code. The "__parent" links the file
// holds are numbers that point nowhere; the caller rebuilds them once the
// record is in its place.
int UtDataReadFile(uint32_t location, const UtString& path, UtDict& record);

class UtDataStoreFolder {
public:
  UtDataStoreFolder(uint32_t location, const UtString& path);
  ~UtDataStoreFolder();
  UtDataStoreFolder(const UtDataStoreFolder&) = delete;
  UtDataStoreFolder& operator=(const UtDataStoreFolder&) = delete;
  int Result() const { return m_result; }  // 0 when switched, else the file layer's code

private:
  uint32_t m_savedId;
  UtString m_savedPath;
  int m_result;
};
