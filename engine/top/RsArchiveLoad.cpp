// Loading archives: single files, the global archive with the files its
// global level lists, and extension files into the extension manager; and
// the preparation of what they brought.
#include "R0Debug.h"
#include "R0Loc.h"
#include "RsLevelLoad.h"
#include "RsLevelForms.h"
#include "ScScriptingManager.h"
#include "UtString.h"

#include <new>

int RsResourceManager::LoadResourceFile(const UtString& path) { return LoadResourceFile(R0_LOC_RESOURCE_ID, path); }

int RsResourceManager::LoadResourceFile(uint32_t location, const UtString& path) {
  return RsGetEngineManager()->LoadFile(location, path.GetRecord());
}

// The script block goes to the scripting manager as the global script.
int RsPrepareScriptData(RsResidentStore* store) {
  RsBlockForm* block = RsStoreFindBlockForm(store, RsMakeFormType("ScFm"));
  if (!block) return 0;
  return ScScriptingManager::LoadGlobalScript(block->data, block->dataSize);
}

int RsPrepareStore(RsResidentStore* store, bool withScripts) {
  static int (*const steps[])(RsResidentStore*) = {RsPrepareTextureData, RsPrepareMaterialData, RsPrepareIDData,
                                                    RsPrepareStringData, RsPrepareScriptData};
  static const float fractions[] = {0.2f, 0.3f, 0.4f, 0.45f, 0.5f};
  for (uint32_t i = 0; i < (withScripts ? 5u : 4u); ++i) {
    if (withScripts) RsProgressStep(fractions[i]);
    int result = steps[i](store);
    if (result < 0) return result;
  }
  return 0;
}

static int loadGlobal(const char* path) {
  RsProgressStep(0.1f);
  int result = RsResourceManager::LoadResourceFile(UtString(path, R0_STRING_ANSI));
  if (result < 0) return result;
  uint16_t global = RsLevelFormsGetGlobalLevel();
  if (global != RS_NO_LEVEL) {
    void* entry;
    if (RsResourceManager::FindLevelForm(global, &entry) < 0) return RS_RESOURCE_NOT_FOUND;
    int files = RsLoadLevelFiles(RsGetEngineManager(), static_cast<RsLvFmEntry*>(entry), R0_LOC_RESOURCE_ID, true);
    if (files < 0) return files;
  }
  int prepared = RsPrepareStore(RsGetEngineManager()->GetResidentStore(), true);
  if (prepared < 0) return prepared;
  RsProgressStep(1.0f);
  return result;
}

int RsResourceManager::LoadGlobalResourceFile(const char* path) {
  int result = loadGlobal(path);
  RsLevelRecord* record = nullptr;
  if (FindLevelRecord(0, &record) == 0 && record->procedure) {
    RsLevelInitInfo info = {0, 0, result};
    record->procedure(&info);
  }
  return result;
}

int RsResourceManager::LoadExtensionResourceFile(const UtString& path) {
  return LoadExtensionResourceFile(R0_LOC_RESOURCE_ID, path);
}

int RsResourceManager::LoadExtensionResourceFile(uint32_t location, const UtString& path) {
  RsExtensionManager* manager = RsGetExtensionManager();
  if (!manager) {
    manager = new (std::nothrow) RsExtensionManager();
    if (!manager) return -4;
    manager->AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false);
    RsSetExtensionManager(manager);
  }
  manager->m_lastPool = -1;
  int result = manager->LoadFile(location, path.GetRecord());
  if (manager->m_lastPool == -1) return result;
  bool ownPools = manager->m_lastPool == RS_POOL_GLOBAL || manager->m_lastPool == RS_POOL_GLOBAL_ON_DEMAND;
  if (result >= 0) {
    // The level entry is looked for where the file's pool filed it.
    RsResourceHandle handle{RsMakeFormType("LvFm"), RS_ID_STORE_RESIDENT, nullptr, 0};
    void* entry = ownPools ? (manager->Find(&handle), handle.data)
                           : RsStoreFindEntry(&manager->m_resident2, handle.formType, 0, nullptr);
    if (entry) result = RsLoadLevelFiles(manager, static_cast<RsLvFmEntry*>(entry), location, false);
  }
  // What the file brought is prepared whatever happened; a failure of the
  // load or of a listed file is not hidden by a preparation that succeeds.
  int prepared = RsPrepareStore(manager->GetResidentStore(), false);
  if (prepared >= 0) {
    RsBlockForm* script = RsStoreFindBlockForm(manager->GetResidentStore(), RsMakeFormType("ScFm"));
    if (script) prepared = ScScriptingManager::LoadLevelScript(manager->m_lastPool, script->data, script->dataSize);
  }
  manager->m_lastPool = -1;
  return prepared < 0 || result >= 0 ? prepared : result;
}
