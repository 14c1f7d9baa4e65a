// The creation data of the world-object classes as object records, instance
// data and interface items carry it, and the instance header that names
// the record an object is made from.
#pragma once
#include "UtEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct RsInstanceHeader {
  uint32_t resourceId;  // the "ObFm" id to create from
  uint16_t dataClass;   // class of the creation data that may follow
  uint16_t flags;       // RS_INSTANCE_*
  uint32_t instanceId;
  uint32_t idKey;
  uint32_t parentId;
  uint32_t boneId;
  float splinePosition;
};
static_assert(sizeof(RsInstanceHeader) == 28 && offsetof(RsInstanceHeader, instanceId) == 8);

enum : uint16_t {
  RS_INSTANCE_ATTACH = 0x1,
  RS_INSTANCE_HAS_DATA = 0x2,
  RS_INSTANCE_BONE = 0x4,
  RS_INSTANCE_SPLINE = 0x8,
};

constexpr uint32_t RS_OBJECT_CLASS_COUNT = 11;

// Bytes of a class's creation data; 0 for a class above 10.
uint32_t RsObjectDataSize(uint32_t objectClass);
// Converts a class's creation data in place: 0, or -3010 for an unknown class.
int RsObjectDataSwap(uint32_t objectClass, void* data, const UtEndian* converter);
void RsInstanceHeaderSwap(RsInstanceHeader* header, const UtEndian* converter);

// A number of archive data read through its converter into a copy, for
// checking sizes before anything is converted in place.
inline uint32_t RsPeek32(const void* at, const UtEndian* converter) {
  uint32_t value;
  memcpy(&value, at, 4);
  return converter->Swap32(value);
}

inline uint16_t RsPeek16(const void* at, const UtEndian* converter) {
  uint16_t value;
  memcpy(&value, at, 2);
  return converter->Reverses() ? __builtin_bswap16(value) : value;
}
