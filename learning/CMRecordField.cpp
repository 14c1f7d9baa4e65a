// Typed record fields and containers found by prefix.
#include "CMRecordField.h"

#include "UtData.h"
#include "UtString.h"

// Gives typed access to fields of a UtData store and finds child containers by the start of their
// name. The setters wrap the value in a UtVariant and hand back the store's own result, so a
// caller must check it for a negative value. Reads test the stored type before they touch the
// value, and the prefix search walks a store iterator that it has to release itself.
int CMSetU32Field(UtData* data, UtDict* record, uint32_t keyId, unsigned long value, long row) {
  return data->SetValue(record, keyId, UtVariant(value), row);
}

int CMSetS32Field(UtData* data, UtDict* record, uint32_t keyId, long value, long row) {
  return data->SetValue(record, keyId, UtVariant(value), row);
}

int CMSetStringField(UtData* data, UtDict* record, uint32_t keyId, const UtString& value, long row) {
  return data->SetValue(record, keyId, UtVariant(value), row);
}

int CMSetDataField(UtData* data, UtDict* record, uint32_t keyId, const UtData& value, long row) {
  return data->SetValue(record, keyId, UtVariant(value), row);
}

// On false, out is left as it was, so callers set their variable first if they go on without
// checking. A value of another type counts as no value and is not converted.
bool CMGetU32Field(UtData* data, UtDict* record, uint32_t keyId, long row, unsigned long* out) {
  if (data->GetValueType(record, keyId) != UT_TYPE_ULONG) return false;
  const unsigned long* value = data->GetU32Ref(record, keyId, row);
  if (!value) return false;
  *out = *value;
  return true;
}

unsigned long CMU32FieldOrZero(UtData* data, UtDict* record, uint32_t keyId, long row) {
  unsigned long value = 0;
  return CMGetU32Field(data, record, keyId, row, &value) ? value : 0;
}

UtString CMDecimalName(unsigned long value) {
  UtString text;
  text.AssignULong(value);
  return text;
}

// Finding the first underscore exactly at the prefix length keeps ids apart: prefix "12" takes
// "12_intro" but not "123_intro", whose underscore is at 3. A prefix that holds an underscore
// itself can therefore match nothing.
static bool NameFits(UtString& name, const UtString& prefix, const UtString* text) {
  UtString underscore("_", R0_STRING_ANSI), pattern(prefix);
  uint32_t length = prefix.GetLength();
  if (R0StringFind(name.GetRecord(), 0, underscore.GetRecord(), 0) != int32_t(length)) return false;
  if (R0StringCompareRange(name.GetRecord(), 0, pattern.GetRecord(), 0, uint16_t(length), 1) != 0) return false;
  if (!text) return true;
  UtString wanted(*text);
  return R0StringFind(name.GetRecord(), 0, wanted.GetRecord(), 1) >= 0;
}

UtDict* CMFindContainerByPrefix(UtData* data, UtDict* record, const UtString& prefix, bool dynamic,
                                const UtString* text) {
  // NameFits narrows the length to 16 bits. Without this limit a prefix of 65538 characters would
  // be compared over 2.
  if (prefix.GetLength() > 0xFFFF) return nullptr;
  UtData::UtContainerIterator* children = data->CreateIterator(record);
  if (!children) return nullptr;
  UtDict* found = nullptr;
  for (children->First(); !found && !children->IsDone(); children->Next()) {
    UtString name;
    if (!NameFits(children->GetName(name), prefix, text)) continue;
    UtDict* child = children->GetContainer();
    // A fitting name of the wrong kind does not end the search, so a static and a dynamic child
    // may share a prefix.
    if (child && data->IsDynamicContainer(child) == dynamic) found = child;
  }
  data->ReleaseIterator(children);
  return found;
}
