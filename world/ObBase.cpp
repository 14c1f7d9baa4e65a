// The world-object base: construction from the creation parameters, the
// update with its step list, parents and child queues, priority changes and
// the deletion protocol.
#include "ObBase.h"

#include "EvEventManager.h"
#include "EvEventQueue.h"
#include "R0Debug.h"
#include "RsResourceManager.h"
#include "ScHandle.h"
#include "ScScriptingManager.h"

#include <cstring>

// An object is built from its creation data, initialised on its first Update, and from then on
// runs its step list and then its update script each time. Objects form a tree through parent and
// childQueue, and activity and effective priority are worked out by walking up it. An active
// object without a parent is moved by the event manager, a child by its parent's queue. Delete
// only marks an active object; on an inactive one it deletes the children, tells the callback and
// the script, and destroys the object. Removal from a queue can itself finish a pending deletion,
// so its result must be checked before the object is touched again.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObBase::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObBase::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

// Resource data is read byte-wise: records are not aligned for us.
template <typename T> static T readAt(const void* data, uint32_t offset) {
  // Copies into an aligned local. The offset is not checked, so the data must reach offset +
  // sizeof(T).
  T value;
  memcpy(&value, static_cast<const uint8_t*>(data) + offset, sizeof value);
  return value;
}

