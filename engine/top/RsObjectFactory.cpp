// World objects from object records: the factory, the objects a level's
// instance data lists, and the members of groups.
#include "EvEventManager.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObEmitter.h"
#include "ObGroup.h"
#include "ObLight.h"
#include "ObSphere.h"
#include "ObSpline.h"
#include "ObWorld.h"
#include "R0Debug.h"
#include "RsLevelLoad.h"
#include "RsObjectRecords.h"

static float s_progressBase = 0;
static float s_progressSpan = 0;

void RsInstanceProgress(float base, float span) {
  s_progressBase = base;
  s_progressSpan = span;
}

void RsReleaseEntryList(RsTableEntry** list) {
  if (!list) return;
  for (RsTableEntry** entry = list; *entry; ++entry) RsTableEntryRelease(*entry);
  R0MemoryFree(list);
}

static bool onDemand(uint32_t id) { return (id & RS_ID_ON_DEMAND) != 0; }

int RsResourceManager::LockResources(RsObjectHandle* handles, uint32_t count, RsTableEntry** list) {
  RsTableEntry** next = list;
  if (next)
    while (*next) ++next;
  int result = 0;
  for (uint32_t i = 0; i < count && result >= 0; ++i) {
    RsResourceHandle handle{handles[i].formType, handles[i].id, nullptr, 0};
    RsTableEntry* entry = nullptr;
    result = FindResource(&handle, &entry);
    handles[i].data = handle.data;
    if (result >= 0 && next && entry && onDemand(handles[i].id)) *next++ = entry;
  }
  if (next) *next = nullptr;
  return result;
}

int RsResourceManager::SwapObjectData(uint32_t objectClass, void* data, const UtEndian* converter) {
  return RsObjectDataSwap(objectClass, data, converter);
}

static ObBase* construct(uint16_t objectClass, uint32_t id, RsObjectRecord* record, void* data, RsObjectHandle* parts,
                         RsTableEntry** held) {
  switch (objectClass) {
  case OB_BASE: return new ObBase(id, record, data, parts, held);
  case OB_POSITION: return new ObPosition(id, record, data, parts, held);
  case OB_DRAW: return new ObDraw(id, record, data, parts, held);
  case OB_ANIM: return new ObAnim(id, record, data, parts, held);
  case OB_CAMERA: return new ObCamera(id, record, data, parts, held);
  case OB_LIGHT: return new ObLight(id, record, data, parts, held);
  case OB_WORLD: return new ObWorld(id, record, data, parts, held);
  case OB_SPHERE: return new ObSphere(id, record, data, parts, held);
  case OB_EMITTER: return new ObEmitter(id, record, data, parts, held);
  case OB_SPLINE: return new ObSpline(id, record, data, parts, held);
  default: return new ObGroup(id, record, data, parts, held);
  }
}

enum : int32_t { DATA_OF_RECORD_CLASS = -1 };

// The factory. Creation data from instance data or a group list names its
// class: data of a class shorter than the record's would be read past its
// end, so it is refused.
static int makeObject(uint32_t id, void* creation, int32_t dataClass, ObBase** out) {
  *out = nullptr;
  if (id == 0xFFFFFFFF) return RS_RESOURCE_NOT_FOUND;
  RsResourceHandle handle{RsMakeFormType("ObFm"), id, nullptr, 0};
  RsTableEntry* own = nullptr;
  int result = RsResourceManager::FindResource(&handle, &own);
  if (result < 0) return result;
  RsObjectRecord* record = static_cast<RsObjectRecord*>(handle.data);
  const RsObjResInt* objInt = RsGetObjResInt(record->objectClass);
  if (!objInt) result = -3005;
  else if (creation && dataClass != DATA_OF_RECORD_CLASS && RsObjectDataSize(uint32_t(dataClass)) < objInt->GetDataSize())
    result = -3010;
  if (result < 0) {
    RsResourceManager::UnlockResource(&handle);
    return result;
  }

  if (onDemand(id)) record->onDemandCount = record->handleCount;
  RsObjectHandle* handles = objInt->GetHandles(record);
  uint32_t held = own ? 1 : 0;
  for (uint32_t i = 0; handles && i < record->handleCount; ++i) held += onDemand(handles[i].id);
  RsTableEntry** list = nullptr;
  if (held) {
    list = static_cast<RsTableEntry**>(R0MemoryAllocZeroed((held + 1) * sizeof(RsTableEntry*)));
    if (!list) {
      RsResourceManager::UnlockResource(&handle);
      return -4;
    }
    list[0] = own;
  }
  if (handles && RsResourceManager::LockResources(handles, record->handleCount, list) < 0)
    R0DebugPrintf("WARNING: RsResourceManager::CreateObjectFromResource --> a resource of object type %lx is "
                  "missing.\n",
                  (unsigned long)id);

  ObBase* object = construct(record->objectClass, id, record, creation ? creation : record + 1, handles, list);
  if (!object) {
    RsReleaseEntryList(list);
    return -4;
  }
  *out = object;
  if (object->GetClass() == OB_CAMERA && RsLevelGetCallerSlot()->cameras.Add(static_cast<ObCamera*>(object)) < 0)
    return -6;
  return 0;
}

