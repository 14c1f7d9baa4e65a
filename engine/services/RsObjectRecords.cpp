// Object records, group member lists, the per-class record interfaces and
// the built-in records. Records come from archives: a record or list is
// checked against its length, reading its numbers through the converter
// into copies, before anything in it is converted.
#include "RsObjectRecords.h"

#include "R0Hash.h"
#include "RsChunk.h"
#include "UtEndian.h"

#include <cstring>
#include <initializer_list>

// The put helpers store a value in the machine's own byte order at a byte offset into the creation
// data. Copying the bytes asks no alignment of the block.
static void put16(uint8_t* data, uint32_t at, uint16_t value) { memcpy(data + at, &value, 2); }
static void put32(uint8_t* data, uint32_t at, uint32_t value) { memcpy(data + at, &value, 4); }
static void putFloat(uint8_t* data, uint32_t at, float value) { memcpy(data + at, &value, 4); }

// Defaults, parent first, each class on top of its parent's.
static void baseDefaults(uint8_t* d) {
  put16(d, 0, 32);
  put16(d, 2, 4);
  // Four words, at 8, 12, 16 and 20, start with all bits set.
  for (uint32_t at = 8; at <= 20; at += 4) put32(d, at, 0xFFFFFFFF);
}

static void positionDefaults(uint8_t* d) {
  baseDefaults(d);
  putFloat(d, 36, 1);
  for (uint32_t at = 52; at < 64; at += 4) putFloat(d, at, 1);
  put32(d, 64, 0xFFFFFFFF);
  put32(d, 68, 0xFFFFFFFF);
}

static void drawDefaults(uint8_t* d) {
  positionDefaults(d);
  put32(d, 76, 1);
  put32(d, 80, 0xFFFFFFFF);
}

// The block must hold GetDataSize() bytes. It is cleared first, so a field that no case writes
// ends up zero.
void RsObjResInt::SetDefaults(void* data) const {
  uint8_t* d = static_cast<uint8_t*>(data);
  memset(d, 0, GetDataSize());
  switch (m_class) {
  case 0: baseDefaults(d); break;
  case 1: case 8: case 9: case 10: positionDefaults(d); break;
  case 2: case 7: drawDefaults(d); break;
  case 3:
    drawDefaults(d);
    // Two groups of the same layout, 16 bytes apart: all bits set at 84 and 100, and 1.0 at 96 and
    // 112.
    for (uint32_t at : {84u, 100u}) {
      put32(d, at, 0xFFFFFFFF);
      putFloat(d, at + 12, 1);
    }
    break;
  case 4:
    positionDefaults(d);
    // Replaces the 4 that baseDefaults stored here, so it has to follow the parent's defaults.
    put16(d, 2, 0);
    put32(d, 76, 0xFFFFFFFF);
    d[112] = 1;
    break;
  case 5:
    positionDefaults(d);
    put16(d, 2, 1);
    break;
  case 6:
    drawDefaults(d);
    put16(d, 0, 33);
    put16(d, 2, 2);
    break;
  }
}

void RsObjResInt::SwapBytes(void* data, const UtEndian* converter) const { RsObjectDataSwap(m_class, data, converter); }

// The handles begin directly behind the creation data, and that offset depends on the class alone.
// A record without handles gives null, not the address of its end.
RsObjectHandle* RsObjResInt::GetHandles(RsObjectRecord* record) const {
  if (record->handleCount == 0) return nullptr;
  return reinterpret_cast<RsObjectHandle*>(reinterpret_cast<uint8_t*>(record) + GetRecordSize());
}

uint32_t RsObjResInt::GetRecordSize() const { return uint32_t(sizeof(RsObjectRecord)) + GetDataSize(); }
uint32_t RsObjResInt::GetDataSize() const { return RsObjectDataSize(m_class); }

