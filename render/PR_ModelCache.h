// The model cache: reference-counted PRO models shared by name or by memory
// image, each slot tagged with the context (heap id) that loaded it so that
// a level's models go with the level.
#pragma once
#include "PR_Object.h"

#include <cstdint>

struct PR_ModelSlot {
  int32_t    refCount;
  uint8_t    context;    // heap id of the thread that added the model
  const void* sourceKey; // the memory image of a model loaded from memory, else null
  PR_Object* model;      // null: a free slot
};

struct PR_ModelCache {
  int32_t       slotCount;
  PR_ModelSlot* slots;
};

enum { PR_MODEL_CACHE_GROWTH = 100 };

void       PR_InitializeModelCache(int slotCount);
void       PR_FreeModelCache();
PR_Object* PR_LoadPROFile(const char* fileName);
PR_Object* PR_LoadPROFromMemory(const char* name, void* image, int32_t size);
int        PR_ReleasePRO(PR_Object* model);
int        PR_GetModelCacheIndex(const PR_Object* model);
int        PR_IsLastModelReference(int slot);
// The cache record, null without a cache (for tests and diagnostics).
const PR_ModelCache* PR_GetModelCache();
