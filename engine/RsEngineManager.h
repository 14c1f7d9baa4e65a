// The engine's two resource managers: the one for its own archives, which
// files the level pools in the loading level slot, and the extension
// manager, made when the first extension file is loaded in a level. Also
// the level slots as the lookups and the loaders meet them, and the five
// steps that turn an archive's single blocks into run-time state.
#pragma once
#include "R0Memory.h"
#include "RsManager.h"
#include "RsResourceManager.h"

// Takes the pools RsManager refuses to the loading heap and the loading
// level slot. It holds no memory of its own, so its one object may be
// built before the heaps exist.
class RsEngineManager : public RsManager {
public:
  int AllocateBlock(uint32_t pool, uint32_t size, void** block) override;
  int AddBlockForm(uint32_t pool, RsBlockForm* record) override;
  int AddTableForm(uint32_t pool, RsTableForm* record) override;
};

// Allocates every pool in the calling thread's heap; pools 1 and 2 go to
// the base stores, every other pool to its second stores.
class RsExtensionManager : public RsManager {
public:
  RsExtensionManager();
  ~RsExtensionManager() override;
  int AllocateBlock(uint32_t pool, uint32_t size, void** block) override;
  int AddBlockForm(uint32_t pool, RsBlockForm* record) override;
  int AddTableForm(uint32_t pool, RsTableForm* record) override;

  int32_t m_lastPool;  // pool of the last block allocated, -1 before each file
  RsResidentStore m_resident2;
  RsOnDemandStore m_onDemand2;
};

RsEngineManager*    RsGetEngineManager();
RsExtensionManager* RsGetExtensionManager();  // null when none exists
void                RsSetExtensionManager(RsExtensionManager* manager);
void                RsDeleteExtensionManager();

// One level's stores and the few facts the lookups need; the loading of
// levels fills them.
struct RsLevelSlot {
  uint16_t levelId;  // RS_NO_LEVEL when empty
  RsLevelRecord* record;
  RsResidentStore resident;
  RsOnDemandStore onDemand;
};

RsLevelSlot* RsLevelGetActiveSlot();
RsLevelSlot* RsLevelGetLoadingSlot();
// The active slot when the calling thread works in the active heap, else
// the loading slot.
RsLevelSlot* RsLevelGetCallerSlot();
R0HeapID     RsLevelGetActiveHeap();
R0HeapID     RsLevelGetLoadingHeap();
// Empties a slot: its string table is removed, its files closed and its
// lists forgotten (the blocks go with the level heap).
void RsLevelSlotReset(RsLevelSlot* slot, uint16_t levelId);
// Both slots empty, slot 0 active, both heap ids 1, no extension manager.
void RsLevelResetAll();

// The five preparation steps over one resident store; each gives 0 when the
// store has no such block.
int RsPrepareTextureData(RsResidentStore* store);
int RsPrepareMaterialData(RsResidentStore* store);
int RsPrepareIDData(RsResidentStore* store);
int RsPrepareStringData(RsResidentStore* store);
int RsPrepareScriptData(RsResidentStore* store);
// Removes the string table of a prepared string-data block, when there is one.
void RsRemoveStringData(RsResidentStore* store);

// One progress frame up to the end of its scene: cleared, begun and drawn
// (by the callback or the built-in display); false, with nothing touched,
// while the display is off or no viewport is active. DrawProgress ends the
// scene and presents it.
bool RsProgressDrawFrame(const R0String* text, float fraction);
// The progress display back to its start state: shown, no callback or
// message, the default colours.
void RsProgressReset();

struct RsLvFmEntry;
// Loads the files a level entry lists, in order, into a manager; a name
// that would leave the location is refused with -3001. With stopAtFailure
// the first failure ends the list; else the result is the last file's.
int RsLoadLevelFiles(RsManager* manager, RsLvFmEntry* level, uint32_t location, bool stopAtFailure);
