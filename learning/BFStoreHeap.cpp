// The user store's heap switch.
#include "BFStoreHeap.h"

#include "R0Debug.h"

static R0HeapID s_heap;
static R0HeapID s_stack[64];
static uint32_t s_depth;

void BFStoreHeapSetId(R0HeapID heap) { s_heap = heap; }

void BFStoreHeapPush() {
  R0HeapID current = R0MemoryGetHeapID();
  // Deeper nesting than the stack holds still switches; its pops then
  // find the ids of the outer calls, as the heap already is.
  if (s_depth < sizeof s_stack) s_stack[s_depth] = current;
  ++s_depth;
  if (current != s_heap) R0MemorySetHeapID(s_heap);
}

void BFStoreHeapPop() {
  if (s_depth == 0) {
    R0DebugPrintf("*BFUserDatabase - BUG: memory pool could not be reset; unmatched memory pool set/reset!\n");
    return;
  }
  --s_depth;
  if (s_depth >= sizeof s_stack) return;
  R0HeapID saved = s_stack[s_depth];
  if (saved != R0MemoryGetHeapID()) R0MemorySetHeapID(saved);
}
