// Test helpers around the engine heaps: a scoped heap id, and a leak check
// that compares a heap's live block count before and after a piece of work.
#pragma once
#include "R0Memory.h"

class SqScopedHeapId {
public:
  explicit SqScopedHeapId(R0HeapID id) : m_saved(R0MemoryGetHeapID()) { R0MemorySetHeapID(id); }
  ~SqScopedHeapId() { R0MemorySetHeapID(m_saved); }
  SqScopedHeapId(const SqScopedHeapId&) = delete;
  SqScopedHeapId& operator=(const SqScopedHeapId&) = delete;

private:
  R0HeapID m_saved;
};

inline R0HeapStats SqHeapStats(R0HeapID heap) {
  R0HeapStats stats;
  R0MemoryGetHeapStats(heap, &stats);
  return stats;
}

// Runs work with the calling thread on a level heap of its own and answers
// how many blocks it left behind there. The heap is reset afterwards, so
// work that leaks does not disturb later tests; nothing the work allocates
// may outlive it.
template <typename Work>
uint32_t SqBlocksLeftBy(Work work, R0HeapID heap = R0_HEAP_LEVEL2) {
  R0MemoryResetHeap(heap);
  {
    SqScopedHeapId scoped(heap);
    work();
  }
  uint32_t left = SqHeapStats(heap).blocksInUse;
  R0MemoryResetHeap(heap);
  return left;
}
