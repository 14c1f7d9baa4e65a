// The engine manager and the extension manager, the two level slots with
// their heaps, and the preparation of an archive's single blocks.
#include "RsEngineManager.h"

#include "R0GrObject.h"
#include "R0Particle.h"
#include "R0MaterialBlock.h"
#include "R0PixelMap.h"
#include "R0Texture.h"
#include "R0GrFont.h"
#include "R0Debug.h"
#include "R0StringTable.h"
#include "RsBlob.h"
#include "RsIdRes.h"

#include <new>

// Built with the program; it allocates nothing until an archive is read.
static RsEngineManager s_engineManager;
// Null until one is set. The pointer is deleted by RsDeleteExtensionManager, so what is set must
// come from new.
static RsExtensionManager* s_extensionManager = nullptr;

static RsLevelSlot s_slots[2] = {RsLevelSlot(0), RsLevelSlot(1)};
static uint32_t s_activeSlot = 0;
static R0HeapID s_activeHeap = R0_HEAP_LEVEL1;
// Equal to the active heap until the first RsLevelSwap; from then on the two differ, one being
// level heap 1 and the other level heap 2.
static R0HeapID s_loadingHeap = R0_HEAP_LEVEL1;

RsEngineManager* RsGetEngineManager() { return &s_engineManager; }
RsExtensionManager* RsGetExtensionManager() { return s_extensionManager; }
void RsSetExtensionManager(RsExtensionManager* manager) { s_extensionManager = manager; }

void RsDeleteExtensionManager() {
  delete s_extensionManager;
  s_extensionManager = nullptr;
}

RsLevelSlot::RsLevelSlot(uint8_t index)
    : index(index), levelId(RS_NO_LEVEL), record(nullptr), resident{}, onDemand{},
      objects(index), instanceCounter(0), world(nullptr), cameras(),
      fonts(RsFontMap::allocator_type(index)), controls(RsControlSet::allocator_type(index)) {}

RsLevelSlot* RsLevelGetActiveSlot() { return &s_slots[s_activeSlot]; }
RsLevelSlot* RsLevelGetLoadingSlot() { return &s_slots[1 - s_activeSlot]; }
RsLevelSlot* RsLevelGetCallerSlot() {
  // The caller's current heap decides: every heap other than the active level's leads to the
  // loading slot.
  return R0MemoryGetHeapID() == s_activeHeap ? RsLevelGetActiveSlot() : RsLevelGetLoadingSlot();
}
R0HeapID RsLevelGetActiveHeap() { return s_activeHeap; }
R0HeapID RsLevelGetLoadingHeap() { return s_loadingHeap; }
// Right only while the active slot and the two heaps agree, so work on a slot's heap must be
// finished before RsLevelSwap changes them.
R0HeapID RsLevelSlotHeap(uint8_t slot) { return slot == s_activeSlot ? s_activeHeap : s_loadingHeap; }

// Empties a slot for a new level id. Blocks and tables are not freed one by one: their lists are
// just dropped, as their memory belongs to a heap that is reset as a whole. What other services
// hold or know of them must therefore be released first, while the lists still lead there.
void RsLevelSlotReset(RsLevelSlot* slot, uint16_t levelId) {
  slot->levelId = levelId;
  slot->objects.Clear();
  slot->instanceCounter = 0;
  slot->record = nullptr;
  slot->world = nullptr;
  slot->cameras.Clear();
  slot->controls.clear();
  // The map's keys are the fonts to destroy, so this must run before the map is cleared.
  for (const auto& [font, resource] : slot->fonts) R0GrDestroyFont(font);
  slot->fonts.clear();
  // Finds the string block through the resident list, so it must come before that list is set to
  // null.
  RsRemoveStringData(&slot->resident);
  R0StringTableForgetHeap(RsLevelSlotHeap(slot->index));
  RsResourceForgetPreparedBlobs(RsLevelSlotHeap(slot->index));
  // The on-demand tables are the way to their open files; dropping the list first would leave
  // those files open.
  RsStoreCloseFiles(&slot->onDemand);
  slot->resident.blocks = nullptr;
  slot->resident.tables = nullptr;
  slot->onDemand.tables = nullptr;
}

