// Resource lookups: one handle names the kind, the entry and the store;
// the typed accessors, names to ids, and the texture and pixel-map
// operations the resource manager offers under its own name.
#include "R0GrObject.h"
#include "R0Particle.h"
#include "R0PixelMap.h"
#include "R0Texture.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "RsBlob.h"
#include "RsDictRes.h"
#include "RsEngineManager.h"
#include "RsIdRes.h"
#include "RsObjectRecords.h"
#include "RsRecordForms.h"
#include "RsTableRes.h"
#include "SnStandIn.h"
#include "UtData.h"

#include <cstring>
#include <new>

// Turns a resource handle into data by splitting its id: the top four bits choose the store, the
// extension bit chooses between the extension manager and the engine or level side, and the low 16
// bits are the entry index, so 0x10000005 is store 1, entry 5. The typed accessors reach
// FindResource through withResource, which gives the reference back at once, or through hold,
// which keeps it until a matching release with the same id. s_marked is shared by the preparation
// helpers and remembers which resident blobs were prepared here. Names take a separate path, by
// hash through the resident stores.
static uint32_t storeOf(uint32_t id) { return id >> 28; }

// Only "ObFm" has built-in records; for another type the null result becomes a not-found in
// FindResource.
static void* builtInObjectRecord(RsFormType type, uint32_t index) {
  return type == RsMakeFormType("ObFm") ? RsGetBuiltInObject(index) : nullptr;
}

// A lookup in an on-demand store of entries counted per fetch.
static int fetch(RsOnDemandStore* store, RsResourceHandle* handle, RsTableEntry** used) {
  // The caller passes *used as null, so a fetch that sets no entry leaves the length at 0.
  handle->data = RsStoreFetchEntry(store, handle->formType, handle->id & RS_ID_INDEX_MASK, used);
  if (*used) handle->length = (*used)->length;
  return handle->data ? 0 : RS_RESOURCE_NOT_FOUND;
}

static int findResident(RsResidentStore* store, RsResourceHandle* handle) {
  handle->data = RsStoreFindEntry(store, handle->formType, handle->id & RS_ID_INDEX_MASK, &handle->length);
  return handle->data ? 0 : RS_RESOURCE_NOT_FOUND;
}

// Blobs prepared here. In a form whose entries met the blob check when they
// were read, a prepared flag can only be the engine's; elsewhere it may be
// the archive's own, over offsets never made into addresses, so there it
// counts only when the engine set it: an on-demand entry keeps that mark
// in its entry (which every load and release clears), a resident one is
// listed here by address until its level slot lets go of its heap.
enum : uint32_t { MARKED_BY_LOOKUP = 1 };

// An unordered array of count addresses with room for capacity of them; it owns the array, not the
// blobs.
struct MarkedBlobs {
  const void** data;
  uint32_t count, capacity;
};
static MarkedBlobs s_marked;

static bool isMarked(const void* blob) {
  for (uint32_t i = 0; i < s_marked.count; ++i)
    if (s_marked.data[i] == blob) return true;
  return false;
}

// Makes room for one more address before a blob is touched. Capacity goes 64, 128, 256 and so on;
// when memory runs out the list keeps its old count and capacity.
static bool roomForMark() {
  if (s_marked.count < s_marked.capacity) return true;
  const uint32_t grown = s_marked.capacity ? 2 * s_marked.capacity : 64;
  void* block = R0MemoryReallocInHeap(s_marked.data, grown * uint32_t(sizeof(void*)), R0_HEAP_GLOBAL);
  if (!block) return false;
  s_marked.data = static_cast<const void**>(block);
  s_marked.capacity = grown;
  return true;
}

// Drops the addresses that lie in the given heap. A stale one would make isMarked accept a
// different blob later loaded at the same address. Kept entries slide down in place, which works
// because kept never passes i: A, B, C with B in the heap becomes A, C.
void RsResourceForgetPreparedBlobs(R0HeapID heap) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < s_marked.count; ++i)
    if (R0MemoryFindHeap(s_marked.data[i]) != int(heap)) s_marked.data[kept++] = s_marked.data[i];
  s_marked.count = kept;
}

// Tells whether the form's entries went through the blob check, by comparing the fix-up in the row
// that FindForm picks. A missing manager or an unknown form counts as unchecked.
static bool blobsChecked(RsManager* manager, RsFormType type) {
  RsFormRegRow* row = nullptr;
  return manager && manager->FindForm(type, &row) == 0 && row->fixup == RsResourceBlobFixup;
}

