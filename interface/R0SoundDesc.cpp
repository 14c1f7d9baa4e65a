// Relocation of a description's offsets, checked against the bytes held;
// the event table is a flat animation controller, prepared in place.
#include "R0SoundDesc.h"

#include "R0Anim.h"

// True when [offset, offset + size) lies behind the header and within length.
static bool Within(uintptr_t offset, uint32_t size, uint32_t length) {
  return offset >= sizeof(R0SoundDesc) && offset <= length && size <= length - offset;
}

bool R0SoundDescRelocate(R0SoundDesc* desc, uint32_t length) {
  if (!desc || length < sizeof(R0SoundDesc)) return false;
  uint8_t* base = reinterpret_cast<uint8_t*>(desc);
  uintptr_t events = reinterpret_cast<uintptr_t>(desc->eventTable), data = reinterpret_cast<uintptr_t>(desc->data);
  bool relocateEvents = desc->eventTableSize != 0;
  bool relocateData = desc->dataLength != 0 && desc->fileOffset == -1;
  if (relocateEvents && !Within(events, desc->eventTableSize, length)) return false;
  if (relocateData && !Within(data, desc->dataLength, length)) return false;
  if (relocateEvents && R0AnimRelocate(reinterpret_cast<R0Anim*>(base + events), desc->eventTableSize) != 0)
    return false;
  if (relocateEvents) desc->eventTable = base + events;
  if (relocateData) desc->data = base + data;
  return true;
}
