// The generator framework as the content manager calls it: the entry that
// makes items for a generator type, the visiting orders kept in content
// records, and the symbol table's start and end. Stands in until the
// generator framework is on this branch: the declarations are the
// framework's own, the bodies the least that keeps their contract.
#pragma once
#include "CMActivity.h"
#include "R0Memory.h"

#include <cstdint>

class UtData;
class UtDict;

typedef long (*GenEntry)(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                         uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                         long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);

// The entry for a generator type, or null.
GenEntry GenFindEntry(uint32_t generatorType);

// A visiting order of count rows kept in a record: keys 0 .. count-1 hold
// the row numbers, CurrentIndex the position. Init is true when the order
// is new (or unique asked for a fresh start), false when an existing order
// is kept; Next moves on and starts again after the last.
bool ShuffledOrderInit(long count, UtData* data, UtDict* record, bool unique);
void ShuffledOrderNext(UtData* data, UtDict* record);
long ShuffledOrderCurrent(UtData* data, UtDict* record);

void GenSymbolsInit();
uint32_t GenSymbolsSetEncoding(uint32_t encoding);
void GenSymbolsCopy(UtDict* out);
void GenSymbolsFree();
