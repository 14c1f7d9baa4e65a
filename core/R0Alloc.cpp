// The program's global allocation operators: every object lands in the heap
// of the calling thread's heap id. Failure yields null; nothing throws.
#include "R0Memory.h"

#include <cstddef>
#include <new>

void* operator new(std::size_t size) { return R0MemoryAlloc(uint32_t(size)); }
void* operator new[](std::size_t size) { return R0MemoryAlloc(uint32_t(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return R0MemoryAlloc(uint32_t(size)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return R0MemoryAlloc(uint32_t(size)); }

void operator delete(void* p) noexcept { if (p) R0MemoryFree(p); }
void operator delete[](void* p) noexcept { if (p) R0MemoryFree(p); }
void operator delete(void* p, std::size_t) noexcept { if (p) R0MemoryFree(p); }
void operator delete[](void* p, std::size_t) noexcept { if (p) R0MemoryFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { if (p) R0MemoryFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { if (p) R0MemoryFree(p); }