// Prepares a found entry as a blob; false when it says prepared and no one
// but the archive can have said so.
static bool prepareFound(RsResourceHandle* handle, RsTableEntry* used, bool checked) {
  void* blob = handle->data;
  // The outcome of the preparation is ignored here; a checked entry is accepted either way.
  if (checked) return RsResourcePrepare(blob, handle->length), true;
  if (handle->length < sizeof(RsBlobHeader)) return true;  // no blob: its preparation would refuse it
  // The flag alone proves nothing in an unchecked form, so it needs the engine's own mark: in the
  // table entry for an on-demand blob, in s_marked for a resident one.
  if (RsResourceIsPrepared(blob)) return used ? used->reserved[0] == MARKED_BY_LOOKUP : isMarked(blob);
  // A preparation that could not be remembered is not made.
  if (!used && !roomForMark()) return true;
  RsResourcePrepare(blob, handle->length);
  // The preparation may have refused the blob. It is marked only if the flag is now set, as a mark
  // on an unprepared blob would vouch for a flag the engine never set.
  if (!RsResourceIsPrepared(blob)) return true;
  if (used) used->reserved[0] = MARKED_BY_LOOKUP;
  else s_marked.data[s_marked.count++] = blob;
  return true;
}

// Picks the store, looks the entry up and, when the id asks for it, prepares it as a blob. On
// success with an on-demand store the caller holds a reference and must give it back through
// UnlockResource; on failure data is null and nothing is held.
int RsResourceManager::FindResource(RsResourceHandle* handle, RsTableEntry** entry) {
  handle->data = nullptr;
  handle->length = 0;
  uint32_t store = storeOf(handle->id);
  RsExtensionManager* extension = RsGetExtensionManager();
  // Must come before the store choice, since the branches below use extension without testing it.
  if ((handle->id & RS_ID_EXTENSION) && !extension) return RS_RESOURCE_NOT_FOUND;
  int result;
  RsTableEntry* used = nullptr;
  RsManager* manager = RsGetEngineManager();
  // Tested before the extension bit, so store 4 means the built-in objects whether or not that bit
  // is set. The lookup gives no length, which stays 0.
  if (store == 0x4) {
    handle->data = builtInObjectRecord(handle->formType, handle->id & RS_ID_INDEX_MASK);
    result = handle->data ? 0 : RS_RESOURCE_NOT_FOUND;
  } else if (handle->id & RS_ID_EXTENSION) {
    // The blob check below must consult the registries of the manager that is searched, so the
    // extension replaces the engine here.
    manager = extension;
    if (store == 0x1) result = fetch(&extension->m_onDemand2, handle, &used);
    else if (store == 0x2 || store == 0x8) result = extension->Find(handle, &used);
    else result = findResident(&extension->m_resident2, handle);
  } else {
    RsLevelSlot* slot = RsLevelGetCallerSlot();
    // Store 1 is the level's on-demand store and 2 or 8 the engine's own stores; other values fall
    // through to the level's resident store.
    if (store == 0x1) result = fetch(&slot->onDemand, handle, &used);
    else if (store == 0x2 || store == 0x8) result = RsGetEngineManager()->Find(handle, &used);
    else result = findResident(&slot->resident, handle);
  }
  if (result < 0) return RS_RESOURCE_NOT_FOUND;
  // The program's own records need no check.
  if ((handle->id & RS_ID_PREPARE) &&
      !prepareFound(handle, used, store == 0x4 || blobsChecked(manager, handle->formType))) {
    // A caller does not unlock after a failure, so the reference counted by the fetch has to be
    // given back here.
    if (used) RsTableEntryRelease(used);
    handle->data = nullptr;
    handle->length = 0;
    return RS_RESOURCE_NOT_FOUND;
  }
  // Resident and built-in finds have no table entry and leave *entry as it was, so callers should
  // set it to null beforehand.
  if (entry && used) *entry = used;
  return 0;
}

// Works from the form type and id alone and never reads handle->data, which lets letGo pass a
// fresh handle.
int RsResourceManager::UnlockResource(RsResourceHandle* handle) {
  uint32_t store = storeOf(handle->id);
  RsExtensionManager* extension = RsGetExtensionManager();
  bool inExtension = (handle->id & RS_ID_EXTENSION) != 0;
  if (inExtension && !extension) return RS_RESOURCE_NOT_FOUND;
  uint32_t index = handle->id & RS_ID_INDEX_MASK;
  if (store == 0x1) {
    // The slot is looked up again, so the release must come from a caller that resolves to the
    // same level slot as the find did.
    RsOnDemandStore* owner = inExtension ? &extension->m_onDemand2 : &RsLevelGetCallerSlot()->onDemand;
    RsStoreReleaseEntry(owner, handle->formType, index);
  } else if (store == 0x2 || store == 0x8) {
    RsManager* owner = inExtension ? static_cast<RsManager*>(extension) : RsGetEngineManager();
    owner->Release(handle);
  }
  return 0;
}

