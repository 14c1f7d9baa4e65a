// Levels once loaded: activation into the other slot and heap with every
// manager's set-up, unloading, the game's object bindings, and what a level
// slot keeps of its own (objects by id, world object, cameras, fonts and
// native controls).
#include "EvEventManager.h"
#include "FlFile.h"
#include "GrGraphicsManager.h"
#include "R0PixelMap.h"
#include "R0Texture.h"
#include "R0GrFont.h"
#include "MgMessageManager.h"
#include "ClCollisionManager.h"
#include "MpModuleList.h"
#include "ObCamera.h"
#include "R0Debug.h"
#include "R0MovieSlot.h"
#include "R0ShockwaveWindow.h"
#include "RsLevelLoad.h"
#include "RsLevelForms.h"
#include "ScScriptingManager.h"
#include "SnStandIn.h"
#include "UiEditControl.h"

#include <algorithm>

// Takes a loaded level into use and answers lookups against what its slot holds. ActivateLevel
// swaps the slots first, then sets up graphics and the managers, prepares the store, makes the
// instances and calls the level's procedure, returning at the first negative result. Making
// instances fills the slot's object table, world object and camera list, which the lookups read
// and DeleteObject clears again. Lookups, fonts and control registration use the caller's slot,
// while activation and unloading use the active one.
static RsLvFmEntry* levelForm(uint16_t levelId) {
  void* entry = nullptr;
  RsResourceManager::FindLevelForm(levelId, &entry);
  return static_cast<RsLvFmEntry*>(entry);
}

// The graphics step: channels of the global level and of this one (each
// only when its form gives them; 8 when none does), the graphics parameter
// of this level's form or else the global level's, and the first background
// colour given, this level's before the global level's.
static int setUpGraphics(uint16_t levelId) {
  RsLvFmEntry* own = levelForm(levelId);
  RsLvFmEntry* global = levelForm(RsLevelFormsGetGlobalLevel());
  uint32_t channels = 0;
  // The counts add up: 4 channels from the global form and 6 from the level's own make 10.
  for (RsLvFmEntry* form : {global, own})
    if (form && (form->flags & RS_LEVEL_CHANNELS)) channels += form->channelCount;
  if (channels == 0) channels = 8;
  // The level's form wins as soon as it exists, even if its parameter is 0; the background below
  // instead passes over a form without its flag. The two halves join as high and low words: high 1
  // and low 2 give 0x100000002.
  RsLvFmEntry* source = own ? own : global;
  uint64_t parameter = source ? (uint64_t(source->graphicsHigh) << 32) | source->graphicsLow : 0;
  int result = GrGraphicsManagerActivateLevel(channels, parameter);
  // The level's own form comes first here and the loop stops at the first hit, so the global
  // colour cannot overwrite it. The colour is set even when the activation above failed; that
  // result is still returned.
  for (RsLvFmEntry* form : {own, global}) {
    if (form && (form->flags & RS_LEVEL_BACKGROUND)) {
      GrGraphicsManagerSetBackgroundColor(form->background);
      break;
    }
  }
  return result;
}

static int setUpMessages() { return MgMessageManagerSetupLevel(); }
static int setUpSound() { return SnSoundManager::Reset(); }
static int setUpEvents() { return EvEventManager::SetupLevel(); }
static int setUpCollision() { return ClCollisionManager::Init(); }
static int setUpScripts() { return ScScriptingManager::SetupLevel(); }
static int setUpPhysics() {
  MpModuleList::ActivatePending();
  return 0;
}

// The trace is written before the step runs, so after a failure the last progress line names the
// step that failed.
struct SetUpStep {
  const char* trace;
  int (*run)();
};

static const SetUpStep kManagerSetUps[] = {
    {"Progress -- >> File manager setup...\n", FlFileManagerSetup},
    {"Progress -- >> Sound manager setup...\n", setUpSound},
    {"Progress -- >> Event manager setup...\n", setUpEvents},
    {"Progress -- >> Message manager setup...\n", setUpMessages},
    {"Progress -- >> Collision manager setup...\n", setUpCollision},
    {"Progress -- >> Scripting manager setup...\n", setUpScripts},
    {"Progress -- >> Physics setup...\n", setUpPhysics},
};

