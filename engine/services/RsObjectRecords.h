// Object records ("ObFm" entries): a 16-byte header, the creation data of
// the record's class and the handles of the resources the object uses;
// group member lists ("GrFm" entries); the record interface of each class;
// and the seven built-in records.
#pragma once
#include "RsFormRegistry.h"
#include "RsObjectData.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

struct RsObjectRecord {
  uint16_t objectClass;  // 0-10
  uint16_t word;         // the object's to read back
  uint16_t handleCount;
  uint16_t onDemandCount;
  uint32_t typeKey;     // key id of the type's name
  uint32_t conversion;  // RS_OBJECT_*; 0 in archives
};
static_assert(sizeof(RsObjectRecord) == 16);

enum : uint32_t { RS_OBJECT_HEADER_NATIVE = 0x1, RS_OBJECT_DATA_NATIVE = 0x2 };

// A resource an object record names; the address is filled at run time.
struct RsObjectHandle {
  RsFormType formType;
  uint32_t id;
  void* data;
};
static_assert(sizeof(RsObjectHandle) == 12);

class RsObjResInt {
public:
  explicit constexpr RsObjResInt(uint16_t objectClass) : m_class(objectClass) {}
  virtual void SetDefaults(void* data) const;
  virtual void SwapBytes(void* data, const UtEndian* converter) const;
  virtual RsObjectHandle* GetHandles(RsObjectRecord* record) const;
  virtual uint32_t GetRecordSize() const;
  virtual uint32_t GetDataSize() const;

private:
  uint16_t m_class;
};

// The record interface of a class 0-10, null above.
const RsObjResInt* RsGetObjResInt(uint32_t objectClass);

// The "ObFm" fix-up: nothing for a record already converted; -6 for a class
// above 10, -3 for a record whose data or handles do not fit its length
// bytes (nothing converted then).
int RsObFmSwap(void* record, const UtEndian* converter, uint32_t length);
// The "GrFm" fix-up: nothing for a list already converted; -3 for members
// beyond its length bytes, -3010 for creation data of an unknown class.
int RsGrFmSwap(void* list, const UtEndian* converter, uint32_t length);

constexpr uint32_t RS_BUILT_IN_OBJECT_COUNT = 7;
// A built-in record by index (0-6), null above; type keys are set by
// RsBuiltInObjectsInit.
RsObjectRecord* RsGetBuiltInObject(uint32_t index);
void RsBuiltInObjectsInit();
