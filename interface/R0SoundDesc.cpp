// Stands in until the sound layer exists: relocation of a description's
// offsets, checked against the bytes held. Its event table is not yet
// prepared as an animation controller.
#include "R0SoundDesc.h"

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
  if (relocateEvents) desc->eventTable = base + events;
  if (relocateData) desc->data = base + data;
  return true;
}