int RsResourceManager::GetResource(RsResourceHandle* handle) { return FindResource(handle); }
int RsResourceManager::ReleaseResource(RsResourceHandle* handle) { return UnlockResource(handle); }

// Typed accessors.

template <typename Use> static int withResource(const char (&type)[5], uint32_t id, Use use) {
  // The reference lasts only while use runs. When the lookup fails, use is not called and there is
  // nothing to unlock; otherwise the result of use is returned.
  RsResourceHandle handle{RsMakeFormType(type), id, nullptr, 0};
  int result = RsResourceManager::FindResource(&handle);
  if (result < 0) return result;
  result = use(handle.data, handle.length);
  RsResourceManager::UnlockResource(&handle);
  return result;
}

int RsResourceManager::LoadTable(uint32_t id, UtTable* table) {
  return withResource("TbFm", id, [&](void* data, uint32_t length) { return RsTableResRead(data, table, length); });
}

int RsResourceManager::LoadDict(uint32_t id, UtDict* dict) {
  return withResource("DtFm", id, [&](void* data, uint32_t length) { return RsDictResRead(data, dict, length); });
}

// The object base's property dictionary: emptied, then filled.
int RsResourceManager::LoadDictionary(int32_t id, UtDict* dictionary) {
  // Cleared before the lookup, so a missing id leaves the dictionary empty rather than with its
  // old contents.
  dictionary->clear();
  return LoadDict(uint32_t(id), dictionary);
}

int RsResourceManager::LoadData(uint32_t id, UtData* store) {
  return withResource("DaFm", id, [&](void* data, uint32_t length) {
    // Reset only once the entry is found: a missing id leaves the store unchanged, unlike
    // LoadDictionary.
    store->Reset();
    int result = RsDictResRead(data, store->GetRecord(), length);
    // Runs whether or not the read succeeded, before its result is returned.
    UtDataRelinkAfterRead(store);
    return result;
  });
}

R0TextureHandle RsResourceManager::CreateTextureFromResource(uint32_t id) {
  // Stays 0 when the id is not found, which is how the caller learns of it; the lookup's own code
  // is dropped.
  R0TextureHandle texture = 0;
  withResource("TrFm", id, [&](void* data, uint32_t length) {
    texture = R0TextureCreateFromResource(data, length, nullptr, false, 0, 2, 0);
    return 0;
  });
  return texture;
}

R0PixelMap* RsResourceManager::GetPixelMap(uint32_t id) {
  R0PixelMap* map = nullptr;
  withResource("MkFm", id, [&](void* data, uint32_t) {
    map = R0PixelMapFromResource(data);
    return 0;
  });
  return map;
}

// Kinds whose data is handed out keep their reference until released.
static int hold(const char (&type)[5], uint32_t id, void** data) {
  // Success leaves the reference counted, to be ended by letGo with the same type and id. data may
  // be null when the caller wants only the reference.
  RsResourceHandle handle{RsMakeFormType(type), id, nullptr, 0};
  int result = RsResourceManager::FindResource(&handle);
  if (data) *data = handle.data;
  return result;
}

static int letGo(const char (&type)[5], uint32_t id) {
  RsResourceHandle handle{RsMakeFormType(type), id, nullptr, 0};
  return RsResourceManager::UnlockResource(&handle);
}

int RsResourceManager::GetFontResource(uint32_t id, void** data) { return hold("FtFm", id, data); }

void* RsResourceManager::GetFont(uint32_t id) {
  void* data = nullptr;
  hold("FtFm", id, &data);
  return data;
}

int RsResourceManager::ReleaseFont(uint32_t id) { return letGo("FtFm", id); }
int RsResourceManager::GetMatrixList(uint32_t id, void** data) { return hold("MlFm", id, data); }
int RsResourceManager::ReleaseMatrixList(uint32_t id) { return letGo("MlFm", id); }

// The sound keeps its "SnFm" reference for as long as it lives, and DeleteSound gives it back. On
// failure *sound is null and no reference remains.
int RsResourceManager::CreateSound(uint32_t id, SnSound** sound) {
  *sound = nullptr;
  void* data;
  int result = hold("SnFm", id, &data);
  if (result < 0) return result;
  const RsSnFmEntry* entry = static_cast<const RsSnFmEntry*>(data);
  *sound = new (std::nothrow) SnSound(id, entry->defaultChannel, entry->parameterSetId, entry->priority, entry->desc);
  if (*sound) return 0;
  // No sound exists to give the reference back later, so it is released here.
  letGo("SnFm", id);
  return -4;
}

