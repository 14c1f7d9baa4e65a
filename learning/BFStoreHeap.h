// The user store's heap: one heap id for the program (the calling thread's
// heap when a user database was last made) and one stack of the heap ids
// it replaced, so that the store's work lands in that heap however the
// calls nest.
#pragma once
#include "R0Memory.h"

void BFStoreHeapSetId(R0HeapID heap);
// Pushes the current heap id and makes the store's heap current.
void BFStoreHeapPush();
// Pops and makes the popped id current; an unmatched pop only traces.
void BFStoreHeapPop();

class BFStoreHeapScope {
public:
  BFStoreHeapScope() { BFStoreHeapPush(); }
  ~BFStoreHeapScope() { BFStoreHeapPop(); }
  BFStoreHeapScope(const BFStoreHeapScope&) = delete;
  BFStoreHeapScope& operator=(const BFStoreHeapScope&) = delete;
};
