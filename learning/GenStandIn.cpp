// Stands in for the generator framework until it is on this branch: no
// generator type has an entry, orders are walked in row order, and there
// is no symbol table.
#include "GenStandIn.h"

#include "CMRecordField.h"
#include "TallyAtoms.h"
#include "UtData.h"

GenEntry GenFindEntry(uint32_t) { return nullptr; }

static long Position(UtData* data, UtDict* record) {
  UtVariant value;
  data->GetValue(record, ATOM_CurrentIndex, value, -1);
  return value.GetType() == UT_TYPE_SLONG ? value.GetS32() : -1;
}

bool ShuffledOrderInit(long count, UtData* data, UtDict* record, bool unique) {
  if (count <= 0) return false;
  if (Position(data, record) >= 0 && !unique) return false;
  for (long i = 0; i < count; ++i) data->SetValue(record, uint32_t(i), UtVariant((unsigned long)i), -1);
  data->SetValue(record, ATOM_CurrentIndex, UtVariant(0l), -1);
  return true;
}

void ShuffledOrderNext(UtData* data, UtDict* record) {
  long next = Position(data, record) + 1;
  if (!data->HasKey(record, uint32_t(next))) next = 0;
  data->SetValue(record, ATOM_CurrentIndex, UtVariant(next), -1);
}

long ShuffledOrderCurrent(UtData* data, UtDict* record) {
  long position = Position(data, record);
  unsigned long row = 0;
  if (position < 0 || !CMGetU32Field(data, record, uint32_t(position), -1, &row)) return 0;
  return long(row);
}

void GenSymbolsInit() {}
uint32_t GenSymbolsSetEncoding(uint32_t encoding) { return encoding; }
void GenSymbolsCopy(UtDict*) {}
void GenSymbolsFree() {}
