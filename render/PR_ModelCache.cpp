// The model cache. Its record and slot array live in the global heap
// (context 0) whatever context asks; the models live in the heap of the
// context that loaded them. A cached model is handed out again only to its
// own context or from a context-0 slot: a model in one level's heap must not
// reach another level, which could keep it after that heap is reset.
#include "PR_ModelCache.h"

#include "PR_Context.h"
#include "PR_Memory.h"
#include "PR_ReadPRO.h"
#include "R0MemFile.h"

#include <cstring>

static PR_ModelCache* s_cache;

static PR_ModelSlot* AllocSlots(int count) {
  return PR_InGlobalContext([count] {
    return PR_AllocArray<PR_ModelSlot>(uint32_t(count));
  });
}

static void FreeGlobal(void* block) {
  PR_InGlobalContext([block] {
    PR_MemFree(block);
    return 0;
  });
}

static void EmptySlot(PR_ModelSlot& slot) {
  PR_FreeObject(slot.model);
  slot.model = nullptr;
  slot.sourceKey = nullptr;  // a later image at the same address is another model
  slot.refCount = 0;
}

const PR_ModelCache* PR_GetModelCache() { return s_cache; }

void PR_FreeModelCache() {
  if (!s_cache) return;
  const int context = PR_GetContext();
  for (int i = 0; i < s_cache->slotCount; ++i) {
    PR_ModelSlot& slot = s_cache->slots[i];
    if (slot.model && (context == 0 || slot.context == context)) EmptySlot(slot);
  }
  if (context != 0) return;
  FreeGlobal(s_cache->slots);
  FreeGlobal(s_cache);
  s_cache = nullptr;
}

void PR_InitializeModelCache(int slotCount) {
  // The whole old cache goes, whatever the caller's context: keeping the
  // other contexts' slots without their record would lose them.
  PR_InGlobalContext([] {
    PR_FreeModelCache();
    return 0;
  });
  if (slotCount < 0) slotCount = 0;
  PR_ModelCache* cache = PR_InGlobalContext([] { return PR_AllocArray<PR_ModelCache>(1); });
  if (!cache) return;
  cache->slots = slotCount ? AllocSlots(slotCount) : nullptr;
  if (slotCount && !cache->slots) {
    FreeGlobal(cache);
    return;
  }
  cache->slotCount = slotCount;
  for (int i = 0; i < slotCount; ++i) cache->slots[i].context = uint8_t(PR_GetContext());
  s_cache = cache;
}

// A slot the caller may be handed: its own context's or context 0's.
static bool Usable(const PR_ModelSlot& slot, int context) {
  return slot.model && (slot.context == context || slot.context == 0);
}

template <typename Match> static PR_Object* Hit(Match match) {
  if (!s_cache) return nullptr;
  const int context = PR_GetContext();
  for (int i = 0; i < s_cache->slotCount; ++i) {
    PR_ModelSlot& slot = s_cache->slots[i];
    if (Usable(slot, context) && match(slot)) {
      ++slot.refCount;
      return slot.model;
    }
  }
  return nullptr;
}

// Takes the first free slot, growing the array by 100 when none is free. A
// model that cannot be cached is still returned, uncached.
static void Cache(PR_Object* model, const void* sourceKey) {
  if (!s_cache) return;
  int free = 0;
  while (free < s_cache->slotCount && s_cache->slots[free].model) ++free;
  if (free == s_cache->slotCount) {
    const int grown = s_cache->slotCount + PR_MODEL_CACHE_GROWTH;
    PR_ModelSlot* slots = AllocSlots(grown);
    if (!slots) return;
    if (s_cache->slots) memcpy(slots, s_cache->slots, sizeof(PR_ModelSlot) * size_t(s_cache->slotCount));
    FreeGlobal(s_cache->slots);
    s_cache->slots = slots;
    s_cache->slotCount = grown;
  }
  s_cache->slots[free] = {1, uint8_t(PR_GetContext()), sourceKey, model};
}

static void Rename(PR_Object* model, const char* name) {
  const uint32_t n = uint32_t(strlen(name)) + 1;
  char* copy = static_cast<char*>(PR_MemAlloc(n));
  if (!copy) return;
  memcpy(copy, name, n);
  PR_MemFree(model->name);
  model->name = copy;
}

PR_Object* PR_LoadPROFile(const char* fileName) {
  if (!fileName) return nullptr;
  if (PR_Object* hit = Hit([fileName](const PR_ModelSlot& s) { return s.model->name && !strcmp(s.model->name, fileName); }))
    return hit;
  PR_Object* model = PR_ReadPROFile(fileName);
  if (!model) return nullptr;
  Rename(model, fileName);
  Cache(model, nullptr);
  return model;
}

PR_Object* PR_LoadPROFromMemory(const char* name, void* image, int32_t size) {
  if (!image || size <= 0) return nullptr;
  if (PR_Object* hit = Hit([image](const PR_ModelSlot& s) { return s.sourceKey == image; })) return hit;
  R0MemFile* file = R0MemFileOpenMemory(image, size);
  if (!file) return nullptr;
  PR_Object* model = LoadPRO(file);
  R0MemFileClose(file);
  if (!model) return nullptr;
  if (name) Rename(model, name);
  Cache(model, image);
  return model;
}

int PR_ReleasePRO(PR_Object* model) {
  if (!s_cache || !model) return 1;
  for (int i = 0; i < s_cache->slotCount; ++i) {
    PR_ModelSlot& slot = s_cache->slots[i];
    if (slot.model != model) continue;
    if (--slot.refCount > 0) return 1;
    EmptySlot(slot);
    return 0;
  }
  return 1;
}

int PR_GetModelCacheIndex(const PR_Object* model) {
  if (!s_cache || !model) return -1;
  const int context = PR_GetContext();
  for (int i = 0; i < s_cache->slotCount; ++i)
    if (s_cache->slots[i].model == model && s_cache->slots[i].context == context) return i;
  return -1;
}

int PR_IsLastModelReference(int slot) {
  return s_cache && slot >= 0 && slot < s_cache->slotCount && s_cache->slots[slot].refCount == 1;
}
