// The module lists: the list operations, the current and pending lists, and
// the two passes of a frame.
#include "MpModuleList.h"

#include <new>

MpPhysicsModule** MpModuleList::At(uint32_t index) {
  if (index >= MP_MODULE_LIST_SIZE) index = MP_MODULE_LIST_SIZE - 1;
  return index < GetCount() ? &GetData()[index] : nullptr;
}

int MpModuleList::Find(MpPhysicsModule* module, uint32_t* index) {
  uint32_t i = 0;
  while (i < GetCount() && GetData()[i] != module) ++i;
  if (index) *index = i;
  return i < GetCount() ? 0 : -5;
}

int MpModuleList::Add(MpPhysicsModule* module) { return UtArray::Add(module); }

int MpModuleList::AddUnique(MpPhysicsModule* module) { return Find(module, nullptr) == 0 ? 0 : Add(module); }

int MpModuleList::RemoveAt(uint32_t index) {
  int result = UtArray::RemoveAt(index);
  if (result == 0) GetData()[GetCount()] = nullptr;
  return result;
}

int MpModuleList::Remove(MpPhysicsModule* module) {
  uint32_t index;
  return Find(module, &index) == 0 ? RemoveAt(index) : -5;
}

// The engine's lists ------------------------------------------------------------

static MpModuleListRecord* s_current = nullptr;
static MpModuleListRecord* s_pending = nullptr;

int MpModuleList::Init(uint32_t) {
  s_current = s_pending = nullptr;
  return 0;
}

void MpModuleList::ShutDown() { s_current = s_pending = nullptr; }
void MpModuleList::ClearCurrent() { s_current = nullptr; }
void MpModuleList::ClearPending() { s_pending = nullptr; }
MpModuleList* MpModuleList::GetCurrent() { return s_current ? &s_current->list : nullptr; }
MpModuleList* MpModuleList::GetPending() { return s_pending ? &s_pending->list : nullptr; }

// A new empty list in the calling thread's heap, tagged with its id.
static MpModuleListRecord* newRecord() {
  MpModuleListRecord* record = new (std::nothrow) MpModuleListRecord;
  if (record) record->heap = R0MemoryGetHeapID();
  return record;
}

int MpModuleList::CreatePending() {
  if (s_pending) return -8000;
  s_pending = newRecord();
  return s_pending ? 0 : -4;
}

int MpModuleList::ActivatePending() {
  if (s_pending) {
    s_current = s_pending;
    s_pending = nullptr;
  } else {
    s_current = newRecord();
  }
  return 0;
}

static MpModuleList* listOfCaller() {
  if (s_pending && s_pending->heap == R0MemoryGetHeapID()) return &s_pending->list;
  return MpModuleList::GetCurrent();
}

int MpModuleListAddModule(MpPhysicsModule* module) {
  MpModuleList* list = listOfCaller();
  return list ? list->AddUnique(module) : -3;
}

int MpModuleListRemoveModule(MpPhysicsModule* module) {
  MpModuleList* list = listOfCaller();
  return list ? list->Remove(module) : -3;
}

// A module may add or remove modules, or the current list may change, while
// the pass runs: the list, its count and the entry are read afresh for
// every step.
template <typename Pass> static int runPass(Pass pass) {
  for (uint32_t i = 0;; ++i) {
    MpModuleList* list = MpModuleList::GetCurrent();
    if (!list || i >= list->GetCount()) return 0;
    if (MpPhysicsModule* module = *list->At(i)) pass(module);
  }
}

int MpModuleListRunFirstPass() {
  return runPass([](MpPhysicsModule* module) { module->FirstPass(); });
}

int MpModuleListRunSecondPass() {
  return runPass([](MpPhysicsModule* module) { module->SecondPass(); });
}
