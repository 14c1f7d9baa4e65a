// Engine memory: the three heaps (0 global, 1 and 2 the level heaps), the
// calling thread's heap id that picks one of them, and R0Buffer.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint8_t R0HeapID;

enum : R0HeapID { R0_HEAP_GLOBAL = 0, R0_HEAP_LEVEL1 = 1, R0_HEAP_LEVEL2 = 2, R0_HEAP_COUNT = 3 };

int      R0SystemMemoryInit();
void     R0MemorySetHeapID(R0HeapID id);
R0HeapID R0MemoryGetHeapID();
int      R0MemoryGetHeapIDCallback();
void     R0MemorySetHeapIDCallback(int id);
int      R0MemoryGetTlsSlot();  // the slot a thread publishes its own heap-id byte in

void* R0MemoryAllocFromHeap(uint32_t size, R0HeapID heap);
void* R0MemoryAllocZeroedFromHeap(uint32_t size, R0HeapID heap);
void* R0MemoryReallocInHeap(void* block, uint32_t size, R0HeapID heap);
void  R0MemoryFreeToHeap(void* block, R0HeapID heap);
void  R0MemoryResetHeap(R0HeapID heap);

void* R0MemoryAlloc(uint32_t size);
void* R0MemoryAllocZeroed(uint32_t size);
void* R0MemoryRealloc(void* block, uint32_t size);
void  R0MemoryFree(void* block);
void  R0MemoryZero(void* block, uint32_t size);

// Ends the program: a heap entered twice, a block that belongs to no heap or
// was freed twice, or a standard container that the heap cannot serve. The
// hook is the engine's memory error box, installed at its start-up; without
// one (the core alone, tools) or should it return, the process ends with
// exit code 1 and no box. Null takes the hook away again.
typedef void (*R0MemoryFatalHook)();
void R0MemorySetFatalHook(R0MemoryFatalHook hook);
[[noreturn]] void R0MemoryFatal();

// The allocator of the standard containers inside the engine's objects (the
// dictionary, table columns): blocks of the calling thread's heap, as the
// global operator new gives them. A container has no way to take a null
// block, so a request the heap cannot serve ends the program through the
// memory error path instead.
// Room for count elements of size bytes in a heap, for a container: one the
// heap cannot serve ends the program through the memory error path.
inline void* R0MemoryAllocForContainer(std::size_t count, std::size_t size, R0HeapID heap) {
  if (count > UINT32_MAX / size) R0MemoryFatal();
  void* block = R0MemoryAllocFromHeap(uint32_t(count * size), heap);
  if (!block) R0MemoryFatal();
  return block;
}

// Growing a standard container past its largest size throws a length
// error that nothing would catch: a count that large ends the program
// through the memory error path, as a request the heap cannot serve does.
template <typename Container> void R0MemoryCheckLength(const Container& container, std::size_t count) {
  if (count > container.max_size()) R0MemoryFatal();
}

template <typename T> struct R0MemoryAllocator {
  using value_type = T;
  R0MemoryAllocator() noexcept = default;
  template <typename U> R0MemoryAllocator(const R0MemoryAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    return static_cast<T*>(R0MemoryAllocForContainer(count, sizeof(T), R0MemoryGetHeapID()));
  }
  void deallocate(T* block, std::size_t) noexcept { R0MemoryFree(block); }
};
template <typename T, typename U>
bool operator==(const R0MemoryAllocator<T>&, const R0MemoryAllocator<U>&) noexcept {
  return true;
}

// Accounting of one heap, for diagnostics and leak checks.
struct R0HeapStats {
  uint32_t blocksInUse;    // blocks handed out and not yet freed
  uint32_t bytesInUse;     // their chunk bytes
  uint32_t systemBytes;    // bytes of the heap's segments
  uint32_t segmentCount;
};
void R0MemoryGetHeapStats(R0HeapID heap, R0HeapStats* stats);

// Which heap a block lives in, found by its address; -1 for none.
int R0MemoryFindHeap(const void* block);

// R0Buffer: a growable byte buffer that stays in the heap it was created in.
struct R0Buffer {
  uint8_t* data;
  uint32_t length;
  uint32_t capacity;
  uint32_t lockCount;
  R0HeapID heap;
};

R0Buffer* R0BufferCreate(uint32_t length);
void      R0BufferDelete(R0Buffer* buffer);
uint32_t  R0BufferSetLength(R0Buffer* buffer, uint32_t length);
uint32_t  R0BufferGetLength(const R0Buffer* buffer);
uint8_t*  R0BufferGetData(R0Buffer* buffer);
uint8_t*  R0BufferGetPointer(R0Buffer* buffer, uint32_t offset);
void      R0BufferFill(R0Buffer* buffer, uint8_t value);
void      R0BufferLock(R0Buffer* buffer);
void      R0BufferUnlock(R0Buffer* buffer);
uint32_t  R0BufferCopy(R0Buffer* target, const R0Buffer* source);
uint32_t  R0BufferAssign(R0Buffer* target, const void* bytes, uint32_t n);
R0Buffer* R0BufferDuplicate(const R0Buffer* source);
