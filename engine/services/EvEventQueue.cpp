// The event manager's queues: the running level's and the one a level
// being loaded fills, activation into the caller's queue, and the walk that
// updates every queued object once a frame with its children right after
// it, deleting on the way the objects marked for deletion.
#include "EvEventQueue.h"

#include "EvEventInternal.h"
#include "EvEventManager.h"
#include "RsResourceManager.h"

static EvQueueRecord* s_active = nullptr;
static EvQueueRecord* s_nextLevel = nullptr;
static bool s_quitting = false;
static FILE* s_dumpFile = nullptr;

static const char* const CLASS_NAMES[OB_CLASS_COUNT] = {
  "OB_BASE",  "OB_POSITION", "OB_DRAW",    "OB_ANIM",   "OB_CAMERA", "OB_LIGHT",
  "OB_WORLD", "OB_SPHERE",   "OB_EMITTER", "OB_SPLINE", "OB_GROUP",
};

bool EvEventManager::IsQuitting() { return s_quitting; }
void EvEventManager::SetDumpFile(FILE* file) { s_dumpFile = file; }
EvEventQueue* EvEventManager::GetActiveQueue() { return s_active ? &s_active->queue : nullptr; }

// The record is freed at once rather than left to its level heap: nothing
// resets the level heaps behind the event manager's back.
static void dropRecord(EvQueueRecord*& record) {
  delete record;
  record = nullptr;
}

static EvQueueRecord* newRecord() {
  EvQueueRecord* record = new EvQueueRecord;
  if (record) record->heap = R0MemoryGetHeapID();
  return record;
}

void EvEventForgetQueues() {
  dropRecord(s_active);
  dropRecord(s_nextLevel);
  s_quitting = false;
  s_dumpFile = nullptr;
}

// The loader, working in its own heap, fills the next level's queue; every
// other caller the running level's.
static EvEventQueue* callersQueue() {
  if (s_nextLevel && s_nextLevel->heap == R0MemoryGetHeapID()) return &s_nextLevel->queue;
  return s_active ? &s_active->queue : nullptr;
}

int EvEventManager::ActivateObject(ObBase* object) {
  if (!object) return -3;
  if (object->flags & OB_FLAG_NEVER_ACTIVE) return UT_QUEUE_ALREADY_QUEUED;
  EvEventQueue* queue = callersQueue();
  if (!queue) return -3;  // before the first level's activation
  return queue->Add(object);
}

int EvEventManager::DeactivateObject(ObBase* object) {
  EvEventQueue* queue = callersQueue();
  if (!object || !queue) return UT_QUEUE_NOT_QUEUED;
  return queue->Remove(object);
}

// The object is made from its resource record, with its instance id, in
// the caller's level slot.
static int createObject(uint32_t resourceId, ObBase** out) {
  ObBase* object = nullptr;
  if (out) *out = nullptr;
  int result = RsResourceManager::CreateObjectInstance(resourceId, &object);
  if (result < 0) return result;
  if (!object) return -3008;
  if (out) *out = object;
  return 0;
}

int EvEventManager::CreateAndActivateObject(uint32_t resourceId, ObBase** out) {
  ObBase* object;
  int result = createObject(resourceId, &object);
  if (out) *out = object;
  return result < 0 ? result : ActivateObject(object);
}

int EvEventManager::CreateAndActivateObjectWithCallbacks(uint32_t resourceId, const ObStepFunction* callbackList,
                                                         uint32_t userData, ObBase** out) {
  ObBase* object;
  int result = createObject(resourceId, &object);
  if (out) *out = object;
  if (result < 0) return result;
  if ((result = object->SetCallbackList(callbackList)) < 0) return result;
  if ((result = object->SetUserData(userData)) < 0) return result;
  return ActivateObject(object);
}

static void dumpLine(ObBase* object, int32_t count) {
  uint16_t classId = object->GetClass();
  fprintf(s_dumpFile, "# %d,\t%s,\tType: %x,\tID: %x\n", int(count),
          classId < OB_CLASS_COUNT ? CLASS_NAMES[classId] : "OB_UNKNOWN", unsigned(object->GetType()),
          unsigned(object->GetID()));
}

int EvEventManager::UpdateQueue(EvEventQueue* queue, uint32_t context) {
  int result = 0;
  uint32_t now = GetMilliseconds();
  ObBase* object;
  queue->ResetCursor();
  while (queue->GetNext(&object) == 0) {
    if (object->updateStamp == now) continue;  // moved to a later bucket, or met twice
    if (object->flags & OB_FLAG_DELETING) {
      // It leaves the queue that holds it, which need not be the caller's:
      // an interface walks its own.
      if (object->parent) object->parent->RemoveChild(object);
      else queue->Remove(object);
      continue;
    }
    object->updateStamp = now;
    object->flags |= OB_FLAG_UPDATING;
    result = object->Update(context);
    object->flags &= ~uint32_t(OB_FLAG_UPDATING);
    int32_t count = EvEventCountUpdate();
    if (s_dumpFile) dumpLine(object, count);
    if (result >= 0 && object->childQueue) result = UpdateQueue(object->childQueue, context);
    if (result == EV_RESULT_QUIT) {
      s_quitting = true;
      return EV_RESULT_QUIT;
    }
  }
  return result;
}

int EvEventManager::SetupNextLevel() {
  if (s_nextLevel) return EV_RESULT_NEXT_LEVEL_EXISTS;
  s_nextLevel = newRecord();
  return s_nextLevel ? 0 : -4;
}

int EvEventManager::SetupLevel() {
  dropRecord(s_active);
  if (s_nextLevel) {
    s_active = s_nextLevel;
    s_nextLevel = nullptr;
  } else {
    s_active = newRecord();
  }
  return 0;
}

void EvEventManager::ResetLevel() {
  dropRecord(s_active);
  EvEventResetObjectCounts();
}

void EvEventManager::DropNextLevelQueue() { dropRecord(s_nextLevel); }