// RsGetObjResInt indexes this table by class number, so each element's position must equal its
// argument.
static constexpr RsObjResInt kObjResInts[RS_OBJECT_CLASS_COUNT] = {
    RsObjResInt(0), RsObjResInt(1), RsObjResInt(2), RsObjResInt(3), RsObjResInt(4),  RsObjResInt(5),
    RsObjResInt(6), RsObjResInt(7), RsObjResInt(8), RsObjResInt(9), RsObjResInt(10),
};

const RsObjResInt* RsGetObjResInt(uint32_t objectClass) {
  return objectClass < RS_OBJECT_CLASS_COUNT ? &kObjResInts[objectClass] : nullptr;
}

int RsObFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < sizeof(RsObjectRecord)) return -3;
  RsObjectRecord* record = static_cast<RsObjectRecord*>(entry);
  // The flag is tested before anything is read through the converter: a native record would have
  // its class and counts swapped back. Archives hold 0 here, which reads the same in either byte
  // order.
  if (record->conversion & RS_OBJECT_HEADER_NATIVE) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(entry);
  const RsObjResInt* objInt = RsGetObjResInt(RsPeek16(bytes, converter));
  if (!objInt) return -6;
  // Header, creation data and 12 bytes for each handle: two handles need 24 bytes beyond
  // GetRecordSize().
  uint64_t size = objInt->GetRecordSize() + uint64_t(sizeof(RsObjectHandle)) * RsPeek16(bytes + 4, converter);
  if (size > length) return -3;

  // Nothing below can refuse the record, so it is never left half converted.
  converter->ConvertUInt16(&record->objectClass);
  converter->ConvertUInt16(&record->word);
  converter->ConvertUInt16(&record->handleCount);
  converter->ConvertUInt16(&record->onDemandCount);
  converter->ConvertUInt32(&record->typeKey);
  record->conversion |= RS_OBJECT_HEADER_NATIVE;
  objInt->SwapBytes(record + 1, converter);
  // The loop needs the native handleCount, so the header has to be converted by now.
  RsObjectHandle* handles = objInt->GetHandles(record);
  for (uint32_t i = 0; i < record->handleCount; ++i) {
    // The form type is built from its bytes in stored order and does not go through the converter.
    handles[i].formType = RsCodeFromBytes(reinterpret_cast<const uint8_t*>(&handles[i].formType));
    converter->ConvertUInt32(&handles[i].id);
    // The archive's value is no address, so it is cleared until a lookup fills it.
    handles[i].data = nullptr;
  }
  record->conversion |= RS_OBJECT_DATA_NATIVE;
  return 0;
}

enum : uint32_t { GROUP_COUNT_NATIVE = 0x1, GROUP_MEMBERS_NATIVE = 0x6 };

// A list is a 12-byte head, with the count at 0 and the flags at 4, then the members, each a
// header with creation data behind it if its flags say so. The first pass only measures; the
// second converts.
int RsGrFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < 12) return -3;
  uint8_t* list = static_cast<uint8_t*>(entry);
  uint32_t flags;
  memcpy(&flags, list + 4, 4);
  if (flags & GROUP_COUNT_NATIVE) return 0;
  uint32_t count = RsPeek32(list, converter);
  uint64_t at = 12;
  for (uint32_t i = 0; i < count; ++i) {
    // Each size is checked before it is added, so at never passes length and the subtraction
    // cannot wrap. With length 12 and count 1, nothing is left for a header and the result is -3.
    if (length - at < sizeof(RsInstanceHeader)) return -3;
    const uint8_t* member = list + at;
    at += sizeof(RsInstanceHeader);
    if (RsPeek16(member + offsetof(RsInstanceHeader, flags), converter) & RS_INSTANCE_HAS_DATA) {
      uint32_t size = RsObjectDataSize(RsPeek16(member + offsetof(RsInstanceHeader, dataClass), converter));
      // Without a size the next member could not be found, so the list is refused.
      if (size == 0) return -3010;
      if (length - at < size) return -3;
      at += size;
    }
  }

  converter->ConvertUInt32(reinterpret_cast<uint32_t*>(list));
  flags |= GROUP_COUNT_NATIVE;
  for (uint32_t i = 0, offset = 12; i < count; ++i) {
    RsInstanceHeader* member = reinterpret_cast<RsInstanceHeader*>(list + offset);
    // The header goes first, because the flags and class read below must be native.
    RsInstanceHeaderSwap(member, converter);
    offset += uint32_t(sizeof(RsInstanceHeader));
    if (member->flags & RS_INSTANCE_HAS_DATA) {
      RsObjectDataSwap(member->dataClass, member + 1, converter);
      offset += RsObjectDataSize(member->dataClass);
    }
  }
  flags |= GROUP_MEMBERS_NATIVE;
  // The flags are stored only here, after the last member, and are never byte-swapped.
  memcpy(list + 4, &flags, 4);
  return 0;
}

