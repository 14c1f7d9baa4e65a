// The resource manager's start-up, the global archive and level loading as
// far as start-up needs them: the registry is kept and searched, the global
// archive must be present, and a level without files loads at once.
#include "RsResourceManager.h"

#include "EvEventManager.h"
#include "R0Debug.h"
#include "R0Loc.h"

#include <algorithm>

static RsLevelRecord* s_records = nullptr;
static uint32_t s_recordCount = 0;
static uint32_t s_appContext = 0;  // kept, not used
static uint16_t s_startLevel = RS_NO_LEVEL;
static uint16_t s_loadingLevel = RS_NO_LEVEL;

static void sortBindings(ObjectBinding* rows, uint32_t count) {
  if (!rows) return;
  std::stable_sort(rows, rows + count, [](const ObjectBinding& a, const ObjectBinding& b) { return a.key < b.key; });
}

int RsResourceManager::Init(RsLevelRecord* records, uint32_t count, uint32_t appContext) {
  s_records = records;
  s_recordCount = records ? count : 0;
  s_appContext = appContext;
  s_startLevel = RS_NO_LEVEL;
  s_loadingLevel = RS_NO_LEVEL;
  if (!records) return 0;
  std::stable_sort(records, records + count, [](const RsLevelRecord& a, const RsLevelRecord& b) {
    return uint16_t(a.levelId) < uint16_t(b.levelId);
  });
  for (uint32_t i = 0; i < count; ++i) {
    sortBindings(records[i].bindings, records[i].bindingCount);
    sortBindings(records[i].secondBindings, records[i].secondCount);
    if (records[i].extraForms) RsFormRegistrySort(records[i].extraForms, records[i].extraFormCount);
  }
  return 0;
}

void RsResourceManager::ShutDown() { s_loadingLevel = RS_NO_LEVEL; }

int RsResourceManager::FindLevelRecord(uint16_t levelId, RsLevelRecord** out) {
  if (out) *out = nullptr;
  RsLevelRecord* end = s_records + s_recordCount;
  RsLevelRecord* found = std::lower_bound(s_records, end, levelId, [](const RsLevelRecord& record, uint16_t id) {
    return uint16_t(record.levelId) < id;
  });
  if (!s_records || found == end || uint16_t(found->levelId) != levelId) return -5;
  if (out) *out = found;
  return 0;
}

// The archive reader joins here; until then a global archive that exists
// loads as one without forms, and a missing one fails as it always will.
static int loadArchive(uint32_t location, const char* path) {
  R0String name;
  R0StringViewCString(&name, path);
  R0LocPath found;
  if (!R0LocGetFullPath(location, &name, true, &found.s)) {
    R0DebugPrintf("ERROR - RsResourceManager::LoadResourceFile --> %s not found!\n", path);
    return -3001;
  }
  return 0;
}

int RsResourceManager::LoadGlobalResourceFile(const char* path) {
  int result = loadArchive(R0_LOC_RESOURCE_ID, path);
  RsLevelRecord* global = nullptr;
  if (FindLevelRecord(0, &global) == 0 && global->procedure) {
    RsLevelInitInfo info = {0, 0, result};
    global->procedure(&info);
  }
  return result;
}

int RsResourceManager::LoadLevel(uint16_t levelId, RsLoadCallback) {
  s_loadingLevel = levelId;
  R0DebugPrintf("Progress -- Loading level resource files...\n");
  return EvEventManager::RequestReinitialize(levelId);
}

int RsResourceManager::PollLevelLoad() { return 0; }

uint16_t RsResourceManager::GetStartLevel() { return s_startLevel; }
uint16_t RsResourceManager::GetLoadingLevel() { return s_loadingLevel; }
