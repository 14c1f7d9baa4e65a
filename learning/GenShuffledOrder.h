// Shuffled visiting orders kept in a record of the content store, so that
// groups, generator rows and lists are walked without repetition from one
// request to the next: keys 0 .. n-1 hold a permutation of the row numbers
// and CurrentIndex the position reached.
#pragma once
#include <cstdint>

class UtData;
class UtDict;

// True when the order is new or was re-arranged (unique); false when an
// existing order is kept, and then the caller steps it once. A count of 0
// or less makes no order.
bool ShuffledOrderInit(long count, UtData* data, UtDict* record, bool unique);
void ShuffledOrderNext(UtData* data, UtDict* record);
// The row number at the current position; 0 without an order.
long ShuffledOrderCurrent(UtData* data, UtDict* record);
