// R0Buffer: a byte buffer that grows in steps of 256 bytes and always stays
// in the heap it was created in.
#include "R0Memory.h"

#include <cstring>

R0Buffer* R0BufferCreate(uint32_t length) {
  R0Buffer* b = static_cast<R0Buffer*>(R0MemoryAllocZeroed(sizeof(R0Buffer)));
  if (!b) return nullptr;
  b->heap = R0MemoryGetHeapID();
  R0BufferSetLength(b, length);
  return b;
}

void R0BufferDelete(R0Buffer* buffer) {
  if (!buffer) return;
  R0MemoryFreeToHeap(buffer->data, buffer->heap);
  R0MemoryFreeToHeap(buffer, buffer->heap);
}

// A length within 256 of 2^32 has no capacity step above it: the rounded
// capacity would wrap to a tiny block under a huge length, so it is refused
// like a resize the heap cannot serve.
uint32_t R0BufferSetLength(R0Buffer* buffer, uint32_t length) {
  if (buffer->lockCount) return buffer->length;
  if (length >= buffer->capacity) {
    uint64_t capacity = (uint64_t(length) / 256 + 1) * 256;
    if (capacity > UINT32_MAX) return buffer->length;
    void* data = R0MemoryReallocInHeap(buffer->data, uint32_t(capacity), buffer->heap);
    if (!data) return buffer->length;
    buffer->data = static_cast<uint8_t*>(data);
    buffer->capacity = uint32_t(capacity);
  }
  buffer->length = length;
  return length;
}

uint32_t R0BufferGetLength(const R0Buffer* buffer) { return buffer ? buffer->length : 0; }
uint8_t* R0BufferGetData(R0Buffer* buffer) { return buffer ? buffer->data : nullptr; }
uint8_t* R0BufferGetPointer(R0Buffer* buffer, uint32_t offset) { return buffer->data + offset; }
void     R0BufferFill(R0Buffer* buffer, uint8_t value) { memset(buffer->data, value, buffer->length); }
void     R0BufferLock(R0Buffer* buffer) { buffer->lockCount++; }
void     R0BufferUnlock(R0Buffer* buffer) {
  if (buffer->lockCount) buffer->lockCount--;
}

uint32_t R0BufferAssign(R0Buffer* target, const void* bytes, uint32_t n) {
  uint32_t length = R0BufferSetLength(target, n);
  memcpy(target->data, bytes, length < n ? length : n);
  return length;
}

uint32_t R0BufferCopy(R0Buffer* target, const R0Buffer* source) {
  return R0BufferAssign(target, source->data, source->length);
}

R0Buffer* R0BufferDuplicate(const R0Buffer* source) {
  if (!source) return nullptr;
  R0Buffer* copy = R0BufferCreate(0);
  if (copy) R0BufferCopy(copy, source);
  return copy;
}