int RsResourceManager::CreateObjectFromResource(uint32_t id, void* creationData, ObBase** object) {
  return makeObject(id, creationData, DATA_OF_RECORD_CLASS, object);
}

// Numbering and bindings ---------------------------------------------------------

static void enter(RsLevelSlot* slot, ObBase* object, uint32_t id) {
  object->objectId = int32_t(id);
  slot->objects.Put(id, object);
}

// Objects that are not instances of the level take the slot's next number.
static void enterNumbered(RsLevelSlot* slot, ObBase* object) {
  enter(slot, object, ++slot->instanceCounter | 0x08000000);
}

// The binding of an instance id in the second table, else of the object's
// type in the first.
static void bindInstance(ObBase* object, uint32_t instanceId, uint32_t resourceId) {
  ObjectBinding* binding = nullptr;
  if (RsResourceManager::FindObjectBinding(instanceId, &binding, RS_BINDING_BY_INSTANCE) == 0 ||
      RsResourceManager::FindObjectBinding(resourceId, &binding, RS_BINDING_BY_TYPE) == 0)
    RsResourceManager::ApplyObjectBinding(object, binding);
}

// An object an instance header names, with the creation data that follows
// the header when it says so.
static int makeFromHeader(RsInstanceHeader* header, ObBase** out) {
  bool hasData = (header->flags & RS_INSTANCE_HAS_DATA) != 0;
  return makeObject(header->resourceId, hasData ? header + 1 : nullptr,
                    hasData ? int32_t(header->dataClass) : int32_t(DATA_OF_RECORD_CLASS), out);
}

ObBase* RsCreateItemObject(RsInstanceHeader* header) {
  ObBase* object;
  makeFromHeader(header, &object);
  if (object) {
    enterNumbered(RsLevelGetCallerSlot(), object);
    bindInstance(object, header->instanceId, header->resourceId);
  }
  return object;
}

int RsResourceManager::CreateObjectInstance(uint32_t resourceId, ObBase** out) {
  ObBase* object;
  int result = makeObject(resourceId, nullptr, DATA_OF_RECORD_CLASS, &object);
  *out = object;
  if (!object) return result;
  enterNumbered(RsLevelGetCallerSlot(), object);
  ObjectBinding* binding = nullptr;
  if (FindObjectBinding(resourceId, &binding, RS_BINDING_BY_TYPE) == 0) ApplyObjectBinding(object, binding);
  return result;
}

ObBase* RsResourceManager::CreateObject(uint32_t resourceId) {
  ObBase* object;
  CreateObjectInstance(resourceId, &object);
  return object;
}

// Instance data ---------------------------------------------------------------------

// One record of an instance block: a tag, the length of the rest, the header,
// then the creation data when the header says so.
struct InstanceRecord {
  char tag[4];
  uint32_t length;
  RsInstanceHeader header;
};
static_assert(sizeof(InstanceRecord) == 36);

// Walks the block as stored, reading each number into a copy: 0 when every
// record and its creation data lie within the block and name known classes.
// A tail too short for a record is padding.
static int checkInstanceBlock(const uint8_t* data, uint32_t size, const UtEndian* converter) {
  for (uint32_t at = 0; size - at >= sizeof(InstanceRecord);) {
    const uint8_t* record = data + at;
    uint32_t length = RsPeek32(record + 4, converter);
    if (length < sizeof(RsInstanceHeader) || length > size - at - 8) return -3010;
    uint16_t flags = RsPeek16(record + 8 + offsetof(RsInstanceHeader, flags), converter);
    if (flags & RS_INSTANCE_HAS_DATA) {
      uint32_t dataSize = RsObjectDataSize(RsPeek16(record + 8 + offsetof(RsInstanceHeader, dataClass), converter));
      if (dataSize == 0 || dataSize > length - sizeof(RsInstanceHeader)) return -3010;
    }
    at += 8 + length;
  }
  return 0;
}

static void convertInstanceBlock(uint8_t* data, uint32_t size, const UtEndian* converter) {
  for (uint32_t at = 0; size - at >= sizeof(InstanceRecord);) {
    InstanceRecord* record = reinterpret_cast<InstanceRecord*>(data + at);
    record->length = converter->Swap32(record->length);
    RsInstanceHeaderSwap(&record->header, converter);
    if (record->header.flags & RS_INSTANCE_HAS_DATA) RsObjectDataSwap(record->header.dataClass, record + 1, converter);
    at += 8 + record->length;
  }
}

