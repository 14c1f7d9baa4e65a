// UtData rows: the rows of a static container's "__table", and the copy of
// one row's fields into a row of another record, key by key.
#include "UtData.h"

#include "UtVector3D.h"
#include "R0Debug.h"
#include "UtDataInternal.h"
#include "UtTable.h"
#include "UtTableArray.h"

uint32_t UtData::GetRowCount(UtDict* record) {
  UtTable* table = UtDataTableOf(*RecordOf(record));
  return table ? table->GetRowCount() : 0;
}

long UtData::AddRow(UtDict* record) {
  UtTable* table = UtDataTableOf(*RecordOf(record));
  return table ? long(table->AddRow()) : -1;
}

int UtData::DeleteRow(UtDict* record, long row) {
  UtTable* table = UtDataTableOf(*RecordOf(record));
  return table ? table->RemoveRow(uint32_t(row)) : -5;
}

// The field types a row copy carries; anything else ends the copy with -2.
// A destination row below 0 is refused with -6, as the setters refuse rows
// below -1: taken as unsigned, rows would be added up to it until the heap
// runs dry.
int UtData::CopyRecord(UtDict* record, long row, UtData& destination, UtDict* destinationRecord,
                       long destinationRow) {
  UtDict& source = *RecordOf(record);
  UtDict& target = *destination.RecordOf(destinationRecord);
  UtTable* sourceTable = UtDataTableOf(source);
  UtTable* targetTable = UtDataTableOf(target);
  if (!sourceTable || !targetTable) return -5;
  if (destinationRow < 0) return -6;
  UtDict* sourceSchema = UtDataSchemaOf(source);
  if (!sourceSchema) return 0;
  UtDict& targetSchema = UtDataSchemaFor(target);
  for (const auto& entry : *sourceSchema) {
    uint32_t keyId = entry.first;
    auto copy = [&]<typename T>() {
      return UtTable::CopyKeyedCell<T>(keyId, *sourceSchema, *sourceTable, uint32_t(row), targetSchema,
                                       *targetTable, uint32_t(destinationRow));
    };
    int result = 0;
    switch (GetValueType(&source, keyId)) {
      case UT_TYPE_ULONG: result = copy.operator()<unsigned long>(); break;
      case UT_TYPE_ULONG + 1: result = copy.operator()<UtTable::TypedArray<unsigned long>>(); break;
      case UT_TYPE_SLONG: result = copy.operator()<long>(); break;
      case UT_TYPE_FLOAT: result = copy.operator()<float>(); break;
      case UT_TYPE_STRING: result = copy.operator()<UtString>(); break;
      case UT_TYPE_VECTOR3D: result = copy.operator()<UtVector3D>(); break;
      case UT_TYPE_UTDATA: result = copy.operator()<UtData>(); break;
      default:
        R0DebugPrintf("UtData::CopyRecord() - unsupported field type\n");
        return -2;
    }
    if (result < 0) return result;
  }
  return 0;
}