// Makes the loaded level the active one. From the start, slot 0 is active and both heaps are level
// heap 1: the first swap makes slot 1 active on heap 1 and leaves heap 2 for loading, the second
// makes slot 0 active on heap 2 and leaves heap 1.
void RsLevelSwap() {
  // Whatever the replaced level still holds goes before its heap does.
  RsLevelSlotReset(RsLevelGetActiveSlot(), RS_NO_LEVEL);
  R0HeapID loaded = s_loadingHeap;
  s_activeHeap = loaded;
  s_loadingHeap = loaded == R0_HEAP_LEVEL1 ? R0_HEAP_LEVEL2 : R0_HEAP_LEVEL1;
  R0MemorySetHeapID(s_activeHeap);
  // Everything in this heap is gone afterwards, so no pointer into it may outlive the slot reset
  // above.
  R0MemoryResetHeap(s_loadingHeap);
  s_activeSlot = 1 - s_activeSlot;
}

void RsLevelResetAll() {
  // Runs before the slot and heap variables are restored, because each reset looks up its slot's
  // heap through them.
  for (RsLevelSlot& slot : s_slots) RsLevelSlotReset(&slot, RS_NO_LEVEL);
  s_activeSlot = 0;
  s_activeHeap = s_loadingHeap = R0_HEAP_LEVEL1;
  RsDeleteExtensionManager();
}

// Engine manager: the level pools go to the level being loaded.

int RsEngineManager::AllocateBlock(uint32_t pool, uint32_t size, void** block) {
  // Must sort pools as AddTableForm does, so that a table's memory lasts as long as the store that
  // lists it. Every pool but the two global ones counts as the level's, even 0.
  if (pool == RS_POOL_GLOBAL || pool == RS_POOL_GLOBAL_ON_DEMAND) return RsManager::AllocateBlock(pool, size, block);
  *block = R0MemoryAllocFromHeap(size, s_loadingHeap);
  return *block ? 0 : -4;
}

int RsEngineManager::AddBlockForm(uint32_t pool, RsBlockForm* record) {
  if (!record) return -3;
  if (pool == RS_POOL_GLOBAL) return RsManager::AddBlockForm(pool, record);
  RsStoreAddBlockForm(&RsLevelGetLoadingSlot()->resident, record);
  return 0;
}

int RsEngineManager::AddTableForm(uint32_t pool, RsTableForm* record) {
  if (!record) return -3;
  if (pool == RS_POOL_GLOBAL || pool == RS_POOL_GLOBAL_ON_DEMAND) return RsManager::AddTableForm(pool, record);
  RsLevelSlot* slot = RsLevelGetLoadingSlot();
  // Filing an on-demand table can fail, and the archive reader then frees the table; a resident
  // one is simply linked in.
  if (pool == RS_POOL_LEVEL_ON_DEMAND) return RsStoreAddOnDemandTable(&slot->onDemand, record);
  RsStoreAddTableForm(&slot->resident, record);
  return 0;
}

// Extension manager: everything in the caller's heap.

RsExtensionManager::RsExtensionManager() : m_lastPool(-1), m_resident2{}, m_onDemand2{} {}

// String tables are unregistered while the stores can still be searched for them.
RsExtensionManager::~RsExtensionManager() {
  RsRemoveStringData(GetResidentStore());
  RsRemoveStringData(&m_resident2);
  RsStoreCloseFiles(&m_onDemand2);
}

int RsExtensionManager::AllocateBlock(uint32_t pool, uint32_t size, void** block) {
  *block = R0MemoryAllocFromHeap(size, R0MemoryGetHeapID());
  if (!*block) return -4;
  // Set only after a successful allocation; a failed one leaves the earlier pool, or -1 if there
  // was none.
  m_lastPool = int32_t(pool);
  return 0;
}

int RsExtensionManager::AddBlockForm(uint32_t pool, RsBlockForm* record) {
  if (!record) return -3;
  // Only the global pool goes to the inherited store; every other value lands in the second one.
  RsStoreAddBlockForm(pool == RS_POOL_GLOBAL ? GetResidentStore() : &m_resident2, record);
  return 0;
}

