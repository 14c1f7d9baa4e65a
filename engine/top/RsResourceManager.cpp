// The resource manager's start-up and shutdown, the level registry, the
// level forms and the synchronous loading of a level's archives.
#include "RsResourceManager.h"

#include "EvEventManager.h"
#include "R0Debug.h"
#include "R0Loc.h"
#include "RsLevelLoad.h"
#include "RsLevelForms.h"
#include "RsObjectRecords.h"
#include "UtString.h"

#include <algorithm>
#include <new>

// Holds the level records passed to Init, sorted in place by 16-bit level id so that
// FindLevelRecord can search them by halves. Init comes before any lookup or load: it also resets
// the level slots and forms, rebuilds the engine manager and registers the form tables with it.
// LoadLevel then fills the loading slot, loads the files the level's form lists, and passes
// control on by asking the event manager to reinitialize for that level.
static RsLevelRecord* s_records = nullptr;
static uint32_t s_recordCount = 0;
static uint32_t s_appContext = 0;  // kept, not used

// The stable sort leaves rows with equal keys in the order the table gave them.
static void sortBindings(ObjectBinding* rows, uint32_t count) {
  if (!rows) return;
  std::stable_sort(rows, rows + count, [](const ObjectBinding& a, const ObjectBinding& b) { return a.key < b.key; });
}

// The engine manager back to a fresh object: no registries, no forms.
static void renewEngineManager() {
  // Destroyed and rebuilt at the same address, so pointers to the manager stay valid.
  RsEngineManager* manager = RsGetEngineManager();
  manager->~RsEngineManager();
  new (manager) RsEngineManager();
}

int RsResourceManager::Init(RsLevelRecord* records, uint32_t count, uint32_t appContext) {
  R0HeapID caller = R0MemoryGetHeapID();
  // The heap id is global throughout the set-up and goes back to the caller's at the end; an early
  // return added in between would have to restore it too.
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  s_records = records;
  s_recordCount = records ? count : 0;
  s_appContext = appContext;
  if (records) {
    std::stable_sort(records, records + count, [](const RsLevelRecord& a, const RsLevelRecord& b) {
      // Must compare the same 16 bits as FindLevelRecord, or its search would run over an
      // unordered array.
      return uint16_t(a.levelId) < uint16_t(b.levelId);
    });
    for (uint32_t i = 0; i < count; ++i) {
      sortBindings(records[i].bindings, records[i].bindingCount);
      sortBindings(records[i].secondBindings, records[i].secondCount);
      if (records[i].extraForms) RsFormRegistrySort(records[i].extraForms, records[i].extraFormCount);
    }
  }
  RsLevelResetAll();
  RsLevelFormsReset();
  RsBuiltInObjectsInit();
  renewEngineManager();
  RsEngineManager* manager = RsGetEngineManager();
  int result = manager->AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false);
  RsLevelRecord* global = nullptr;
  // Level 0's record supplies further forms. Without one, the result of the first registration
  // stands.
  if (FindLevelRecord(0, &global) == 0) result = manager->AddFormRegistry(global->extraForms, global->extraFormCount, false);
  R0MemorySetHeapID(caller);
  return result;
}

// The active level goes with the heap it lives in; the caller's heap id is
// left as it was.
void RsResourceManager::ShutDown() {
  R0HeapID caller = R0MemoryGetHeapID();
  if (caller != R0_HEAP_GLOBAL) UnloadActiveLevel();
  R0MemorySetHeapID(caller);
}

int RsResourceManager::FindLevelRecord(uint16_t levelId, RsLevelRecord** out) {
  if (out) *out = nullptr;
  RsLevelRecord* end = s_records + s_recordCount;
  // Stops at the first record whose id is not below the one sought. With ids 0, 3 and 7, a search
  // for 5 stops at 7, and the comparison after it turns that into -5.
  RsLevelRecord* found = std::lower_bound(s_records, end, levelId, [](const RsLevelRecord& record, uint16_t id) {
    return uint16_t(record.levelId) < id;
  });
  if (!s_records || found == end || uint16_t(found->levelId) != levelId) return -5;
  if (out) *out = found;
  return 0;
}

int RsResourceManager::FindLevelForm(uint16_t levelId, void** entry) {
  *entry = nullptr;
  if (levelId == RS_NO_LEVEL) return RS_RESOURCE_NOT_FOUND;
  RsResourceHandle handle{RsMakeFormType("LvFm"), RS_ID_STORE_RESIDENT | levelId, nullptr, 0};
  int result = RsGetEngineManager()->Find(&handle);
  *entry = handle.data;
  return result;
}

uint16_t RsResourceManager::GetStartLevel() { return RsLevelFormsGetStartLevel(); }

// Loads the files a level entry lists, in order; stops at the first failure.
int RsLoadLevelFiles(RsManager* manager, RsLvFmEntry* level, uint32_t location, bool stopAtFailure) {
  // An empty list gives 0. When failures do not stop the loop, the result is that of the last
  // file, not of the first failure.
  int result = 0;
  RsLvFmFile* files = level->Files();
  for (uint32_t i = 0; i < level->fileCount; ++i) {
    R0String* name = RsStringResRecord(&files[i].name);
    if (!RsIsPlainRelativePath(name)) {
      UtString shown(name);
      R0DebugPrintf("ERROR - RsResourceManager --> level file %s is not a plain relative name!!\n", shown.GetCString());
      result = RS_ARCHIVE_NOT_OPENED;
    } else {
      result = manager->LoadFile(location, name);
    }
    if (result < 0 && stopAtFailure) return result;
  }
  return result;
}

// Synchronous: every caller loads that way, so no loader thread is made.
int RsResourceManager::LoadLevel(uint16_t levelId, RsLoadCallback) {
  void* entry = nullptr;
  // The result is not needed: without a form the entry stays null, no file is loaded and the
  // reinitialize request is still made.
  FindLevelForm(levelId, &entry);
  RsLevelSlot* slot = RsLevelGetLoadingSlot();
  slot->levelId = levelId;
  FindLevelRecord(levelId, &slot->record);
  R0DebugPrintf("Progress -- Loading level resource files...\n");
  if (entry) {
    int result = RsLoadLevelFiles(RsGetEngineManager(), static_cast<RsLvFmEntry*>(entry), R0_LOC_RESOURCE_ID, true);
    if (result < 0) {
      // A failed load leaves an empty slot and an empty heap, so nothing half loaded remains for
      // the next attempt.
      RsLevelSlotReset(slot, RS_NO_LEVEL);
      R0MemoryResetHeap(RsLevelGetLoadingHeap());
      return result;
    }
  }
  return EvEventManager::RequestReinitialize(levelId);
}

int RsResourceManager::PollLevelLoad() { return 0; }