ObBase::ObBase(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
    : priority(0), queuePrev(nullptr), queueNext(nullptr), objectId(-1), idKey(uint32_t(-1)), typeId(typeId),
      flags(0), kindMask(0), attributes(0), initCallback(nullptr), deleteCallback(nullptr), steps(nullptr),
      stepCursor(0), updateStamp(0), parent(nullptr), childQueue(nullptr),
      record(static_cast<const uint8_t*>(record)), parts(parts), held(held), initScript(-1), updateScript(-1),
      deleteScript(-1), userData(0) {
  int32_t dictionaryId = -1;
  // Without creation data the priority is 0 and there are no scripts and no dictionary; otherwise
  // at least 24 bytes are read.
  if (creation) {
    priority = readAt<uint16_t>(creation, 2);
    attributes = readAt<uint32_t>(creation, 4);
    initScript = readAt<int32_t>(creation, 8);
    deleteScript = readAt<int32_t>(creation, 12);
    updateScript = readAt<int32_t>(creation, 16);
    dictionaryId = readAt<int32_t>(creation, 20);
  }
  // A priority from a resource indexes the queue's buckets.
  if (priority >= OB_PRIORITY_COUNT) {
    R0DebugPrintf("WARNING - ObBase::ObBase --> priority %u of type %x taken as 63\n", priority, typeId);
    // An oversized priority drops to the last bucket instead of failing the construction.
    priority = OB_PRIORITY_COUNT - 1;
  }
  if (dictionaryId != -1) RsResourceManager::LoadDictionary(dictionaryId, this);
  // The derived constructors have not run yet, so virtual calls from the hook reach ObBase's
  // versions.
  if (s_createHook) s_createHook(this);
}

ObBase::~ObBase() {
  // The derived parts are already destroyed here, so the hook may use only what ObBase holds.
  if (s_destroyHook) s_destroyHook(this);
  delete childQueue;  // normally gone already: Delete empties it
}

// Deletion ---------------------------------------------------------------------

int ObBase::Delete() {
  // Set before the active test, so the mark stays on an object whose deletion has to wait.
  flags |= OB_FLAG_DELETING;
  if (flags & OB_FLAG_ACTIVE) return UT_QUEUE_ADDED;  // the walk of its queue finishes the work
  // The callback and script below may call Delete again; this flag makes the second call return at
  // once.
  if (flags & OB_FLAG_DELETED) return 0;
  flags |= OB_FLAG_DELETED;
  if (childQueue) {
    childQueue->ResetCursor();
    ObBase* child;
    // This object is no longer active, so its children do not count as active either and
    // RemoveChild does not hand them to the event manager. UT_QUEUE_REMOVED_DELETED means the
    // child is already gone and must not be deleted twice.
    while (childQueue->GetNext(&child) == 0)
      if (RemoveChild(child) != UT_QUEUE_REMOVED_DELETED) child->Delete();
    delete childQueue;
    childQueue = nullptr;
  }
  if (ObCallback callback = deleteCallback) {
    // Cleared before the call so that it can run only once.
    deleteCallback = nullptr;
    callback(this, 0);
  }
  if (deleteScript != -1) ScScriptingManager::CallFunction(this, deleteScript, 0);
  ScHandleRetire(this);  // scripts holding its handle now get null
  // No member may be read after this call.
  RsResourceManager::DeleteObject(this);  // destroys the object
  return 0;
}

// Bindings and scripts -----------------------------------------------------------

int ObBase::SetInitCallback(ObCallback callback) {
  initCallback = callback;
  return 0;
}

int ObBase::SetDeleteCallback(ObCallback callback) {
  deleteCallback = callback;
  return 0;
}

// Keeps the pointer without copying, so the list must outlive its use, and it must end with a null
// step.
int ObBase::SetCallbackList(const ObStepFunction* list) {
  steps = list;
  stepCursor = 0;
  return 0;
}

int ObBase::ResetCallbackList() {
  stepCursor = 0;
  return 0;
}

// Hands the list back and leaves the object without one; with a null out it is simply dropped.
int ObBase::TakeCallbackList(const ObStepFunction** out) {
  if (out) *out = steps;
  steps = nullptr;
  stepCursor = 0;
  return 0;
}

int ObBase::SetInitScript(int32_t id) {
  initScript = id;
  return 0;
}

int ObBase::SetDeleteScript(int32_t id) {
  deleteScript = id;
  return 0;
}

int ObBase::SetUpdateScript(int32_t id) {
  updateScript = id;
  return 0;
}

// Identity and state -------------------------------------------------------------

int32_t  ObBase::GetID() { return objectId; }
uint32_t ObBase::GetIDKey() { return idKey; }
uint32_t ObBase::GetType() { return typeId; }
// Without a record the key is 0.
uint32_t ObBase::GetTypeKey() { return record ? readAt<uint32_t>(record, 8) : 0; }
uint16_t ObBase::GetClass() { return OB_BASE; }
uint32_t ObBase::GetFlags() { return flags; }
uint32_t ObBase::GetKindFlags() { return kindMask; }
int16_t  ObBase::GetResourceWord2() { return record ? readAt<int16_t>(record, 2) : 0; }
uint32_t ObBase::GetAttributes() { return attributes; }
// One shared bit is enough, so a mask of 0 gives false.
bool     ObBase::HasAttributes(uint32_t mask) { return (attributes & mask) != 0; }
uint32_t ObBase::GetUserData() { return userData; }
ObBase*  ObBase::GetParent() { return parent; }
uint16_t ObBase::GetPriority() { return priority; }

int ObBase::SetUserData(uint32_t value) {
  userData = value;
  return 0;
}

// One inactive ancestor makes everything below it inactive, whatever the flags there say.
bool ObBase::IsActive() { return (flags & OB_FLAG_ACTIVE) && (!parent || parent->IsActive()); }

bool ObBase::WasUpdatedThisFrame() {
  // Compares the stamp with the current frame's time; an object still in its update does not count
  // as updated.
  return !(flags & OB_FLAG_UPDATING) && updateStamp == EvEventManager::GetMilliseconds();
}

// The whole family takes the priority of its topmost ancestor.
uint16_t ObBase::GetEffectivePriority() { return parent ? parent->GetEffectivePriority() : priority; }

void ObBase::AddKindFlags(uint32_t bits) { kindMask |= bits; }
void ObBase::OrKindFlags(uint32_t bits) { kindMask |= bits; }
void ObBase::ClearKindFlags(uint32_t bits) { kindMask &= ~bits; }

// Family -------------------------------------------------------------------------

bool ObBase::IsDescendantOf(ObBase* object) {
  // An object is not its own descendant, and null is never an ancestor.
  if (!object || !parent) return false;
  return parent == object || parent->IsDescendantOf(object);
}

bool ObBase::IsAncestorOf(ObBase* object) { return object && object->IsDescendantOf(this); }

bool ObBase::IsRelatedTo(ObBase* object) {
  if (!object) return false;
  // Siblings need a real parent in common: two objects without one are not related.
  return object == this || IsDescendantOf(object) || IsAncestorOf(object) || (parent && object->parent == parent);
}

bool ObBase::IsInSector() { return (flags & OB_FLAG_IN_SECTOR) || (parent && parent->IsInSector()); }

int ObBase::AddChild(ObBase* child) {
  // Adding an ancestor as a child would close a ring, and the walks up through parent would never
  // end.
  if (!child || child == this || IsDescendantOf(child)) return -3;
  if (!childQueue) {
    childQueue = new EvEventQueue;
    if (!childQueue) return -4;
  }
  // A child must leave its old parent first; SetParent does both steps.
  if (child->parent) return UT_QUEUE_ALREADY_QUEUED;
  // An object has one pair of queue links, so an active one must leave the event manager's queue
  // before it joins this one.
  if (child->IsActive()) {
    int result = EvEventManager::DeactivateObject(child);
    if (result < 0) return result;
    // The deactivation finished a pending deletion, so child no longer exists.
    if (result == UT_QUEUE_REMOVED_DELETED) return UT_QUEUE_ALREADY_QUEUED;
  }
  int result = childQueue->Add(child);
  // The link is set only once the queue has accepted the child.
  if (result >= 0) child->parent = this;
  return result;
}

int ObBase::RemoveChild(ObBase* child) {
  if (!child || !childQueue) return -3;
  // Worked out before the removal, because IsActive looks through the parent the child is about to
  // lose.
  bool alive = !(child->flags & OB_FLAG_NEVER_ACTIVE) && child->IsActive();
  int result = childQueue->Remove(child);
  // A child that was active goes back to the event manager and keeps running without a parent.
  if (result == UT_QUEUE_REMOVED && alive) return EvEventManager::ActivateObject(child);
  return result;
}

int ObBase::SetParent(ObBase* newParent) {
  if (newParent && newParent == parent) return UT_QUEUE_ALREADY_QUEUED;
  int result = 0;
  if (parent && parent != newParent) {
    result = parent->RemoveChild(this);
    // After UT_QUEUE_REMOVED_DELETED this object is gone, so it must not be added anywhere.
    if (result < 0 || result == UT_QUEUE_REMOVED_DELETED) return result;
  }
  return newParent ? newParent->AddChild(this) : result;
}

int ObBase::SetPriority(uint32_t value) {
  uint16_t wanted = uint16_t(value);
  if (wanted == priority) return 0;
  // An out-of-range value is refused here, while the constructor lowers it.
  if (wanted >= OB_PRIORITY_COUNT) return -6;
  if (!(flags & OB_FLAG_ACTIVE)) {
    priority = wanted;
    return 0;
  }
  if (flags & OB_FLAG_DELETING) return UT_QUEUE_NOT_QUEUED;
  if (ObBase* owner = parent) {
    // The removal has to come before the change, since the priority indexes the queue's buckets.
    int result = owner->childQueue->Remove(this);
    if (result < 0) return result;
    priority = wanted;
    // This goes to the queue directly and not through AddChild, so the parent link is written back
    // by hand.
    parent = owner;
    return owner->childQueue->Add(this);
  }
  int result = EvEventManager::DeactivateObject(this);
  // On failure the object keeps its old priority.
  if (result < 0) return result;
  priority = wanted;
  return EvEventManager::ActivateObject(this);
}

// Update -------------------------------------------------------------------------

int ObBase::Initialize(uint32_t argument) {
  if (initCallback) initCallback(this, argument);
  if (initScript != -1) ScScriptingManager::CallFunction(this, initScript, 0);
  // Set after the callback and the script, so neither of them sees the object as initialised.
  flags |= OB_FLAG_INITIALISED;
  return 0;
}

int ObBase::Update(uint32_t argument) {
  // Done on the first update and not in the constructor, when the whole derived object exists.
  if (!(flags & OB_FLAG_INITIALISED)) {
    int result = Initialize(argument);
    if (result < 0) return result;
  }
  int result = RunCallbacks(argument);
  // A negative result from the step list keeps the update script from running.
  if (result < 0) return result;
  return RunUpdateScript(argument);
}

int ObBase::RunCallbacks(uint32_t argument) { return ProcessCallbackList(argument); }

// A step may replace or take the list while it runs: the list and the step
// at the cursor are read again after every call.
int ObBase::ProcessCallbackList(uint32_t argument) {
  // The cursor lasts between updates, so a list normally runs one step per update. At the closing
  // null it stays put and nothing more runs until it is reset.
  if (!steps) return 0;
  ObStepFunction step = steps[stepCursor];
  while (step) {
    // Moved on before the call, so a step that installs a new list, which sets the cursor to 0,
    // does not skip that list's first step.
    ++stepCursor;
    int code = step(this, argument);
    // A restart or repeat only moves the cursor; the chosen step runs at the next update.
    if (code == OB_STEP_RESTART) stepCursor = 0;
    else if (code == OB_STEP_REPEAT && stepCursor > 0) --stepCursor;
    else if (code == OB_STEP_END) return OB_RESULT_QUIT;
    // Only OB_STEP_NEXT_NOW goes on within the same update, and only if the step has not taken the
    // list away.
    if (code != OB_STEP_NEXT_NOW || !steps) break;
    step = steps[stepCursor];
  }
  return 0;
}

int ObBase::RunUpdateScript(uint32_t) {
  if (updateScript != -1) ScScriptingManager::CallFunction(this, updateScript, 0);
  return 0;
}
