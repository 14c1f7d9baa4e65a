// Memory of the 3D library: the allocate and free hooks through which its
// records are made, and the tracked allocator with guard words and a leak
// report (selected by the memory-tracking flag of PR_Settings).
#pragma once
#include <cstdint>

typedef void* (*PR_AllocProc)(uint32_t size);
typedef void (*PR_FreeProc)(void* block);

// Until set, the runtime library's malloc and free.
void PR_SetMemoryFunctions(PR_AllocProc alloc, PR_FreeProc free);
void* PR_MemAlloc(uint32_t size);
void* PR_MemAllocZeroed(uint32_t size);
void  PR_MemFree(void* block);
// count zeroed records of T; null for none or when they cannot be had.
template <typename T> T* PR_AllocArray(uint32_t count) {
  return count && count <= UINT32_MAX / sizeof(T) ? static_cast<T*>(PR_MemAllocZeroed(count * uint32_t(sizeof(T))))
                                                  : nullptr;
}

// Tracked allocator. Blocks are zero-filled and 8-byte aligned; tracked
// blocks sit between two guard words that PR_free checks.
int   PR_InitializeMemory();
void* PR_malloc(uint32_t size, const char* file, int line);
void  PR_free(void* block, const char* file, int line);
int   PR_CheckAllMemory();       // number of tracked blocks with a damaged guard
int   PR_ReportMemoryLeaks();    // logs and frees what is left; the number of leaks
int   PR_DumpMemoryLog();        // appends the tracked blocks to "mem.log"; 0 when it cannot

struct PR_MemoryUsage {
  int initialised;
  int blocks;   // live tracked blocks
  int bytes;    // their sizes + 8 each
  int peak;     // the largest byte total seen
};
PR_MemoryUsage PR_GetMemoryUsage();
