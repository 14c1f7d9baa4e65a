// Heap ids and the guarded entry points of the three engine heaps.
#include "R0Memory.h"
#include "R0MemoryHeap.h"

#include <cstring>
#include <windows.h>

static int32_t  s_tlsSlot = -1;  // where a thread may publish a heap-id byte of its own
static R0HeapID s_fallbackHeapId = 0;
static R0MemoryFatalHook s_fatalHook = nullptr;

void R0MemorySetFatalHook(R0MemoryFatalHook hook) { s_fatalHook = hook; }

// The heap may be broken here: nothing runs on the way out but the hook.
void R0MemoryFatal() {
  if (s_fatalHook) s_fatalHook();
  ExitProcess(1);
}

// Every heap operation holds the heap's re-entry counter; a second holder
// means two operations overlap, and the program stops before the heap breaks.
namespace {
class HeapGuard {
public:
  explicit HeapGuard(R0Heap* heap) : m_heap(heap) {
    if (++m_heap->segments.reentry > 1) R0MemoryFatal();
  }
  ~HeapGuard() { --m_heap->segments.reentry; }
  HeapGuard(const HeapGuard&) = delete;
  HeapGuard& operator=(const HeapGuard&) = delete;

private:
  R0Heap* m_heap;
};

R0HeapID* publishedByte() {
  if (s_tlsSlot < 0) return nullptr;
  DWORD lastError = GetLastError();  // the slot lookup must not disturb the caller's error
  R0HeapID* p = static_cast<R0HeapID*>(TlsGetValue(DWORD(s_tlsSlot)));
  SetLastError(lastError);
  return p;
}

// A block is freed or resized in the heap its address belongs to, whatever
// the caller's heap id says: a mismatch must not corrupt another heap.
R0Heap* ownerOf(const void* block) {
  int owner = R0HeapOwnerOf(block);
  if (owner < 0) R0MemoryFatal();
  return R0HeapGet(owner);
}
}  // namespace

int R0SystemMemoryInit() {
  if (s_tlsSlot < 0) {
    DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) return -1;
    s_tlsSlot = int32_t(slot);
  }
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  return 0;
}

int R0MemoryGetTlsSlot() { return s_tlsSlot; }

void R0MemorySetHeapID(R0HeapID id) {
  if (id >= R0_HEAP_COUNT) return;
  if (R0HeapID* own = publishedByte()) *own = id;
  else s_fallbackHeapId = id;
}

R0HeapID R0MemoryGetHeapID() {
  const R0HeapID* own = publishedByte();
  return own ? *own : s_fallbackHeapId;
}

int  R0MemoryGetHeapIDCallback() { return R0MemoryGetHeapID(); }
void R0MemorySetHeapIDCallback(int id) { R0MemorySetHeapID(R0HeapID(id)); }

void* R0MemoryAllocFromHeap(uint32_t size, R0HeapID heap) {
  if (heap >= R0_HEAP_COUNT) return nullptr;
  R0Heap* h = R0HeapGet(heap);
  HeapGuard guard(h);
  return R0HeapAlloc(h, size);
}

void* R0MemoryAllocZeroedFromHeap(uint32_t size, R0HeapID heap) {
  void* p = R0MemoryAllocFromHeap(size, heap);
  if (p) memset(p, 0, R0HeapUsableSize(p));
  return p;
}

void* R0MemoryReallocInHeap(void* block, uint32_t size, R0HeapID heap) {
  if (!block) return R0MemoryAllocFromHeap(size, heap);
  R0Heap* h = ownerOf(block);
  HeapGuard guard(h);
  return R0HeapRealloc(h, block, size);
}

void R0MemoryFreeToHeap(void* block, R0HeapID) {
  if (!block) return;
  R0Heap* h = ownerOf(block);
  HeapGuard guard(h);
  R0HeapFree(h, block);
}

void R0MemoryResetHeap(R0HeapID heap) {
  if (heap >= R0_HEAP_COUNT) return;
  R0Heap* h = R0HeapGet(heap);
  HeapGuard guard(h);
  R0HeapReset(h);
}

void* R0MemoryAlloc(uint32_t size) { return R0MemoryAllocFromHeap(size, R0MemoryGetHeapID()); }
void* R0MemoryAllocZeroed(uint32_t size) { return R0MemoryAllocZeroedFromHeap(size, R0MemoryGetHeapID()); }
void* R0MemoryRealloc(void* block, uint32_t size) { return R0MemoryReallocInHeap(block, size, R0MemoryGetHeapID()); }
void  R0MemoryFree(void* block) { R0MemoryFreeToHeap(block, R0MemoryGetHeapID()); }
void  R0MemoryZero(void* block, uint32_t size) { memset(block, 0, size); }

int R0MemoryFindHeap(const void* block) { return block ? R0HeapOwnerOf(block) : -1; }

void R0MemoryGetHeapStats(R0HeapID heap, R0HeapStats* stats) {
  *stats = {};
  if (heap >= R0_HEAP_COUNT) return;
  const R0Heap* h = R0HeapGet(heap);
  stats->blocksInUse = h->state.blocksInUse;
  stats->bytesInUse = h->state.bytesInUse;
  stats->systemBytes = h->state.systemBytes;
  stats->segmentCount = h->segments.count;
}