int RsResourceManager::DeleteSound(SnSound* sound) {
  if (!sound) return -3;
  // The id is read from the sound, so this must come before the delete.
  letGo("SnFm", sound->GetResourceID());
  delete sound;
  return 0;
}

int RsResourceManager::GetSoundSettings(uint32_t id, RsSoundSettings* settings) {
  return withResource("SsFm", id, [&](void* data, uint32_t) {
    const RsSsFmEntry* entry = static_cast<const RsSsFmEntry*>(data);
    settings->first = entry->first;
    // Scales 0 to 255 onto 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    settings->level = float(entry->level) / 255.0f;
    settings->third = entry->third;
    memcpy(&settings->values[0], entry->values, sizeof entry->values);
    // Copied as raw bits from the third value on, with no conversion.
    memcpy(&settings->values[2], entry->words, sizeof entry->words);
    return 0;
  });
}

// Names to ids: the newest converted "IdFm" block of each store in turn.
static uint32_t findId(RsResidentStore* store, uint32_t key) {
  RsBlockForm* block = RsStoreFindBlockForm(store, RsMakeFormType("IdFm"));
  return block ? RsIdResFind(block->data, key, block->dataSize) : RS_ID_RES_NOT_FOUND;
}

// Hashes the name and returns the first match, with the extension's stores ahead of the engine's
// and the level's. An id from store 8, such as 0x80000005, comes back negative, so callers must
// compare with -1 and not test for below zero.
int32_t RsResourceManager::GetIDFromName(const char* name) {
  if (!name || !*name) return -1;
  uint32_t key = R0HashCRC32(name, int32_t(strlen(name)));
  RsResidentStore* stores[4] = {};
  uint32_t count = 0;
  if (RsExtensionManager* extension = RsGetExtensionManager()) {
    stores[count++] = extension->GetResidentStore();
    stores[count++] = &extension->m_resident2;
  }
  stores[count++] = RsGetEngineManager()->GetResidentStore();
  // Names resolve in the active level, whereas FindResource uses the caller's slot.
  stores[count++] = &RsLevelGetActiveSlot()->resident;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t value = findId(stores[i], key);
    if (value != RS_ID_RES_NOT_FOUND) return int32_t(value);
  }
  return -1;
}

// Texture and pixel-map operations.

R0TextureHandle RsResourceManager::CreateTexture(const R0String* path, uint32_t flags) {
  R0DebugPrintf("WARNING: Obsolete API -- RsResourceManager::CreateTexture; use version with location ID!\n");
  // Without a location argument the path is read from the current location.
  return R0TextureLoadDefault(R0_LOC_CURRENT_ID, path, flags);
}

R0TextureHandle RsResourceManager::CreateTexture(uint32_t location, const R0String* path, uint32_t flags) {
  return R0TextureLoadDefault(location, path, flags);
}

R0TextureHandle RsResourceManager::CreateTexture(const R0String* name, uint32_t width, uint32_t height,
                                                 uint32_t format, uint32_t flags) {
  return R0TextureCreate(name, width, height, format, flags);
}

int RsResourceManager::ReleaseTexture(R0TextureHandle texture) {
  R0TextureRelease(texture);
  return 0;
}

int RsResourceManager::SaveTexture(R0TextureHandle texture, const R0String* path, uint32_t kind) {
  R0DebugPrintf("WARNING: Obsolete API -- RsResourceManager::SaveTexture; use version with location ID!\n");
  R0TextureSave(texture, R0_LOC_CURRENT_ID, path, kind);
  return 0;
}

int RsResourceManager::SaveTexture(R0TextureHandle texture, uint32_t location, const R0String* path, uint32_t kind) {
  R0TextureSave(texture, location, path, kind);
  return 0;
}

R0PixelMap* RsResourceManager::LoadPixelMap(uint32_t location, const R0String* path, uint32_t kind) {
  return R0PixelMapLoad(location, path, kind);
}

R0PixelMap* RsResourceManager::CreatePixelMap(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  return R0PixelMapCreate(width, height, bitsPerPixel);
}

int RsResourceManager::DestroyPixelMap(R0PixelMap* map) {
  R0PixelMapDestroy(map);
  return 0;
}

int RsResourceManager::SavePixelMap(R0PixelMap* map, uint32_t location, const R0String* path, uint32_t kind,
                                    uint32_t compress) {
  R0PixelMapSave(map, location, path, kind, compress);
  return 0;
}