// Both blocks put their objects into the same slot, the global one first, so this level's
// instances can name a global instance as their parent. The result is that of the last block
// processed, or 0 when there is none.
static int createInstances(RsLevelSlot* slot) {
  R0DebugPrintf("Progress -- Creating object instances...\n");
  const RsFormType instances = RsMakeFormType("InFm");
  int result = 0;
  if (RsBlockForm* global = RsStoreFindBlockForm(RsGetEngineManager()->GetResidentStore(), instances)) {
    // Base and span: halfway through the global block the display shows 0.65, and halfway through
    // the level's own block 0.85.
    RsInstanceProgress(0.6f, 0.1f);
    result = RsResourceManager::ProcessInstanceData(global, slot);
  }
  if (RsBlockForm* own = RsStoreFindBlockForm(&slot->resident, instances)) {
    RsInstanceProgress(0.7f, 0.3f);
    result = RsResourceManager::ProcessInstanceData(own, slot);
    // The level's own block is used up here. The global block stays in the engine's store, as the
    // next activation makes its objects again; its converted flag keeps its numbers from being
    // swapped twice.
    RsStoreRemoveBlockForm(&slot->resident, own);
  }
  return result;
}

// A failure after the swap leaves the steps done so far in place; the
// frame loop reports it and ends the program rather than run the level.
int RsResourceManager::ActivateLevel(uint16_t levelId) {
  // Checked before the swap, so a refused call leaves both slots as they were.
  if (levelId != RsLevelGetLoadingSlot()->levelId) return -3009;
  RsLevelSwap();
  // Fetched after the swap: only now is the active slot the one that held the loaded level.
  RsLevelSlot* slot = RsLevelGetActiveSlot();

  R0DebugPrintf("Progress -- >> Resource manager setup...\n");
  RsGetEngineManager()->ClearEntries();
  R0DebugPrintf("Progress -- >> Graphics manager setup...\n");
  int result = setUpGraphics(levelId);
  if (result < 0) return result;
  RsProgressStep(0.1f);
  for (const SetUpStep& step : kManagerSetUps) {
    R0DebugPrintf("%s", step.trace);
    if ((result = step.run()) < 0) return result;
  }
  // Every load here is synchronous: textures and materials are prepared now.
  if ((result = RsPrepareStore(&slot->resident, true)) < 0) return result;
  if ((result = createInstances(slot)) < 0) return result;
  // Called once the instances exist, so the procedure can look them up by id. It sees only results
  // of 0 or more, as failures have returned above.
  if (slot->record && slot->record->procedure) {
    RsLevelInitInfo info{levelId, 0, result};
    slot->record->procedure(&info);
    R0DebugPrintf("Progress -- User level initialization...\n");
  }
  RsProgressStep(1.0f);
  R0DebugPrintf("Progress -- Level activation complete!\n");
  return result;
}

static void closeNativeControls(RsLevelSlot* slot) {
  // This walks the slot's live set, so nothing called from the loop may unregister a control.
  for (UiItem* control : slot->controls) {
    void* native = control->GetDrawData();
    // The draw type tells what the draw data points to, so each cast holds only in its own case;
    // controls of other types are left alone.
    switch (control->GetDrawType()) {
    case 4: static_cast<UiEditControl*>(control)->DestroyEditBox(); break;  // the control forgets it
    case 16: R0MovieClose(static_cast<R0MovieSlot*>(native)); break;
    case 32: R0ShockwaveClose(static_cast<R0ShockwaveWindow*>(native)); break;
    }
  }
}

void RsLevelCloseNativeControls() {
  closeNativeControls(RsLevelGetActiveSlot());
  closeNativeControls(RsLevelGetLoadingSlot());
}

void RsResourceManager::UnloadActiveLevel() {
  RsLevelSlot* slot = RsLevelGetActiveSlot();
  // Must come before the reset, because the windows are found through the slot's list of controls.
  closeNativeControls(slot);
  RsLevelSlotReset(slot, RS_NO_LEVEL);
  RsDeleteExtensionManager();
}

// Bindings ---------------------------------------------------------------------

static ObjectBinding* searchTable(const RsLevelRecord* record, uint32_t key, uint32_t table) {
  if (!record) return nullptr;
  ObjectBinding* rows = table == RS_BINDING_BY_TYPE ? record->bindings : record->secondBindings;
  uint32_t count = table == RS_BINDING_BY_TYPE ? record->bindingCount : record->secondCount;
  if (!rows) return nullptr;
  ObjectBinding* end = rows + count;
  // The rows must be sorted by ascending key. With keys 10, 20 and 30, a search for 25 stops at 30
  // and the check below turns that into null; a search for 40 ends at the end pointer, which must
  // not be read.
  ObjectBinding* found =
      std::lower_bound(rows, end, key, [](const ObjectBinding& row, uint32_t wanted) { return row.key < wanted; });
  return found != end && found->key == key ? found : nullptr;
}