// Built-in records: header and creation data, already in native order.
struct BuiltIn {
  RsObjectRecord header;
  uint8_t data[156];
};

static BuiltIn s_builtIns[RS_BUILT_IN_OBJECT_COUNT];
static const char* const kBuiltInNames[RS_BUILT_IN_OBJECT_COUNT] = {
    "RS_TYPE_BASE_OBJECT",   "RS_TYPE_POSITION_OBJECT", "RS_TYPE_CAMERA_OBJECT", "RS_TYPE_SPHERE_OBJECT",
    "RS_TYPE_LIGHT_OBJECT",  "RS_TYPE_EMITTER_OBJECT",  "RS_TYPE_GROUP_OBJECT",
};
// Parallel to the names: index 3, for example, is a record of class 7.
static const uint16_t kBuiltInClasses[RS_BUILT_IN_OBJECT_COUNT] = {0, 1, 4, 7, 5, 8, 10};

// Every record starts from its class's defaults (the base record's, or from
// class 1 on the position record's) without class flags or the +68 word;
// the few values of each come on top.
static void builtInData(uint32_t index, uint8_t* d) {
  if (index == 0) {
    baseDefaults(d);
  } else {
    positionDefaults(d);
    put32(d, 68, 0);
  }
  // Drops the 32 that baseDefaults set. It stands before the switch so that case 2 can store its
  // own flags.
  put16(d, 0, 0);
  switch (index) {
  case 2:
    put16(d, 0, 0x400);
    put16(d, 2, 0);
    put32(d, 76, 0xFFFFFFFF);
    putFloat(d, 96, 1);
    putFloat(d, 100, 10000);
    d[112] = 1;
    break;
  // Built on the position defaults, so the word at 76 stays 0, where SetDefaults gives 1 for class
  // 7.
  case 3:
    put32(d, 80, 0xFFFFFFFF);
    putFloat(d, 84, 1);
    put32(d, 88, 0xFFFFFFFF);
    break;
  case 4:
    put16(d, 2, 1);
    put32(d, 76, 2);
    putFloat(d, 80, 0.2f);
    putFloat(d, 84, 1.6f);
    putFloat(d, 88, 1000);
    for (uint32_t at = 92; at <= 108; at += 4) putFloat(d, at, 1);
    break;
  case 5: put32(d, 76, 0xFFFFFFFF); break;
  }
}

void RsBuiltInObjectsInit() {
  for (uint32_t i = 0; i < RS_BUILT_IN_OBJECT_COUNT; ++i) {
    BuiltIn& record = s_builtIns[i];
    // builtInData writes selected fields only and relies on the rest being zero.
    memset(&record, 0, sizeof record);
    uint32_t key = R0HashCRC32(kBuiltInNames[i], int32_t(strlen(kBuiltInNames[i])));
    // With both native flags set, RsObFmSwap would leave such a record alone.
    record.header = RsObjectRecord{kBuiltInClasses[i], 0, 0, 0, key, RS_OBJECT_HEADER_NATIVE | RS_OBJECT_DATA_NATIVE};
    builtInData(i, record.data);
  }
}

// The pointer leads to the one shared record, which is all zero until RsBuiltInObjectsInit has
// run.
RsObjectRecord* RsGetBuiltInObject(uint32_t index) {
  return index < RS_BUILT_IN_OBJECT_COUNT ? &s_builtIns[index].header : nullptr;
}
