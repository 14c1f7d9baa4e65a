// The engine's two resource managers: the one for its own archives, which
// files the level pools in the loading level slot, and the extension
// manager, made when the first extension file is loaded in a level. Also
// the level slots as the lookups and the loaders meet them, and the five
// steps that turn an archive's single blocks into run-time state.
#pragma once
#include "R0Memory.h"
#include "RsManager.h"
#include "RsObjectMap.h"
#include "RsResourceManager.h"
#include "UtArray.h"

#include <map>
#include <set>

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

class ObCamera;
struct R0GrFont;

// The containers of a level slot keep their nodes in the slot's level heap
// (the active heap for the active slot, the loading heap for the other),
// whoever the caller is; a node is freed into the heap that holds it. The
// slot is always emptied before its heap is reset.
template <typename T> struct RsSlotAllocator {
  using value_type = T;
  explicit RsSlotAllocator(uint8_t slot) noexcept : slot(slot) {}
  template <typename U> RsSlotAllocator(const RsSlotAllocator<U>& other) noexcept : slot(other.slot) {}
  T* allocate(std::size_t count);
  void deallocate(T* block, std::size_t) noexcept { R0MemoryFree(block); }
  uint8_t slot;
};
template <typename T, typename U> bool operator==(const RsSlotAllocator<T>& a, const RsSlotAllocator<U>& b) noexcept {
  return a.slot == b.slot;
}

using RsFontMap = std::map<R0GrFont*, void*, std::less<R0GrFont*>, RsSlotAllocator<std::pair<R0GrFont* const, void*>>>;
using RsControlSet = std::set<UiItem*, std::less<UiItem*>, RsSlotAllocator<UiItem*>>;

constexpr uint32_t RS_MAX_CAMERAS = 32;
typedef UtArray<ObCamera*, RS_MAX_CAMERAS, 1> RsCameraList;

// One level: its stores, its record of the game's registry, the objects
// made in it by id, its world object, cameras, fonts and native controls.
struct RsLevelSlot {
  explicit RsLevelSlot(uint8_t index);
  uint8_t index;     // 0 or 1
  uint16_t levelId;  // RS_NO_LEVEL when empty
  RsLevelRecord* record;
  RsResidentStore resident;
  RsOnDemandStore onDemand;
  RsObjectMap objects;
  uint32_t instanceCounter;  // numbers the objects made on request
  ObBase* world;
  RsCameraList cameras;
  RsFontMap fonts;  // engine font → the font resource it was made from
  RsControlSet controls;
};

RsLevelSlot* RsLevelGetActiveSlot();
RsLevelSlot* RsLevelGetLoadingSlot();
// The active slot when the calling thread works in the active heap, else
// the loading slot.
RsLevelSlot* RsLevelGetCallerSlot();
R0HeapID     RsLevelGetActiveHeap();
R0HeapID     RsLevelGetLoadingHeap();
R0HeapID     RsLevelSlotHeap(uint8_t slot);
// The swap of a level activation: the loading heap becomes the active one
// (and the caller's), the other level heap is reset and becomes the
// loading heap, and the slots change roles the same way.
void RsLevelSwap();
// Empties a slot: its fonts are destroyed, its string table removed and
// every string table in its heap forgotten, as is every blob of the heap
// that a lookup prepared, its files closed and its lists forgotten (the
// blocks go with the level heap).
void RsLevelSlotReset(RsLevelSlot* slot, uint16_t levelId);
// Forgets the resident blobs of a heap that lookups prepared (RsLookup.cpp).
void RsResourceForgetPreparedBlobs(R0HeapID heap);
// Both slots empty, slot 0 active, both heap ids 1, no extension manager.
void RsLevelResetAll();

// Four of the five preparation steps over one resident store (the fifth,
// the script, is the top's: RsLevelLoad.h); each gives 0 when the store has
// no such block.
int RsPrepareTextureData(RsResidentStore* store);
int RsPrepareMaterialData(RsResidentStore* store);
int RsPrepareIDData(RsResidentStore* store);
int RsPrepareStringData(RsResidentStore* store);
// Removes the string table of a prepared string-data block, when there is one.
void RsRemoveStringData(RsResidentStore* store);

template <typename T> T* RsSlotAllocator<T>::allocate(std::size_t count) {
  return static_cast<T*>(R0MemoryAllocForContainer(count, sizeof(T), RsLevelSlotHeap(slot)));
}