int RsExtensionManager::AddTableForm(uint32_t pool, RsTableForm* record) {
  if (!record) return -3;
  if (pool == RS_POOL_GLOBAL_ON_DEMAND) return RsStoreAddOnDemandTable(GetOnDemandStore(), record);
  if (pool == RS_POOL_LEVEL_ON_DEMAND) return RsStoreAddOnDemandTable(&m_onDemand2, record);
  RsStoreAddTableForm(pool == RS_POOL_GLOBAL ? GetResidentStore() : &m_resident2, record);
  return 0;
}

// Preparation of single blocks. Flags bit 0 of a block says it is done.

enum : uint32_t { BLOCK_DONE = 1 };

// Prepares a block's blob and marks the block done. A blob that was already prepared returns 1 and
// one without a preparation 0; both count as success. A failure leaves the flag clear, so a later
// call tries again.
static int PrepareOnce(RsBlockForm* block) {
  if (block->flags & BLOCK_DONE) return 0;
  int result = RsResourcePrepare(block->data, block->dataSize);
  if (result < 0) return result;
  block->flags |= BLOCK_DONE;
  return 0;
}

// Textures and materials are copied into the graphics services' tables; the
// block is not needed afterwards.
static int LoadAndDrop(RsResidentStore* store, RsFormType type, int (*load)(void* blob, int mode)) {
  RsBlockForm* block = RsStoreFindBlockForm(store, type);
  // An archive need not contain this form, so its absence is success.
  if (!block) return 0;
  int result = PrepareOnce(block);
  // A block that fails preparation stays in the store; only one that reached the loader is
  // removed.
  if (result < 0) return result;
  result = load(block->data, 2);
  // Removed whether or not loading succeeded, so nothing may use the block or its data after this.
  RsStoreRemoveBlockForm(store, block);
  return result;
}

int RsPrepareTextureData(RsResidentStore* store) {
  return LoadAndDrop(store, RsMakeFormType("TxFm"), R0TextureLoadBlock);
}

int RsPrepareMaterialData(RsResidentStore* store) {
  return LoadAndDrop(store, RsMakeFormType("MtFm"), R0MaterialLoadBlock);
}

int RsPrepareIDData(RsResidentStore* store) {
  RsBlockForm* block = RsStoreFindBlockForm(store, RsMakeFormType("IdFm"));
  // The conversion works in place, so a second run would undo it: on a little-endian machine a
  // big-endian 1 reads as 0x01000000, becomes 1 when swapped, and 0x01000000 again if swapped
  // twice.
  if (!block || (block->flags & BLOCK_DONE)) return 0;
  if (RsIdResSwap(block->data, block->converter, block->dataSize) < 0) {
    R0DebugPrintf("ERROR - RsPrepareIDData --> the name-to-id block does not convert!!\n");
    return -3010;
  }
  block->flags |= BLOCK_DONE;
  return 0;
}

int RsPrepareStringData(RsResidentStore* store) {
  RsBlockForm* block = RsStoreFindBlockForm(store, RsMakeFormType("StFm"));
  // The flag also keeps the same table from being registered twice.
  if (!block || (block->flags & BLOCK_DONE)) return 0;
  int result = PrepareOnce(block);
  if (result < 0) return result;
  // A failure here is only logged and the result stays 0, so loading goes on without these
  // strings.
  if (R0StringTableAdd(reinterpret_cast<R0StringTable*>(block->data)) < 0)
    R0DebugPrintf("WARNING - RsPrepareStringData --> the string table cannot be registered.\n");
  return 0;
}

void RsRemoveStringData(RsResidentStore* store) {
  RsBlockForm* block = RsStoreFindBlockForm(store, RsMakeFormType("StFm"));
  // Removal passes the same address that registration was given, so the block must stay where it
  // is until this has run. A block never marked done was never registered and is skipped.
  if (block && (block->flags & BLOCK_DONE)) R0StringTableRemove(reinterpret_cast<R0StringTable*>(block->data));
}
