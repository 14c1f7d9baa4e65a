// Creation data by class. Each class's data begins with its parent's; the
// fields are described once as a string of field codes, parent first:
// h a 16-bit value, w a 32-bit value, f a float, and y and x two and four
// bytes that stay as they are.
#include "RsObjectData.h"

#include "UtEndian.h"

#include <cstring>

#define RS_BASE "hhwwwww"
#define RS_POSITION RS_BASE "ffffffffffwwhy"
#define RS_DRAW RS_POSITION "ww"

static const char* const kLayouts[RS_OBJECT_CLASS_COUNT] = {
    RS_BASE,                                   // 0 base, 24
    RS_POSITION,                               // 1 position, 76
    RS_DRAW,                                   // 2 draw, 84
    RS_DRAW "wfhyf" "wfhyf",                   // 3 animated, 116
    RS_POSITION "wwwww" "ffff" "x" "ffffffffff",  // 4 camera, 156
    RS_POSITION "w" "ffffffff",                // 5 light, 112
    RS_DRAW "ffff" "x",                        // 6 world, 104
    RS_DRAW "fw",                              // 7 sphere, 92
    RS_POSITION "w",                           // 8 emitter, 80
    RS_POSITION "x",                           // 9 spline, 80
    RS_POSITION "x",                           // 10 group, 80
};

static uint32_t fieldSize(char code) { return code == 'h' || code == 'y' ? 2 : 4; }

uint32_t RsObjectDataSize(uint32_t objectClass) {
  if (objectClass >= RS_OBJECT_CLASS_COUNT) return 0;
  uint32_t size = 0;
  for (const char* code = kLayouts[objectClass]; *code; ++code) size += fieldSize(*code);
  return size;
}

int RsObjectDataSwap(uint32_t objectClass, void* data, const UtEndian* converter) {
  if (objectClass >= RS_OBJECT_CLASS_COUNT) return -3010;
  uint8_t* at = static_cast<uint8_t*>(data);
  for (const char* code = kLayouts[objectClass]; *code; at += fieldSize(*code++)) {
    if (*code == 'h') converter->ConvertUInt16(reinterpret_cast<uint16_t*>(at));
    else if (*code == 'w') converter->ConvertUInt32(reinterpret_cast<uint32_t*>(at));
    else if (*code == 'f') converter->ConvertFloat(reinterpret_cast<float*>(at));
  }
  return 0;
}

// A level holds thousands of headers: they are swapped inline, not a call
// per field.
void RsInstanceHeaderSwap(RsInstanceHeader* header, const UtEndian* converter) {
  if (!converter->Reverses()) return;
  header->resourceId = __builtin_bswap32(header->resourceId);
  header->dataClass = __builtin_bswap16(header->dataClass);
  header->flags = __builtin_bswap16(header->flags);
  header->instanceId = __builtin_bswap32(header->instanceId);
  header->idKey = __builtin_bswap32(header->idKey);
  header->parentId = __builtin_bswap32(header->parentId);
  header->boneId = __builtin_bswap32(header->boneId);
  uint32_t bits;
  memcpy(&bits, &header->splinePosition, 4);
  bits = __builtin_bswap32(bits);
  memcpy(&header->splinePosition, &bits, 4);
}