// Keys with any of the top three bits set are shared by every level: the
// global level's table answers for them when the level's own does not.
int RsResourceManager::FindObjectBinding(uint32_t key, ObjectBinding** out, uint32_t table) {
  ObjectBinding* found = searchTable(RsLevelGetCallerSlot()->record, key, table);
  // 0x20000000 is the smallest key with one of those bits set; 0x1FFFFFFF is looked up in the
  // level's own table only.
  if (!found && key >= 0x20000000) {
    RsLevelRecord* global = nullptr;
    if (FindLevelRecord(0, &global) == 0) found = searchTable(global, key, table);
  }
  // A miss writes null, so the caller never keeps a binding from an earlier search.
  if (out) *out = found;
  return found ? 0 : -5;
}

int RsResourceManager::ApplyObjectBinding(ObBase* object, const ObjectBinding* binding) {
  if (!object || !binding) return -3;
  object->SetInitCallback(binding->init);
  object->SetDeleteCallback(binding->del);
  object->SetUserData(binding->userData);
  // The callbacks and user data above are replaced even by null, but a binding without steps
  // leaves the object's callback list as it is.
  if (binding->steps) object->SetCallbackList(binding->steps);
  return 0;
}

// The caller's slot --------------------------------------------------------------

uint16_t RsResourceManager::GetLevelID() { return RsLevelGetCallerSlot()->levelId; }
ObBase* RsResourceManager::GetWorldObject() { return RsLevelGetCallerSlot()->world; }

int RsResourceManager::FindWorldObject(ObBase** out) {
  *out = RsLevelGetCallerSlot()->world;
  return *out ? 0 : -3007;
}

// Hands out the slot's own array, not a copy, so deleting a camera changes it under the caller. An
// empty list still fills both outputs, with a count of 0, and returns -5.
int RsResourceManager::GetCameraList(ObCamera*** cameras, uint32_t* count) {
  RsCameraList& list = RsLevelGetCallerSlot()->cameras;
  if (cameras) *cameras = list.GetData();
  if (count) *count = list.GetCount();
  return list.GetCount() ? 0 : -5;
}

ObBase* RsResourceManager::GetObject(uint32_t objectId) {
  return RsLevelGetCallerSlot()->objects.Find(objectId);
}

int RsResourceManager::DeleteObjectByID(uint32_t objectId) {
  ObBase* object = GetObject(objectId);
  // Goes through the object's own Delete, since DeleteObject refuses an object that is not yet
  // marked as deleting.
  return object ? object->Delete() : -3;
}

int RsResourceManager::DeleteObject(ObBase* object) {
  if (!object || !(object->flags & OB_FLAG_DELETING)) return -3;
  RsLevelSlot* slot = RsLevelGetCallerSlot();
  slot->objects.Remove(uint32_t(object->objectId), object);
  if (object->GetClass() == OB_CAMERA) {
    ObCamera** cameras = slot->cameras.GetData();
    // After a removal the same index is tested again, as another camera may have moved into it. At
    // index 0 the unsigned counter wraps and the loop's increment brings it back to 0.
    for (uint32_t i = 0; i < slot->cameras.GetCount(); ++i)
      if (cameras[i] == object) slot->cameras.RemoveAt(i--);
  }
  if (slot->world == object) slot->world = nullptr;
  // Read before the delete, because the list pointer lives in the object, and released after it,
  // because the object's record and data may lie in the entries the list holds.
  RsTableEntry** held = object->held;
  delete object;
  RsReleaseEntryList(held);
  return 0;
}

// Fonts and native controls --------------------------------------------------------

R0GrFont* RsResourceManager::CreateFont(void* fontResource, uint32_t width, uint32_t height, uint32_t style) {
  if (!fontResource || width == 0 || height == 0) return nullptr;
  R0GrFont* font = R0GrCreateFontFromResource(fontResource, width, height, style);
  // DeleteFont accepts only fonts entered here, and only while the caller's slot is the same one.
  if (font) RsLevelGetCallerSlot()->fonts.emplace(font, fontResource);
  return font;
}

int RsResourceManager::DeleteFont(R0GrFont* font) {
  RsFontMap& fonts = RsLevelGetCallerSlot()->fonts;
  auto found = fonts.find(font);
  // A second delete of the same font ends here with -3, so it is not destroyed twice.
  if (found == fonts.end()) return -3;
  fonts.erase(found);
  R0GrDestroyFont(font);
  return 0;
}

int RsResourceManager::RegisterEditControl(UiItem* control) {
  // A null control is ignored and still reported as 0. Registered controls are the ones whose
  // native windows get closed on unloading and at shutdown.
  if (control) RsLevelGetCallerSlot()->controls.insert(control);
  return 0;
}

int RsResourceManager::UnregisterEditControl(UiItem* control) {
  RsLevelGetCallerSlot()->controls.erase(control);
  return 0;
}