static bool drawn(ObBase* object) {
  uint16_t objectClass = object->GetClass();
  return objectClass == OB_DRAW || objectClass == OB_ANIM || objectClass == OB_WORLD || objectClass == OB_SPHERE;
}

// Attaches an instance to its parent as its header says; a parent of the
// wrong class for the kind of attachment is refused.
static int attach(ObBase* parent, ObBase* object, const RsInstanceHeader& header) {
  if (header.flags & RS_INSTANCE_SPLINE)
    return parent->GetClass() == OB_SPLINE ? static_cast<ObSpline*>(parent)->AddFollower(object, header.splinePosition)
                                           : -3;
  if (header.flags & RS_INSTANCE_BONE)
    return drawn(parent) ? static_cast<ObDraw*>(parent)->AttachChildToBone(object, header.boneId) : -3;
  return parent->AddChild(object);
}

// The whole block is checked before any record is converted, so a block
// refused here is refused the same way at every activation.
int RsResourceManager::ProcessInstanceData(RsBlockForm* block, RsLevelSlot* slot) {
  if (!block || !slot) return -3;
  uint8_t* data = block->data;
  uint32_t size = block->dataSize;
  if (!(block->flags & 1)) {
    if (checkInstanceBlock(data, size, block->converter) < 0) {
      R0DebugPrintf("ERROR - RsResourceManager::ProcessInstanceData --> the instance data does not hold together!!\n");
      return -3010;
    }
    convertInstanceBlock(data, size, block->converter);
    block->flags |= 1;
  }
  // Room for as many objects as the block has room for records.
  slot->objects.Reserve(slot->objects.Count() + size / sizeof(InstanceRecord));
  int result = 0;
  int shownPercent = -1;
  for (uint32_t at = 0; size - at >= sizeof(InstanceRecord);) {
    InstanceRecord* record = reinterpret_cast<InstanceRecord*>(data + at);
    // The display shows whole percents: a level of thousands of objects is
    // not held up by as many frames that look the same.
    if (s_progressSpan != 0) {
      float fraction = s_progressBase + s_progressSpan * (float(at) / float(size));
      int percent = int(double(fraction) * 100.0);
      if (percent != shownPercent) {
        shownPercent = percent;
        RsProgressStep(fraction);
      }
    }
    at += 8 + record->length;
    const RsInstanceHeader& header = record->header;
    ObBase* object;
    makeFromHeader(&record->header, &object);
    if (!object) {
      R0DebugPrintf("WARNING: RsResourceManager::ProcessInstanceData --> Unable to create object type %lx.\n",
                    (unsigned long)header.resourceId);
      continue;
    }
    enter(slot, object, header.instanceId);
    object->idKey = header.idKey;
    bindInstance(object, header.instanceId, header.resourceId);
    if (object->GetClass() == OB_WORLD) slot->world = object;
    if (header.flags & RS_INSTANCE_ATTACH) {
      ObBase* parent = slot->objects.Find(header.parentId);
      result = !parent || parent == object ? -3007 : attach(parent, object, header);
    } else {
      result = EvEventManager::ActivateObject(object);
    }
  }
  return result;
}

// Groups ------------------------------------------------------------------------------

enum : uint32_t { GROUP_CONVERTED = 0x1 };

int RsResourceManager::ProcessGroupInstanceData(void* memberList, ObBase* group) {
  if (!memberList || !group) return -3;
  uint8_t* list = static_cast<uint8_t*>(memberList);
  uint32_t count, flags;
  memcpy(&count, list, 4);
  memcpy(&flags, list + 4, 4);
  if (!(flags & GROUP_CONVERTED)) return -3010;  // only a list its fix-up checked is walked
  RsLevelSlot* slot = RsLevelGetCallerSlot();
  int result = 0;
  uint8_t* at = list + 12;
  for (uint32_t i = 0; i < count; ++i) {
    RsInstanceHeader* member = reinterpret_cast<RsInstanceHeader*>(at);
    at += sizeof(RsInstanceHeader) + (member->flags & RS_INSTANCE_HAS_DATA ? RsObjectDataSize(member->dataClass) : 0);
    ObBase* object;
    makeFromHeader(member, &object);
    if (!object) {
      R0DebugPrintf("WARNING: RsResourceManager::ProcessGroupInstanceData --> Unable to create object type %lx for "
                    "group type %lx.\n",
                    (unsigned long)member->resourceId, (unsigned long)group->GetType());
    } else {
      object->idKey = member->idKey;
      enterNumbered(slot, object);
      bindInstance(object, member->instanceId, member->resourceId);
    }
    result = group->AddChild(object);
  }
  return result;
}
