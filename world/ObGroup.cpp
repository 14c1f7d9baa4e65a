// Groups: the member list with stable indices, members by index, key and
// name, and adding and removing members through the child queue.
#include "ObGroup.h"

#include "R0Memory.h"
#include "RsObjectRecords.h"
#include "RsResourceManager.h"
#include "UtString.h"

// Keeps an indexed array of members beside the base class's child queue. All four adding calls end
// in Append, which makes room, joins the queue and then records the pointer, so a child is listed
// whichever call brought it. Removal leaves the queue first and then empties the slot, which keeps
// the indices handed out earlier valid.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObGroup::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObGroup::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

enum : uint32_t { FIRST_CAPACITY = 8 };

ObGroup::ObGroup(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                 RsTableEntry** held)
    : ObPosition(typeId, record, creation, parts, held), members(nullptr), memberCount(0), memberCapacity(0) {
  members = static_cast<ObBase**>(R0MemoryAlloc(FIRST_CAPACITY * sizeof(ObBase*)));
  // Capacity stays 0 when the allocation fails; the null array is what later calls test for.
  if (members) memberCapacity = FIRST_CAPACITY;
  if (s_createHook) s_createHook(this);
  const RsObjectRecord* header = static_cast<const RsObjectRecord*>(record);
  // Comes last because the members are added through this group, which needs its array by then.
  // The create hook therefore sees the group still empty.
  if (header && header->handleCount > 1 && parts && parts[1].data && parts[1].formType == RsMakeFormType("GrFm"))
    RsResourceManager::ProcessGroupInstanceData(parts[1].data, this);
}

// The members are children: the deletion of the group deletes them.
ObGroup::~ObGroup() {
  if (s_destroyHook) s_destroyHook(this);
  // Frees the array of pointers only, not the objects it points to.
  R0MemoryFree(members);
}

uint16_t ObGroup::GetClass() { return OB_GROUP; }

uint32_t ObGroup::GetMemberCount() { return memberCount; }

int ObGroup::GetMember(uint32_t index, ObBase** out) {
  if (!members) return -4;
  if (index >= memberCount) return -6;
  *out = members[index];
  return 0;
}

// Needs no test of members: without an array the count stays 0 and each index is refused.
ObBase* ObGroup::GetMemberAt(uint32_t index) { return index < memberCount ? members[index] : nullptr; }
int ObGroup::GetMemberIndexed(uint32_t index, ObBase** out) { return GetMember(index, out); }
ObBase* ObGroup::GetMemberAtIndexed(uint32_t index) { return GetMemberAt(index); }

int ObGroup::FindMember(const uint32_t* key, int32_t* index) {
  int result = -5;
  // Runs to the end without stopping at a match, so equal keys at 2 and 5 give 5. Null entries are
  // skipped.
  for (uint32_t i = 0; i < memberCount; ++i) {
    if (members[i] && members[i]->GetIDKey() == *key) {
      *index = int32_t(i);
      result = 0;
    }
  }
  return result;
}

int ObGroup::FindMemberByName(UtString* name, int32_t* index) {
  if (!name || name->GetLength() == 0) return -3;
  // The id key is compared with the name's hash, so the search never compares text.
  uint32_t key = name->GetHash();
  return FindMember(&key, index);
}

// The list grows in the heap it was made in. Room is made before the object joins the child queue, so that a list that
// cannot grow refuses the object with nothing changed.
template <typename AddToQueue> int ObGroup::Append(ObBase* object, int32_t* index, AddToQueue add) {
  *index = -1;
  if (!members) return -4;
  if (memberCount == memberCapacity) {
    // Doubles from 8, so the ninth entry grows the array to 16.
    uint32_t capacity = memberCapacity * 2;
    ObBase** grown = static_cast<ObBase**>(R0MemoryRealloc(members, capacity * sizeof(ObBase*)));
    if (!grown) return -4;
    members = grown;
    memberCapacity = capacity;
  }
  int result = 0;
  // A null object skips the queue but still takes an index and counts as an entry.
  if (object) {
    result = add();
    // The caller's index is still -1 here, which marks the refusal.
    if (result < 0) return result;
    if (ObIsPositioned(object)) static_cast<ObPosition*>(object)->SetRelativeFlag(OB_FLAG_RELATIVE);
  }
  *index = int32_t(memberCount);
  members[memberCount++] = object;
  return result;
}

int ObGroup::AddMember(ObBase* object, int32_t* index) {
  // The qualified call matters: the group's own AddChild leads back to AddMember and would recurse
  // without end.
  return Append(object, index, [&] { return ObPosition::AddChild(object); });
}

int ObGroup::AddMemberAt(ObBase* object, const MpVector3D* offset, int32_t* index) {
  return Append(object, index, [&] { return ObPosition::AddChildAt(object, offset); });
}

int ObGroup::AddChild(ObBase* child) {
  int32_t index;
  return AddMember(child, &index);
}

int ObGroup::AddChildAt(ObBase* child, const MpVector3D* offset) {
  int32_t index;
  return AddMemberAt(child, offset, &index);
}

int ObGroup::RemoveChild(ObBase* child) {
  if (!members) return -4;
  // The queue decides first; when it refuses, the member keeps its slot.
  int result = ObPosition::RemoveChild(child);
  if (result < 0) return result;
  for (uint32_t i = 0; i < memberCount; ++i) {
    if (members[i] == child) {
      members[i] = nullptr;
      break;
    }
  }
  return result;
}
